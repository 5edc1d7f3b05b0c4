// Node locks: population leaks forced into a solved tree. A lock fixes what
// the acting player plays at one decision node; the iterations and read-outs
// obey it, so solving again lets the other player learn to exploit the leak.
//
// The leaks are made by shifting one action's probability by a delta at a set
// of nodes (the four sliders), starting from what the combos play there now.
// The order of work is fixed: solve, apply the leaks, clear the unlocked
// averages (clear_unlocked_strategy_sums), solve again on the same solver.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "engine/solver.h"

namespace kestavo {

// Why a lock was refused.
struct LockError {
    enum Kind : std::uint8_t {
        NotADecisionNode,
        WrongActionCount,       // expected, got
        WrongComboCount,        // expected, got
        InvalidProbability,     // value
        StrategyNotNormalised,  // value: the row's sum
    };
    Kind kind = NotADecisionNode;
    std::uint64_t expected = 0;
    std::uint64_t got = 0;
    double value = 0;
    friend bool operator==(const LockError&, const LockError&) = default;
};

// "NotADecisionNode", "WrongActionCount { expected: 2, got: 3 }",
// "InvalidProbability(NaN)", "StrategyNotNormalised(1.5)".
std::string debug_string(const LockError& e);

// One explicit lock of a profile: the bet of rank `bet_index` (0 = the
// smallest) at every node where `player` opens a street's betting.
struct NodeLock {
    std::uint64_t bet_index = 0;
    std::uint8_t player = 0;
    double delta = 0;
    friend bool operator==(const NodeLock&, const NodeLock&) = default;
};

// The leaks of one request: each present delta is added to the probability of
// the action concerned (a fraction of 1).
struct ExploitProfile {
    std::optional<double> ip_overfold;
    std::optional<double> ip_overcall;
    std::optional<double> oop_overfold;
    std::optional<double> oop_donkbet;
    std::vector<NodeLock> node_locks;
};

// Adds delta to one action's probability for every combo of the acting
// player, the other actions keeping their proportions (or sharing the rest
// evenly when they had none), and locks the node. Starts from what the combos
// play now, so shifts of one node compose. A node index beyond the tree
// faults.
std::expected<void, LockError> shift_node_strategy(Solver& solver, std::size_t node, std::size_t action,
                                                   double delta);

// Validates one row per combo of the acting player and stores them as the
// node's lock; on a refusal the solver is unchanged.
std::expected<void, LockError> set_node_lock(Solver& solver, std::size_t node,
                                             std::vector<std::vector<double>> rows);

// The decision nodes of a player, ascending, whose first action is Fold
// (facing a bet or raise), respectively Check (opening a street's betting).
std::vector<std::size_t> fold_first_nodes(const std::vector<Node>& nodes, std::uint8_t player);
std::vector<std::size_t> check_first_nodes(const std::vector<Node>& nodes, std::uint8_t player);

// The sliders: each shifts every node of its list with the same delta and
// returns the number of nodes shifted, or the first refusal (nodes shifted
// before it stay locked).
std::expected<std::size_t, LockError> apply_overfold(Solver& solver, std::uint8_t player, double delta);
std::expected<std::size_t, LockError> apply_ip_overcall(Solver& solver, double delta);
// Passes over opening nodes without a bet size.
std::expected<std::size_t, LockError> apply_oop_donkbet(Solver& solver, double delta);

// IP overfold, IP overcall, OOP overfold, OOP donk bet, then the explicit
// locks in list order; stops at the first refusal.
std::expected<void, LockError> apply_exploit_profile(Solver& solver, const ExploitProfile& profile);

// Call once the locks are in, before solving again. The unlocked nodes keep
// their regrets (a warm start) and the iteration count, but their strategy
// sums start from zero: the sums of the first solve answer the unlocked
// opponent, and with linear averaging they would still make up a quarter of
// the new average after as many iterations again, so the exploiting player
// would never fully exploit the leak. The 64-bit solver's cached current
// strategies come from the regrets and stay valid.
void clear_unlocked_strategy_sums(Solver& solver);

}  // namespace kestavo
