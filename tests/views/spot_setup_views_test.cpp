// The spot setup views driven through the whole frame, headless: clicks on
// what the user sees, and what they change in the state.
#include <GLFW/glfw3.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>

#include "app/analysis_job.h"
#include "app/pushfold_charts.h"
#include "app/range_builder.h"
#include "app/spot_bar.h"
#include "harness.h"
#include "scratch.h"
#include "ui/emoji.h"
#include "core/fault.h"
#include "views/card_picker.h"
#include "views/file_buttons.h"
#include "views/main_window.h"

namespace kestavo {
namespace {

namespace fs = std::filesystem;
using kestavo::testing::HeadlessUi;
using kestavo::testing::Rect;

// Each test gets its own AppState drawn by a 1600×900 headless UI whose every frame runs the whole
// update_frame over it. Tests change `app` directly or click what was drawn, then draw frames so
// the views react, and read the result back from `app` or from the drawn text.
class SetupViews : public ::testing::Test {
protected:
    void SetUp() override {
        app.auto_solve = false;  // no analysis unless a test starts one
        // The body captures `this`, so the UI must not outlive the fixture; every ui.frame() after
        // this draws the full app over `app`.
        ui.set_body([this](FrameContext& ctx) { update_frame(app, ctx); });
        // Two frames are drawn before any test step, so the first find_text searches a frame that
        // has already been laid out.
        frames(2);
    }
    // A test that started an analysis ends only once it is over, or with the failure recorded by
    // wait_for_analysis.
    void TearDown() override { wait_for_analysis(); }

    void frames(int n) {
        for (int i = 0; i < n; ++i) ui.frame();
    }

    void wait_for_analysis() {
        // analysis_busy is read before each poll, and each poll is followed by a sleep of at least
        // 1 ms. The 120 000 rounds therefore bound the wait at two minutes or more.
        for (int i = 0; i < 120'000 && app.analysis_busy; ++i) {
            poll_analysis(app);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // As an ASSERT inside a void helper, a failure here ends only this helper, not the test
        // that called it.
        ASSERT_FALSE(app.analysis_busy);
    }

    // A label that was not drawn is recorded as a failure, but the test goes on with an empty
    // Rect. Any click aimed from that Rect then lands near the window's origin.
    Rect text_rect(std::string_view label) {
        const auto r = ui.find_text(label);
        EXPECT_TRUE(r) << "not drawn: " << label;
        return r.value_or(Rect{});
    }

    // The first card slot under a spot bar title.
    void click_first_slot_under(std::string_view title) {
        const Rect t = text_rect(title);
        // The slot is aimed 20 px right of the title's left edge and 30 px below its bottom. Two
        // frames then let the picker open and draw.
        ui.click_at(ImVec2(t.min.x + 20, t.max.y + 30));
        frames(2);
    }

    // Clicks the entry `index` of the combo box popup that is open.
    void click_combo_entry(int index) {
        // This is the popup window ImGui names for a combo opened at the first popup level; with
        // none open, the helper fails and clicks nothing.
        ImGuiWindow* popup = ImGui::FindWindowByName("##Combo_00");
        ASSERT_TRUE(popup != nullptr && popup->Active) << "no combo popup";
        // Frame height minus both vertical paddings is the text height; adding the item spacing
        // gives the step between entries. For example, with a frame height of 19, a padding of 3
        // and a spacing of 4, each entry is 17 px tall.
        const float line = ImGui::GetFrameHeight() - ImGui::GetStyle().FramePadding.y * 2.0f +
                           ImGui::GetStyle().ItemSpacing.y;
        // Adding 0.4 aims 40% into the entry, away from its borders. With a 17 px step, entry 2 is
        // hit 40.8 px below the popup's inner top.
        const float y = popup->Pos.y + ImGui::GetStyle().WindowPadding.y + line * (static_cast<float>(index) + 0.4f);
        ui.click_at(ImVec2(popup->Pos.x + popup->Size.x * 0.5f, y));
        frames(1);
    }

    void hover(ImVec2 at) {
        // Only the pointer moves, with no click. The two frames let hover effects such as the
        // picker's tooltip appear.
        ImGui::GetIO().MousePos = at;
        frames(2);
    }

    // At 1600 px wide, the spot bar fits on one line. The narrow-window test shrinks the display
    // to 700 px to force a wrap.
    HeadlessUi ui{ImVec2(1600, 900)};
    AppState app;
};

TEST_F(SetupViews, AssistantBarShowsItsCardsAndAnUnreadableBoardOpensAnEmptyPicker) {
    set_mode(app.spot, Mode::Assistant);
    // A two-card board is neither a flop, a turn nor a river, so the picker opens with no card
    // selected.
    app.spot.board = "AhKs";
    frames(2);
    for (std::string_view title :
         {"TA MAIN", "BOARD", "RANGE ADVERSE", "POT", "BET À PAYER", "STACK EFF.", "BLINDS", "ANALYSER", "Auto"}) {
        EXPECT_TRUE(ui.find_text(title)) << title;
    }
    // The Assistant bar has no SIZINGS field, although the solver modes do.
    EXPECT_FALSE(ui.find_text("SIZINGS"));
    click_first_slot_under("BOARD");
    ASSERT_TRUE(app.picker_selection);
    EXPECT_TRUE(app.picker_selection->empty());
    EXPECT_TRUE(ui.find_text("🃏  Sélection des cartes du board"));
    // An empty Assistant board may be validated: it writes an empty board.
    EXPECT_TRUE(ui.find_text("Choisis 3, 4 ou 5 cartes (flop / turn / river) — 0 sélectionnée actuellement"));
    ASSERT_TRUE(ui.click("✓  Valider"));
    EXPECT_FALSE(app.picker_selection);
    EXPECT_EQ(app.spot.board, "");
}

TEST_F(SetupViews, ANarrowWindowWrapsTheBarOntoASecondLine) {
    // Only the display size changes. The three frames let the bar lay itself out again at the new
    // width.
    ImGui::GetIO().DisplaySize = ImVec2(700, 900);
    frames(3);
    const Rect board = text_rect("BOARD");
    const Rect solve = text_rect("RÉSOUDRE");
    EXPECT_GT(solve.min.y, board.max.y + 40);  // below the card slots
    EXPECT_LT(solve.max.x, 700.0f);
    const Rect blinds = text_rect("BLINDS");
    EXPECT_LT(blinds.max.x, 700.0f);
}

TEST_F(SetupViews, PreflopMovesASeatTheTableLacksToItsLastSeat) {
    set_mode(app.spot, Mode::Preflop);
    app.spot.oop_position = Position::Hj;
    // Hj is not a seat at the preflop table. One frame replaces it with Bb, and the next frame
    // draws the corrected bar.
    frames(1);
    EXPECT_EQ(app.spot.oop_position, Position::Bb);
    frames(1);
    EXPECT_TRUE(ui.find_text("POSITION"));
    EXPECT_TRUE(ui.find_text("↻ live"));
    // The preflop bar shows the "↻ live" marker instead of a solve button.
    EXPECT_FALSE(ui.find_text("RÉSOUDRE"));
}

TEST_F(SetupViews, RiverBoardInThePickerDeselectPickAndValidate) {
    // The default River board holds five cards, so the picker opens with all five selected.
    click_first_slot_under("BOARD");
    ASSERT_TRUE(app.picker_selection);
    EXPECT_EQ(app.picker_selection->size(), 5u);
    EXPECT_TRUE(ui.find_text("Choisis 5 cartes — 5 sélectionnées actuellement"));
    EXPECT_TRUE(ui.find_text("Board : Ah Ks Qd 2c 7h"));
    EXPECT_TRUE(ui.find_text("✓  Valider"));

    // Clicking a selected card deselects it. Four of five is incomplete, so Valider gives way to a
    // disabled button.
    ASSERT_TRUE(ui.click("7♥"));
    frames(1);
    EXPECT_TRUE(ui.find_text("Choisis 5 cartes — 4 sélectionnées actuellement"));
    EXPECT_TRUE(ui.find_text("✗  Sélection incomplète"));
    EXPECT_FALSE(ui.find_text("✓  Valider"));
    // The disabled button does nothing.
    ASSERT_TRUE(ui.click("✗  Sélection incomplète"));
    EXPECT_TRUE(app.picker_selection);

    ASSERT_TRUE(ui.click("9♠"));
    frames(1);
    ASSERT_TRUE(ui.click("✓  Valider"));
    EXPECT_FALSE(app.picker_selection);
    // The new card takes the freed place at the end: AhKsQd2c plus 9s.
    EXPECT_EQ(app.spot.board, "AhKsQd2c9s");
}

TEST(CardPickerBody, DrawnWithoutASelectionIsAFault) {
    HeadlessUi ui;
    AppState app;
    std::string message;
    ui.set_body([&](FrameContext&) {
        ImGui::Begin("picker");
        // The empty hook is installed so that the fault surfaces here as a thrown Fault. The
        // previous hook is put back afterwards so later tests keep it.
        const FaultHook previous = install_fault_hook({});
        try {
            PickerReport report;
            // Drawing the picker body while app.picker_selection is empty is the fault under test.
            show_card_picker_window(app, picker_setup(PickerTarget::BoardText, app.spot), report);
        } catch (const Fault& f) {
            message = f.message;
        }
        install_fault_hook(previous);
        ImGui::End();
    });
    ui.frame();
    EXPECT_EQ(message, "ouvert plus haut");
}

TEST_F(SetupViews, BoardCardsAreGreyedInTheHandPicker) {
    click_first_slot_under("TA MAIN");  // the exact OOP hand of the solver modes
    ASSERT_TRUE(app.picker_selection);
    EXPECT_EQ(app.picker_target, PickerTarget::ExactHandOop);
    EXPECT_TRUE(ui.find_text("🃏  Ta main exacte (OOP)"));
    const Rect ah = text_rect("A♥");
    // Hovering A♥, which is already on the board, shows why it cannot be picked. Clicking it
    // leaves the selection empty.
    hover(ah.center());
    EXPECT_TRUE(ui.find_text("A♥ — déjà au board"));
    ui.click_at(ah.center());
    EXPECT_TRUE(app.picker_selection->empty());
    ASSERT_TRUE(ui.click("A♠"));
    ASSERT_TRUE(ui.click("J♠"));
    frames(1);
    EXPECT_EQ(cards_text(*app.picker_selection), "AsJs");
    EXPECT_TRUE(ui.find_text("Ma main : As Js"));
    ASSERT_TRUE(ui.click("✓  Valider"));
    EXPECT_EQ(app.spot.oop, "AsJs");
}

TEST_F(SetupViews, AHandTypedLowCardFirstOpensWithTheAceFirst) {
    set_mode(app.spot, Mode::Preflop);
    app.spot.my_hand = "2cAh";
    frames(2);
    click_first_slot_under("TA MAIN");
    // The picker shows the hand ace first, but Annuler below leaves the typed "2cAh" as it was,
    // even after Tout effacer.
    EXPECT_TRUE(ui.find_text("Ta main : Ah 2c"));
    ASSERT_TRUE(ui.click("Tout effacer"));
    EXPECT_TRUE(app.picker_selection->empty());
    ASSERT_TRUE(ui.click("Annuler"));
    EXPECT_FALSE(app.picker_selection);
    EXPECT_EQ(app.spot.my_hand, "2cAh");
}

TEST_F(SetupViews, PaletteButtonOpensTheBuilderWhichWritesSortedClasses) {
    app.spot.oop = "AKs:0.5,QQ";
    frames(1);
    const Rect oop = text_rect("OOP (range)");
    // The palette button stands right of the 128-point field.
    ui.click_at(ImVec2(oop.min.x + 128 + 3 + 12, oop.max.y + 18));
    frames(2);
    ASSERT_EQ(app.range_builder.target, 0);
    EXPECT_TRUE(ui.find_text("🎨  Constructeur visuel — Range OOP"));
    // QQ has 6 combos and AKs has 4, which makes 10 of 1326, about 0.75%, shown as 0.8%. AKs
    // counts fully despite its 0.5 weight.
    EXPECT_TRUE(ui.find_text("2 classes sélectionnées — 10 combos · 0.8%"));
    ASSERT_TRUE(ui.click("✓  Valider"));
    EXPECT_EQ(app.range_builder.target, kBuilderClosed);
    // Validating drops the weight and orders the classes, putting pairs ahead of AKs.
    EXPECT_EQ(app.spot.oop, "QQ,AKs");
    EXPECT_EQ(app.status_line.text, "🎨 Range appliquée depuis le constructeur visuel");
}

TEST_F(SetupViews, BuilderPresetsAllAndCancel) {
    // Builder target 1 is the IP range; the cancel check below reads app.spot.ip.
    open_range_builder_on(app, 1);
    frames(2);
    ASSERT_TRUE(ui.click("Top 5%"));
    frames(1);
    EXPECT_TRUE(ui.find_text("8 classes sélectionnées — 50 combos · 3.8%"));
    ASSERT_TRUE(ui.click("Effacer"));
    frames(1);
    EXPECT_TRUE(ui.find_text("0 classes sélectionnées — 0 combos · 0.0%"));
    ASSERT_TRUE(ui.click("AKo"));  // a grid cell toggles its class
    frames(1);
    // AKo alone gives 12 of 1326 combos, about 0.905%, shown as 0.9%.
    EXPECT_TRUE(ui.find_text("1 classes sélectionnées — 12 combos · 0.9%"));
    ASSERT_TRUE(ui.click("Annuler"));
    EXPECT_EQ(app.range_builder.target, kBuilderClosed);
    EXPECT_EQ(app.spot.ip, "QQ,JJ,TT");

    open_range_builder_on(app, 1);
    frames(2);
    ASSERT_TRUE(ui.click("Tout"));
    frames(1);
    ASSERT_TRUE(ui.click("✓  Valider"));
    const std::string& ip = app.spot.ip;
    // "Tout" selects all 169 classes, written pairs first, from AA down.
    EXPECT_EQ(std::count(ip.begin(), ip.end(), ',') + 1, 169);
    EXPECT_TRUE(ip.starts_with("AA,KK,QQ,"));
}

TEST_F(SetupViews, ALongRangeSurvivesEditsInTheBarField) {
    std::string range;
    while (range.size() < 3000) range += "AKs:0.5,QQ,JJ,";
    range += "22";
    app.spot.ip = range;
    frames(1);
    const Rect ip = text_rect("IP");
    ui.click_at(ImVec2(ip.min.x + 40, ip.max.y + 18));
    ui.press_key(GLFW_KEY_END);
    ui.type_text(",99");
    ui.press_key(GLFW_KEY_BACKSPACE);
    // End, then ",99", then one Backspace leaves ",9" appended. This shows the field kept the
    // whole long range while being edited.
    EXPECT_EQ(app.spot.ip, range + ",9");
}

TEST_F(SetupViews, SeatsWindowNewHeroLiveLineAndValider) {
    app.seats_open = true;
    frames(2);
    // With the default seats, the hero's stack and the largest active opponent's stack give 10000.
    EXPECT_TRUE(ui.find_text("🎯 effective_stack calculé : 10000 chips = min(hero, max adversaire actif)"));
    // CO's role combo: on CO's row, under the "Rôle" head.
    const Rect co = text_rect("CO");
    const Rect role = text_rect("Rôle");
    ui.click_at(ImVec2(role.min.x + 30, co.center().y));
    frames(1);
    // Once CO is chosen as the hero, the BTN seat reads as folded.
    click_combo_entry(0);  // "Moi (hero)"
    frames(1);
    ASSERT_EQ(app.spot.seats[2].position, Position::Co);
    EXPECT_EQ(app.spot.seats[2].role, SeatRole::Hero);
    EXPECT_EQ(app.spot.seats[3].role, SeatRole::Folded);  // BTN

    // CO's stack: "+500".
    const Rect stack = text_rect("Stack");
    ui.click_at(ImVec2(stack.min.x + 20, co.center().y));
    ui.press_key(GLFW_KEY_END);
    // Five Backspaces erase the five characters of "10000" before the new text is typed.
    for (int i = 0; i < 5; ++i) ui.press_key(GLFW_KEY_BACKSPACE);
    ui.type_text("+500");
    EXPECT_EQ(app.spot.seats[2].stack, "+500");
    // The pointer leaves the table before the next frames, which then show the recomputed stack.
    ImGui::GetIO().MousePos = ImVec2(0, 0);
    frames(2);
    EXPECT_TRUE(ui.find_text("🎯 effective_stack calculé : 500 chips = min(hero, max adversaire actif)"));
    ASSERT_TRUE(ui.click("✓  Valider"));
    EXPECT_FALSE(app.seats_open);
    // CO's 500 becomes the smaller side of min(hero, max active opponent). Validating writes it
    // and turns the pot into a custom pot.
    EXPECT_EQ(app.spot.effective_stack, "500");
    EXPECT_EQ(app.spot.pot_type, PotType::CustomPot);
    EXPECT_EQ(app.status_line.text, "✅ effective_stack = 500 chips appliqué");
}

TEST_F(SetupViews, SeatsWindowInvalidConfigAndAnnulerKeepsEdits) {
    app.spot.seats[4].role = SeatRole::ActiveOpponent;  // SB
    app.spot.seats[4].stack = "12a";
    app.seats_open = true;
    frames(2);
    // Validation is disabled while a stack does not parse.
    EXPECT_TRUE(ui.find_text("⚠ Stack SB invalide : invalid digit found in string"));
    ASSERT_TRUE(ui.click("✗  Config invalide"));
    EXPECT_TRUE(app.seats_open);
    ASSERT_TRUE(ui.click("Annuler"));
    EXPECT_FALSE(app.seats_open);
    EXPECT_EQ(app.spot.seats[4].stack, "12a");
    // Annuler closes the window but keeps the seat edits; effective_stack keeps its earlier 9750.
    EXPECT_EQ(app.spot.effective_stack, "9750");
}

// Each test opens on the settings window. TearDown puts the native file dialogs back, because
// Answers replaces them globally.
class SettingsWindow : public SetupViews {
protected:
    void SetUp() override {
        SetupViews::SetUp();
        app.settings_open = true;
        frames(2);
    }
    void TearDown() override {
        spot_file_dialogs() = native_file_dialogs();
        SetupViews::TearDown();
    }
    // Closes the long sections above the one a test needs.
    void close_section(std::string_view title) {
        ASSERT_TRUE(ui.click(title)) << title;
        frames(1);
    }
};

TEST_F(SettingsWindow, NitThenGtoFromTheProfileCombo) {
    EXPECT_TRUE(ui.find_text("Paramètres"));
    close_section("🎯  Paramètres du spot");
    close_section("🃏  Ranges pré-définies (6-max)");
    // Unlike the two sections above it, this one starts closed, so this click opens it.
    ASSERT_TRUE(ui.click("⚡  Exploits (population)"));  // closed by default
    frames(1);
    ASSERT_TRUE(ui.click("GTO (aucun ajustement)"));
    click_combo_entry(2);  // "🪨 Nit (folde trop)"
    frames(1);
    EXPECT_EQ(app.spot.exploit_preset, ExploitPreset::Nit);
    EXPECT_EQ(app.spot.exp_ip_overfold, (ExploitToggle{true, 0.28}));
    EXPECT_EQ(app.spot.exp_oop_overfold, (ExploitToggle{true, 0.2}));
    EXPECT_FALSE(app.spot.exp_ip_overcall.enabled);
    EXPECT_TRUE(ui.find_text("⚡  Exploits ACTIFS"));  // open by default
    EXPECT_TRUE(ui.find_text("Se couche trop souvent. → tu bluffes plus, tu values moins fin."));
    EXPECT_TRUE(ui.find_text("0.28"));

    ASSERT_TRUE(ui.click("🪨 Nit (folde trop)"));
    // Going back to GTO disables every exploit, and each returns to its own default amount.
    click_combo_entry(0);  // "GTO (aucun ajustement)"
    frames(1);
    EXPECT_EQ(app.spot.exp_ip_overfold, (ExploitToggle{false, 0.2}));
    EXPECT_EQ(app.spot.exp_ip_overcall, (ExploitToggle{false, 0.15}));
    EXPECT_EQ(app.spot.exp_oop_overfold, (ExploitToggle{false, 0.15}));
    EXPECT_EQ(app.spot.exp_oop_donkbet, (ExploitToggle{false, 0.1}));
    EXPECT_TRUE(ui.find_text("⚡  Exploits (population)"));
}

TEST_F(SettingsWindow, AssistantHasNoExploitsAndItsOwnSolveButton) {
    set_mode(app.spot, Mode::Assistant);
    frames(1);
    close_section("🎯  Paramètres du spot");
    EXPECT_FALSE(ui.find_text("⚡  Exploits (population)"));
    EXPECT_TRUE(ui.find_text("ANALYSER MA SITUATION"));
    EXPECT_TRUE(ui.find_text("Adv :"));
    EXPECT_FALSE(ui.find_text("IP  :"));
    // The flag is set by hand and cleared below, so that TearDown's wait_for_analysis does not
    // spend two minutes and then fail.
    app.analysis_busy = true;  // as while a job runs
    frames(1);
    EXPECT_TRUE(ui.find_text("Analyse en cours…"));
    app.analysis_busy = false;
}

TEST_F(SettingsWindow, ThreeBetPotWritesPotAndStack) {
    ASSERT_TRUE(ui.click("Single-raised pot (SRP, ~5.5 bb)"));
    click_combo_entry(1);  // "3bet pot (~19 bb)"
    frames(1);
    EXPECT_EQ(app.spot.pot_type, PotType::ThreeBetPot);
    // Choosing the 3bet pot writes both the pot and the effective stack.
    EXPECT_EQ(app.spot.pot, "1900");
    EXPECT_EQ(app.spot.effective_stack, "9100");
}

TEST_F(SettingsWindow, PresetsLoadBothSidesAndOfferThePushRange) {
    close_section("🎯  Paramètres du spot");
    ASSERT_TRUE(ui.click("⟳ Charger OOP + IP d'un coup"));
    EXPECT_EQ(app.spot.oop, *preset_range(TableFormat::SixMax, Position::Co, PresetChartKind::OpenRaiseChart));
    EXPECT_EQ(app.spot.ip, *preset_range(TableFormat::SixMax, Position::Btn, PresetChartKind::OpenRaiseChart));
    EXPECT_FALSE(ui.find_text("💥"));

    // 6000 divided by the 400 big blind gives 15 BB, which is short enough for the push offer.
    app.spot.effective_stack = "6000";  // 15 BB at 200/400 ante 50
    frames(2);
    EXPECT_TRUE(ui.find_text("💥 Stack short (15 BB) — push/fold pertinent"));
    ASSERT_TRUE(ui.click("💥 Push range CO (15BB)"));
    EXPECT_EQ(app.spot.oop, *pushfold_jam_range(15, Position::Co));

    app.spot.oop_position = Position::Bb;
    frames(2);
    EXPECT_TRUE(ui.find_text("(pas de push range tabulée pour BB)"));
    // 7200 / 400 gives 18 BB, and the push offer is gone.
    app.spot.effective_stack = "7200";  // 18 BB
    app.spot.oop_position = Position::Co;
    app.spot.preflop_chart_tab = PresetChartKind::BbDefenseChart;
    frames(2);
    EXPECT_FALSE(ui.find_text("💥"));
    EXPECT_TRUE(ui.find_text("⚠ 6-max CO BB défense vs steal non défini"));
}

// The native dialogs replaced by answers given here.
struct Answers {
    // An empty answer stands for the user cancelling that dialog.
    std::optional<fs::path> save, open;
    FileDialogs install() {
        FileDialogs d;
        d.choose_save_path = [this](const FileChoice&) { return save; };
        d.choose_open_path = [this](const FileChoice&) { return open; };
        // Any replacement is confirmed without asking.
        d.confirm_replace = [](std::span<const fs::path>) { return true; };
        spot_file_dialogs() = d;
        return d;
    }
};

TEST_F(SettingsWindow, SaveAndLoadThroughTheFileRow) {
    ScratchDir dir;
    Answers user;
    user.install();
    close_section("🎯  Paramètres du spot");
    close_section("🃏  Ranges pré-définies (6-max)");

    // The ".spot" extension is added to the chosen name, as the status line checked below shows.
    user.save = dir.path() / "essai";
    app.spot.mode = Mode::Preflop;
    app.spot.board.clear();
    ASSERT_TRUE(ui.click("💾  Sauver"));
    frames(1);
    const std::string saved = "✅ Sauvé : " + (dir.path() / "essai.spot").string();
    EXPECT_EQ(app.status_line.text, saved);
    EXPECT_TRUE(ui.find_text("✅ Sauvé :"));

    {
        // A file whose mode is unknown is rejected, and the spot keeps its Preflop mode.
        std::ofstream(dir.path() / "bad.spot") << "# torvanel spot v1\nmode = omaha\n";
    }
    user.open = dir.path() / "bad.spot";
    ASSERT_TRUE(ui.click("📂  Charger"));
    frames(1);
    EXPECT_TRUE(ui.find_text("❌ Format invalide : Mode inconnu : omaha"));
    EXPECT_EQ(app.spot.mode, Mode::Preflop);

    // These edits come after the save, so a successful load must undo them.
    app.spot.seats[0].stack = "1";
    app.spot.opponent2_range = "JJ";
    user.open = dir.path() / "essai.spot";
    ASSERT_TRUE(ui.click("📂  Charger"));
    frames(1);
    EXPECT_EQ(app.spot.seats[0].stack, "10000");
    EXPECT_EQ(app.spot.opponent2_range, "");
    EXPECT_FALSE(app.analysis_busy);  // a Préflop spot starts nothing
    EXPECT_TRUE(ui.find_text("📂 Chargé :"));

    ASSERT_TRUE(ui.click("📚  Scénarios"));
    EXPECT_TRUE(app.scenario_library_open);
}

TEST_F(SettingsWindow, HistoryRowRestoresItsSpot) {
    // The history row is drawn only once the history holds an entry. Its label carries the count.
    EXPECT_FALSE(ui.find_text("🕘 Historique"));
    HistoryEntry entry;
    entry.settings = default_spot_settings();
    entry.settings.pot = "250";
    entry.label = "River · EV +1.0/+2.0";
    entry.time = "12:34:56";
    app.history.push_back(entry);
    frames(1);
    close_section("🎯  Paramètres du spot");
    close_section("🃏  Ranges pré-définies (6-max)");
    ASSERT_TRUE(ui.click("🕘 Historique (1)"));
    frames(1);
    EXPECT_TRUE(ui.find_text("[12:34:56]"));
    ASSERT_TRUE(ui.click("⟲ River · EV +1.0/+2.0"));
    EXPECT_EQ(app.spot.pot, "250");
    // Restoring a valid River spot starts an analysis, which is awaited here rather than left to
    // TearDown.
    EXPECT_TRUE(app.analysis_busy);  // a valid spot is analysed again
    wait_for_analysis();
}

}  // namespace
}  // namespace kestavo
