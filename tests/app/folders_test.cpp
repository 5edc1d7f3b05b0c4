#include "app/folders.h"

#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>

#include "core/file.h"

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

TEST(Folders, TheStartUpSweepClearsOldTemporariesOfTheCacheAndScenariosFoldersOnly) {
    ScratchDir home;
    HomeGuard guard(home.path());
    // Nothing there yet: nothing to do, and no folder is made.
    EXPECT_EQ(sweep_stale_temporaries_at_startup(), 0u);
    EXPECT_FALSE(std::filesystem::exists(app_dir()));

    const auto elsewhere = home.path() / "Documents";
    for (const auto& dir : {cache_dir(), app_dir() / "scenarios", elsewhere}) std::filesystem::create_directories(dir);
    const std::filesystem::path old_files[] = {
        cache_dir() / replacing_temporary_name("00000000000000ab.tvlcache", 4321, 0),
        scenarios_dir() / replacing_temporary_name("mon spot.spot", 4321, 1),
        app_dir() / replacing_temporary_name("crash.log", 4321, 2),
        elsewhere / replacing_temporary_name("a.spot", 4321, 3),
        cache_dir() / "00000000000000ab.tvlcache",
        scenarios_dir() / "mon spot.spot",
        // Other programs' temporaries, and one of ours for a kind of file we
        // do not keep there.
        cache_dir() / ".thesis.docx.4242-0.tmp",
        scenarios_dir() / ".thesis.docx.4242-0.tmp",
        scenarios_dir() / replacing_temporary_name("notes.txt", 4321, 5),
    };
    const auto recent = cache_dir() / replacing_temporary_name("00000000000000cd.tvlcache", 4321, 4);
    for (const auto& p : old_files) {
        put(p, "x");
        timespec then{};
        ::clock_gettime(CLOCK_REALTIME, &then);
        then.tv_sec -= 2 * 3600;
        const timespec times[2] = {then, then};
        ASSERT_EQ(::utimensat(AT_FDCWD, p.c_str(), times, 0), 0);
    }
    put(recent, "x");
    EXPECT_EQ(sweep_stale_temporaries_at_startup(), 2u);
    EXPECT_FALSE(std::filesystem::exists(old_files[0]));
    EXPECT_FALSE(std::filesystem::exists(old_files[1]));
    for (std::size_t i = 2; i < std::size(old_files); ++i)
        EXPECT_TRUE(std::filesystem::exists(old_files[i])) << old_files[i];
    EXPECT_TRUE(std::filesystem::exists(recent));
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
        {".crash.log.123-4.kestavo-tmp", false},
        {".notes.123-4.kestavo-tmp", false},
        {".notes.spot.txt.123-4.kestavo-tmp", false},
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

}  // namespace
}  // namespace kestavo
