#include "engine/icm.h"

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

#include "core/fault.h"

namespace kestavo {

namespace {

using Mask = std::uint32_t;

// binomial[a][b] = C(a, b) for a, b <= 32.
constexpr auto kBinomial = [] {
    std::array<std::array<std::uint64_t, kIcmMaxPlayers + 1>, kIcmMaxPlayers + 1> c{};
    for (std::size_t a = 0; a <= kIcmMaxPlayers; ++a) {
        c[a][0] = 1;
        for (std::size_t b = 1; b <= a; ++b) c[a][b] = c[a - 1][b - 1] + c[a - 1][b];
    }
    return c;
}();

// The recursion awards place k = (players already placed) among the players of
// a set. Once every place from k on pays exactly +0, a set's list is known
// without expanding it: each of its additions is +0 (times a finite share) or,
// when an infinite stack makes a share inf / inf, NaN for every member. So
// only the sets that still have a paid place to award are memoised, in one
// flat array indexed by the set of players already placed (its size, then its
// rank among the sets of that size), and the cost stops growing with the
// player count once the paid places are covered.
class IcmModel {
public:
    IcmModel(std::vector<double> stacks, std::vector<double> payouts, std::size_t paid)
        : n_(stacks.size()), stacks_(std::move(stacks)), payouts_(std::move(payouts)), paid_(paid) {
        full_ = n_ == 32 ? ~Mask{0} : (Mask{1} << n_) - 1;
        for (std::size_t i = 0; i < n_; ++i) {
            if (std::isinf(stacks_[i])) infinite_ |= Mask{1} << i;
        }
        std::uint64_t count = 0;
        for (std::size_t r = 0; r < paid_; ++r) {
            offsets_[r] = count;
            count += kBinomial[n_][r];
        }
        values_.assign(count * n_, 0.0);
        done_.assign(count, 0);
    }

    // The list of a set from which fewer than `paid` players have been placed.
    const double* set_values(Mask set) {
        const Mask placed = full_ & ~set;
        const std::size_t k = static_cast<std::size_t>(std::popcount(placed));
        const std::uint64_t slot = offsets_[k] + rank(placed);
        double* out = &values_[slot * n_];
        if (done_[slot]) return out;

        const std::size_t m = n_ - k;
        if (m == 1) {
            out[std::countr_zero(set)] = payouts_[k];
        } else {
            double total = 0.0;
            for (Mask s = set; s; s &= s - 1) total += stacks_[std::countr_zero(s)];
            if (total > 0) {
                for (Mask s = set; s; s &= s - 1) {
                    const int i = std::countr_zero(s);
                    const double share = stacks_[i] / total;
                    out[i] += payouts_[k] * share;
                    const Mask sub = set & ~(Mask{1} << i);
                    if (k + 1 < paid_) {
                        const double* sub_values = set_values(sub);
                        for (Mask t = sub; t; t &= t - 1) {
                            const int j = std::countr_zero(t);
                            out[j] += sub_values[j] * share;
                        }
                    } else {
                        // Adding +0 changes nothing (no entry here is ever -0),
                        // so only a NaN has to be spread.
                        const double v = unpaid_value(sub);
                        if (v != 0.0 || std::isnan(share)) {
                            for (Mask t = sub; t; t &= t - 1) out[std::countr_zero(t)] += v * share;
                        }
                    }
                }
            } else {
                // Nobody left has chips: the places left are split equally.
                double rest = 0.0;
                for (std::size_t p = k; p < n_; ++p) rest += payouts_[p];
                for (Mask s = set; s; s &= s - 1) out[std::countr_zero(s)] = rest / static_cast<double>(m);
            }
        }
        done_[slot] = 1;
        return out;
    }

    // The value of every member of a set with no paid place left to award.
    double unpaid_value(Mask set) const {
        return std::popcount(set) >= 2 && (set & infinite_) ? std::numeric_limits<double>::quiet_NaN() : 0.0;
    }

    Mask full() const { return full_; }

private:
    // Rank of a set among the sets of its size (combinatorial number system).
    static std::uint64_t rank(Mask set) {
        std::uint64_t r = 0;
        std::size_t i = 1;
        for (Mask s = set; s; s &= s - 1, ++i) r += kBinomial[static_cast<std::size_t>(std::countr_zero(s))][i];
        return r;
    }

    std::size_t n_;
    std::vector<double> stacks_;
    std::vector<double> payouts_;
    std::size_t paid_;
    Mask full_ = 0;
    Mask infinite_ = 0;
    std::array<std::uint64_t, kIcmMaxPlayers + 1> offsets_{};
    std::vector<double> values_;
    std::vector<std::uint8_t> done_;
};

bool is_positive_zero(double x) { return x == 0.0 && !std::signbit(x); }

}  // namespace

std::vector<double> icm_equities(std::span<const double> stacks, std::span<const double> payouts) {
    const std::size_t n = stacks.size();
    if (n == 0) return {};
    KV_ASSERT(n <= kIcmMaxPlayers, "ICM : {} joueurs, le modèle en accepte au plus {}", n, kIcmMaxPlayers);

    std::vector<double> pay(n, 0.0);
    for (std::size_t i = 0; i < n && i < payouts.size(); ++i) pay[i] = payouts[i];
    std::size_t paid = 0;
    for (std::size_t i = 0; i < n; ++i) {
        if (!is_positive_zero(pay[i])) paid = i + 1;
    }

    std::vector<double> clamped(n);
    for (std::size_t i = 0; i < n; ++i) clamped[i] = stacks[i] > 0 ? stacks[i] : 0.0;

    IcmModel model(std::move(clamped), std::move(pay), paid);
    if (paid == 0) return std::vector<double>(n, model.unpaid_value(model.full()));
    const double* values = model.set_values(model.full());
    return std::vector<double>(values, values + n);
}

}  // namespace kestavo
