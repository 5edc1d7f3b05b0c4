/*
 * Checks the two equity routines: river_equity, which weighs every live villain combo on a
 * complete five-card board and returns total weight, equity and tie share, and monte_carlo_equity,
 * which draws trials from a seed and reports the mean score over its valid trials. exact_preflop
 * enumerates every board with the hand evaluator to give the Monte Carlo test an exact target.
 * Blocked, empty, clashing and zero-sample inputs are checked to yield zero results.
 */
#include "engine/equity.h"

#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "core/pool.h"
#include "engine/evaluator.h"
#include "fault_expect.h"

namespace kestavo {
namespace {

// These helpers dereference parse results unchecked, so only valid text is passed.
Board board(std::string_view t) { return *parse_board(t); }
Hand hand(std::string_view t) { return *parse_hand(t); }
RangeWeights range(std::string_view t) { return *parse_range(t); }

TEST(RiverEquity, CountsLivePairsAndTies) {
    // KK holding the board's Ks is blocked; the three live KK all lose to trips.
    auto e = river_equity(board("AhKsQd2c7h"), hand("AdAc"), range("KK"));
    // KK has six combos; the three holding Ks collide with the board, leaving weight 3.
    EXPECT_EQ(e.total_weight, 3.0);
    EXPECT_EQ(e.equity, 1.0f);
    EXPECT_EQ(e.tie_share, 0.0f);

    // The board plays: a broadway straight for everyone.
    auto tie = river_equity(board("AhKsQdJcTh"), hand("2c3d"), range("44,56s"));
    // 44 gives 6 combos and 56s gives 4, a total of 10; every one ties, so equity is half the tie
    // share.
    EXPECT_EQ(tie.equity, 0.5f);
    EXPECT_EQ(tie.tie_share, 1.0f);
    EXPECT_EQ(tie.total_weight, 10.0);

    // Weighted: half of QQ (beats) and AA weight 0.5 (loses).
    auto w = river_equity(board("2c7d9hJs3d"), hand("KhKd"), range("QQ,AA:0.5"));
    // QQ weighs 6 and AA 6 × 0.5 = 3; KK beats only QQ, so equity is 6 / 9.
    EXPECT_DOUBLE_EQ(w.total_weight, 6.0 + 0.5 * 6.0);
    EXPECT_FLOAT_EQ(w.equity, static_cast<float>(6.0 / 9.0));
}

TEST(RiverEquity, NeutralResults) {
    const RiverEquity zero{};
    struct Case { const char* board; const char* hero; const char* villain; };
    const Case cases[] = {
        {"AhKsQd2c7h", "AhAc", "QQ"},    // a hero card on the board
        {"AhKsQd2c7h", "JcJd", "AhKs"},  // every villain combo touches the board
        {"AhKsQd2c7h", "JcJd", ""},      // empty range
        {"AhKsQd2c7h", "JcJd", "JcJh"},  // the only villain combo holds a hero card
    };
    for (const auto& c : cases) {
        auto e = river_equity(board(c.board), hand(c.hero), range(c.villain));
        // Every case leaves no live weight, and then each field stays at its default.
        EXPECT_EQ(e.total_weight, zero.total_weight) << c.villain;
        EXPECT_EQ(e.equity, 0.0f);
        EXPECT_EQ(e.tie_share, 0.0f);
    }
    // A four-card board faults with the routine's own message, which reports the count received.
    EXPECT_EQ(fault_message([] { river_equity(board("AhKsQd2c"), hand("JcJd"), range("QQ")); }),
              "river_equity exige un board river (5 cartes), reçu 4");
}

TEST(MonteCarlo, SameSeedSameAnswer) {
    const std::vector<RangeWeights> opp = {range("22+,A2s+,KTo+")};
    // An empty board means preflop; with the same seed both runs draw the same trials.
    auto a = monte_carlo_equity({}, hand("AhKh"), opp, 20000, 0xBEEF);
    auto b = monte_carlo_equity({}, hand("AhKh"), opp, 20000, 0xBEEF);
    EXPECT_EQ(a.equity, b.equity);
    EXPECT_EQ(a.valid, 20000u);
    auto c = monte_carlo_equity({}, hand("AhKh"), opp, 20000, 0xBEF0);
    // A different seed draws different trials, so the estimate moves.
    EXPECT_NE(a.equity, c.equity);
}

// Exact preflop equity of a hand against one combo, by enumerating all boards.
double exact_preflop(Hand hero, Hand villain) {
    // combo_mask sets one bit per card at its card index, so dead holds the four hole cards and
    // deck keeps the other 48 indices.
    const std::uint64_t dead = combo_mask(hero) | combo_mask(villain);
    std::vector<std::size_t> deck;
    for (std::size_t i = 0; i < 52; ++i)
        if (!(dead & (std::uint64_t{1} << i))) deck.push_back(i);
    const std::size_t n = deck.size();
    // Task a covers every board whose lowest deck position is a, so the tasks split the C(48,5)
    // boards with no overlap.
    auto partial = parallel_map<std::pair<double, double>>(n, [&](std::size_t a) {
        double score = 0, count = 0;
        for (std::size_t b = a + 1; b < n; ++b)
            for (std::size_t c = b + 1; c < n; ++c)
                for (std::size_t d = c + 1; d < n; ++d)
                    for (std::size_t e = d + 1; e < n; ++e) {
                        std::uint64_t bits = 0;
                        for (std::size_t k : {deck[a], deck[b], deck[c], deck[d], deck[e]})
                            bits |= suit_rank_bit(*card_from_index(k));
                        // The five board cards and the two hole cards are distinct, so OR-ing
                        // their suit_rank_bit values builds one seven-card set.
                        const auto hv = evaluate_suit_ranks(bits | suit_rank_bit(hero.first) | suit_rank_bit(hero.second));
                        const auto vv = evaluate_suit_ranks(bits | suit_rank_bit(villain.first) | suit_rank_bit(villain.second));
                        score += hv > vv ? 1.0 : hv == vv ? 0.5 : 0.0;
                        count += 1;
                    }
        return std::pair{score, count};
    });
    double s = 0, c = 0;
    // Summing the per-task pairs before dividing gives wins plus half ties over all boards.
    for (auto [ps, pc] : partial) s += ps, c += pc;
    return s / c;
}

TEST(MonteCarlo, WellKnownMatchupWithinStandardErrors) {
    const Hand hero = hand("AsAd"), villain = hand("KhKc");
    const double exact = exact_preflop(hero, villain);
    const std::vector<RangeWeights> opp = {range("KhKc")};
    const std::uint64_t n = 200000;
    auto mc = monte_carlo_equity({}, hero, opp, n, 0xC0FFEE);
    EXPECT_EQ(mc.valid, n);
    // se is the standard error of a mean of win-or-lose trials; near equity 0.8 with 200000 trials
    // it is under 0.001, and the test allows four of them.
    const double se = std::sqrt(exact * (1 - exact) / static_cast<double>(n));
    EXPECT_NEAR(mc.equity, exact, 4 * se);
}

TEST(MonteCarlo, RiverBoardAgreesWithExactEquity) {
    const Board b = board("AhKsQd2c7h");
    const std::vector<RangeWeights> opp = {range("QQ,JJ,AK,72s:0.5")};
    const auto exact = river_equity(b, hand("TcTd"), opp[0]);
    // On a full river board the estimate must land within 0.01 of the exact answer, which requires
    // the 0.5 weight on 72s to be honoured as well.
    auto mc = monte_carlo_equity(board_span(b), hand("TcTd"), opp, 100000, 3);
    EXPECT_NEAR(mc.equity, exact.equity, 0.01);
}

TEST(MonteCarlo, DegenerateInputsGiveZeroTrials) {
    const std::vector<RangeWeights> one = {range("QQ")};
    const std::vector<RangeWeights> none;
    const std::vector<RangeWeights> same = {range("QhQd"), range("QhQd")};
    const std::vector<RangeWeights> blocked = {range("AhKh")};
    const Board b = board("AhKsQd2c7h");
    // Appending a sixth card makes a board longer than a river.
    std::vector<Card> six(board_span(b).begin(), board_span(b).end());
    six.push_back(*parse_card("3c"));
    struct Case { std::vector<Card> board; const std::vector<RangeWeights>* opps; std::uint64_t samples; };
    // Each case must give zero valid trials and zero equity: no opponents, a six-card board, two
    // opponents holding the same single combo, an opponent blocked by hero's Ah, and zero samples.
    const Case cases[] = {
        {{}, &none, 100},
        {six, &one, 100},
        {{}, &same, 100},     // every trial clashes
        {{}, &blocked, 100},  // the only combo holds a hero card
        {{}, &one, 0},
    };
    for (const auto& c : cases) {
        auto r = monte_carlo_equity(c.board, hand("AhKd"), *c.opps, c.samples, 1);
        EXPECT_EQ(r.equity, 0.0);
        EXPECT_EQ(r.valid, 0u);
    }
}

TEST(MonteCarlo, ThreeWayTiesScoreAThird) {
    // Royal flush on board: hero and two opponents all play the board.
    const Board b = board("AhKhQhJhTh");
    const std::vector<RangeWeights> opps = {range("2c2d"), range("3c3d")};
    // Everyone plays the royal flush, so each trial is a three-way tie worth 1/3 and the mean is
    // exact.
    auto r = monte_carlo_equity(board_span(b), hand("4c4d"), opps, 50, 9);
    EXPECT_EQ(r.valid, 50u);
    EXPECT_DOUBLE_EQ(r.equity, 1.0 / 3.0);
    // One opponent ties, another is better: 0.
    const Board b2 = board("2h7d9sJcQh");
    const std::vector<RangeWeights> opps2 = {range("4s3s"), range("AsAc")};
    // 4s3s ties hero but AsAc's pair of aces beats both, so a tie scores only when hero is among
    // the best hands.
    auto r2 = monte_carlo_equity(board_span(b2), hand("4c3c"), opps2, 50, 9);
    EXPECT_EQ(r2.valid, 50u);
    EXPECT_EQ(r2.equity, 0.0);
}

}  // namespace
}  // namespace kestavo
