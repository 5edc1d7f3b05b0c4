/*
 * Read-outs of a solved tree that each run one walk from the root through detail::walk_from_root,
 * in best-response or EV mode, and reduce the per-combo values it returns, indexed like the
 * player's combo list. Totals are combo-weighted means; per-combo EVs are divided by each combo's
 * normaliser.
 */
#include "engine/best_response.h"

#include "engine/walk.h"

namespace kestavo {

namespace {

// Sum of values x weights over the player's combos, in list order, per unit
// of pair weight.
double weighted_mean(const Solver& s, std::uint8_t player, const std::vector<double>& values) {
    const auto& combos = player == 0 ? s.oop_combos : s.ip_combos;
    double v = 0;
    for (std::size_t i = 0; i < combos.size(); ++i) v += values[i] * combos[i].weight;
    const double w = total_matchup_weight(s, player);
    // No matchup weight gives 0 instead of a division by zero.
    return w > 0 ? v / w : 0.0;
}

}  // namespace

double best_response_value(const Solver& solver, std::uint8_t player) {
    if (!has_possible_pair(solver)) return 0.0;
    return weighted_mean(solver, player, detail::walk_from_root(solver, detail::WalkMode::BestResponse, player));
}

double exploitability(const Solver& solver) {
    // Example: best responses worth 60 and 50 chips with a starting pot of 100 give (60 + 50 -
    // 100) / 2 = 5.
    return (best_response_value(solver, 0) + best_response_value(solver, 1) -
            static_cast<double>(solver.tree.starting_pot)) *
           0.5;
}

ComboValues combo_evs(const Solver& solver, std::uint8_t player) {
    ComboValues out;
    if (!has_possible_pair(solver)) return out;
    const auto values = detail::walk_from_root(solver, detail::WalkMode::Ev, player);
    const auto& combos = player == 0 ? solver.oop_combos : solver.ip_combos;
    const auto& norms = player == 0 ? solver.oop_normalisers : solver.ip_normalisers;
    for (std::size_t i = 0; i < combos.size(); ++i)
        if (norms[i] > 0) out.emplace_back(combos[i].combo, values[i] / norms[i]);
    return out;
}

double root_ev_oop(const Solver& solver) {
    if (!has_possible_pair(solver)) return 0.0;
    return weighted_mean(solver, 0, detail::walk_from_root(solver, detail::WalkMode::Ev, 0));
}

double root_ev_ip(const Solver& solver) {
    if (!has_possible_pair(solver)) return 0.0;
    return weighted_mean(solver, 1, detail::walk_from_root(solver, detail::WalkMode::Ev, 1));
}

}  // namespace kestavo
