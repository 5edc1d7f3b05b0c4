// The ICM calculator in the real window, driven like a user: opened from
// the toolbar, a push chart generated, two short stacks typed in and both
// Nash equilibria computed.
#include <X11/keysym.h>
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include "real_app.h"
#include "ui/emoji.h"
#include "views/icm_calculator.h"

namespace kestavo::testing {
namespace {

const ImGuiWindow* calculator() { return ImGui::FindWindowByName(ui_text(kIcmTitle)); }

ImVec2 calculator_centre() {
    const ImGuiWindow* w = calculator();
    return w ? ImVec2(w->Pos.x + w->Size.x * 0.5f, w->Pos.y + w->Size.y * 0.5f) : ImVec2(800, 450);
}

// The mouse wheel over the calculator; positive notches scroll down.
void turn(RealApp& app, int notches) { app.scroll_at(calculator_centre(), notches); }

// Scrolls down (or up) until `label` is drawn inside the window.
bool bring_into_view(RealApp& app, std::string_view label, int direction = 1) {
    for (int i = 0; i < 30; ++i) {
        const auto r = app.find_text(label);
        const ImGuiWindow* w = calculator();
        if (r && w && r->min.y > w->Pos.y + 40 && r->max.y < w->Pos.y + w->Size.y - 4) return true;
        turn(app, direction * 4);
    }
    return false;
}

// Scrolls until `label`, now above the view, stands in the upper part of the
// window.
bool bring_near_top(RealApp& app, std::string_view label) {
    for (int i = 0; i < 60; ++i) {
        const auto r = app.find_text(label);
        const ImGuiWindow* w = calculator();
        if (!w) return false;
        const float top = w->Pos.y + 40;
        if (r && r->min.y >= top && r->min.y < top + 120) return true;
        turn(app, !r ? -4 : (r->min.y < top ? -1 : 1));
    }
    return false;
}

void to_top(RealApp& app) { turn(app, -80); }

// Replaces the text of the first field showing `old_text` with `typed`.
void retype_field(RealApp& app, std::string_view old_text, std::string_view typed) {
    ASSERT_TRUE(app.click(old_text));
    app.press_key(XK_End);
    app.tap(XK_BackSpace, static_cast<int>(old_text.size()));
    app.type(typed);
    app.press_key(XK_Return);
}

TEST(RealWindowIcmCalculator, VerdictChartAndBothNashEquilibria) {
    RealApp app;
    app.state().auto_solve = false;

    ASSERT_TRUE(app.click("🏆"));
    ASSERT_TRUE(app.wait_for_text(kIcmTitle));
    EXPECT_TRUE(app.state().icm_open);
    EXPECT_EQ(app.state().icm_calc.player_stacks, (std::vector<std::string>{"10000", "10000"}));
    ASSERT_TRUE(bring_into_view(app, "✅ JAM (+EV ICM)"));
    EXPECT_TRUE(app.shows("+770"));

    ASSERT_TRUE(bring_into_view(app, "Générer"));
    ASSERT_TRUE(app.click("Générer"));
    ASSERT_TRUE(app.state().icm_calc.push_chart);
    ASSERT_TRUE(bring_into_view(app, push_chart_count_line(*app.state().icm_calc.push_chart)));
    turn(app, 2);
    app.screenshot("icm_calculator");

    // Two stacks of 10 big blinds.
    to_top(app);
    retype_field(app, "10000", "10");
    retype_field(app, "10000", "10");
    EXPECT_EQ(app.state().icm_calc.player_stacks, (std::vector<std::string>{"10", "10"}));
    ASSERT_TRUE(bring_into_view(app, "Solver Nash"));
    ASSERT_TRUE(app.click("Solver Nash"));
    // The first solve of the run builds its equity table: time to see the
    // progress line under the button.
    EXPECT_TRUE(app.state().nash_headsup_busy) << app.state().status_line.text.value_or("(no status)");
    EXPECT_TRUE(bring_into_view(app, "⏳ Calcul de l'équilibre… (quelques secondes)"));
    ASSERT_TRUE(app.run_until([&] { return !app.state().nash_headsup_busy; }, std::chrono::seconds(60)));
    ASSERT_TRUE(app.state().nash_headsup_result);
    EXPECT_TRUE(app.state().nash_headsup_result->converged);
    ASSERT_TRUE(bring_into_view(app, headsup_summary_line(*app.state().nash_headsup_result)));
    EXPECT_TRUE(bring_into_view(app, "SB — Range de JAM"));
    ASSERT_TRUE(bring_into_view(app, "BB — Range de CALL (face au jam)"));
    ASSERT_TRUE(bring_near_top(app, "🧮 Nash push/fold (heads-up ICM)"));
    app.screenshot("icm_nash_headsup");

    // A third player of 15 big blinds, 1.5 in the pot: the multi-way section.
    to_top(app);
    ASSERT_TRUE(app.click("+ Joueur"));
    retype_field(app, "1000", "15");
    retype_field(app, "1500", "1.5");
    EXPECT_EQ(app.state().icm_calc.player_stacks, (std::vector<std::string>{"10", "10", "15"}));
    EXPECT_EQ(app.state().icm_calc.dead_money, "1.5");
    ASSERT_TRUE(bring_into_view(app, "Solver Nash multi-way"));
    EXPECT_TRUE(app.shows("J1 (Hero)"));
    ASSERT_TRUE(app.click("Solver Nash multi-way"));
    ASSERT_TRUE(app.run_until([&] { return !app.state().nash_multiway_busy; }, std::chrono::seconds(120)));
    ASSERT_TRUE(app.state().nash_multiway_result);
    EXPECT_FALSE(app.state().status_line.text);
    ASSERT_TRUE(bring_into_view(app, "J3 — Range de CALL (face au jam)"));
    ASSERT_TRUE(bring_near_top(app, "🧮 Nash push/fold MULTI-WAY (ICM)"));
    EXPECT_TRUE(app.shows(multiway_summary_line(0, *app.state().nash_multiway_result)));
    EXPECT_TRUE(app.shows("Hero (J1) — Range de JAM"));
    app.screenshot("icm_nash_multiway");

    // Escape closes the calculator; its results stay.
    app.press_key(XK_Escape);
    EXPECT_FALSE(app.state().icm_open);
    EXPECT_TRUE(app.state().nash_multiway_result);
}

}  // namespace
}  // namespace kestavo::testing
