#include "engine/pushfold.h"

#include <cmath>
#include <limits>
#include <numeric>
#include <vector>

#include <gtest/gtest.h>

#include "core/pool.h"
#include "engine/icm.h"
#include "fault_expect.h"

namespace kestavo {
namespace {

Hand hand(std::string_view t) { return *parse_hand(t); }
RangeWeights range(std::string_view t) { return *parse_range(t); }

double sum(const std::vector<double>& v) { return std::accumulate(v.begin(), v.end(), 0.0); }

std::size_t count_true(const std::unordered_map<HandClass, bool>& m) {
    std::size_t n = 0;
    for (const auto& [cls, on] : m) n += on;
    return n;
}

TEST(AllinEquity, SidePots) {
    // Levels 100 (three players and the dead money: 350) and 300 (two: 400).
    // Aces against two weak ranges win most of the main pot and none of the side pot.
    const std::vector<RangeWeights> weak = {range("72o"), range("83o")};
    const std::vector<double> deep = {300, 300};
    const auto three = pushfold_allin_equity(hand("AdAc"), weak, 100, deep, 50);
    ASSERT_EQ(three.winnings.size(), 3u);
    EXPECT_GT(three.valid, 0u);
    EXPECT_LE(three.winnings[0], 350.0);
    EXPECT_GT(three.winnings[0], 250.0);
    EXPECT_NEAR(sum(three.winnings), 750.0, 1e-9);

    // 200 against 100: the top layer of 100 always goes back to its owner.
    const std::vector<RangeWeights> aces = {range("AA")};
    const std::vector<double> short_stack = {100};
    const auto covered = pushfold_allin_equity(hand("7c2d"), aces, 200, short_stack, 0);
    EXPECT_EQ(covered.valid, kAllinTrials);  // one opponent never clashes
    EXPECT_GE(covered.winnings[0], 100.0);
    EXPECT_LT(covered.winnings[0], 150.0);
    EXPECT_NEAR(sum(covered.winnings), 300.0, 1e-9);

    // A player who puts nothing in takes nothing out; the dead money goes with
    // the first layer.
    const auto nothing = pushfold_allin_equity(hand("AdAc"), aces, 0, short_stack, 40);
    EXPECT_EQ(nothing.winnings[0], 0.0);
    EXPECT_NEAR(nothing.winnings[1], 140.0, 1e-9);
}

TEST(AllinEquity, EqualHandsSplit) {
    // The same two ranks both ways: most boards tie, and each tie splits the
    // pot, so both players collect close to half of it.
    const std::vector<RangeWeights> opp = {range("AhKs")};
    const std::vector<double> amount = {100};
    const auto w = pushfold_allin_equity(hand("AcKd"), opp, 100, amount, 10);
    EXPECT_NEAR(sum(w.winnings), 210.0, 1e-9);
    EXPECT_NEAR(w.winnings[0], 105.0, 10.0);
    EXPECT_NEAR(w.winnings[1], 105.0, 10.0);
}

TEST(AllinEquity, NeutralResultsAndDeterminism) {
    const std::vector<RangeWeights> two = {range("QQ+"), range("AKs")};
    const std::vector<double> one_amount = {100};
    const auto mismatch = pushfold_allin_equity(hand("JcJd"), two, 100, one_amount, 0);
    EXPECT_EQ(mismatch.winnings, std::vector<double>(3, 0.0));
    EXPECT_EQ(mismatch.valid, 0u);

    // The only combo holds a hero card.
    const std::vector<RangeWeights> blocked = {range("AhKh")};
    const auto dead = pushfold_allin_equity(hand("AhKd"), blocked, 100, one_amount, 0);
    EXPECT_EQ(dead.winnings, std::vector<double>(2, 0.0));
    EXPECT_EQ(dead.valid, 0u);

    // Two opponents holding the same single combo clash on every trial.
    const std::vector<RangeWeights> same = {range("QcQd"), range("QcQd")};
    const std::vector<double> two_amounts = {100, 100};
    EXPECT_EQ(pushfold_allin_equity(hand("JcJd"), same, 100, two_amounts, 0).valid, 0u);

    const auto a = pushfold_allin_equity(hand("JcJd"), two, 100, two_amounts, 30);
    const auto b = pushfold_allin_equity(hand("JcJd"), two, 100, two_amounts, 30);
    EXPECT_EQ(a.winnings, b.winnings);
    EXPECT_EQ(a.valid, b.valid);
    EXPECT_LT(a.valid, kAllinTrials);  // the two ranges share cards
}

TEST(PushFoldMultiway, NoCallersPushesEverything) {
    // Everyone folding gives the pusher the dead money, folding gives it to
    // the others: every class is pushed, and there is nobody to call.
    const std::vector<double> stacks = {2000, 3000, 5000};
    const std::vector<double> payouts = {50, 30, 20};
    const auto r = solve_pushfold_multiway(stacks, 1, {}, 150, payouts);
    EXPECT_EQ(count_true(r.push_set), kClassCount);
    EXPECT_EQ(r.push_set.size(), kClassCount);
    EXPECT_TRUE(r.calling_sets.empty());
    EXPECT_TRUE(r.callers.empty());
    EXPECT_FALSE(r.message.has_value());
    // The first iteration sets every frequency to its response; nothing moves
    // afterwards, so play stops at the earliest iteration allowed.
    EXPECT_EQ(r.iterations, 5u);
    EXPECT_TRUE(r.converged);
}

TEST(PushFoldMultiway, HugeDeadMoneyEverythingPushesAndCalls) {
    // A pot a thousand times the stacks: any share of it beats folding, for
    // the pusher and for every caller.
    const std::vector<double> stacks = {1000, 1000, 1000};
    const std::vector<double> payouts = {50, 30, 20};
    const std::vector<std::size_t> callers = {2, 0};
    const auto r = solve_pushfold_multiway(stacks, 1, callers, 1e6, payouts);
    EXPECT_EQ(count_true(r.push_set), kClassCount);
    ASSERT_EQ(r.calling_sets.size(), 2u);
    for (const auto& set : r.calling_sets) {
        EXPECT_EQ(set.size(), kClassCount);
        EXPECT_EQ(count_true(set), kClassCount);
    }
    EXPECT_EQ(r.callers, callers);
    EXPECT_GE(r.iterations, 5u);
    EXPECT_LE(r.iterations, 8u);
}

bool same_result(const NashMultiwayResult& a, const NashMultiwayResult& b) {
    return a.push_set == b.push_set && a.calling_sets == b.calling_sets && a.callers == b.callers &&
           a.iterations == b.iterations && a.converged == b.converged && a.message == b.message;
}

TEST(PushFoldMultiway, DeterministicWhateverTheThreads) {
    const std::vector<double> stacks = {1500, 3000, 2500};
    const std::vector<double> payouts = {50, 30, 20};
    const std::vector<std::size_t> callers = {1, 2};
    auto solve = [&] { return solve_pushfold_multiway(stacks, 0, callers, 300, payouts); };
    const auto a = solve();
    const auto b = solve();
    const auto one = with_thread_limit(1, solve);
    const auto eight = with_thread_limit(8, solve);
    EXPECT_TRUE(same_result(a, b));
    EXPECT_TRUE(same_result(a, one));
    EXPECT_TRUE(same_result(a, eight));
    // A real equilibrium, not a trivial one: some classes push, some fold;
    // the callers call with some and fold others.
    EXPECT_GT(count_true(a.push_set), 0u);
    EXPECT_LT(count_true(a.push_set), kClassCount);
    for (const auto& set : a.calling_sets) {
        EXPECT_GT(count_true(set), 0u);
        EXPECT_LT(count_true(set), kClassCount);
    }
    // Aces always push and always call; a short stack pushes wider than it is called.
    const HandClass aa = *parse_hand_class("AA");
    EXPECT_TRUE(a.push_set.at(aa));
    EXPECT_TRUE(a.calling_sets[0].at(aa));
    EXPECT_FALSE(a.calling_sets[0].at(*parse_hand_class("72o")));
}

TEST(PushFoldMultiway, NanStackCallerPutsInThePush) {
    // A caller whose stack is not a number puts in the whole push instead of
    // poisoning the amounts; the solve still runs to a full result.
    const std::vector<double> stacks = {1000, std::numeric_limits<double>::quiet_NaN(), 1000};
    const std::vector<double> payouts = {50, 30, 20};
    const std::vector<std::size_t> callers = {1};
    const auto r = solve_pushfold_multiway(stacks, 0, callers, 100, payouts);
    EXPECT_EQ(r.push_set.size(), kClassCount);
    ASSERT_EQ(r.calling_sets.size(), 1u);
    EXPECT_EQ(r.calling_sets[0].size(), kClassCount);
}

TEST(PushFoldMultiway, BadPlayersAreFaults) {
    const std::vector<double> three = {100, 200, 300};
    const std::vector<double> payouts = {1};
    struct Case {
        std::vector<double> stacks;
        std::size_t pusher;
        std::vector<std::size_t> callers;
        std::string message;
    };
    std::vector<std::size_t> thirty_two(32);
    std::iota(thirty_two.begin(), thirty_two.end(), 0);
    const Case cases[] = {
        {three, 3, {1}, "Nash multi-way : joueur qui fait tapis hors plage : 3 (3 joueurs)"},
        {{}, 0, {}, "Nash multi-way : joueur qui fait tapis hors plage : 0 (0 joueurs)"},
        {three, 0, {1, 5}, "Nash multi-way : caller hors plage : 5 (3 joueurs)"},
        {three, 1, {0, 1}, "Nash multi-way : le joueur qui fait tapis (1) figure aussi parmi les callers"},
        {std::vector<double>(32, 100.0), 0, thirty_two, "Nash multi-way : 32 callers, au plus 31"},
        {std::vector<double>(33, 100.0), 0, {1}, "Nash multi-way : 33 joueurs, le modèle en accepte au plus 32"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(fault_message([&] { solve_pushfold_multiway(c.stacks, c.pusher, c.callers, 0, payouts); }),
                  c.message);
    }
}

TEST(PushFoldMultiway, StopsWhenAskedBetweenBatches) {
    // A job whose window was abandoned: the play ends at the next check.
    const std::vector<double> stacks = {3000, 2000, 1000};
    const std::vector<std::size_t> callers = {1, 2};
    const std::vector<double> payouts = {50, 30, 20};
    int asked = 0;
    const auto r = solve_pushfold_multiway(stacks, 0, callers, 150, payouts, [&] { return ++asked > 1; });
    EXPECT_EQ(asked, 2);  // the first iteration ran whole, the second stopped at once
    EXPECT_EQ(r.iterations, 1u);
    EXPECT_FALSE(r.converged);
    EXPECT_EQ(r.push_set.size(), kClassCount);
    EXPECT_EQ(r.calling_sets.size(), 2u);
}

}  // namespace
}  // namespace kestavo
