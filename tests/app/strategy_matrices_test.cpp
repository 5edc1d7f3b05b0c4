#include "app/strategy_matrices.h"

#include <cmath>

#include <gtest/gtest.h>

#include "engine/best_response.h"
#include "engine/cfr.h"
#include "engine/locks.h"

namespace kestavo {
namespace {

Board board(std::string_view t) { return *parse_board(t); }
RangeWeights range(std::string_view t) { return *parse_range(t); }
HandClass cls(std::string_view t) { return *parse_hand_class(t); }
ComboIndex combo(std::string_view t) { return combo_index(*parse_hand(t)); }

Solver river_solver(std::vector<float> sizes, std::uint32_t stack, const RangeWeights& oop, const RangeWeights& ip,
                    int iterations) {
    RiverTreeConfig c;
    c.bet_sizes = std::move(sizes);
    c.pot = 100;
    c.effective_stack = stack;
    Solver s = create_solver(build_river_tree(c), board("AhKsQd2c7h"), oop, ip);
    for (int i = 0; i < iterations; ++i) cfr_iteration(s);
    return s;
}

TEST(StrategyMatrices, BetLabelsFollowTheNodesOwnBets) {
    const RangeWeights oop = range("AA,KK,AKs"), ip = range("QQ,JJ,TT");
    struct Case {
        std::vector<float> sizes;
        std::uint32_t stack;
        std::vector<std::string> labels;
    };
    const Case cases[] = {
        {{0.5f, 1.0f}, 1000, {"Check", "Bet 50%", "Bet 100%"}},
        // Typed out of order: each label still names its own bet.
        {{1.0f, 0.5f}, 1000, {"Check", "Bet 50%", "Bet 100%"}},
        {{0.125f}, 1000, {"Check", "Bet 12%"}},
        {{0.33f, 0.75f}, 1000, {"Check", "Bet 33%", "Bet 75%"}},
        // Two sizings giving one bet: one action, one label.
        {{0.5f, 0.504f}, 1000, {"Check", "Bet 50%"}},
        // A bet held to the stack is named by its own size.
        {{0.5f, 2.0f}, 150, {"Check", "Bet 50%", "Bet 150%"}},
        // No chip to bet: the root only checks.
        {{1.0f}, 0, {"Check"}},
    };
    for (const Case& c : cases) {
        const Solver s = river_solver(c.sizes, c.stack, oop, ip, 50);
        const StrategyMatrices m = extract_strategy_matrices(s, oop, ip, 50, c.sizes);
        ASSERT_TRUE(m.oop_root_mix);
        ASSERT_TRUE(m.ip_after_check_mix);
        EXPECT_EQ(m.oop_root_mix->actions, c.labels);
        EXPECT_EQ(m.ip_after_check_mix->actions, c.labels);
        EXPECT_EQ(m.oop_root_mix->totals.size(), c.labels.size());
        EXPECT_EQ(m.iterations, 50u);
        EXPECT_NEAR(m.ev_oop + m.ev_ip, 100.0, 1e-9);
        EXPECT_EQ(m.ev_oop, root_ev_oop(s));
        EXPECT_FALSE(m.oop_ev);
        EXPECT_FALSE(m.ip_ev);
        const bool bets = c.labels.size() > 1;
        EXPECT_EQ(m.ip_call_vs_bet.has_value(), bets);
        EXPECT_EQ(m.oop_call_vs_bet.has_value(), bets);
        if (bets) continue;
        for (const auto& [k, v] : *m.oop_bet) EXPECT_EQ(v, 0.0) << format_hand_class(k);
        for (const auto& [k, v] : *m.ip_bet_after_check) EXPECT_EQ(v, 0.0) << format_hand_class(k);
    }
}

TEST(StrategyMatrices, MapsMatchTheCombosStrategies) {
    // AKs at half weight on one combo: the class mean weighs it half.
    RangeWeights oop = range("AA,KK,AKs");
    oop[combo("AcKc")] = 0.5f;
    const RangeWeights ip = range("QQ,JJ,TT");
    const Solver s = river_solver({1.0f}, 1000, oop, ip, 200);
    const StrategyMatrices m = extract_strategy_matrices(s, oop, ip, 200, {1.0f});
    const std::size_t root = s.tree.root;
    const auto rows = *combo_strategies(s, root);
    auto bet_of = [&](ComboIndex c) {
        for (const auto& [k, row] : rows)
            if (k == c) return 1.0 - row[0];
        ADD_FAILURE() << "no row";
        return 0.0;
    };
    // AhKh and AsKs are blocked by the board: the class is AcKc at 0.5 and AdKd at 1.
    const double aks = (0.5 * bet_of(combo("AcKc")) + bet_of(combo("AdKd"))) / 1.5;
    EXPECT_NEAR(m.oop_bet->at(cls("AKs")), aks, 1e-12);
    EXPECT_EQ(m.oop_bet->size(), 3u);
    EXPECT_FALSE(m.oop_bet->contains(cls("QQ")));
    EXPECT_EQ(m.ip_bet_after_check->size(), 3u);
    // The per-class mix of the bet label is the bet map.
    EXPECT_NEAR(m.oop_root_mix->per_class.at(cls("AKs"))[1], aks, 1e-12);
    EXPECT_NEAR(m.oop_root_mix->totals[0] + m.oop_root_mix->totals[1], 1.0, 1e-12);
    // Facing a bet the first action is Fold: the map is the call share.
    const std::size_t facing = s.tree.nodes[root].children[1];
    EXPECT_EQ(*m.ip_call_vs_bet, class_strategy_map(s, ip, facing));

    // A range of no weight at the node: zero totals, no class.
    RangeWeights none{};
    const NodeActionSummary empty = node_action_summary(s, none, root, {"Check", "Bet 100%"});
    EXPECT_EQ(empty.totals, (std::vector<double>{0.0, 0.0}));
    EXPECT_TRUE(empty.per_class.empty());
    EXPECT_TRUE(class_strategy_map(s, none, root).empty());
    // A terminal node has no rows.
    const std::size_t terminal = s.tree.nodes[s.tree.nodes[root].children[0]].children[0];
    EXPECT_TRUE(class_strategy_map(s, oop, terminal).empty());
    const NodeActionSummary at_terminal = node_action_summary(s, oop, terminal, {"Check", "Bet"});
    EXPECT_EQ(at_terminal.actions, (std::vector<std::string>{"Check", "Bet"}));
    EXPECT_EQ(at_terminal.totals, (std::vector<double>{0.0, 0.0}));
    // More labels than actions: the extra one stays 0.
    const NodeActionSummary extra = node_action_summary(s, oop, root, {"Check", "Bet", "More"});
    EXPECT_EQ(extra.totals[2], 0.0);
    EXPECT_EQ(extra.per_class.at(cls("AA"))[2], 0.0);
}

TEST(StrategyMatrices, LockedNodesShowTheLock) {
    const RangeWeights oop = range("AA,KK"), ip = range("QQ,JJ");
    Solver s = river_solver({1.0f}, 1000, oop, ip, 20);
    const std::size_t after_check = s.tree.nodes[s.tree.root].children[0];
    const auto rows = std::vector<std::vector<double>>(s.ip_combos.size(), {0.25, 0.75});
    ASSERT_TRUE(set_node_lock(s, after_check, rows));
    for (const auto& [k, v] : class_strategy_map(s, ip, after_check)) EXPECT_NEAR(v, 0.75, 1e-12);
}

TEST(StrategyMatrices, ClassValuesAreRangeWeightedMeans) {
    RangeWeights w{};
    w[combo("AsKs")] = 1.0f;
    w[combo("AcKc")] = 0.5f;
    w[combo("AdKd")] = 0.0f;  // has a value, counts nothing
    w[combo("QcQd")] = -1.0f;
    w[combo("JcJd")] = 1.0f;  // weight, but no value: absent
    const ComboValues values = {
        {combo("AsKs"), 10.0}, {combo("AcKc"), 40.0}, {combo("AdKd"), 1000.0}, {combo("QcQd"), 5.0}};
    const ClassMap m = class_value_map(values, w);
    ASSERT_EQ(m.size(), 1u);
    EXPECT_DOUBLE_EQ(m.at(cls("AKs")), (10.0 + 0.5 * 40.0) / 1.5);
    EXPECT_TRUE(class_value_map({}, w).empty());
}

TEST(StrategyMatrices, ARootWithoutDecisionGivesOnlyTheEvs) {
    StreetTreeConfig c;
    c.bet_sizes = {1.0f};
    c.pot = 100;
    c.effective_stack = 0;
    const RangeWeights oop = range("AA,KK"), ip = range("QQ,JJ");
    Solver s = create_solver(build_turn_solver_tree(board("AhKsQd2c"), c, true), board("AhKsQd2c"), oop, ip);
    for (int i = 0; i < 3; ++i) cfr_iteration(s);
    const StrategyMatrices m = extract_strategy_matrices(s, oop, ip, 3, {1.0f});
    StrategyMatrices want;
    want.ev_oop = root_ev_oop(s);
    want.ev_ip = root_ev_ip(s);
    want.iterations = 3;
    EXPECT_EQ(m, want);
    EXPECT_NEAR(m.ev_oop + m.ev_ip, 100.0, 1e-9);
}

}  // namespace
}  // namespace kestavo
