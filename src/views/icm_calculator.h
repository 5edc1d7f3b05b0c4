// The "🏆  Calculateur ICM" window: it makes and closes its own window.
#pragma once

#include "app/app_state.h"

namespace kestavo {

void show_icm_calculator_window(AppState& app);

}  // namespace kestavo
