// The central panel: the results of the last analysis, a progress row while
// the first one runs, or what went wrong.
#pragma once

#include <string_view>

#include "app/app_state.h"

namespace kestavo {

void show_central_scroll_area(AppState& app);
void show_results_body(AppState& app);
void show_results_panel(AppState& app);
void show_progress_row();
void show_results_empty_hint();
void show_error_view(std::string_view message);

}  // namespace kestavo
