// Heads-up push/fold equilibrium under ICM: the small blind may only jam or
// fold, the big blind may only call the jam or fold. Fictitious play over the
// 169 classes, each played through its lowest-index combo, with every outcome
// valued in prize money by the Independent Chip Model over the two stacks.
//
// All-in equities come from one table of class-against-class equities, built
// once per process on the task pool: the iterations then see no sampling noise
// and cost a few matrix-vector products each, and the stop rule can measure
// how far the averages are from an equilibrium instead of how much they moved.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <unordered_map>
#include <vector>

#include "engine/board.h"
#include "engine/class.h"

namespace kestavo {

// Showdowns per pair of classes in the table the solver uses, at least.
inline constexpr std::uint64_t kHeadsUpTableSamples = 2000;
inline constexpr std::uint64_t kHeadsUpTableSeed = 0x5EED1CE5;
inline constexpr std::uint64_t kHeadsUpMaxIterations = 20000;
// The play stops once its exploitability is at most this share of the largest
// swing of SB's prize value (about 0.001 big blind at 10 big blinds).
inline constexpr double kHeadsUpTargetShare = 5e-5;
// Two-card combos left once two cards are known.
inline constexpr double kCombosBesideAHand = 1225.0;

// Class against class, classes in grid order (grid_classes()): entry
// x * 169 + y is about class x's representative against class y.
struct HeadsUpEquityTable {
    std::array<Hand, kClassCount> representatives{};  // lowest combo index of each class
    std::array<double, kClassCount> class_combos{};   // 6, 4 or 12
    // Combos of y that share no card with x's representative.
    std::vector<double> live;
    // x's representative's all-in equity against those combos (ties count
    // half); 0 where none is live.
    std::vector<double> equity;
    // live * equity, what the iterations sum.
    std::vector<double> live_equity;
};

// The hand that plays for a class in push/fold: its combo with the lowest
// combo index (AdAc for AA, AcKc for AKs, AcKd for AKo).
Hand class_representative(const HandClass& cls);

// Every pair from at least `min_samples` showdowns, seeded per pair from
// `seed`: the same table whatever the number of threads. Runs on the task
// pool. Asks `stop` before each row; none once it said so.
std::optional<HeadsUpEquityTable> build_headsup_equity_table(std::uint64_t seed, std::uint64_t min_samples,
                                                             const std::function<bool()>& stop = {});

// The table of kHeadsUpTableSeed and kHeadsUpTableSamples, built by the first
// caller and kept for the rest of the process. Null when `stop` ended the
// build (the next caller builds it again).
const HeadsUpEquityTable* headsup_equity_table(const std::function<bool()>& stop = {});

// SB's and BB's prize values of the four outcomes (ICM over the two stacks
// only, with the whole payout list).
struct HeadsUpOutcomes {
    double sb_fold = 0;     // Sf: SB folds, (S - s, B + s)
    double sb_steal = 0;    // Ss: SB jams, BB folds, (S + b, B - b)
    double bb_fold = 0;     // Bf
    double sb_win = 0;      // Sw: called, SB wins, (S + a, B - a)
    double bb_lose = 0;     // Bl
    double sb_lose = 0;     // Sl: called, BB wins, (max(S - a, 0), B + a)
    double bb_win = 0;      // Bw
};

// a = the smaller stack (the other one when either is not a number).
HeadsUpOutcomes headsup_outcomes(double sb_stack, double bb_stack, double sb_blind, double bb_blind,
                                 std::span<const double> payouts);

// SB's value of jamming each class against BB's call frequencies (grid
// order): Ss when BB never calls (the frequencies sum to at most 1e-9) or
// calls none of the combos left beside the class; otherwise
// (1 - P) Ss + P (E Sw + (1 - E) Sl) with P the share of the 1225 combos left
// that call and E the equity against them.
std::array<double, kClassCount> headsup_jam_values(const HeadsUpEquityTable& table, const HeadsUpOutcomes& o,
                                                   std::span<const double> call_freq);

// BB's value of calling a jam with each class against SB's jam frequencies:
// E Bw + (1 - E) Bl, E the equity against the jamming combos left (0 when
// none is left). With no jam at all (sum at most 1e-9) the values are NaN:
// nothing is called.
std::array<double, kClassCount> headsup_call_values(const HeadsUpEquityTable& table, const HeadsUpOutcomes& o,
                                                    std::span<const double> jam_freq);

// How much both sides gain, in prize money per hand, by answering the given
// frequencies with a best response: the sum over classes x of w_x (SB's
// frequency on its worse action) |jam value - Sf| plus w_x q_x (BB's
// frequency on its worse action) |call value - Bf|, with w_x = combos / 1326
// and q_x the share of the combos left beside x that SB jams.
double headsup_exploitability(const HeadsUpEquityTable& table, const HeadsUpOutcomes& o,
                              std::span<const double> jam_freq, std::span<const double> call_freq);

struct NashHeadsUpResult {
    std::unordered_map<HandClass, bool> sb_jam;   // all 169 classes, true = SB jams
    std::unordered_map<HandClass, bool> bb_call;  // all 169 classes, true = BB calls the jam
    std::uint64_t iterations = 0;                 // 1 to kHeadsUpMaxIterations
    // The averages reached the target exploitability before the cap.
    bool converged = false;
};

// Fictitious play from 0.5 everywhere: in iteration t both sides answer the
// averages at its start with a best response (SB jams when Sf <= its jam
// value, BB calls when its call value >= Bf) and each average moves by
// 1/t towards its answer. From the fifth iteration on the play stops once the
// exploitability of the averages is at most kHeadsUpTargetShare of
// max(Sw - Sl, Ss - Sf). A class jams (calls) when its average is at least
// 0.5. Asks `stop` every few hundred iterations; once it says so the play
// ends where it is, not converged.
NashHeadsUpResult solve_nash_headsup(const HeadsUpEquityTable& table, double sb_stack, double bb_stack,
                                     double sb_blind, double bb_blind, std::span<const double> payouts,
                                     const std::function<bool()>& stop = {});

// The same with the process-wide table (built on first use). When `stop`
// ends the table's build, an empty result: no class, no iteration.
NashHeadsUpResult solve_nash_headsup(double sb_stack, double bb_stack, double sb_blind, double bb_blind,
                                     std::span<const double> payouts, const std::function<bool()>& stop = {});

}  // namespace kestavo
