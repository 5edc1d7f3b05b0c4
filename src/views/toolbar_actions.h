// What the toolbar's tool buttons start: the training run and the ICM
// calculator. Their windows' own files define these.
#pragma once

#include "app/app_state.h"

namespace kestavo {

// "🎓": a fresh training run with its first question (its window opens).
void start_training_from_toolbar(AppState& app);
// "🏆": fills the calculator's inputs from the table when it has none, and
// opens it.
void open_icm_from_toolbar(AppState& app);

}  // namespace kestavo
