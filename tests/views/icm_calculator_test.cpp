#include "views/icm_calculator.h"

#include <gtest/gtest.h>
#include <imgui.h>

#include <imgui_internal.h>

#include "harness.h"
#include "ui/emoji.h"
#include "ui/theme.h"
#include "views/toolbar_actions.h"

namespace kestavo::testing {
namespace {

NashHeadsUpResult two_class_result(bool converged) {
    NashHeadsUpResult r;
    for (const HandClass& c : grid_classes()) {
        r.sb_jam.emplace(c, c == *parse_hand_class("AA") || c == *parse_hand_class("AKs"));
        r.bb_call.emplace(c, c == *parse_hand_class("AA"));
    }
    r.iterations = 412;
    r.converged = converged;
    return r;
}

// The calculator as the frame draws it, opened from the toolbar on the
// default table, in a tall display so that every section is on screen.
struct IcmWindow : ::testing::Test {
    HeadlessUi ui{ImVec2(1600, 4000)};
    AppState app;
    int repaints = 0;
    void SetUp() override {
        install_theme(1.0f);
        app.auto_solve = false;
        open_icm_from_toolbar(app);
        ui.set_body([this](FrameContext&) {
            if (!app.icm_open) return;
            if (show_icm_calculator_window(app)) ++repaints;
            // Tall enough for every section, from the next frame on.
            ImGui::SetWindowPos(ui_text(kIcmTitle), ImVec2(0, 0));
            ImGui::SetWindowSize(ui_text(kIcmTitle), ImVec2(460, 3950));
        });
        ui.frame();
        ui.frame();
        ui.frame();
    }
};

TEST_F(IcmWindow, FirstOpeningShowsTheTwoPlayersOfTheTableAndTheVerdict) {
    EXPECT_TRUE(ui.find_text(kIcmTitle));
    EXPECT_TRUE(ui.find_text("Part du prizepool"));
    EXPECT_TRUE(ui.find_text("Total équité : 80.00   ·   Prizepool : 100.00"));
    EXPECT_TRUE(ui.find_text("40.00"));  // each of two even stacks
    // The reference spot: +770 in chips, a jam in prize money (two players:
    // prize money follows the chips).
    EXPECT_TRUE(ui.find_text("+770"));
    EXPECT_TRUE(ui.find_text("✅ JAM (+EV ICM)"));
    EXPECT_TRUE(ui.find_text("10000"));  // the jam field's hint
    EXPECT_TRUE(ui.find_text("📊 Charte de push ICM"));
    EXPECT_TRUE(ui.find_text("🧮 Nash push/fold (heads-up ICM)"));
    // Two players: no multi-way section.
    EXPECT_FALSE(ui.find_text("🧮 Nash push/fold MULTI-WAY (ICM)"));
}

TEST_F(IcmWindow, PlayerButtonsAndTheMultiwaySection) {
    // At two players "− Retirer" does nothing.
    ASSERT_TRUE(ui.click("− Retirer"));
    EXPECT_EQ(app.icm_calc.player_stacks.size(), 2u);
    ASSERT_TRUE(ui.click("+ Joueur"));
    EXPECT_EQ(app.icm_calc.player_stacks.back(), "1000");
    ui.frame();
    EXPECT_TRUE(ui.find_text("🧮 Nash push/fold MULTI-WAY (ICM)"));
    EXPECT_TRUE(ui.find_text("J1 (Hero)"));
    EXPECT_TRUE(ui.find_text("J3"));
    EXPECT_EQ(app.icm_calc.caller_flags, (std::vector<bool>{true, true, true}));
    // Unticking both callers refuses the start.
    ASSERT_TRUE(ui.click("J2"));
    ASSERT_TRUE(ui.click("J3"));
    ASSERT_TRUE(ui.click("Solver Nash multi-way"));
    EXPECT_FALSE(app.nash_multiway_busy);
    EXPECT_EQ(app.status_line.text, "Coche au moins un caller pour le Nash multi-way.");
    // The cap: "+ Joueur" stops at ten.
    for (int i = 0; i < 10; ++i) {
        ASSERT_TRUE(ui.click("+ Joueur"));
        ui.frame();  // the button moved down a row
    }
    EXPECT_EQ(app.icm_calc.player_stacks.size(), kIcmCalculatorMaxPlayers);
    // The disabled button says why.
    ASSERT_TRUE(ui.click("+ Joueur"));
    EXPECT_TRUE(ui.find_text("10 joueurs au maximum"));
    EXPECT_EQ(app.icm_calc.player_stacks.size(), kIcmCalculatorMaxPlayers);
}

TEST_F(IcmWindow, GenerateShowsTheChartAtOnce) {
    ASSERT_TRUE(ui.click("Générer"));
    ASSERT_TRUE(app.icm_calc.push_chart);
    EXPECT_GE(repaints, 1);
    ui.frame();
    EXPECT_TRUE(ui.find_text(push_chart_count_line(*app.icm_calc.push_chart)));
    EXPECT_TRUE(ui.find_text("AKo"));
    EXPECT_TRUE(ui.find_text("72o"));
}

TEST_F(IcmWindow, SamePlayerTwiceShowsTheAmberLineAndRefusesTheNash) {
    app.icm_calc.villain_index = 0;
    ui.frame();
    EXPECT_TRUE(ui.find_text("Choisis deux joueurs différents (Hero ≠ Adversaire)."));
    EXPECT_FALSE(ui.find_text("EV jam ($)"));
    ASSERT_TRUE(ui.click("Solver Nash"));
    EXPECT_FALSE(app.nash_headsup_busy);
    EXPECT_EQ(app.status_line.text, "Choisis Hero ≠ Adversaire pour le Nash.");
}

TEST_F(IcmWindow, NashSectionsShowProgressAboveTheLastResult) {
    app.icm_calc.player_stacks.push_back("3000");
    app.nash_headsup_busy = true;
    app.nash_headsup_result = two_class_result(false);
    NashMultiwayResult mw;
    mw.callers = {1, 2};
    mw.calling_sets.resize(2);
    for (const HandClass& c : grid_classes()) {
        mw.push_set.emplace(c, true);
        mw.calling_sets[0].emplace(c, false);
        mw.calling_sets[1].emplace(c, c == *parse_hand_class("KK"));
    }
    mw.iterations = 8;
    app.nash_multiway_result = mw;
    app.icm_calc.hero_index = 0;
    ui.frame();
    ui.frame();
    const auto busy = ui.find_text("⏳ Calcul de l'équilibre… (quelques secondes)");
    const auto warning = ui.find_text("⚠ Non convergé (résultat indicatif).");
    const auto summary = ui.find_text("SB jam : 2/169   ·   BB call : 1/169   ·   412 itérations");
    ASSERT_TRUE(busy && warning && summary);
    EXPECT_LT(busy->min.y, warning->min.y);
    EXPECT_LT(warning->min.y, summary->min.y);
    EXPECT_TRUE(ui.find_text("SB — Range de JAM"));
    EXPECT_TRUE(ui.find_text("BB — Range de CALL (face au jam)"));
    // The button waits for the running job.
    ASSERT_TRUE(ui.click("Solver Nash"));
    EXPECT_FALSE(app.nash_headsup_receiver);

    EXPECT_TRUE(ui.find_text("⚠ Non convergé (à N>2 aucune garantie d'équilibre — résultat indicatif)."));
    EXPECT_TRUE(ui.find_text("Hero (J1) jam : 169/169   ·   8 itérations"));
    EXPECT_TRUE(ui.find_text("J3 — Range de CALL (face au jam) · 1/169"));
    // The hero number follows the present selection, the callers the run's.
    app.icm_calc.hero_index = 1;
    ui.frame();
    EXPECT_TRUE(ui.find_text("Hero (J2) — Range de JAM"));
    EXPECT_TRUE(ui.find_text("J2 — Range de CALL (face au jam) · 0/169"));
}

TEST_F(IcmWindow, CloseButtonClosesAndKeepsEverything) {
    app.icm_calc.payouts = "60,40";
    ImGuiWindow* w = ImGui::FindWindowByName(ui_text(kIcmTitle));
    ASSERT_TRUE(w);
    // The close button sits at the right end of the title bar.
    const ImVec2 close(w->Pos.x + w->Size.x - ImGui::GetFrameHeight() * 0.5f - 4, w->Pos.y + ImGui::GetFrameHeight() * 0.5f);
    ui.click_at(close);
    EXPECT_FALSE(app.icm_open);
    open_icm_from_toolbar(app);
    EXPECT_EQ(app.icm_calc.payouts, "60,40");
}

}  // namespace
}  // namespace kestavo::testing
