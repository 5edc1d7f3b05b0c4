// What one solve gives the user: per-class frequencies or EVs on the 13 x 13
// class grid, the action mix of the first two decisions and both players'
// overall EVs.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/class.h"

namespace kestavo {

// Per-class numbers (a frequency 0-1 or an EV in chips). A class is present
// only when one of its combos had weight; readers treat a missing class and a
// non-finite value alike, as an empty cell. No reader depends on the order.
using ClassMap = std::unordered_map<HandClass, double>;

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

}  // namespace kestavo
