// The tournament configuration, the preflop sequence window and the scenario
// library in the program's window, driven through real input.
#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <imgui.h>
#include <imgui_internal.h>

#include "app/folders.h"
#include "app/tournament_config.h"
#include "real_app.h"
#include "scratch.h"
#include "ui/emoji.h"
#include "views/main_window.h"

namespace kestavo::testing {
namespace {

// A click halfway down between two texts, a little right of the first one's
// left edge: the button under the per-seat form, whose label is also the
// form's title.
bool click_between(RealApp& app, std::string_view above, std::string_view below) {
    return app.click(
        [&]() -> std::optional<Rect> {
            const auto a = app.find_text(above), b = app.find_text(below);
            if (!a || !b) return std::nullopt;
            return around(ImVec2(a->min.x + 4, (a->max.y + b->min.y) * 0.5f));
        },
        above);
}

// The mouse wheel turned down over a point, as a user scrolls a window.
void scroll_down(RealApp& app, ImVec2 over, int notches) { app.scroll_at(over, notches); }

// The scenario library opened as a user opens it: ⚙, then the button under
// the spot inputs, scrolled to.
void open_library_from_settings(RealApp& app) {
    ASSERT_TRUE(app.click("⚙"));
    ASSERT_TRUE(app.wait_for_text(kSettingsTitle));
    const auto settings = app.find_text(kSettingsTitle);
    ASSERT_TRUE(settings);
    scroll_down(app, ImVec2(settings->min.x + 40, settings->max.y + 200), 30);
    ASSERT_TRUE(app.click("📚  Scénarios"));
    ASSERT_TRUE(app.wait_for_text("Polarized river — équilibre Nash analytique"));
}

TEST(RealWindowTournament, ConfigAppliesThePreflopSpotAndOpensTheSequence) {
    RealApp app;
    ASSERT_TRUE(app.click("🎲"));
    ASSERT_TRUE(app.wait_for_text("MTT · 6-max · niveau 200/400 ante 50 · stack 10000"));
    EXPECT_TRUE(app.shows("2200 (5.5 BB)"));
    app.screenshot("tournament_config");

    ASSERT_TRUE(app.click("✓  Appliquer au spot"));
    ASSERT_TRUE(app.run_until([&] { return app.state().spot.pot == "2200"; }));
    EXPECT_EQ(app.state().status_line.text, "📜 Pot 2200 chips / stack eff. 9000 chips appliqués · Hero = IP");
    EXPECT_EQ(app.state().spot.effective_stack, "9000");
    EXPECT_TRUE(app.state().tournament_open);
    // The spot bar's POT field, under its title, shows the applied pot (the
    // topmost "POT": the results' tile has one too).
    app.draw();
    std::optional<Rect> pot_title;
    for (const Rect& r : find_all_drawn_text("POT")) {
        if (!pot_title || r.min.y < pot_title->min.y) pot_title = r;
    }
    ASSERT_TRUE(pot_title);
    bool pot_shown = false;
    for (const Rect& r : find_all_drawn_text("2200")) {
        pot_shown |= r.min.y > pot_title->max.y && r.min.y < pot_title->max.y + 40 && r.min.x >= pot_title->min.x - 8 &&
                     r.min.x < pot_title->min.x + 60;
    }
    EXPECT_TRUE(pot_shown);

    ASSERT_TRUE(app.click("🔓 Modifier"));
    ASSERT_TRUE(app.wait_for_text("🎲 Configuration du tournoi"));
    app.screenshot("tournament_config_unlocked");
    ASSERT_TRUE(app.click("🔒  Verrouiller la config"));
    ASSERT_TRUE(app.wait_for_text("MTT · 6-max · niveau 200/400 ante 50 · stack 10000"));
    EXPECT_EQ(app.state().status_line.text, "🔒 Config tournoi verrouillée. Tu peux passer aux spots.");

    // The Assistant shows the multi-way card under Apply.
    ASSERT_TRUE(app.click("⭐ Assistant"));
    const auto pot = app.settled("Pot");
    ASSERT_TRUE(pot);
    scroll_down(app, pot->min, 10);
    ASSERT_TRUE(app.wait_for_text("🎲  Mon équité multi-way"));
    ASSERT_TRUE(app.wait_for_text("Équité"));
    EXPECT_TRUE(app.shows("vs 1 adv. · "));
    app.screenshot("tournament_config_assistant");

    ASSERT_TRUE(click_between(app, "BB", "Pot"));
    ASSERT_TRUE(app.wait_for_text("Décris la séquence d'actions préflop"));
    EXPECT_TRUE(app.state().sequence_open);
    EXPECT_TRUE(app.shows("🎯 Pot postflop : 2200 chips (5.5 BB)"));
    // The window sizes itself to its rows over its first frames.
    ASSERT_TRUE(app.settled([] {
        const ImGuiWindow* w = ImGui::FindWindowByName(ui_text(kSequenceTitle));
        return w && w->Active ? std::optional(Rect{w->Pos, ImVec2(w->Pos.x + w->Size.x, w->Pos.y + w->Size.y)})
                              : std::nullopt;
    }));
    app.screenshot("preflop_sequence");
    // The tournament window keeps one row per seat: the new UTG open
    // replaces UTG's fold.
    ASSERT_TRUE(app.click("+ Ajouter action"));
    ASSERT_TRUE(app.run_until([&] { return app.state().spot.preflop_sequence[0].action == PreflopAction::OpenRaise; }));
    EXPECT_EQ(app.state().spot.preflop_sequence.size(), 6u);
    ASSERT_TRUE(app.click("Annuler"));
    ASSERT_TRUE(app.wait_until_gone("Décris la séquence d'actions préflop"));
}

// A short-stack built-in is an Assistant spot without a board: loading it
// replaces the default River's matrices with its own preflop verdict.
TEST(RealWindowScenarioLibrary, TheShortStackPushLoadsAndShowsItsOwnPreflopReport) {
    RealApp app;
    ASSERT_TRUE(app.wait_for_text("River — GTO", 20s));
    ASSERT_NO_FATAL_FAILURE(open_library_from_settings(app));
    constexpr std::string_view kPush = "Push 10bb BTN vs BB call wide";
    const auto intro = app.find_text("Polarized river — équilibre Nash analytique");
    for (int i = 0; i < 6 && !app.shows(kPush); ++i) scroll_down(app, ImVec2(intro->min.x, intro->max.y + 100), 3);
    // The row's button stands on the title's line, right-aligned.
    ASSERT_TRUE(app.click(
        [&]() -> std::optional<Rect> {
            const auto title = app.find_text(kPush);
            const auto load = app.find_text("▶ Charger");
            if (!title || !load) return std::nullopt;
            return around(ImVec2(load->center().x, title->center().y));
        },
        kPush));
    ASSERT_TRUE(app.run_until([&] { return !app.state().scenario_library_open; }));
    EXPECT_EQ(app.state().spot.mode, Mode::Assistant);
    EXPECT_EQ(app.state().spot.board, "");
    ASSERT_TRUE(app.wait_for_text("📝 Pourquoi cette recommandation ?", 20s));
    ASSERT_TRUE(app.run_until([&] { return !app.state().analysis_busy; }, 20s));
    EXPECT_FALSE(app.shows("River — GTO"));
    EXPECT_TRUE(app.shows("AhTh"));
    EXPECT_TRUE(app.shows("Préflop — "));
    EXPECT_FALSE(app.shows(kPush));  // the load message went with the start
    // The settings window stands over the report: closed for the picture.
    ASSERT_TRUE(app.click("⚙"));
    ASSERT_TRUE(app.wait_until_gone(kSettingsTitle));
    app.move_to(ImVec2(900, 700));
    app.screenshot("scenario_push10bb");
}

TEST(RealWindowScenarioLibrary, LoadsABuiltinSavesAndDeletesAPersonalScenario) {
    RealApp app;
    app.state().auto_solve = false;
    ASSERT_NO_FATAL_FAILURE(open_library_from_settings(app));
    // The folder's whole path, however long the home folder's is.
    const std::string folder = (app.home() / "torvanel" / "scenarios").string();
    EXPECT_TRUE(find_whole_wrapped_text("💡 Astuce : sauve tes propres scénarios dans " + folder));
    app.screenshot("scenario_library");

    // With no personal scenario the first load button is the first built-in's.
    ASSERT_TRUE(app.click("▶ Charger"));
    ASSERT_TRUE(app.wait_until_gone("Polarized river — équilibre Nash analytique"));
    EXPECT_FALSE(app.state().scenario_library_open);
    EXPECT_EQ(app.state().spot.oop, "AA,5h6h,5d6d,5c6c,5s6s");
    ASSERT_TRUE(app.wait_for_text("River — GTO", 20s));

    // Reopened from the settings window, which stayed open.
    ASSERT_TRUE(app.click("📚  Scénarios"));
    ASSERT_TRUE(app.click("💾  Sauver le spot courant comme scénario"));
    ASSERT_TRUE(app.wait_for_text("Entre un nom (sera le nom de fichier .spot) :"));
    app.type("Polarise maison");
    ASSERT_TRUE(app.wait_for_text("Polarise maison"));
    app.screenshot("scenario_name");
    ASSERT_TRUE(app.click("✓ Sauver"));
    ASSERT_TRUE(app.wait_for_text("📁 Mes scénarios"));
    EXPECT_TRUE(app.shows("Polarise maison.spot"));
    EXPECT_EQ(app.state().status_line.text, "📁 Scénario 'Polarise maison' sauvé");
    EXPECT_TRUE(find_whole_wrapped_text("Dossier : " + folder));
    app.screenshot("scenario_library_personal");

    ASSERT_TRUE(app.click("🗑"));
    ASSERT_TRUE(app.wait_until_gone("📁 Mes scénarios"));
    EXPECT_TRUE(app.state().personal_scenarios.empty());
    EXPECT_TRUE(app.shows("💡 Astuce : sauve tes propres scénarios dans"));
}

// A per-user folder the program must not use (a link at its name in the
// shared temporary folder): the start-up status line says why, but the
// start-up analysis soon replaces it. The library says it again where it
// would say where to save.
TEST(RealWindowScenarioLibrary, ARefusedPerUserFolderIsSaidInPlaceOfTheHint) {
    SharedTemporaryHome shared;
    const std::string refusal = "❌ " + shared.put_link_at_folder_name();
    RealApp app(RealAppOptions{.private_home = false});
    ASSERT_TRUE(app.wait_for_text("River — GTO", 20s));
    ASSERT_NE(app.state().status_line.text, refusal);
    ASSERT_FALSE(find_drawn_wrapped_text(refusal));
    ASSERT_NO_FATAL_FAILURE(open_library_from_settings(app));
    EXPECT_TRUE(find_drawn_wrapped_text(refusal));
    EXPECT_FALSE(app.shows("💡 Astuce"));
    app.screenshot("scenario_library_refused");
}

// Whether `text` is drawn, wrapped or not, below `top` and above `bottom`
// and not left of `left`: in that window's page, not in another window's
// copy (the settings window repeats the status line). Left edges are those
// of the glyphs' ink, which may start a pixel or two before the pen (a T or
// a j opening a line): a few pixels of slack.
bool drawn_between(const RealApp& app, std::string_view text, std::string_view left, std::string_view top,
                   std::string_view bottom) {
    const auto l = app.find_text(left), t = app.find_text(top), b = app.find_text(bottom);
    if (!l || !t || !b) return false;
    for (const Rect& r : find_all_drawn_wrapped_text(text)) {
        if (r.min.x >= l->min.x - 4 && r.min.y > t->max.y && r.max.y < b->min.y) return true;
    }
    return false;
}

// The per-user folder, usable at start-up, replaced by a link during the
// run: the library, which asks for its folder every frame, finds it; the
// status line says why, the library says it in place of the scenarios it
// listed, and the cache page says it too. Nothing goes behind the link.
TEST(RealWindowScenarioLibrary, AFolderReplacedByALinkDuringTheRunIsSaidWhereItIsFelt) {
    SharedTemporaryHome shared;
    RealApp app(RealAppOptions{.private_home = false});
    ASSERT_TRUE(app.wait_for_text("River — GTO", 20s));
    app.state().auto_solve = false;
    put(scenarios_dir() / "mien.spot", "mode = river\n");
    app.state().personal_scenarios = list_scenario_files();
    ASSERT_NO_FATAL_FAILURE(open_library_from_settings(app));
    ASSERT_TRUE(app.wait_for_text("📁 Mes scénarios"));

    std::filesystem::remove_all(shared.torvanel());
    const std::string refusal = "❌ " + shared.put_link_at_folder_name();
    EXPECT_TRUE(app.run_until([&] {
        return !app.shows("📁 Mes scénarios") &&
               drawn_between(app, refusal, "Click sur un scénario pour le charger.",
                             "Sauver le spot courant comme scénario", "Études de spots");
    }));
    EXPECT_EQ(app.state().status_line.text, refusal);
    EXPECT_FALSE(app.shows("💡 Astuce"));
    app.screenshot("scenario_library_refused_during_run");

    ASSERT_TRUE(app.click("❓"));
    ASSERT_TRUE(app.wait_for_text(kHelpTitle));
    ASSERT_TRUE(app.click("État du cache"));
    ASSERT_TRUE(app.wait_for_text("HITS CACHE"));
    EXPECT_TRUE(app.run_until(
        [&] { return drawn_between(app, refusal, "Dossier de cache :", "Dossier de cache :", "Vider le cache"); }));
    app.screenshot("help_cache_refused_during_run");
    EXPECT_TRUE(std::filesystem::is_empty(shared.temp.path() / "ailleurs"));
}

}  // namespace
}  // namespace kestavo::testing
