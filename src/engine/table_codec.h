// How the walks read and write the regret and strategy-sum tables of a
// decision node in each table width: the strategy rows (regret matching or
// average), the CFR+ update and the strategy sums alone. Internal to the
// engine (walk.cpp).
//
// Rows are action-major: action j of combo i at dt.offset + j * n + i.
#pragma once

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "engine/solver.h"

namespace kestavo::detail {

// ---- 16-bit runs ------------------------------------------------------------
//
// A run of n non-negative values is stored as 16-bit multiples q of a power of
// two s, the smallest with max <= 65535 s, so the largest value keeps at least
// 15 significant bits. A value between two multiples is rounded up with
// probability equal to its distance from the lower one: on average a stored
// value is exactly the value, so sums built over thousands of iterations do
// not drift (rounding to nearest would drop every increment below half a
// step). A value that is already a multiple of an unchanged scale is stored
// exactly as it was. The random draws come from a hash of the entry's place
// and of the iteration, so results do not depend on threads or scheduling.

// Below this scale a run is all zeros for every purpose.
inline constexpr int kMinScaleExponent = -100;
inline constexpr int kMaxScaleExponent = 100;

// 2^e for the exponents of the runs, straight from the bits.
inline float run_scale(int e) { return std::bit_cast<float>(static_cast<std::uint32_t>(e + 127) << 23); }

// The exponent of the smallest power of two s with max <= 65535 s.
inline std::int8_t run_exponent(float max) {
    if (!(max > 0)) return kMinScaleExponent;
    // 65535 < 2^16: from the exponent of max, then settled on the exact
    // comparisons (65535 x 2^k is exact).
    const int m = static_cast<int>((std::bit_cast<std::uint32_t>(max) >> 23) & 0xff) - 127;
    int e = std::clamp(m - 15, kMinScaleExponent, kMaxScaleExponent);
    while (e < kMaxScaleExponent && max > 65535.0f * run_scale(e)) ++e;
    while (e > kMinScaleExponent && max <= 65535.0f * run_scale(e - 1)) --e;
    return static_cast<std::int8_t>(e);
}

inline std::uint32_t mix32(std::uint32_t x) {
    x ^= x >> 16;
    x *= 0x7feb352dU;
    x ^= x >> 15;
    x *= 0x846ca68bU;
    x ^= x >> 16;
    return x;
}

// Stores x[0..n) (each >= 0, finite or +inf) and returns the run's scale
// exponent.
// `key` is the place of x[0] among all entries, `seed` the draw of this write:
// entry k of the table draws frac(seed / 2^32 + k x golden ratio), a sequence
// that is spread evenly along a run and, with a seed drawn afresh at every
// write, uniform for each entry over the iterations.
inline std::int8_t encode_run(const float* __restrict x, std::size_t n, std::uint16_t* __restrict q,
                              std::uint64_t key, std::uint32_t seed) {
    // The largest value, on the bits: non-negative floats order as integers.
    std::uint32_t max_bits = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const auto b = std::bit_cast<std::uint32_t>(x[i]);
        max_bits = b > max_bits ? b : max_bits;
    }
    const std::int8_t exponent = run_exponent(std::bit_cast<float>(max_bits));
    const float inv = run_scale(-exponent);  // exact
    const std::uint32_t start = seed + static_cast<std::uint32_t>(key) * 0x9E3779B9U;
    for (std::size_t i = 0; i < n; ++i) {
        float y = x[i] * inv;
        y = y < 65535.0f ? y : 65535.0f;
        const float whole = std::floor(y);
        const float frac = y - whole;  // exact
        const std::uint32_t h = start + static_cast<std::uint32_t>(i) * 0x9E3779B9U;
        const float draw = static_cast<float>(h >> 8) * 0x1p-24f;  // [0, 1)
        q[i] = static_cast<std::uint16_t>(static_cast<std::int32_t>(whole) + (draw < frac ? 1 : 0));
    }
    return exponent;
}

// Whether some weight is not +0: a NaN or a negative one counts (the sums
// must then take it as they always did).
template <class T>
bool any_positive(const T* __restrict x, std::size_t n) {
    using Bits = std::conditional_t<sizeof(T) == 8, std::uint64_t, std::uint32_t>;
    Bits any = 0;
    for (std::size_t i = 0; i < n; ++i) any |= std::bit_cast<Bits>(x[i]);
    return any != 0;
}

// Linear averaging: iteration t adds reach x t to the strategy sums (reach
// alone without CFR+).
template <class T>
[[gnu::always_inline]] inline void sum_weights(const T* __restrict reach, std::size_t n, T t, bool plus,
                                               T* __restrict weight) {
    for (std::size_t i = 0; i < n; ++i) weight[i] = plus ? reach[i] * t : reach[i];
}

// sums += weight x sigma over a node's A rows of n; a node the player never
// gets to this iteration keeps its sums as they are (adding 0 changes nothing).
template <class T>
[[gnu::always_inline]] inline void add_weighted_rows(T* sums, std::size_t n, std::size_t A, const T* sigma,
                                                     const T* __restrict weight) {
    if (!any_positive(weight, n)) return;
    for (std::size_t j = 0; j < A; ++j) {
        T* __restrict sj = sums + j * n;
        const T* __restrict pj = sigma + j * n;
        for (std::size_t i = 0; i < n; ++i) sj[i] = sj[i] + weight[i] * pj[i];
    }
}

// Asks for the cache lines of entries [begin, end) of a table.
template <class T>
void prefetch_entries(const T* table, std::size_t begin, std::size_t end, bool write) {
    const auto* p = reinterpret_cast<const char*>(table + begin);
    const auto* e = reinterpret_cast<const char*>(table + end);
    if (write)
        for (; p < e; p += 64) __builtin_prefetch(p, 1, 3);
    else
        for (; p < e; p += 64) __builtin_prefetch(p, 0, 3);
}

// ---- 64-bit tables ----------------------------------------------------------

struct WideCodec {
    using Value = double;
    double* regrets;
    double* sums;
    double* cache;  // current strategies, kept by CFR walks

    WideCodec(Solver& s, bool cfr)
        : regrets(s.regrets64.data()), sums(s.strategy_sums64.data()),
          cache(cfr ? s.current_strategy.data() : nullptr) {}

    const double* current_rows(const DecisionTables& dt) const { return cache ? cache + dt.offset : nullptr; }

    // A CFR walk reads the current strategies and writes the regrets.
    void prefetch_regrets(std::size_t begin, std::size_t end) const {
        prefetch_entries(cache, begin, end, true);
        prefetch_entries(regrets, begin, end, true);
    }
    void prefetch_sums(std::size_t begin, std::size_t end) const { prefetch_entries(sums, begin, end, true); }

    // Rows are normalised sums: positive entries only (a NaN counts as 0) for
    // regrets, all of them for strategy sums; a combo whose total is not above
    // 0 plays uniformly.
    static void normalise_rows(const double* __restrict table, std::size_t n, std::size_t A, bool positive_only,
                               double* __restrict sigma, double* __restrict total) {
        const double uniform = 1.0 / static_cast<double>(A);
        std::fill(total, total + n, 0.0);
        for (std::size_t j = 0; j < A; ++j) {
            const double* __restrict col = table + j * n;
            double* __restrict sj = sigma + j * n;
            for (std::size_t i = 0; i < n; ++i) {
                double x = col[i];
                if (positive_only) x = x > 0 ? x : 0.0;
                sj[i] = x;
                total[i] += x;
            }
        }
        // Written without a branch around the division so that it runs on
        // whole vectors.
        for (std::size_t j = 0; j < A; ++j) {
            double* __restrict sj = sigma + j * n;
            for (std::size_t i = 0; i < n; ++i) {
                const bool positive = total[i] > 0;
                const double q = sj[i] / (positive ? total[i] : 1.0);
                sj[i] = positive ? q : uniform;
            }
        }
    }

    void regret_matching(const DecisionTables& dt, std::size_t n, double* sigma, double* scratch) const {
        normalise_rows(regrets + dt.offset, n, dt.action_count, true, sigma, scratch);
    }
    void average(const DecisionTables& dt, std::size_t n, double* sigma, double* scratch) const {
        normalise_rows(sums + dt.offset, n, dt.action_count, false, sigma, scratch);
    }

    void update(const DecisionTables& dt, std::size_t n, double* const* values, const double* __restrict out,
                const double* sigma, const double* __restrict reach, double t, bool plus, double* scratch) const {
        double* __restrict weight = scratch;
        sum_weights(reach, n, t, plus, weight);
        for (std::size_t j = 0; j < dt.action_count; ++j) {
            double* __restrict rj = regrets + dt.offset + j * n;
            const double* __restrict vj = values[j];
            for (std::size_t i = 0; i < n; ++i) {
                double next = (vj[i] + rj[i]) - out[i];
                if (plus) next = next > 0 ? next : 0.0;  // regret matching+: floored, NaN to 0
                rj[i] = next;
            }
        }
        add_weighted(dt, n, sigma, weight);
        // The rows just used are done with: keep the next current strategy.
        if (cache) normalise_rows(regrets + dt.offset, n, dt.action_count, true, cache + dt.offset, scratch);
    }

    void add_sums(const DecisionTables& dt, std::size_t n, const double* sigma, const double* __restrict reach,
                  double t, bool plus, double* scratch) const {
        double* __restrict weight = scratch;
        sum_weights(reach, n, t, plus, weight);
        add_weighted(dt, n, sigma, weight);
    }

    void add_weighted(const DecisionTables& dt, std::size_t n, const double* sigma,
                      const double* __restrict weight) const {
        add_weighted_rows(sums + dt.offset, n, dt.action_count, sigma, weight);
    }
};

// ---- 32-bit values: rows from any stored form --------------------------------

// sigma[j][i] = x_j[i] / sum_j x_j[i] (x = load(j, i), floored at 0 for
// regrets, a NaN counting as 0), uniform where the sum is not above 0.
template <class Load>
void normalise_float_rows(Load&& load, std::size_t n, std::size_t A, bool positive_only, float* __restrict sigma,
                          float* __restrict total) {
    const float uniform = 1.0f / static_cast<float>(A);
    std::fill(total, total + n, 0.0f);
    for (std::size_t j = 0; j < A; ++j) {
        float* __restrict sj = sigma + j * n;
        for (std::size_t i = 0; i < n; ++i) {
            float x = load(j, i);
            if (positive_only) x = x > 0 ? x : 0.0f;
            sj[i] = x;
            total[i] += x;
        }
    }
    for (std::size_t i = 0; i < n; ++i) total[i] = total[i] > 0 ? 1.0f / total[i] : 0.0f;
    for (std::size_t j = 0; j < A; ++j) {
        float* __restrict sj = sigma + j * n;
        for (std::size_t i = 0; i < n; ++i) sj[i] = total[i] > 0 ? sj[i] * total[i] : uniform;
    }
}

struct NarrowCodec {
    using Value = float;
    float* regrets;
    float* sums;

    explicit NarrowCodec(Solver& s) : regrets(s.regrets32.data()), sums(s.strategy_sums32.data()) {}

    const float* current_rows(const DecisionTables&) const { return nullptr; }

    void prefetch_regrets(std::size_t begin, std::size_t end) const { prefetch_entries(regrets, begin, end, true); }
    void prefetch_sums(std::size_t begin, std::size_t end) const { prefetch_entries(sums, begin, end, true); }

    void regret_matching(const DecisionTables& dt, std::size_t n, float* sigma, float* scratch) const {
        const float* __restrict t = regrets + dt.offset;
        normalise_float_rows([&](std::size_t j, std::size_t i) { return t[j * n + i]; }, n, dt.action_count, true,
                             sigma, scratch);
    }
    void average(const DecisionTables& dt, std::size_t n, float* sigma, float* scratch) const {
        const float* __restrict t = sums + dt.offset;
        normalise_float_rows([&](std::size_t j, std::size_t i) { return t[j * n + i]; }, n, dt.action_count, false,
                             sigma, scratch);
    }

    void update(const DecisionTables& dt, std::size_t n, float* const* values, const float* __restrict out,
                const float* sigma, const float* __restrict reach, float t, bool plus, float* scratch) const {
        float* __restrict weight = scratch;
        sum_weights(reach, n, t, plus, weight);
        for (std::size_t j = 0; j < dt.action_count; ++j) {
            float* __restrict rj = regrets + dt.offset + j * n;
            const float* __restrict vj = values[j];
            for (std::size_t i = 0; i < n; ++i) {
                float next = (vj[i] + rj[i]) - out[i];
                if (plus) next = next > 0 ? next : 0.0f;
                rj[i] = next;
            }
        }
        add_weighted(dt, n, sigma, weight);
    }

    void add_sums(const DecisionTables& dt, std::size_t n, const float* sigma, const float* __restrict reach, float t,
                  bool plus, float* scratch) const {
        float* __restrict weight = scratch;
        sum_weights(reach, n, t, plus, weight);
        add_weighted(dt, n, sigma, weight);
    }

    void add_weighted(const DecisionTables& dt, std::size_t n, const float* sigma,
                      const float* __restrict weight) const {
        add_weighted_rows(sums + dt.offset, n, dt.action_count, sigma, weight);
    }
};

inline constexpr std::size_t kMaxRunActions = 64;

inline void scales_of(const std::int8_t* exponents, std::size_t n, float* out) {
    for (std::size_t j = 0; j < n; ++j) out[j] = run_scale(exponents[j]);
}

struct CompactCodec {
    using Value = float;
    std::uint16_t* regrets;
    std::uint16_t* sums;
    std::int8_t* regret_scales;
    std::int8_t* sum_scales;
    std::uint32_t regret_seed, sum_seed;

    CompactCodec(Solver& s, std::uint8_t player)
        : regrets(s.regrets16.data()), sums(s.strategy_sums16.data()), regret_scales(s.regret_scales.data()),
          sum_scales(s.sum_scales.data()) {
        const auto t = static_cast<std::uint32_t>(s.iteration) * 4u + player * 2u;
        regret_seed = mix32(t ^ 0x5bd1e995U);
        sum_seed = mix32((t + 1u) ^ 0x5bd1e995U);
    }

    const float* current_rows(const DecisionTables&) const { return nullptr; }

    void prefetch_regrets(std::size_t begin, std::size_t end) const { prefetch_entries(regrets, begin, end, true); }
    void prefetch_sums(std::size_t begin, std::size_t end) const { prefetch_entries(sums, begin, end, true); }

    void regret_matching(const DecisionTables& dt, std::size_t n, float* sigma, float* scratch) const {
        const std::uint16_t* __restrict t = regrets + dt.offset;
        float scale[kMaxRunActions];
        scales_of(regret_scales + dt.row, dt.action_count, scale);
        normalise_float_rows([&](std::size_t j, std::size_t i) { return static_cast<float>(t[j * n + i]) * scale[j]; },
                             n, dt.action_count, true, sigma, scratch);
    }
    void average(const DecisionTables& dt, std::size_t n, float* sigma, float* scratch) const {
        const std::uint16_t* __restrict t = sums + dt.offset;
        float scale[kMaxRunActions];
        scales_of(sum_scales + dt.row, dt.action_count, scale);
        normalise_float_rows([&](std::size_t j, std::size_t i) { return static_cast<float>(t[j * n + i]) * scale[j]; },
                             n, dt.action_count, false, sigma, scratch);
    }

    // scratch: 2 x n floats (weights, then the run being written).
    void update(const DecisionTables& dt, std::size_t n, float* const* values, const float* __restrict out,
                const float* sigma, const float* __restrict reach, float t, bool plus, float* scratch) const {
        float* __restrict weight = scratch;
        float* __restrict run = scratch + ((n + 15) / 16 * 16);
        sum_weights(reach, n, t, plus, weight);
        for (std::size_t j = 0; j < dt.action_count; ++j) {
            const std::size_t at = dt.offset + j * n;
            std::uint16_t* __restrict rj = regrets + at;
            const float rs = run_scale(regret_scales[dt.row + j]);
            const float* __restrict vj = values[j];
            for (std::size_t i = 0; i < n; ++i) {
                float next = (vj[i] + static_cast<float>(rj[i]) * rs) - out[i];
                run[i] = next > 0 ? next : 0.0f;  // always floored: only CFR+ regrets are stored
            }
            regret_scales[dt.row + j] = encode_run(run, n, rj, at, regret_seed);
        }
        add_sums_with(dt, n, sigma, weight, run);
    }

    void add_sums(const DecisionTables& dt, std::size_t n, const float* sigma, const float* __restrict reach, float t,
                  bool plus, float* scratch) const {
        float* __restrict weight = scratch;
        float* __restrict run = scratch + ((n + 15) / 16 * 16);
        sum_weights(reach, n, t, plus, weight);
        add_sums_with(dt, n, sigma, weight, run);
    }

private:
    void add_sums_with(const DecisionTables& dt, std::size_t n, const float* sigma, const float* __restrict weight,
                       float* __restrict run) const {
        if (!any_positive(weight, n)) return;
        for (std::size_t j = 0; j < dt.action_count; ++j) {
            const std::size_t at = dt.offset + j * n;
            std::uint16_t* __restrict sj = sums + at;
            const float ss = run_scale(sum_scales[dt.row + j]);
            const float* __restrict pj = sigma + j * n;
            for (std::size_t i = 0; i < n; ++i) {
                const float x = static_cast<float>(sj[i]) * ss + weight[i] * pj[i];
                run[i] = x > 0 ? x : 0.0f;  // a NaN too
            }
            sum_scales[dt.row + j] = encode_run(run, n, sj, at, sum_seed);
        }
    }
};

}  // namespace kestavo::detail
