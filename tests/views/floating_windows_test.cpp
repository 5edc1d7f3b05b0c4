// The floating windows in the smallest program window: each stays inside
// it, so its lower buttons and its resize grip can be reached.
#include <imgui.h>
#include <imgui_internal.h>

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace kestavo::testing
