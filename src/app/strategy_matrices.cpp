/*
 * Condenses a solved tree into what the grid shows. Per-combo strategy rows from the solver, or a
 * list of combo values, are weighted by a player's range and summed into 169 class cells through
 * one precomputed combo-to-cell table; each cell's sum is then divided by its weight.
 * extract_strategy_matrices walks the root, its children and the first child's children, filling a
 * map only where the node there is a decision of the expected player, and names bet actions by the
 * typed sizings.
 */
#include "app/strategy_matrices.h"

#include <array>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <variant>

#include <fmt/format.h>

#include "core/fault.h"
#include "core/number.h"
#include "engine/best_response.h"
#include "engine/cfr.h"

namespace kestavo {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Each combo's place in the 13 x 13 grid, so that sums per class are flat
// arrays instead of hash-map lookups per combo.
const std::array<std::uint8_t, kComboCount>& combo_cells() {
    // Built once, on first use, and shared by every later call; row * 13 + col is at most 168, so
    // it fits in a byte.
    static const std::array<std::uint8_t, kComboCount> cells = [] {
        std::array<std::uint8_t, kComboCount> out{};
        for_each_combo([&](ComboIndex i, Hand h) {
            const GridCell cell = grid_cell(combo_class(h));
            out[i] = static_cast<std::uint8_t>(cell.row * kGridSize + cell.col);
        });
        return out;
    }();
    return cells;
}

std::uint8_t cell_of(ComboIndex combo) {
    // Faults on any combo index out of range.
    KV_ASSERT(combo < kComboCount, "combo index hors plage : {}", combo);
    return combo_cells()[combo];
}

// Per class: a weighted sum and the weight behind it; a class is present once
// one combo of positive weight has been added.
struct ClassSums {
    std::array<double, kClassCount> value{};
    std::array<double, kClassCount> weight{};
    std::array<bool, kClassCount> present{};

    // Stores the weighted value, so means() can divide by the cell's total weight to get a
    // weighted mean.
    void add(ComboIndex combo, double v, double w) {
        const std::uint8_t c = cell_of(combo);
        value[c] += v * w;
        weight[c] += w;
        present[c] = true;
    }
    ClassMap means() const {
        static const auto classes = grid_classes();
        ClassMap out;
        for (std::size_t c = 0; c < kClassCount; ++c)
            if (present[c]) out.emplace(classes[c], weight[c] > 0 ? value[c] / weight[c] : kNaN);
        return out;
    }
};

// Faults on a node index outside the tree; callers also use it purely for that check.
const Node& node_at(const Solver& solver, std::size_t node) {
    KV_ASSERT(node < solver.tree.nodes.size(), "nœud hors de l'arbre : {}", node);
    return solver.tree.nodes[node];
}

const DecisionNode* decision_of(const Solver& solver, std::size_t node, std::uint8_t player) {
    const auto* d = std::get_if<DecisionNode>(&node_at(solver, node).kind);
    // Null both when the node is not a decision and when another player acts there.
    return d && d->player == player ? d : nullptr;
}

std::string bet_percent_label(double percent) { return fmt::format("Bet {}%", format_fixed(percent, 0)); }

// A bet's label names the typed sizing that gives it (the nearest one within
// a chip, the first typed on a tie), so that the label always names the
// node's own action whatever order the sizings were typed in and whichever
// of them the tree merged or dropped. A bet no sizing explains (clamped to the
// stack) is named by its own share of the pot.
std::string bet_label(std::uint32_t amount, std::uint32_t pot, const std::vector<float>& sizings) {
    // Strict < keeps the first typed sizing on a tie. Example, pot 100, sizings {0.33, 0.75},
    // amount 75: gaps 42 and 0, so "Bet 75%". Amount 180 with sizing {0.75}: gap 105, not within a
    // chip, so the share 100 * 180 / 100 gives "Bet 180%".
    const float* best = nullptr;
    double best_gap = 0;
    for (const float& s : sizings) {
        const double gap = std::fabs(static_cast<double>(s) * pot - amount);
        if (!best || gap < best_gap) {
            best = &s;
            best_gap = gap;
        }
    }
    // With a pot of 0 every gap equals the amount, so the nearest sizing names the bet instead of
    // a share of nothing.
    if (best && (best_gap < 1.0 || pot == 0)) return bet_percent_label(static_cast<double>(*best * 100.0f));
    return bet_percent_label(pot > 0 ? 100.0 * amount / pot : 0.0);
}

// One label per action, in the node's action order, so label j matches strategy entry j.
std::vector<std::string> action_labels(const DecisionNode& d, std::uint32_t pot, const std::vector<float>& sizings) {
    std::vector<std::string> labels;
    labels.reserve(d.actions.size());
    for (const Action& a : d.actions) {
        switch (a.kind) {
            case ActionKind::Check: labels.emplace_back("Check"); break;
            case ActionKind::Bet: labels.push_back(bet_label(a.amount, pot, sizings)); break;
            case ActionKind::Call: labels.emplace_back("Call"); break;
            case ActionKind::Fold: labels.emplace_back("Fold"); break;
            case ActionKind::Raise: labels.push_back(fmt::format("Raise {}", a.amount)); break;
        }
    }
    return labels;
}

}  // namespace

ClassMap class_strategy_map(const Solver& solver, const RangeWeights& w, std::size_t node) {
    // Called only to fault on a bad index before the strategy lookup.
    node_at(solver, node);
    const auto rows = combo_strategies(solver, node);
    if (!rows) return {};
    ClassSums sums;
    for (const auto& [combo, row] : *rows) {
        const double weight = w.at(combo);
        // Also skips NaN weights, since every comparison with NaN is false.
        if (!(weight > 0)) continue;
        // An empty row counts as a first-action share of 0, so its combo adds 1.0.
        const double p0 = row.empty() ? 0.0 : row[0];
        sums.add(combo, 1.0 - p0, weight);
    }
    return sums.means();
}

NodeActionSummary node_action_summary(const Solver& solver, const RangeWeights& w, std::size_t node,
                                      std::vector<std::string> labels) {
    node_at(solver, node);
    // The labels fix the number of columns; extra strategy entries are dropped.
    const std::size_t n = labels.size();
    NodeActionSummary out;
    out.totals.assign(n, 0.0);
    const auto rows = combo_strategies(solver, node);
    // No strategy at this node: all totals stay 0 and no class is listed.
    if (!rows) {
        out.actions = std::move(labels);
        return out;
    }
    static const auto classes = grid_classes();
    std::vector<double> per_cell(kClassCount * n, 0.0);
    std::array<double, kClassCount> cell_weight{};
    std::array<bool, kClassCount> present{};
    double total_weight = 0;
    for (const auto& [combo, row] : *rows) {
        const double weight = w.at(combo);
        if (!(weight > 0)) continue;
        const std::uint8_t c = cell_of(combo);
        const std::size_t m = std::min(row.size(), n);
        for (std::size_t j = 0; j < m; ++j) {
            // Cell c's action j sits at c * n + j in one flat array.
            per_cell[c * n + j] += row[j] * weight;
            out.totals[j] += row[j] * weight;
        }
        cell_weight[c] += weight;
        present[c] = true;
        total_weight += weight;
    }
    for (std::size_t c = 0; c < kClassCount; ++c) {
        if (!present[c]) continue;
        std::vector<double> mix(n, kNaN);
        if (cell_weight[c] > 0)
            for (std::size_t j = 0; j < n; ++j) mix[j] = per_cell[c * n + j] / cell_weight[c];
        out.per_class.emplace(classes[c], std::move(mix));
    }
    // Totals are shares of the whole counted range weight; with no weight they stay 0.
    for (double& t : out.totals) t = total_weight > 0 ? t / total_weight : 0.0;
    out.actions = std::move(labels);
    return out;
}

ClassMap class_value_map(const ComboValues& values, const RangeWeights& w) {
    ClassSums sums;
    for (const auto& [combo, value] : values) {
        KV_ASSERT(combo < kComboCount, "combo index hors plage : {}", combo);
        const double weight = w[combo];
        if (!(weight > 0)) continue;
        sums.add(combo, value, weight);
    }
    return sums.means();
}

StrategyMatrices extract_strategy_matrices(const Solver& solver, const RangeWeights& oop, const RangeWeights& ip,
                                           std::uint64_t iterations, const std::vector<float>& sizings) {
    StrategyMatrices m;
    // The EVs and the iteration count are filled even when the root is not an OOP decision and the
    // function returns early.
    m.ev_oop = root_ev_oop(solver);
    m.ev_ip = root_ev_ip(solver);
    m.iterations = iterations;
    const std::size_t root = solver.tree.root;
    const DecisionNode* root_decision = decision_of(solver, root, 0);
    if (!root_decision) return m;
    const std::uint32_t pot = solver.tree.starting_pot;

    m.oop_bet = class_strategy_map(solver, oop, root);
    m.oop_root_mix = node_action_summary(solver, oop, root, action_labels(*root_decision, pot, sizings));
    const auto& children = node_at(solver, root).children;
    if (children.empty()) return m;

    // The root's first child: the node reached by OOP's first action.
    const std::size_t c0 = children[0];
    if (const DecisionNode* after_check = decision_of(solver, c0, 1)) {
        m.ip_after_check_mix = node_action_summary(solver, ip, c0, action_labels(*after_check, pot, sizings));
        m.ip_bet_after_check = class_strategy_map(solver, ip, c0);
    }
    if (children.size() >= 2 && decision_of(solver, children[1], 1))
        m.ip_call_vs_bet = class_strategy_map(solver, ip, children[1]);
    // The first child's second child, read only when it is an OOP decision.
    const auto& grandchildren = node_at(solver, c0).children;
    if (grandchildren.size() >= 2 && decision_of(solver, grandchildren[1], 0))
        m.oop_call_vs_bet = class_strategy_map(solver, oop, grandchildren[1]);
    return m;
}

ClassWeights class_range_weights(const Board& board, const RangeWeights& weights) {
    ClassWeights out{};
    const std::uint64_t dead = board_mask(board);
    for_each_combo([&](ComboIndex i, Hand h) {
        const float w = weights[i];
        // Combos sharing a card with the board are skipped, as are weights at or below 0 and NaN.
        if (!(w > 0.0f) || (combo_mask(h) & dead)) return;
        out[cell_of(i)] += static_cast<double>(w);
    });
    return out;
}

}  // namespace kestavo
