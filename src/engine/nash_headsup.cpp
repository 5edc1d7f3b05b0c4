/*
 * Solves heads-up push/fold under ICM by fictitious play over the hand classes. A
 * class-against-class table of all-in equities is sampled once on the task pool, each pair from
 * its own seed. Range sums then turn one side's frequency vector into per-class values of jamming
 * or calling. headsup_outcomes first prices the four results in prize money; each iteration takes
 * best responses to the averages, moves the averages by 1/t, and measures their exploitability
 * from the values it will reuse next. The table is kept in a mutex-guarded static and built again
 * only after a stopped build.
 */
#include "engine/nash_headsup.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <limits>
#include <memory>
#include <mutex>

#include "core/pool.h"
#include "core/rng.h"
#include "engine/evaluator.h"
#include "engine/icm.h"

namespace kestavo {

namespace {

// Frequencies summing to at most this count as no play at all, and a per-class call share at or
// below it counts as never called.
constexpr double kNoCall = 1e-9;

// Card index i is card_of(i / 4, i % 4), so a sampler can draw plain indices from 0 to 51 and OR
// their evaluator bits straight into a board.
constexpr auto kIndexSuitRanks = [] {
    std::array<std::uint64_t, 52> bits{};
    for (unsigned i = 0; i < 52; ++i) bits[i] = suit_rank_bit(card_of(i / 4, i % 4));
    return bits;
}();

std::uint64_t hand_suit_ranks(Hand h) { return suit_rank_bit(h.first) | suit_rank_bit(h.second); }

// mask holds card-index bits for clash tests; suit_ranks holds the evaluator's bits for the same
// two cards.
struct LiveCombo {
    std::uint64_t mask;
    std::uint64_t suit_ranks;
};

// One pair: every showdown deals a fresh board beside both hands, the live
// combos taking their turns, each the same number of times: as good as that
// many independent draws of a combo and a board, without the spread of
// uneven combo draws.
double pair_equity(Hand hero, std::span<const LiveCombo> live, std::uint64_t samples, Rng& rng) {
    // Precondition: live is non-empty (the caller skips empty cells), and samples should be a
    // multiple of its size so every combo gets the same number of turns.
    const std::uint64_t hero_mask = combo_mask(hero);
    const std::uint64_t hero_bits = hand_suit_ranks(hero);
    double score = 0;
    std::size_t next = 0;
    for (std::uint64_t i = 0; i < samples; ++i) {
        const LiveCombo& c = live[next];
        // Round-robin over the live combos, wrapping to 0 after the last one.
        next = next + 1 == live.size() ? 0 : next + 1;
        std::uint64_t used = hero_mask | c.mask, board = 0;
        for (int k = 0; k < 5; ++k) {
            std::uint64_t idx;
            // Rejection sampling: at most eight cards are taken before the fifth draw, so at least
            // 44 remain free and the loop ends quickly.
            do idx = rng.below(52);
            while (used & (std::uint64_t{1} << idx));
            used |= std::uint64_t{1} << idx;
            board |= kIndexSuitRanks[idx];
        }
        const HandValue mine = evaluate_suit_ranks(board | hero_bits);
        const HandValue theirs = evaluate_suit_ranks(board | c.suit_ranks);
        score += mine > theirs ? 1.0 : (mine == theirs ? 0.5 : 0.0);
    }
    return score / static_cast<double>(samples);
}

// The cell number plus one keeps cell (0, 0) from leaving the seed unchanged; for example x = 1, y
// = 2 gives 1 * 169 + 2 + 1 = 172. Each cell thus has its own stream whatever thread runs it.
std::uint64_t pair_seed(std::uint64_t seed, std::size_t x, std::size_t y) {
    return seed ^ (static_cast<std::uint64_t>(x * kClassCount + y + 1) * 0x9E37'79B9'7F4A'7C15ULL);
}

// A class plays when its average is at least 0.5, so a class still exactly at the 0.5 start counts
// as playing.
bool plays(double freq) { return freq >= 0.5; }

}  // namespace

Hand class_representative(const HandClass& cls) {
    const auto combos = class_combos(cls);
    return *std::min_element(combos.begin(), combos.end(),
                             [](Hand a, Hand b) { return combo_index(a) < combo_index(b); });
}

std::optional<HeadsUpEquityTable> build_headsup_equity_table(std::uint64_t seed, std::uint64_t min_samples,
                                                             const std::function<bool()>& stop) {
    HeadsUpEquityTable t;
    const auto classes = grid_classes();
    std::array<std::vector<Hand>, kClassCount> combos;
    for (std::size_t i = 0; i < kClassCount; ++i) {
        combos[i] = class_combos(classes[i]);
        t.representatives[i] = class_representative(classes[i]);
        t.class_combos[i] = static_cast<double>(combos[i].size());
    }
    // 169 * 169 = 28561 cells, all zero until their row's task fills them.
    const std::size_t cells = kClassCount * kClassCount;
    t.live.assign(cells, 0.0);
    t.equity.assign(cells, 0.0);
    t.live_equity.assign(cells, 0.0);
    // At least one sample, so the turns below are never zero and pair_equity never divides by
    // zero.
    const std::uint64_t samples = std::max<std::uint64_t>(min_samples, 1);

    // One task per row; each row is written by its task alone.
    std::atomic<bool> stopped{false};
    parallel_for(kClassCount, [&](std::size_t x) {
        // Once any task sees a stop, the remaining rows return at once; the partly filled table is
        // dropped below.
        if (stopped.load(std::memory_order_relaxed) || (stop && stop())) {
            stopped.store(true, std::memory_order_relaxed);
            return;
        }
        const Hand hero = t.representatives[x];
        const std::uint64_t hero_mask = combo_mask(hero);
        std::vector<LiveCombo> live;
        for (std::size_t y = 0; y < kClassCount; ++y) {
            live.clear();
            // Only combos sharing no card with the representative stay; AA against AA keeps one of
            // its six combos, the one of the two suits the hero lacks.
            for (Hand h : combos[y]) {
                if (!(combo_mask(h) & hero_mask)) live.push_back({combo_mask(h), hand_suit_ranks(h)});
            }
            const std::size_t cell = x * kClassCount + y;
            t.live[cell] = static_cast<double>(live.size());
            // Such a cell keeps live 0 and equity 0, so it adds nothing to any range sum.
            if (live.empty()) continue;
            Rng rng = Rng::from_seed(pair_seed(seed, x, y));
            // Rounded up to a whole number of turns of the live combos.
            const std::uint64_t turns = (samples + live.size() - 1) / live.size();
            t.equity[cell] = pair_equity(hero, live, turns * live.size(), rng);
            // Precomputed so each range sum needs only two dot products per row.
            t.live_equity[cell] = t.live[cell] * t.equity[cell];
        }
    });
    if (stopped.load()) return std::nullopt;
    return t;
}

// The lock is held for the whole build, so concurrent callers wait rather than building twice. A
// waiting caller then retries with its own stop if the first build was stopped.
const HeadsUpEquityTable* headsup_equity_table(const std::function<bool()>& stop) {
    // Built under the lock by the first caller; a build that failed or was
    // stopped leaves it absent for the next caller to try again.
    static std::mutex m;
    static std::unique_ptr<const HeadsUpEquityTable> table;
    std::lock_guard lock(m);
    if (!table) {
        std::optional<HeadsUpEquityTable> built =
            build_headsup_equity_table(kHeadsUpTableSeed, kHeadsUpTableSamples, stop);
        if (!built) return nullptr;
        table = std::make_unique<const HeadsUpEquityTable>(std::move(*built));
    }
    return table.get();
}

HeadsUpOutcomes headsup_outcomes(double sb_stack, double bb_stack, double sb_blind, double bb_blind,
                                 std::span<const double> payouts) {
    const double s = sb_stack, b = bb_stack;
    // a is the amount at risk, the smaller stack; fmin yields the other operand when one is NaN.
    const double a = std::fmin(s, b);
    auto values = [&](double sb, double bb) {
        const double stacks[2] = {sb, bb};
        return icm_equities(stacks, payouts);
    };
    HeadsUpOutcomes o;
    // SB folds and loses its posted small blind to BB.
    o.sb_fold = values(s - sb_blind, b + sb_blind)[0];
    // One ICM evaluation gives both SB's steal value and BB's value of folding to the jam.
    const auto steal = values(s + bb_blind, b - bb_blind);
    o.sb_steal = steal[0];
    o.bb_fold = steal[1];
    const auto win = values(s + a, b - a);
    o.sb_win = win[0];
    o.bb_lose = win[1];
    // SB's stack after losing is clamped at 0; fmax also turns a NaN difference into 0.
    const auto lose = values(std::fmax(s - a, 0.0), b + a);
    o.sb_lose = lose[0];
    o.bb_win = lose[1];
    return o;
}

namespace {

// Per class x: the live combos of the other side's range (frequency-weighted)
// and their equity-weighted sum.
void range_sums(const HeadsUpEquityTable& table, std::span<const double> freq, std::array<double, kClassCount>& live,
                std::array<double, kClassCount>& live_equity) {
    // Row x of the table dotted with the frequencies: w is the frequency-weighted count of live
    // combos and n its equity-weighted sum, so n / w is x's average equity against the range.
    for (std::size_t x = 0; x < kClassCount; ++x) {
        const double* c = &table.live[x * kClassCount];
        const double* ce = &table.live_equity[x * kClassCount];
        double w = 0, n = 0;
        for (std::size_t y = 0; y < kClassCount; ++y) {
            w += freq[y] * c[y];
            n += freq[y] * ce[y];
        }
        live[x] = w;
        live_equity[x] = n;
    }
}

double sum_of(std::span<const double> freq) {
    double t = 0;
    for (double f : freq) t += f;
    return t;
}

}  // namespace

std::array<double, kClassCount> headsup_jam_values(const HeadsUpEquityTable& table, const HeadsUpOutcomes& o,
                                                   std::span<const double> call_freq) {
    std::array<double, kClassCount> values;
    // With no call anywhere, every class simply steals the blind.
    if (sum_of(call_freq) <= kNoCall) {
        values.fill(o.sb_steal);
        return values;
    }
    std::array<double, kClassCount> w, n;
    range_sums(table, call_freq, w, n);
    for (std::size_t x = 0; x < kClassCount; ++x) {
        // For example, if BB calls only AA and the hero holds KK, all six AA combos are live and p
        // = 6 / 1225, about 0.0049.
        const double p = std::clamp(w[x] / kCombosBesideAHand, 0.0, 1.0);
        // Also keeps the division below away from a w at or near zero.
        if (p <= kNoCall) {
            values[x] = o.sb_steal;
            continue;
        }
        const double e = n[x] / w[x];
        // Written so that equal win and loss values give exactly that value:
        // a tie with folding must stay a tie.
        values[x] = (1.0 - p) * o.sb_steal + p * (o.sb_lose + e * (o.sb_win - o.sb_lose));
    }
    return values;
}

namespace {

// BB's call values, and per class the jamming combos left beside it.
void call_values_and_live(const HeadsUpEquityTable& table, const HeadsUpOutcomes& o, std::span<const double> jam_freq,
                          std::array<double, kClassCount>& values, std::array<double, kClassCount>& live) {
    // NaN values make every comparison false, so no class counts as a call when nothing is jammed.
    std::array<double, kClassCount> n;
    range_sums(table, jam_freq, live, n);
    if (sum_of(jam_freq) <= kNoCall) {
        values.fill(std::numeric_limits<double>::quiet_NaN());
        return;
    }
    for (std::size_t x = 0; x < kClassCount; ++x) {
        // With no jamming combo left beside x, the equity is 0 and the value is just Bl.
        const double e = live[x] > 0 ? n[x] / live[x] : 0.0;
        values[x] = o.bb_lose + e * (o.bb_win - o.bb_lose);
    }
}

}  // namespace

std::array<double, kClassCount> headsup_call_values(const HeadsUpEquityTable& table, const HeadsUpOutcomes& o,
                                                    std::span<const double> jam_freq) {
    std::array<double, kClassCount> values, live;
    call_values_and_live(table, o, jam_freq, values, live);
    return values;
}

namespace {

// The exploitability from values already computed against the frequencies.
double exploitability_of(const HeadsUpEquityTable& table, const HeadsUpOutcomes& o, std::span<const double> jam_freq,
                         std::span<const double> call_freq, const std::array<double, kClassCount>& jam_values,
                         const std::array<double, kClassCount>& call_values, const std::array<double, kClassCount>& jam_live) {
    // Without any jam, the call values are NaN and BB's part is skipped entirely.
    const bool any_jam = sum_of(jam_freq) > kNoCall;
    double x_sum = 0;
    for (std::size_t x = 0; x < kClassCount; ++x) {
        // Each class is weighted by its share of all 1326 combos.
        const double w = table.class_combos[x] / static_cast<double>(kComboCount);
        const double jam_gain = jam_values[x] - o.sb_fold;
        // The weight goes on the action worse than the best response: with jam_gain +0.02 and
        // jam_freq 0.7, the loss is 0.3 * 0.02 = 0.006 before the class weight.
        const double sb_worse = jam_gain >= 0 ? 1.0 - jam_freq[x] : jam_freq[x];
        x_sum += w * sb_worse * std::fabs(jam_gain);
        if (!any_jam) continue;
        // BB only faces a decision when SB jams, so its part is scaled by q, the share of combos
        // beside x that SB jams.
        const double q = jam_live[x] / kCombosBesideAHand;
        if (q <= 0) continue;
        const double call_gain = call_values[x] - o.bb_fold;
        const double bb_worse = call_gain >= 0 ? 1.0 - call_freq[x] : call_freq[x];
        x_sum += w * q * bb_worse * std::fabs(call_gain);
    }
    return x_sum;
}

}  // namespace

double headsup_exploitability(const HeadsUpEquityTable& table, const HeadsUpOutcomes& o,
                              std::span<const double> jam_freq, std::span<const double> call_freq) {
    std::array<double, kClassCount> call_values, jam_live;
    call_values_and_live(table, o, jam_freq, call_values, jam_live);
    return exploitability_of(table, o, jam_freq, call_freq, headsup_jam_values(table, o, call_freq), call_values,
                             jam_live);
}

NashHeadsUpResult solve_nash_headsup(const HeadsUpEquityTable& table, double sb_stack, double bb_stack,
                                     double sb_blind, double bb_blind, std::span<const double> payouts,
                                     const std::function<bool()>& stop) {
    const HeadsUpOutcomes o = headsup_outcomes(sb_stack, bb_stack, sb_blind, bb_blind, payouts);
    // The tolerance follows the prize scale of the payouts: a share of the larger of SB's all-in
    // swing and its steal-over-fold swing.
    const double target =
        kHeadsUpTargetShare * std::fmax(o.sb_win - o.sb_lose, o.sb_steal - o.sb_fold);

    std::array<double, kClassCount> jam, call;
    jam.fill(0.5);
    call.fill(0.5);
    // Values against the averages at the start of the next iteration, which
    // are also what the exploitability of the averages is made of.
    auto jam_values = headsup_jam_values(table, o, call);
    std::array<double, kClassCount> call_values, jam_live;
    call_values_and_live(table, o, jam, call_values, jam_live);

    NashHeadsUpResult result;
    std::uint64_t t = 1;
    for (;; ++t) {
        // Taken from the averages at the start of the iteration; with no jam, BB's response is to
        // fold everywhere.
        const bool any_jam = sum_of(jam) > kNoCall;
        const double td = static_cast<double>(t);
        const double keep = static_cast<double>(t - 1);
        for (std::size_t x = 0; x < kClassCount; ++x) {
            // Ties go to jamming here and to calling below.
            const double jam_response = o.sb_fold <= jam_values[x] ? 1.0 : 0.0;
            const double call_response = any_jam && call_values[x] >= o.bb_fold ? 1.0 : 0.0;
            // Weights (t - 1) / t and 1 / t: at t = 1 keep is 0, so the 0.5 start is replaced by
            // the first best responses; at t = 2 each average lands halfway.
            jam[x] = jam[x] * keep / td + jam_response / td;
            call[x] = call[x] * keep / td + call_response / td;
        }
        jam_values = headsup_jam_values(table, o, call);
        call_values_and_live(table, o, jam, call_values, jam_live);
        // The first four iterations are never tested.
        if (t >= 5) {
            const double x = exploitability_of(table, o, jam, call, jam_values, call_values, jam_live);
            if (x <= target) {
                result.converged = true;
                break;
            }
        }
        if (t == kHeadsUpMaxIterations) break;
        // The stop is asked only every 256 iterations and leaves converged false.
        if (stop && t % 256 == 0 && stop()) break;
    }
    // t counts the iterations done, including the one that broke the loop.
    result.iterations = t;
    const auto classes = grid_classes();
    for (std::size_t x = 0; x < kClassCount; ++x) {
        result.sb_jam.emplace(classes[x], plays(jam[x]));
        result.bb_call.emplace(classes[x], plays(call[x]));
    }
    return result;
}

NashHeadsUpResult solve_nash_headsup(double sb_stack, double bb_stack, double sb_blind, double bb_blind,
                                     std::span<const double> payouts, const std::function<bool()>& stop) {
    const HeadsUpEquityTable* table = headsup_equity_table(stop);
    // A stopped table build returns an empty result: no classes, zero iterations, not converged.
    if (!table) return {};
    return solve_nash_headsup(*table, sb_stack, bb_stack, sb_blind, bb_blind, payouts, stop);
}

}  // namespace kestavo
