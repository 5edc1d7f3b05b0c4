// CFR+ iterations and the strategies they produce.
//
// One iteration walks the whole tree once updating OOP, then once updating IP
// (alternating updates): regrets are floored at zero after every update
// (regret matching+) and the average strategy weighs iteration t by t
// (linear averaging). The first chance node of every path (the rivers of a
// turn tree, the turns of a flop tree) runs its branches as parallel tasks
// whose values are summed in branch order on the calling thread, so results
// never depend on scheduling.
#pragma once

#include <cstddef>
#include <optional>
#include <utility>
#include <vector>

#include "engine/solver.h"

namespace kestavo {

void cfr_iteration(Solver& solver);

// The average strategy of one combo (its position in the acting player's
// list) at one decision node: strategy sums normalised, uniform when they are
// all 0.
std::vector<double> average_strategy_row(const Solver& solver, const DecisionTables& tables, std::size_t combo);

// What every combo of the acting player plays at a decision node: the lock
// rows when the node is locked, else the average strategy. None for a node
// that is not a decision node.
std::optional<std::vector<std::pair<ComboIndex, std::vector<double>>>> combo_strategies(const Solver& solver,
                                                                                         std::size_t node);

}  // namespace kestavo
