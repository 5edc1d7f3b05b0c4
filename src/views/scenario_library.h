// The "📚  Bibliothèque de scénarios" window and its name dialog. Both only
// report what was clicked; the frame loads, deletes and saves.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "app/app_state.h"
#include "app/builtin_scenarios.h"
#include "app/window_results.h"

namespace kestavo {

void show_scenario_library_window(AppState& app, LibraryReport& report);
void show_scenario_list(const std::vector<ScenarioFile>& files, LibraryReport& report);
void show_personal_scenario_row(const ScenarioFile& file, std::size_t index, LibraryReport& report);
void show_personal_scenario_label(const ScenarioFile& file, float width);
void show_personal_scenario_actions(const ScenarioFile& file, std::size_t index, LibraryReport& report);
void show_builtin_scenario_row(const BuiltinScenario& scenario, LibraryReport& report);
void show_builtin_scenario_label(const BuiltinScenario& scenario, float width);
void show_builtin_load_button(const BuiltinScenario& scenario, LibraryReport& report);

void show_scenario_name_dialog(AppState& app, ScenarioNameReport& report);
void show_scenario_name_buttons(const std::string& name, ScenarioNameReport& report);

}  // namespace kestavo
