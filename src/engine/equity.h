// Equity: how often one hand wins against ranges. river_equity is exact on a
// five-card board; monte_carlo_equity samples opponents' hands and missing
// board cards from a caller's seed, so equal arguments give equal answers.
#pragma once

#include <cstdint>
#include <span>

#include "engine/board.h"
#include "engine/range.h"

namespace kestavo {

struct RiverEquity {
    double total_weight = 0;  // sum of weight products over the live pairs
    float equity = 0;         // (win + tie / 2) / total
    float tie_share = 0;      // tie / total
};

// Hero's hand against every villain combo on a river board (faults unless the
// board holds five cards). All zeros when nothing is live.
RiverEquity river_equity(const Board& board, Hand hero, const RangeWeights& villain);

struct MonteCarloEquity {
    double equity = 0;    // mean score over the valid trials, 0..1
    std::uint64_t valid = 0;
};

// Exactly `samples` trials: one combo per opponent drawn by weight (a clash
// with an earlier opponent drops the trial), the board completed at random,
// score 1 / (ties + 1) unless an opponent is better. (0, 0) for no opponent,
// a board of six or more cards, an opponent with nothing live, or no valid
// trial.
MonteCarloEquity monte_carlo_equity(std::span<const Card> board, Hand hero,
                                    std::span<const RangeWeights> opponents, std::uint64_t samples,
                                    std::uint64_t seed);

}  // namespace kestavo
