/*
 * Validates per-combo strategy locks and writes them into the solver's lock slots.
 * shift_node_strategy reads each combo's current row at a decision node, moves one action's
 * probability and rescales the rest, then passes the rows to set_node_lock, which checks them
 * before writing anything. The sliders choose nodes by their first action and go through
 * shift_all, and apply_exploit_profile chains the sliders and the explicit locks.
 * clear_unlocked_strategy_sums zeroes the strategy sums of nodes that have a table but no lock, in
 * whichever arena matches the solver's table width.
 */
#include "engine/locks.h"

#include <algorithm>
#include <cmath>
#include <variant>

#include <fmt/format.h>

#include "core/fault.h"
#include "core/number.h"
#include "engine/cfr.h"

namespace kestavo {

namespace {

// An index past the tree faults, and a node that is not a decision returns null, which each caller
// turns into NotADecisionNode.
const DecisionNode* decision_at(const Solver& solver, std::size_t node) {
    KV_ASSERT(node < solver.tree.nodes.size(), "indice de nœud hors plage : {} (arbre de {} nœuds)", node,
              solver.tree.nodes.size());
    return std::get_if<DecisionNode>(&solver.tree.nodes[node].kind);
}

// Builds a count-mismatch error whose value field stays 0, so the == comparison of errors depends
// only on kind, expected and got.
LockError counts(LockError::Kind kind, std::uint64_t expected, std::uint64_t got) {
    return LockError{kind, expected, got, 0};
}

LockError value_error(LockError::Kind kind, double value) { return LockError{kind, 0, 0, value}; }

// Nodes of `player` whose first action is `first`.
std::vector<std::size_t> nodes_opening_with(const std::vector<Node>& nodes, std::uint8_t player, ActionKind first) {
    std::vector<std::size_t> out;
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        const auto* d = std::get_if<DecisionNode>(&nodes[i].kind);
        if (d && d->player == player && !d->actions.empty() && d->actions.front().kind == first) out.push_back(i);
    }
    return out;
}

// Stops at the first refusal and returns it, so nodes earlier in the list stay locked; on success
// it returns the list's length.
std::expected<std::size_t, LockError> shift_all(Solver& solver, const std::vector<std::size_t>& nodes,
                                                std::size_t action, double delta) {
    for (std::size_t node : nodes) {
        auto r = shift_node_strategy(solver, node, action, delta);
        if (!r) return std::unexpected(r.error());
    }
    return nodes.size();
}

// std::get is safe to use here because its callers pass only indices from check_first_nodes, and
// every node there is a decision node.
std::size_t action_count_at(const Solver& solver, std::size_t node) {
    return std::get<DecisionNode>(solver.tree.nodes[node].kind).actions.size();
}

}  // namespace

std::string debug_string(const LockError& e) {
    switch (e.kind) {
        case LockError::NotADecisionNode: return "NotADecisionNode";
        case LockError::WrongActionCount:
            return fmt::format("WrongActionCount {{ expected: {}, got: {} }}", e.expected, e.got);
        case LockError::WrongComboCount:
            return fmt::format("WrongComboCount {{ expected: {}, got: {} }}", e.expected, e.got);
        case LockError::InvalidProbability: return "InvalidProbability(" + format_float_debug(e.value) + ")";
        case LockError::StrategyNotNormalised: return "StrategyNotNormalised(" + format_float_debug(e.value) + ")";
    }
    // Reached only when kind holds a value outside the enum, because every named kind returns
    // inside the switch.
    fault(fmt::format("LockError inconnue : {}", static_cast<int>(e.kind)));
}

std::expected<void, LockError> shift_node_strategy(Solver& solver, std::size_t node, std::size_t action,
                                                   double delta) {
    const DecisionNode* d = decision_at(solver, node);
    if (!d) return std::unexpected(LockError{LockError::NotADecisionNode});
    const std::size_t n = d->actions.size();
    // got is action + 1, so asking for action 3 at a three-action node reports expected 3, got 4.
    if (action >= n) return std::unexpected(counts(LockError::WrongActionCount, n, action + 1));
    KV_ASSERT(solver.decision_tables.at(node).has_value(), "nœud sans données (terminal ?)");
    auto played = combo_strategies(solver, node);
    KV_ASSERT(played.has_value(), "nœud sans données (terminal ?)");

    // Rows keep the order in which combo_strategies yields them, and set_node_lock treats that
    // order as combo order.
    std::vector<std::vector<double>> rows;
    rows.reserve(played->size());
    for (auto& [combo, row] : *played) {
        double others = 0;
        for (std::size_t j = 0; j < row.size(); ++j)
            if (j != action) others += row[j];
        // Worked example: row [0.2, 0.5, 0.3], action 0, delta 0.1 gives p = 0.3 and others = 0.8.
        // The scale is then 0.7 / 0.8 = 0.875, so the row becomes [0.3, 0.4375, 0.2625], which
        // still sums to 1.
        double p = row[action] + delta;
        if (p < 0) p = 0;
        else if (p > 1) p = 1;  // a NaN stays NaN and is refused below
        if (row.size() > 1) {
            // Below 1e-9 the others count as empty, which avoids dividing by a vanishing sum. A
            // one-action row skips rescaling, so any p other than 1 is later refused as not
            // normalised.
            if (others > 1e-9) {
                const double scale = (1 - p) / others;
                for (std::size_t j = 0; j < row.size(); ++j)
                    if (j != action) row[j] *= scale;
            } else {
                // The other actions had no share: the rest is spread evenly.
                const double even = (1 - p) / static_cast<double>(row.size() - 1);
                for (std::size_t j = 0; j < row.size(); ++j)
                    if (j != action) row[j] = even;
            }
        }
        row[action] = p;
        rows.push_back(std::move(row));
    }
    return set_node_lock(solver, node, std::move(rows));
}

std::expected<void, LockError> set_node_lock(Solver& solver, std::size_t node,
                                             std::vector<std::vector<double>> rows) {
    const DecisionNode* d = decision_at(solver, node);
    if (!d) return std::unexpected(LockError{LockError::NotADecisionNode});
    // Exactly one row is needed for each combo of the acting player.
    const std::size_t combos = combo_count(solver, d->player);
    if (rows.size() != combos) return std::unexpected(counts(LockError::WrongComboCount, combos, rows.size()));
    const std::size_t n = d->actions.size();
    for (const auto& row : rows) {
        if (row.size() != n) return std::unexpected(counts(LockError::WrongActionCount, n, row.size()));
        double sum = 0;
        for (double p : row) {
            // Written as a negated range test so that NaN, which fails both comparisons, is
            // refused as well.
            if (!(p >= 0 && p <= 1)) return std::unexpected(value_error(LockError::InvalidProbability, p));
            sum += p;
        }
        // Allows 0.001 of rounding drift in a row's sum, and a NaN sum is refused here too.
        if (!(std::abs(sum - 1) <= 0.001)) return std::unexpected(value_error(LockError::StrategyNotNormalised, sum));
    }
    LockedStrategy lock;
    lock.action_count = n;
    lock.per_combo = true;
    // Rows are flattened combo by combo, so combo c, action a is stored at c * n + a.
    lock.probabilities.reserve(rows.size() * n);
    for (const auto& row : rows) lock.probabilities.insert(lock.probabilities.end(), row.begin(), row.end());
    // Replaces any lock the node already had.
    solver.locks.at(node) = std::move(lock);
    return {};
}

std::vector<std::size_t> fold_first_nodes(const std::vector<Node>& nodes, std::uint8_t player) {
    return nodes_opening_with(nodes, player, ActionKind::Fold);
}

std::vector<std::size_t> check_first_nodes(const std::vector<Node>& nodes, std::uint8_t player) {
    return nodes_opening_with(nodes, player, ActionKind::Check);
}

std::expected<std::size_t, LockError> apply_overfold(Solver& solver, std::uint8_t player, double delta) {
    return shift_all(solver, fold_first_nodes(solver.tree.nodes, player), 0, delta);
}

std::expected<std::size_t, LockError> apply_ip_overcall(Solver& solver, double delta) {
    // Shifts action index 1, the action just after Fold, at player 1's fold-first nodes.
    return shift_all(solver, fold_first_nodes(solver.tree.nodes, 1), 1, delta);
}

std::expected<std::size_t, LockError> apply_oop_donkbet(Solver& solver, double delta) {
    std::vector<std::size_t> nodes = check_first_nodes(solver.tree.nodes, 0);
    // Index 1 exists only when a node has two or more actions, so smaller nodes are left out
    // instead of being refused with WrongActionCount.
    std::erase_if(nodes, [&](std::size_t node) { return action_count_at(solver, node) < 2; });
    return shift_all(solver, nodes, 1, delta);
}

std::expected<void, LockError> apply_exploit_profile(Solver& solver, const ExploitProfile& profile) {
    auto done = [](const std::expected<std::size_t, LockError>& r) -> std::expected<void, LockError> {
        if (!r) return std::unexpected(r.error());
        return {};
    };
    // The order matters: a later shift at the same node starts from the row an earlier one locked.
    // For example, the OOP donk bet and a player-0 node lock both act on player 0's check-first
    // nodes.
    if (profile.ip_overfold)
        if (auto r = done(apply_overfold(solver, 1, *profile.ip_overfold)); !r) return r;
    if (profile.ip_overcall)
        if (auto r = done(apply_ip_overcall(solver, *profile.ip_overcall)); !r) return r;
    if (profile.oop_overfold)
        if (auto r = done(apply_overfold(solver, 0, *profile.oop_overfold)); !r) return r;
    if (profile.oop_donkbet)
        if (auto r = done(apply_oop_donkbet(solver, *profile.oop_donkbet)); !r) return r;
    for (const NodeLock& lock : profile.node_locks) {
        for (std::size_t node : check_first_nodes(solver.tree.nodes, lock.player)) {
            // More actions than bet_index + 1, written so that no bet index wraps.
            const std::size_t n = action_count_at(solver, node);
            // With n = 3, bet_index 0 and 1 are accepted. Nodes too small for the index are
            // skipped without an error.
            if (n < 2 || lock.bet_index > n - 2) continue;
            auto r = shift_node_strategy(solver, node, static_cast<std::size_t>(lock.bet_index) + 1, lock.delta);
            if (!r) return std::unexpected(r.error());
        }
    }
    return {};
}

void clear_unlocked_strategy_sums(Solver& solver) {
    // Nodes without a table are skipped, and locked nodes keep their sums.
    for (std::size_t node = 0; node < solver.decision_tables.size(); ++node) {
        const auto& dt = solver.decision_tables[node];
        if (!dt || solver.locks.at(node)) continue;
        // A node's cells in the arena are the range [offset, offset + action_count * combo_count).
        const std::size_t begin = dt->offset, end = dt->offset + dt->action_count * dt->combo_count;
        auto clear = [&](auto& sums) {
            KV_ASSERT(end <= sums.size(), "table de nœud hors de l'arène : {}", node);
            std::fill(sums.begin() + static_cast<std::ptrdiff_t>(begin),
                      sums.begin() + static_cast<std::ptrdiff_t>(end), 0);
        };
        // Only the arena that matches the width is cleared. Auto must already have been resolved
        // to a concrete width, so finding it here faults.
        switch (solver.table_width) {
            case TableWidth::Wide: clear(solver.strategy_sums64); break;
            case TableWidth::Narrow: clear(solver.strategy_sums32); break;
            case TableWidth::Compact: clear(solver.strategy_sums16); break;
            case TableWidth::Auto: fault("largeur de table non résolue");
        }
    }
}

}  // namespace kestavo
