/*
 * Runs CFR iterations on a Solver and reads average strategies back out of its strategy-sum
 * tables. An iteration walks the tree from the root for player 0, then for player 1, and only then
 * advances the iteration counter. average_strategy_row decodes one combo's sums at a decision node
 * according to the solver's table width and normalises them. combo_strategies builds one row per
 * combo of the acting player, using the node's lock rows instead of the average wherever a lock is
 * set.
 */
#include "engine/cfr.h"

#include <cmath>

#include "core/fault.h"
#include "engine/walk.h"

namespace kestavo {

void cfr_iteration(Solver& solver) {
    // Both walks run before the counter moves, so they see the same value of solver.iteration.
    detail::cfr_walk_from_root(solver, 0);
    detail::cfr_walk_from_root(solver, 1);
    solver.iteration += 1;
}

std::vector<double> average_strategy_row(const Solver& solver, const DecisionTables& tables, std::size_t combo) {
    const std::size_t n = tables.action_count;
    std::vector<double> row(n);
    if (n == 0) return row;
    double total = 0;
    for (std::size_t j = 0; j < n; ++j) {
        const std::size_t k = tables.at(combo, j);
        // Each width keeps its sums in a separate array. Compact stores small integers with a
        // per-action scale at tables.row + j, and ldexp multiplies by 2 to that power: a stored 3
        // with scale 4 reads as 48. Auto must already be resolved to one of the other widths.
        switch (solver.table_width) {
            case TableWidth::Wide: row[j] = solver.strategy_sums64.at(k); break;
            case TableWidth::Narrow: row[j] = static_cast<double>(solver.strategy_sums32.at(k)); break;
            case TableWidth::Compact:
                row[j] = std::ldexp(static_cast<double>(solver.strategy_sums16.at(k)),
                                    solver.sum_scales.at(tables.row + j));
                break;
            case TableWidth::Auto: fault("largeur de table non résolue");
        }
        total += row[j];
    }
    // With no positive sum, every action gets the same share: three actions all at 0 give 1/3
    // each.
    if (total > 0) {
        for (double& x : row) x /= total;
    } else {
        for (double& x : row) x = 1.0 / static_cast<double>(n);
    }
    return row;
}

std::optional<std::vector<std::pair<ComboIndex, std::vector<double>>>> combo_strategies(const Solver& solver,
                                                                                         std::size_t node) {
    // An index past the table, or a node without decision tables, yields nullopt.
    if (node >= solver.decision_tables.size() || !solver.decision_tables[node]) return std::nullopt;
    const DecisionTables& dt = *solver.decision_tables[node];
    const auto& combos = dt.player == 0 ? solver.oop_combos : solver.ip_combos;
    const auto& lock = solver.locks.at(node);
    std::vector<std::pair<ComboIndex, std::vector<double>>> out;
    out.reserve(combos.size());
    for (std::size_t i = 0; i < combos.size(); ++i) {
        // A per-combo lock supplies row i. Otherwise the lock needs at least one row, and row(i)
        // is read from it.
        if (lock) {
            KV_ASSERT(lock->action_count == dt.action_count, "verrou : {} probabilités pour {} actions",
                      lock->action_count, dt.action_count);
            KV_ASSERT(lock->per_combo ? i < lock->row_count() : lock->row_count() >= 1,
                      "verrou sans ligne pour le combo {}", i);
            const auto row = lock->row(i);
            out.emplace_back(combos[i].combo, std::vector<double>(row.begin(), row.end()));
        } else {
            out.emplace_back(combos[i].combo, average_strategy_row(solver, dt, i));
        }
    }
    return out;
}

}  // namespace kestavo
