// The floating windows in the smallest program window: each stays inside
// it, so its lower buttons and its resize grip can be reached.
#include <imgui.h>
#include <imgui_internal.h>

#include <gtest/gtest.h>

#include "app/training.h"
#include "harness.h"
#include "ui/emoji.h"
#include "views/main_window.h"

namespace kestavo::testing {
namespace {

TEST(FloatingWindows, StayInsideTheSmallestProgramWindow) {
    HeadlessUi ui(ImVec2(900, 540));
    AppState state;
    state.auto_solve = false;
    state.settings_open = true;
    state.tournament_open = true;
    state.scenario_library_open = true;
    state.help_section = 0;
    ui.set_body([&](FrameContext& ctx) { update_frame(state, ctx); });
    for (int i = 0; i < 4; ++i) ui.frame();
    for (std::string_view title : {kSettingsTitle, kTournamentTitle, kLibraryTitle, kHelpTitle}) {
        const ImGuiWindow* w = ImGui::FindWindowByName(ui_text(title));
        ASSERT_NE(w, nullptr) << title;
        EXPECT_GE(w->Pos.x, 0.0f) << title;
        EXPECT_GE(w->Pos.y, 0.0f) << title;
        EXPECT_LE(w->Pos.x + w->Size.x, 900.0f) << title;
        EXPECT_LE(w->Pos.y + w->Size.y, 540.0f) << title;
    }

    // The tournament window scrolled to its end offers its Apply button.
    state.settings_open = false;
    state.scenario_library_open = false;
    state.help_section.reset();
    ui.frame();
    const ImGuiWindow* t = ImGui::FindWindowByName(ui_text(kTournamentTitle));
    ASSERT_NE(t, nullptr);
    ImGuiIO& io = ImGui::GetIO();
    io.MousePos = ImVec2(t->Pos.x + t->Size.x * 0.5f, t->Pos.y + t->Size.y * 0.5f);
    for (int i = 0; i < 10; ++i) {
        io.MouseWheel = -5.0f;
        ui.frame();
    }
    ui.frame();
    ASSERT_TRUE(ui.click("✓  Appliquer au spot"));
    EXPECT_EQ(state.spot.pot, "2200");
}

// A press on `from`, the pointer moved to `to` over a few frames, released.
void drag(HeadlessUi& ui, ImVec2 from, ImVec2 to) {
    ImGuiIO& io = ImGui::GetIO();
    io.MousePos = from;
    ui.frame();
    io.MouseDown[0] = true;
    ui.frame();
    for (int i = 1; i <= 4; ++i) {
        io.MousePos = ImVec2(from.x + (to.x - from.x) * i / 4.0f, from.y + (to.y - from.y) * i / 4.0f);
        ui.frame();
    }
    io.MouseDown[0] = false;
    ui.frame();
}

// The training window follows its contents until the user sizes it by its
// corner; then it keeps that size and its contents scroll.
TEST(FloatingWindows, TheTrainingWindowIsResizedByHand) {
    HeadlessUi ui(ImVec2(1280, 900));
    AppState state;
    state.auto_solve = false;
    start_training(state, Rng::from_seed(3));
    ui.set_body([&](FrameContext& ctx) { update_frame(state, ctx); });
    for (int i = 0; i < 4; ++i) ui.frame();
    ImGuiWindow* w = ImGui::FindWindowByName(ui_text(kTrainingTitle));
    ASSERT_NE(w, nullptr);
    const ImVec2 fitted = w->Size;
    EXPECT_FALSE(w->ScrollbarY);
    EXPECT_GE(fitted.y, w->ContentSize.y);

    // The bottom-right corner taken 160 pixels up and 60 to the right.
    const ImVec2 corner(w->Pos.x + w->Size.x - 3, w->Pos.y + w->Size.y - 3);
    drag(ui, corner, ImVec2(corner.x + 60, corner.y - 160));
    for (int i = 0; i < 3; ++i) ui.frame();
    EXPECT_NEAR(w->Size.x, fitted.x + 60, 1.0f);
    EXPECT_NEAR(w->Size.y, fitted.y - 160, 1.0f);
    EXPECT_TRUE(w->ScrollbarY);
    // Its lower buttons are reached by scrolling.
    ImGuiIO& io = ImGui::GetIO();
    io.MousePos = ImVec2(w->Pos.x + w->Size.x * 0.5f, w->Pos.y + w->Size.y * 0.5f);
    for (int i = 0; i < 6; ++i) {
        io.MouseWheel = -5.0f;
        ui.frame();
    }
    EXPECT_GT(w->Scroll.y, 0.0f);

    // Taller than its contents by hand too.
    const ImVec2 corner2(w->Pos.x + w->Size.x - 3, w->Pos.y + w->Size.y - 3);
    drag(ui, corner2, ImVec2(corner2.x, corner2.y + 300));
    for (int i = 0; i < 3; ++i) ui.frame();
    EXPECT_NEAR(w->Size.y, fitted.y + 140, 1.0f);
    EXPECT_FALSE(w->ScrollbarY);
}

}  // namespace
}  // namespace kestavo::testing
