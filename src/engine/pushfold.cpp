/*
 * Solves multi-way push/fold for one pusher and several callers by fictitious play under ICM, and
 * exposes the Monte Carlo all-in evaluator it relies on. showdown draws opponent combos by weight
 * and boards, splits the side pots from side_pots, and averages each player's collected chips.
 * Each iteration turns class frequencies into ranges, values each caller's call and each (class,
 * caller subset) of the pusher's jam by ICM over the stacks after the showdown, runs these as
 * numbered tasks in batches on the task pool, and folds the results in task order. Both averages
 * then move by 1/u; play ends after eight iterations, on a change under 0.01 from the fifth on, or
 * when stop asks.
 */
#include "engine/pushfold.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>

#include "core/fault.h"
#include "core/pool.h"
#include "core/rng.h"
#include "engine/evaluator.h"
#include "engine/icm.h"

namespace kestavo {

namespace {

// Every showdown restarts from this seed, so an all-in evaluation depends on
// its arguments only, whichever thread runs it and in whatever order.
constexpr std::uint64_t kShowdownSeed = 0xA111'F01D'5EED'0001ULL;

// Amounts within this of each other are one level; an amount at or below it means the player put
// nothing in.
constexpr double kAmountEpsilon = 1e-9;

constexpr auto kIndexSuitRanks = [] {
    std::array<std::uint64_t, 52> bits{};
    for (unsigned i = 0; i < 52; ++i) bits[i] = suit_rank_bit(card_of(i / 4, i % 4));
    return bits;
}();

// The combos of a range with a weight above 0, by ascending combo index.
struct RangeCombo {
    std::uint64_t mask;        // card-index bits
    std::uint64_t suit_ranks;  // evaluator bits
    double weight;
};

// Weights are floats; a combo at zero or below is left out of the range.
std::vector<RangeCombo> range_combos(const RangeWeights& weights) {
    std::vector<RangeCombo> out;
    for_each_combo([&](ComboIndex i, Hand h) {
        if (weights[i] > 0.0f) {
            out.push_back({combo_mask(h), suit_rank_bit(h.first) | suit_rank_bit(h.second),
                           static_cast<double>(weights[i])});
        }
    });
    return out;
}

// One opponent's combos that avoid the hero's cards, with running weight sums.
struct LiveRange {
    // Pointers into a range's combo vector, which must outlive this LiveRange; cumulative[i] is
    // the weight sum through combo i.
    std::vector<const RangeCombo*> combos;
    std::vector<double> cumulative;
    double total = 0;

    const RangeCombo& draw(Rng& rng) const {
        // For example, weights 1, 2, 1 give running sums 1, 3, 4; a target of 2.5 finds 3, the
        // second combo.
        const double target = rng.next_f64() * total;
        // The first running sum above the target; a draw rounded up to the
        // total takes the last combo.
        const auto it = std::upper_bound(cumulative.begin(), cumulative.end(), target);
        const auto i = static_cast<std::size_t>(it - cumulative.begin());
        return *combos[i < combos.size() ? i : combos.size() - 1];
    }
};

// One side pot: its chips and the players who put them in.
struct Layer {
    double chips;
    std::vector<std::size_t> contributors;
};

// Example: amounts {10, 4, 10} with dead money 1 give levels 4 and 10; the first layer holds all
// three players with 3 * 4 + 1 = 13 chips, and the second holds players 0 and 2 with 2 * 6 = 12.
std::vector<Layer> side_pots(std::span<const double> amounts, double dead_money) {
    std::vector<double> sorted;
    for (double a : amounts) {
        if (a > kAmountEpsilon) sorted.push_back(a);
    }
    std::sort(sorted.begin(), sorted.end());
    std::vector<double> levels;
    for (double a : sorted) {
        // Amounts within the epsilon of the previous level merge into it.
        if (levels.empty() || !(a - levels.back() <= kAmountEpsilon)) levels.push_back(a);
    }
    std::vector<Layer> layers;
    double prev = 0;
    for (double level : levels) {
        Layer layer{0, {}};
        for (std::size_t p = 0; p < amounts.size(); ++p) {
            if (amounts[p] >= level - kAmountEpsilon) layer.contributors.push_back(p);
        }
        layer.chips = static_cast<double>(layer.contributors.size()) * (level - prev);
        // Dead money goes only into the lowest layer, which every player who put chips in
        // contributes to.
        if (layers.empty()) layer.chips += dead_money;
        layers.push_back(std::move(layer));
        prev = level;
    }
    return layers;
}

AllinEquity showdown(Hand hero, std::span<const std::vector<RangeCombo>* const> opponents, double hero_amount,
                     std::span<const double> opponent_amounts, double dead_money) {
    const std::size_t n = opponents.size();
    AllinEquity none{std::vector<double>(n + 1, 0.0), 0};
    // Mismatched counts give all-zero winnings with valid 0.
    if (opponent_amounts.size() != n) return none;

    std::vector<double> amounts(n + 1);
    amounts[0] = hero_amount;
    std::copy(opponent_amounts.begin(), opponent_amounts.end(), amounts.begin() + 1);

    const std::uint64_t hero_mask = combo_mask(hero);
    std::vector<LiveRange> live(n);
    for (std::size_t k = 0; k < n; ++k) {
        double sum = 0;
        for (const RangeCombo& c : *opponents[k]) {
            if (c.mask & hero_mask) continue;
            sum += c.weight;
            live[k].combos.push_back(&c);
            live[k].cumulative.push_back(sum);
        }
        // An opponent whose whole range clashes with the hero's cards makes the evaluation
        // impossible.
        if (live[k].combos.empty()) return none;
        live[k].total = sum;
    }

    const std::vector<Layer> layers = side_pots(amounts, dead_money);
    std::vector<std::uint64_t> hole(n + 1);
    hole[0] = suit_rank_bit(hero.first) | suit_rank_bit(hero.second);
    std::vector<HandValue> values(n + 1);
    std::vector<double> collected(n + 1), totals(n + 1, 0.0);
    std::uint64_t valid = 0;

    auto rng = Rng::from_seed(kShowdownSeed);
    for (std::uint64_t trial = 0; trial < kAllinTrials; ++trial) {
        std::uint64_t used = hero_mask;
        bool clash = false;
        for (std::size_t k = 0; k < n; ++k) {
            const RangeCombo& c = live[k].draw(rng);
            // A clash with earlier opponents rejects the whole trial rather than redrawing, so
            // valid counts only deals with disjoint hands.
            if (c.mask & used) {
                clash = true;
                break;
            }
            used |= c.mask;
            hole[k + 1] = c.suit_ranks;
        }
        if (clash) continue;
        // Skips deals that leave too few cards for a board.
        if (52 - std::popcount(used) < 5) continue;

        // Five cards each uniform over the cards not yet dealt: the same law as
        // shuffling the rest of the deck and dealing its first five.
        std::uint64_t board = 0;
        for (int i = 0; i < 5; ++i) {
            std::size_t idx;
            do idx = static_cast<std::size_t>(rng.below(52));
            while (used & (std::uint64_t{1} << idx));
            used |= std::uint64_t{1} << idx;
            board |= kIndexSuitRanks[idx];
        }
        for (std::size_t p = 0; p <= n; ++p) values[p] = evaluate_suit_ranks(board | hole[p]);

        std::fill(collected.begin(), collected.end(), 0.0);
        for (const Layer& layer : layers) {
            HandValue best = 0;
            std::size_t winners = 0;
            for (std::size_t p : layer.contributors) {
                // Only the layer's contributors compete for it; the first contributor seeds best.
                if (winners == 0 || values[p] > best) {
                    best = values[p];
                    winners = 1;
                } else if (values[p] == best) {
                    ++winners;
                }
            }
            // winners is at least 1, because the player whose amount set the level always
            // contributes to its layer.
            const double share = layer.chips / static_cast<double>(winners);
            for (std::size_t p : layer.contributors) {
                if (values[p] == best) collected[p] += share;
            }
        }
        for (std::size_t p = 0; p <= n; ++p) totals[p] += collected[p];
        ++valid;
    }
    if (valid == 0) return none;
    // Each entry becomes the expected chips collected per valid trial; together they sum to the
    // whole pot.
    for (double& t : totals) t /= static_cast<double>(valid);
    return {std::move(totals), valid};
}

// The class's combo with the lowest combo index.
Hand representative_hand(const HandClass& cls) {
    const auto combos = class_combos(cls);
    return *std::min_element(combos.begin(), combos.end(),
                             [](Hand a, Hand b) { return combo_index(a) < combo_index(b); });
}

// freq is in grid order and must hold one entry per class.
RangeWeights frequencies_to_range(const std::array<HandClass, kClassCount>& classes,
                                  const std::vector<double>& freq) {
    std::unordered_map<HandClass, double> map;
    for (std::size_t i = 0; i < kClassCount; ++i) map.emplace(classes[i], freq[i]);
    return class_weights_to_range(map);
}

// What one task adds: a caller's prize value, or one caller subset's share
// of the pusher's value. Absent when the task adds nothing.
struct Contribution {
    double value = 0;
    bool present = false;
};

// At most 16384 tasks are held in memory at once.
constexpr std::uint64_t kTaskBatch = 1 << 14;

}  // namespace

AllinEquity pushfold_allin_equity(Hand hero, std::span<const RangeWeights> opponents, double hero_amount,
                                  std::span<const double> opponent_amounts, double dead_money) {
    if (opponent_amounts.size() != opponents.size()) return {std::vector<double>(opponents.size() + 1, 0.0), 0};
    std::vector<std::vector<RangeCombo>> combos;
    combos.reserve(opponents.size());
    // The combo vectors stay alive in combos for as long as the pointers passed to showdown.
    for (const auto& r : opponents) combos.push_back(range_combos(r));
    std::vector<const std::vector<RangeCombo>*> ptrs;
    for (const auto& c : combos) ptrs.push_back(&c);
    return showdown(hero, ptrs, hero_amount, opponent_amounts, dead_money);
}

NashMultiwayResult solve_pushfold_multiway(std::span<const double> stacks, std::size_t pusher,
                                           std::span<const std::size_t> callers, double dead_money,
                                           std::span<const double> payouts, const std::function<bool()>& stop) {
    const std::size_t n = stacks.size();
    KV_ASSERT(n <= kIcmMaxPlayers, "Nash multi-way : {} joueurs, le modèle en accepte au plus {}", n,
              kIcmMaxPlayers);
    KV_ASSERT(pusher < n, "Nash multi-way : joueur qui fait tapis hors plage : {} ({} joueurs)", pusher, n);
    KV_ASSERT(callers.size() <= kPushfoldMaxCallers, "Nash multi-way : {} callers, au plus {}", callers.size(),
              kPushfoldMaxCallers);
    for (std::size_t c : callers) {
        KV_ASSERT(c < n, "Nash multi-way : caller hors plage : {} ({} joueurs)", c, n);
        KV_ASSERT(c != pusher, "Nash multi-way : le joueur qui fait tapis ({}) figure aussi parmi les callers",
                  pusher);
    }

    const std::size_t k = callers.size();
    const std::vector<double> base(stacks.begin(), stacks.end());
    const double pusher_stack = base[pusher];

    // Folding leaves the dead money to the others; everyone folding to the
    // push gives it to the pusher.
    std::vector<double> fold_stacks = base;
    // When the pusher folds, the others share the dead money evenly; for example, n = 3 with 1.5
    // dead gives each of the two others 0.75. The n > 1 test avoids dividing by zero.
    const double dead_share = dead_money / static_cast<double>(n > 1 ? n - 1 : 1);
    for (std::size_t i = 0; i < n; ++i) {
        if (i != pusher) fold_stacks[i] += dead_share;
    }
    const double fold_ev = icm_equities(fold_stacks, payouts)[pusher];
    std::vector<double> allfold_stacks = base;
    allfold_stacks[pusher] += dead_money;
    // Each caller's fold value is also read from this vector, as the stacks when everyone folds.
    const std::vector<double> allfold = icm_equities(allfold_stacks, payouts);
    const double allfold_ev = allfold[pusher];

    // What each caller puts in: all of the push, or all of its own stack
    // (the push when that stack is not a number).
    std::vector<double> caller_amount(k);
    // For example, a pusher with 10 against a caller with 6 gives 6.
    for (std::size_t c = 0; c < k; ++c) caller_amount[c] = std::fmin(pusher_stack, base[callers[c]]);

    const auto classes = grid_classes();
    std::array<Hand, kClassCount> hands{};
    for (std::size_t i = 0; i < kClassCount; ++i) hands[i] = representative_hand(classes[i]);

    std::vector<double> push_freq(kClassCount, 0.5);
    std::vector<std::vector<double>> call_freq(k, std::vector<double>(kClassCount, 0.5));

    NashMultiwayResult result;
    // All 2^k calling subsets, the empty one included.
    const std::uint64_t subsets = std::uint64_t{1} << k;
    for (std::uint64_t u = 1; u <= 8; ++u) {
        const RangeWeights push_range = frequencies_to_range(classes, push_freq);
        double push_total = 0;
        // Callers need evaluating only when the pusher jams something.
        for (double f : push_freq) push_total += f;
        const auto push_combos = range_combos(push_range);
        // The call ranges are those at the start of the iteration too.
        std::vector<std::vector<RangeCombo>> call_combos(k);
        for (std::size_t c = 0; c < k; ++c) call_combos[c] = range_combos(frequencies_to_range(classes, call_freq[c]));

        // p(c): the share of the 1225 combos left beside the hand that caller
        // c calls with.
        std::vector<double> call_prob(kClassCount * k);
        for (std::size_t ci = 0; ci < kClassCount; ++ci) {
            const std::uint64_t hero_mask = combo_mask(hands[ci]);
            for (std::size_t c = 0; c < k; ++c) {
                double sum = 0;
                for (const RangeCombo& rc : call_combos[c]) {
                    if (!(rc.mask & hero_mask)) sum += rc.weight;
                }
                call_prob[ci * k + c] = std::fmin(std::fmax(sum / 1225.0, 0.0), 1.0);
            }
        }

        // Task g: first the callers' evaluations (caller-major), then every
        // (class, caller subset) of the pusher's.
        const std::uint64_t caller_tasks = push_total > 1e-9 ? k * kClassCount : 0;
        const std::uint64_t task_count = caller_tasks + kClassCount * subsets;

        auto run_task = [&](std::uint64_t g) -> Contribution {
            if (g < caller_tasks) {
                // Caller-major: g = 170 gives caller 1, class 1.
                const std::size_t c = static_cast<std::size_t>(g / kClassCount);
                const std::size_t ci = static_cast<std::size_t>(g % kClassCount);
                const std::vector<RangeCombo>* opp[] = {&push_combos};
                const double opp_amount[] = {pusher_stack};
                // When the push exceeds the caller's stack, the top side pot has the pusher alone,
                // so the excess comes back to it.
                const AllinEquity w = showdown(hands[ci], opp, caller_amount[c], opp_amount, dead_money);
                if (w.valid == 0) return {};
                std::vector<double> after = base;
                // Each stack changes by what it collected minus what it put in; the dead money is
                // not taken from anyone's stack here.
                after[callers[c]] += w.winnings[0] - caller_amount[c];
                after[pusher] += w.winnings[1] - pusher_stack;
                return {icm_equities(after, payouts)[callers[c]], true};
            }
            const std::uint64_t p = g - caller_tasks;
            // Bit c of set means caller c calls; with k = 2, p = 6 gives class 1 and set 2, so
            // only caller 1 calls.
            const std::size_t ci = static_cast<std::size_t>(p / subsets);
            const std::uint64_t set = p % subsets;
            double prob = 1.0;
            for (std::size_t c = 0; c < k; ++c) {
                const double pc = call_prob[ci * k + c];
                // The product of per-caller probabilities gives the chance that exactly this
                // subset calls, each caller taken on its own.
                prob *= (set >> c & 1) ? pc : 1.0 - pc;
            }
            // Negligible subsets are skipped and add nothing to the class's push value.
            if (prob <= 1e-12) return {};
            // When nobody calls, the pusher takes the dead money.
            if (set == 0) return {prob * allfold_ev, true};
            std::vector<const std::vector<RangeCombo>*> opp;
            std::vector<double> amounts;
            for (std::size_t c = 0; c < k; ++c) {
                if (set >> c & 1) {
                    opp.push_back(&call_combos[c]);
                    amounts.push_back(caller_amount[c]);
                }
            }
            const AllinEquity w = showdown(hands[ci], opp, pusher_stack, amounts, dead_money);
            if (w.valid == 0) return {};
            std::vector<double> after = base;
            after[pusher] += w.winnings[0] - pusher_stack;
            // j follows the order in which callers were added to opp, matching winnings[1]
            // onwards.
            std::size_t j = 1;
            for (std::size_t c = 0; c < k; ++c) {
                if (set >> c & 1) {
                    after[callers[c]] += w.winnings[j] - caller_amount[c];
                    ++j;
                }
            }
            // Weighted by its probability; summed over subsets, it gives the class's push value.
            return {prob * icm_equities(after, payouts)[pusher], true};
        };

        // Results are folded in task order whatever the scheduling; batches
        // only bound the memory held at once.
        std::vector<double> caller_response(k * kClassCount, 0.0);
        std::vector<double> push_value(kClassCount, 0.0);
        bool stopped = false;
        for (std::uint64_t start = 0; start < task_count; start += kTaskBatch) {
            // The stop is asked before each batch; stopping drops the whole iteration, partial
            // results included.
            if (stop && stop()) {
                stopped = true;
                break;
            }
            const std::uint64_t len = std::min(kTaskBatch, task_count - start);
            // parallel_map returns results by index, so the fold below follows task order.
            const auto out = parallel_map<Contribution>(static_cast<std::size_t>(len),
                                                        [&](std::size_t i) { return run_task(start + i); });
            for (std::uint64_t i = 0; i < len; ++i) {
                const Contribution& r = out[static_cast<std::size_t>(i)];
                if (!r.present) continue;
                const std::uint64_t g = start + i;
                if (g < caller_tasks) {
                    const std::size_t c = static_cast<std::size_t>(g / kClassCount);
                    const std::size_t ci = static_cast<std::size_t>(g % kClassCount);
                    // A caller calls when its value is at least its value in the all-fold case; an
                    // absent task leaves the response at 0, a fold.
                    caller_response[c * kClassCount + ci] = r.value >= allfold[callers[c]] ? 1.0 : 0.0;
                } else {
                    push_value[static_cast<std::size_t>((g - caller_tasks) / subsets)] += r.value;
                }
            }
        }

        if (stopped) {
            // Only the u - 1 completed iterations are counted.
            result.iterations = u - 1;
            break;
        }
        // Both sides move together, towards responses to the play at the start
        // of the iteration.
        const double ud = static_cast<double>(u);
        const double keep = static_cast<double>(u - 1);
        double change = 0;
        auto average = [&](double& freq, double response) {
            const double next = freq * keep / ud + response / ud;
            // change is the largest move of any frequency this iteration.
            change = std::fmax(change, std::fabs(next - freq));
            freq = next;
        };
        // A tie with folding counts as a push.
        for (std::size_t ci = 0; ci < kClassCount; ++ci) average(push_freq[ci], push_value[ci] >= fold_ev ? 1.0 : 0.0);
        for (std::size_t c = 0; c < k; ++c) {
            for (std::size_t ci = 0; ci < kClassCount; ++ci) average(call_freq[c][ci], caller_response[c * kClassCount + ci]);
        }

        if (u >= 5 && change < 0.01) {
            result.converged = true;
            result.iterations = u;
            break;
        }
        // The cap was reached without convergence.
        if (u == 8) result.iterations = 8;
    }

    result.callers.assign(callers.begin(), callers.end());
    result.calling_sets.resize(k);
    for (std::size_t ci = 0; ci < kClassCount; ++ci) {
        // A class pushes or calls when its average is at least 0.5.
        result.push_set.emplace(classes[ci], push_freq[ci] >= 0.5);
        for (std::size_t c = 0; c < k; ++c) result.calling_sets[c].emplace(classes[ci], call_freq[c][ci] >= 0.5);
    }
    return result;
}

}  // namespace kestavo
