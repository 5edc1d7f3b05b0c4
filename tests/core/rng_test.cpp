/*
 * Checks the seeded generator Rng and WeightedIndex: pinned first outputs for a seed, bounded and
 * ranged draws, unit floats, shuffles and weighted sampling. Each statistical tolerance is several
 * standard deviations wide, so the fixed seeds pass while a biased draw would not.
 */
#include "core/rng.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numeric>

#include <gtest/gtest.h>

namespace kestavo {
namespace {

TEST(Rng, SameSeedSameSequenceOnEveryBuild) {
    // Pinned values: a change of algorithm would silently change every seeded
    // Monte Carlo result of the program.
    auto r = Rng::from_seed(0);
    EXPECT_EQ(r.next_u64(), 0x99EC5F36CB75F2B4ULL);
    EXPECT_EQ(r.next_u64(), 0xBF6E1F784956452AULL);
    auto a = Rng::from_seed(0xBEEF), b = Rng::from_seed(0xBEEF);
    for (int i = 0; i < 1000; ++i) ASSERT_EQ(a.next_u64(), b.next_u64());
    auto c = Rng::from_seed(0xBEF0);
    // A neighbouring seed must already differ on the first draw.
    EXPECT_NE(Rng::from_seed(0xBEEF).next_u64(), c.next_u64());
    EXPECT_EQ(Rng::from_fixed_key().next_u64(), Rng::from_fixed_key().next_u64());
    // Two generators seeded from the OS are expected to start differently.
    EXPECT_NE(Rng::from_os().next_u64(), Rng::from_os().next_u64());
}

TEST(Rng, BelowIsUniformAndInRange) {
    auto r = Rng::from_seed(7);
    std::array<int, 6> counts{};
    const int n = 60000;
    for (int i = 0; i < n; ++i) {
        auto v = r.below(6);
        ASSERT_LT(v, 6u);
        ++counts[v];
    }
    for (int c : counts) EXPECT_NEAR(c, n / 6, 400);  // ~4.5 standard deviations
    // A bound of 0 or 1 yields 0 rather than failing.
    EXPECT_EQ(r.below(0), 0u);
    EXPECT_EQ(r.below(1), 0u);
    // Lemire's rejection: a bound just above 2^63 must not be biased to low half.
    int high = 0;
    // big is 1.5 × 2^63, so values at or above 2^63 fill one third of [0, big). That is about 1333
    // of 4000 draws, with a standard deviation near 30.
    const std::uint64_t big = (1ULL << 63) + (1ULL << 62);
    for (int i = 0; i < 4000; ++i) high += r.below(big) >= (1ULL << 63);
    EXPECT_NEAR(high, 4000 / 3, 150);
}

TEST(Rng, RangeInclusiveCoversBothEnds) {
    auto r = Rng::from_seed(3);
    bool lo = false, hi = false;
    for (int i = 0; i < 1000; ++i) {
        auto v = r.range_inclusive(-2, 2);
        ASSERT_GE(v, -2);
        ASSERT_LE(v, 2);
        lo |= v == -2;
        hi |= v == 2;
    }
    EXPECT_TRUE(lo && hi);
    EXPECT_EQ(r.range_inclusive(5, 5), 5);
    // Reversed bounds give the first argument, here 5.
    EXPECT_EQ(r.range_inclusive(5, 1), 5);
    (void)r.range_inclusive(INT64_MIN, INT64_MAX);
}

TEST(Rng, UnitFloatIsInHalfOpenInterval) {
    auto r = Rng::from_seed(11);
    double sum = 0;
    for (int i = 0; i < 10000; ++i) {
        double x = r.next_f64();
        ASSERT_GE(x, 0.0);
        ASSERT_LT(x, 1.0);
        sum += x;
    }
    // The mean of 10000 uniform values has a standard deviation near 0.0029, so 0.02 is about
    // seven of them.
    EXPECT_NEAR(sum / 10000, 0.5, 0.02);
}

TEST(Rng, ShuffleIsAPermutationAndReproducible) {
    std::vector<int> v(52);
    std::iota(v.begin(), v.end(), 0);
    auto w = v;
    auto r1 = Rng::from_seed(42), r2 = Rng::from_seed(42);
    r1.shuffle(v);
    r2.shuffle(w);
    EXPECT_EQ(v, w);
    auto sorted = v;
    std::sort(sorted.begin(), sorted.end());
    for (int i = 0; i < 52; ++i) EXPECT_EQ(sorted[i], i);
    // A 52-element shuffle that lands on the identity is too unlikely to matter.
    EXPECT_NE(v, sorted);
    // Every position reachable: the first element moves around.
    std::array<int, 3> first{};
    auto r = Rng::from_seed(5);
    for (int i = 0; i < 3000; ++i) {
        std::array<int, 3> a{0, 1, 2};
        r.shuffle(std::span<int>(a));
        ++first[a[0]];
    }
    // Each of the 3 values should lead about 1000 times in 3000 shuffles; 120 is about 4.6
    // standard deviations of roughly 26.
    for (int c : first) EXPECT_NEAR(c, 1000, 120);
}

TEST(WeightedIndex, FollowsWeightsAndSkipsZeros) {
    const double w[] = {0.0, 1.0, 0.0, 3.0, -2.0, std::nan("")};
    // Zero, negative and NaN weights add nothing, so the total is 1 + 3 = 4. Indices 1 and 3
    // should then get a quarter and three quarters of the 40000 draws.
    auto wi = WeightedIndex::build(w);
    ASSERT_TRUE(wi);
    EXPECT_EQ(wi->total(), 4.0);
    auto r = Rng::from_seed(9);
    std::array<int, 6> counts{};
    for (int i = 0; i < 40000; ++i) ++counts[wi->sample(r)];
    EXPECT_EQ(counts[0], 0);
    EXPECT_EQ(counts[2], 0);
    EXPECT_EQ(counts[4], 0);
    EXPECT_EQ(counts[5], 0);
    EXPECT_NEAR(counts[1], 10000, 400);
    EXPECT_NEAR(counts[3], 30000, 400);

    const double none[] = {0.0, -1.0};
    // With no positive weight, or no weights at all, build returns an empty result.
    EXPECT_FALSE(WeightedIndex::build(none));
    EXPECT_FALSE(WeightedIndex::build(std::span<const double>{}));
}

TEST(WeightedIndex, ADrawAtTheTotalTakesTheLastWeightedEntry) {
    const double w[] = {1.0, 1.0, 0.0};
    auto wi = WeightedIndex::build(w);
    ASSERT_TRUE(wi);
    // index_for places a point on the cumulative scale: [0, 1) maps to index 0 and [1, 2) to index
    // 1. Points at or past the total of 2 go to the last entry with a positive weight.
    EXPECT_EQ(wi->index_for(0.0), 0u);
    EXPECT_EQ(wi->index_for(0.999), 0u);
    EXPECT_EQ(wi->index_for(1.0), 1u);
    EXPECT_EQ(wi->index_for(2.0), 1u);  // rounded up to the total: not the empty last entry
    EXPECT_EQ(wi->index_for(7.0), 1u);
}

}  // namespace
}  // namespace kestavo
