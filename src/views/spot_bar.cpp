#include "views/spot_bar.h"

#include <imgui.h>

#include "app/analysis_job.h"
#include "ui/emoji.h"
#include "ui/widgets.h"

namespace kestavo {

void show_solve_card(AppState& app) {
    ImGui::BeginGroup();
    if (app.spot.mode == Mode::Preflop) {
        text("↻ live", 11.0f, false, UiPalette::text_dim);
        tooltip_on_hover("Le verdict se met à jour automatiquement (main, position, tapis).");
        ImGui::EndGroup();
        return;
    }
    const std::string_view label = app.analysis_busy            ? "…"
                                   : app.spot.mode == Mode::Assistant ? "ANALYSER"
                                                                      : "RÉSOUDRE";
    // No check of the inputs here: an invalid spot comes back as the job's
    // error text, which says what is wrong.
    if (strong_button(label, ImVec2(128, 32), !app.analysis_busy, UiPalette::action_fill)) start_analysis_job(app);
    if (app.analysis_busy) {
        ImGui::SameLine();
        spinner();
    }
    if (ImGui::Selectable(ui_text("Auto"), app.auto_solve, 0, ImVec2(text_size("Auto", kBodyPt).x, 0))) {
        app.auto_solve = !app.auto_solve;
    }
    tooltip_on_hover("Recalcule automatiquement quand tu changes le spot");
    ImGui::EndGroup();
}

void show_spot_bar(bool assistant, bool preflop, AppState& app) {
    (void)assistant;
    (void)preflop;
    show_solve_card(app);
}

void show_spot_bar_panel(AppState& app) {
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, px(8, 6));
    show_spot_bar(app.spot.mode == Mode::Assistant, app.spot.mode == Mode::Preflop, app);
    ImGui::PopStyleVar();
}

}  // namespace kestavo
