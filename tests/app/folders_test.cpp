#include "app/folders.h"

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fmt/format.h>

#include "app/crash_log.h"
#include "app/frame.h"
#include "app/help_sections.h"
#include "app/scenario_library.h"
#include "app/startup.h"
#include "app/text_file.h"
#include "app/window_results.h"
#include "core/file.h"
#include "engine/cache.h"

#include <gtest/gtest.h>

#include "../support/scratch.h"

namespace kestavo {
namespace {

TEST(Folders, HomeIsUserProfileThenHomeThenTheTemporaryFolder) {
    ScratchDir a, b, t;
    EnvVar userprofile("USERPROFILE"), home("HOME"), tmpdir("TMPDIR");
    tmpdir.set(t.path().string());

    struct Case {
        const char* what;
        std::optional<std::string> userprofile, home;
        std::filesystem::path expected;
    };
    const Case cases[] = {
        {"both", a.path().string(), b.path().string(), a.path()},
        {"home only", std::nullopt, b.path().string(), b.path()},
        {"empty profile", std::string(), b.path().string(), b.path()},
        {"profile not UTF-8", std::string("/tmp/\xff"), b.path().string(), b.path()},
        {"neither", std::nullopt, std::nullopt, t.path()},
        {"both empty", std::string(), std::string(), t.path()},
    };
    for (const Case& c : cases) {
        if (c.userprofile) userprofile.set(*c.userprofile);
        else userprofile.unset();
        if (c.home) home.set(*c.home);
        else home.unset();
        EXPECT_EQ(home_dir(), c.expected) << c.what;
        EXPECT_EQ(app_dir(), c.expected / "torvanel") << c.what;
        EXPECT_EQ(cache_dir(), c.expected / "torvanel" / "cache") << c.what;
        EXPECT_EQ(crash_log_path(), c.expected / "torvanel" / "crash.log") << c.what;
    }
}

TEST(Folders, ScenariosFolderIsCreatedOnDemand) {
    ScratchDir home;
    HomeGuard guard(home.path());
    const auto dir = scenarios_dir();
    EXPECT_EQ(dir, home.path() / "torvanel" / "scenarios");
    EXPECT_TRUE(std::filesystem::is_directory(dir));
    EXPECT_FALSE(std::filesystem::exists(home.path() / "torvanel" / "cache"));
    EXPECT_TRUE(list_scenario_files().empty());
}

TEST(Folders, ListsReadableSpotFilesSortedByName) {
    ScratchDir home;
    HomeGuard guard(home.path());
    const auto dir = scenarios_dir();
    put(dir / "a.spot", "mode = river\n");
    put(dir / "B.spot", "mode = flop\n");
    put(dir / "a.b.spot", "x");
    put(dir / "c.SPOT", "x");
    put(dir / "d.spot.bak", "x");
    put(dir / ".spot", "x");
    put(dir / "bad.spot", "\xff\xfe");
    put(dir / "big.spot", std::string((1u << 20) + 1, 'a'));
    std::filesystem::create_directory(dir / "e.spot");
    ASSERT_EQ(::mkfifo((dir / "f.spot").c_str(), 0600), 0);
    std::filesystem::create_symlink(dir / "a.spot", dir / "link.spot");
    std::filesystem::create_symlink(dir / "e.spot", dir / "dirlink.spot");
    std::filesystem::create_symlink(dir / "missing", dir / "dangling.spot");

    const auto files = list_scenario_files();
    std::vector<std::string> names;
    for (const auto& f : files) names.push_back(f.name);
    EXPECT_EQ(names, (std::vector<std::string>{"B", "a", "a.b", "link"}));
    ASSERT_EQ(files.size(), 4u);
    EXPECT_EQ(files[0].path, dir / "B.spot");
    EXPECT_EQ(files[0].text, "mode = flop\n");
    EXPECT_EQ(files[1].text, "mode = river\n");
    EXPECT_EQ(files[3].text, "mode = river\n");
}

TEST(Folders, AFileNameThatIsNotUtf8IsShownAsAQuestionMark) {
    ScratchDir home;
    HomeGuard guard(home.path());
    put(scenarios_dir() / "caf\xe9.spot", "mode = river\n");
    const auto files = list_scenario_files();
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].name, "?");
    EXPECT_EQ(files[0].text, "mode = river\n");
}

TEST(Folders, AScenariosFolderThatCannotBeMadeGivesAnEmptyList) {
    ScratchDir home;
    HomeGuard guard(home.path());
    put(home.path() / "torvanel", "a file where the folder should be");
    EXPECT_TRUE(list_scenario_files().empty());
}

TEST(Folders, TheStartUpSweepClearsOldTemporariesOfTheCacheTheScenariosAndTheCrashLog) {
    ScratchDir home;
    HomeGuard guard(home.path());
    // Nothing there yet: nothing to do, and no folder is made.
    EXPECT_EQ(sweep_stale_temporaries_at_startup(), 0u);
    EXPECT_FALSE(std::filesystem::exists(app_dir()));

    const auto elsewhere = home.path() / "Documents";
    for (const auto& dir : {cache_dir(), app_dir() / "scenarios", elsewhere}) std::filesystem::create_directories(dir);
    // The first kGone go.
    constexpr std::size_t kGone = 3;
    const std::filesystem::path old_files[] = {
        cache_dir() / replacing_temporary_name("00000000000000ab.tvlcache", 4321, 0),
        scenarios_dir() / replacing_temporary_name("mon spot.spot", 4321, 1),
        // A crash log being rewritten at its cap when the program was killed.
        app_dir() / replacing_temporary_name("crash.log", 4321, 2),
        elsewhere / replacing_temporary_name("a.spot", 4321, 3),
        cache_dir() / "00000000000000ab.tvlcache",
        scenarios_dir() / "mon spot.spot",
        app_dir() / "crash.log",
        // In the per-user folder itself only the crash log's temporaries are
        // taken, and a crash log's only there.
        app_dir() / replacing_temporary_name("mon spot.spot", 4321, 6),
        app_dir() / replacing_temporary_name("crash.LOG", 4321, 7),
        elsewhere / replacing_temporary_name("crash.log", 4321, 8),
        scenarios_dir() / replacing_temporary_name("crash.log", 4321, 9),
        // Other programs' temporaries, and one of ours for a kind of file we
        // do not keep there.
        cache_dir() / ".thesis.docx.4242-0.tmp",
        scenarios_dir() / ".thesis.docx.4242-0.tmp",
        scenarios_dir() / replacing_temporary_name("notes.txt", 4321, 5),
    };
    const std::filesystem::path recent[] = {
        cache_dir() / replacing_temporary_name("00000000000000cd.tvlcache", 4321, 4),
        app_dir() / replacing_temporary_name("crash.log", 4321, 10),
    };
    for (const auto& p : old_files) {
        put(p, "x");
        timespec then{};
        ::clock_gettime(CLOCK_REALTIME, &then);
        then.tv_sec -= 2 * 3600;
        const timespec times[2] = {then, then};
        ASSERT_EQ(::utimensat(AT_FDCWD, p.c_str(), times, 0), 0);
    }
    for (const auto& p : recent) put(p, "x");
    EXPECT_EQ(sweep_stale_temporaries_at_startup(), kGone);
    for (std::size_t i = 0; i < std::size(old_files); ++i)
        EXPECT_EQ(std::filesystem::exists(old_files[i]), i >= kGone) << old_files[i];
    for (const auto& p : recent) EXPECT_TRUE(std::filesystem::exists(p)) << p;
}

// Each old file is taken on its own name: it goes only when it has the shape
// of our temporaries and the file it stood in for is of a kind we write. The
// shape alone, or one of our extensions alone, is not enough.
TEST(Folders, TheSweepTakesOnlyOurTemporariesOfOurKindsOfFile) {
    struct Case {
        const char* name;
        bool removed;
    };
    const Case cases[] = {
        // Ours.
        {".notes.spot.123-4.kestavo-tmp", true},
        {".0123456789abcdef.tvlcache.77-0.kestavo-tmp", true},
        {".mon_spot_oop.PNG.5-12.kestavo-tmp", true},
        {".mon_spot.csv.5-13.kestavo-tmp", true},
        {".carte.bmp.5-14.kestavo-tmp", true},
        // Our shape, for a kind of file we never write.
        {".notes.docx.123-4.kestavo-tmp", false},
        {".notes.123-4.kestavo-tmp", false},
        {".notes.spot.txt.123-4.kestavo-tmp", false},
        // A crash log's: ours only in the per-user folder, which the start-up
        // sweep sees to; a plain folder sweep leaves it.
        {".crash.log.123-4.kestavo-tmp", false},
        // Our kinds of file, or names that hold one, in any other shape.
        {"notes.spot", false},
        {"0123456789abcdef.tvlcache", false},
        {"mon_spot_oop.png", false},
        {"mon_spot.csv", false},
        {".notes.spot", false},
        {".notes.spot.bak", false},
        {"notes.spot.123-4.tmp", false},
        {".notes.spot.123-4.tmp", false},
        {"notes.spot.123-4.kestavo-tmp", false},
        {".notes.spot.123-4.kestavo-tmp.spot", false},
        {".notes.spot.123-.kestavo-tmp", false},
    };
    ScratchDir dir;
    for (const Case& c : cases) {
        const auto p = dir.path() / c.name;
        put(p, "x");
        timespec then{};
        ::clock_gettime(CLOCK_REALTIME, &then);
        then.tv_sec -= 3 * 3600;
        const timespec times[2] = {then, then};
        ASSERT_EQ(::utimensat(AT_FDCWD, p.c_str(), times, 0), 0) << c.name;
    }
    EXPECT_EQ(sweep_stale_temporaries(dir.path()), 5u);
    for (const Case& c : cases) EXPECT_EQ(std::filesystem::exists(dir.path() / c.name), !c.removed) << c.name;
}

// Every name under `dir` (links not followed) with the content of each file
// and where each link points.
std::map<std::string, std::string> tree_of(const std::filesystem::path& dir) {
    std::map<std::string, std::string> out;
    for (const auto& e : std::filesystem::recursive_directory_iterator(dir)) {
        // Taken apart as text: relative() would resolve a link to its target.
        const std::string name = e.path().lexically_relative(dir).string();
        std::string& content = out[name];  // a folder: its name only
        if (e.is_symlink()) {
            content = "-> " + std::filesystem::read_symlink(e.path()).string();
        } else if (e.is_regular_file()) {
            std::ifstream in(e.path(), std::ios::binary);
            content.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
    }
    return out;
}

// What someone else puts at the per-user folder's name in the shared
// temporary folder: a link to `there`, or `there` itself (which must then be
// at that name) handed over to another user, with all it holds.
void put_at_folder_name(const SharedTemporaryHome& shared, const std::filesystem::path& there, bool as_link) {
    if (as_link) {
        std::filesystem::create_symlink(there, shared.torvanel());
        return;
    }
    for (const auto& e : std::filesystem::recursive_directory_iterator(there))
        ASSERT_EQ(::lchown(e.path().c_str(), 65534, 65534), 0);
    ASSERT_EQ(::lchown(there.c_str(), 65534, 65534), 0);
}

// Whichever use comes first decides whether the folder may be used, and
// makes it then; at start-up that is the refusal's report.
TEST(Folders, UnderTheTemporaryFolderThePerUserFolderIsMadeForItsOwnerOnly) {
    struct Case {
        const char* what;
        void (*first_use)();
    };
    const Case cases[] = {
        {"start-up report",
         [] {
             ::testing::internal::CaptureStderr();
             report_app_dir_refusal();
             EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
         }},
        {"start-up state", [] { make_app_state(); }},
        {"scenarios folder", [] { scenarios_dir(); }},
        {"crash record", [] { write_crash_log(Fault{"première faute", std::nullopt}); }},
    };
    for (const Case& c : cases) {
        SharedTemporaryHome shared;
        c.first_use();
        struct stat st{};
        ASSERT_EQ(::lstat(shared.torvanel().c_str(), &st), 0) << c.what;
        EXPECT_TRUE(S_ISDIR(st.st_mode)) << c.what;
        EXPECT_EQ(st.st_mode & 07777, 0700u) << c.what;
        EXPECT_EQ(st.st_uid, ::geteuid()) << c.what;
    }
    // One of ours made open to all by an earlier version is closed again, and used.
    SharedTemporaryHome shared;
    std::filesystem::create_directory(shared.torvanel());
    ::chmod(shared.torvanel().c_str(), 0755);
    const AppState app = make_app_state();
    struct stat st{};
    ASSERT_EQ(::lstat(shared.torvanel().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0700u);
    EXPECT_TRUE(app.solve_cache);
    EXPECT_FALSE(app.status_line.text);
}

// The entry at `p` as lstat sees it (its type and mode), or nothing.
std::optional<mode_t> entry_mode(const std::filesystem::path& p) {
    struct stat st{};
    if (::lstat(p.c_str(), &st) != 0) return std::nullopt;
    return st.st_mode;
}

// Asking for the answer (as the views do every frame) looks at the folder
// once for a home: later calls give the first answer, whatever became of the
// folder since, and neither make it again nor change its mode. Only where
// the program writes is the folder looked at again.
TEST(Folders, UnderTheTemporaryFolderTheFirstAnswerIsKept) {
    struct Case {
        const char* what;
        bool link_first;  // a link at the folder's name when first asked
        void (*meanwhile)(const std::filesystem::path& torvanel, const std::filesystem::path& elsewhere);
    };
    const Case cases[] = {
        {"usable, then removed", false,
         [](const std::filesystem::path& t, const std::filesystem::path&) { std::filesystem::remove(t); }},
        {"usable, then a link", false,
         [](const std::filesystem::path& t, const std::filesystem::path& e) {
             std::filesystem::remove(t);
             std::filesystem::create_symlink(e, t);
         }},
        {"usable, then open to all", false,
         [](const std::filesystem::path& t, const std::filesystem::path&) { ::chmod(t.c_str(), 0755); }},
        {"a link, then removed", true,
         [](const std::filesystem::path& t, const std::filesystem::path&) { std::filesystem::remove(t); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SharedTemporaryHome shared;
        const auto elsewhere = shared.temp.path() / "ailleurs";
        std::filesystem::create_directory(elsewhere);
        if (c.link_first) std::filesystem::create_symlink(elsewhere, shared.torvanel());
        const std::optional<std::string> first = app_dir_refusal();
        EXPECT_EQ(first.has_value(), c.link_first);
        c.meanwhile(shared.torvanel(), elsewhere);
        const auto left = entry_mode(shared.torvanel());
        for (int i = 0; i < 3; ++i) EXPECT_EQ(app_dir_refusal(), first);
        EXPECT_EQ(entry_mode(shared.torvanel()), left);
    }
}

// The program's uses of the per-user folder that make it or write into it,
// each as the program makes it: the scenarios folder (asked every frame
// while the scenario library is open), a scenario saved or deleted, a crash
// record, and the solve cache's saves (from an analysis job) and clearing.
struct Writer {
    const char* what;
    void (*write)(AppState& app);
    const char* leaves;  // what it leaves in the per-user folder, if anything
};

void save_in_cache(AppState& app) {
    ASSERT_TRUE(app.solve_cache);
    TurnRiversResult result;
    result.board = *parse_board("AhKsQd2c");
    result.ev_oop = 12.5;
    // As an analysis job saves: on a thread of its own.
    std::thread job([&] { save_turn_rivers_result(*app.solve_cache, 7, result); });
    job.join();
}

const Writer kWriters[] = {
    {"scenarios folder", [](AppState&) { scenarios_dir(); }, "scenarios"},
    {"scenario save",
     [](AppState& app) {
         app.scenario_name = "perso";
         apply_scenario_name_report(app, ScenarioNameReport{true, false}, true);
     },
     "scenarios/perso.spot"},
    {"crash record", [](AppState&) { write_crash_log(Fault{"une faute", std::nullopt}); }, "crash.log"},
    {"cache save", save_in_cache, "cache/0000000000000007.tvlcache"},
    {"scenario delete",
     [](AppState& app) {
         ASSERT_EQ(app.personal_scenarios.size(), 1u);
         LibraryReport report;
         report.delete_index = 0;
         apply_library_report(app, report, true);
     },
     nullptr},
    {"cache clearing", [](AppState& app) { clear_cache_from_help(app); }, nullptr},
};

// The state the program starts with under the shared temporary folder,
// with one personal scenario saved.
AppState started_with_a_scenario() {
    AppState app = make_app_state();
    put(scenarios_dir() / "mien.spot", format_spot_file(default_spot_settings()));
    app.personal_scenarios = list_scenario_files();
    return app;
}

// The usual file-creation mask, whatever the test runs under: with it, a
// folder made the ordinary way is open to every user to read.
class UsualUmask {
public:
    UsualUmask() : saved_(::umask(022)) {}
    ~UsualUmask() { ::umask(saved_); }
    UsualUmask(const UsualUmask&) = delete;
    UsualUmask& operator=(const UsualUmask&) = delete;

private:
    mode_t saved_;
};

// Gone during the run (a cleaner of the temporary folder took it): the
// program's next write makes it again, for its owner only, and goes there.
TEST(Folders, UnderTheTemporaryFolderAFolderRemovedDuringTheRunIsMadeAgainForItsOwnerOnly) {
    const UsualUmask umask;
    for (const Writer& w : kWriters) {
        if (!w.leaves) continue;
        SCOPED_TRACE(w.what);
        SharedTemporaryHome shared;
        AppState app = started_with_a_scenario();
        ASSERT_EQ(app_dir_refusal(), std::nullopt);
        std::filesystem::remove_all(shared.torvanel());
        w.write(app);
        struct stat st{};
        ASSERT_EQ(::lstat(shared.torvanel().c_str(), &st), 0);
        EXPECT_TRUE(S_ISDIR(st.st_mode));
        EXPECT_EQ(st.st_mode & 07777, 0700u);
        EXPECT_EQ(st.st_uid, ::geteuid());
        EXPECT_TRUE(std::filesystem::exists(shared.torvanel() / w.leaves));
        EXPECT_EQ(app_dir_refusal(), std::nullopt);
        show_new_app_dir_refusal(app);
        EXPECT_FALSE(app.status_line.text && app.status_line.text->starts_with("❌")) << *app.status_line.text;
    }
}

// Replaced during the run by a link to another folder, or by another
// user's folder: nothing is made, written or deleted behind it, and the user
// is told why where the start-up refusal is told (the status line, the
// scenario library, the cache page).
struct Replacement {
    const char* what;
    bool as_link;
    const char* reason;
};

void check_not_written_through(const Replacement& r, const Writer& w) {
    SharedTemporaryHome shared;
    AppState app = started_with_a_scenario();
    ASSERT_EQ(app_dir_refusal(), std::nullopt);
    std::filesystem::remove_all(shared.torvanel());
    // Someone else's folder, empty, or with files of the names the program
    // would delete there.
    const std::filesystem::path there = r.as_link ? shared.temp.path() / "ailleurs" : shared.torvanel();
    std::filesystem::create_directories(there);
    if (!w.leaves) {
        std::filesystem::create_directories(there / "scenarios");
        std::filesystem::create_directories(there / "cache");
        put(there / "scenarios" / "mien.spot", "à eux\n");
        put(there / "cache" / "0000000000000001.tvlcache", "à eux");
    }
    ASSERT_NO_FATAL_FAILURE(put_at_folder_name(shared, there, r.as_link));
    const auto before = tree_of(there);

    w.write(app);
    EXPECT_EQ(tree_of(there), before);
    const std::string expected = fmt::format("Dossier {} ignoré : {}. Cache et scénarios perso désactivés.",
                                             shared.torvanel().string(), r.reason);
    EXPECT_EQ(app_dir_refusal(), expected);
    show_new_app_dir_refusal(app);
    ASSERT_TRUE(app.status_line.text);
    EXPECT_NE(app.status_line.text->find(expected), std::string::npos) << *app.status_line.text;
    EXPECT_TRUE(app.status_line.text->starts_with("❌ ")) << *app.status_line.text;
    EXPECT_EQ(app.status_line.colour, kStatusErrorColour);
    // The scenarios listed from the folder before it went are gone from the
    // library, which says why in place of its hint.
    EXPECT_TRUE(app.personal_scenarios.empty());
    EXPECT_EQ(scenario_library_hint(scenarios_dir(), app_dir_refusal()).text, "❌ " + expected);
    EXPECT_EQ(tree_of(there), before);
}

TEST(Folders, UnderTheTemporaryFolderAFolderReplacedByALinkDuringTheRunIsNotWrittenThrough) {
    for (const Writer& w : kWriters) {
        SCOPED_TRACE(w.what);
        check_not_written_through({"a link", true, "c'est un lien symbolique"}, w);
    }
}

TEST(Folders, UnderTheTemporaryFolderAFolderReplacedByAnotherUsersDuringTheRunIsNotWrittenInto) {
    if (::geteuid() != 0) GTEST_SKIP() << "a folder of another user can only be made as root";
    for (const Writer& w : kWriters) {
        SCOPED_TRACE(w.what);
        check_not_written_through({"another user's folder", false, "il appartient à un autre utilisateur"}, w);
    }
}

// Refused at start-up: the program started without the cache and the
// personal scenarios, and said why; it runs so to the end, even once the
// link at the folder's name is gone, and makes nothing there.
TEST(Folders, UnderTheTemporaryFolderARefusalAtStartUpHoldsForTheRun) {
    SharedTemporaryHome shared;
    const std::string refusal = shared.put_link_at_folder_name();
    AppState app = make_app_state();
    EXPECT_FALSE(app.solve_cache);
    app.personal_scenarios.push_back(ScenarioFile{"mien", shared.torvanel() / "scenarios" / "mien.spot", "x"});
    std::filesystem::remove(shared.torvanel());
    for (const Writer& w : kWriters) {
        SCOPED_TRACE(w.what);
        if (w.write != save_in_cache) w.write(app);
        EXPECT_EQ(app_dir_refusal(), refusal);
        EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(shared.torvanel())));
    }
    EXPECT_FALSE(show_new_app_dir_refusal(app));
    EXPECT_EQ(app.status_line.text, "❌ Suppression impossible : " + refusal);
}

// The status line says a refusal found during the run once, when it is
// found; a status line that already says it (the failed save's own error)
// is left as it is.
TEST(Folders, ARefusalFoundDuringTheRunIsSaidOnTheStatusLineOnce) {
    SharedTemporaryHome shared;
    AppState app = make_app_state();
    EXPECT_FALSE(show_new_app_dir_refusal(app));
    EXPECT_FALSE(app.status_line.text);
    std::filesystem::remove_all(shared.torvanel());
    const std::string expected = shared.put_link_at_folder_name();
    EXPECT_FALSE(show_new_app_dir_refusal(app)) << "found only where the program writes";
    scenarios_dir();
    EXPECT_TRUE(show_new_app_dir_refusal(app));
    EXPECT_EQ(app.status_line.text, "❌ " + expected);
    app.status_line.text = "📷 Exporté";
    EXPECT_FALSE(show_new_app_dir_refusal(app));
    EXPECT_EQ(app.status_line.text, "📷 Exporté");

    // Gone again, and made again: usable, and a later refusal is said again.
    std::filesystem::remove(shared.torvanel());
    scenarios_dir();
    EXPECT_EQ(app_dir_refusal(), std::nullopt);
    EXPECT_FALSE(show_new_app_dir_refusal(app));
    std::filesystem::remove_all(shared.torvanel());
    std::filesystem::create_symlink(shared.temp.path() / "ailleurs", shared.torvanel());
    app.scenario_name = "perso";
    apply_scenario_name_report(app, ScenarioNameReport{true, false}, true);
    EXPECT_EQ(app.status_line.text, "❌ Erreur écriture : " + expected);
    EXPECT_TRUE(show_new_app_dir_refusal(app));
    EXPECT_EQ(app.status_line.text, "❌ Erreur écriture : " + expected);
}

// Every descriptor below a lowered limit taken, so that the next open fails
// with EMFILE; all given back when the object goes.
class NoFreeDescriptor {
public:
    NoFreeDescriptor() {
        ::getrlimit(RLIMIT_NOFILE, &saved_);
        rlimit low = saved_;
        low.rlim_cur = std::min<rlim_t>(saved_.rlim_cur, 128);
        EXPECT_EQ(::setrlimit(RLIMIT_NOFILE, &low), 0);
        fds_.reserve(128);
        for (;;) {
            const int fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
            if (fd < 0) {
                EXPECT_EQ(errno, EMFILE);
                break;
            }
            fds_.push_back(fd);
        }
    }
    ~NoFreeDescriptor() {
        for (const int fd : fds_) ::close(fd);
        ::setrlimit(RLIMIT_NOFILE, &saved_);
    }
    NoFreeDescriptor(const NoFreeDescriptor&) = delete;
    NoFreeDescriptor& operator=(const NoFreeDescriptor&) = delete;

private:
    rlimit saved_{};
    std::vector<int> fds_;
};

// One of ours open to others that cannot be opened to close it is not used
// either: the system says why.
TEST(Folders, UnderTheTemporaryFolderAnOwnFolderThatCannotBeClosedToOthersIsNotUsed) {
    SharedTemporaryHome shared;
    std::filesystem::create_directory(shared.torvanel());
    ASSERT_EQ(::chmod(shared.torvanel().c_str(), 0755), 0);
    std::optional<std::string> refusal;
    {
        NoFreeDescriptor none;
        refusal = app_dir_refusal();
    }
    EXPECT_EQ(refusal, fmt::format("Dossier {} ignoré : {}. Cache et scénarios perso désactivés.",
                                   shared.torvanel().string(), os_error_text(EMFILE)));
    const AppState app = make_app_state();
    EXPECT_FALSE(app.solve_cache);
    EXPECT_EQ(app.status_line.text, "❌ " + refusal.value_or("?"));
}

// What another user put at the per-user folder's name in the shared
// temporary folder, or a link there, is never used: no cache, no scenarios,
// no crash log, and the user is told why.
TEST(Folders, UnderTheTemporaryFolderALinkOrAnotherUsersFolderIsNotUsed) {
    struct Case {
        const char* what;
        bool as_link;
        const char* reason;
        mode_t mode;  // given to another user's folder; 0: as made
    };
    const Case cases[] = {
        {"link", true, "c'est un lien symbolique", 0},
        {"another user's", false, "il appartient à un autre utilisateur", 0},
        // Closed to others by its owner: refused for being theirs, before
        // anything is asked about its mode.
        {"another user's, closed to others", false, "il appartient à un autre utilisateur", 0700},
    };
    {
        // Under a home folder the same link is the user's own doing: used.
        ScratchDir home;
        HomeGuard guard(home.path());
        std::filesystem::create_directory(home.path() / "ailleurs");
        std::filesystem::create_symlink(home.path() / "ailleurs", home.path() / "torvanel");
        const AppState app = make_app_state();
        EXPECT_TRUE(app.solve_cache);
        EXPECT_FALSE(app.status_line.text);
        EXPECT_TRUE(std::filesystem::is_directory(home.path() / "ailleurs" / "scenarios"));
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (!c.as_link && ::geteuid() != 0) GTEST_SKIP() << "a folder of another user can only be made as root";
        SharedTemporaryHome shared;
        // What is there: a folder with a scenario, a cache and an old
        // temporary of ours, reached through a link or owned by nobody.
        const std::filesystem::path there = c.as_link ? shared.temp.path() / "ailleurs" : shared.torvanel();
        std::filesystem::create_directories(there / "scenarios");
        std::filesystem::create_directories(there / "cache");
        put(there / "scenarios" / "piège.spot", "mode = river\npot = 666\n");
        const auto old_temp = there / "cache" / replacing_temporary_name("00000000000000ab.tvlcache", 4321, 0);
        put(old_temp, "x");
        timespec then{};
        ::clock_gettime(CLOCK_REALTIME, &then);
        then.tv_sec -= 2 * 3600;
        const timespec times[2] = {then, then};
        ASSERT_EQ(::utimensat(AT_FDCWD, old_temp.c_str(), times, 0), 0);
        ASSERT_NO_FATAL_FAILURE(put_at_folder_name(shared, there, c.as_link));
        if (c.mode != 0) {
            ASSERT_EQ(::chmod(there.c_str(), c.mode), 0);
        }
        const auto before = tree_of(there);

        const std::string expected =
            fmt::format("Dossier {} ignoré : {}. Cache et scénarios perso désactivés.", shared.torvanel().string(), c.reason);
        ::testing::internal::CaptureStderr();
        report_app_dir_refusal();
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Kestavo : " + expected + "\n");
        AppState app = make_app_state();
        EXPECT_FALSE(app.solve_cache);
        EXPECT_TRUE(app.personal_scenarios.empty());
        EXPECT_EQ(app.status_line.text, "❌ " + expected);
        EXPECT_EQ(app.status_line.colour, kStatusErrorColour);
        EXPECT_TRUE(list_scenario_files().empty());
        scenarios_dir();
        write_crash_log(Fault{"une faute", std::nullopt});
        EXPECT_EQ(sweep_stale_temporaries_at_startup(), 0u);
        // A scenario saved now has nowhere to go.
        app.scenario_name = "perso";
        apply_scenario_name_report(app, ScenarioNameReport{true, false}, true);
        EXPECT_EQ(app.status_line.text, "❌ Erreur écriture : " + expected);
        EXPECT_TRUE(app.personal_scenarios.empty());
        // Had the folder been taken, an analysis would save its result there.
        if (app.solve_cache) save_in_cache(app);
        EXPECT_EQ(tree_of(there), before);
    }
}

// Hands `p` over to another user (and, for a folder, all it holds), links
// themselves and not what they point at.
void give_away(const std::filesystem::path& p) {
    if (std::filesystem::is_directory(std::filesystem::symlink_status(p))) {
        for (const auto& e : std::filesystem::recursive_directory_iterator(p))
            ASSERT_EQ(::lchown(e.path().c_str(), 65534, 65534), 0) << e.path();
    }
    ASSERT_EQ(::lchown(p.c_str(), 65534, 65534), 0) << p;
}

// A whole cache file's result, as an analysis on this board saves it.
TurnRiversResult cached_turn(double ev_oop) {
    TurnRiversResult result;
    result.board = *parse_board("AhKsQd2c");
    result.ev_oop = ev_oop;
    return result;
}

// What a load of `key` gives, as an analysis on that board asks it.
std::optional<double> loaded_ev(AppState& app, CacheKey key) {
    const auto result = load_turn_rivers_result(*app.solve_cache, key, *parse_board("AhKsQd2c"));
    if (!result) return std::nullopt;
    return result->ev_oop;
}

// Where the link at `p` points; empty when there is none.
std::filesystem::path link_target(const std::filesystem::path& p) {
    std::error_code ec;
    return std::filesystem::read_symlink(p, ec);
}

std::vector<std::string> listed_names(const std::vector<ScenarioFile>& files) {
    std::vector<std::string> names;
    for (const auto& f : files) names.push_back(f.name);
    return names;
}

// Where a row plants things: the per-user folder, another user's folder
// (handed over once planted), and a folder of the user's own elsewhere.
struct Places {
    std::filesystem::path torvanel, theirs, mine;
};

// The user's own cache folder, open to all, holding another user's cache
// file for key 7 (ev 666).
void plant_in_an_open_cache_folder(const Places& p) {
    const auto cache = p.torvanel / "cache";
    std::filesystem::create_directory(cache);
    ASSERT_EQ(::chmod(cache.c_str(), 0777), 0);
    put(cache / "0000000000000007.tvlcache", encode_cache_file(7, cached_turn(666)));
    give_away(cache / "0000000000000007.tvlcache");
}

// Found open to others' writing at start-up (an earlier version left it
// so), the per-user folder is closed; what others may have put in it
// meanwhile (links, their own things, at the names the program uses there
// and in its cache and scenarios folders) is never used nor written
// through, this run or later, and stays there under another name. A folder
// that was never open to others is used as it is, links of the user's own
// included.
TEST(Folders, UnderTheTemporaryFolderWhatOthersPutInAFolderOpenToThemIsSetAside) {
    if (::geteuid() != 0) GTEST_SKIP() << "things of another user can only be made as root";
    const UsualUmask umask;
    // As long as a file name may be: its set-aside name is cut short.
    const std::string long_name = std::string(250, 'x') + ".spot";
    struct Row {
        const char* what;
        mode_t folder_mode;  // the per-user folder's at start-up
        void (*plant)(const Places&, const std::string& long_name);
        void (*check)(AppState&, const Places&);
        std::vector<std::string> set_aside;  // under the per-user folder afterwards
    };
    const Row rows[] = {
        {"cache: a link to another user's folder", 0777,
         [](const Places& p, const std::string&) {
             put(p.theirs / "0000000000000007.tvlcache", encode_cache_file(7, cached_turn(666)));
             std::filesystem::create_symlink(p.theirs, p.torvanel / "cache");
             // The first set-aside name taken already.
             put(p.torvanel / "cache.écarté", "à eux\n");
             give_away(p.torvanel / "cache.écarté");
         },
         [](AppState& app, const Places& p) {
             EXPECT_EQ(loaded_ev(app, 7), std::nullopt);
             EXPECT_EQ(app.solve_cache->hits.load(), 0u);
             save_in_cache(app);
             const auto mode = entry_mode(p.torvanel / "cache");
             EXPECT_TRUE(mode && S_ISDIR(*mode));
             EXPECT_TRUE(std::filesystem::is_regular_file(p.torvanel / "cache" / "0000000000000007.tvlcache"));
             EXPECT_EQ(loaded_ev(app, 7), 12.5);
             EXPECT_EQ(link_target(p.torvanel / "cache.écarté-2"), p.theirs);
             EXPECT_EQ(read_text_file(p.torvanel / "cache.écarté"), "à eux\n");
         },
         {"cache.écarté", "cache.écarté-2"}},
        {"cache: the user's own folder open to all, with another user's file and a link", 0777,
         [](const Places& p, const std::string&) {
             ASSERT_NO_FATAL_FAILURE(plant_in_an_open_cache_folder(p));
             const auto cache = p.torvanel / "cache";
             put(p.theirs / "0000000000000008.tvlcache", encode_cache_file(8, cached_turn(666)));
             std::filesystem::create_symlink(p.theirs / "0000000000000008.tvlcache",
                                             cache / "0000000000000008.tvlcache");
             put(cache / "0000000000000009.tvlcache", encode_cache_file(9, cached_turn(9.5)));
         },
         [](AppState& app, const Places& p) {
             EXPECT_EQ(loaded_ev(app, 7), std::nullopt);
             EXPECT_EQ(loaded_ev(app, 8), std::nullopt);
             EXPECT_EQ(loaded_ev(app, 9), 9.5);
             EXPECT_EQ(app.solve_cache->hits.load(), 1u);
             EXPECT_EQ(entry_mode(p.torvanel / "cache").value_or(0) & 07777, 0700u);
             // Emptying the cache takes the user's own file, not what was set aside.
             clear_cache_from_help(app);
             EXPECT_EQ(app.status_line.text, "🗑 Cache vidé : 1 fichiers supprimés");
         },
         {"cache/0000000000000007.tvlcache.écarté", "cache/0000000000000008.tvlcache.écarté"}},
        {"scenarios: a link to another user's folder", 0777,
         [](const Places& p, const std::string&) {
             put(p.theirs / "piège.spot", "mode = river\npot = 666\n");
             std::filesystem::create_symlink(p.theirs, p.torvanel / "scenarios");
         },
         [](AppState& app, const Places& p) {
             EXPECT_TRUE(app.personal_scenarios.empty());
             EXPECT_TRUE(list_scenario_files().empty());
             app.scenario_name = "perso";
             apply_scenario_name_report(app, ScenarioNameReport{true, false}, true);
             const auto mode = entry_mode(p.torvanel / "scenarios");
             EXPECT_TRUE(mode && S_ISDIR(*mode));
             EXPECT_TRUE(std::filesystem::is_regular_file(p.torvanel / "scenarios" / "perso.spot"));
             EXPECT_EQ(listed_names(app.personal_scenarios), std::vector<std::string>{"perso"});
             EXPECT_EQ(link_target(p.torvanel / "scenarios.écarté"), p.theirs);
         },
         {"scenarios.écarté"}},
        {"scenarios: the user's own folder open to all, with another user's file and links", 0777,
         [](const Places& p, const std::string& long_name) {
             const auto scenarios = p.torvanel / "scenarios";
             std::filesystem::create_directory(scenarios);
             ASSERT_EQ(::chmod(scenarios.c_str(), 0777), 0);
             put(scenarios / "leur.spot", "mode = river\npot = 666\n");
             give_away(scenarios / "leur.spot");
             put(p.theirs / "piège.spot", "mode = river\npot = 666\n");
             std::filesystem::create_symlink(p.theirs / "piège.spot", scenarios / "lien.spot");
             std::filesystem::create_symlink(p.theirs / "piège.spot", scenarios / long_name);
             put(scenarios / "mien.spot", "mode = river\n");
         },
         [](AppState& app, const Places& p) {
             EXPECT_EQ(listed_names(app.personal_scenarios), std::vector<std::string>{"mien"});
             EXPECT_EQ(listed_names(list_scenario_files()), std::vector<std::string>{"mien"});
             EXPECT_EQ(entry_mode(p.torvanel / "scenarios").value_or(0) & 07777, 0700u);
         },
         {"scenarios/leur.spot.écarté", "scenarios/lien.spot.écarté",
          "scenarios/" + std::string(246, 'x') + ".écarté"}},
        {"crash.log: a link to another user's file", 0777,
         [](const Places& p, const std::string&) {
             put(p.theirs / "crash.log", "à eux\n");
             std::filesystem::create_symlink(p.theirs / "crash.log", p.torvanel / "crash.log");
         },
         [](AppState&, const Places& p) {
             write_crash_log(Fault{"une faute", std::nullopt});
             const auto mode = entry_mode(p.torvanel / "crash.log");
             EXPECT_TRUE(mode && S_ISREG(*mode));
             EXPECT_NE(read_text_file(p.torvanel / "crash.log").value_or("").find("une faute"), std::string::npos);
             EXPECT_EQ(link_target(p.torvanel / "crash.log.écarté"), p.theirs / "crash.log");
         },
         {"crash.log.écarté"}},
        {"crash.log: another user's file", 0777,
         [](const Places& p, const std::string&) {
             put(p.torvanel / "crash.log", "à eux\n");
             give_away(p.torvanel / "crash.log");
         },
         [](AppState&, const Places& p) {
             write_crash_log(Fault{"une faute", std::nullopt});
             struct stat st{};
             ASSERT_EQ(::lstat((p.torvanel / "crash.log").c_str(), &st), 0);
             EXPECT_EQ(st.st_uid, ::geteuid());
             EXPECT_NE(read_text_file(p.torvanel / "crash.log").value_or("").find("une faute"), std::string::npos);
             ASSERT_EQ(::lstat((p.torvanel / "crash.log.écarté").c_str(), &st), 0);
             EXPECT_EQ(st.st_uid, 65534u);
             EXPECT_EQ(read_text_file(p.torvanel / "crash.log.écarté"), "à eux\n");
         },
         {"crash.log.écarté"}},
        // Others could not write in the folder, but could reach its cache
        // folder, open to all.
        {"cache: the user's own folder open to all in a folder open to reading", 0755,
         [](const Places& p, const std::string&) {
             ASSERT_NO_FATAL_FAILURE(plant_in_an_open_cache_folder(p));
         },
         [](AppState& app, const Places& p) {
             EXPECT_EQ(loaded_ev(app, 7), std::nullopt);
             EXPECT_EQ(entry_mode(p.torvanel / "cache").value_or(0) & 07777, 0700u);
         },
         {"cache/0000000000000007.tvlcache.écarté"}},
        {"never open to others, with links of the user's own", 0700,
         [](const Places& p, const std::string&) {
             std::filesystem::create_directories(p.mine / "cache");
             std::filesystem::create_directories(p.mine / "scenarios");
             put(p.mine / "cache" / "0000000000000007.tvlcache", encode_cache_file(7, cached_turn(7.5)));
             put(p.mine / "scenarios" / "mien.spot", "mode = river\n");
             put(p.mine / "crash.log", "");
             for (const char* name : {"cache", "scenarios", "crash.log"})
                 std::filesystem::create_symlink(p.mine / name, p.torvanel / name);
         },
         [](AppState& app, const Places& p) {
             EXPECT_EQ(loaded_ev(app, 7), 7.5);
             EXPECT_EQ(listed_names(app.personal_scenarios), std::vector<std::string>{"mien"});
             write_crash_log(Fault{"une faute", std::nullopt});
             EXPECT_NE(read_text_file(p.mine / "crash.log").value_or("").find("une faute"), std::string::npos);
             for (const char* name : {"cache", "scenarios", "crash.log"})
                 EXPECT_EQ(link_target(p.torvanel / name), p.mine / name) << name;
         },
         {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        SharedTemporaryHome shared;
        const Places p{shared.torvanel(), shared.temp.path() / "leurs", shared.temp.path() / "miens"};
        std::filesystem::create_directory(p.torvanel);
        std::filesystem::create_directory(p.theirs);
        ASSERT_NO_FATAL_FAILURE(row.plant(p, long_name));
        ASSERT_NO_FATAL_FAILURE(give_away(p.theirs));
        ASSERT_EQ(::chmod(p.torvanel.c_str(), row.folder_mode), 0);
        const auto theirs_before = tree_of(p.theirs);

        // Start-up, in the program's order.
        ::testing::internal::CaptureStderr();
        report_app_dir_refusal();
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
        sweep_stale_temporaries_at_startup();
        AppState app = make_app_state();
        ASSERT_TRUE(app.solve_cache);
        EXPECT_FALSE(app.status_line.text);
        EXPECT_EQ(entry_mode(p.torvanel).value_or(0) & 07777, 0700u);

        row.check(app, p);
        EXPECT_EQ(app_dir_refusal(), std::nullopt);
        // Set aside under the names expected, and nothing else.
        std::vector<std::string> set_aside;
        for (const auto& [name, content] : tree_of(p.torvanel))
            if (name.find("écarté") != std::string::npos) set_aside.push_back(name);
        std::vector<std::string> expected = row.set_aside;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(set_aside, expected);
        EXPECT_EQ(tree_of(p.theirs), theirs_before);
    }
}

// Marks a file so that nobody, root included, may rename it, for as long as
// the object lives; false when the file system has no such mark.
class Immutable {
public:
    explicit Immutable(const std::filesystem::path& p) : path_(p) { set_ = set(true); }
    ~Immutable() {
        if (set_) set(false);
    }
    Immutable(const Immutable&) = delete;
    Immutable& operator=(const Immutable&) = delete;
    explicit operator bool() const { return set_; }

private:
    bool set(bool on) const {
        const UniqueFd fd{::open(path_.c_str(), O_RDONLY | O_CLOEXEC)};
        int flags = 0;
        if (fd.fd < 0 || ::ioctl(fd.fd, FS_IOC_GETFLAGS, &flags) != 0) return false;
        flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
        return ::ioctl(fd.fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    std::filesystem::path path_;
    bool set_ = false;
};

// Found open to others with something in it that cannot be set aside, the
// per-user folder is refused, and left open as it was found (its cache or
// scenarios folder too): closed, a later start-up would take it for clean
// and use what is still planted there.
TEST(Folders, UnderTheTemporaryFolderWhatCannotBeSetAsideLeavesTheFolderAsFoundAndRefused) {
    if (::geteuid() != 0) GTEST_SKIP() << "things of another user can only be made as root";
    struct Row {
        const char* what;
        std::filesystem::path planted;  // under the per-user folder
        std::optional<std::filesystem::path> open_folder;  // of the user's own, under it
    };
    const Row rows[] = {
        {"another user's crash.log", "crash.log", std::nullopt},
        {"another user's scenario in the user's scenarios folder", "scenarios/leur.spot", "scenarios"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        SharedTemporaryHome shared;
        std::filesystem::create_directory(shared.torvanel());
        if (row.open_folder) {
            std::filesystem::create_directory(shared.torvanel() / *row.open_folder);
            ASSERT_EQ(::chmod((shared.torvanel() / *row.open_folder).c_str(), 0777), 0);
        }
        const auto planted = shared.torvanel() / row.planted;
        put(planted, "mode = river\npot = 666\n");
        ASSERT_EQ(::lchown(planted.c_str(), 65534, 65534), 0);
        ASSERT_EQ(::chmod(shared.torvanel().c_str(), 0777), 0);
        const Immutable stuck(planted);
        if (!stuck) GTEST_SKIP() << "this file system cannot keep a file from being renamed";

        ::testing::internal::CaptureStderr();
        report_app_dir_refusal();
        const std::string said = ::testing::internal::GetCapturedStderr();
        const AppState app = make_app_state();
        const std::string expected =
            fmt::format("Dossier {} ignoré : {}. Cache et scénarios perso désactivés.", shared.torvanel().string(),
                        os_error_text(EPERM));
        EXPECT_EQ(app_dir_refusal(), expected);
        EXPECT_EQ(said, "Kestavo : " + expected + "\n");
        EXPECT_FALSE(app.solve_cache);
        EXPECT_TRUE(app.personal_scenarios.empty());
        EXPECT_EQ(entry_mode(shared.torvanel()).value_or(0) & 07777, 0777u);
        if (row.open_folder) {
            EXPECT_EQ(entry_mode(shared.torvanel() / *row.open_folder).value_or(0) & 07777, 0777u);
        }
        EXPECT_TRUE(std::filesystem::exists(planted));
    }
}

// Replaced during the run by a folder of the user's own that others could
// write in, with a link at its cache folder's name: the link is set aside,
// and the solve cache opened at start-up gets a folder of its own there.
TEST(Folders, UnderTheTemporaryFolderAnOpenFolderFoundDuringTheRunGetsACacheFolderOfItsOwn) {
    const UsualUmask umask;
    SharedTemporaryHome shared;
    AppState app = make_app_state();
    ASSERT_TRUE(app.solve_cache);
    std::filesystem::remove_all(shared.torvanel());
    const auto elsewhere = shared.temp.path() / "ailleurs";
    std::filesystem::create_directory(elsewhere);
    std::filesystem::create_directory(shared.torvanel());
    std::filesystem::create_symlink(elsewhere, shared.torvanel() / "cache");
    ASSERT_EQ(::chmod(shared.torvanel().c_str(), 0777), 0);

    save_in_cache(app);
    EXPECT_EQ(app_dir_refusal(), std::nullopt);
    EXPECT_EQ(entry_mode(shared.torvanel()).value_or(0) & 07777, 0700u);
    EXPECT_TRUE(std::filesystem::is_regular_file(shared.torvanel() / "cache" / "0000000000000007.tvlcache"));
    EXPECT_EQ(std::filesystem::read_symlink(shared.torvanel() / "cache.écarté"), elsewhere);
    EXPECT_TRUE(std::filesystem::is_empty(elsewhere));
}

}  // namespace
}  // namespace kestavo
