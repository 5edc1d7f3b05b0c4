/*
 * Lays out the settings window as a column of titled sections: spot inputs, range presets, exploit
 * profiles outside assistant mode, the solve button, the file buttons, the status line, history
 * and two help texts. Each section draws through its own view function and acts directly on
 * AppState; solve and file clicks start the job or the file action in the same frame. History only
 * appears once it holds an entry.
 */
#include "views/settings_window.h"

#include <imgui.h>

#include <algorithm>

#include "app/analysis_job.h"
#include "app/exploit_presets.h"
#include "app/settings_panel.h"
#include "app/spot_files.h"
#include "ui/emoji.h"
#include "ui/widgets.h"
#include "views/exploit_panel.h"
#include "views/file_buttons.h"
#include "views/history_panel.h"
#include "views/range_presets.h"
#include "views/setup_widgets.h"
#include "views/spot_inputs.h"

namespace kestavo {

namespace {

// The big solve button: heading size, strong, at least 280 × 40.
bool solve_button(std::string_view label, bool enabled) {
    // The font is pushed before measuring so CalcTextSize uses the heading size; the button takes
    // the larger of the 280×40 minimum and the text plus frame padding.
    ImGui::PushFont(font(kHeadingPt, true));
    const char* t = ui_text(label);
    // The true flag leaves any "##" suffix out of the measure.
    const ImVec2 ts = ImGui::CalcTextSize(t, nullptr, true);
    const ImVec2 pad = ImGui::GetStyle().FramePadding;
    const ImVec2 size(std::max(px(280), ts.x + pad.x * 2.0f), std::max(px(40), ts.y + pad.y * 2.0f));
    ImGui::BeginDisabled(!enabled);
    const bool clicked = ImGui::Button(t, size);
    ImGui::EndDisabled();
    ImGui::PopFont();
    // Also gated on enabled, so a click on the disabled button never counts.
    return clicked && enabled;
}

// Wrapped at the window's edge: the window is narrower than the longest lines.
void show_lines(std::span<const std::string_view> lines) {
    for (const std::string_view line : lines) text_wrapped(line, kBodyPt, UiPalette::text_bright);
}

}  // namespace

void show_input_format_help() { show_lines(input_format_help_lines()); }

void show_mode_help() { show_lines(mode_help_lines()); }

void show_spot_settings_panel(AppState& app) {
    // Assistant mode selects the form inside the spot inputs and drops the exploit section.
    const bool assistant = app.spot.mode == Mode::Assistant;
    vspace(8);
    text_heading("Paramètres", UiPalette::text_bright);
    vspace(4);
    spaced_separator(6);
    vspace(8);

    if (collapsing_section("🎯  Paramètres du spot", true, UiPalette::accent_teal)) show_spot_inputs(assistant, app);
    vspace(4);
    if (collapsing_section(presets_section_title(app.spot.table_format), true, UiPalette::accent_teal)) {
        show_range_presets(app.spot, assistant);
    }
    vspace(4);
    if (!assistant) {
        // Two sections, each with its own open state: the active one opens by
        // default so a profile's effect is in sight.
        const bool active = any_exploit_enabled(app.spot);
        if (collapsing_section(exploit_section_title(app.spot), active,
                               active ? UiPalette::warn_orange : UiPalette::accent_teal)) {
            show_exploit_panel(app.spot);
        }
        vspace(8);
    }

    // Disabled while an analysis runs, so no second job starts from here.
    if (solve_button(settings_solve_label(app.spot.mode, app.analysis_busy), !app.analysis_busy)) {
        // No pre-check: the job reports what is wrong with the spot.
        start_analysis_job(app);
    }

    vspace(8);
    const FileButtonClicks clicks = show_file_buttons();
    // Save and load each get their dialogs from spot_file_dialogs; only this frame's clicks are
    // acted on.
    if (clicks.save) save_spot_file(app, spot_file_dialogs());
    if (clicks.load) load_spot_file(app, spot_file_dialogs());
    // Only sets the flag that opens the scenario library.
    if (clicks.scenarios) app.scenario_library_open = true;

    if (app.status_line.text) {
        vspace(6);
        text_wrapped(*app.status_line.text, kSmallPt, app.status_line.colour);
    }

    if (!app.history.empty()) {
        vspace(12);
        ImGui::Separator();
        vspace(6);
        // Collapsed by default; the title carries the entry count.
        if (collapsing_section(history_section_title(app.history.size()), false, UiPalette::accent_teal)) {
            show_history_panel(app);
        }
    }

    vspace(16);
    ImGui::Separator();
    vspace(8);
    // A nullopt colour draws these two titles in the plain font.
    if (collapsing_section("Aide format des cartes", false, std::nullopt)) show_input_format_help();
    if (collapsing_section("Aide modes", false, std::nullopt)) show_mode_help();
}

void show_settings_window(AppState& app) { show_spot_settings_panel(app); }

}  // namespace kestavo
