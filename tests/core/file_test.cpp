#include "core/file.h"

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <set>
#include <string>

#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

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
    const std::string targets[] = {"a.spot", "0123456789abcdef.tvlcache", "x-1.2-3.tmp", ".hidden", "é 😀.spot"};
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
    for (const std::string& name : created) EXPECT_TRUE(is_replacing_temporary_name(name)) << name;
    // Nothing is left but the targets, whose names are not temporaries.
    EXPECT_EQ(names_in(dir.path()), std::set<std::string>(std::begin(targets), std::end(targets)));
    for (const std::string& t : targets) EXPECT_FALSE(is_replacing_temporary_name(t)) << t;
}

TEST(ReplacingTemporaries, OnlyTheWritersExactShapeIsRecognised) {
    EXPECT_EQ(replacing_temporary_name("a.spot", 1234, 0), ".a.spot.1234-0.tmp");
    EXPECT_TRUE(is_replacing_temporary_name(replacing_temporary_name("a.spot", 1234, 0)));
    EXPECT_TRUE(is_replacing_temporary_name(replacing_temporary_name("a-b.c", 1, 4294967295u)));
    EXPECT_TRUE(is_replacing_temporary_name(replacing_temporary_name("...", 4194304, 17)));
    const char* not_ours[] = {
        "a.spot",
        ".a.spot",
        "a.spot.1234-0.tmp",     // not hidden
        ".a.spot.1234-0.tmpx",   // suffix
        ".a.spot.1234-0.TMP",    // letter case
        ".a.spot.1234-.tmp",     // no serial
        ".a.spot.-0.tmp",        // no process id
        ".a.spot.1234.tmp",      // no dash
        ".a.spot-1234-0.tmp",    // no dot before the process id
        "..1234-0.tmp",          // no target
        "...1234-0.tmp",         // target "."
        "....1234-0.tmp",        // target ".."
        ".a.spot.01234-0.tmp",   // leading zero
        ".a.spot.1234-00.tmp",
        ".a.spot.0-1.tmp",       // process id 0
        ".a.spot.+12-1.tmp",     // sign
        ".a.spot.12-+1.tmp",
        ".a.spot.12- 1.tmp",
        ".a.spot.1x2-1.tmp",
        ".a.spot.12-4294967296.tmp",           // serial beyond 32 bits
        ".a.spot.99999999999999999999-1.tmp",  // process id beyond long
        ".tmp",
        "",
    };
    for (const char* name : not_ours) EXPECT_FALSE(is_replacing_temporary_name(name)) << name;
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
    for (const std::string& name : {old_temp, old_temp2, fresh_temp, just_inside}) put(d / name, "x");
    for (const char* name : {"a.spot", ".a.spot.12-1.tmpx", "other.tmp", "a.spot.10-0.tmp"}) put(d / name, "keep");
    std::filesystem::create_directory(d / old_folder);
    put(d / "target", "kept through the link");
    std::filesystem::create_symlink(d / "target", d / old_link);
    for (const std::string& name : {old_temp, old_temp2, old_folder, old_link, std::string("a.spot"),
                                    std::string(".a.spot.12-1.tmpx"), std::string("other.tmp"),
                                    std::string("a.spot.10-0.tmp"), std::string("target")})
        age_file(d / name, 2h);
    age_file(d / old_temp2, 3601s);
    age_file(d / just_inside, 3590s);

    const std::set<std::string> before = names_in(d);
    EXPECT_EQ(remove_stale_temporaries(d, 1h), 2u);
    std::set<std::string> expected = before;
    expected.erase(old_temp);
    expected.erase(old_temp2);
    EXPECT_EQ(names_in(d), expected);
    EXPECT_TRUE(std::filesystem::is_symlink(d / old_link));
    EXPECT_EQ(remove_stale_temporaries(d, 1h), 0u);
    EXPECT_EQ(remove_stale_temporaries(d / "missing", 1h), 0u);
    // With no age limit every temporary file goes, still nothing else.
    EXPECT_EQ(remove_stale_temporaries(d, 0s), 2u);
    EXPECT_FALSE(std::filesystem::exists(d / fresh_temp));
    EXPECT_TRUE(std::filesystem::is_directory(d / old_folder));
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

}  // namespace
}  // namespace kestavo
