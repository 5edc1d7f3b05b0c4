// The second top panel: the spot's quick-setup cards and the solve card.
#pragma once

#include "app/app_state.h"

namespace kestavo {

void show_spot_bar_panel(AppState& app);
void show_spot_bar(bool assistant, bool preflop, AppState& app);
// The solve button ("RÉSOUDRE", "ANALYSER", "…" while busy), its spinner and
// the "Auto" toggle; in Préflop only the "↻ live" label.
void show_solve_card(AppState& app);

}  // namespace kestavo
