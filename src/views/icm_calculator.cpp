#include "views/icm_calculator.h"

#include <imgui.h>

#include "ui/emoji.h"
#include "views/placeholder.h"
#include "views/toolbar_actions.h"

namespace kestavo {

void open_icm_from_toolbar(AppState& app) { app.icm_open = true; }

void show_icm_calculator_window(AppState& app) {
    bool open = true;
    ImGui::SetNextWindowSize(ImVec2(px(460), 0), ImGuiCond_FirstUseEver);
    if (ImGui::Begin(ui_text("🏆  Calculateur ICM"), &open, ImGuiWindowFlags_NoSavedSettings)) show_not_yet_available();
    ImGui::End();
    if (!open) app.icm_open = false;
}

}  // namespace kestavo
