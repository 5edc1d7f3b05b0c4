#include "engine/icm.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <numeric>
#include <unordered_map>
#include <vector>

#include <gtest/gtest.h>

#include "core/rng.h"
#include "fault_expect.h"

namespace kestavo {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// The plain recursion over every player set, memoised in a hash map: what the
// model computes before any shortcut.
struct ReferenceIcm {
    std::vector<double> stacks, payouts;
    std::size_t n;
    std::unordered_map<std::uint32_t, std::vector<double>> memo;

    std::vector<double> subset(std::uint32_t set) {
        if (auto it = memo.find(set); it != memo.end()) return it->second;
        std::vector<int> members;
        for (std::size_t i = 0; i < n; ++i) {
            if (set >> i & 1) members.push_back(static_cast<int>(i));
        }
        const std::size_t m = members.size();
        const std::size_t k = n - m;
        std::vector<double> out(n, 0.0);
        double total = 0.0;
        for (int i : members) total += stacks[i];
        if (m == 1) {
            out[members[0]] = payouts[k];
        } else if (total > 0) {
            for (int i : members) {
                const double share = stacks[i] / total;
                out[i] += payouts[k] * share;
                const auto sub = subset(set & ~(std::uint32_t{1} << i));
                for (int j : members) {
                    if (j != i) out[j] += sub[j] * share;
                }
            }
        } else {
            double rest = 0.0;
            for (std::size_t p = k; p < n; ++p) rest += payouts[p];
            for (int i : members) out[i] = rest / static_cast<double>(m);
        }
        memo[set] = out;
        return out;
    }
};

std::vector<double> reference_icm(std::vector<double> stacks, std::vector<double> payouts) {
    const std::size_t n = stacks.size();
    if (n == 0) return {};
    payouts.resize(n, 0.0);
    for (auto& s : stacks) s = s > 0 ? s : 0.0;
    ReferenceIcm ref{stacks, payouts, n, {}};
    return ref.subset(n == 32 ? ~std::uint32_t{0} : (std::uint32_t{1} << n) - 1);
}

bool same_bits(double a, double b) {
    if (std::isnan(a) && std::isnan(b)) return true;
    return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

TEST(Icm, HandWorkedCases) {
    struct Case {
        std::vector<double> stacks, payouts, expected;
    };
    const Case cases[] = {
        // Heads-up: the chip leader wins first place with its chip share.
        {{75, 25}, {100, 0}, {75, 25}},
        {{75, 25}, {100, 40}, {85, 55}},
        // 2:1:1 paying 6 and 2: the leader takes 3 + 2/3, the others 13/6 each.
        {{2, 1, 1}, {6, 2}, {11.0 / 3.0, 13.0 / 6.0, 13.0 / 6.0}},
        // A winner-takes-all prize is the chip share.
        {{50, 30, 20}, {1}, {0.5, 0.3, 0.2}},
        // Players with no chips finish last, sharing those places equally.
        {{0, 0, 100}, {50, 30, 20}, {25, 25, 50}},
        {{0, 50, 50}, {50, 30, 20}, {20, 40, 40}},
        {{-10, 100}, {70, 30}, {30, 70}},
        {{kNaN, 100}, {70, 30}, {30, 70}},
        {{0, 0}, {60, 40}, {50, 50}},
        // Payouts shorter than the players pay 0 for the missing places...
        {{100, 100, 100}, {100, 50}, {50, 50, 50}},
        // ...and places past the players take no part.
        {{1, 1}, {60, 40, 30}, {50, 50}},
        {{10}, {7, 3}, {7}},
        {{10, 30}, {}, {0, 0}},
    };
    for (const auto& c : cases) {
        const auto got = icm_equities(c.stacks, c.payouts);
        ASSERT_EQ(got.size(), c.expected.size());
        for (std::size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], c.expected[i], 1e-12) << i;
    }
    const auto three = icm_equities(std::vector<double>{50, 30, 20}, std::vector<double>{0.5, 0.3, 0.2});
    EXPECT_NEAR(three[0], 0.38393, 5e-6);
    EXPECT_NEAR(three[1], 0.32750, 5e-6);
    EXPECT_NEAR(three[2], 0.28857, 5e-6);
    EXPECT_TRUE(icm_equities({}, std::vector<double>{1, 2}).empty());
}

TEST(Icm, SameBitsAsThePlainRecursion) {
    // Unpaid places are never expanded; the results must not move by one bit,
    // whatever the stacks (zero, negative, NaN, infinite) and payouts
    // (trailing zeros, -0, negative).
    auto rng = Rng::from_seed(0x1C3);
    const double specials[] = {0.0, -5.0, kNaN, kInf, 1e308};
    const double special_payouts[] = {0.0, -0.0, -3.0, 0.0};
    for (int round = 0; round < 300; ++round) {
        const std::size_t n = 1 + rng.below(9);
        std::vector<double> stacks(n), payouts(rng.below(n + 3));
        for (auto& s : stacks) {
            s = rng.below(6) == 0 ? specials[rng.below(5)] : static_cast<double>(1 + rng.below(5000));
        }
        for (auto& p : payouts) {
            p = rng.below(3) == 0 ? special_payouts[rng.below(4)] : static_cast<double>(rng.below(1000)) / 7.0;
        }
        const auto got = icm_equities(stacks, payouts);
        const auto want = reference_icm(stacks, payouts);
        ASSERT_EQ(got.size(), want.size());
        for (std::size_t i = 0; i < n; ++i) {
            EXPECT_TRUE(same_bits(got[i], want[i])) << "round " << round << " player " << i << ": " << got[i]
                                                    << " vs " << want[i];
        }
    }
}

TEST(Icm, ManyPlayersFewPaidPlaces) {
    // 32 players paying three places: a few hundred player sets, not 2^32.
    std::vector<double> stacks(32);
    for (std::size_t i = 0; i < stacks.size(); ++i) stacks[i] = 1000.0 + 250.0 * static_cast<double>(i);
    const std::vector<double> payouts = {50, 30, 20};
    const auto eq = icm_equities(stacks, payouts);
    ASSERT_EQ(eq.size(), 32u);
    EXPECT_NEAR(std::accumulate(eq.begin(), eq.end(), 0.0), 100.0, 1e-9);
    for (std::size_t i = 1; i < eq.size(); ++i) EXPECT_GT(eq[i], eq[i - 1]);

    // Equal stacks share the prize pool equally.
    const auto equal = icm_equities(std::vector<double>(32, 500.0), payouts);
    for (double e : equal) EXPECT_NEAR(e, 100.0 / 32.0, 1e-12);
}

TEST(Icm, MoreThan32PlayersIsAFault) {
    const std::vector<double> stacks(33, 100.0);
    EXPECT_EQ(fault_message([&] { icm_equities(stacks, std::vector<double>{1}); }),
              "ICM : 33 joueurs, le modèle en accepte au plus 32");
}

}  // namespace
}  // namespace kestavo
