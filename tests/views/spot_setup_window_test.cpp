// The spot setup views in the program's real window, driven by real input:
// the spot bar with the card picker, typing into a range, the settings
// window's exploit profiles, the seats window and the range builder.
#include <X11/keysym.h>
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>

#include "app/analysis_job.h"
#include "real_app.h"
#include "views/main_window.h"

namespace kestavo::testing {
namespace {

std::size_t history_with_ip(const AppState& app, std::string_view ip) {
    return static_cast<std::size_t>(std::count_if(app.history.begin(), app.history.end(),
                                                   [&](const HistoryEntry& e) { return e.settings.ip == ip; }));
}

// The first card slot under a spot bar title: 6 points below the title, 54
// high.
std::optional<Rect> first_slot_under(const RealApp& app, std::string_view title) {
    const auto t = app.find_text(title);
    if (!t) return std::nullopt;
    return around(ImVec2(t->min.x + 20, t->max.y + 6 + 27));
}

// A point right of where `text` was drawn, on its line (the end of a field
// showing it).
std::optional<Rect> right_of(const RealApp& app, std::string_view text) {
    const auto t = app.find_text(text);
    if (!t) return std::nullopt;
    return around(ImVec2(t->max.x + 4, t->center().y));
}

// The point of a table on `row`'s line, 30 points into the column titled
// `column`.
std::optional<Rect> cell(const RealApp& app, std::string_view row, std::string_view column) {
    const auto r = app.find_text(row), c = app.find_text(column);
    if (!r || !c) return std::nullopt;
    return around(ImVec2(c->min.x + 30, r->center().y));
}

// Clicks entry `index` of the combo box popup that is open: its labels may
// also be drawn elsewhere (other rows' previews). A popup is first drawn
// hidden, to measure itself, and takes no clicks.
bool click_combo_entry(RealApp& app, int index) {
    const auto entry = [index]() -> std::optional<Rect> {
        const ImGuiWindow* popup = ImGui::FindWindowByName("##Combo_00");
        if (popup == nullptr || !popup->Active || !popup->WasActive || popup->Hidden) return std::nullopt;
        const ImGuiStyle& style = ImGui::GetStyle();
        const float line = ImGui::GetFontSize() + style.ItemSpacing.y;
        return around(ImVec2(popup->Pos.x + popup->Size.x * 0.5f,
                             popup->Pos.y + style.WindowPadding.y + line * (static_cast<float>(index) + 0.4f)));
    };
    return app.click(entry, "an entry of the open combo box");
}

bool idle(RealApp& app) {
    return app.run_until([&] { return !app.state().analysis_busy && !app.state().auto_solve_deadline; }, 30s);
}

TEST(RealWindowSpotSetup, PickerChangesTheBoardAndTypingInTheIpFieldAnalysesOnce) {
    RealApp app;
    ASSERT_TRUE(app.wait_for_text("River — GTO", 30s));
    ASSERT_TRUE(idle(app));
    const std::size_t reports = app.state().history.size();
    app.screenshot("spot_bar");

    ASSERT_TRUE(app.click([&] { return first_slot_under(app, "BOARD"); }, "BOARD"));
    ASSERT_TRUE(app.wait_for_text("🃏  Sélection des cartes du board"));
    EXPECT_TRUE(app.shows("Board : Ah Ks Qd 2c 7h"));
    EXPECT_TRUE(app.shows("✓  Valider"));
    ASSERT_TRUE(app.click("7♥"));
    ASSERT_TRUE(app.wait_for_text("✗  Sélection incomplète"));
    ASSERT_TRUE(app.click("9♠"));
    // The pointer rests on a card: its tooltip shows in the picture, sized
    // to its new text from the frame after the click.
    app.draw();
    app.screenshot("card_picker");
    ASSERT_TRUE(app.click("✓  Valider"));
    // A loaded machine may draw the frame of the release a little later.
    EXPECT_TRUE(app.run_until([&] { return app.state().spot.board == "AhKsQd2c9s"; }, 5s));
    ASSERT_TRUE(app.wait_until_gone("🃏  Sélection des cartes du board"));
    // Auto-solve analyses the new board: a new River report.
    ASSERT_TRUE(app.run_until([&] { return app.state().history.size() == reports + 1; }, 30s));
    EXPECT_EQ(app.state().history.front().settings.board, "AhKsQd2c9s");
    ASSERT_TRUE(idle(app));

    // ",99" typed at the end of the IP range: one analysis once typing stops.
    // The IP field, found by the range it shows ("IP" also titles the
    // results' right matrix).
    ASSERT_TRUE(app.click([&] { return right_of(app, "QQ,JJ,TT"); }, "QQ,JJ,TT"));
    app.press_key(XK_End);
    app.type(",99");
    EXPECT_TRUE(app.run_until([&] { return app.state().spot.ip == "QQ,JJ,TT,99"; }, 5s));
    ASSERT_TRUE(app.run_until([&] { return history_with_ip(app.state(), "QQ,JJ,TT,99") == 1; }, 30s));
    ASSERT_TRUE(idle(app));
    // Nothing is pending any more: a few more frames start nothing.
    app.draw_frames(3);
    EXPECT_FALSE(app.state().analysis_busy || app.state().auto_solve_deadline);
    EXPECT_EQ(history_with_ip(app.state(), "QQ,JJ,TT,99"), 1u);
    app.screenshot("spot_bar_after_edits");
}

TEST(RealWindowSpotSetup, NitProfileThenSolveShowsTheExploitTitle) {
    RealApp app;
    ASSERT_TRUE(app.wait_for_text("River — GTO", 30s));
    ASSERT_TRUE(idle(app));
    app.state().auto_solve = false;
    ASSERT_TRUE(app.click("⚙"));
    ASSERT_TRUE(app.wait_for_text(kSettingsTitle));
    ASSERT_TRUE(app.wait_for_text("Range OOP — toi (hors de position)"));
    app.screenshot("settings_window");

    // Each section that closes moves the ones below it: the next click waits
    // for a frame drawn after the change.
    ASSERT_TRUE(app.click("🎯  Paramètres du spot"));
    ASSERT_TRUE(app.wait_until_gone("Range OOP — toi (hors de position)"));
    ASSERT_TRUE(app.click("🃏  Ranges pré-définies (6-max)"));
    ASSERT_TRUE(app.wait_until_gone("⟳ Charger OOP + IP d'un coup"));
    ASSERT_TRUE(app.click("⚡  Exploits (population)"));
    ASSERT_TRUE(app.click("GTO (aucun ajustement)"));
    ASSERT_TRUE(app.click("🪨 Nit (folde trop)"));
    ASSERT_TRUE(app.wait_for_text("⚡  Exploits ACTIFS"));
    EXPECT_EQ(app.state().spot.exp_ip_overfold, (ExploitToggle{true, 0.28}));
    EXPECT_EQ(app.state().spot.exp_oop_overfold, (ExploitToggle{true, 0.2}));
    EXPECT_TRUE(app.shows("0.28"));
    app.screenshot("settings_window_exploits");

    ASSERT_TRUE(app.click("RÉSOUDRE"));
    ASSERT_TRUE(app.wait_for_text("River — GTO + EXPLOITS (IP overfold +28%, OOP overfold +20%)", 30s));
    ASSERT_TRUE(idle(app));
}

TEST(RealWindowSpotSetup, SeatsWindowAppliesTheEffectiveStack) {
    RealApp app;
    ASSERT_TRUE(app.wait_for_text("River — GTO", 30s));
    ASSERT_TRUE(idle(app));
    app.state().auto_solve = false;
    ASSERT_TRUE(app.click("👥"));
    ASSERT_TRUE(app.wait_for_text(kSeatsTitle));
    ASSERT_TRUE(app.wait_for_text("🎯 effective_stack calculé : 10000 chips = min(hero, max adversaire actif)"));

    // BTN's stack: 2500; CO joins the hand with 8000.
    ASSERT_TRUE(app.click([&] { return cell(app, "BTN", "Stack"); }, "BTN's stack"));
    app.press_key(XK_End);
    app.tap(XK_BackSpace, 5);
    app.type("2500");
    ASSERT_TRUE(app.run_until([&] { return app.state().spot.seats[3].stack == "2500"; }, 5s));
    ASSERT_TRUE(app.click([&] { return cell(app, "CO", "Stack"); }, "CO's stack"));
    app.press_key(XK_End);
    app.tap(XK_BackSpace, 5);
    app.type("8000");
    ASSERT_TRUE(app.run_until([&] { return app.state().spot.seats[2].stack == "8000"; }, 5s));
    ASSERT_TRUE(app.click([&] { return cell(app, "CO", "Rôle"); }, "CO's role"));
    ASSERT_TRUE(click_combo_entry(app, 1));  // "Adversaire actif"
    EXPECT_TRUE(app.run_until([&] { return app.state().spot.seats[2].role == SeatRole::ActiveOpponent; }, 5s));
    ASSERT_TRUE(app.wait_for_text("🎯 effective_stack calculé : 2500 chips = min(hero, max adversaire actif)"));
    app.screenshot("seats_window");
    ASSERT_TRUE(app.click("✓  Valider"));
    EXPECT_TRUE(app.run_until([&] { return !app.state().seats_open; }, 5s));
    EXPECT_EQ(app.state().spot.effective_stack, "2500");
    EXPECT_EQ(app.state().spot.pot_type, PotType::CustomPot);
}

TEST(RealWindowSpotSetup, RangeBuilderFromThePaletteButton) {
    RealApp app;
    ASSERT_TRUE(app.wait_for_text("River — GTO", 30s));
    ASSERT_TRUE(idle(app));
    app.state().auto_solve = false;
    ASSERT_TRUE(app.click("🎨"));  // the OOP card's, the first one drawn
    ASSERT_TRUE(app.wait_for_text("🎨  Constructeur visuel — Range OOP"));
    EXPECT_TRUE(app.shows("3 classes sélectionnées — 16 combos · 1.2%"));
    ASSERT_TRUE(app.click("Top 5%"));
    ASSERT_TRUE(app.wait_for_text("8 classes sélectionnées — 50 combos · 3.8%"));
    app.screenshot("range_builder");
    ASSERT_TRUE(app.click("✓  Valider"));
    EXPECT_TRUE(app.run_until([&] { return app.state().spot.oop == "AA,KK,QQ,JJ,TT,AKs,AQs,AKo"; }, 5s));
    EXPECT_EQ(app.state().status_line.text, "🎨 Range appliquée depuis le constructeur visuel");
}

// The Assistant's first look is an answer on the default spot, not a card
// conflict; a hand typed over the board can be mended in the hand picker.
TEST(RealWindowSpotSetup, TheAssistantOpensOnAnAnswerAndAHandCardOnTheBoardComesOff) {
    RealApp app;
    ASSERT_TRUE(app.wait_for_text("River — GTO", 30s));
    ASSERT_TRUE(idle(app));
    ASSERT_TRUE(app.click("⭐ Assistant"));
    ASSERT_TRUE(app.wait_for_text("📝 Pourquoi cette recommandation ?", 20s));
    ASSERT_TRUE(idle(app));
    EXPECT_FALSE(app.shows("Conflit"));
    EXPECT_TRUE(app.shows("AcKc"));
    app.move_to(ImVec2(900, 700));
    app.screenshot("assistant_default");

    // A hand that shares the ace of hearts with the board, as a spot file
    // may name it: the picker opens with Ah selected, and a click frees it.
    app.state().auto_solve = false;
    app.state().spot.my_hand = "AhKh";
    ASSERT_TRUE(app.click([&] { return first_slot_under(app, "TA MAIN"); }, "TA MAIN"));
    ASSERT_TRUE(app.wait_for_text("Choisis 2 cartes (ta main)"));
    ASSERT_TRUE(app.state().picker_selection);
    EXPECT_EQ(cards_text(*app.state().picker_selection), "AhKh");
    ASSERT_TRUE(app.click("A♥"));
    ASSERT_TRUE(app.wait_for_text("Ta main : Kh"));
    EXPECT_EQ(cards_text(*app.state().picker_selection), "Kh");
    // Taken by the board, it does not come back.
    ASSERT_TRUE(app.click("A♥"));
    EXPECT_EQ(cards_text(*app.state().picker_selection), "Kh");
    app.screenshot("picker_hand_card_on_board");
}

TEST(RealWindowSpotSetup, AssistantBar) {
    RealApp app;
    ASSERT_TRUE(app.wait_for_text("River — GTO", 30s));
    ASSERT_TRUE(idle(app));
    ASSERT_TRUE(app.click("⭐ Assistant"));
    for (std::string_view title :
         {"TA MAIN", "BOARD", "RANGE ADVERSE", "POT", "BET À PAYER", "STACK EFF.", "BLINDS", "ANALYSER"}) {
        EXPECT_TRUE(app.wait_for_text(title, 2s)) << title;
    }
    app.screenshot("spot_bar_assistant");
}

}  // namespace
}  // namespace kestavo::testing
