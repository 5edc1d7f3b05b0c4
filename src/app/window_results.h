// What the windows report and what the frame does with it right after each
// window: picked cards, the seats' effective stack, a built range, scenario
// loads, deletes and saves, a help section. Window bodies only report; these
// functions change the state.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "app/app_state.h"
#include "app/builtin_scenarios.h"

namespace kestavo {

// Each report lives for one frame. `open` is the window's close-button flag
// after it was drawn: false when the user closed it with its button.

struct PickerReport {
    bool valider = false;
    bool annuler = false;
};
// Valider writes the selection, glued, into the target's field; Annuler or
// the close button drop it.
void apply_picker_report(AppState& app, const PickerReport& report, bool open);

struct SeatsReport {
    bool valider = false;
};
// Valider applies the seats' effective stack (and a custom pot) with
// "✅ effective_stack = {} chips appliqué"; the window closes either way.
void apply_seats_report(AppState& app, const SeatsReport& report, bool open);

struct RangeBuilderReport {
    bool valider = false;
};
// Valider writes the sorted classes into the OOP or IP range with
// "🎨 Range appliquée depuis le constructeur visuel"; the close button drops
// the selection.
void apply_range_builder_report(AppState& app, const RangeBuilderReport& report, bool open);

struct LibraryReport {
    bool save_as = false;
    std::optional<std::size_t> delete_index;  // into personal_scenarios
    std::optional<ScenarioFile> load_personal;
    std::optional<BuiltinScenario> load_builtin;
};
// In order: close, built-in load, personal load, delete, save-as.
void apply_library_report(AppState& app, const LibraryReport& report, bool open);

struct ScenarioNameReport {
    bool ok = false;
    bool annuler = false;
};
// OK saves the spot as a personal scenario under the typed name; Annuler or
// the close button drop the name.
void apply_scenario_name_report(AppState& app, const ScenarioNameReport& report, bool open);

struct HelpReport {
    std::optional<std::size_t> new_section;
};
void apply_help_report(AppState& app, const HelpReport& report, bool open);

// The file stem of a scenario name: letters and digits of any script,
// blanks, '-' and '_' stay; every other character becomes '_'.
std::string scenario_file_stem(std::string_view trimmed_name);

}  // namespace kestavo
