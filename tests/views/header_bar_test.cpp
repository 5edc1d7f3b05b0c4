/*
 * Tests for the header panel's mode tabs and toolbar buttons, then for the shared stat tile, range
 * status and card chip widgets, and for the solve card's labels. The fixture draws the header
 * alone in a fixed 1600 by 120 window with auto-solve off. After each frame it records the spot's
 * mode, so a test can check that a tab click is already seen in the frame where it landed. Each
 * test clicks through the headless harness and reads back the AppState fields that the header
 * sets.
 */
#include "views/header_bar.h"

#include <gtest/gtest.h>
#include <imgui.h>

#include "harness.h"
#include "ui/theme.h"
#include "ui/widgets.h"
#include "views/spot_bar.h"

namespace kestavo::testing {
namespace {

// The header panel alone, in a plain window, then whatever the test wants
// drawn after it in the same frame.
struct HeaderFixture : ::testing::Test {
    HeadlessUi ui;
    AppState app;
    // One entry per frame: the spot's mode as it stands right after the header drew, appended
    // after ImGui::End.
    std::vector<Mode> seen_after_header;
    void SetUp() override {
        install_theme(1.0f);
        app.auto_solve = false;
        ui.set_body([this](FrameContext&) {
            ImGui::SetNextWindowPos(ImVec2(0, 0));
            ImGui::SetNextWindowSize(ImVec2(1600, 120));
            ImGui::Begin("##header", nullptr, ImGuiWindowFlags_NoDecoration);
            show_header_panel(app);
            ImGui::End();
            seen_after_header.push_back(app.spot.mode);
        });
        // Two frames are drawn before any test runs, so the texts it looks up are already on
        // screen.
        ui.frame();
        ui.frame();
    }
};

TEST_F(HeaderFixture, TabsInScreenOrder) {
    float last_x = -1;
    for (const char* label : {"Assistant", "Préflop", "Flop", "Flop rapide", "Turn", "Turn rapide", "River"}) {
        const auto r = ui.find_text(label);
        ASSERT_TRUE(r) << label;
        // The two quick tabs are kept out of the left-to-right check; every other tab must start
        // to the right of the one before.
        if (std::string_view(label) != "Flop rapide" && std::string_view(label) != "Turn rapide") {
            EXPECT_GT(r->min.x, last_x) << label;
            last_x = r->min.x;
        }
    }
    // The toolbar stands at the right edge, help last.
    const auto help = ui.find_text("❓");
    const auto dice = ui.find_text("🎲");
    ASSERT_TRUE(help && dice);
    EXPECT_GT(help->min.x, dice->min.x);
    // In the 1600-wide window, 1500 puts the help button within the last 100 pixels of the right
    // edge.
    EXPECT_GT(help->min.x, 1500.0f);
}

TEST_F(HeaderFixture, ClickingTheSelectedTabChangesNothing) {
    // No tab would set this board, so finding it unchanged shows that clicking the already
    // selected River tab left the spot alone.
    app.spot.board = "xyz";
    ASSERT_TRUE(ui.click("River"));
    EXPECT_EQ(app.spot.mode, Mode::River);
    EXPECT_EQ(app.spot.board, "xyz");
}

TEST_F(HeaderFixture, AnotherTabChangesModeAndBoardInTheSameFrame) {
    seen_after_header.clear();
    const auto turn = ui.find_text("Turn");
    ASSERT_TRUE(turn);
    ui.click_at(turn->center());
    EXPECT_EQ(app.spot.mode, Mode::TurnUnified);
    // Switching to Turn also sets a four-card board.
    EXPECT_EQ(app.spot.board, "AhKsQd2c");
    // The frame in which the click landed already saw the new mode.
    EXPECT_EQ(seen_after_header.back(), Mode::TurnUnified);
}

TEST_F(HeaderFixture, ToolbarOpensAndToggles) {
    ASSERT_TRUE(ui.click("👥"));
    // Pressed twice and still open: this button only opens the seats window, unlike the settings
    // button, which toggles.
    ASSERT_TRUE(ui.click("👥"));
    EXPECT_TRUE(app.seats_open);  // only opens
    ASSERT_TRUE(ui.click("⚙"));
    EXPECT_TRUE(app.settings_open);
    ASSERT_TRUE(ui.click("⚙"));
    EXPECT_FALSE(app.settings_open);  // toggles
    ASSERT_TRUE(ui.click("🎲"));
    EXPECT_TRUE(app.tournament_open);
    // A non-zero section, so the check below shows that the help button resets it to the first
    // one.
    app.help_section = 7;
    ASSERT_TRUE(ui.click("❓"));
    EXPECT_EQ(app.help_section, std::size_t{0});
    ASSERT_TRUE(ui.click("🏆"));
    EXPECT_TRUE(app.icm_open);
}

TEST(SharedWidgets, TileTitlesAreUpperCasedAndRangeStatusShows) {
    HeadlessUi ui;
    ui.set_body([](FrameContext&) {
        ImGui::Begin("w");
        show_stat_tile("équité", "62%", UiPalette::good_green);
        ImGui::NewLine();
        // AA is 6 of the 1326 starting hands, about 0.45%, shown as 0.5%; the blank range shows
        // the empty warning.
        show_range_status("AA");
        show_range_status("   ");
        ImGui::End();
    });
    ui.frame();
    ui.frame();
    EXPECT_TRUE(ui.find_text("ÉQUITÉ"));
    EXPECT_TRUE(ui.find_text("62%"));
    EXPECT_TRUE(ui.find_text("6 combos · 0.5%"));
    EXPECT_TRUE(ui.find_text("⚠ vide"));
}

TEST(SharedWidgets, CardSlotsReportClicksOnFullAndEmptySlots) {
    HeadlessUi ui;
    bool clicked = false;
    const std::vector<Card> cards = {*parse_card("Ah"), *parse_card("Ks")};
    ui.set_body([&](FrameContext&) {
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::Begin("w", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_AlwaysAutoResize);
        // Two cards in five slots: the filled slots show their suits and the empty ones show '+',
        // and a click on an empty slot still reports.
        if (show_card_chip(5, ImVec2(40, 54), cards)) clicked = true;
        HeadlessUi::remember("chip");
        ImGui::End();
    });
    ui.frame();
    ui.frame();
    EXPECT_TRUE(ui.find_text("♥"));
    EXPECT_TRUE(ui.find_text("♠"));
    EXPECT_TRUE(ui.find_text("+"));
    const auto plus = ui.find_text("+");
    ui.click_at(plus->center());
    EXPECT_TRUE(clicked);
}

TEST(SolveCard, LabelsByModeAndBusyState) {
    HeadlessUi ui;
    AppState app;
    app.auto_solve = true;
    ui.set_body([&](FrameContext&) {
        ImGui::Begin("w");
        show_solve_card(app);
        ImGui::End();
    });
    struct Case {
        Mode mode;
        bool busy;
        const char* shown;
    };
    // Preflop shows '↻ live' and has no Auto toggle, and a busy job shows '…' whatever the mode.
    for (const Case& c : {Case{Mode::River, false, "RÉSOUDRE"}, Case{Mode::Assistant, false, "ANALYSER"},
                          Case{Mode::TurnUnified, true, "…"}, Case{Mode::Preflop, false, "↻ live"}}) {
        app.spot.mode = c.mode;
        app.analysis_busy = c.busy;
        ui.frame();
        // Two frames per case, so the new mode and busy state are drawn before the lookup.
        ui.frame();
        EXPECT_TRUE(ui.find_text(c.shown)) << c.shown;
        EXPECT_EQ(ui.find_text("Auto").has_value(), c.mode != Mode::Preflop) << c.shown;
    }
    // The toggle works while busy too.
    app.spot.mode = Mode::River;
    app.analysis_busy = true;
    ui.frame();
    ASSERT_TRUE(ui.click("Auto"));
    EXPECT_FALSE(app.auto_solve);
    // A busy button does nothing.
    ASSERT_TRUE(ui.click("…"));
    // Clicking the busy button starts no analysis: no receiver is created.
    EXPECT_FALSE(app.analysis_receiver.has_value());
}

}  // namespace
}  // namespace kestavo::testing
