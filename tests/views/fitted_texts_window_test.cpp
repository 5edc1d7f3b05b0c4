// Texts that must fit where they stand, seen in the program's window: the
// settings' help sections, the spot bar's blind level and status line, and
// the preflop sequence window of a 9-max table.
#include <X11/keysym.h>
#include <fmt/format.h>
#include <gtest/gtest.h>
#include <imgui_internal.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/charts.h"
#include "real_app.h"
#include "ui/emoji.h"
#include "views/main_window.h"

namespace kestavo::testing {
namespace {

// The window's rectangle as drawn in the last frame.
std::optional<Rect> window_rect(std::string_view title) {
    const ImGuiWindow* w = ImGui::FindWindowByName(ui_text(title));
    if (w == nullptr || !w->Active) return std::nullopt;
    return Rect{w->Pos, ImVec2(w->Pos.x + w->Size.x, w->Pos.y + w->Size.y)};
}

TEST(RealWindowFittedTexts, BothSettingsHelpsWrapInsideTheWindow) {
    RealApp app;
    app.state().auto_solve = false;
    ASSERT_TRUE(app.click("⚙"));
    const auto settings = app.settled([] { return window_rect(kSettingsTitle); });
    ASSERT_TRUE(settings);
    const ImVec2 inside = settings->center();
    app.scroll_at(inside, 30);
    ASSERT_TRUE(app.click("Aide format des cartes"));
    app.scroll_at(inside, 30);
    ASSERT_TRUE(app.click("Aide modes"));
    // Scrolled to the end once the opened section has its height, which it
    // takes from the frames after the click.
    for (int i = 0; i < 2; ++i) {
        app.draw_frames(2);
        app.scroll_at(inside, 30);
    }
    app.move_to(ImVec2(900, 30));
    app.screenshot("settings_help_wrapped");

    // The ends of the two longest lines, each on the line it wrapped to,
    // drawn inside the window.
    for (std::string_view end : {"virgules.", "(CFR complet)."}) {
        const auto r = app.find_text(end);
        ASSERT_TRUE(r) << end;
        EXPECT_LE(r->max.x, settings->max.x) << end;
        EXPECT_GE(r->min.x, settings->min.x) << end;
    }
}

TEST(RealWindowFittedTexts, TheStatusOfAnExportKeepsTheResultsInPlace) {
    // What an export into "rapport.png" leaves on the status line, in program
    // windows whose bar leaves a wide room for it, and narrow ones where the
    // cards leave little on their last line.
    const std::string whole = "📷 Exporté : rapport_oop.png / rapport_ip.png / rapport.csv";
    struct Case {
        int width;
        Mode mode;
    };
    const Case cases[] = {{1600, Mode::River}, {1280, Mode::Assistant}, {1280, Mode::Flop}, {1100, Mode::River}};
    for (const Case& c : cases) {
        SCOPED_TRACE(fmt::format("{} px, {}", c.width, mode_variant_name(c.mode)));
        RealApp app(RealAppOptions{.width = c.width});
        ASSERT_TRUE(app.run_until([&] { return !app.state().analysis_busy; }, 20s));
        app.state().auto_solve = false;
        app.state().spot.mode = c.mode;
        app.move_to(ImVec2(static_cast<float>(c.width) * 0.5f, 30));
        // The bar places each item by its width in the frame before: a few
        // frames settle it.
        for (int i = 0; i < 3; ++i) app.draw();
        // The BLINDS field shows the whole default level.
        EXPECT_TRUE(app.shows("200/400 ante 50"));
        const auto before = window_rect("##central_panel");
        ASSERT_TRUE(before);

        app.state().status_line = StatusLine{whole, kStatusOkColour};
        for (int i = 0; i < 3; ++i) app.draw();

        // Nothing under the bar moved; the status stands on the cards' line.
        const auto after = window_rect("##central_panel");
        ASSERT_TRUE(after);
        EXPECT_EQ(after->min.y, before->min.y);
        // Its start: the results' export button also begins with the emoji.
        const auto status = app.find_text("📷 Exporté");
        ASSERT_TRUE(status);
        EXPECT_LT(status->max.y, after->min.y);

        // Its whole text shows under the pointer.
        app.move_to(status->center());
        EXPECT_TRUE(app.wait_for_text(whole));
        if (c.width == 1600) app.screenshot("status_after_export");
        if (c.mode == Mode::Assistant) app.screenshot("status_after_export_narrow");
    }
}

TEST(RealWindowFittedTexts, NineMaxSequenceRowsReadableAndAligned) {
    RealApp app;
    AppState& s = app.state();
    s.auto_solve = false;
    s.spot.table_format = TableFormat::NineMax;
    // One row per seat of the table, ten of them; the folded second seat
    // still holds the amount typed before its fold.
    const auto seats = table_format_seats(TableFormat::NineMax);
    ASSERT_EQ(seats.size(), 10u);
    s.spot.preflop_sequence.clear();
    for (const Position p : seats) s.spot.preflop_sequence.push_back({"", false, false, PreflopAction::Fold, p});
    s.spot.preflop_sequence[0] = {"2.5", false, false, PreflopAction::OpenRaise, seats[0]};
    s.spot.preflop_sequence[1].amount = "6.25";
    s.spot.preflop_sequence[7] = {"9", false, false, PreflopAction::ThreeBet, seats[7]};
    s.spot.preflop_sequence[9] = {"", true, false, PreflopAction::Call, seats[9]};
    s.sequence_open = true;
    app.draw();
    ASSERT_TRUE(app.wait_for_text("Décris la séquence d'actions préflop"));
    app.move_to(ImVec2(5, 890));
    // The window sizes itself to its rows over its first frames.
    ASSERT_TRUE(app.settled([] { return window_rect(kSequenceTitle); }));
    app.screenshot("preflop_sequence_9max");

    // Every seat's name whole in the position column, where the first
    // row's is (give or take the first letter's side bearing).
    const auto column = app.find_text(position_label(seats[0]));
    ASSERT_TRUE(column);
    for (const Position p : seats) {
        bool in_column = false;
        for (const Rect& r : find_all_drawn_text(position_label(p))) {
            in_column |= std::fabs(r.min.x - column->min.x) <= 2.0f;
        }
        EXPECT_TRUE(in_column) << position_label(p);
    }
    // Every row's delete button in one column, the tenth's too.
    const std::vector<Rect> bins = find_all_drawn_text("🗑");
    ASSERT_EQ(bins.size(), 10u);
    for (const Rect& r : bins) EXPECT_EQ(r.min.x, bins[0].min.x);
    // The folded row shows no amount.
    EXPECT_FALSE(app.shows("6.25"));
}

}  // namespace
}  // namespace kestavo::testing
