// A portable pseudo-random generator: the same seed gives the same numbers on
// every compiler and standard library (which std:: distributions do not).
// xoshiro256** seeded through SplitMix64; integers by Lemire's unbiased method.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <vector>

namespace kestavo {

struct Rng {
    std::uint64_t s[4];

    static Rng from_seed(std::uint64_t seed);
    // A fixed built-in key: the same stream on every run.
    static Rng from_fixed_key();
    // Seeded from the operating system's entropy.
    static Rng from_os();

    std::uint64_t next_u64() {
        const std::uint64_t result = rotl(s[1] * 5, 7) * 9;
        const std::uint64_t t = s[1] << 17;
        s[2] ^= s[0];
        s[3] ^= s[1];
        s[1] ^= s[2];
        s[0] ^= s[3];
        s[2] ^= t;
        s[3] = rotl(s[3], 45);
        return result;
    }
    std::uint32_t next_u32() { return static_cast<std::uint32_t>(next_u64() >> 32); }

    // Uniform in [0, n); n must be > 0 (n == 0 gives 0).
    std::uint64_t below(std::uint64_t n) {
        if (n == 0) return 0;
        __uint128_t m = static_cast<__uint128_t>(next_u64()) * n;
        auto low = static_cast<std::uint64_t>(m);
        if (low < n) {
            const std::uint64_t threshold = (0 - n) % n;
            while (low < threshold) {
                m = static_cast<__uint128_t>(next_u64()) * n;
                low = static_cast<std::uint64_t>(m);
            }
        }
        return static_cast<std::uint64_t>(m >> 64);
    }
    // Uniform in [lo, hi] (inclusive); lo > hi gives lo.
    std::int64_t range_inclusive(std::int64_t lo, std::int64_t hi) {
        if (lo >= hi) return lo;
        const auto span = static_cast<std::uint64_t>(hi) - static_cast<std::uint64_t>(lo);
        const std::uint64_t off = span == UINT64_MAX ? next_u64() : below(span + 1);
        return static_cast<std::int64_t>(static_cast<std::uint64_t>(lo) + off);
    }
    // Uniform in [0, 1) with 53 random bits.
    double next_f64() { return static_cast<double>(next_u64() >> 11) * 0x1.0p-53; }
    bool next_bool(double p_true) { return next_f64() < p_true; }

    // Fisher-Yates, last to first.
    template <class T>
    void shuffle(std::span<T> items) {
        for (std::size_t i = items.size(); i > 1; --i) {
            const std::size_t j = static_cast<std::size_t>(below(i));
            using std::swap;
            swap(items[i - 1], items[j]);
        }
    }
    template <class T>
    void shuffle(std::vector<T>& items) { shuffle(std::span<T>(items)); }

private:
    static constexpr std::uint64_t rotl(std::uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }
};

// Sampling by weights: index i with probability w[i] / sum(w).
// Weights that are negative, NaN or infinite count as 0.
struct WeightedIndex {
    std::vector<double> cumulative;  // running sums, last = total

    // None when no weight is positive.
    static std::optional<WeightedIndex> build(std::span<const double> weights);
    double total() const { return cumulative.empty() ? 0.0 : cumulative.back(); }
    std::size_t sample(Rng& rng) const { return index_for(rng.next_f64() * total()); }
    // The entry whose share of [0, total) holds `target`; a target at or past
    // the total (a draw rounded up) gives the last entry with weight.
    std::size_t index_for(double target) const;
};

}  // namespace kestavo
