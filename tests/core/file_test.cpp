#include "core/file.h"

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include <fcntl.h>
#include <locale.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "core/fault.h"
#include "core/text.h"
#include "../support/locale_environment.h"
#include "../support/scratch.h"

namespace kestavo {
namespace {

// Sets a file's modification time `age` in the past (the link itself for a link).
void age_file(const std::filesystem::path& p, std::chrono::seconds age) {
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    const timespec then{now.tv_sec - static_cast<time_t>(age.count()), now.tv_nsec};
    const timespec times[2] = {then, then};
    ASSERT_EQ(::utimensat(AT_FDCWD, p.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << p;
}

std::set<std::string> names_in(const std::filesystem::path& dir) {
    std::set<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir)) names.insert(e.path().filename().string());
    return names;
}

TEST(ReplacingTemporaries, TheNamesTheWriterCreatesAreRecognised) {
    // Every name the writer creates in the folder, seen as it happens.
    ScratchDir dir;
    const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(::inotify_add_watch(watch, dir.path().c_str(), IN_CREATE), 0);
    // The last two are as long as a name may be, with ours added beyond it.
    const std::string targets[] = {"a.spot", "0123456789abcdef.tvlcache", "x-1.2-3.tmp", ".hidden", "é 😀.spot",
                                   std::string(250, 'a') + ".spot", fmt::format("b{}", std::string(254, 'x'))};
    for (const std::string& t : targets)
        for (int i = 0; i < 3; ++i) ASSERT_TRUE(write_file_replacing(dir.path() / t, "v").has_value()) << t;
    std::vector<std::string> created;
    alignas(inotify_event) char buffer[64 * 1024];
    for (ssize_t n; (n = ::read(watch, buffer, sizeof buffer)) > 0;) {
        for (char* p = buffer; p < buffer + n;) {
            const auto* event = reinterpret_cast<const inotify_event*>(p);
            if (event->len > 0) created.emplace_back(event->name);
            p += sizeof(inotify_event) + event->len;
        }
    }
    ::close(watch);
    ASSERT_EQ(created.size(), std::size(targets) * 3);
    for (const std::string& name : created) {
        EXPECT_TRUE(is_replacing_temporary_name(name)) << name;
        EXPECT_LE(name.size(), kMaxFileNameBytes) << name;
    }
    // Nothing is left but the targets, whose names are not temporaries.
    EXPECT_EQ(names_in(dir.path()), std::set<std::string>(std::begin(targets), std::end(targets)));
    for (const std::string& t : targets) EXPECT_FALSE(is_replacing_temporary_name(t)) << t;
}

TEST(ReplacingTemporaries, OnlyTheWritersExactShapeIsRecognised) {
    EXPECT_EQ(replacing_temporary_name("a.spot", 1234, 0), ".a.spot.1234-0.kestavo-tmp");
    EXPECT_EQ(replacing_temporary_target(".a.spot.1234-0.kestavo-tmp"), "a.spot");
    EXPECT_TRUE(is_replacing_temporary_name(replacing_temporary_name("a.spot", 1234, 0)));
    EXPECT_TRUE(is_replacing_temporary_name(replacing_temporary_name("a-b.c", 1, 4294967295u)));
    EXPECT_TRUE(is_replacing_temporary_name(replacing_temporary_name("...", 4194304, 17)));
    const char* not_ours[] = {
        "a.spot",
        ".a.spot",
        ".a.spot.1234-0.tmp",           // another program's, and our own former shape
        ".thesis.docx.4242-0.tmp",
        "a.spot.1234-0.kestavo-tmp",    // not hidden
        ".a.spot.1234-0.kestavo-tmpx",  // suffix
        ".a.spot.1234-0.KESTAVO-TMP",   // letter case
        ".a.spot.1234-0kestavo-tmp",
        ".a.spot.1234-.kestavo-tmp",    // no serial
        ".a.spot.-0.kestavo-tmp",       // no process id
        ".a.spot.1234.kestavo-tmp",     // no dash
        ".a.spot-1234-0.kestavo-tmp",   // no dot before the process id
        "..1234-0.kestavo-tmp",         // no target
        "...1234-0.kestavo-tmp",        // target "."
        "....1234-0.kestavo-tmp",       // target ".."
        ".a.spot.01234-0.kestavo-tmp",  // leading zero
        ".a.spot.1234-00.kestavo-tmp",
        ".a.spot.0-1.kestavo-tmp",      // process id 0
        ".a.spot.+12-1.kestavo-tmp",    // sign
        ".a.spot.12-+1.kestavo-tmp",
        ".a.spot.12- 1.kestavo-tmp",
        ".a.spot.1x2-1.kestavo-tmp",
        ".a.spot.12-4294967296.kestavo-tmp",           // serial beyond 32 bits
        ".a.spot.99999999999999999999-1.kestavo-tmp",  // process id beyond long
        ".kestavo-tmp",
        "",
    };
    for (const char* name : not_ours) EXPECT_FALSE(is_replacing_temporary_name(name)) << name;
    // Longer than any name a folder can hold.
    EXPECT_FALSE(is_replacing_temporary_name(fmt::format(".{}.spot.1-0.kestavo-tmp", std::string(240, 'a'))));
}

TEST(ReplacingTemporaries, ALongTargetsPartIsCutWithinTheLimitKeepingItsExtension) {
    // Target names of the longest legal size in bytes, with characters of
    // every width placed so that the cut falls inside one.
    struct Case {
        std::string target;
        std::string kept_extension;  // what the temporary's target part ends with
    };
    std::vector<Case> cases;
    for (const std::string ch : {"é", "€", "😀"})
        for (std::size_t lead = 0; lead < 4; ++lead) {
            std::string stem(lead, 's');
            while (stem.size() + ch.size() <= kMaxFileNameBytes - 5) stem += ch;
            cases.push_back({stem + ".spot", ".spot"});
        }
    cases.push_back({std::string(245, 'a') + ".tvlcache", ".tvlcache"});
    cases.push_back({fmt::format("b.{}", std::string(253, 'x')), ""});  // an extension too long to keep
    cases.push_back({fmt::format(".{}", std::string(254, 'h')), ""});   // hidden, no extension
    for (const Case& c : cases) {
        ASSERT_LE(c.target.size(), kMaxFileNameBytes);
        const std::pair<long, unsigned> ids[] = {{1, 0}, {4194304, 4294967295u}, {LONG_MAX, 7}};
        for (const auto& [pid, serial] : ids) {
            const std::string name = replacing_temporary_name(c.target, pid, serial);
            EXPECT_LE(name.size(), kMaxFileNameBytes) << c.target;
            EXPECT_TRUE(is_valid_utf8(name)) << name;
            const auto part = replacing_temporary_target(name);
            ASSERT_TRUE(part.has_value()) << name;
            EXPECT_TRUE(part->ends_with(c.kept_extension)) << name;
            // What is kept of the rest is its beginning.
            const std::string_view rest = part->substr(0, part->size() - c.kept_extension.size());
            EXPECT_TRUE(c.target.starts_with(rest)) << name;
            EXPECT_GT(rest.size(), 150u) << name;
        }
    }
    // A name that fits is carried whole.
    const std::string fits(kMaxFileNameBytes - 1 - std::string_view(".1-0.kestavo-tmp").size(), 'f');
    EXPECT_EQ(replacing_temporary_target(replacing_temporary_name(fits, 1, 0)), fits);

    // And such targets are written.
    ScratchDir dir;
    for (const Case& c : cases) {
        const auto written = write_file_replacing(dir.path() / c.target, "v");
        EXPECT_TRUE(written.has_value()) << c.target << ": " << written.error();
    }
    EXPECT_EQ(names_in(dir.path()).size(), cases.size());
}

TEST(ReplacingTemporaries, OnlyOldTemporariesAreRemoved) {
    using namespace std::chrono_literals;
    ScratchDir dir;
    const auto& d = dir.path();
    const std::string old_temp = replacing_temporary_name("a.spot", 10, 0);
    const std::string old_temp2 = replacing_temporary_name("0123456789abcdef.tvlcache", 11, 3);
    const std::string fresh_temp = replacing_temporary_name("a.spot", 12, 1);
    const std::string just_inside = replacing_temporary_name("a.spot", 13, 1);
    const std::string old_folder = replacing_temporary_name("b.spot", 14, 0);
    const std::string old_link = replacing_temporary_name("c.spot", 15, 0);
    // Cut short, and written by a program that spelt the extension in capitals.
    const std::string old_long = replacing_temporary_name(std::string(300, 'l') + ".spot", 16, 0);
    const std::string old_capitals = replacing_temporary_name("d.SPOT", 17, 0);
    // Ours in shape, but not a kind of file the sweep is told about.
    const std::string old_other_kind = replacing_temporary_name("notes.txt", 18, 0);
    for (const std::string& name : {old_temp, old_temp2, fresh_temp, just_inside, old_long, old_capitals}) put(d / name, "x");
    const char* others[] = {"a.spot", ".a.spot.12-1.kestavo-tmpx", "other.tmp", "a.spot.10-0.kestavo-tmp",
                            ".thesis.docx.4242-0.tmp", ".a.spot.10-0.tmp"};
    for (const char* name : others) put(d / name, "keep");
    put(d / old_other_kind, "keep");
    std::filesystem::create_directory(d / old_folder);
    put(d / "target", "kept through the link");
    std::filesystem::create_symlink(d / "target", d / old_link);
    for (const std::string& name : {old_temp, old_temp2, old_folder, old_link, old_long, old_capitals,
                                    old_other_kind, std::string("target")})
        age_file(d / name, 2h);
    for (const char* name : others) age_file(d / name, 3h);
    age_file(d / old_temp2, 3601s);
    age_file(d / just_inside, 3590s);

    const std::string_view kinds[] = {"spot", "tvlcache"};
    const std::set<std::string> before = names_in(d);
    EXPECT_EQ(remove_stale_temporaries(d, 1h, kinds), 4u);
    std::set<std::string> expected = before;
    for (const std::string& name : {old_temp, old_temp2, old_long, old_capitals}) expected.erase(name);
    EXPECT_EQ(names_in(d), expected);
    EXPECT_TRUE(std::filesystem::is_symlink(d / old_link));
    EXPECT_EQ(remove_stale_temporaries(d, 1h, kinds), 0u);
    EXPECT_EQ(remove_stale_temporaries(d / "missing", 1h, kinds), 0u);
    // With no age limit every temporary file goes, still nothing else.
    EXPECT_EQ(remove_stale_temporaries(d, 0s, kinds), 2u);
    EXPECT_FALSE(std::filesystem::exists(d / fresh_temp));
    EXPECT_TRUE(std::filesystem::is_directory(d / old_folder));
    for (const char* name : others) EXPECT_TRUE(std::filesystem::exists(d / name)) << name;
    EXPECT_TRUE(std::filesystem::exists(d / old_other_kind));
}

TEST(ReplacingTemporaries, ARelativeTargetIsWrittenInTheWorkingFolder) {
    // No folder part: the working folder is the one written and synced.
    ScratchDir dir;
    const auto cwd = std::filesystem::current_path();
    std::filesystem::current_path(dir.path());
    const auto written = write_file_replacing("plain.txt", "abc");
    std::filesystem::current_path(cwd);
    ASSERT_TRUE(written.has_value()) << written.error();
    std::ifstream in(dir.path() / "plain.txt");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "abc");
}

int failing_folder_sync(int) {
    errno = EIO;
    return -1;
}

TEST(ReplacingTemporaries, AFolderFlushFailingAfterTheRenameIsRecordedAndTheSaveSucceeds) {
    ScratchDir dir;
    const auto target = dir.path() / "a.spot";
    put(target, "old");
    forget_recorded_troubles();
    std::vector<Fault> recorded;
    const FaultHook original = install_fault_hook([&recorded](const Fault& f) { recorded.push_back(f); });
    const FolderSync system_sync = replace_folder_sync(&failing_folder_sync);
    const auto written = write_file_replacing(target, "new");
    replace_folder_sync(system_sync);
    install_fault_hook(original);

    // Saved: the new content is in place, and no temporary is left.
    ASSERT_TRUE(written.has_value()) << written.error();
    std::ifstream in(target);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "new");
    EXPECT_EQ(names_in(dir.path()), std::set<std::string>{"a.spot"});
    // The failure is on record, naming the file and the system's error.
    ASSERT_EQ(recorded.size(), 1u);
    EXPECT_NE(recorded[0].message.find(target.string()), std::string::npos) << recorded[0].message;
    EXPECT_NE(recorded[0].message.find("Input/output error"), std::string::npos) << recorded[0].message;
    EXPECT_TRUE(recorded[0].position.has_value());

    // With the system's flush back, a save records nothing.
    recorded.clear();
    const FaultHook kept = install_fault_hook([&recorded](const Fault& f) { recorded.push_back(f); });
    EXPECT_TRUE(write_file_replacing(target, "newer").has_value());
    install_fault_hook(kept);
    EXPECT_TRUE(recorded.empty());
}

}  // namespace
}  // namespace kestavo

namespace kestavo {
namespace {

std::string file_text(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A file chosen by the user may be a link into another folder (a synced
// one, say): the file it names is replaced, and the link stays a link.
TEST(ReplacingTemporaries, ASaveOntoALinkReplacesTheFileItNames) {
    namespace fs = std::filesystem;
    ScratchDir dir;
    const fs::path& d = dir.path();
    for (const char* sub : {"synced", "synced/deep", "sub"}) fs::create_directory(d / sub);
    struct Link {
        const char* name;  // relative to the scratch folder
        std::string text;  // what the link holds
    };
    struct Case {
        const char* what;
        std::vector<Link> links;  // the first is the name written to
        const char* target;       // the file that must get the content
        bool target_there;
    };
    const Case cases[] = {
        {"absolute", {{"a.spot", (d / "synced" / "a.spot").string()}}, "synced/a.spot", true},
        // Relative to the link's own folder, never to the working folder.
        {"relative", {{"sub/b.spot", "../synced/b.spot"}}, "synced/b.spot", true},
        {"chain of two",
         {{"c.spot", "sub/c2.spot"}, {"sub/c2.spot", (d / "synced" / "deep" / "c.spot").string()}},
         "synced/deep/c.spot",
         true},
        // A link to nothing yet: the file it names is made, in its folder.
        {"dangling", {{"e.spot", "synced/e.spot"}}, "synced/e.spot", false},
    };
    for (const Case& c : cases) {
        if (c.target_there) {
            put(d / c.target, "old");
            ::chmod((d / c.target).c_str(), 0640);
        }
        for (const Link& l : c.links) fs::create_symlink(l.text, d / l.name);
        const auto written = write_file_replacing(d / c.links[0].name, "new");
        ASSERT_TRUE(written.has_value()) << c.what << ": " << written.error();
        EXPECT_EQ(file_text(d / c.target), "new") << c.what;
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(d / c.target))) << c.what;
        for (const Link& l : c.links) {
            EXPECT_TRUE(fs::is_symlink(d / l.name)) << c.what << ": " << l.name;
            std::error_code ec;
            EXPECT_EQ(fs::read_symlink(d / l.name, ec).string(), l.text) << c.what << ": " << l.name;
        }
        if (c.target_there) {
            // The file replaced keeps its permissions.
            struct stat st{};
            ASSERT_EQ(::stat((d / c.target).c_str(), &st), 0);
            EXPECT_EQ(st.st_mode & 07777, 0640u) << c.what;
        }
    }
    // Nothing but the links and their files: no temporary left anywhere.
    EXPECT_EQ(names_in(d), (std::set<std::string>{"synced", "sub", "a.spot", "c.spot", "e.spot"}));
    EXPECT_EQ(names_in(d / "sub"), (std::set<std::string>{"b.spot", "c2.spot"}));
    EXPECT_EQ(names_in(d / "synced"), (std::set<std::string>{"deep", "a.spot", "b.spot", "e.spot"}));
    EXPECT_EQ(names_in(d / "synced" / "deep"), std::set<std::string>{"c.spot"});
}

TEST(ReplacingTemporaries, ALoopOfLinksIsAFailureAndWritesNothing) {
    namespace fs = std::filesystem;
    ScratchDir dir;
    const fs::path& d = dir.path();
    fs::create_symlink("y.spot", d / "x.spot");
    fs::create_symlink("x.spot", d / "y.spot");
    fs::create_symlink("self.spot", d / "self.spot");
    for (const char* name : {"x.spot", "self.spot"}) {
        const auto written = write_file_replacing(d / name, "new");
        ASSERT_FALSE(written.has_value()) << name;
        EXPECT_EQ(written.error(), "Too many levels of symbolic links") << name;
    }
    EXPECT_EQ(names_in(d), (std::set<std::string>{"x.spot", "y.spot", "self.spot"}));
    std::error_code ec;
    EXPECT_EQ(fs::read_symlink(d / "x.spot", ec), "y.spot");
    EXPECT_EQ(fs::read_symlink(d / "y.spot", ec), "x.spot");
    EXPECT_EQ(fs::read_symlink(d / "self.spot", ec), "self.spot");
}

// The program's own status texts carry the system's English error texts,
// even once the process speaks the desktop's language (for the native
// dialogs): here the calling thread's message language is French.
TEST(OsErrorText, StaysEnglishUnderAFrenchMessageLanguage) {
    const locale_t french = newlocale(LC_MESSAGES_MASK | LC_CTYPE_MASK, "fr_FR.UTF-8", static_cast<locale_t>(0));
    ASSERT_TRUE(french) << testing::kNoFrenchLocale;
    EnvVar language("LANGUAGE");  // a language list would outrank the locale
    language.unset();
    const struct {
        int err;
        const char* text;
    } cases[] = {
        {ENOENT, "No such file or directory"}, {EACCES, "Permission denied"},
        {ENOSPC, "No space left on device"},   {EMFILE, "Too many open files"},
        {EISDIR, "Is a directory"},            {99999, "Unknown error 99999"},
    };
    const locale_t before = uselocale(french);
    // The thread's messages are French indeed: the C library's own text is.
    const std::string system_text = std::strerror(ENOENT);
    std::vector<std::string> ours;
    for (const auto& c : cases) ours.push_back(os_error_text(c.err));
    uselocale(before);
    freelocale(french);

    EXPECT_EQ(system_text, "Aucun fichier ou dossier de ce type");
    for (std::size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(ours[i], cases[i].text) << cases[i].err;
}

}  // namespace
}  // namespace kestavo
