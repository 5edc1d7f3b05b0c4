// The vector-form tree walk behind the CFR+ iteration, the best response and
// the EVs: one pass carries one reach weight per combo of each player and
// returns one value per combo of the player it is about. Internal to the
// engine.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/solver.h"

namespace kestavo::detail {

enum class WalkMode {
    Cfr,           // updates the player's regrets and strategy sums
    BestResponse,  // the player maximises against the other's average strategy
    Ev,            // both players follow their average strategies (locks included)
};

// Walks from the root with both reach vectors at the range weights and
// returns the player's counterfactual values (one per combo, not normalised).
std::vector<double> walk_from_root(const Solver& solver, WalkMode mode, std::uint8_t player);

// Same, for the CFR pass that changes the tables (its values are not kept).
void cfr_walk_from_root(Solver& solver, std::uint8_t player);

}  // namespace kestavo::detail
