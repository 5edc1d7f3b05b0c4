/*
 * Tests runout solving: the stop rule of solve_to_limits, single-river sub-solves and their
 * exploit form, turn and flop fan-outs over every next card with and without suit grouping, the
 * weighted folding of per-runout results, and that results are identical whatever the thread
 * count. A turn or flop board is expanded into each live next card. Each river is solved by a
 * Solver made with build_river_tree and create_solver, and the RunoutResult entries are folded by
 * aggregate_turn_rivers or aggregate_flop_turns into overall and per-combo EVs. The helper configs
 * fix the pot at 100, so the two players' EVs can be checked to sum to 100.
 */
#include "engine/runouts.h"

#include <bit>
#include <cmath>
#include <limits>
#include <map>

#include <gtest/gtest.h>

#include "core/pool.h"
#include "engine/best_response.h"
#include "engine/cfr.h"
#include "fault_expect.h"

namespace kestavo {
namespace {

// These wrappers dereference parse results without checking, so they are only used with valid
// text.
Board board(std::string_view t) { return *parse_board(t); }
RangeWeights range(std::string_view t) { return *parse_range(t); }
Card card(std::string_view t) { return *parse_card(t); }

// Pot 100 and stack 1000 for every test. The target exploitability, iteration budget and check
// interval are passed through to the solve limits.
RiverTreeConfig config(std::vector<float> sizes, double target, std::uint64_t max, std::uint64_t every) {
    RiverTreeConfig c;
    c.bet_sizes = std::move(sizes);
    c.pot = 100;
    c.effective_stack = 1000;
    c.target_exploitability = target;
    c.max_iterations = max;
    c.check_every = every;
    return c;
}

// A budget that always runs out: every viable river runs exactly `max`.
RiverTreeConfig fixed_budget(std::uint64_t max) { return config({1.0f}, -1.0, max, 25); }

// rfind starting at position 0 can only match at the start, so this is a prefix test.
bool starts_with(const std::string& s, std::string_view prefix) { return s.rfind(prefix, 0) == 0; }

// Compares doubles by bit pattern, so two results agree only if they are exactly the same, which
// tells -0.0 from 0.0.
std::uint64_t bits(double x) { return std::bit_cast<std::uint64_t>(x); }

TEST(SolveToLimits, StopsAtTheTargetOrTheBudget) {
    struct Case {
        double target;
        std::uint64_t max, every, warm;
        std::uint64_t want;
    };
    // The fields are target, budget, check interval, warm-up iterations before the call, and the
    // expected iterations. The solve runs batches of check_every iterations and tests the target
    // after each batch. The last batch is cut to what is left of the budget.
    const Case cases[] = {
        {1e9, 500, 100, 0, 100},  // met after the first batch
        {1e9, 50, 100, 0, 50},    // a budget below one batch
        {-1.0, 250, 100, 0, 250}, // never met: 100, 100, then a short 50
        {-1.0, 30, 10, 7, 30},    // counted from where the solver stood
    };
    for (const Case& c : cases) {
        Solver s = create_solver(build_river_tree(config({1.0f}, 0, 0, 0)), board("AhKsQd2c7h"), range("AA,KK,AKs"),
                                 range("QQ,JJ,TT"));
        for (std::uint64_t i = 0; i < c.warm; ++i) cfr_iteration(s);
        const LimitedSolve r = solve_to_limits(s, {c.target, c.max, c.every});
        EXPECT_EQ(r.iterations, c.want);
        EXPECT_EQ(s.iteration, c.warm + c.want);
        // The reported exploitability is the solver's own value at the point it stopped, bit for
        // bit.
        EXPECT_EQ(bits(r.exploitability), bits(exploitability(s)));
    }
    Solver s = create_solver(build_river_tree(config({1.0f}, 0, 0, 0)), board("AhKsQd2c7h"), range("AA"), range("QQ"));
    // A zero budget runs nothing and reports infinite exploitability. A check interval of 0 is
    // accepted here because no batch runs.
    const LimitedSolve none = solve_to_limits(s, {0.01, 0, 0});
    EXPECT_EQ(none.iterations, 0u);
    EXPECT_EQ(none.exploitability, std::numeric_limits<double>::infinity());
    // With a real budget, a check interval of 0 faults.
    EXPECT_EQ(fault_message([&] { solve_to_limits(s, {0.01, 10, 0}); }), "check_every doit être >= 1");
    // solve_limits copies the budget from the tree config. The empty bet sizes play no part.
    EXPECT_EQ(solve_limits(config({}, 0.05, 500, 100)).max_iterations, 500u);
}

TEST(RiverSubSolve, OneRiverAndItsEdgeCases) {
    const Board turn = board("AhKsQd2c");
    const RangeWeights oop = range("AA,KK,AKs"), ip = range("QQ,JJ,TT");
    // Solves the single river 7h under the turn. The result's board is the turn plus that card.
    const RunoutResult r = solve_river_runout(turn, card("7h"), oop, ip, config({1.0f}, 0.05, 500, 100));
    EXPECT_EQ(r.board, board("AhKsQd2c7h"));
    EXPECT_EQ(r.card, card("7h"));
    // Stopping happens only at batch ends, so the iteration count is a multiple of the interval of
    // 100.
    EXPECT_EQ(r.iterations % 100, 0u);
    EXPECT_LE(r.exploitability, 0.05);
    // A fresh solver on the same river is built as the reference for the matchup weight and the
    // EVs.
    Solver ref = create_solver(build_river_tree(config({1.0f}, 0, 0, 0)), r.board, oop, ip);
    EXPECT_EQ(r.weight, total_matchup_weight(ref, 0));
    // The two players' EVs sum to the pot of 100.
    EXPECT_NEAR(r.ev_oop + r.ev_ip, 100.0, 1e-9);
    EXPECT_EQ(r.oop_evs.size(), ref.oop_combos.size());

    // No budget: the EVs of the uniform strategies, exploitability +inf.
    const RunoutResult idle = solve_river_runout(turn, card("7h"), oop, ip, config({1.0f}, 0.05, 0, 100));
    EXPECT_EQ(idle.iterations, 0u);
    EXPECT_EQ(idle.exploitability, std::numeric_limits<double>::infinity());
    EXPECT_EQ(idle.ev_oop, root_ev_oop(ref));
    EXPECT_FALSE(idle.oop_evs.empty());

    // Nothing can meet: not solved, and check_every is never looked at.
    const RunoutResult none =
        solve_river_runout(turn, card("7h"), range("AhAd"), range("AhKh,AdKd"), config({1.0f}, 0.05, 500, 0));
    EXPECT_EQ(none.weight, 0.0);
    EXPECT_TRUE(std::isnan(none.exploitability));
    EXPECT_EQ(none.iterations, 0u);
    EXPECT_TRUE(none.oop_evs.empty() && none.ip_evs.empty());
    EXPECT_EQ(none.ev_oop, 0.0);
    EXPECT_EQ(none.board, board("AhKsQd2c7h"));

    // On a viable river, a check interval of 0 does fault.
    EXPECT_EQ(fault_message([&] { solve_river_runout(turn, card("7h"), oop, ip, config({1.0f}, 0.05, 500, 0)); }),
              "check_every doit être >= 1");
    // A river card already on the board faults, and the exploit form faults with its own prefix.
    EXPECT_TRUE(starts_with(
        fault_message([&] { solve_river_runout(turn, card("Qd"), oop, ip, config({1.0f}, 0.05, 500, 100)); }),
        "river card distincte du board"));
    EXPECT_TRUE(starts_with(fault_message([&] {
                                solve_river_runout_exploit(turn, card("Ah"), oop, ip, config({1.0f}, 0.05, 500, 100),
                                                           ExploitProfile{});
                            }),
                            "river card distincte:"));
}

TEST(RiverSubSolve, ExploitFormSolvesTwiceOrReportsAnUnsolvedRiver) {
    const Board turn = board("Kh9d5c3s");
    const RangeWeights oop = range("KK,JTs:0.75"), ip = range("QQ");
    const RiverTreeConfig cfg = config({1.0f}, 0.01, 600, 100);
    const RunoutResult base = solve_river_runout(turn, card("2h"), oop, ip, cfg);
    ExploitProfile p;
    p.ip_overfold = 0.2;
    // Locks IP to overfold by 0.2 and solves again for OOP's exploiting strategy.
    const RunoutResult ex = solve_river_runout_exploit(turn, card("2h"), oop, ip, cfg, p);
    // IP's own best response ignores its lock: the target is out of reach
    // and the second run spends its whole budget.
    EXPECT_EQ(ex.iterations, base.iterations + 600);
    EXPECT_GT(ex.exploitability, 1.0);
    // OOP's EV rises from about 75 to about 85 under the exploit, with the same matchup weight.
    EXPECT_NEAR(base.ev_oop, 75.0, 0.1);
    EXPECT_NEAR(ex.ev_oop, 85.0, 0.5);
    EXPECT_EQ(ex.weight, base.weight);

    // A NaN overfold is refused: an empty, unsolved result.
    p.ip_overfold = std::numeric_limits<double>::quiet_NaN();
    const RunoutResult refused = solve_river_runout_exploit(turn, card("2h"), oop, ip, cfg, p);
    EXPECT_EQ(refused.weight, 0.0);
    EXPECT_TRUE(std::isnan(refused.exploitability));
    // The iterations equal the base solve's count, which shows the base solve still ran before the
    // profile was refused.
    EXPECT_EQ(refused.iterations, base.iterations);
    EXPECT_TRUE(refused.oop_evs.empty() && refused.ip_evs.empty());
    EXPECT_EQ(refused.ev_oop, 0.0);
    EXPECT_EQ(refused.ev_ip, 0.0);
}

TEST(Runouts, WrongCardCountsAndNothingViable) {
    const RiverTreeConfig cfg = config({1.0f}, 0.05, 100, 50);
    const RangeWeights sym = range("AA,KK"), asym = range("AhKs");
    // Both a suit-symmetric and an asymmetric OOP range are tried so that the card-count check is
    // hit on the grouped and the ungrouped paths. Turn solvers want 4 board cards and flop solvers
    // want 3.
    for (const RangeWeights* oop : {&sym, &asym}) {
        auto five = solve_turn_rivers(board("AhKsQd2c7h"), *oop, sym, cfg);
        ASSERT_FALSE(five.has_value());
        EXPECT_EQ(error_text(five.error()), "le board doit être un turn (4 cartes), reçu 5");
        // The debug form names the error and the card count received.
        EXPECT_EQ(debug_string(five.error()), "WrongCardCount(5)");
        auto three = solve_turn_rivers_exploit(board("AhKsQd"), *oop, sym, cfg, ExploitProfile{});
        ASSERT_FALSE(three.has_value());
        EXPECT_EQ(error_text(three.error()), "le board doit être un turn (4 cartes), reçu 3");
        auto four = solve_flop(board("AhKsQd2c"), *oop, sym, cfg);
        ASSERT_FALSE(four.has_value());
        EXPECT_EQ(error_text(four.error()), "le board doit être un flop (3 cartes), reçu 4");
        auto five_flop = solve_flop_exploit(board("AhKsQd2c7h"), *oop, sym, cfg, ExploitProfile{});
        ASSERT_FALSE(five_flop.has_value());
        EXPECT_EQ(error_text(five_flop.error()), "le board doit être un flop (3 cartes), reçu 5");
    }
    EXPECT_EQ(error_text(solve_every_river(board("AhKsQd"), sym, sym, cfg).error()),
              "le board doit être un turn (4 cartes), reçu 3");

    // Every pair collides (ungrouped: the ranges are not suit-symmetric), or
    // one range is empty (grouped).
    const RangeWeights a = range("AhAd"), b = range("AhKh,AdKd"), empty = range("");
    // The first pair can never meet and the second has an empty OOP range. Both turn solvers
    // report NoViableSolver, and the flop solver reports its own message.
    for (const auto& [oop, ip] : {std::pair{&a, &b}, std::pair{&empty, &sym}}) {
        auto turn = solve_turn_rivers(board("7c5d3h2s"), *oop, *ip, cfg);
        ASSERT_FALSE(turn.has_value());
        EXPECT_EQ(error_text(turn.error()), "aucune river ne produit un solveur viable (ranges incompatibles ?)");
        EXPECT_EQ(debug_string(turn.error()), "NoViableSolver");
        auto flop = solve_flop(board("7c5d3h"), *oop, *ip, cfg);
        ASSERT_FALSE(flop.has_value());
        EXPECT_EQ(error_text(flop.error()), "aucun turn ne produit un solveur viable");
    }
    // A refused profile on every river leaves nothing to aggregate.
    ExploitProfile nan;
    // A NaN OOP overfold refuses the locked solve on every river, so nothing is viable.
    nan.oop_overfold = std::numeric_limits<double>::quiet_NaN();
    auto refused = solve_turn_rivers_exploit(board("7c5d3h2s"), sym, range("QQ"), cfg, nan);
    ASSERT_FALSE(refused.has_value());
    EXPECT_EQ(refused.error().kind, RunoutSolveError::NoViableSolver);
}

TEST(Runouts, AggregationSkipsUnsolvedRunouts) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Builds a solved runout with a 5-card board whose last card is the river. IP's EV is set so
    // the pot sums to 100.
    auto entry = [](std::string_view b, double weight, double ev_oop, ComboValues oop) {
        RunoutResult r;
        r.board = board(b);
        r.card = r.board.cards[4];
        r.weight = weight;
        r.ev_oop = ev_oop;
        r.ev_ip = 100 - ev_oop;
        r.oop_evs = std::move(oop);
        r.exploitability = 0.01;
        return r;
    };
    const ComboIndex aa = combo_index(*parse_hand("AsAc"));
    // Weights 2 and 6 with OOP EVs 60 and 20. The middle entry has weight 0 and NaN values and
    // stands for an unsolved river.
    std::vector<RunoutResult> list = {entry("7c5d3h2s4c", 2.0, 60.0, {{aa, 70.0}}),
                                      entry("7c5d3h2s4d", 0.0, nan, {{aa, nan}}),
                                      entry("7c5d3h2s4h", 6.0, 20.0, {{aa, 10.0}})};
    // Marks the middle entry unsolved.
    list[1].exploitability = nan;
    const RangeWeights oop = range("AA"), ip = range("KK");
    // The iteration count of 9 is passed in and returned as is.
    auto r = aggregate_turn_rivers(board("7c5d3h2s"), list, 9, std::chrono::steady_clock::now(), oop, ip);
    ASSERT_TRUE(r.has_value());
    // The middle entry is skipped rather than poisoning the mean: (2 × 60 + 6 × 20) / 8 = 30.
    EXPECT_EQ(r->ev_oop, (2.0 * 60.0 + 6.0 * 20.0) / 8.0);
    EXPECT_EQ(r->ev_ip, 100.0 - r->ev_oop);
    ASSERT_EQ(r->oop_evs.size(), 1u);
    // Same opponent weight on both boards: a plain mean of the two.
    EXPECT_EQ(r->oop_evs[0], (std::pair<ComboIndex, double>{aa, 40.0}));
    EXPECT_EQ(r->runouts.size(), 3u);
    // The unsolved runout is still listed, with its NaN exploitability.
    EXPECT_TRUE(std::isnan(r->runouts[1].exploitability));
    EXPECT_EQ(r->iterations, 9u);
    EXPECT_GE(r->elapsed_ms, 0.0);

    // With every weight zero, or an empty list, there is no result. An empty flop list reports
    // NoViableSolver.
    for (auto& e : list) e.weight = 0;
    EXPECT_FALSE(aggregate_turn_rivers(board("7c5d3h2s"), list, 0, std::chrono::steady_clock::now(), oop, ip));
    EXPECT_FALSE(aggregate_turn_rivers(board("7c5d3h2s"), {}, 0, std::chrono::steady_clock::now(), oop, ip));
    EXPECT_EQ(aggregate_flop_turns(board("7c5d3h"), {}, 0, std::chrono::steady_clock::now(), oop, ip).error().kind,
              FlopSolveError::NoViableSolver);
}

// The mean of per-combo values, each combo counting its range weight times
// the opponent weight it can meet on the board (every pair of hands leaves
// the same number of runouts).
double range_weighted_mean(const ComboValues& values, const RangeWeights& mine, const RangeWeights& theirs,
                           const Board& b) {
    // For each combo, meet adds up the opponent weight of every combo that shares no card with the
    // board or this combo. The mean is v / w, so it is NaN when no combo meets anything.
    double v = 0, w = 0;
    const std::uint64_t dead = board_mask(b);
    for (const auto& [combo, value] : values) {
        const std::uint64_t cm = combo_mask(combo_cards(combo));
        double meet = 0;  // opponent weight times the runouts both hands leave
        for_each_combo([&](ComboIndex o, Hand h) {
            // Written as !(x > 0) so NaN and zero opponent weights are both skipped.
            if (!(theirs[o] > 0) || (combo_mask(h) & (dead | cm))) return;
            meet += theirs[o];
        });
        w += mine[combo] * meet;
        v += mine[combo] * meet * value;
    }
    return v / w;
}

TEST(Runouts, CheckedDownSpotsAddUpToThePot) {
    // AA against KK with no bet. On the turn IP wins only when the river is
    // one of the 2 kings left among 44 cards. From the flop, of the 990 pairs
    // of turn and river cards IP wins the 82 with one king and no ace and the
    // one with both kings.
    const RiverTreeConfig cfg = config({}, 0.01, 100, 100);
    const RangeWeights aa = range("AA"), kk = range("KK");
    // 44 unseen cards, of which 2 kings give the pot to IP: 42 / 44 to OOP.
    const double river_share = 42.0 / 44.0;
    // 990 = 45 × 44 / 2 turn-and-river pairs, and IP wins 82 + 1 = 83 of them: 907 / 990 to OOP.
    const double flop_share = 907.0 / 990.0;
    auto check = [&](const ComboValues& oop, const ComboValues& ip, double ev_oop, double ev_ip, double share,
                     const char* what) {
        EXPECT_NEAR(ev_oop, 100.0 * share, 1e-9) << what;
        EXPECT_NEAR(ev_ip, 100.0 * (1 - share), 1e-9) << what;
        ASSERT_EQ(oop.size(), 6u) << what;
        ASSERT_EQ(ip.size(), 6u) << what;
        for (const auto& [c, v] : oop) EXPECT_NEAR(v, 100.0 * share, 1e-9) << what;
        for (const auto& [c, v] : ip) EXPECT_NEAR(v, 100.0 * (1 - share), 1e-9) << what;
    };
    const auto grouped = solve_turn_rivers(board("2c7d9hJs"), aa, kk, cfg);
    // solve_every_river solves all 48 rivers without suit grouping and must give the same numbers.
    const auto ungrouped = solve_every_river(board("2c7d9hJs"), aa, kk, cfg);
    ASSERT_TRUE(grouped && ungrouped);
    check(grouped->oop_evs, grouped->ip_evs, grouped->ev_oop, grouped->ev_ip, river_share, "turn, grouped");
    check(ungrouped->oop_evs, ungrouped->ip_evs, ungrouped->ev_oop, ungrouped->ev_ip, river_share, "turn");
    const auto flop = solve_flop(board("2c7d9h"), aa, kk, cfg);
    ASSERT_TRUE(flop);
    check(flop->oop_evs, flop->ip_evs, flop->ev_oop, flop->ev_ip, flop_share, "flop");

    // Wider ranges: the overall EVs are the range-weighted means of the
    // per-combo values.
    const RangeWeights oop = range("AA,QQ:0.5,AKs,T8s"), ip = range("KK,JJ,AQo:0.25,65s");
    const auto t = solve_turn_rivers(board("2c7d9hJs"), oop, ip, cfg);
    ASSERT_TRUE(t);
    EXPECT_NEAR(range_weighted_mean(t->oop_evs, oop, ip, t->board), t->ev_oop, 1e-9);
    EXPECT_NEAR(range_weighted_mean(t->ip_evs, ip, oop, t->board), t->ev_ip, 1e-9);
    const auto f = solve_flop(board("2c7d9h"), oop, ip, cfg);
    ASSERT_TRUE(f);
    EXPECT_NEAR(range_weighted_mean(f->oop_evs, oop, ip, f->board), f->ev_oop, 1e-9);
    EXPECT_NEAR(range_weighted_mean(f->ip_evs, ip, oop, f->board), f->ev_ip, 1e-9);
}

// Compares entry by entry, so both lists must hold the same combos in the same order. Values only
// need to agree within the tolerance.
void expect_same(const ComboValues& a, const ComboValues& b, double tolerance, const char* what) {
    ASSERT_EQ(a.size(), b.size()) << what;
    for (std::size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i].first, b[i].first) << what;
        EXPECT_NEAR(a[i].second, b[i].second, tolerance) << what << " combo " << a[i].first;
    }
}

TEST(Runouts, GroupedAndUngroupedTurnSolvesAgree) {
    // Clubs and spades are interchangeable on this board: 35 rivers to solve.
    const Board turn = board("AhKhQd2d");
    const RangeWeights oop = range("AA,KQs,JTs,T9o"), ip = range("QQ,AJs,98s");
    const RiverTreeConfig cfg = fixed_budget(300);
    const auto g = solve_turn_rivers(turn, oop, ip, cfg);
    const auto u = solve_every_river(turn, oop, ip, cfg);
    ASSERT_TRUE(g && u);
    // Grouped, 35 distinct rivers each run the fixed 300 iterations. Ungrouped, all 48 do.
    EXPECT_EQ(g->iterations, 35u * 300);
    EXPECT_EQ(u->iterations, 48u * 300);
    // Both list all 48 rivers in increasing card index order.
    ASSERT_EQ(g->runouts.size(), 48u);
    ASSERT_EQ(u->runouts.size(), 48u);
    for (std::size_t i = 0; i < 48; ++i) {
        EXPECT_EQ(g->runouts[i].card, u->runouts[i].card);
        EXPECT_EQ(g->runouts[i].board, u->runouts[i].board);
        // Grouped entries report 0 iterations each, while ungrouped entries report their own 300.
        EXPECT_EQ(g->runouts[i].iterations, 0u);
        EXPECT_EQ(u->runouts[i].iterations, 300u);
        EXPECT_EQ(g->runouts[i].weight, u->runouts[i].weight);
        if (i > 0) {
            EXPECT_LT(card_index(g->runouts[i - 1].card), card_index(g->runouts[i].card));
        }
    }
    EXPECT_NEAR(g->ev_oop, u->ev_oop, 1e-6);
    EXPECT_NEAR(g->ev_ip, u->ev_ip, 1e-6);
    expect_same(g->oop_evs, u->oop_evs, 1e-6, "oop");
    expect_same(g->ip_evs, u->ip_evs, 1e-6, "ip");

    // 3c and 3s share one solve: same numbers, values carried across the suits.
    auto at = [&](std::string_view c) {
        for (const auto& r : g->runouts)
            if (r.card == card(c)) return r;
        ADD_FAILURE() << c;
        return RunoutResult{};
    };
    const RunoutResult c3 = at("3c"), s3 = at("3s");
    EXPECT_EQ(bits(c3.ev_oop), bits(s3.ev_oop));
    EXPECT_EQ(bits(c3.ev_ip), bits(s3.ev_ip));
    EXPECT_EQ(bits(c3.exploitability), bits(s3.exploitability));
    EXPECT_EQ(c3.weight, s3.weight);
    // Exchanges suit indices 0 and 3 and keeps 1 and 2. Each 3s value must equal, bit for bit, the
    // 3c value of the combo with those suits swapped.
    const SuitPermutation swap = {3, 1, 2, 0};
    std::map<ComboIndex, double> c3_values(c3.oop_evs.begin(), c3.oop_evs.end());
    ASSERT_EQ(c3.oop_evs.size(), s3.oop_evs.size());
    for (const auto& [combo, value] : s3.oop_evs) EXPECT_EQ(bits(c3_values.at(permute_combo(combo, swap))), bits(value));

    // An explicit combo breaks the symmetry: every river is solved.
    const auto explicit_combo = solve_turn_rivers(turn, range("AA,KQs,JTs,T9o,AsKs"), ip, cfg);
    ASSERT_TRUE(explicit_combo);
    EXPECT_EQ(explicit_combo->iterations, 48u * 300);
    // A full class such as AKs keeps the symmetry, so the solve is grouped again at 35 × 300.
    EXPECT_EQ(solve_turn_rivers(turn, range("AKs"), ip, cfg)->iterations, 35u * 300);
}

TEST(Runouts, ExploitTurnSolveLocksEveryRiver) {
    const Board turn = board("AhKhQd2d");
    const RangeWeights oop = range("AA,KQs,JTs,T9o"), ip = range("QQ,AJs,98s");
    const RiverTreeConfig cfg = fixed_budget(200);
    ExploitProfile p;
    p.ip_overfold = 0.2;
    const auto base = solve_turn_rivers(turn, oop, ip, cfg);
    const auto ex = solve_turn_rivers_exploit(turn, oop, ip, cfg, p);
    const auto ex_all = solve_every_river_exploit(turn, oop, ip, cfg, p);
    ASSERT_TRUE(base && ex && ex_all);
    // The exploit form solves each river twice at the fixed 200: 35 × 400 grouped and 48 × 400
    // ungrouped, with EVs that agree.
    EXPECT_EQ(ex->iterations, 35u * 400);
    EXPECT_EQ(ex_all->iterations, 48u * 400);
    // Locking IP's overfold gains OOP more than 1 chip over the unlocked solve.
    EXPECT_GT(ex->ev_oop, base->ev_oop + 1.0);
    EXPECT_NEAR(ex->ev_oop, ex_all->ev_oop, 1e-6);
    // The exploit EVs still sum to the pot.
    EXPECT_NEAR(ex->ev_oop + ex->ev_ip, 100.0, 1e-9);
}

TEST(Runouts, FlopSolvesGroupTurnsAndAgreeWithTheUngroupedFanOut) {
    const RangeWeights oop = range("AA,T9s"), ip = range("KK,87s");
    const RiverTreeConfig cfg = fixed_budget(50);
    // Monotone flop: 23 turn groups; every entry is a copy.
    const auto mono = solve_flop(board("AhKhQh"), oop, ip, cfg);
    ASSERT_TRUE(mono);
    // All 49 turn cards are listed in card order, each with a 4-card board ending in that card and
    // 0 iterations on the entry.
    ASSERT_EQ(mono->runouts.size(), 49u);
    for (std::size_t i = 0; i < 49; ++i) {
        EXPECT_EQ(mono->runouts[i].iterations, 0u);
        EXPECT_EQ(mono->runouts[i].board.count, 4);
        EXPECT_EQ(mono->runouts[i].board.cards[3], mono->runouts[i].card);
        if (i > 0) {
            EXPECT_LT(card_index(mono->runouts[i - 1].card), card_index(mono->runouts[i].card));
        }
    }
    EXPECT_EQ(mono->board, board("AhKhQh"));

    const Board flop = board("Ah7d2d");
    const auto g = solve_flop(flop, oop, ip, cfg);
    // solve_turn_cards returns one turn result per card, each reporting 48 rivers × 50 iterations.
    // They are summed and folded with aggregate_flop_turns to compare with the grouped flop solve.
    const auto turns = solve_turn_cards(flop, oop, ip, cfg);
    ASSERT_TRUE(g);
    ASSERT_EQ(turns.size(), 49u);
    std::uint64_t all = 0;
    for (const auto& t : turns) {
        all += t.iterations;
        EXPECT_EQ(t.iterations, 48u * 50);
    }
    const auto u = aggregate_flop_turns(flop, turns, all, std::chrono::steady_clock::now(), oop, ip);
    ASSERT_TRUE(u);
    // The grouped flop solve must spend fewer iterations yet give the same EVs and per-turn
    // weights.
    EXPECT_LT(g->iterations, u->iterations);
    EXPECT_NEAR(g->ev_oop, u->ev_oop, 1e-6);
    EXPECT_NEAR(g->ev_ip, u->ev_ip, 1e-6);
    expect_same(g->oop_evs, u->oop_evs, 1e-6, "oop");
    expect_same(g->ip_evs, u->ip_evs, 1e-6, "ip");
    for (std::size_t i = 0; i < 49; ++i) EXPECT_NEAR(g->runouts[i].weight, u->runouts[i].weight, 1e-9);
}

// Like expect_same, but every value must match bit for bit.
void expect_identical(const ComboValues& a, const ComboValues& b) {
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i].first, b[i].first);
        EXPECT_EQ(bits(a[i].second), bits(b[i].second));
    }
}

TEST(Runouts, ResultsDoNotDependOnTheThreadCount) {
    const RangeWeights oop = range("AA,KQs,JTs,T9o"), ip = range("QQ,AJs,98s"), one = range("AA,KQs,AsTs");
    const RiverTreeConfig cfg = config({0.75f}, 0.05, 200, 50);
    ExploitProfile p;
    p.oop_donkbet = 0.1;
    // Three set-ups: a grouped turn with an exploit profile, a turn whose AsTs breaks suit
    // symmetry so it is solved ungrouped, and a flop with its own config.
    auto turn = [&] { return solve_turn_rivers_exploit(board("AhKhQd2d"), oop, ip, cfg, p); };
    auto ungrouped = [&] { return solve_turn_rivers(board("AhKhQd2d"), one, ip, cfg); };
    auto flop = [&] { return solve_flop(board("AhKhQd"), oop, ip, config({0.75f}, 0.1, 50, 25)); };
    // Each pair holds a run limited to one thread and a run at the default thread count, and every
    // number must match bit for bit.
    for (auto& [serial, parallel] :
         {std::pair{with_thread_limit(1, turn), turn()}, std::pair{with_thread_limit(1, ungrouped), ungrouped()}}) {
        ASSERT_TRUE(serial && parallel);
        EXPECT_EQ(bits(serial->ev_oop), bits(parallel->ev_oop));
        EXPECT_EQ(bits(serial->ev_ip), bits(parallel->ev_ip));
        EXPECT_EQ(serial->iterations, parallel->iterations);
        expect_identical(serial->oop_evs, parallel->oop_evs);
        expect_identical(serial->ip_evs, parallel->ip_evs);
        for (std::size_t i = 0; i < serial->runouts.size(); ++i)
            EXPECT_EQ(bits(serial->runouts[i].exploitability), bits(parallel->runouts[i].exploitability));
    }
    // The flop run is compared the same way, on EV, iterations and per-combo values.
    const auto fs = with_thread_limit(1, flop), fp = flop();
    ASSERT_TRUE(fs && fp);
    EXPECT_EQ(bits(fs->ev_oop), bits(fp->ev_oop));
    EXPECT_EQ(fs->iterations, fp->iterations);
    expect_identical(fs->oop_evs, fp->oop_evs);
    expect_identical(fs->ip_evs, fp->ip_evs);
}

}  // namespace
}  // namespace kestavo
