#include "views/help_window.h"

#include <gtest/gtest.h>
#include <imgui.h>

#include <algorithm>

#include "../support/scratch.h"
#include "app/help_sections.h"
#include "harness.h"
#include "real_app.h"
#include "ui/theme.h"
#include "views/main_window.h"

namespace kestavo::testing {
namespace {

// The help window's body, with the frame's application of its report.
struct HelpFixture : ::testing::Test {
    HeadlessUi ui;
    AppState app;
    ScratchDir home;
    HomeGuard guard{home.path()};
    void SetUp() override {
        install_theme(1.0f);
        app.help_section = 0;
        ui.set_body([this](FrameContext&) {
            if (!app.help_section) return;
            ImGui::SetNextWindowPos(ImVec2(0, 0));
            ImGui::SetNextWindowSize(ImVec2(820, 540));
            HelpReport report;
            ImGui::Begin("Aide", nullptr, ImGuiWindowFlags_NoSavedSettings);
            show_help_window(app, report);
            ImGui::End();
            apply_help_report(app, report, true);
        });
        ui.frame();
        ui.frame();
    }
    bool shows(std::string_view label) const { return ui.find_text(label).has_value(); }
    // A folder's path reads whole however long it is: the page wraps it
    // over as many lines as it needs, and clips nothing of it.
    static bool shows_whole(std::string_view path) { return find_whole_wrapped_text(path).has_value(); }
};

TEST_F(HelpFixture, OpensOnTheFirstSectionAndSwitchesOnAClick) {
    const auto titles = ui.find_all_text("Démarrage rapide");
    ASSERT_EQ(titles.size(), 2u);  // in the list and as the page's title
    EXPECT_TRUE(shows("Pour les débutants : laisse le Mode sur 'Assistant'."));
    ASSERT_TRUE(ui.click("Bibliothèque de scénarios"));
    EXPECT_EQ(app.help_section, std::size_t{10});
    ui.frame();
    // The real scenarios folder, not a Windows one.
    EXPECT_TRUE(shows_whole((home.path() / "torvanel" / "scenarios").string() + "/"));
    EXPECT_FALSE(shows("%USERPROFILE%"));
    ASSERT_TRUE(ui.click("Sauvegarder / Charger / Exporter"));
    ui.frame();
    EXPECT_TRUE(shows("dialogue"));
    EXPECT_FALSE(shows("Windows"));
}

// Home folders chosen so that, on the scenarios page, a line of the folder's
// path would end on a glyph whose ink passes its advance or start on one
// whose ink starts before its pen, as chosen at random names once did under
// a 63-character temporary folder (the first two): each path reads whole.
// They are only shown: nothing is made there.
TEST_F(HelpFixture, AScenariosFolderReadsWholeWhereverItsLinesAreCut) {
    const std::string temp63 = "/tmp/2ddi3g111u4jvhw-msgsd4m4vwx6-zko4j6q50ur5p7x60w59bcpp64o33";
    const std::string temp59 = "/tmp/" + std::string(54, 'a');
    struct Case {
        std::string home;
        const char* cut;
    };
    const Case cases[] = {
        {temp63 + "/kestavo-test-cdGxiC", "a line ending on t"},
        {temp63 + "/kestavo-test-VlNcZ8", "a line ending on t"},
        {temp59 + "/kestavo-test-6kcxp3", "a line ending on k"},
        {temp59 + "/kestavo-test-DfHJBU", "a line ending on f"},
        {temp59 + "/kestavo-test-LK912O", "a line ending on K"},
        {temp59 + "/kestavo-test-arJSpL", "a line starting on J"},
        {temp59 + "/kestavo-test-WjeRfv", "a line starting on j"},
        {temp59 + "/kestavo-test-RYHEIz", "a line starting on Y"},
        {temp59 + "/kestavo-test-xLJiza", "a line ending on L, the next starting on J"},
    };
    ASSERT_TRUE(ui.click("Bibliothèque de scénarios"));
    EnvVar home_variable("HOME");
    for (const Case& c : cases) {
        home_variable.set(c.home);
        ui.frame();
        EXPECT_TRUE(shows_whole(c.home + "/torvanel/scenarios/")) << c.home << ": " << c.cut;
        EXPECT_FALSE(std::filesystem::exists(c.home)) << c.home;
    }
}

TEST_F(HelpFixture, CachePageTilesFolderAndClearing) {
    std::filesystem::create_directories(home.path() / "cache");
    for (const char* name : {"0000000000000001.tvlcache", "0000000000000002.tvlcache", "0000000000000003.tvlcache",
                             "lisez-moi.txt"}) {
        put(home.path() / "cache" / name, "x");
    }
    app.solve_cache = std::make_shared<SolveCache>(home.path() / "cache");
    app.solve_cache->hits = 7;
    app.help_section = kCacheHelpSection;
    ui.frame();
    for (const char* label : {"HITS CACHE", "MISSES CACHE", "SAUVEGARDES DISQUE", "Dossier de cache :",
                              "🗑  Vider le cache", "Le cache mémorise sur disque"}) {
        EXPECT_TRUE(shows(label)) << label;
    }
    EXPECT_TRUE(shows_whole((home.path() / "cache").string() + "/"));
    EXPECT_FALSE(shows("ERREURS LECTURE"));
    app.solve_cache->read_errors = 1;
    ui.frame();
    EXPECT_TRUE(shows("ERREURS LECTURE"));

    ASSERT_TRUE(ui.click("🗑  Vider le cache"));
    EXPECT_EQ(app.status_line.text, "🗑 Cache vidé : 3 fichiers supprimés");
    EXPECT_TRUE(std::filesystem::exists(home.path() / "cache" / "lisez-moi.txt"));
    EXPECT_EQ(app.solve_cache->hits, 7u);

    std::filesystem::remove_all(home.path() / "cache");
    ASSERT_TRUE(ui.click("🗑  Vider le cache"));
    EXPECT_EQ(app.status_line.text, "❌ Vidage impossible : No such file or directory");
}

TEST_F(HelpFixture, WithoutACacheOnlyTheWarning) {
    app.help_section = kCacheHelpSection;
    ui.frame();
    EXPECT_TRUE(shows("⚠ Cache non disponible — l'initialisation a échoué (permissions disque ?)."));
    EXPECT_FALSE(shows("HITS CACHE"));
    EXPECT_FALSE(shows("Vider le cache"));
    EXPECT_FALSE(shows("Dossier de cache :"));
}

// A per-user folder the program must not use (a link at its name in the
// shared temporary folder) is why there is no cache: the cache page says so
// under its warning.
TEST(RealWindowHelp, TheCachePageSaysWhyThePerUserFolderIsRefused) {
    SharedTemporaryHome shared;
    const std::string refusal = "❌ " + shared.put_link_at_folder_name();
    RealApp app(RealAppOptions{.private_home = false});
    ASSERT_TRUE(app.wait_for_text("River — GTO", 20s));
    ASSERT_FALSE(find_drawn_wrapped_text(refusal));
    ASSERT_TRUE(app.click("❓"));
    ASSERT_TRUE(app.wait_for_text(kHelpTitle));
    ASSERT_TRUE(app.click("État du cache"));
    ASSERT_TRUE(app.wait_for_text("⚠ Cache non disponible — l'initialisation a échoué (permissions disque ?)."));
    EXPECT_TRUE(find_drawn_wrapped_text(refusal));
    EXPECT_FALSE(app.shows("HITS CACHE"));
    app.screenshot("help_cache_refused");
}

// A home folder with a long path (150 characters, as some login setups and
// CI runners make them): the scenarios page and the cache page each show
// the folder's whole path, wrapped over several lines, nothing cut. Its
// folders are named with t's, whose ink passes their advance in the help's
// text: a line cut inside one of them ends on such a glyph.
TEST(RealWindowHelp, ALongHomeFoldersPathsReadWhole) {
    ScratchDir scratch;
    // At least 150 characters (more when the temporary folder's own path is
    // already that long), in folders of 20 to 50.
    constexpr std::size_t kHomeLength = 150;
    std::string home = scratch.path().string();
    do {
        const std::size_t room = kHomeLength > home.size() + 1 ? kHomeLength - home.size() - 1 : 0;
        // Never less than 20 left for the last one.
        const std::size_t name = room > 50 ? std::min<std::size_t>(50, room - 21) : std::max<std::size_t>(room, 20);
        home += '/' + std::string(name, 't');
    } while (home.size() < kHomeLength);
    const std::filesystem::path long_home = home;
    std::filesystem::create_directories(long_home);
    HomeGuard guard(long_home);

    RealApp app(RealAppOptions{.private_home = false});
    ASSERT_TRUE(app.wait_for_text("River — GTO", 20s));
    ASSERT_TRUE(app.click("❓"));
    ASSERT_TRUE(app.wait_for_text(kHelpTitle));
    ASSERT_TRUE(app.click("Bibliothèque de scénarios"));
    const std::string scenarios = (long_home / "torvanel" / "scenarios").string() + "/";
    EXPECT_TRUE(app.run_until([&] { return find_whole_wrapped_text(scenarios).has_value(); })) << scenarios;
    app.screenshot("help_long_home_scenarios");
    ASSERT_TRUE(app.click("État du cache"));
    ASSERT_TRUE(app.wait_for_text("HITS CACHE"));
    const std::string cache = (long_home / "torvanel" / "cache").string() + "/";
    EXPECT_TRUE(app.run_until([&] { return find_whole_wrapped_text(cache).has_value(); })) << cache;
    app.screenshot("help_long_home_cache");
}

}  // namespace
}  // namespace kestavo::testing
