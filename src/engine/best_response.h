// Read-outs of a solved tree in chips: best-response values, exploitability,
// each player's EV at the root and the EV of every combo. None changes the
// solver.
#pragma once

#include <cstdint>

#include "engine/solver.h"
#include "engine/suits.h"

namespace kestavo {

// What the player earns per unit of matchup weight with a best response to the
// other player's average strategy (whose locks it follows; its own locks do
// not bind it). 0 when no pair can meet.
double best_response_value(const Solver& solver, std::uint8_t player);

// (BR OOP + BR IP - starting pot) / 2: what a best response gains on average
// against the current strategies, in chips.
double exploitability(const Solver& solver);

// Each combo's EV in chips when both follow their average strategies (locks
// included); only combos that can meet an opponent combo on a river board.
ComboValues combo_evs(const Solver& solver, std::uint8_t player);

double root_ev_oop(const Solver& solver);
double root_ev_ip(const Solver& solver);

}  // namespace kestavo
