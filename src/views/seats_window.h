// The "👥  Joueurs à la table" window: stacks and roles of every seat.
#pragma once

#include "app/app_state.h"
#include "app/window_results.h"

namespace kestavo {

void show_seats_window(AppState& app, SeatsReport& report);

}  // namespace kestavo
