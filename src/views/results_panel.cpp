#include "views/results_panel.h"

#include <imgui.h>

#include "ui/emoji.h"
#include "ui/widgets.h"

namespace kestavo {

namespace {

// Places the next item of width `w` in the middle of the available width.
void centre_next(float w) {
    const float avail = ImGui::GetContentRegionAvail().x;
    if (avail > w) ImGui::SetCursorPosX(ImGui::GetCursorPosX() + (avail - w) * 0.5f);
}

void show_report_placeholder(const AnalysisReport& report) {
    text_heading(report.title, UiPalette::accent_teal);
    text(history_label(report), UiPalette::text_muted);
    vspace(8);
    text("Pas encore disponible dans cette version.", UiPalette::text_dim);
}

}  // namespace

void show_progress_row() {
    vspace(40);
    const float spinner_w = ImGui::GetTextLineHeight();
    centre_next(spinner_w);
    spinner();
    vspace(8);
    centre_next(text_size("Calcul en cours…", kHeadingPt).x);
    text_heading("Calcul en cours…", UiPalette::accent_teal);
}

void show_results_empty_hint() {
    vspace(40);
    constexpr std::string_view hint =
        "Choisis ton board et tes ranges dans la barre du haut, puis clique RÉSOUDRE (ou laisse l'auto-solve faire).";
    ImGui::PushFont(heading_font());
    ImGui::PushStyleColor(ImGuiCol_Text, im_vec4(UiPalette::text_muted));
    const float w = std::min(ImGui::GetContentRegionAvail().x, ImGui::CalcTextSize(ui_text(hint)).x);
    centre_next(w);
    ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + w);
    ImGui::TextUnformatted(ui_text(hint));
    ImGui::PopTextWrapPos();
    ImGui::PopStyleColor();
    ImGui::PopFont();
}

void show_error_view(std::string_view message) {
    text_heading("Erreur", UiPalette::status_error);
    text_wrapped(message, kBodyPt, UiPalette::text_bright);
    vspace(8);
    text("Vérifie le format des cartes et des ranges (icône Aide en haut).", UiPalette::text_muted);
}

void show_results_panel(AppState& app) {
    vspace(8);
    if (app.spot.mode == Mode::Preflop) {
        text("Pas encore disponible dans cette version.", UiPalette::text_dim);
        return;
    }
    if (!app.current_result) {
        if (app.analysis_busy) {
            show_progress_row();
        } else {
            show_results_empty_hint();
        }
        return;
    }
    if (!*app.current_result) {
        show_error_view(app.current_result->error());
        return;
    }
    show_report_placeholder(**app.current_result);
}

void show_results_body(AppState& app) { show_results_panel(app); }

void show_central_scroll_area(AppState& app) {
    ImGui::BeginChild("##results_scroll", ImVec2(0, 0), false);
    show_results_body(app);
    ImGui::EndChild();
}

}  // namespace kestavo
