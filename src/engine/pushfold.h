// Multi-way push/fold: one player (the pusher) may move all-in preflop and
// any of several others (the callers) may call. Outcomes are valued in prize
// money with the Independent Chip Model, and fictitious play finds, class by
// class, who pushes and who calls.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/board.h"
#include "engine/class.h"
#include "engine/range.h"

namespace kestavo {

// Showdowns per all-in evaluation.
inline constexpr std::uint64_t kAllinTrials = 500;
// Caller subsets are masks over the caller list.
inline constexpr std::size_t kPushfoldMaxCallers = 31;

struct AllinEquity {
    // The mean chips each player collects from the pot (before taking off what
    // it put in): the hero first, then the opponents in order.
    std::vector<double> winnings;
    std::uint64_t valid = 0;
};

// An all-in between one known hand and n weighted ranges, over 500 trials from
// a fixed seed (equal arguments give equal results): each opponent draws a
// combo by weight (a clash drops the trial), a random board is dealt, and the
// pot is split in side pots by the amounts, the dead money going with the
// first layer. A player whose amount is 0 (or NaN) takes part in no layer.
// n + 1 zeros and 0 valid trials when the counts of ranges and amounts differ,
// when an opponent has no live combo, or when no trial is valid.
AllinEquity pushfold_allin_equity(Hand hero, std::span<const RangeWeights> opponents, double hero_amount,
                                  std::span<const double> opponent_amounts, double dead_money);

struct NashMultiwayResult {
    std::vector<std::unordered_map<HandClass, bool>> calling_sets;  // per caller, true = calls
    std::vector<std::size_t> callers;                                // as given
    std::optional<std::string> message;                              // always absent here
    std::unordered_map<HandClass, bool> push_set;                    // true = pushes
    std::uint64_t iterations = 0;                                    // 5 to 8
    bool converged = false;  // stopped because no frequency moved by 0.01 or more
};

// Fictitious play over the 169 classes (each played through its lowest-index
// combo), at most 8 iterations, stopping from the fifth once no frequency moves
// by 0.01. Stacks, dead money and payouts in chips / prize units; the pusher
// and the callers are indices into `stacks`.
// Faults: more than 32 players, more than 31 callers, a pusher or caller index
// outside the stack list, the pusher listed among the callers.
// The showdowns of one iteration run on the task pool; the result does not
// depend on the number of threads. `stop` is asked between batches of
// showdowns: once it says so, the play ends where it is (the iterations done
// so far, not converged), since nobody wants the result any more.
NashMultiwayResult solve_pushfold_multiway(std::span<const double> stacks, std::size_t pusher,
                                           std::span<const std::size_t> callers, double dead_money,
                                           std::span<const double> payouts,
                                           const std::function<bool()>& stop = {});

}  // namespace kestavo
