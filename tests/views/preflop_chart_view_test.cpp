/*
 * Headless tests of the preflop chart view. The fixture draws show_preflop_chart_view alone in a
 * fixed 1600×900 borderless window for a BTN spot, and each test edits the spot, draws a frame and
 * checks which labels were drawn. The text found is always that of the last frame drawn.
 */
#include "views/preflop_chart_view.h"

#include <gtest/gtest.h>
#include <imgui.h>

#include "harness.h"
#include "ui/theme.h"

namespace kestavo::testing {
namespace {

struct PreflopFixture : ::testing::Test {
    HeadlessUi ui;
    AppState app;
    void SetUp() override {
        install_theme(1.0f);
        app.spot.mode = Mode::Preflop;
        app.spot.effective_stack = "4000";  // 10 BB at 200/400
        app.spot.oop_position = Position::Btn;
        ui.set_body([this](FrameContext&) {
            ImGui::SetNextWindowPos(ImVec2(0, 0));
            ImGui::SetNextWindowSize(ImVec2(1600, 900));
            ImGui::Begin("##preflop", nullptr, ImGuiWindowFlags_NoDecoration);
            show_preflop_chart_view(app);
            ImGui::End();
        });
        // One frame in SetUp lets a test query labels at once. A test that edits the spot must
        // call frame() again before checking.
        ui.frame();
    }
    bool shows(std::string_view label) const { return ui.find_text(label).has_value(); }
};

TEST_F(PreflopFixture, JamChartVerdictAndGrid) {
    for (const char* label : {"Open", "3bet", "4bet", "5bet / All-in", "Just call", "AKs", "· BTN · 10 BB",
                              "🟢 JAM (tapis à l'envoi)", "Range de jam (push/fold) · 32 % des mains (422 combos)",
                              "22", "32o"}) {
        EXPECT_TRUE(shows(label)) << label;
    }
    ASSERT_TRUE(ui.click("4bet"));
    EXPECT_EQ(app.spot.preflop_chart_tab, PresetChartKind::FourBetChart);
    // The click changes the tab in AppState during a frame, so one more frame is needed to draw
    // the 4bet tab.
    ui.frame();
    EXPECT_FALSE(shows("JAM"));
}

TEST_F(PreflopFixture, NoChartShowsOnlyTheTabsAndTheHint) {
    app.spot.oop_position = Position::Utg;
    app.spot.preflop_chart_tab = PresetChartKind::ThreeBetChart;
    ui.frame();
    EXPECT_TRUE(shows("Pas de range tabulée pour « 3bet (re-raise) » en UTG (6-max)."));
    EXPECT_TRUE(shows("Just call"));
    EXPECT_FALSE(shows("AKs"));
    EXPECT_FALSE(shows("32o"));
}

TEST_F(PreflopFixture, UnreadableHandShowsOnlyItsHint) {
    // "AhA" does not read as two cards, so neither the tabs nor the grid are expected, only the
    // hint.
    app.spot.my_hand = "AhA";
    ui.frame();
    EXPECT_TRUE(shows("🎯 Choisis ta main (2 cartes) et ta position dans la barre du haut."));
    EXPECT_FALSE(shows("Open"));
    EXPECT_FALSE(shows("22"));
}

}  // namespace
}  // namespace kestavo::testing
