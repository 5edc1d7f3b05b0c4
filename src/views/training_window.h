// The "🎓  Entraînement" window: drills and their scores.
#pragma once

#include "app/app_state.h"
#include "app/window_results.h"

namespace kestavo {

void show_training_window(AppState& app);

}  // namespace kestavo
