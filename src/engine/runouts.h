// The runout solvers: every river of a turn board, or every turn and river of
// a flop, solved as its own single-street river spot and averaged.
//
// Each river sub-solve builds its own river tree and solver inside one task of
// the pool; the fan-outs collect their entries in card order and every sum is
// taken on the calling thread in list order, so the results never depend on
// the thread count. When both ranges are unchanged by every suit relabelling,
// runouts whose boards differ only by suits share one solve and the others
// are relabelled copies.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <expected>
#include <string>
#include <utility>
#include <vector>

#include "engine/locks.h"
#include "engine/solver.h"
#include "engine/suits.h"
#include "engine/tree.h"

namespace kestavo {

// The stopping rule of one river sub-solve.
struct SolveLimits {
    double target_exploitability = 0;  // chips: stop at or below it
    std::uint64_t max_iterations = 0;  // budget of one solving run
    std::uint64_t check_every = 0;     // iterations between two measurements, at least 1
};

// The last three fields of a river configuration.
SolveLimits solve_limits(const RiverTreeConfig& config);

// Asked between batches of iterations and before each runout: true once the
// caller no longer wants the result. An empty check never stops.
using StopCheck = std::function<bool()>;

struct LimitedSolve {
    std::uint64_t iterations = 0;  // run by this call
    double exploitability = 0;     // the last measurement; +inf when nothing ran
};

// Batches of check_every iterations (the last one shorter), each followed by
// an exploitability measurement, until the target is met (a NaN never meets
// it) or max_iterations have run since the call began.
LimitedSolve solve_to_limits(Solver& solver, const SolveLimits& limits, const StopCheck* stop = nullptr);

// One river of a turn board.
struct RunoutResult {
    ComboValues oop_evs;          // empty when the river was not solved
    ComboValues ip_evs;
    double ev_oop = 0;            // chips; 0 when not solved
    double ev_ip = 0;
    std::uint64_t iterations = 0; // both runs of an exploit solve; 0 for a relabelled copy
    double exploitability = 0;    // NaN when not solved, +inf when the budget was 0
    double weight = 0;            // total matchup weight; 0 marks a river without a viable solve
    Board board;                  // the turn board, then the river card
    Card card;                    // the river card
};

// One turn of a flop, summarised from its turn solve.
struct TurnRunoutSummary {
    ComboValues oop_evs;
    ComboValues ip_evs;
    double ev_oop = 0;
    double ev_ip = 0;
    std::uint64_t iterations = 0;
    double weight = 0;  // the turn's river weights summed; 0 marks a turn without a viable river
    Board board;        // the flop, then the turn card
    Card card;          // the turn card
};

struct TurnRiversResult {
    std::vector<RunoutResult> runouts;  // one per card off the board, deck order
    ComboValues oop_evs;                // per-combo means, ascending combo index
    ComboValues ip_evs;
    double ev_oop = 0;  // weight-averaged over the rivers
    double ev_ip = 0;
    std::uint64_t iterations = 0;
    double elapsed_ms = 0;
    Board board;  // the turn board
};

struct FlopResult {
    std::vector<TurnRunoutSummary> runouts;  // one per card off the flop, deck order
    ComboValues oop_evs;
    ComboValues ip_evs;
    double ev_oop = 0;
    double ev_ip = 0;
    std::uint64_t iterations = 0;
    double elapsed_ms = 0;
    Board board;  // the flop
};

struct RunoutSolveError {
    enum Kind : std::uint8_t { WrongCardCount, NoViableSolver };
    Kind kind = WrongCardCount;
    std::uint64_t count = 0;  // WrongCardCount: the board's card count
    friend bool operator==(const RunoutSolveError&, const RunoutSolveError&) = default;
};

struct FlopSolveError {
    enum Kind : std::uint8_t { WrongCardCount, NoViableSolver };
    Kind kind = WrongCardCount;
    std::uint64_t count = 0;
    friend bool operator==(const FlopSolveError&, const FlopSolveError&) = default;
};

// The texts the user sees: "le board doit être un turn (4 cartes), reçu 5",
// "aucune river ne produit un solveur viable (ranges incompatibles ?)";
// "le board doit être un flop (3 cartes), reçu 4", "aucun turn ne produit un
// solveur viable".
std::string error_text(const RunoutSolveError& e);
std::string error_text(const FlopSolveError& e);
// "WrongCardCount(5)", "NoViableSolver".
std::string debug_string(const RunoutSolveError& e);
std::string debug_string(const FlopSolveError& e);

// ---- River sub-solves -------------------------------------------------------

// The river `card` of the turn board `turn` solved to the configuration's
// limits; a river where no pair of combos can meet is not solved (weight 0,
// exploitability NaN).
RunoutResult solve_river_runout(const Board& turn, Card card, const RangeWeights& oop, const RangeWeights& ip,
                                const RiverTreeConfig& config);

// The same solve, then the profile locked in and a second solve on the same
// solver with a fresh budget. A profile that is refused leaves the river
// unsolved (weight 0, exploitability NaN) with the first run's iterations.
RunoutResult solve_river_runout_exploit(const Board& turn, Card card, const RangeWeights& oop,
                                        const RangeWeights& ip, const RiverTreeConfig& config,
                                        const ExploitProfile& profile);

// ---- Ungrouped fan-outs -----------------------------------------------------

std::expected<TurnRiversResult, RunoutSolveError> solve_every_river(const Board& board, const RangeWeights& oop,
                                                                    const RangeWeights& ip,
                                                                    const RiverTreeConfig& config);
std::expected<TurnRiversResult, RunoutSolveError> solve_every_river_exploit(const Board& board,
                                                                            const RangeWeights& oop,
                                                                            const RangeWeights& ip,
                                                                            const RiverTreeConfig& config,
                                                                            const ExploitProfile& profile);

// Every turn of a flop, each with all its rivers, in deck order.
std::vector<TurnRunoutSummary> solve_turn_cards(const Board& flop, const RangeWeights& oop, const RangeWeights& ip,
                                                const RiverTreeConfig& config);
std::vector<TurnRunoutSummary> solve_turn_cards_exploit(const Board& flop, const RangeWeights& oop,
                                                        const RangeWeights& ip, const RiverTreeConfig& config,
                                                        const ExploitProfile& profile);

// ---- Aggregation --------------------------------------------------------------

// Each combo's mean over the viable runouts on which it is present, each
// runout weighted by its probability given the combo: the weight of the
// opponent's combos that can meet it on that runout's board (the opponent's
// range blocks some cards). The range-weighted means of these values, each
// combo counting its range weight times its total opponent weight, are then
// the weight-averaged EVs. Ascending combo index; `opponent` is the other
// player's range.
ComboValues mean_combo_values(const std::vector<RunoutResult>& runouts, std::uint8_t player,
                              const RangeWeights& opponent);
ComboValues mean_combo_values(const std::vector<TurnRunoutSummary>& runouts, std::uint8_t player,
                              const RangeWeights& opponent);

// EVs averaged by runout weight, per-combo means, the elapsed time since
// `start`; NoViableSolver when no runout has a positive weight.
std::expected<TurnRiversResult, RunoutSolveError> aggregate_turn_rivers(const Board& board,
                                                                        std::vector<RunoutResult> runouts,
                                                                        std::uint64_t iterations,
                                                                        std::chrono::steady_clock::time_point start,
                                                                        const RangeWeights& oop,
                                                                        const RangeWeights& ip);
std::expected<FlopResult, FlopSolveError> aggregate_flop_turns(const Board& flop,
                                                               std::vector<TurnRunoutSummary> summaries,
                                                               std::uint64_t iterations,
                                                               std::chrono::steady_clock::time_point start,
                                                               const RangeWeights& oop, const RangeWeights& ip);

// ---- Grouped solvers (the entry points) ---------------------------------------

// With both ranges suit-symmetric, one solve per group of next cards on the
// group's canonical board, copied to every member with its suits relabelled;
// otherwise the ungrouped fan-outs. Once `stop` says so, runouts not yet
// solved stay empty and running ones end after their batch: the result of a
// stopped request is incomplete and must be thrown away.
std::expected<TurnRiversResult, RunoutSolveError> solve_turn_rivers(const Board& board, const RangeWeights& oop,
                                                                    const RangeWeights& ip,
                                                                    const RiverTreeConfig& config,
                                                                    const StopCheck& stop = {});
std::expected<TurnRiversResult, RunoutSolveError> solve_turn_rivers_exploit(const Board& board,
                                                                            const RangeWeights& oop,
                                                                            const RangeWeights& ip,
                                                                            const RiverTreeConfig& config,
                                                                            const ExploitProfile& profile,
                                                                            const StopCheck& stop = {});
std::expected<FlopResult, FlopSolveError> solve_flop(const Board& flop, const RangeWeights& oop,
                                                     const RangeWeights& ip, const RiverTreeConfig& config,
                                                     const StopCheck& stop = {});
std::expected<FlopResult, FlopSolveError> solve_flop_exploit(const Board& flop, const RangeWeights& oop,
                                                             const RangeWeights& ip, const RiverTreeConfig& config,
                                                             const ExploitProfile& profile,
                                                             const StopCheck& stop = {});

// The group workers, on the pool: per group, in group order, its canonical
// board and the result of its representative (a river sub-solve of the
// canonical river board, or a turn solve of the canonical turn board).
std::vector<std::pair<Board, RunoutResult>> solve_river_group(const Board& turn,
                                                              const std::vector<RunoutGroup>& groups,
                                                              const RangeWeights& oop, const RangeWeights& ip,
                                                              const RiverTreeConfig& config);
std::vector<std::pair<Board, RunoutResult>> solve_river_group_exploit(const Board& turn,
                                                                      const std::vector<RunoutGroup>& groups,
                                                                      const RangeWeights& oop,
                                                                      const RangeWeights& ip,
                                                                      const RiverTreeConfig& config,
                                                                      const ExploitProfile& profile);
std::vector<std::pair<Board, TurnRunoutSummary>> solve_turn_group(const Board& flop,
                                                                  const std::vector<RunoutGroup>& groups,
                                                                  const RangeWeights& oop, const RangeWeights& ip,
                                                                  const RiverTreeConfig& config);
std::vector<std::pair<Board, TurnRunoutSummary>> solve_turn_group_exploit(const Board& flop,
                                                                          const std::vector<RunoutGroup>& groups,
                                                                          const RangeWeights& oop,
                                                                          const RangeWeights& ip,
                                                                          const RiverTreeConfig& config,
                                                                          const ExploitProfile& profile);

}  // namespace kestavo
