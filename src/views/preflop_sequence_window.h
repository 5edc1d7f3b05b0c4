// The "📜  Séquence préflop" window: the preflop actions row by row.
#pragma once

#include "app/app_state.h"
#include "app/tournament_config.h"
#include "app/window_results.h"

namespace kestavo {

void show_preflop_sequence_window(AppState& app, PreflopSequenceReport& report);

}  // namespace kestavo
