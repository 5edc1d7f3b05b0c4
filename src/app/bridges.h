// The five solver analyses: each turns a checked spot into the engine's
// configuration, drives the engine with the mode's own budget, solves again
// with the population leaks locked in when an exploit profile is given, and
// returns per-class results.
//
//   River          one river tree, batches of 100 until 0.01 chips or 2000 iterations
//   Turn unifié    one turn-and-river tree, 300 iterations (600 with exploits)
//   Flop unifié    one flop-to-river tree, 200 iterations (400 with exploits)
//   Turn rapide    every river solved on its own (0.05 / 500 / every 100), cached
//   Flop rapide    every turn and river solved on its own (0.1 / 200 / every 50), cached
//
// Every analysis asks `stop` before it builds anything, then before each
// batch of iterations (each 100 on the river, each iteration of a unified
// tree) and before each runout solve, and returns kStoppedText as soon as it
// says so: its caller has abandoned it and drops the answer. A runout solve
// under way runs to its end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/strategy_matrices.h"
#include "engine/board.h"
#include "engine/cache.h"
#include "engine/locks.h"
#include "engine/range.h"
#include "engine/solver.h"

namespace kestavo {

// True once the analysis is no longer wanted. An empty function never stops.
using StopRequested = std::function<bool()>;

inline constexpr std::string_view kNoPossiblePairText =
    "Aucune paire de mains possible entre les ranges OOP et IP sur ce board.";
// The answer of a stopped analysis; nobody shows it.
inline constexpr std::string_view kStoppedText = "Calcul abandonné.";

struct AnalysisMatrices {
    StrategyMatrices baseline;
    std::optional<StrategyMatrices> exploit;  // present exactly when a profile was given
};

// The matrices, or the French text the user sees instead.
using AnalysisOutcome = std::expected<AnalysisMatrices, std::string>;

// The profile's four leaks, in the order IP overfold, IP overcall, OOP
// overfold, OOP donk bet, each over the whole tree; the first refusal ends
// it ("IP overfold : NotADecisionNode"). The profile's node locks are not read.
std::expected<void, std::string> apply_exploit_locks(Solver& solver, const ExploitProfile& profile);

// The bet of the unified trees from the first sizing: pot x sizing in 32-bit
// floating point truncated to whole chips, at least 1, at most the stack;
// none when the stack is 0.
std::optional<std::uint32_t> unified_bet_chips(float first_sizing, std::uint32_t pot, std::uint32_t effective_stack);

// The refusal of a solver estimated at more than half of the machine's
// memory, naming both in gigabytes; none when it fits or the machine's memory
// is unknown (0).
std::optional<std::string> memory_refusal(std::size_t estimate_bytes, std::size_t physical_bytes);

// The machine's physical memory in bytes, 0 when unknown.
std::size_t physical_memory_bytes();

// The trees of the solver modes, from the spot's numbers: River with every
// size, Turn unifié and Flop unifié with the first size only (as chips on the
// earlier streets, see unified_bet_chips).
RiverTreeConfig river_tree_config(const std::vector<float>& sizings, std::uint32_t pot,
                                  std::uint32_t effective_stack);
StreetTreeConfig turn_unified_tree_config(float first_sizing, std::uint32_t pot, std::uint32_t effective_stack);
FlopTreeConfig flop_unified_tree_config(float first_sizing, std::uint32_t pot, std::uint32_t effective_stack);

// Refuses more sizes than its tree holds (river_sizings_refusal) before
// anything else.
AnalysisOutcome analyse_river(const Board& board, const RangeWeights& oop, const RangeWeights& ip, std::uint32_t pot,
                              const std::vector<float>& sizings, std::uint32_t effective_stack,
                              const std::optional<ExploitProfile>& profile, const StopRequested& stop = {});

AnalysisOutcome analyse_turn_unified(const Board& board, const RangeWeights& oop, const RangeWeights& ip,
                                     std::uint32_t pot, float first_sizing, std::uint32_t effective_stack,
                                     const std::optional<ExploitProfile>& profile, const StopRequested& stop = {});

AnalysisOutcome analyse_flop_unified(const Board& board, const RangeWeights& oop, const RangeWeights& ip,
                                     std::uint32_t pot, float first_sizing, std::uint32_t effective_stack,
                                     const std::optional<ExploitProfile>& profile, const StopRequested& stop = {});

// Without a cache handle the runout modes solve without keying, loading or
// saving. The key takes the board's canonical form only when both ranges are
// unchanged by every relabelling of suits (only then does a suit-permuted
// board have the same answer); otherwise the spot's own board.
AnalysisOutcome analyse_turn_rivers(const Board& board, const RangeWeights& oop, const RangeWeights& ip,
                                    std::uint32_t pot, float first_sizing, std::uint32_t effective_stack,
                                    const std::optional<ExploitProfile>& profile,
                                    const std::shared_ptr<SolveCache>& cache, const StopRequested& stop = {});

AnalysisOutcome analyse_flop(const Board& board, const RangeWeights& oop, const RangeWeights& ip, std::uint32_t pot,
                             float first_sizing, std::uint32_t effective_stack,
                             const std::optional<ExploitProfile>& profile, const std::shared_ptr<SolveCache>& cache,
                             const StopRequested& stop = {});

// The configurations the runout modes solve and key.
RiverTreeConfig turn_rivers_config(std::uint32_t pot, float first_sizing, std::uint32_t effective_stack);
RiverTreeConfig flop_runouts_config(std::uint32_t pot, float first_sizing, std::uint32_t effective_stack);

// The board a runout cache key is computed over (see above).
Board cache_key_board(const Board& board, const RangeWeights& oop, const RangeWeights& ip);

}  // namespace kestavo
