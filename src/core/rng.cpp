/*
 * Seeding for Rng and the table search behind WeightedIndex. Every Rng constructor ends in
 * from_seed, which expands one 64-bit seed into the four state words through SplitMix64, so equal
 * seeds give equal streams.
 */
#include "core/rng.h"

#include <algorithm>
#include <cmath>
#include <random>

namespace kestavo {

namespace {

std::uint64_t splitmix64(std::uint64_t& x) {
    std::uint64_t z = (x += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

}  // namespace

Rng Rng::from_seed(std::uint64_t seed) {
    Rng r{};
    std::uint64_t x = seed;
    // Successive SplitMix64 outputs from one running counter fill the words, so no two of them are
    // copies of each other.
    for (auto& w : r.s) w = splitmix64(x);
    return r;
}

Rng Rng::from_fixed_key() { return from_seed(0x6B657374'61766F21ULL); }

Rng Rng::from_os() {
    std::random_device dev;
    const std::uint64_t hi = dev();
    const std::uint64_t lo = dev();
    return from_seed((hi << 32) ^ lo);
}

std::optional<WeightedIndex> WeightedIndex::build(std::span<const double> weights) {
    WeightedIndex w;
    w.cumulative.reserve(weights.size());
    double sum = 0.0;
    for (double x : weights) {
        if (std::isfinite(x) && x > 0.0) sum += x;
        w.cumulative.push_back(sum);
    }
    if (!(sum > 0.0) || !std::isfinite(sum)) return std::nullopt;
    return w;
}

std::size_t WeightedIndex::index_for(double target) const {
    // First running sum strictly above the target: entries of weight 0 are
    // never chosen.
    auto it = std::upper_bound(cumulative.begin(), cumulative.end(), target);
    // Weights 1, 2, 0 give sums 1, 3, 3: a target of 3 passes every sum, and lower_bound of the
    // total lands on index 1, the last entry with weight, not on index 2.
    if (it == cumulative.end()) it = std::lower_bound(cumulative.begin(), cumulative.end(), total());
    return static_cast<std::size_t>(it - cumulative.begin());
}

}  // namespace kestavo
