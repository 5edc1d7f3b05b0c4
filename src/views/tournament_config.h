// The "🎲  Config tournoi" window: structure, seats and the preflop sequence.
#pragma once

#include "app/app_state.h"
#include "app/window_results.h"

namespace kestavo {

void show_tournament_config_window(AppState& app);

}  // namespace kestavo
