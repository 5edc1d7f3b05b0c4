/*
 * Tests of the tournament configuration, the preflop sequence window and the scenario library,
 * drawn headless with no real window. Each test builds an App: a HeadlessUi whose body runs
 * update_frame over the App's own AppState, with auto_solve off. The test sets one of the state's
 * open flags, draws a few frames, then clicks labels and checks both the state and the texts
 * drawn. Windows that size themselves need frames before their texts can be found, so frames()
 * draws three by default and click() draws one more frame after each click.
 */
#include "harness.h"
#include "scratch.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <GLFW/glfw3.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "app/analysis_job.h"
#include "app/folders.h"
#include "app/tournament_config.h"
#include "views/main_window.h"

namespace kestavo::testing {
namespace {

// The whole program's frame over one state, drawn headless.
struct App {
    HeadlessUi ui;
    AppState state;
    // Auto-solve is off so that no analysis starts on its own between clicks. The body captures
    // `this`, so it draws the state of the App it was built in; the App is used only where it was
    // declared.
    App() {
        state.auto_solve = false;
        ui.set_body([this](FrameContext& ctx) { update_frame(state, ctx); });
    }
    // Windows that size themselves show from their second frame.
    void frames(int n = 3) {
        for (int i = 0; i < n; ++i) ui.frame();
    }
    bool shows(std::string_view label) const { return ui.find_text(label).has_value(); }
    // A click then the frame that draws what it changed.
    bool click(std::string_view label) {
        // The result is taken before the extra frame, so it tells whether the label was found in
        // the frame the click was made in.
        const bool found = ui.click(label);
        ui.frame();
        return found;
    }
    // A click halfway down between two texts, at the first one's left edge.
    // The mouse wheel over a point, as far down as it goes.
    void scroll_down_at(ImVec2 pos) {
        // The pointer is placed directly in ImGui's input, with no real mouse. The wheel is a
        // per-frame input, so it is set again before each of the ten frames, 50 notches in all.
        // The last frame draws the scrolled page.
        ImGuiIO& io = ImGui::GetIO();
        io.MousePos = pos;
        for (int i = 0; i < 10; ++i) {
            io.MouseWheel = -5.0f;
            ui.frame();
        }
        ui.frame();
    }
};

// Returns the first row for `p` by reference into the vector, valid until the sequence is resized.
// With no such row it throws, and gtest reports the exception as a failure of the test.
PreflopSequenceRow& row_of(SpotSettings& spot, Position p) {
    for (auto& r : spot.preflop_sequence) {
        if (r.position == p) return r;
    }
    throw std::runtime_error("no row");
}

// Default table at level 200/400: the 2200-chip pot is 2200 / 400 = 5.5 BB, and the 9000 effective
// stack is 9000 / 400 = 22.5 BB.
TEST(TournamentWindow, FirstOpeningShowsThePotAndApplies) {
    App app;
    app.state.tournament_open = true;
    app.frames();
    EXPECT_TRUE(app.shows("MTT · 6-max · niveau 200/400 ante 50 · stack 10000"));
    EXPECT_TRUE(app.shows("Hero : BTN (10000), 2 actifs"));
    EXPECT_TRUE(app.shows("2200 (5.5 BB)"));
    EXPECT_TRUE(app.shows("9000 (22.5 BB)"));
    EXPECT_TRUE(app.shows("Argent mort"));
    EXPECT_FALSE(app.shows("Adversaire analysé"));
    ASSERT_TRUE(app.click("✓  Appliquer au spot"));
    EXPECT_EQ(app.state.spot.pot, "2200");
    EXPECT_EQ(app.state.status_line.text, "📜 Pot 2200 chips / stack eff. 9000 chips appliqués · Hero = IP");
    EXPECT_TRUE(app.state.tournament_open);

    // The button under the per-seat form: its label is the form's title
    // too, drawn above it.
    const auto labels = app.ui.find_all_text("Séquence préflop");
    ASSERT_EQ(labels.size(), 2u);
    // labels[1] is the second match, the button under the form's title.
    app.ui.click_at(labels[1].center());
    app.ui.frame();
    EXPECT_TRUE(app.state.sequence_open);
}

// The default hero sits at BTN; folding that seat while CO opens makes Apply do nothing, so the
// pot keeps its earlier "100".
TEST(TournamentWindow, FoldedHeroCannotApplyAndLockRoundTrip) {
    App app;
    app.state.tournament_open = true;
    app.frames();
    row_of(app.state.spot, Position::Btn).action = PreflopAction::Fold;
    row_of(app.state.spot, Position::Co).action = PreflopAction::OpenRaise;
    // The window is already sized, so one frame shows the warning.
    app.frames(1);
    EXPECT_TRUE(app.shows("⚠ Ta position (★) est couchée"));
    ASSERT_TRUE(app.click("✓  Appliquer au spot"));
    EXPECT_EQ(app.state.spot.pot, "100");

    ASSERT_TRUE(app.click("🔓 Modifier"));
    EXPECT_FALSE(app.state.spot.tournament_config_locked);
    EXPECT_TRUE(app.shows("🎲 Configuration du tournoi"));
    ASSERT_TRUE(app.click("🔒  Verrouiller la config"));
    EXPECT_TRUE(app.state.spot.tournament_config_locked);
    EXPECT_EQ(app.state.status_line.text, "🔒 Config tournoi verrouillée. Tu peux passer aux spots.");
}

// No equity is computed while the spot is not in Assistant mode.
TEST(TournamentWindow, MultiwayCardOnlyInTheAssistantOncePerKey) {
    App app;
    app.state.tournament_open = true;
    app.frames();
    EXPECT_FALSE(app.state.multiway_equity_key);
    set_mode(app.state.spot, Mode::Assistant);
    app.frames();
    const auto pot = app.ui.find_text("Pot");
    ASSERT_TRUE(pot);
    app.scroll_down_at(pot->min);
    EXPECT_TRUE(app.shows("🎲  Mon équité multi-way"));
    EXPECT_TRUE(app.shows("Équité"));
    EXPECT_TRUE(app.shows("vs 1 adv. · "));
    // Kept to show that clearing the hand, which changes the card to a warning, computes no new
    // equity.
    const auto first = app.state.multiway_equity;
    ASSERT_TRUE(first);
    app.state.spot.my_hand = "";
    app.frames(1);
    EXPECT_TRUE(app.shows("⚠ Choisis tes 2 cartes"));
    EXPECT_EQ(app.state.multiway_equity, first);
}

TEST(SequenceWindow, RowsSummaryAndButtons) {
    App app;
    app.state.sequence_open = true;
    app.state.spot.preflop_sequence = {PreflopSequenceRow{"2.5", true, false, PreflopAction::OpenRaise, Position::Btn},
                                       PreflopSequenceRow{"", false, false, PreflopAction::Call, Position::Bb},
                                       PreflopSequenceRow{"", false, false, PreflopAction::Call, Position::Sb}};
    // BTN opens 2.5 BB and both blinds call it: 3 × 2.5 = 7.5 BB, which is 7.5 × 400 = 3000 chips.
    app.frames();
    // BTN 2.5, both blinds call it: 7.5 BB.
    EXPECT_TRUE(app.shows("3000 chips (7.5 BB)"));
    EXPECT_TRUE(app.shows("(6 actifs)"));
    ASSERT_TRUE(app.click("✓  Appliquer"));  // six players: disabled
    EXPECT_EQ(app.state.spot.pot, "100");
    ASSERT_TRUE(app.click("+ Ajouter action"));
    EXPECT_EQ(app.state.spot.preflop_sequence.size(), 4u);
    // The first trash button is the first row's, so BTN's open goes and BB's row moves up to first
    // place.
    ASSERT_TRUE(app.click("🗑"));
    ASSERT_EQ(app.state.spot.preflop_sequence.size(), 3u);
    EXPECT_EQ(app.state.spot.preflop_sequence[0].position, Position::Bb);
    // Two hero boxes: the first is kept, with a warning.
    app.state.spot.preflop_sequence[0].hero = true;
    app.state.spot.preflop_sequence[1].hero = true;
    app.frames(1);
    EXPECT_TRUE(app.shows("⚠ Ligne 2 : plusieurs lignes marquées hero — gardé BB"));
    ASSERT_TRUE(app.click("⏮ Réinitialiser"));
    EXPECT_TRUE(app.state.spot.preflop_sequence.empty());
    ASSERT_TRUE(app.click("Annuler"));
    EXPECT_FALSE(app.state.sequence_open);
}

// A home of its own for the personal scenarios.
struct ScratchHome {
    ScratchDir scratch;
    HomeGuard guard{scratch.path()};
};

// `home` is declared before `app`, so the app is destroyed first and the scratch home outlives it.
TEST(ScenarioLibrary, SaveListDeleteAndLoad) {
    ScratchHome home;
    App app;
    app.state.scenario_library_open = true;
    app.frames();
    EXPECT_TRUE(app.shows("💡 Astuce : sauve tes propres scénarios dans"));
    EXPECT_TRUE(app.shows("🎓 Études de spots"));
    EXPECT_TRUE(app.shows("Polarized river — équilibre Nash analytique"));
    EXPECT_FALSE(app.shows("📁 Mes scénarios"));

    ASSERT_TRUE(app.click("💾  Sauver le spot courant comme scénario"));
    app.frames();
    ASSERT_TRUE(app.shows("Entre un nom (sera le nom de fichier .spot) :"));
    // The dialog is still open (scenario_name is still set) because a blank name saves nothing.
    ASSERT_TRUE(app.click("✓ Sauver"));  // blank name: disabled
    EXPECT_TRUE(app.state.scenario_name);
    ASSERT_TRUE(app.click("Mon spot CO vs BB"));  // the field's hint
    app.ui.type_text("Mon CO vs BB");
    app.frames(1);
    ASSERT_TRUE(app.click("✓ Sauver"));
    EXPECT_FALSE(app.state.scenario_name);
    EXPECT_EQ(app.state.status_line.text, "📁 Scénario 'Mon CO vs BB' sauvé");
    app.frames();
    EXPECT_TRUE(app.shows("📁 Mes scénarios"));
    EXPECT_TRUE(app.shows("Mon CO vs BB.spot"));

    ASSERT_TRUE(app.click("🗑"));
    EXPECT_TRUE(app.state.personal_scenarios.empty());
    EXPECT_EQ(app.state.status_line.text, "🗑 Scénario 'Mon CO vs BB' supprimé");

    // The first load button is the first built-in scenario's.
    app.frames();
    // Loading a built-in closes the library and starts its analysis at once.
    ASSERT_TRUE(app.click("▶ Charger"));
    EXPECT_FALSE(app.state.scenario_library_open);
    EXPECT_EQ(app.state.spot.oop, "AA,5h6h,5d6d,5c6c,5s6s");
    EXPECT_TRUE(app.state.analysis_busy);
    // Polls for up to 400 × 10 ms, about 4 s. poll_analysis is what moves a finished job into the
    // state, because no frames are drawn here.
    for (int i = 0; i < 400 && app.state.analysis_busy; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        poll_analysis(app.state);
    }
    ASSERT_TRUE(app.state.current_result && app.state.current_result->has_value());
    EXPECT_EQ((*app.state.current_result)->mode, Mode::River);
}

}  // namespace
}  // namespace kestavo::testing
