#include "engine/nash_headsup.h"

#include <array>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "core/pool.h"
#include "engine/icm.h"

namespace kestavo {
namespace {

constexpr std::size_t kN = kClassCount;

std::size_t class_at(std::string_view name) {
    const HandClass cls = *parse_hand_class(name);
    const auto classes = grid_classes();
    for (std::size_t i = 0; i < kN; ++i) {
        if (classes[i] == cls) return i;
    }
    return kN;
}

std::array<double, kN> as_frequencies(const std::unordered_map<HandClass, bool>& set) {
    std::array<double, kN> f{};
    const auto classes = grid_classes();
    for (std::size_t i = 0; i < kN; ++i) f[i] = set.at(classes[i]) ? 1.0 : 0.0;
    return f;
}

double combo_share(const std::array<double, kN>& f, const HeadsUpEquityTable& t) {
    double combos = 0;
    for (std::size_t i = 0; i < kN; ++i) combos += f[i] * t.class_combos[i];
    return combos / 1326.0;
}

// The test's own measure of how far two pure sets are from an equilibrium:
// what each side gains, per hand, by switching every class to its better
// action against the other's set, in big blinds. Independent of the solver's
// code: only the table's raw entries and the ICM are used.
double exploitability_bb(const HeadsUpEquityTable& t, double stack_bb, const std::array<double, kN>& jam,
                         const std::array<double, kN>& call) {
    const std::vector<double> payouts = {50, 30};
    auto icm2 = [&](double sb, double bb) {
        const std::vector<double> stacks = {sb, bb};
        return icm_equities(stacks, payouts);
    };
    const double s = 0.5, b = 1.0, a = stack_bb;
    const double sf = icm2(stack_bb - s, stack_bb + s)[0];
    const auto steal = icm2(stack_bb + b, stack_bb - b);
    const auto win = icm2(stack_bb + a, stack_bb - a);
    const auto lose = icm2(stack_bb - a, stack_bb + a);
    // A big blind's worth of prize money at these stacks.
    const double bb_value = (win[0] - lose[0]) / (2.0 * a) * b;

    double sb_gain = 0, bb_gain = 0;
    for (std::size_t x = 0; x < kN; ++x) {
        const double w = t.class_combos[x] / 1326.0;
        double calls = 0, calls_won = 0, jams = 0, jams_won = 0;
        for (std::size_t y = 0; y < kN; ++y) {
            const double c = t.live[x * kN + y], e = t.equity[x * kN + y];
            calls += call[y] * c;
            calls_won += call[y] * c * e;
            jams += jam[y] * c;
            jams_won += jam[y] * c * e;
        }
        const double p = calls / 1225.0;
        const double eq = calls > 0 ? calls_won / calls : 0.0;
        const double jam_value = (1 - p) * steal[0] + p * (eq * win[0] + (1 - eq) * lose[0]);
        const double sb_best = std::max(jam_value, sf);
        sb_gain += w * (sb_best - (jam[x] > 0.5 ? jam_value : sf));

        const double q = jams / 1225.0;
        if (q <= 0) continue;
        const double bb_eq = jams_won / jams;
        const double call_value = bb_eq * lose[1] + (1 - bb_eq) * win[1];
        const double bb_best = std::max(call_value, steal[1]);
        bb_gain += w * q * (bb_best - (call[x] > 0.5 ? call_value : steal[1]));
    }
    return (sb_gain + bb_gain) / bb_value;
}

TEST(NashHeadsUp, ReturnsAnEquilibriumAtEveryStackDepth) {
    // Measured against a table of another seed and four times the samples, so
    // that the solver's own sampling noise counts against it.
    const HeadsUpEquityTable& table = *headsup_equity_table();
    const HeadsUpEquityTable judge = *build_headsup_equity_table(0x7E57'0001, 4 * kHeadsUpTableSamples);
    // The judge's entries are those of the hands.
    auto e = [&](std::string_view x, std::string_view y) { return judge.equity[class_at(x) * kN + class_at(y)]; };
    EXPECT_NEAR(e("AA", "KK"), 0.82, 0.015);
    EXPECT_NEAR(e("KK", "AA"), 0.18, 0.015);
    EXPECT_NEAR(e("AKo", "22"), 0.47, 0.015);
    EXPECT_NEAR(e("AA", "AA"), 0.5, 0.01);  // nearly every board splits
    EXPECT_EQ(judge.live_equity[class_at("AA") * kN + class_at("KK")], 6.0 * e("AA", "KK"));

    const std::vector<double> payouts = {50, 30};
    double last_jam = 2, last_call = 2;
    for (double stack : {3.0, 5.0, 10.0, 15.0, 20.0}) {
        SCOPED_TRACE(stack);
        const NashHeadsUpResult r = solve_nash_headsup(table, stack, stack, 0.5, 1.0, payouts);
        EXPECT_TRUE(r.converged);
        EXPECT_GE(r.iterations, 5u);
        ASSERT_EQ(r.sb_jam.size(), kN);
        ASSERT_EQ(r.bb_call.size(), kN);
        const auto jam = as_frequencies(r.sb_jam), call = as_frequencies(r.bb_call);
        EXPECT_LE(exploitability_bb(judge, stack, jam, call), 0.005);
        // Deeper stacks risk more for the same blinds: both ranges narrow.
        const double jam_share = combo_share(jam, table), call_share = combo_share(call, table);
        EXPECT_LT(jam_share, last_jam);
        EXPECT_LT(call_share, last_call);
        last_jam = jam_share;
        last_call = call_share;
        // The strongest hands always play, the weakest never call.
        EXPECT_TRUE(r.sb_jam.at(*parse_hand_class("AA")));
        EXPECT_TRUE(r.bb_call.at(*parse_hand_class("AA")));
        EXPECT_FALSE(r.bb_call.at(*parse_hand_class("32o")));
    }
}

TEST(NashHeadsUp, TableCountsLiveCombosAndIsTheSameOnAnyThreadCount) {
    const auto one = with_thread_limit(1, [] { return *build_headsup_equity_table(11, 40); });
    const auto eight = with_thread_limit(8, [] { return *build_headsup_equity_table(11, 40); });
    EXPECT_EQ(one.live, eight.live);
    EXPECT_EQ(one.equity, eight.equity);
    const std::vector<double> payouts = {50, 30};
    const auto r1 = solve_nash_headsup(one, 10, 10, 0.5, 1, payouts);
    const auto r8 = solve_nash_headsup(eight, 10, 10, 0.5, 1, payouts);
    EXPECT_EQ(r1.sb_jam, r8.sb_jam);
    EXPECT_EQ(r1.bb_call, r8.bb_call);
    EXPECT_EQ(r1.iterations, r8.iterations);

    // Representatives: the class's lowest combo; the live counts leave out the
    // combos that share a card with it.
    const std::size_t aa = class_at("AA"), aks = class_at("AKs"), ako = class_at("AKo"), o72 = class_at("72o");
    EXPECT_EQ(one.representatives[aa], *parse_hand("AdAc"));
    EXPECT_EQ(one.representatives[ako], *parse_hand("AcKd"));
    EXPECT_EQ(one.representatives[o72], *parse_hand("7c2d"));
    EXPECT_EQ(one.live[aa * kN + aa], 1.0);    // AhAs
    EXPECT_EQ(one.live[aks * kN + aa], 3.0);   // the aces without Ac
    EXPECT_EQ(one.live[ako * kN + aks], 2.0);  // AhKh, AsKs
    EXPECT_EQ(one.live[o72 * kN + ako], 12.0);
    double beside = 0;
    for (std::size_t y = 0; y < kN; ++y) beside += one.live[aa * kN + y];
    EXPECT_EQ(beside, 1225.0);
}

TEST(NashHeadsUp, EdgeCases) {
    const auto t = *build_headsup_equity_table(3, 40);
    const std::vector<double> payouts = {50, 30};

    // No call at all: every jam is worth a steal, so SB jams whenever the
    // steal is worth at least the fold.
    const HeadsUpOutcomes o = headsup_outcomes(10, 10, 0.5, 1, payouts);
    std::array<double, kN> none{}, all{};
    all.fill(1.0);
    for (double v : headsup_jam_values(t, o, none)) EXPECT_EQ(v, o.sb_steal);
    EXPECT_GE(o.sb_steal, o.sb_fold);
    // No jam at all: nothing is worth a call.
    for (double v : headsup_call_values(t, o, none)) EXPECT_FALSE(v >= o.bb_fold);
    // Everything calls: P = 1 for every class, the value is the showdown's.
    const auto showdown = headsup_jam_values(t, o, all);
    const std::size_t aa = class_at("AA");
    double won = 0;
    for (std::size_t y = 0; y < kN; ++y) won += t.live_equity[aa * kN + y];
    EXPECT_NEAR(showdown[aa], o.sb_lose + won / 1225 * (o.sb_win - o.sb_lose), 1e-9);

    // An SB stack of 0 risks nothing when called: jamming beats folding
    // with every class and BB calls everything.
    const HeadsUpOutcomes empty = headsup_outcomes(0, 10, 0.5, 1, payouts);
    EXPECT_EQ(empty.sb_win, empty.sb_lose);
    const auto broke = solve_nash_headsup(t, 0, 10, 0.5, 1, payouts);
    EXPECT_TRUE(broke.converged);
    for (const auto& [cls, jams] : broke.sb_jam) EXPECT_TRUE(jams) << format_hand_class(cls);
    for (const auto& [cls, calls] : broke.bb_call) EXPECT_TRUE(calls) << format_hand_class(cls);

    // Prizes that do not depend on the stacks: nothing to gain anywhere, so
    // the play stops at the first check, the fifth iteration.
    const std::vector<double> flat = {40, 40};
    const auto indifferent = solve_nash_headsup(t, 10, 10, 0.5, 1, flat);
    EXPECT_TRUE(indifferent.converged);
    EXPECT_EQ(indifferent.iterations, 5u);

    // Stacks whose outcomes are not numbers never meet the target; a stop
    // request ends the play early, not converged.
    const double inf = std::numeric_limits<double>::infinity();
    std::atomic<int> asked{0};
    const auto stopped = solve_nash_headsup(t, inf, inf, 0.5, 1, payouts, [&] { return ++asked >= 2; });
    EXPECT_FALSE(stopped.converged);
    EXPECT_EQ(stopped.iterations, 512u);
    EXPECT_EQ(stopped.sb_jam.size(), kN);
    // A table whose build was stopped is no table.
    EXPECT_FALSE(build_headsup_equity_table(3, 40, [] { return true; }));
}

// A build asks before each row and, once told to stop, computes no row and
// asks no more: on one thread exactly one question; on four, at most the
// rows already under way when the answer came.
TEST(NashHeadsUp, AStoppedTableBuildAsksNoMoreAndGivesNoTable) {
    for (const std::size_t threads : {std::size_t{1}, std::size_t{4}}) {
        SCOPED_TRACE(threads);
        std::atomic<std::size_t> asked{0};
        const bool built = with_thread_limit(threads, [&] {
            return build_headsup_equity_table(5, 40, [&] {
                ++asked;
                return true;
            }).has_value();
        });
        EXPECT_FALSE(built);
        EXPECT_GE(asked.load(), 1u);
        EXPECT_LE(asked.load(), threads);
    }
    // Told late, after rows were filled: still no table, never a partial one.
    std::size_t asked = 0;
    const bool built = with_thread_limit(1, [&] {
        return build_headsup_equity_table(5, 40, [&] { return ++asked == 3; }).has_value();
    });
    EXPECT_FALSE(built);
    EXPECT_EQ(asked, 3u);
}

// Run in a fresh process: the shared table stopped in its build. Prints what
// it saw and says whether it was right.
bool shared_table_stopped_in_its_build() {
    const std::vector<double> payouts = {50, 30};
    std::atomic<int> asked{0};
    const NashHeadsUpResult r = solve_nash_headsup(10, 10, 0.5, 1, payouts, [&] {
        ++asked;
        return true;
    });
    std::atomic<int> asked_again{0};
    const HeadsUpEquityTable* again = headsup_equity_table([&] {
        ++asked_again;
        return true;
    });
    std::fprintf(stderr, "classes %zu/%zu, iterations %llu, converged %d, asked %d, table %s, asked again %d\n",
                 r.sb_jam.size(), r.bb_call.size(), static_cast<unsigned long long>(r.iterations), r.converged ? 1 : 0,
                 asked.load(), again ? "kept" : "none", asked_again.load());
    return r.sb_jam.empty() && r.bb_call.empty() && r.iterations == 0 && !r.converged && asked.load() >= 1 &&
           again == nullptr && asked_again.load() >= 1;
}

// The shared table is built by its first caller: the check runs in a fresh
// process, where no test has built it yet. A build stopped at once gives an
// empty result (no class, no iteration), and nothing of it is kept: the
// next caller starts the build again (and is stopped again).
TEST(NashHeadsUp, TheSharedTableStoppedInItsBuildGivesAnEmptyResultAndIsTriedAgain) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::_Exit(shared_table_stopped_in_its_build() ? 0 : 1), ::testing::ExitedWithCode(0),
                "classes 0/0, iterations 0, converged 0, asked [1-9][0-9]*, table none, asked again [1-9]");
}

}  // namespace
}  // namespace kestavo
