/*
 * Exercises the CFR solver from building to querying. Small helpers parse boards and ranges and
 * build river, turn and flop betting trees. create_solver turns these into a Solver with per-node
 * decision tables, and cfr_iteration updates its regret and strategy-sum arenas in place. Results
 * are read back through root_ev_oop/root_ev_ip, best_response_value, exploitability,
 * combo_strategies and combo_evs. They are checked against brute-force showdown shares,
 * closed-form bluff-catcher answers, or a second solver built another way: grouped or ungrouped
 * tree, serial or parallel, 64/32/16-bit tables, or 1, 2 or 8 threads. Locks placed in s.locks
 * before iterating pin a node's strategy, which lets two different trees play identically.
 */
#include "engine/solver.h"

#include <cmath>
#include <cstring>
#include <limits>

#include <gtest/gtest.h>

#include <fmt/format.h>

#include "core/pool.h"
#include "engine/best_response.h"
#include "engine/cfr.h"
#include "engine/evaluator.h"
#include "engine/table_codec.h"
#include "fault_expect.h"
#include "../support/sanitized.h"

namespace kestavo {
namespace {

// Test shorthand: the parse result is dereferenced directly, so every caller passes a literal
// board or range string.
Board board(std::string_view t) { return *parse_board(t); }
RangeWeights range(std::string_view t) { return *parse_range(t); }

// Pot 100 and effective stack 1000 unless overridden. An empty size list gives a river with no
// bets, which the tests use as a plain check-down to showdown.
Tree river_tree(std::vector<float> sizes, std::uint32_t pot = 100, std::uint32_t stack = 1000) {
    RiverTreeConfig c;
    c.bet_sizes = std::move(sizes);
    c.pot = pot;
    c.effective_stack = stack;
    return build_river_tree(c);
}

// Integer turn bet sizes plus river bet fractions. Pot and stack match river_tree's defaults, so
// every spot is played for a starting pot of 100.
StreetTreeConfig turn_config(std::vector<std::uint32_t> bets, std::vector<float> river_sizes) {
    StreetTreeConfig c;
    c.turn_bets = std::move(bets);
    c.bet_sizes = std::move(river_sizes);
    c.pot = 100;
    c.effective_stack = 1000;
    return c;
}

// Each call advances s.iteration by one, as the uniform-strategy test checks after a single call.
void iterate(Solver& s, int n) {
    for (int i = 0; i < n; ++i) cfr_iteration(s);
}

// Share of the pot each side wins at showdown, by brute force over pairs and
// the missing board cards (each card equally likely for a given pair).
std::pair<double, double> showdown_shares(const Board& b, const RangeWeights& oop, const RangeWeights& ip) {
    // total sums pair weights and oop_share sums weight times OOP's win fraction, so their ratio
    // is OOP's weighted showdown equity.
    double total = 0, oop_share = 0;
    const std::uint64_t bm = board_mask(b);
    for_each_combo([&](ComboIndex i, Hand x) {
        // !(x > 0) skips zero-weight combos and also NaN weights; combos touching the board are
        // skipped too.
        if (!(oop[i] > 0) || (combo_mask(x) & bm)) return;
        for_each_combo([&](ComboIndex j, Hand y) {
            // IP combos must also avoid both OOP hole cards, so card-removal pairs add nothing to
            // total.
            if (!(ip[j] > 0) || (combo_mask(y) & (bm | combo_mask(x)))) return;
            const double w = static_cast<double>(oop[i]) * ip[j];
            double share = 0, runouts = 0;
            // used marks the board and both hands, so the runout loop deals only cards nobody
            // holds.
            const std::uint64_t used = bm | combo_mask(x) | combo_mask(y);
            std::vector<Card> cards(board_span(b).begin(), board_span(b).end());
            auto score = [&](const Board& full) {
                const HandValue a = evaluate(full, x.first, x.second), c = evaluate(full, y.first, y.second);
                // A tie counts half, so a chopped pot splits 0.5/0.5 between the sides.
                share += a > c ? 1.0 : a == c ? 0.5 : 0.0;
                runouts += 1;
            };
            // A river board has a single runout. A turn board gets one extra card per runout: 52 −
            // 4 board − 4 hole = 44 rivers, each weighted equally.
            if (b.count == 5) {
                score(b);
            } else {
                for (std::size_t c = 0; c < 52; ++c) {
                    if (used & (std::uint64_t{1} << c)) continue;
                    auto full = cards;
                    full.push_back(*card_from_index(c));
                    score(*make_board(full));
                }
            }
            total += w;
            // Each pair adds its weight times its average share over runouts. For example, winning
            // 33 of 44 rivers adds 0.75·w.
            oop_share += w * share / runouts;
        });
    });
    // IP's share is the complement, because ties were split rather than dropped.
    return {oop_share / total, 1.0 - oop_share / total};
}

// AA against KK on a board with neither rank gives 6 × 6 = 36 unblocked pairs. Every cell holds 1
// and each OOP combo meets 6 IP combos.
TEST(MatchupMatrix, CountsPairsAndNormalisers) {
    const Board b = board("2c7d9hJsQd");
    Solver s = create_solver(river_tree({}), b, range("AA"), range("KK"));
    const auto m = build_matchup_matrix(b, s.oop_combos, s.ip_combos, 0);
    EXPECT_EQ(m.matrix, MatchupMatrix(36, 1));
    EXPECT_EQ(m.pair_weight, 36.0);
    EXPECT_EQ(s.river_pair_weight, 36.0);
    // An OOP normaliser is the IP weight that combo can face: six unblocked KK combos of weight 1.
    for (double n : s.oop_normalisers) EXPECT_EQ(n, 6.0);

    Solver same = create_solver(river_tree({}), b, range("AA"), range("AA"));
    const auto mm = build_matchup_matrix(b, same.oop_combos, same.ip_combos, 0);
    // AA against AA: each of the 6 combos shares a card with 5 of the 6 (itself included) and ties
    // the one disjoint combo. That gives 6 zero cells and 30 blocked ones.
    EXPECT_EQ(std::count(mm.matrix.begin(), mm.matrix.end(), 0), 6);
    EXPECT_EQ(std::count(mm.matrix.begin(), mm.matrix.end(), kBlockedPair), 30);
    EXPECT_EQ(same.river_pair_weight, 6.0);
    EXPECT_EQ(total_matchup_weight(same, 0), 6.0);
    // Each IP combo faces exactly one disjoint OOP combo of weight 1.
    for (double n : same.ip_normalisers) EXPECT_EQ(n, 1.0);
}

TEST(Solver, BoardSizeAndImpossibleSpots) {
    Board two = board("AhKsQd");
    // Setting count to 2 makes the board size invalid while its cards still parse, so
    // create_solver faults before building anything.
    two.count = 2;
    EXPECT_EQ(fault_message([&] { create_solver(river_tree({}), two, range("AA"), range("KK")); }),
              "le solveur attend un board flop (3), turn (4) ou river (5), reçu 2");
    // Every IP combo holds a card of the only OOP combo: nothing can meet.
    Solver none = create_solver(river_tree({1.0f}), board("2c7d9hJsQd"), range("AhAd"), range("AhKh,AdKd"));
    // When no pair can meet, values and best responses come out as exact zeros and per-combo EVs
    // as an empty list, rather than a division by zero weight.
    EXPECT_FALSE(has_possible_pair(none));
    EXPECT_EQ(root_ev_oop(none), 0.0);
    EXPECT_EQ(best_response_value(none, 1), 0.0);
    EXPECT_TRUE(combo_evs(none, 0).empty());
    // Weights whose running totals do not cancel exactly in floating point.
    Solver blocked = create_solver(river_tree({1.0f}), board("2c7d9hJsQd"), range("AhAd"), range("AhKh:0.3,AdKd:0.7"));
    EXPECT_FALSE(has_possible_pair(blocked));
    // The normaliser must be exactly 0.0, not a tiny residue of 0.3 and 0.7, so this spot is still
    // recognised as having no meeting pair.
    EXPECT_EQ(blocked.oop_normalisers, std::vector<double>{0.0});
    EXPECT_TRUE(combo_evs(blocked, 0).empty());
    // An empty range string gives OOP no combos at all.
    Solver empty = create_solver(river_tree({1.0f}), board("2c7d9hJsQd"), range(""), range("KK"));
    EXPECT_FALSE(has_possible_pair(empty));
    iterate(empty, 2);  // no combos: iterations are harmless
}

// Starting from zero regrets, the first iteration plays uniform rows. Each strategy sum is
// therefore the combo's weight divided by the root's action count, 3 here.
TEST(Cfr, FirstIterationGivesUniformStrategySums) {
    Solver s = create_solver(river_tree({0.5f, 1.0f}), board("AhKsQd2c7h"), range("AA,KK,AKs,T9s:0.5"),
                             range("QQ,JJ,TT,AQo"));
    cfr_iteration(s);
    EXPECT_EQ(s.iteration, 1u);
    // decision_tables is indexed by node and holds a table only at decision nodes. at(i, j) maps
    // combo i and action j to an offset into the shared arenas.
    const auto& root = *s.decision_tables[s.tree.root];
    for (std::size_t i = 0; i < s.oop_combos.size(); ++i)
        for (std::size_t j = 0; j < root.action_count; ++j)
            EXPECT_DOUBLE_EQ(s.strategy_sums64[root.at(i, j)], s.oop_combos[i].weight / 3.0);
    // combo_strategies returns nothing for non-decision nodes and out-of-range indices, so those
    // are skipped.
    for (std::size_t n = 0; n < s.tree.nodes.size(); ++n) {
        auto rows = combo_strategies(s, n);
        if (!rows) continue;
        for (const auto& [combo, row] : *rows)
            for (double p : row) EXPECT_DOUBLE_EQ(p, 1.0 / static_cast<double>(row.size()));
    }
    // Node 0 is the check-check terminal, not the root.
    EXPECT_FALSE(combo_strategies(s, 0));  // the check-check showdown
    EXPECT_FALSE(combo_strategies(s, 100000));
}

TEST(Cfr, LockedNodesNeverChangeAndArePlayed) {
    Solver s = create_solver(river_tree({1.0f}), board("AhKsQd2c7h"), range("AA,KK,AKs"), range("QQ,JJ,TT"));
    // The same two-action row applies to every OOP combo at the root.
    s.locks[s.tree.root] = LockedStrategy::shared({0.25, 0.75});
    const auto& dt = *s.decision_tables[s.tree.root];
    iterate(s, 25);
    // The root table spans combos × 2 actions. All its regrets and strategy sums stay exactly
    // zero, so iterations never write a locked node.
    for (std::size_t k = 0; k < s.oop_combos.size() * 2; ++k) {
        EXPECT_EQ(s.regrets64[dt.offset + k], 0.0);
        EXPECT_EQ(s.strategy_sums64[dt.offset + k], 0.0);
    }
    // A locked node reports the lock row itself, not an average from its zero sums.
    const auto locked_rows = combo_strategies(s, s.tree.root);
    for (const auto& [combo, row] : *locked_rows) EXPECT_EQ(row, (std::vector<double>{0.25, 0.75}));
    // OOP's own best response is not bound by the lock: it does at least as
    // well as the locked play.
    EXPECT_GE(best_response_value(s, 0) + 1e-9, root_ev_oop(s));
}

// A single turn bet of 50 and a pot-sized river bet. Passing false builds the tree without
// grouping, so each river card has its own subtree.
TEST(Cfr, BlockedCombosCarryNoReachBelowAChanceNode) {
    Solver s = create_solver(build_turn_solver_tree(board("AhKsQd2c"), turn_config({50}, {1.0f}), false),
                             board("AhKsQd2c"), range("AA,KK,JTs,98s"), range("QQ,JJ,T9s,87s"));
    iterate(s, 5);
    // Every decision node under a river card: combos holding that card never
    // added to their strategy sums.
    for (std::size_t n = 0; n < s.tree.nodes.size(); ++n) {
        // dealt is the mask of cards dealt on the way to node n. It is 0 on the turn street above
        // the chance node, so those nodes are skipped.
        const auto& f = s.layout.nodes[n];
        if (!s.decision_tables[n] || f.dealt == 0) continue;
        const auto& dt = *s.decision_tables[n];
        const auto& combos = dt.player == 0 ? s.oop_combos : s.ip_combos;
        for (std::size_t i = 0; i < combos.size(); ++i) {
            // A combo holding the dealt card has zero reach, so even one nonzero strategy sum
            // across five iterations fails.
            if (!(combos[i].mask & f.dealt)) continue;
            for (std::size_t j = 0; j < dt.action_count; ++j) ASSERT_EQ(s.strategy_sums64[dt.at(i, j)], 0.0);
        }
    }
}

// Both solvers are built from identical inputs, so they start from the same state.
TEST(Cfr, SplitAndSerialGiveBitIdenticalTables) {
    auto make = [] {
        return create_solver(build_turn_solver_tree(board("AhKhQd2d"), turn_config({50, 100}, {1.0f}), true),
                             board("AhKhQd2d"), range("AA,KK,JTs,98s,A5s"), range("QQ,JJ,T9s,87s,KQs"));
    };
    Solver par = make(), ser = make();
    // Only the parallel flag differs. memcmp and bit_cast demand bit-identical tables and values,
    // not agreement within a tolerance, so the parallel run must add its sums in the serial order.
    ser.parallel = false;
    iterate(par, 15);
    iterate(ser, 15);
    ASSERT_EQ(par.regrets64.size(), ser.regrets64.size());
    EXPECT_EQ(std::memcmp(par.regrets64.data(), ser.regrets64.data(), par.regrets64.size() * sizeof(double)), 0);
    EXPECT_EQ(std::memcmp(par.strategy_sums64.data(), ser.strategy_sums64.data(),
                          par.strategy_sums64.size() * sizeof(double)),
              0);
    EXPECT_EQ(std::bit_cast<std::uint64_t>(root_ev_oop(par)), std::bit_cast<std::uint64_t>(root_ev_oop(ser)));
}

// Locks every decision node to a row that depends only on its action count:
// both trees then play the same strategy everywhere.
void lock_everything(Solver& s) {
    for (std::size_t n = 0; n < s.tree.nodes.size(); ++n) {
        if (!s.decision_tables[n]) continue;
        const auto a = s.decision_tables[n]->action_count;
        std::vector<double> row(a);
        // Row j gets (j+1)/(a(a+1)/2); for a = 3 that is 1/6, 2/6 and 3/6, summing to 1. The row
        // is non-uniform yet identical for any node with the same action count.
        for (std::size_t j = 0; j < a; ++j) row[j] = static_cast<double>(j + 1) / static_cast<double>(a * (a + 1) / 2);
        s.locks[n] = LockedStrategy::shared(row);
    }
}

TEST(Cfr, GroupedAndUngroupedTurnTreesAgree) {
    const Board b = board("AhKhQd2d");  // two-tone: clubs and spades interchangeable
    const RangeWeights oop = range("AA,KK,QQ,JTs,98s,A5s,KQo"), ip = range("JJ,TT,T9s,87s,KQs,AJo");
    const StreetTreeConfig cfg = turn_config({75}, {0.75f});
    Solver g = create_solver(build_turn_solver_tree(b, cfg, true), b, oop, ip);
    Solver u = create_solver(build_turn_solver_tree(b, cfg, false), b, oop, ip);
    // Strict inequality shows the grouped build really merged interchangeable river branches.
    EXPECT_LT(g.tree.nodes.size(), u.tree.nodes.size());

    // Same strategies: the same values, best responses and combo strategies.
    Solver gl = create_solver(g.tree, b, oop, ip), ul = create_solver(u.tree, b, oop, ip);
    lock_everything(gl);
    lock_everything(ul);
    // With every node locked, no iteration is needed: values depend only on the lock rows, so 1e-9
    // leaves room for rounding alone.
    EXPECT_NEAR(root_ev_oop(gl), root_ev_oop(ul), 1e-9);
    EXPECT_NEAR(root_ev_ip(gl), root_ev_ip(ul), 1e-9);
    EXPECT_NEAR(best_response_value(gl, 0), best_response_value(ul, 0), 1e-9);
    EXPECT_NEAR(best_response_value(gl, 1), best_response_value(ul, 1), 1e-9);

    // Solving: the first iterations match to rounding; CFR+'s switch between
    // uniform and pure rows at zero regret then amplifies rounding, so the
    // solved spots are compared to a tolerance.
    iterate(g, 2);
    iterate(u, 2);
    EXPECT_NEAR(root_ev_oop(g), root_ev_oop(u), 1e-9);
    EXPECT_NEAR(exploitability(g), exploitability(u), 1e-9);
    // This brings each solver to 400 iterations in total.
    iterate(g, 398);
    iterate(u, 398);
    EXPECT_NEAR(root_ev_oop(g), root_ev_oop(u), 1e-3);
    EXPECT_NEAR(root_ev_ip(g), root_ev_ip(u), 1e-3);
    EXPECT_NEAR(exploitability(g), exploitability(u), 1e-3);
    const auto sg = *combo_strategies(g, g.tree.root), su = *combo_strategies(u, u.tree.root);
    ASSERT_EQ(sg.size(), su.size());
    for (std::size_t i = 0; i < sg.size(); ++i)
        for (std::size_t j = 0; j < sg[i].second.size(); ++j) EXPECT_NEAR(sg[i].second[j], su[i].second[j], 1e-3);
}

// With no bets the tree is only a showdown. One iteration fixes every value: OOP's root EV is the
// pot times its equity, and neither side can exploit the other.
TEST(Cfr, NoBettingGivesTheShowdownEquityShare) {
    struct Case { const char* board; const char* oop; const char* ip; };
    const Case cases[] = {
        {"AhKsQd2c7h", "AA,KK,AKs,T9s:0.5", "QQ,JJ,TT,AQo"},
        {"AhKsQd2c", "AA,KK,T9s:0.5,54s", "QQ,JJ,AQo,JTs"},
        {"AhKhQd2d", "AA,QQ,76s", "KK,JTs:0.25,A5s"},
    };
    for (const auto& c : cases) {
        const Board b = board(c.board);
        // Empty bet lists on both streets. Turn cases get the grouped tree, since b.count == 4
        // there.
        Tree t = b.count == 5 ? river_tree({}) : build_turn_solver_tree(b, turn_config({}, {}), b.count == 4);
        Solver s = create_solver(std::move(t), b, range(c.oop), range(c.ip));
        cfr_iteration(s);
        const auto [oop_share, ip_share] = showdown_shares(b, range(c.oop), range(c.ip));
        // The pot is 100, so each EV is 100 × the brute-force share from showdown_shares.
        EXPECT_NEAR(root_ev_oop(s), 100.0 * oop_share, 1e-9) << c.board;
        EXPECT_NEAR(root_ev_ip(s), 100.0 * ip_share, 1e-9) << c.board;
        EXPECT_NEAR(exploitability(s), 0.0, 1e-9) << c.board;
        EXPECT_NEAR(best_response_value(s, 0), root_ev_oop(s), 1e-9);
    }
}

TEST(Cfr, PolarisedRangeAgainstABluffCatcher) {
    // IP holds trips or air, OOP only a hand that beats air and loses to trips.
    // With OOP's root locked to check and a pot-sized bet (b = 1), IP's bluffs
    // are b / (1 + 2b) = 1/3 of its bets and OOP calls 1 / (1 + b) = 1/2.
    const Board b = board("Kh9d5c3s2h");
    // IP holds 3 KK combos (the Kh is on the board) and 4 JTs combos of air; OOP holds 6 QQ
    // combos.
    Solver s = create_solver(river_tree({1.0f}), b, range("QQ"), range("KK,JTs"));
    // Row {1, 0} makes OOP always take the root's first action, the check assumed by the comment
    // above.
    s.locks[s.tree.root] = LockedStrategy::shared({1.0, 0.0});
    // Exploitability is only measured when i is a multiple of 100. The loop stops once it is at
    // most 0.001, or after 2000 iterations.
    for (int i = 0; i < 2000 && (i % 100 != 0 || exploitability(s) > 0.001); ++i) cfr_iteration(s);

    // Child 0 of the root follows OOP's check to IP's decision, and child 1 there is IP's bet,
    // which OOP then faces.
    const std::size_t ip_node = s.tree.nodes[s.tree.root].children[0];
    const std::size_t oop_facing = s.tree.nodes[ip_node].children[1];
    double value_bets = 0, bluffs = 0;
    const auto ip_rows = combo_strategies(s, ip_node);
    for (const auto& [combo, row] : *ip_rows) {
        // Rank 11 picks out the KK combos, the only trips in IP's range.
        const bool trips = card_rank(combo_cards(combo).first) == 11;
        (trips ? value_bets : bluffs) += row[1];
    }
    // All three KK combos bet fully, so value_bets sums to 3.
    EXPECT_NEAR(value_bets, 3.0, 0.01);
    // With value worth 3, a bluff share of 1/3 means 1.5 of JTs's total weight of 4 bluffs.
    EXPECT_NEAR(bluffs / (bluffs + value_bets), 1.0 / 3.0, 0.01);
    double calls = 0;
    const auto oop_rows = *combo_strategies(s, oop_facing);
    for (const auto& [combo, row] : oop_rows) calls += row[1];
    // OOP's QQ combos have equal weight, so the plain mean of their call shares must be 1/2.
    EXPECT_NEAR(calls / static_cast<double>(oop_rows.size()), 0.5, 0.01);
    // IP: trips win 150 on average, air 0: (3 x 150) / 7.
    EXPECT_NEAR(root_ev_ip(s), 450.0 / 7.0, 0.05);
    EXPECT_NEAR(root_ev_oop(s), 100.0 - 450.0 / 7.0, 0.05);
}

TEST(Cfr, TurnBetAgainstABluffCatcherKeepsRiverValuesWhole) {
    // The same polarised spot one street earlier: no river card changes who
    // is ahead, so the answer is the river one. Each river is equally likely
    // among the 44 cards neither player holds; weighting by the 48 unseen
    // cards would shrink every showdown below the chance node against the
    // folds above it and move the call frequency off 1/2.
    const Board b = board("KhKd9c2s");
    // A pot-sized turn bet and no river bets, so after the river card the hand checks down.
    Solver s = create_solver(build_turn_solver_tree(b, turn_config({100}, {}), true), b, range("QQ"),
                             range("K9s,K9o,76s"));
    s.locks[s.tree.root] = LockedStrategy::shared({1.0, 0.0});
    // Same early stop as the river spot, with a 3000-iteration cap.
    for (int i = 0; i < 3000 && (i % 100 != 0 || exploitability(s) > 0.001); ++i) cfr_iteration(s);
    const std::size_t ip_node = s.tree.nodes[s.tree.root].children[0];
    const std::size_t oop_facing = s.tree.nodes[ip_node].children[1];
    double value_bets = 0, bluffs = 0;
    const auto ip_rows = combo_strategies(s, ip_node);
    // K9s and K9o are the trips here; 76s is the air.
    for (const auto& [combo, row] : *ip_rows) (card_rank(combo_cards(combo).first) == 11 ? value_bets : bluffs) += row[1];
    // With the board's two kings and the 9c removed, K9s has 1 combo and K9o has 5, so value
    // totals 6.
    EXPECT_NEAR(value_bets, 6.0, 0.01);
    EXPECT_NEAR(bluffs / (bluffs + value_bets), 1.0 / 3.0, 0.01);
    double calls = 0;
    const auto oop_rows = *combo_strategies(s, oop_facing);
    for (const auto& [combo, row] : oop_rows) calls += row[1];
    EXPECT_NEAR(calls / static_cast<double>(oop_rows.size()), 0.5, 0.01);
    EXPECT_NEAR(root_ev_ip(s), 90.0, 0.05);  // six value combos winning 150 each, of ten
}

TEST(Cfr, GroupedAndUngroupedFlopTreesPlayTheSame) {
    // 2c2d3c: under the turn 2h the four cards allow swapping diamonds and
    // hearts, which the flop's betting does not.
    for (const char* flop : {"2c2d3c", "AhKh7d"}) {
        const Board b = board(flop);
        FlopTreeConfig c;
        c.flop_bets = {50};
        c.turn_bets = {100};
        c.bet_sizes = {1.0f};
        c.pot = 100;
        c.effective_stack = 1000;
        const RangeWeights oop = range("AA,33,T9s"), ip = range("KK,22,87s");
        // This repeats the turn grouping check on flop trees: the grouped tree must be smaller and
        // play identically once every node is locked.
        Solver g = create_solver(build_flop_solver_tree(b, c, true), b, oop, ip);
        Solver u = create_solver(build_flop_solver_tree(b, c, false), b, oop, ip);
        EXPECT_LT(g.tree.nodes.size(), u.tree.nodes.size()) << flop;
        lock_everything(g);
        lock_everything(u);
        EXPECT_NEAR(root_ev_oop(g), root_ev_oop(u), 1e-9) << flop;
        EXPECT_NEAR(best_response_value(g, 0), best_response_value(u, 0), 1e-9) << flop;
        EXPECT_NEAR(best_response_value(g, 1), best_response_value(u, 1), 1e-9) << flop;
    }
}

TEST(Cfr, RootEvsAddUpToTheStartingPot) {
    struct Case { const char* board; };
    // River, turn and flop roots with the same ranges.
    for (const char* bs : {"AhKsQd2c7h", "AhKhQd2d", "Ah7h2d"}) {
        const Board b = board(bs);
        Tree t;
        if (b.count == 5) {
            t = river_tree({0.5f, 1.0f});
        } else if (b.count == 4) {
            t = build_turn_solver_tree(b, turn_config({50}, {1.0f}), true);
        } else {
            FlopTreeConfig c;
            c.flop_bets = {50};
            c.turn_bets = {100};
            c.bet_sizes = {1.0f};
            c.pot = 100;
            c.effective_stack = 1000;
            t = build_flop_solver_tree(b, c, true);
        }
        Solver s = create_solver(std::move(t), b, range("AA,KK,QQ,AKs,T9s"), range("JJ,TT,AQs,KQo"));
        // Flop trees get 3 iterations and the others 30. The checks below must hold at any
        // iteration, not only at convergence.
        iterate(s, b.count == 3 ? 3 : 30);
        // The two root EVs always sum to the starting pot of 100, since chips only move between
        // the players.
        EXPECT_NEAR(root_ev_oop(s) + root_ev_ip(s), 100.0, 1e-9) << bs;
        // Exploitability may dip below zero only by rounding, and each best response must match or
        // beat the current strategy.
        EXPECT_GE(exploitability(s), -1e-9) << bs;
        EXPECT_GE(best_response_value(s, 0) + 1e-9, root_ev_oop(s)) << bs;
        EXPECT_GE(best_response_value(s, 1) + 1e-9, root_ev_ip(s)) << bs;
    }
}

TEST(Cfr, ComboEvsOnARiver) {
    const Board b = board("AhKsQd2c7h");
    Solver s = create_solver(river_tree({1.0f}), b, range("AA,KK,AKs"), range("QQ,JJ,TT"));
    iterate(s, 300);
    const ComboValues oop = combo_evs(s, 0), ip = combo_evs(s, 1);
    EXPECT_EQ(oop.size(), s.oop_combos.size());
    // The range-weighted mean of the combo EVs is the root EV.
    double v = 0, w = 0;
    for (std::size_t i = 0; i < oop.size(); ++i) {
        EXPECT_EQ(oop[i].first, s.oop_combos[i].combo);
        // Each combo EV is reweighted by its normaliser times its range weight; the weighted mean
        // must reproduce the root EV.
        v += oop[i].second * s.oop_normalisers[i] * s.oop_combos[i].weight;
        w += s.oop_normalisers[i] * s.oop_combos[i].weight;
    }
    EXPECT_NEAR(v / w, root_ev_oop(s), 1e-9);
    // On a turn tree combo_evs returns an empty list, even though AA and KK do meet there.
    EXPECT_TRUE(combo_evs(create_solver(build_turn_solver_tree(board("AhKsQd2c"), turn_config({}, {}), true),
                                        board("AhKsQd2c"), range("AA"), range("KK")),
                          0)
                    .empty());
}

TEST(Cfr, ANanStrategyNeverPassesForConvergence) {
    Solver s = create_solver(river_tree({1.0f}), board("AhKsQd2c7h"), range("AA,KK"), range("QQ,JJ"));
    const std::size_t ip_node = s.tree.nodes[s.tree.root].children[0];
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // A NaN lock row at IP's first node poisons every value that passes through it.
    s.locks[ip_node] = LockedStrategy::shared({nan, nan});
    const double e = exploitability(s);
    // e <= 0.01 is false when e is NaN, so a NaN can never pass as convergence.
    EXPECT_FALSE(e <= 0.01);
}

TEST(Cfr, NarrowTablesAgreeWithWideOnes) {
    const Board b = board("AhKhQd2d");
    const RangeWeights oop = range("AA,KK,QQ,JTs,98s,A5s,KQo"), ip = range("JJ,TT,T9s,87s,KQs,AJo");
    const Tree t = build_turn_solver_tree(b, turn_config({75}, {0.75f}), true);
    Solver wide = create_solver(t, b, oop, ip, TableWidth::Wide);
    Solver narrow = create_solver(t, b, oop, ip, TableWidth::Narrow);
    EXPECT_EQ(wide.table_width, TableWidth::Wide);
    EXPECT_EQ(narrow.table_width, TableWidth::Narrow);
    iterate(wide, 300);
    iterate(narrow, 300);
    EXPECT_NEAR(root_ev_oop(wide), root_ev_oop(narrow), 0.05);
    EXPECT_NEAR(exploitability(narrow), exploitability(wide), 0.05);
    const auto a = *combo_strategies(wide, wide.tree.root), c = *combo_strategies(narrow, narrow.tree.root);
    for (std::size_t i = 0; i < a.size(); ++i)
        for (std::size_t j = 0; j < a[i].second.size(); ++j) EXPECT_NEAR(a[i].second[j], c[i].second[j], 0.01);

    // The river spot gets the same comparison after 1000 iterations.
    Solver rw = create_solver(river_tree({0.5f, 1.0f}), board("AhKsQd2c7h"), range("AA,KK,AKs,T9s"),
                              range("QQ,JJ,TT,AQo"), TableWidth::Wide);
    Solver rn = create_solver(river_tree({0.5f, 1.0f}), board("AhKsQd2c7h"), range("AA,KK,AKs,T9s"),
                              range("QQ,JJ,TT,AQo"), TableWidth::Narrow);
    iterate(rw, 1000);
    iterate(rn, 1000);
    EXPECT_NEAR(root_ev_oop(rw), root_ev_oop(rn), 0.05);
}

// The small flop tree shared by the width tests: one flop bet, one turn bet and a pot-sized river
// bet.
FlopTreeConfig small_flop_config() {
    FlopTreeConfig c;
    c.flop_bets = {50};
    c.turn_bets = {100};
    c.bet_sizes = {1.0f};
    c.pot = 100;
    c.effective_stack = 1000;
    return c;
}

// The decision nodes of the root's street (the ones the analyses show), each
// with the acting player's reach per combo under the average strategies.
struct ReachedNode {
    std::size_t node;
    std::vector<double> reach;
};
// Depth-first walk that stops at the first non-decision node on each path, so only decision nodes
// of the root's street are collected.
std::vector<ReachedNode> first_street_nodes(const Solver& s) {
    struct Item {
        std::size_t node;
        std::vector<double> reach[2];
    };
    std::vector<double> r0, r1;
    for (const auto& c : s.oop_combos) r0.push_back(c.weight);
    for (const auto& c : s.ip_combos) r1.push_back(c.weight);
    std::vector<ReachedNode> out;
    // Each item carries both players' reach, starting at every combo's range weight.
    std::vector<Item> stack = {{s.tree.root, {r0, r1}}};
    while (!stack.empty()) {
        const Item it = stack.back();
        stack.pop_back();
        if (!s.decision_tables[it.node]) continue;
        const std::uint8_t p = s.decision_tables[it.node]->player;
        // Only the acting player's reach is kept; it is the weight for that node's actions in the
        // width comparison.
        out.push_back({it.node, it.reach[p]});
        const auto rows = *combo_strategies(s, it.node);
        for (std::size_t j = 0; j < s.tree.nodes[it.node].children.size(); ++j) {
            Item child{s.tree.nodes[it.node].children[j], {it.reach[0], it.reach[1]}};
            // The acting player's reach is scaled by its chance of taking action j; the opponent's
            // reach passes through unchanged.
            for (std::size_t i = 0; i < rows.size(); ++i) child.reach[p][i] *= rows[i].second[j];
            stack.push_back(std::move(child));
        }
    }
    return out;
}

TEST(Cfr, SixteenAndThirtyTwoBitTablesAgreeWithSixtyFourBitOnes) {
    struct Case {
        const char* what;
        const char* board;
        const char* oop;
        const char* ip;
        int iterations;
    };
    const Case cases[] = {
        {"turn", "AhKhQd2d", "AA,KK,QQ,JTs,98s,A5s,KQo", "JJ,TT,T9s,87s,KQs,AJo", full_or_sanitized(300, 60)},
        {"flop", "AhKhQh", "AA,KK,QQ,AKs,T9s,76s", "JJ,TT,AQs,KQo,87s", full_or_sanitized(150, 30)},
    };
    for (const Case& c : cases) {
        const Board b = board(c.board);
        const Tree t = b.count == 4 ? build_turn_solver_tree(b, turn_config({75}, {0.75f}), true)
                                    : build_flop_solver_tree(b, small_flop_config(), true);
        Solver wide = create_solver(t, b, range(c.oop), range(c.ip), TableWidth::Wide);
        iterate(wide, c.iterations);
        // Reach comes from the 64-bit solve and weights both solvers' strategies, so both are
        // compared under the same node reach.
        const auto nodes = first_street_nodes(wide);
        for (TableWidth width : {TableWidth::Narrow, TableWidth::Compact}) {
            // Narrow is labelled 32-bit and Compact 16-bit in the failure messages.
            const std::string what = fmt::format("{} {}-bit", c.what, width == TableWidth::Narrow ? 32 : 16);
            Solver s = create_solver(t, b, range(c.oop), range(c.ip), width);
            EXPECT_EQ(s.table_width, width);
            iterate(s, c.iterations);
            EXPECT_NEAR(root_ev_oop(s), root_ev_oop(wide), 0.05) << what;
            EXPECT_NEAR(root_ev_ip(s), root_ev_ip(wide), 0.05) << what;
            EXPECT_NEAR(exploitability(s), exploitability(wide), 0.05) << what;
            // Every combo plays the same at the root, and the range as a whole,
            // weighted by reach, plays the same at every node of the street.
            // (Deeper in, a combo indifferent between two actions can settle
            // anywhere: CFR+ switches between uniform and pure rows when a
            // regret crosses 0, so rounding alone moves such combos.)
            for (const auto& [node, reach] : nodes) {
                const auto a = *combo_strategies(wide, node), z = *combo_strategies(s, node);
                ASSERT_EQ(a.size(), z.size());
                std::vector<double> fa(a[0].second.size()), fz(fa.size());
                double total = 0;
                for (std::size_t i = 0; i < a.size(); ++i) {
                    total += reach[i];
                    for (std::size_t j = 0; j < fa.size(); ++j) {
                        fa[j] += reach[i] * a[i].second[j];
                        fz[j] += reach[i] * z[i].second[j];
                        if (node == wide.tree.root) {
                            EXPECT_NEAR(z[i].second[j], a[i].second[j], 0.01) << what;
                        }
                    }
                }
                // total > 0 skips nodes the range never reaches, where the weighted shares would
                // divide by zero.
                for (std::size_t j = 0; j < fa.size() && total > 0; ++j)
                    EXPECT_NEAR(fz[j] / total, fa[j] / total, 0.01) << what << " node " << node;
            }
        }
    }
}

// The 1-thread run is the reference. Runs with 2 and 8 threads must reproduce every arena exactly,
// including the run scales, for every width and both trees.
TEST(Cfr, EveryTableWidthGivesTheSameTablesOnOneTwoOrEightThreads) {
    const Board turn = board("AhKhQd2d"), flop = board("AhKhQh");
    const RangeWeights oop = range("AA,KK,QQ,JTs,98s,A5s,KQo"), ip = range("JJ,TT,T9s,87s,KQs,AJo");
    const Tree trees[] = {build_turn_solver_tree(turn, turn_config({75}, {0.75f}), true),
                          build_flop_solver_tree(flop, small_flop_config(), true)};
    const Board boards[] = {turn, flop};
    for (int k = 0; k < 2; ++k) {
        for (TableWidth width : {TableWidth::Wide, TableWidth::Narrow, TableWidth::Compact}) {
            auto solve = [&](std::size_t threads) {
                // Each solver is built and iterated inside the thread cap and returned from
                // with_thread_limit.
                return with_thread_limit(threads, [&] {
                    Solver s = create_solver(trees[k], boards[k], oop, ip, width);
                    iterate(s, full_or_sanitized(8, 3));
                    return s;
                });
            };
            const Solver one = solve(1);
            for (std::size_t threads : {2, 8}) {
                const Solver other = solve(threads);
                const auto what = fmt::format("tree {} width {} threads {}", k, static_cast<int>(width), threads);
                // Every arena and scale vector is compared whatever the width, so a difference in
                // any of them fails.
                EXPECT_EQ(other.regrets64, one.regrets64) << what;
                EXPECT_EQ(other.strategy_sums64, one.strategy_sums64) << what;
                EXPECT_EQ(other.regrets32, one.regrets32) << what;
                EXPECT_EQ(other.strategy_sums32, one.strategy_sums32) << what;
                EXPECT_EQ(other.regrets16, one.regrets16) << what;
                EXPECT_EQ(other.strategy_sums16, one.strategy_sums16) << what;
                EXPECT_EQ(other.regret_scales, one.regret_scales) << what;
                EXPECT_EQ(other.sum_scales, one.sum_scales) << what;
                EXPECT_EQ(std::bit_cast<std::uint64_t>(root_ev_oop(other)),
                          std::bit_cast<std::uint64_t>(root_ev_oop(one)))
                    << what;
            }
        }
    }
}

TEST(Cfr, SixteenBitRunsKeepValuesAndAveragesExact) {
    using detail::encode_run;
    using detail::run_scale;
    // Multiples of the run's step are stored as they are.
    std::vector<float> exact = {0.0f, 3.0f, 65535.0f * 4.0f, 12.0f, 4.0f};
    std::vector<std::uint16_t> q(exact.size());
    // Every value here is a multiple of 4, and 65535 × 4 fills the 16-bit maximum exactly. Each
    // one must decode back unchanged, 0 included.
    std::int8_t e = encode_run(exact.data(), exact.size(), q.data(), 12345, 678);
    for (std::size_t i = 0; i < exact.size(); ++i)
        if (std::fmod(exact[i], 4.0f) == 0.0f) {
            EXPECT_EQ(static_cast<float>(q[i]) * run_scale(e), exact[i]) << i;
        }
    // The largest value keeps 15 bits or more.
    std::vector<float> run = {1e-3f, 0.37f, 1234.5f, 0.0f};
    e = encode_run(run.data(), run.size(), q.data(), 0, 1);
    // The tolerance 1234.5 / 32768 is one part in 2^15, i.e. at least 15 significant bits for the
    // run's maximum.
    EXPECT_NEAR(static_cast<float>(q[2]) * run_scale(e), 1234.5f, 1234.5f / 32768.0f);
    // A value between two steps is, on average over the draws, itself; one
    // far below a step does not vanish.
    for (const float x : {0.37f, 1e-3f}) {
        double mean = 0;
        const int draws = 20000;
        for (int d = 0; d < draws; ++d) {
            // 1234.5 fixes the step for the run, so x lies between steps or, for 1e-3, well below
            // one. Only the average over draws can recover it.
            run = {x, 1234.5f};
            // A different mix32 value each draw changes the rounding, so the draws average out.
            e = encode_run(run.data(), run.size(), q.data(), 99, detail::mix32(static_cast<std::uint32_t>(d)));
            mean += static_cast<double>(q[0]) * run_scale(e);
        }
        // The allowed error is 2% of a step plus a small relative term, so 1e-3 must not average
        // to zero.
        EXPECT_NEAR(mean / draws, x, 0.02 * run_scale(e) + 1e-3 * x) << x;
    }
    // Only floored regrets can be stored.
    Solver s = create_solver(river_tree({1.0f}), board("AhKsQd2c7h"), range("AA,KK"), range("QQ,JJ"),
                             TableWidth::Compact);
    // Without CFR+ regrets can go negative, which 16-bit runs cannot hold, so the first iteration
    // faults.
    s.cfr_plus = false;
    EXPECT_EQ(fault_message([&] { cfr_iteration(s); }), "tables 16 bits : regrets planchers à 0 (CFR+) requis");
}

TEST(Solver, AutoTakesTheWidestTablesThatFitAndTheEstimateFollows) {
    const Board flop = board("Ts9d4h");
    FlopTreeConfig c;
    c.flop_bets = {66};
    c.turn_bets = {150};
    c.bet_sizes = {0.75f};
    c.pot = 100;
    c.effective_stack = 400;
    const Tree tree = build_flop_solver_tree(flop, c, true);
    struct Case {
        const char* oop;
        const char* ip;
        TableWidth want;
    };
    const Case cases[] = {
        {"AA,KK,QQ,AKs", "JJ,TT,AQs,KQs", TableWidth::Wide},
        {"88+,ATs+,KJs+,QJs,AQo+", "77+,ATs+,KTs+,QTs+,AQo+", TableWidth::Narrow},
        {"55+,A2s+,K9s+,QTs+,JTs,T9s,98s,87s,A9o+,KTo+,QJo", "22+,A7s+,K9s+,Q9s+,J9s+,T8s+,97s+,86s+,76s,65s,ATo+,KJo+",
         TableWidth::Compact},
    };
    for (const Case& k : cases) {
        const RangeWeights oop = range(k.oop), ip = range(k.ip);
        // Combo counts after removing the board's cards drive the memory estimate and the width
        // choice.
        const std::size_t n0 = collect_solver_combos(flop, oop, board_mask(flop)).size();
        const std::size_t n1 = collect_solver_combos(flop, ip, board_mask(flop)).size();
        EXPECT_EQ(choose_table_width(tree, n0, n1), k.want) << k.oop;
        // wide_tables_fit is true only in the case whose choice is Wide.
        EXPECT_EQ(wide_tables_fit(tree, n0, n1), k.want == TableWidth::Wide);
        const std::size_t automatic = estimate_solver_bytes(tree, n0, n1, TableWidth::Auto, false);
        EXPECT_EQ(automatic, estimate_solver_bytes(tree, n0, n1, k.want, false));
        // For the same tree and counts the estimate shrinks strictly from Wide to Narrow to
        // Compact.
        EXPECT_LT(estimate_solver_bytes(tree, n0, n1, TableWidth::Compact, false),
                  estimate_solver_bytes(tree, n0, n1, TableWidth::Narrow, false));
        EXPECT_LT(estimate_solver_bytes(tree, n0, n1, TableWidth::Narrow, false),
                  estimate_solver_bytes(tree, n0, n1, TableWidth::Wide, false));
        // Passing true as the last argument adds to the Auto estimate, so it is strictly larger.
        EXPECT_GT(estimate_solver_bytes(tree, n0, n1, TableWidth::Auto, true), automatic);
    }
    // create_solver takes the width chosen; its arenas start as zeros.
    Solver s = create_solver(tree, flop, range(cases[2].oop), range(cases[2].ip));
    EXPECT_EQ(s.table_width, TableWidth::Compact);
    EXPECT_TRUE(s.regrets32.empty() && s.regrets64.empty());
    EXPECT_EQ(s.regrets16.size(), s.strategy_sums16.size());
    // A middle slot is zero, as the zero-filled arenas require before any iteration.
    EXPECT_EQ(s.regrets16[s.regrets16.size() / 2], 0);
}

}  // namespace
}  // namespace kestavo
