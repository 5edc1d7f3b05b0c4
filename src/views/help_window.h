// The "❓  Aide — Kestavo" window.
#pragma once

#include "app/app_state.h"
#include "app/window_results.h"

namespace kestavo {

void show_help_window(AppState& app, HelpReport& report);

}  // namespace kestavo
