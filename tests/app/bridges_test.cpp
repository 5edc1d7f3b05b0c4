/*
 * Checks the bridges that turn parsed spots into analyses for each mode: the exact river solve,
 * the unified turn and flop trees, and the runout modes Turn rapide and Flop rapide, which can use
 * a disk SolveCache. Each analysis returns a baseline StrategyMatrices and, when given a leak
 * profile, an exploit record from a twin solver that is solved, locked to the leaks, cleared of
 * unlocked sums and solved again. Results are compared with the same engine calls made by hand,
 * cache traffic is counted, and refusals and stop requests are checked in every mode.
 */
#include "app/bridges.h"

#include <atomic>
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "engine/best_response.h"
#include "engine/cfr.h"
#include "engine/runouts.h"
#include "engine/suits.h"
#include "../support/scratch.h"

namespace kestavo {
namespace {

// Both helpers dereference the parse result, so they take only text that parses.
Board board(std::string_view t) { return *parse_board(t); }
RangeWeights range(std::string_view t) { return *parse_range(t); }

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Fills the four leaks in the order the error texts use; unset ones stay absent.
ExploitProfile leaks(std::optional<double> ip_overfold, std::optional<double> ip_overcall = std::nullopt,
                     std::optional<double> oop_overfold = std::nullopt,
                     std::optional<double> oop_donkbet = std::nullopt) {
    ExploitProfile p;
    p.ip_overfold = ip_overfold;
    p.ip_overcall = ip_overcall;
    p.oop_overfold = oop_overfold;
    p.oop_donkbet = oop_donkbet;
    return p;
}

// A plain snapshot of the cache's four atomic counters, so that expected values can be compared
// and printed in one step.
struct Counters {
    std::uint64_t hits, misses, saves, read_errors;
    friend bool operator==(const Counters&, const Counters&) = default;
};
Counters counters(const SolveCache& c) { return {c.hits.load(), c.misses.load(), c.saves.load(), c.read_errors.load()}; }
std::ostream& operator<<(std::ostream& os, const Counters& c) {
    return os << "{hits " << c.hits << ", misses " << c.misses << ", saves " << c.saves << ", read_errors "
              << c.read_errors << "}";
}

// The two players' root EVs share the pot between them, so they must sum to it within 1e-6.
void expect_evs_add_up(const StrategyMatrices& m, double pot, const char* what) {
    EXPECT_NEAR(m.ev_oop + m.ev_ip, pot, 1e-6) << what;
    EXPECT_TRUE(std::isfinite(m.ev_oop)) << what;
}

TEST(Bridges, UnifiedBetInChips) {
    struct Case {
        float sizing;
        std::uint32_t pot, stack;
        std::optional<std::uint32_t> bet;
    };
    // Bets are pot × sizing in whole chips, at least one chip and at most the stack: 0.001 × 100
    // gives 1, 0.999 × 100 gives 99, and 1.0 × 100 against a 50 stack gives 50. A zero stack means
    // no bet, a NaN sizing still bets 1, and 2.0 × 4000000000 is held to the 32-bit stack.
    const Case cases[] = {
        {0.75f, 100, 1000, 75},       {0.001f, 100, 1000, 1},   {1.0f, 100, 50, 50},
        {1.0f, 100, 0, std::nullopt}, {0.999f, 100, 1000, 99},  {static_cast<float>(kNaN), 100, 1000, 1},
        {1e30f, 100, 7, 7},           {2.0f, 4000000000u, 4294967295u, 4294967295u},
    };
    for (const Case& c : cases) EXPECT_EQ(unified_bet_chips(c.sizing, c.pot, c.stack), c.bet) << c.sizing;
}

TEST(Bridges, LeakMessages) {
    RiverTreeConfig config;
    config.bet_sizes = {1.0f};
    config.pot = 100;
    config.effective_stack = 1000;
    // Each case gets a fresh solver after ten CFR iterations, so no case sees locks set by an
    // earlier one.
    auto solved = [&] {
        Solver s = create_solver(build_river_tree(config), board("AhKsQd2c7h"), range("AA,KK"), range("QQ,JJ"));
        for (int i = 0; i < 10; ++i) cfr_iteration(s);
        return s;
    };
    struct Case {
        ExploitProfile profile;
        std::string error;
    };
    const Case cases[] = {
        {leaks(kNaN), "IP overfold : InvalidProbability(NaN)"},
        {leaks(std::nullopt, kNaN), "IP overcall : InvalidProbability(NaN)"},
        {leaks(std::nullopt, std::nullopt, kNaN), "OOP overfold : InvalidProbability(NaN)"},
        {leaks(std::nullopt, std::nullopt, std::nullopt, kNaN), "OOP donkbet : InvalidProbability(NaN)"},
        // The first failing leak in the fixed order decides.
        {leaks(0.2, kNaN, std::nullopt, kNaN), "IP overcall : InvalidProbability(NaN)"},
        {leaks(0.2, 0.1, 0.1, kNaN), "OOP donkbet : InvalidProbability(NaN)"},
    };
    for (const Case& c : cases) {
        Solver s = solved();
        const auto r = apply_exploit_locks(s, c.profile);
        ASSERT_FALSE(r.has_value()) << c.error;
        EXPECT_EQ(r.error(), c.error);
    }
    Solver s = solved();
    ASSERT_TRUE(apply_exploit_locks(s, leaks(0.2, 0.1, 0.1, 0.1)).has_value());
    std::size_t locked = 0;
    // Counts the lock slots that hold a value; a valid profile sets at least one.
    for (const auto& l : s.locks) locked += l.has_value();
    EXPECT_GT(locked, 0u);
}

TEST(Bridges, MemoryRefusal) {
    // A spot is refused only above half the machine's memory. 4.0e9 of 8.0e9 is exactly half and
    // passes, 4.25e9 is refused, and a machine size of 0 refuses nothing. Sizes print in units of
    // 10^9 bytes with one decimal.
    EXPECT_FALSE(memory_refusal(4'000'000'000, 8'000'000'000));
    EXPECT_FALSE(memory_refusal(5'000'000'000, 0));
    const auto r = memory_refusal(4'250'000'000, 8'000'000'000);
    ASSERT_TRUE(r);
    EXPECT_EQ(*r,
              "Flop unifié : ce spot demanderait environ 4.2 Go de mémoire, plus de la moitié de la mémoire de la "
              "machine (8.0 Go). Resserre les ranges OOP et IP pour réduire le nombre de combos.");
    EXPECT_GT(physical_memory_bytes(), 0u);
}

// ---- River --------------------------------------------------------------------

TEST(Bridges, RiverSolvesToItsTargetAndTheExploitTwinMatchesASecondSolve) {
    const Board b = board("AhKsQd2c7h");
    const RangeWeights oop = range("AA,KK,AKs"), ip = range("QQ,JJ,TT");
    const std::vector<float> sizes = {1.0f, 0.5f};
    const ExploitProfile profile = leaks(0.2, std::nullopt, std::nullopt, 0.1);
    const auto r = analyse_river(b, oop, ip, 100, sizes, 9750, profile);
    ASSERT_TRUE(r.has_value()) << r.error();
    const StrategyMatrices& base = r->baseline;
    // The river solve is checked every 100 iterations up to 2000, so the count is a multiple of
    // 100 in that range.
    EXPECT_EQ(base.iterations % 100, 0u);
    EXPECT_GE(base.iterations, 100u);
    EXPECT_LE(base.iterations, 2000u);
    expect_evs_add_up(base, 100, "baseline");
    // The root lists the check and then the bets in ascending size, although the sizes were passed
    // as 1.0, 0.5.
    EXPECT_EQ(base.oop_root_mix->actions, (std::vector<std::string>{"Check", "Bet 50%", "Bet 100%"}));

    // The same spot solved the long way: one solver to the target for the
    // baseline, then a second tree solved again, locked, cleared and solved
    // once more for the exploit record.
    RiverTreeConfig config;
    config.bet_sizes = sizes;
    config.pot = 100;
    config.effective_stack = 9750;
    // The assertions below read these limits as a 0.01 exploitability target, a 2000-iteration cap
    // and a check every 100 iterations.
    const SolveLimits limits{0.01, 2000, 100};
    Solver ref = create_solver(build_river_tree(config), b, oop, ip);
    const LimitedSolve first = solve_to_limits(ref, limits);
    // Only a solve that stopped before the cap must have reached the target.
    if (first.iterations < 2000) {
        EXPECT_LE(first.exploitability, 0.01);
    }
    EXPECT_EQ(base, extract_strategy_matrices(ref, oop, ip, first.iterations, sizes));
    Solver twin = create_solver(build_river_tree(config), b, oop, ip);
    const LimitedSolve again = solve_to_limits(twin, limits);
    ASSERT_TRUE(apply_exploit_profile(twin, profile).has_value());
    clear_unlocked_strategy_sums(twin);
    const LimitedSolve second = solve_to_limits(twin, limits);
    ASSERT_TRUE(r->exploit);
    // The exploit record counts the iterations of both solves, hence between 200 and 4000.
    EXPECT_EQ(*r->exploit, extract_strategy_matrices(twin, oop, ip, again.iterations + second.iterations, sizes));
    EXPECT_GE(r->exploit->iterations, 200u);
    EXPECT_LE(r->exploit->iterations, 4000u);
    expect_evs_add_up(*r->exploit, 100, "exploit");
    EXPECT_NE(r->exploit->ev_oop, base.ev_oop);

    // Without a profile the baseline is unchanged and no exploit record is produced.
    const auto plain = analyse_river(b, oop, ip, 100, sizes, 9750, std::nullopt);
    ASSERT_TRUE(plain.has_value());
    EXPECT_EQ(plain->baseline, base);
    EXPECT_FALSE(plain->exploit);
}

TEST(Bridges, AFailingLeakEndsTheAnalysis) {
    // A leak that fails to apply ends the analysis with that leak's text rather than returning the
    // baseline alone.
    const auto r = analyse_river(board("AhKsQd2c7h"), range("AA,KK"), range("QQ,JJ"), 100, {1.0f}, 1000,
                                 leaks(kNaN));
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error(), "IP overfold : InvalidProbability(NaN)");
}

// ---- Unified trees --------------------------------------------------------------

TEST(Bridges, TurnUnifiedRunsItsBudgetAndGroupsOnlySymmetricRanges) {
    // The board leaves diamonds and spades interchangeable, the OOP range
    // does not (one exact combo): the tree must deal every river.
    const Board b = board("Qh9h4h2c");
    const RangeWeights oop = range("AA,KK,AdKd"), ip = range("QQ,JJ,KQs");
    ASSERT_FALSE(is_suit_symmetric(oop));
    const auto r = analyse_turn_unified(b, oop, ip, 100, 0.75f, 400, leaks(0.2));
    ASSERT_TRUE(r.has_value()) << r.error();
    // Unified trees run a fixed budget: 300 iterations for the turn baseline, plus 300 more for
    // the exploit twin, 600 in all.
    EXPECT_EQ(r->baseline.iterations, 300u);
    ASSERT_TRUE(r->exploit);
    EXPECT_EQ(r->exploit->iterations, 600u);
    expect_evs_add_up(r->baseline, 100, "baseline");
    expect_evs_add_up(*r->exploit, 100, "exploit");
    EXPECT_EQ(r->baseline.oop_root_mix->actions, (std::vector<std::string>{"Check", "Bet 75%"}));

    StreetTreeConfig c;
    c.turn_bets = {75};
    c.bet_sizes = {0.75f};
    c.pot = 100;
    c.effective_stack = 400;
    // The reference tree is built with false as its last argument, and the analysis result must
    // equal it field for field for this asymmetric OOP range.
    Solver ref = create_solver(build_turn_solver_tree(b, c, false), b, oop, ip);
    for (int i = 0; i < 300; ++i) cfr_iteration(ref);
    EXPECT_EQ(r->baseline, extract_strategy_matrices(ref, oop, ip, 300, {0.75f}));
    // The exploit record is that of a second tree solved afresh, then locked.
    Solver twin = create_solver(build_turn_solver_tree(b, c, false), b, oop, ip);
    for (int i = 0; i < 300; ++i) cfr_iteration(twin);
    ASSERT_TRUE(apply_exploit_profile(twin, leaks(0.2)).has_value());
    clear_unlocked_strategy_sums(twin);
    for (int i = 0; i < 300; ++i) cfr_iteration(twin);
    EXPECT_EQ(*r->exploit, extract_strategy_matrices(twin, oop, ip, 600, {0.75f}));
}

TEST(Bridges, UnifiedTreesWithoutStackHaveNoBets) {
    // With a zero stack the unified turn tree has no bet, so no root mix or bet matrix is
    // reported, yet the 300-iteration budget still runs.
    const auto turn = analyse_turn_unified(board("AhKsQd2c"), range("AA,KK"), range("QQ,JJ"), 100, 1.0f, 0,
                                           std::nullopt);
    ASSERT_TRUE(turn.has_value());
    EXPECT_FALSE(turn->baseline.oop_root_mix);
    EXPECT_FALSE(turn->baseline.oop_bet);
    EXPECT_EQ(turn->baseline.iterations, 300u);
    expect_evs_add_up(turn->baseline, 100, "turn");
}

TEST(Bridges, FlopUnifiedRunsItsBudget) {
    const auto r = analyse_flop_unified(board("Qh9h4h"), range("AA,T9s"), range("KK,44"), 60, 0.5f, 30,
                                        leaks(std::nullopt, 0.1));
    ASSERT_TRUE(r.has_value()) << r.error();
    // The unified flop budget is 200 iterations, 400 with the exploit twin.
    EXPECT_EQ(r->baseline.iterations, 200u);
    ASSERT_TRUE(r->exploit);
    EXPECT_EQ(r->exploit->iterations, 400u);
    expect_evs_add_up(r->baseline, 60, "baseline");
    expect_evs_add_up(*r->exploit, 60, "exploit");
    EXPECT_EQ(r->baseline.oop_root_mix->actions, (std::vector<std::string>{"Check", "Bet 50%"}));
    EXPECT_TRUE(r->baseline.oop_call_vs_bet);
}

// ---- Runout modes -----------------------------------------------------------------

TEST(Bridges, TurnRapideIsCachedAndItsExploitTwinKeyedApart) {
    ScratchDir dir;
    const auto cache = std::make_shared<SolveCache>(dir.path());
    const Board b = board("AhKsQd2c");
    const RangeWeights oop = range("AA,KK,AKs"), ip = range("QQ,JJ,TT");
    const auto first = analyse_turn_rivers(b, oop, ip, 100, 1.0f, 400, std::nullopt, cache);
    ASSERT_TRUE(first.has_value()) << first.error();
    // Counters read hits, misses, saves, read errors: the first solve misses once and saves once.
    EXPECT_EQ(counters(*cache), (Counters{0, 1, 1, 0}));
    expect_evs_add_up(first->baseline, 100, "first");
    EXPECT_TRUE(first->baseline.oop_ev && first->baseline.ip_ev);
    // Runout modes report per-class EVs (three classes here, for AA, KK and AKs) but no bet or
    // root-mix matrices, and no exploit record without a profile.
    EXPECT_FALSE(first->baseline.oop_bet || first->baseline.oop_root_mix);
    EXPECT_FALSE(first->exploit);
    EXPECT_EQ(first->baseline.oop_ev->size(), 3u);

    // A direct solve with the same config gives the same EV, iteration count and class map, so the
    // cached path adds nothing of its own.
    const auto direct = solve_turn_rivers(b, oop, ip, turn_rivers_config(100, 1.0f, 400));
    ASSERT_TRUE(direct.has_value());
    EXPECT_EQ(first->baseline.ev_oop, direct->ev_oop);
    EXPECT_EQ(first->baseline.iterations, direct->iterations);
    EXPECT_EQ(*first->baseline.oop_ev, class_value_map(direct->oop_evs, oop));

    const auto second = analyse_turn_rivers(b, oop, ip, 100, 1.0f, 400, std::nullopt, cache);
    ASSERT_TRUE(second.has_value());
    EXPECT_EQ(counters(*cache), (Counters{1, 1, 1, 0}));
    EXPECT_EQ(second->baseline, first->baseline);

    // A suit permutation of the board shares the entry: the ranges are symmetric.
    const auto permuted = analyse_turn_rivers(board("AsKhQc2d"), oop, ip, 100, 1.0f, 400, std::nullopt, cache);
    ASSERT_TRUE(permuted.has_value());
    EXPECT_EQ(counters(*cache), (Counters{2, 1, 1, 0}));

    // With exploits the baseline hits and the twin is solved and saved under its own key.
    const ExploitProfile profile = leaks(0.2);
    const auto exploit = analyse_turn_rivers(b, oop, ip, 100, 1.0f, 400, profile, cache);
    ASSERT_TRUE(exploit.has_value());
    // One hit for the baseline, then a miss and a save for the twin.
    EXPECT_EQ(counters(*cache), (Counters{3, 2, 2, 0}));
    EXPECT_EQ(exploit->baseline, first->baseline);
    ASSERT_TRUE(exploit->exploit);
    expect_evs_add_up(*exploit->exploit, 100, "exploit");
    const RiverTreeConfig config = turn_rivers_config(100, 1.0f, 400);
    // The twin's key passes true as its second argument together with the profile, where the
    // baseline's key passes false and nullopt. The board in both keys is the canonical one.
    const CacheKey twin = cache_key(true, true, canonical_board(b).board, oop, ip, config, profile);
    EXPECT_TRUE(std::filesystem::exists(cache_file_path(*cache, twin)));

    // A damaged entry is one read error, then a fresh solve that heals it.
    const CacheKey key = cache_key(true, false, canonical_board(b).board, oop, ip, config, std::nullopt);
    // Overwrites the baseline entry with a short byte string that is not a whole entry.
    put(cache_file_path(*cache, key), "TVLC\x01");
    const auto healed = analyse_turn_rivers(b, oop, ip, 100, 1.0f, 400, std::nullopt, cache);
    ASSERT_TRUE(healed.has_value());
    EXPECT_EQ(healed->baseline.ev_oop, first->baseline.ev_oop);
    // The damaged read counts as a read error, not a miss, and the fresh solve is saved, so the
    // next request hits.
    EXPECT_EQ(counters(*cache), (Counters{3, 2, 3, 1}));
    ASSERT_TRUE(analyse_turn_rivers(b, oop, ip, 100, 1.0f, 400, std::nullopt, cache).has_value());
    EXPECT_EQ(counters(*cache), (Counters{4, 2, 3, 1}));
}

TEST(Bridges, ACacheFileCopiedUnderAnotherSpotsNameIsSolvedAgainAndReplaced) {
    ScratchDir dir;
    const auto cache = std::make_shared<SolveCache>(dir.path());
    const Board b = board("AhKsQd2c");
    const RangeWeights oop = range("AA,KK,AKs"), ip = range("QQ,JJ,TT");
    ASSERT_TRUE(analyse_turn_rivers(b, oop, ip, 100, 1.0f, 400, std::nullopt, cache).has_value());
    const auto at_200 = analyse_turn_rivers(b, oop, ip, 200, 1.0f, 400, std::nullopt, cache);
    ASSERT_TRUE(at_200.has_value());
    EXPECT_EQ(counters(*cache), (Counters{0, 2, 2, 0}));

    const Board keyed = canonical_board(b).board;
    const auto path_of = [&](std::uint32_t pot) {
        return cache_file_path(*cache, cache_key(true, false, keyed, oop, ip, turn_rivers_config(pot, 1.0f, 400),
                                                 std::nullopt));
    };
    // After the copy, the pot-200 path holds a readable file of the pot-100 spot. It counts a read
    // error rather than a hit, and the spot is solved again, so a file holding another spot is
    // never served.
    std::filesystem::copy_file(path_of(100), path_of(200), std::filesystem::copy_options::overwrite_existing);
    const auto again = analyse_turn_rivers(b, oop, ip, 200, 1.0f, 400, std::nullopt, cache);
    ASSERT_TRUE(again.has_value());
    EXPECT_EQ(counters(*cache), (Counters{0, 2, 3, 1}));
    EXPECT_EQ(again->baseline, at_200->baseline);
    expect_evs_add_up(again->baseline, 200, "after the copy");
    // The file was saved whole under its own key: the next request hits.
    ASSERT_TRUE(analyse_turn_rivers(b, oop, ip, 200, 1.0f, 400, std::nullopt, cache).has_value());
    EXPECT_EQ(counters(*cache), (Counters{1, 2, 3, 1}));
}

TEST(Bridges, RangesThatAreNotSymmetricKeyTheirOwnBoard) {
    ScratchDir dir;
    const auto cache = std::make_shared<SolveCache>(dir.path());
    const RangeWeights oop = range("AA,KhKd"), ip = range("QQ,JJ");
    // The key keeps the board as dealt when either range is asymmetric, and uses the canonical
    // board only when both are symmetric.
    EXPECT_EQ(cache_key_board(board("AsKhQc2d"), oop, ip), board("AsKhQc2d"));
    EXPECT_EQ(cache_key_board(board("AsKhQc2d"), ip, ip), canonical_board(board("AsKhQc2d")).board);
    ASSERT_TRUE(analyse_turn_rivers(board("AhKsQd2c"), oop, ip, 100, 1.0f, 400, std::nullopt, cache));
    const auto other = analyse_turn_rivers(board("AsKhQc2d"), oop, ip, 100, 1.0f, 400, std::nullopt, cache);
    ASSERT_TRUE(other.has_value());
    // The two suit-permuted boards therefore miss twice.
    EXPECT_EQ(counters(*cache), (Counters{0, 2, 2, 0}));
    // And the answer is the spot's own.
    const auto own = solve_turn_rivers(board("AsKhQc2d"), oop, ip, turn_rivers_config(100, 1.0f, 400));
    EXPECT_EQ(other->baseline.ev_oop, own->ev_oop);
}

TEST(Bridges, FlopRapideWithAndWithoutCache) {
    ScratchDir dir;
    const auto cache = std::make_shared<SolveCache>(dir.path());
    const Board b = board("Qh9h4h");
    const RangeWeights oop = range("AA,T9s"), ip = range("KK,44");
    const auto r = analyse_flop(b, oop, ip, 60, 0.5f, 30, leaks(0.2), cache);
    ASSERT_TRUE(r.has_value()) << r.error();
    // Flop rapide with leaks misses and saves twice, once for the baseline and once for the twin.
    EXPECT_EQ(counters(*cache), (Counters{0, 2, 2, 0}));
    expect_evs_add_up(r->baseline, 60, "baseline");
    ASSERT_TRUE(r->exploit);
    expect_evs_add_up(*r->exploit, 60, "exploit");
    EXPECT_GT(r->baseline.iterations, 0u);
    const RiverTreeConfig config = flop_runouts_config(60, 0.5f, 30);
    // The flop runout config caps the solve at 200 iterations, checked every 50.
    EXPECT_EQ(config.max_iterations, 200u);
    EXPECT_EQ(config.check_every, 50u);
    EXPECT_TRUE(std::filesystem::exists(
        cache_file_path(*cache, cache_key(false, true, canonical_board(b).board, oop, ip, config, leaks(0.2)))));

    // Without a cache the same analysis gives equal records and leaves the counters alone.
    const auto uncached = analyse_flop(b, oop, ip, 60, 0.5f, 30, leaks(0.2), nullptr);
    ASSERT_TRUE(uncached.has_value());
    EXPECT_EQ(uncached->baseline, r->baseline);
    EXPECT_EQ(*uncached->exploit, *r->exploit);
    EXPECT_EQ(counters(*cache), (Counters{0, 2, 2, 0}));
}

TEST(Bridges, RunoutSolveErrorsAreTheEnginesTexts) {
    const auto turn = analyse_turn_rivers(board("AhKsQd2c7h"), range("AA"), range("QQ"), 100, 1.0f, 400,
                                          std::nullopt, nullptr);
    ASSERT_FALSE(turn.has_value());
    // Runout solves need a turn of four cards or a flop of three, and their refusal texts come
    // back unchanged.
    EXPECT_EQ(turn.error(), "le board doit être un turn (4 cartes), reçu 5");
    const auto flop = analyse_flop(board("AhKsQd2c"), range("AA"), range("QQ"), 100, 1.0f, 400, std::nullopt, nullptr);
    ASSERT_FALSE(flop.has_value());
    EXPECT_EQ(flop.error(), "le board doit être un flop (3 cartes), reçu 4");
}

// ---- Every mode ------------------------------------------------------------------

using Analysis = std::function<AnalysisOutcome(const Board&, const RangeWeights&, const RangeWeights&,
                                               const std::shared_ptr<SolveCache>&, const StopRequested&)>;

// One row per mode: a name, a board of the card count that mode requires, and a call that fixes
// pot 100, sizing 1.0, stack 50 and a 20% IP overfold. Inside this file the name Mode refers to
// this struct.
struct Mode {
    const char* name;
    const char* board;
    Analysis run;
};

// The River and unified rows ignore the cache argument; only the two runout rows pass it on.
const Mode kModes[] = {
    {"River", "AhKsQd2c7h",
     [](const Board& b, const RangeWeights& o, const RangeWeights& i, const std::shared_ptr<SolveCache>&,
        const StopRequested& s) { return analyse_river(b, o, i, 100, {1.0f}, 50, leaks(0.2), s); }},
    {"Turn unifié", "AhKsQd2c",
     [](const Board& b, const RangeWeights& o, const RangeWeights& i, const std::shared_ptr<SolveCache>&,
        const StopRequested& s) { return analyse_turn_unified(b, o, i, 100, 1.0f, 50, leaks(0.2), s); }},
    {"Flop unifié", "AhKsQd",
     [](const Board& b, const RangeWeights& o, const RangeWeights& i, const std::shared_ptr<SolveCache>&,
        const StopRequested& s) { return analyse_flop_unified(b, o, i, 100, 1.0f, 50, leaks(0.2), s); }},
    {"Turn rapide", "AhKsQd2c",
     [](const Board& b, const RangeWeights& o, const RangeWeights& i, const std::shared_ptr<SolveCache>& c,
        const StopRequested& s) { return analyse_turn_rivers(b, o, i, 100, 1.0f, 50, leaks(0.2), c, s); }},
    {"Flop rapide", "AhKsQd",
     [](const Board& b, const RangeWeights& o, const RangeWeights& i, const std::shared_ptr<SolveCache>& c,
        const StopRequested& s) { return analyse_flop(b, o, i, 100, 1.0f, 50, leaks(0.2), c, s); }},
};

TEST(Bridges, RangesThatCannotMeetAreRefusedInEveryMode) {
    ScratchDir dir;
    const auto cache = std::make_shared<SolveCache>(dir.path());
    struct Case {
        const char* what;
        const char* oop;
        const char* ip;
    };
    const Case cases[] = {
        {"an empty range", "AA:0", "QQ"},
        {"every combo blocked by the board", "AhKs", "QQ"},
        {"the two ranges share a card", "JcTc", "Jc9c"},
    };
    // AA:0 leaves an empty range, AhKs lies on every board in the table, and JcTc and Jc9c share
    // Jc, so no OOP combo can meet an IP combo. Every mode refuses with the same text.
    for (const Mode& m : kModes) {
        for (const Case& c : cases) {
            const auto r = m.run(board(m.board), range(c.oop), range(c.ip), cache, {});
            ASSERT_FALSE(r.has_value()) << m.name << ", " << c.what;
            EXPECT_EQ(r.error(), kNoPossiblePairText) << m.name << ", " << c.what;
        }
    }
    // The refusal comes before any cache lookup.
    EXPECT_EQ(counters(*cache), (Counters{0, 0, 0, 0}));
}

TEST(Bridges, RiverRefusesMoreSizesThanItsTreeHoldsBeforeBuildingIt) {
    // The root holds a check and one bet per size, 64 actions at most.
    std::vector<float> sizes;
    // Sizes 0.01 to 0.64 give 64 bets, one more than the root holds beside its check.
    for (int i = 1; i <= 64; ++i) sizes.push_back(0.01f * static_cast<float>(i));
    const auto r = analyse_river(board("AhKsQd2c7h"), range("AA,KK"), range("QQ,JJ"), 100, sizes, 400, leaks(0.2));
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error(), "Trop de sizings : 64 (au plus 63)");
}

TEST(Bridges, AStoppedAnalysisReturnsAtOnce) {
    ScratchDir dir;
    const auto cache = std::make_shared<SolveCache>(dir.path());
    for (const Mode& m : kModes) {
        int asked = 0;
        // The stop answers true at once, so each mode asks only on entry, returns the stop text
        // and never reaches the cache.
        const auto r = m.run(board(m.board), range("AA,KK"), range("QQ,JJ"), cache, [&] {
            ++asked;
            return true;
        });
        ASSERT_FALSE(r.has_value()) << m.name;
        EXPECT_EQ(r.error(), kStoppedText) << m.name;
        EXPECT_EQ(asked, 1) << m.name;
    }
    EXPECT_EQ(counters(*cache), (Counters{0, 0, 0, 0}));

    // Asked before each iteration: a stop after the baseline ends the exploit solve.
    int asked = 0;
    const auto late = analyse_turn_unified(board("AhKsQd2c"), range("AA,KK"), range("QQ,JJ"), 100, 1.0f, 400,
                                           leaks(0.2), [&] { return ++asked > 301; });
    ASSERT_FALSE(late.has_value());
    EXPECT_EQ(late.error(), kStoppedText);
    EXPECT_EQ(asked, 302);  // once on entry, once per baseline iteration, then once more
}

TEST(Bridges, AStopDuringARunoutSolveEndsItAndStoresNothing) {
    // Turn rapide and Flop rapide are asked between batches and before each
    // runout: a stop in the middle leaves the rest unsolved, and the
    // incomplete result is neither returned nor cached.
    ScratchDir dir;
    const auto cache = std::make_shared<SolveCache>(dir.path());
    // The counter is atomic, and the stop answers true from its sixth call.
    std::atomic<int> asked{0};
    const auto stop_soon = [&] { return ++asked > 5; };
    const auto turn = analyse_turn_rivers(board("AhKsQd2c"), range("AA,KK,AKs"), range("QQ,JJ,TT"), 100, 1.0f, 400,
                                          std::nullopt, cache, stop_soon);
    ASSERT_FALSE(turn.has_value());
    EXPECT_EQ(turn.error(), kStoppedText);
    asked = 0;
    const auto flop = analyse_flop(board("AhKsQd"), range("AA,KK"), range("QQ,JJ"), 100, 1.0f, 400, std::nullopt,
                                   cache, stop_soon);
    ASSERT_FALSE(flop.has_value());
    EXPECT_EQ(flop.error(), kStoppedText);
    // Each runout solve misses once, and neither stopped result is saved.
    EXPECT_EQ(counters(*cache), (Counters{0, 2, 0, 0}));  // two misses, no save
}

}  // namespace
}  // namespace kestavo
