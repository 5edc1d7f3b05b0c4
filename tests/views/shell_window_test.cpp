// The program's window as a user meets it: the default River spot analysed
// at start, mode tabs, shortcuts, the toolbar's windows, and closing in the
// middle of a long solve.
#include <X11/keysym.h>
#include <gtest/gtest.h>

#include "real_app.h"
#include "views/main_window.h"

namespace kestavo::testing {
namespace {

TEST(RealWindowShell, StartsWithTheDefaultRiverAnalysisAndSwitchesModes) {
    RealApp app;
    // Auto-solve analyses the default spot about 280 ms after the start.
    ASSERT_TRUE(app.wait_for_text("River — GTO", 10s));
    EXPECT_TRUE(app.shows("RÉSOUDRE"));
    app.screenshot("shell_start");

    ASSERT_TRUE(app.click("Turn rapide"));
    ASSERT_TRUE(app.click("Turn"));
    EXPECT_EQ(app.state().spot.mode, Mode::TurnUnified);
    EXPECT_EQ(app.state().spot.board, "AhKsQd2c");
    ASSERT_TRUE(app.wait_for_text("Turn unifié", 20s));

    // 3 goes back to the River; Enter analyses it at once.
    app.press_key(XK_3);
    EXPECT_EQ(app.state().spot.mode, Mode::River);
    EXPECT_EQ(app.state().spot.board, "AhKsQd2c7h");
    app.state().auto_solve = false;
    app.press_key(XK_Return);
    EXPECT_TRUE(app.state().analysis_busy || app.shows("River — GTO"));
    ASSERT_TRUE(app.run_until([&] { return !app.state().analysis_busy; }, 20s));
    EXPECT_TRUE(app.wait_for_text("River — GTO"));
}

TEST(RealWindowShell, ToolbarOpensSettingsAndHelpAndEscapeClosesOnlyTheHelp) {
    RealApp app;
    ASSERT_TRUE(app.wait_for_text("River — GTO", 10s));
    ASSERT_TRUE(app.click("⚙"));
    ASSERT_TRUE(app.wait_for_text(kSettingsTitle));
    app.screenshot("shell_settings");
    // Escape leaves the settings open.
    app.press_key(XK_Escape);
    EXPECT_TRUE(app.state().settings_open);
    ASSERT_TRUE(app.click("❓"));
    ASSERT_TRUE(app.wait_for_text(kHelpTitle));
    EXPECT_EQ(app.state().help_section, std::size_t{0});
    app.screenshot("shell_help");
    app.press_key(XK_Escape);
    EXPECT_FALSE(app.state().help_section.has_value());
    EXPECT_TRUE(app.state().settings_open);
    // The settings button toggles.
    ASSERT_TRUE(app.click("⚙"));
    EXPECT_FALSE(app.state().settings_open);
}

}  // namespace
}  // namespace kestavo::testing
