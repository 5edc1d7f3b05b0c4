/*
 * Computes a hero hand's equity against opposing ranges in two ways. river_equity enumerates every
 * hero and villain pairing on a complete five-card board, weighting each pairing by range weight
 * and counting a tie as half. monte_carlo_equity, for each trial, draws one hand per opponent in
 * proportion to that opponent's weights, deals the rest of the board at random and scores the
 * hero's share of the pot. A given seed always replays the same draws.
 */
#include "engine/equity.h"

#include <bit>
#include <vector>

#include "core/fault.h"
#include "core/rng.h"
#include "engine/evaluator.h"

namespace kestavo {

RiverEquity river_equity(const Board& board, Hand hero, const RangeWeights& villain) {
    // Gives the hero a one-combo range with weight 1, so both sides go through the same collector
    // with the board as dead cards.
    RangeWeights hero_range{};
    hero_range[combo_index(hero)] = 1.0f;
    KV_ASSERT(board.count == 5, "river_equity exige un board river (5 cartes), reçu {}", board.count);

    const std::uint64_t dead = board_mask(board);
    const auto heroes = collect_equity_combos(board, hero_range, dead);
    const auto villains = collect_equity_combos(board, villain, dead);
    if (heroes.empty() || villains.empty()) return {};

    // One hero record: the tally is a single task on this thread.
    double win = 0, tie = 0, total = 0;
    for (const auto& h : heroes) {
        const double wh = h.weight;
        for (const auto& v : villains) {
            // Skips villain combos that share a card with the hero.
            if (v.mask & h.mask) continue;
            const double t = wh * static_cast<double>(v.weight);
            total += t;
            if (h.value > v.value) win += t;
            else if (h.value == v.value) tie += t;
        }
    }
    // The negated test also returns the empty result when total is NaN.
    if (!(total > 0)) return {};
    // With win weight 0.6 and tie weight 0.2 out of 1, equity is 0.7 and the tie share is 0.2.
    return {total, static_cast<float>((win + 0.5 * tie) / total), static_cast<float>(tie / total)};
}

namespace {

struct LiveHand {
    std::uint64_t suit_ranks;  // evaluator bits of the two cards
    std::uint64_t mask;        // card-index bits
};

struct Opponent {
    std::vector<LiveHand> hands;
    std::vector<double> cumulative;  // running weight sums
    double total = 0;

    // With weights 1, 2 and 1, the running sums are 1, 3 and 4; a target of 2.5 stops at index 1.
    const LiveHand& draw(Rng& rng) const {
        const double target = rng.next_f64() * total;
        // First running sum strictly above the target; a draw rounded up to
        // the total takes the last hand.
        std::size_t lo = 0, hi = cumulative.size();
        while (lo < hi) {
            const std::size_t mid = (lo + hi) / 2;
            if (cumulative[mid] > target) hi = mid;
            else lo = mid + 1;
        }
        return hands[lo < hands.size() ? lo : hands.size() - 1];
    }
};

}  // namespace

MonteCarloEquity monte_carlo_equity(std::span<const Card> board, Hand hero,
                                    std::span<const RangeWeights> opponents, std::uint64_t samples,
                                    std::uint64_t seed) {
    // No opponents, or more than five board cards, gives the empty result.
    if (opponents.empty() || board.size() > 5) return {};

    std::uint64_t board_bits = 0, board_cards_mask = 0;
    bool board_has_duplicate = false;
    for (Card c : board) {
        if (board_cards_mask & card_mask(c)) board_has_duplicate = true;
        board_cards_mask |= card_mask(c);
        board_bits |= suit_rank_bit(c);
    }
    // A repeated board card drops every trial.
    if (board_has_duplicate) return {};
    const std::uint64_t hero_mask = combo_mask(hero);
    const std::uint64_t dead = hero_mask | board_cards_mask;
    const std::uint64_t hero_bits = suit_rank_bit(hero.first) | suit_rank_bit(hero.second);

    std::vector<Opponent> opps(opponents.size());
    for (std::size_t k = 0; k < opponents.size(); ++k) {
        auto& o = opps[k];
        double sum = 0;
        for_each_combo([&](ComboIndex i, Hand h) {
            const float w = opponents[k][i];
            const std::uint64_t m = combo_mask(h);
            // Drops zero, negative or NaN weights and combos touching the hero or the board. The
            // running sums cover only the hands that are kept.
            if (!(w > 0.0f) || (m & dead)) return;
            o.hands.push_back({suit_rank_bit(h.first) | suit_rank_bit(h.second), m});
            sum += static_cast<double>(w);
            o.cumulative.push_back(sum);
        });
        // An opponent with no playable hand would make every trial impossible.
        if (o.hands.empty()) return {};
        o.total = sum;
    }

    const std::size_t missing = 5 - board.size();
    auto rng = Rng::from_seed(seed);
    std::vector<std::uint64_t> drawn_bits(opps.size());
    double score_sum = 0;
    std::uint64_t valid = 0;

    for (std::uint64_t trial = 0; trial < samples; ++trial) {
        std::uint64_t used = dead;
        bool clash = false;
        for (std::size_t k = 0; k < opps.size(); ++k) {
            const LiveHand& h = opps[k].draw(rng);
            // Hands of two opponents that overlap discard the whole trial, which is not counted in
            // valid.
            if (h.mask & used) {
                clash = true;
                break;
            }
            used |= h.mask;
            drawn_bits[k] = h.suit_ranks;
        }
        if (clash) continue;

        std::uint64_t full_board = board_bits;
        if (missing > 0) {
            // Skips the trial when fewer free cards remain than the board still needs.
            if (52 - static_cast<std::size_t>(std::popcount(used)) < missing) continue;
            // Dealing only the missing cards, each uniform over the cards not
            // yet used, gives the same law as shuffling the whole remaining
            // deck and taking its first cards.
            for (std::size_t m = 0; m < missing; ++m) {
                std::size_t idx;
                // Redraws until it hits an unused card.
                do idx = static_cast<std::size_t>(rng.below(52));
                while (used & (std::uint64_t{1} << idx));
                used |= std::uint64_t{1} << idx;
                full_board |= suit_rank_bit(*card_from_index(idx));
            }
        }

        const HandValue hero_value = evaluate_suit_ranks(full_board | hero_bits);
        unsigned ties = 0;
        bool beaten = false;
        // Stops at the first opponent who beats the hero and otherwise counts ties. A win scores
        // 1; two tying opponents score 1/3.
        for (std::size_t k = 0; k < opps.size() && !beaten; ++k) {
            const HandValue v = evaluate_suit_ranks(full_board | drawn_bits[k]);
            if (v > hero_value) beaten = true;
            else if (v == hero_value) ++ties;
        }
        score_sum += beaten ? 0.0 : 1.0 / static_cast<double>(ties + 1);
        ++valid;
    }
    if (valid == 0) return {};
    // Returns the mean score over the trials that were kept, together with their count.
    return {score_sum / static_cast<double>(valid), valid};
}

}  // namespace kestavo
