// The "📚  Bibliothèque de scénarios" window and its name dialog.
#pragma once

#include "app/app_state.h"
#include "app/window_results.h"

namespace kestavo {

void show_scenario_library_window(AppState& app, LibraryReport& report);
void show_scenario_name_dialog(AppState& app, ScenarioNameReport& report);

}  // namespace kestavo
