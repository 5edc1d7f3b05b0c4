// What one solve gives the user: per-class frequencies or EVs on the 13 x 13
// class grid, the action mix of the first two decisions and both players'
// overall EVs.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/board.h"
#include "engine/class.h"
#include "engine/range.h"
#include "engine/solver.h"
#include "engine/suits.h"

namespace kestavo {

// Per-class numbers (a frequency 0-1 or an EV in chips). A class is present
// only when one of its combos had weight; readers treat a missing class and a
// non-finite value alike, as an empty cell. No reader depends on the order.
using ClassMap = std::unordered_map<HandClass, double>;

// Per class, in grid order (row by row, as grid_classes()), the summed
// weight of one player's combos in the range (weight above 0) and clear of
// the board.
using ClassWeights = std::array<double, kClassCount>;

// The action mix of one player at one decision node; label j names action j.
struct NodeActionSummary {
    std::vector<std::string> actions;  // "Check", then "Bet {}%" per sizing
    std::vector<double> totals;        // range-wide share of each action
    std::unordered_map<HandClass, std::vector<double>> per_class;
    friend bool operator==(const NodeActionSummary&, const NodeActionSummary&) = default;
};

// A one-tree solve fills the two mixes and the four frequency maps; an
// averaged runout solve fills only the two EV maps. The default value is the
// empty record: nothing present, both EVs 0, no iteration.
struct StrategyMatrices {
    std::optional<NodeActionSummary> oop_root_mix;
    std::optional<NodeActionSummary> ip_after_check_mix;
    std::optional<ClassMap> oop_bet;
    std::optional<ClassMap> ip_bet_after_check;
    std::optional<ClassMap> ip_call_vs_bet;
    std::optional<ClassMap> oop_call_vs_bet;
    std::optional<ClassMap> oop_ev;
    std::optional<ClassMap> ip_ev;
    double ev_oop = 0;
    double ev_ip = 0;
    std::uint64_t iterations = 0;
    friend bool operator==(const StrategyMatrices&, const StrategyMatrices&) = default;
};

// Per class, the share of the acting player's range (weights above 0 only)
// that takes any action but the node's first: the bet frequency where the
// first action is Check, the call frequency where it is Fold. Empty when the
// node is not a decision node; a node index outside the tree faults.
ClassMap class_strategy_map(const Solver& solver, const RangeWeights& weights, std::size_t node);

// The acting player's action mix at a decision node, label j naming action j:
// range-weighted totals and per-class mixes. Entries past the shorter of a
// row and the labels stay 0.
NodeActionSummary node_action_summary(const Solver& solver, const RangeWeights& weights, std::size_t node,
                                      std::vector<std::string> labels);

// Range-weighted mean value per class over the combos of the list with a
// weight above 0.
ClassMap class_value_map(const ComboValues& values, const RangeWeights& weights);

// The record of one solved tree: OOP's mix and bet frequencies at the root,
// IP's after a check, IP's call frequency facing OOP's smallest bet, OOP's
// facing IP's smallest bet after a check, and both overall EVs. The bet
// labels ("Bet 75%") follow the bets each node actually offers, named after
// the typed sizing that gives each one, so they match the node's actions even
// when the sizings were typed out of order or two of them give one bet.
StrategyMatrices extract_strategy_matrices(const Solver& solver, const RangeWeights& oop, const RangeWeights& ip,
                                           std::uint64_t iterations, const std::vector<float>& sizings);

// A player's range on a board, per class (see ClassWeights).
ClassWeights class_range_weights(const Board& board, const RangeWeights& weights);

}  // namespace kestavo
