// The "⚙  Réglages" window: the spot's long-form inputs, presets, exploits, files and history.
#pragma once

#include "app/app_state.h"
#include "app/window_results.h"

namespace kestavo {

void show_settings_window(AppState& app);

}  // namespace kestavo
