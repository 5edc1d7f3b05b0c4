#include "engine/locks.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "engine/best_response.h"
#include "engine/cfr.h"
#include "fault_expect.h"

namespace kestavo {
namespace {

Board board(std::string_view t) { return *parse_board(t); }
RangeWeights range(std::string_view t) { return *parse_range(t); }

Tree river_tree(std::vector<float> sizes) {
    RiverTreeConfig c;
    c.bet_sizes = std::move(sizes);
    c.pot = 100;
    c.effective_stack = 1000;
    return build_river_tree(c);
}

// AA against KK on a river: six combos a side.
Solver small_spot(std::vector<float> sizes) {
    return create_solver(river_tree(std::move(sizes)), board("2c7d9hJsQd"), range("AA"), range("KK"));
}

std::size_t ip_after_check(const Solver& s) { return s.tree.nodes[s.tree.root].children[0]; }
std::size_t ip_facing_lead(const Solver& s) { return s.tree.nodes[s.tree.root].children[1]; }

std::vector<std::vector<double>> same_rows(const Solver& s, std::size_t node, std::vector<double> row) {
    const auto player = s.decision_tables[node]->player;
    return std::vector<std::vector<double>>(combo_count(s, player), std::move(row));
}

void expect_rows(const Solver& s, std::size_t node, const std::vector<double>& want, const char* what) {
    const auto rows = combo_strategies(s, node);
    ASSERT_TRUE(rows.has_value()) << what;
    ASSERT_TRUE(s.locks[node].has_value()) << what;
    for (const auto& [combo, row] : *rows) {
        ASSERT_EQ(row.size(), want.size()) << what;
        for (std::size_t j = 0; j < want.size(); ++j) EXPECT_NEAR(row[j], want[j], 1e-12) << what << " action " << j;
    }
}

TEST(Locks, ShiftMovesOneActionAndRescalesTheOthers) {
    struct Case {
        const char* what;
        std::vector<float> sizes;
        bool root;  // the root, else IP's node facing OOP's smallest lead
        std::vector<double> start;
        std::size_t action;
        double delta;
        std::vector<double> want;
    };
    const Case cases[] = {
        {"overfold from 0.3", {1.0f}, false, {0.3, 0.7}, 0, 0.2, {0.5, 0.5}},
        {"overfold clamped at 1", {1.0f}, false, {0.9, 0.1}, 0, 0.2, {1.0, 0.0}},
        {"donk bet with a second size", {0.5f, 1.0f}, true, {1.0, 0.0, 0.0}, 1, 0.1, {0.9, 0.1, 0.0}},
        {"the others had no share: spread evenly", {1.0f}, false, {1.0, 0.0}, 0, -0.3, {0.7, 0.3}},
        {"spread over two others", {0.5f, 1.0f}, true, {0.0, 1.0, 0.0}, 1, -0.4, {0.2, 0.6, 0.2}},
        {"clamped at 0", {1.0f}, false, {0.2, 0.8}, 0, -0.5, {0.0, 1.0}},
        {"overcall", {1.0f}, false, {0.6, 0.4}, 1, 0.2, {0.4, 0.6}},
    };
    for (const Case& c : cases) {
        Solver s = small_spot(c.sizes);
        const std::size_t node = c.root ? s.tree.root : ip_facing_lead(s);
        ASSERT_TRUE(set_node_lock(s, node, same_rows(s, node, c.start))) << c.what;
        ASSERT_TRUE(shift_node_strategy(s, node, c.action, c.delta)) << c.what;
        expect_rows(s, node, c.want, c.what);
    }
}

TEST(Locks, ShiftStartsFromTheAverageStrategyAndComposes) {
    Solver s = small_spot({1.0f});
    const std::size_t node = ip_facing_lead(s);
    const DecisionTables& dt = *s.decision_tables[node];
    // Each combo has played fold 3 parts, call 7 parts.
    for (std::size_t i = 0; i < dt.combo_count; ++i) {
        s.strategy_sums64[dt.at(i, 0)] = 3.0 * static_cast<double>(i + 1);
        s.strategy_sums64[dt.at(i, 1)] = 7.0 * static_cast<double>(i + 1);
    }
    ASSERT_TRUE(shift_node_strategy(s, node, 0, 0.2));
    expect_rows(s, node, {0.5, 0.5}, "first shift");
    // The second shift starts from the lock rows: the deltas add up.
    ASSERT_TRUE(shift_node_strategy(s, node, 0, 0.2));
    expect_rows(s, node, {0.7, 0.3}, "second shift");
    EXPECT_TRUE(s.locks[node]->per_combo);

    // Rows differ per combo and each is shifted on its own.
    Solver t = small_spot({1.0f});
    std::vector<std::vector<double>> rows;
    for (std::size_t i = 0; i < t.ip_combos.size(); ++i) rows.push_back({0.1 * static_cast<double>(i), 1 - 0.1 * static_cast<double>(i)});
    ASSERT_TRUE(set_node_lock(t, node, rows));
    ASSERT_TRUE(apply_overfold(t, 1, 0.25));
    const auto got = *combo_strategies(t, node);
    for (std::size_t i = 0; i < got.size(); ++i) {
        EXPECT_NEAR(got[i].second[0], 0.1 * static_cast<double>(i) + 0.25, 1e-12);
        EXPECT_NEAR(got[i].second[1], 0.75 - 0.1 * static_cast<double>(i), 1e-12);
    }
}

TEST(Locks, NodeListsAndSliders) {
    Solver s = small_spot({0.5f, 1.0f});
    // Node order: the two subtrees of OOP facing IP's bets, IP's node after the
    // check, the two subtrees of IP facing OOP's leads, the root.
    const auto& nodes = s.tree.nodes;
    const std::size_t root = s.tree.root;
    const std::vector<std::size_t> ip_folds = {nodes[root].children[1], nodes[root].children[2]};
    const std::size_t after_check = ip_after_check(s);
    const std::vector<std::size_t> oop_folds = {nodes[after_check].children[1], nodes[after_check].children[2]};
    EXPECT_EQ(fold_first_nodes(nodes, 1), ip_folds);
    EXPECT_EQ(fold_first_nodes(nodes, 0), oop_folds);
    EXPECT_EQ(check_first_nodes(nodes, 0), std::vector<std::size_t>{root});
    EXPECT_EQ(check_first_nodes(nodes, 1), std::vector<std::size_t>{after_check});

    EXPECT_EQ(apply_overfold(s, 1, 0.1).value(), 2u);
    EXPECT_EQ(apply_ip_overcall(s, 0.1).value(), 2u);
    EXPECT_EQ(apply_overfold(s, 0, 0.1).value(), 2u);
    EXPECT_EQ(apply_oop_donkbet(s, 0.1).value(), 1u);
    std::size_t locked = 0;
    for (const auto& l : s.locks) locked += l.has_value();
    EXPECT_EQ(locked, 5u);

    // Without bet sizes the opening nodes have one action: nothing to shift.
    Solver checks = small_spot({});
    EXPECT_EQ(apply_oop_donkbet(checks, 0.1).value(), 0u);
    for (const auto& l : checks.locks) EXPECT_FALSE(l.has_value());

    // A turn tree whose rivers have no bet size: the donk slider shifts the
    // turn's root and passes over every river's check-only opening node.
    const Board turn = board("2c7d9hJs");
    StreetTreeConfig tc;
    tc.turn_bets = {50};
    tc.pot = 100;
    tc.effective_stack = 1000;
    Solver t = create_solver(build_turn_solver_tree(turn, tc, true), turn, range("AA"), range("KK"));
    EXPECT_GT(check_first_nodes(t.tree.nodes, 0).size(), 1u);
    EXPECT_EQ(apply_oop_donkbet(t, 0.1).value(), 1u);
    EXPECT_TRUE(t.locks[t.tree.root].has_value());
}

TEST(Locks, ErrorsAndTheirTexts) {
    Solver s = small_spot({1.0f});
    const std::size_t facing = ip_facing_lead(s);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* text;
        std::expected<void, LockError> got;
    };
    const Case cases[] = {
        {"NotADecisionNode", shift_node_strategy(s, 0, 0, 0.1)},
        {"WrongActionCount { expected: 2, got: 3 }", shift_node_strategy(s, facing, 2, 0.1)},
        {"WrongComboCount { expected: 6, got: 1 }", set_node_lock(s, facing, {{0.5, 0.5}})},
        {"WrongActionCount { expected: 2, got: 3 }", set_node_lock(s, facing, same_rows(s, facing, {0.5, 0.25, 0.25}))},
        {"InvalidProbability(NaN)", set_node_lock(s, facing, same_rows(s, facing, {nan, 0.5}))},
        {"InvalidProbability(1.5)", set_node_lock(s, facing, same_rows(s, facing, {1.5, -0.5}))},
        {"InvalidProbability(-0.5)", set_node_lock(s, facing, same_rows(s, facing, {0.5, -0.5}))},
        {"StrategyNotNormalised(0.9)", set_node_lock(s, facing, same_rows(s, facing, {0.5, 0.4}))},
        {"InvalidProbability(NaN)", shift_node_strategy(s, facing, 0, nan)},
    };
    for (const Case& c : cases) {
        ASSERT_FALSE(c.got.has_value()) << c.text;
        EXPECT_EQ(debug_string(c.got.error()), c.text);
    }
    // Refusals leave the solver as it was.
    for (const auto& l : s.locks) EXPECT_FALSE(l.has_value());
    // Within 0.001 of 1 is normalised.
    EXPECT_TRUE(set_node_lock(s, facing, same_rows(s, facing, {0.5, 0.5009})));
    EXPECT_EQ(debug_string(LockError{LockError::StrategyNotNormalised, 0, 0, 1e-5}), "StrategyNotNormalised(1e-5)");

    // A NaN delta stops a slider at its first node.
    Solver t = small_spot({0.5f, 1.0f});
    const auto r = apply_overfold(t, 1, nan);
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(debug_string(r.error()), "InvalidProbability(NaN)");
    for (const auto& l : t.locks) EXPECT_FALSE(l.has_value());

    EXPECT_EQ(fault_message([&] { (void)shift_node_strategy(s, s.tree.nodes.size(), 0, 0.1); }).rfind(
                  "indice de nœud hors plage", 0),
              0u);
}

TEST(Locks, ExploitProfileAppliesSlidersThenNodeLocks) {
    Solver s = small_spot({0.5f, 1.0f});
    ExploitProfile p;
    p.ip_overfold = 0.2;
    p.oop_donkbet = 0.1;
    // The second bet size at both players' opening nodes; a bet index that
    // the nodes do not have is passed over, also at the top of the range.
    p.node_locks = {{1, 0, 0.3}, {1, 1, 0.4}, {2, 0, 0.5}, {std::numeric_limits<std::uint64_t>::max(), 1, 0.5}};
    ASSERT_TRUE(apply_exploit_profile(s, p));
    // Root: uniform thirds, then the donk bet (+0.1 on the first bet), then
    // +0.3 on the second bet.
    const auto root = *combo_strategies(s, s.tree.root);
    const double first = 1.0 / 3.0 + 0.1;
    const double rest = (1 - first) / 2;
    for (const auto& [combo, row] : root) {
        EXPECT_NEAR(row[2], rest + 0.3, 1e-12);
        const double scale = (1 - (rest + 0.3)) / (rest + first);
        EXPECT_NEAR(row[0], rest * scale, 1e-12);
        EXPECT_NEAR(row[1], first * scale, 1e-12);
    }
    const auto ip = *combo_strategies(s, ip_after_check(s));
    for (const auto& [combo, row] : ip) EXPECT_NEAR(row[2], 1.0 / 3.0 + 0.4, 1e-12);
    EXPECT_FALSE(s.locks[s.tree.nodes[ip_after_check(s)].children[1]].has_value());  // OOP facing a bet

    // With one bet size every opening node has two actions: bet index 1 is
    // passed over everywhere.
    Solver one = small_spot({1.0f});
    ExploitProfile q;
    q.node_locks = {{1, 0, 0.3}, {1, 1, 0.3}};
    ASSERT_TRUE(apply_exploit_profile(one, q));
    for (const auto& l : one.locks) EXPECT_FALSE(l.has_value());

    // The first refusal ends the profile; what was locked before stays.
    Solver bad = small_spot({1.0f});
    ExploitProfile r;
    r.ip_overfold = 0.2;
    r.oop_overfold = std::numeric_limits<double>::quiet_NaN();
    r.oop_donkbet = 0.1;
    const auto e = apply_exploit_profile(bad, r);
    ASSERT_FALSE(e.has_value());
    EXPECT_EQ(debug_string(e.error()), "InvalidProbability(NaN)");
    EXPECT_TRUE(bad.locks[ip_facing_lead(bad)].has_value());
    EXPECT_FALSE(bad.locks[bad.tree.root].has_value());
}

// OOP holds the nuts or air in equal weight, IP a bluff catcher, one pot-sized
// bet. At equilibrium IP calls half the time and OOP earns 75; with IP locked
// into folding 0.2 more, OOP bets everything and earns 100 - 50 x (IP's call
// frequency), 85 when IP calls 0.3.
struct PolarisedSpot {
    Solver solver;
    double locked_call = 0;  // IP's mean call frequency under the lock
    double air_bets = 0;     // OOP's bet frequency with air at the root
};

PolarisedSpot polarised_exploit(bool clear_averages) {
    PolarisedSpot p{create_solver(river_tree({1.0f}), board("Kh9d5c3s2h"), range("KK,JTs:0.75"), range("QQ"))};
    Solver& s = p.solver;
    for (int i = 0; i < 2000; ++i) cfr_iteration(s);
    EXPECT_NEAR(root_ev_oop(s), 75.0, 0.1);
    EXPECT_EQ(apply_overfold(s, 1, 0.2).value(), 1u);
    if (clear_averages) clear_unlocked_strategy_sums(s);
    for (int i = 0; i < 2000; ++i) cfr_iteration(s);
    const auto facing = *combo_strategies(s, ip_facing_lead(s));
    for (const auto& [combo, row] : facing) p.locked_call += row[1] / static_cast<double>(facing.size());
    double air = 0;
    const auto root = *combo_strategies(s, s.tree.root);
    for (const auto& [combo, row] : root) {
        if (card_rank(combo_cards(combo).first) == 11) continue;  // KK
        p.air_bets += row[1];
        air += 1;
    }
    p.air_bets /= air;
    return p;
}

TEST(Locks, LockedResolveReachesTheExploitingEquilibrium) {
    PolarisedSpot p = polarised_exploit(true);
    EXPECT_NEAR(p.locked_call, 0.3, 0.02);
    EXPECT_GT(p.air_bets, 0.99) << p.air_bets;
    EXPECT_NEAR(root_ev_oop(p.solver), 100.0 - 50.0 * p.locked_call, 0.05);
    EXPECT_NEAR(root_ev_oop(p.solver) + root_ev_ip(p.solver), 100.0, 1e-9);
    // Clearing touches only the averages of unlocked nodes.
    Solver& s = p.solver;
    const auto before = *combo_strategies(s, ip_facing_lead(s));
    clear_unlocked_strategy_sums(s);
    EXPECT_EQ(*combo_strategies(s, ip_facing_lead(s)), before);

    // Keeping the first solve's averages leaves a quarter of the old strategy
    // in the new average after as many iterations again: OOP stops well short of the exploit.
    const PolarisedSpot kept = polarised_exploit(false);
    EXPECT_LT(kept.air_bets, 0.95);
    EXPECT_LT(root_ev_oop(kept.solver), 100.0 - 50.0 * kept.locked_call - 1.0);
}

TEST(Locks, ClearingWorksOnNarrowTables) {
    Solver s = create_solver(river_tree({1.0f}), board("Kh9d5c3s2h"), range("KK,JTs:0.75"), range("QQ"),
                             TableWidth::Narrow);
    for (int i = 0; i < 20; ++i) cfr_iteration(s);
    const std::size_t facing = ip_facing_lead(s);
    ASSERT_TRUE(apply_overfold(s, 1, 0.2));
    const auto locked_sums = std::vector<float>(
        s.strategy_sums32.begin() + static_cast<std::ptrdiff_t>(s.decision_tables[facing]->offset),
        s.strategy_sums32.begin() + static_cast<std::ptrdiff_t>(s.decision_tables[facing]->offset + 2 * s.ip_combos.size()));
    const auto regrets = s.regrets32;
    clear_unlocked_strategy_sums(s);
    EXPECT_EQ(s.regrets32, regrets);
    EXPECT_EQ(s.iteration, 20u);
    for (std::size_t n = 0; n < s.tree.nodes.size(); ++n) {
        const auto& dt = s.decision_tables[n];
        if (!dt) continue;
        for (std::size_t k = 0; k < dt->action_count * dt->combo_count; ++k) {
            if (n == facing) EXPECT_EQ(s.strategy_sums32[dt->offset + k], locked_sums[k]);
            else EXPECT_EQ(s.strategy_sums32[dt->offset + k], 0.0f);
        }
    }
}

}  // namespace
}  // namespace kestavo
