// The "⚙  Réglages" window: the spot's long-form inputs, presets, exploits,
// files and history.
#pragma once

#include "app/app_state.h"
#include "app/window_results.h"

namespace kestavo {

void show_settings_window(AppState& app);
// The sections top to bottom, and what their buttons ask for, this frame.
void show_spot_settings_panel(AppState& app);
void show_input_format_help();
void show_mode_help();

}  // namespace kestavo
