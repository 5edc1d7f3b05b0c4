#include "views/scenario_library.h"

#include "views/placeholder.h"

namespace kestavo {

void show_scenario_library_window(AppState& app, LibraryReport& report) {
    (void)app;
    (void)report;
    show_not_yet_available();
}

void show_scenario_name_dialog(AppState& app, ScenarioNameReport& report) {
    (void)app;
    (void)report;
    show_not_yet_available();
}

}  // namespace kestavo
