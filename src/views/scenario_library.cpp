/*
 * Draws the scenario library window and the name dialog used to save the current spot. The window
 * lists the personal scenario files, each with load and delete buttons, followed by the built-in
 * scenarios grouped under their category headings. Every click only fills a field of LibraryReport
 * or ScenarioNameReport, and the caller carries out the load, delete or save. Rows measure their
 * buttons' widths so the buttons line up on the right while the label wraps in the width that is
 * left.
 */
#include "views/scenario_library.h"

#include <imgui.h>

#include <algorithm>

#include <fmt/format.h>

#include "app/folders.h"
#include "app/scenario_library.h"
#include "core/text.h"
#include "ui/emoji.h"
#include "ui/widgets.h"

namespace kestavo {

namespace {

constexpr Rgba kGold = rgb(255, 200, 100);
constexpr Rgba kWhite = rgb(255, 255, 255);
constexpr Rgba kPersonalFill = rgb(36, 32, 22);
constexpr float kRowMargin = 10;

// Small text wrapped within `width` pixels from the cursor.
void small_wrapped(std::string_view s, float width, Rgba colour) {
    // The wrap limit is an absolute x: the current cursor plus `width`.
    text_wrapped(s, kSmallPt, colour, ImGui::GetCursorPosX() + width);
}

// This is the width a strong button's label takes at the bold body size, plus its frame padding on
// both sides. It must match the size strong_button actually draws for the right-alignment to hold.
float strong_button_width(std::string_view label) {
    return text_size(label, kBodyPt, true).x + ImGui::GetStyle().FramePadding.x * 2.0f;
}

// The same measurement for plain buttons, at the button text size and not bold.
float plain_button_width(std::string_view label) {
    return text_size(label, kButtonPt).x + ImGui::GetStyle().FramePadding.x * 2.0f;
}

// A row as wide as the list: the label takes what the buttons leave.
float row_inner_width() { return std::max(px(120), ImGui::GetContentRegionAvail().x - px(2 * kRowMargin)); }

}  // namespace

// The file's name is shown bold above its file name, and both wrap within `width`.
void show_personal_scenario_label(const ScenarioFile& file, float width) {
    ImGui::BeginGroup();
    text_wrapped(file.name, 14.0f, kWhite, ImGui::GetCursorPosX() + width, /*bold=*/true);
    small_wrapped(file.path.filename().string(), width, UiPalette::text_muted);
    ImGui::EndGroup();
}

void show_personal_scenario_actions(const ScenarioFile& file, std::size_t index, LibraryReport& report) {
    // Loading and deleting are only recorded in the report for the caller to act on.
    if (strong_button("▶ Charger", ImVec2(0, 0))) report.load_personal = file;
    ImGui::SameLine();
    if (plain_button("🗑")) report.delete_index = index;
    tooltip_on_hover("Supprimer ce scénario");
}

// The list index serves as the ID, so the identical button labels of every row stay apart.
void show_personal_scenario_row(const ScenarioFile& file, std::size_t index, LibraryReport& report) {
    ImGui::PushID(static_cast<int>(index));
    const float inner = row_inner_width();
    // The item spacing is added because the two buttons stand on one line with SameLine between
    // them.
    const float actions = strong_button_width("▶ Charger") + ImGui::GetStyle().ItemSpacing.x + plain_button_width("🗑");
    const float start = ImGui::GetCursorPosX();
    // The label's width leaves a 12-point gap before the buttons. For example, an inner width of
    // 500 with 150 for the actions leaves 500 − 150 − 12 = 338 before scaling.
    show_personal_scenario_label(file, inner - actions - px(12));
    // Placing the buttons at an absolute x aligns them across rows, whatever the label's height or
    // width.
    ImGui::SameLine(start + inner - actions);
    show_personal_scenario_actions(file, index, report);
    ImGui::PopID();
}

void show_builtin_scenario_label(const BuiltinScenario& scenario, float width) {
    ImGui::BeginGroup();
    text(scenario.title, 14.0f, true, kWhite);
    small_wrapped(scenario.description, width, UiPalette::text_muted);
    ImGui::EndGroup();
}

void show_builtin_load_button(const BuiltinScenario& scenario, LibraryReport& report) {
    if (strong_button("▶ Charger", ImVec2(0, 0))) report.load_builtin = scenario;
}

void show_builtin_scenario_row(const BuiltinScenario& scenario, LibraryReport& report) {
    // The title's characters serve as the ID, so two built-in scenarios with the same title would
    // share their button's ID.
    ImGui::PushID(scenario.title.data(), scenario.title.data() + scenario.title.size());
    const float inner = row_inner_width();
    const float button = strong_button_width("▶ Charger");
    const float start = ImGui::GetCursorPosX();
    show_builtin_scenario_label(scenario, inner - button - px(12));
    ImGui::SameLine(start + inner - button);
    show_builtin_load_button(scenario, report);
    ImGui::PopID();
}

void show_scenario_list(const std::vector<ScenarioFile>& files, LibraryReport& report) {
    // Asked every time: the folder is made again when it was removed.
    const std::string folder = scenarios_dir().string();
    // With no personal files, the heading and folder line are replaced by the hint built from the
    // folder and app_dir_refusal().
    if (!files.empty()) {
        text_heading("📁 Mes scénarios", kGold);
        // Wrapped: a long home folder's path would otherwise run past the window.
        small_wrapped(fmt::format("Dossier : {}", folder), ImGui::GetContentRegionAvail().x, UiPalette::text_muted);
        vspace(4);
        for (std::size_t i = 0; i < files.size(); ++i) {
            begin_framed_group(FrameStyle{kPersonalFill, std::nullopt, 1.0f, 6.0f, kRowMargin, kRowMargin, kRowMargin,
                                          kRowMargin});
            show_personal_scenario_row(files[i], i, report);
            end_framed_group();
            vspace(6);
        }
        vspace(10);
    } else {
        const LibraryHint hint = scenario_library_hint(folder, app_dir_refusal());
        small_wrapped(hint.text, ImGui::GetContentRegionAvail().x, hint.colour);
        vspace(8);
    }
    const auto scenarios = builtin_scenarios();
    // Every built-in scenario is scanned once per category, and each category's heading is drawn
    // even when none of them belongs to it.
    for (std::size_t category = 0; category < kScenarioCategoryCount; ++category) {
        text_heading(kScenarioCategoryHeadings[category], UiPalette::accent_teal);
        vspace(4);
        for (const BuiltinScenario& s : scenarios) {
            if (s.category != category) continue;
            begin_framed_group(FrameStyle{UiPalette::card_fill, std::nullopt, 1.0f, 6.0f, kRowMargin, kRowMargin,
                                          kRowMargin, kRowMargin});
            show_builtin_scenario_row(s, report);
            end_framed_group();
        }
        vspace(10);
    }
}

void show_scenario_library_window(AppState& app, LibraryReport& report) {
    text_wrapped("Click sur un scénario pour le charger. Tu peux ensuite l'éditer comme un spot normal.", kBodyPt,
                 UiPalette::text_muted);
    vspace(6);
    // Saving is only flagged in the report, and the caller opens the name dialog.
    if (plain_button("💾  Sauver le spot courant comme scénario")) report.save_as = true;
    tooltip_on_hover("Enregistre les paramètres courants dans le dossier 'Mes scénarios'");
    vspace(8);
    // Only the lists scroll, while the intro and save button stay above the child.
    ImGui::BeginChild("##scenario_list", ImVec2(0, 0), false);
    show_scenario_list(app.personal_scenarios, report);
    ImGui::EndChild();
}

void show_scenario_name_buttons(const std::string& name, ScenarioNameReport& report) {
    // The third argument is true only when the trimmed name is not empty, so the button is tied to
    // a name that is not blank.
    if (strong_button("✓ Sauver", ImVec2(140, 28), !trim(name).empty())) report.ok = true;
    ImGui::SameLine();
    if (plain_button("Annuler")) report.annuler = true;
}

void show_scenario_name_dialog(AppState& app, ScenarioNameReport& report) {
    // Nothing is drawn unless a name is being edited, and the buffer edited is the one in
    // app.scenario_name.
    if (!app.scenario_name) return;
    std::string& name = *app.scenario_name;
    text("Entre un nom (sera le nom de fichier .spot) :", UiPalette::text_muted);
    vspace(6);
    // The dialog opens to be typed into.
    if (ImGui::IsWindowAppearing()) ImGui::SetKeyboardFocusHere();
    // The text field writes straight into app.scenario_name, which the caller reads when ok is
    // reported.
    text_field("##scenario_name", name, "Mon spot CO vs BB", ImVec2(320, 24));
    vspace(8);
    show_scenario_name_buttons(name, report);
}

}  // namespace kestavo
