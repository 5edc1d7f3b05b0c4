// The visual range builder: the 13 × 13 class grid to click.
#pragma once

#include "app/app_state.h"
#include "app/window_results.h"

namespace kestavo {

void show_range_builder_window(AppState& app, RangeBuilderReport& report);

}  // namespace kestavo
