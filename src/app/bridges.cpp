/*
 * Connects the app's solver modes to the engine. The River mode and the unified turn and flop
 * modes build one tree and solver, iterate it, and read strategy matrices; with an exploit
 * profile, the leaks are locked into that same solver and it is iterated again. The turn-rivers
 * and flop modes go through cached_solve, which looks in the shared SolveCache and otherwise
 * solves and stores, keeping the exploit result under its own key. Every mode first refuses ranges
 * that cannot meet, and stop is asked between steps, so an abandoned job returns kStoppedText,
 * never a partial result.
 */
#include "app/bridges.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include <unistd.h>

#include <fmt/format.h>

#include "app/sizing.h"
#include "core/number.h"
#include "engine/cfr.h"
#include "engine/runouts.h"
#include "engine/suits.h"
#include "engine/tree.h"

namespace kestavo {

namespace {

// River solving: batches of 100 iterations, at most 2000 in all, ending once exploitability
// reaches 0.01 chips.
constexpr std::uint64_t kRiverBatch = 100;
constexpr std::uint64_t kRiverMaxIterations = 2000;
constexpr double kRiverTarget = 0.01;
// Unified trees run a fixed count per solve with no exploitability measurement; an exploit run
// adds the same count again.
constexpr std::uint64_t kTurnUnifiedIterations = 300;
constexpr std::uint64_t kFlopUnifiedIterations = 200;

// An empty StopRequested never stops.
bool stop_requested(const StopRequested& stop) { return stop && stop(); }

std::unexpected<std::string> stopped() { return std::unexpected(std::string(kStoppedText)); }

// Whether some OOP combo and some IP combo, both of positive weight and clear
// of the board, share no card: counted per card, so O(1326).
bool ranges_can_meet(const Board& board, const RangeWeights& oop, const RangeWeights& ip) {
    // IP combos of positive weight that hold no board card are counted, in total and per card they
    // hold.
    const std::uint64_t dead = board_mask(board);
    std::array<std::size_t, 52> per_card{};
    std::size_t total = 0;
    for_each_combo([&](ComboIndex i, Hand h) {
        if (!(ip[i] > 0.0f) || (combo_mask(h) & dead)) return;
        ++total;
        ++per_card[card_index(h.first)];
        ++per_card[card_index(h.second)];
    });
    // For an OOP combo, the IP combos sharing a card are those holding its first card plus those
    // holding its second, less the one holding both, which can only be the same combo. The pair
    // meets if any remain: IP {AsKs} against OOP {AsKs} gives 1+1 > 1+1, false; against OOP {QdQc}
    // it gives 1+0 > 0, true.
    bool meet = false;
    for_each_combo([&](ComboIndex i, Hand h) {
        if (meet || !(oop[i] > 0.0f) || (combo_mask(h) & dead)) return;
        const std::size_t same = ip[i] > 0.0f ? 1 : 0;
        meet = total + same > per_card[card_index(h.first)] + per_card[card_index(h.second)];
    });
    return meet;
}

// Picks the canonical cache board and is passed to the turn and flop tree builders.
bool both_symmetric(const RangeWeights& oop, const RangeWeights& ip) {
    return is_suit_symmetric(oop) && is_suit_symmetric(ip);
}

// Batches of 100 iterations, each followed by an exploitability measurement,
// until 0.01 chips or 2000 iterations since the call began; the iterations
// run, or none when stopped.
std::optional<std::uint64_t> river_solve_loop(Solver& solver, const StopRequested& stop) {
    // done counts iterations over every batch of this call. stop is asked only between batches,
    // never inside one.
    std::uint64_t done = 0;
    for (;;) {
        if (stop_requested(stop)) return std::nullopt;
        // Each batch asks for the target and is capped at what is left of 2000, so done never
        // passes 2000 even after a batch that ends early.
        const SolveLimits batch{kRiverTarget, std::min(kRiverBatch, kRiverMaxIterations - done), kRiverBatch};
        const LimitedSolve run = solve_to_limits(solver, batch);
        done += run.iterations;
        // Ends when the target is met or the cap is reached; otherwise another batch runs.
        if (run.exploitability <= kRiverTarget || done >= kRiverMaxIterations) return done;
    }
}

// A fixed number of iterations; false when stopped.
bool run_iterations(Solver& solver, std::uint64_t n, const StopRequested& stop) {
    // stop is asked before every iteration, so a stopped run leaves a partly iterated solver that
    // callers discard.
    for (std::uint64_t i = 0; i < n; ++i) {
        if (stop_requested(stop)) return false;
        cfr_iteration(solver);
    }
    return true;
}

// The exploit twin of a solved tree. Solving a second, identical tree would
// give exactly this solver back (every solve is deterministic), so the locks
// go into the solved tree itself: one solve less and one solver in memory.
std::expected<void, std::string> lock_leaks(Solver& solver, const ExploitProfile& profile) {
    // An error from any leak is passed on as it is; locks applied before it are not undone here.
    if (auto locked = apply_exploit_locks(solver, profile); !locked) return locked;
    // The re-solve must start its averages afresh, or the unlocked player's
    // old average would keep answering the unlocked opponent.
    clear_unlocked_strategy_sums(solver);
    return {};
}

// One unified tree, `n` iterations, then with a profile the leaks and `n` more.
AnalysisOutcome solve_unified(Solver solver, const RangeWeights& oop, const RangeWeights& ip, float first_sizing,
                              std::uint64_t n, const std::optional<ExploitProfile>& profile,
                              const StopRequested& stop) {
    // Unified trees have a single sizing, which is also read back into the matrices.
    const std::vector<float> sizings{first_sizing};
    if (!run_iterations(solver, n, stop)) return stopped();
    AnalysisMatrices out;
    // The iteration count given to the matrices is the solver's total: n for the baseline, 2n
    // after the exploit run.
    out.baseline = extract_strategy_matrices(solver, oop, ip, n, sizings);
    // Without a profile, the exploit matrices stay absent.
    if (!profile) return out;
    if (auto locked = lock_leaks(solver, *profile); !locked) return std::unexpected(locked.error());
    if (!run_iterations(solver, n, stop)) return stopped();
    out.exploit = extract_strategy_matrices(solver, oop, ip, 2 * n, sizings);
    return out;
}

StrategyMatrices runout_matrices(const ComboValues& oop_values, const ComboValues& ip_values, double ev_oop,
                                 double ev_ip, std::uint64_t iterations, const RangeWeights& oop,
                                 const RangeWeights& ip) {
    // Runout results hold only values. Per-combo EVs become per-class maps through each player's
    // range, alongside the overall EVs and the iteration count; strategy fields keep their
    // defaults.
    StrategyMatrices m;
    m.oop_ev = class_value_map(oop_values, oop);
    m.ip_ev = class_value_map(ip_values, ip);
    m.ev_oop = ev_oop;
    m.ev_ip = ev_ip;
    m.iterations = iterations;
    return m;
}

// How one runout mode reaches the engine and the cache.
struct TurnRiversMode {
    using Result = TurnRiversResult;
    // is_turn goes into the cache key, so turn-rivers and flop results never share an entry.
    static constexpr bool is_turn = true;
    static auto solve(const Board& b, const RangeWeights& o, const RangeWeights& i, const RiverTreeConfig& c,
                      const StopCheck& stop) {
        return solve_turn_rivers(b, o, i, c, stop);
    }
    static auto solve_exploit(const Board& b, const RangeWeights& o, const RangeWeights& i, const RiverTreeConfig& c,
                              const ExploitProfile& p, const StopCheck& stop) {
        return solve_turn_rivers_exploit(b, o, i, c, p, stop);
    }
    static auto load(SolveCache& cache, CacheKey key, const Board& b) { return load_turn_rivers_result(cache, key, b); }
    static void save(SolveCache& cache, CacheKey key, const Result& r) { save_turn_rivers_result(cache, key, r); }
};

struct FlopMode {
    using Result = FlopResult;
    static constexpr bool is_turn = false;
    static auto solve(const Board& b, const RangeWeights& o, const RangeWeights& i, const RiverTreeConfig& c,
                      const StopCheck& stop) {
        return solve_flop(b, o, i, c, stop);
    }
    static auto solve_exploit(const Board& b, const RangeWeights& o, const RangeWeights& i, const RiverTreeConfig& c,
                              const ExploitProfile& p, const StopCheck& stop) {
        return solve_flop_exploit(b, o, i, c, p, stop);
    }
    static auto load(SolveCache& cache, CacheKey key, const Board& b) { return load_flop_result(cache, key, b); }
    static void save(SolveCache& cache, CacheKey key, const Result& r) { save_flop_result(cache, key, r); }
};

// Key, load; on a hit the stored result, otherwise a solve and, when it
// succeeds, a save. `profile` set means the exploit twin.
template <class Mode>
std::expected<typename Mode::Result, std::string> cached_solve(const Board& board, const RangeWeights& oop,
                                                               const RangeWeights& ip, const RiverTreeConfig& config,
                                                               const ExploitProfile* profile,
                                                               const std::shared_ptr<SolveCache>& cache,
                                                               const StopRequested& stop) {
    // Without a cache there is no key, no lookup and no save, so every call solves.
    std::optional<CacheKey> key;
    Board key_board;
    if (cache) {
        // The key board may be canonical and the load receives it too, while the solve below uses
        // the board as dealt.
        key_board = cache_key_board(board, oop, ip);
        // Whether a profile is given is part of the key, so baseline and exploit results are
        // stored apart.
        key = cache_key(Mode::is_turn, profile != nullptr, key_board, oop, ip, config,
                        profile ? std::optional<ExploitProfile>(*profile) : std::nullopt);
        // A hit returns at once, without asking stop.
        if (auto stored = Mode::load(*cache, *key, key_board)) return std::move(*stored);
    }
    auto solved = profile ? Mode::solve_exploit(board, oop, ip, config, *profile, stop)
                          : Mode::solve(board, oop, ip, config, stop);
    // A stopped solve is incomplete: never show it, never store it.
    if (stop_requested(stop)) return stopped();
    // Engine errors become their text through error_text.
    if (!solved) return std::unexpected(error_text(solved.error()));
    // Only a complete, successful solve is stored.
    if (cache) Mode::save(*cache, *key, *solved);
    return std::move(*solved);
}

template <class Mode>
AnalysisOutcome analyse_runouts(const Board& board, const RangeWeights& oop, const RangeWeights& ip,
                                const RiverTreeConfig& config, const std::optional<ExploitProfile>& profile,
                                const std::shared_ptr<SolveCache>& cache, const StopRequested& stop) {
    // Checked before any lookup, so ranges that cannot meet are refused even when a result is
    // cached.
    if (!ranges_can_meet(board, oop, ip)) return std::unexpected(std::string(kNoPossiblePairText));
    if (stop_requested(stop)) return stopped();
    // The exploit result is a second cached_solve call with the profile, not a re-solve of the
    // baseline's solver.
    auto baseline = cached_solve<Mode>(board, oop, ip, config, nullptr, cache, stop);
    if (!baseline) return std::unexpected(baseline.error());
    AnalysisMatrices out;
    out.baseline = runout_matrices(baseline->oop_evs, baseline->ip_evs, baseline->ev_oop, baseline->ev_ip,
                                   baseline->iterations, oop, ip);
    if (!profile) return out;
    // stop is asked again between the two solves.
    if (stop_requested(stop)) return stopped();
    auto exploit = cached_solve<Mode>(board, oop, ip, config, &*profile, cache, stop);
    if (!exploit) return std::unexpected(exploit.error());
    out.exploit = runout_matrices(exploit->oop_evs, exploit->ip_evs, exploit->ev_oop, exploit->ev_ip,
                                  exploit->iterations, oop, ip);
    return out;
}

RiverTreeConfig runout_config(std::uint32_t pot, float first_sizing, std::uint32_t effective_stack, double target,
                              std::uint64_t max_iterations, std::uint64_t check_every) {
    // One sizing plus its exploitability target, iteration cap and measurement interval; other
    // fields keep their defaults.
    RiverTreeConfig c;
    c.bet_sizes = {first_sizing};
    c.pot = pot;
    c.effective_stack = effective_stack;
    c.target_exploitability = target;
    c.max_iterations = max_iterations;
    c.check_every = check_every;
    return c;
}

}  // namespace

std::expected<void, std::string> apply_exploit_locks(Solver& solver, const ExploitProfile& profile) {
    // Each failure names its leak, as "IP overfold : " followed by the lock error's debug form.
    auto fail = [](std::string_view leak, const LockError& e) {
        return std::unexpected(fmt::format("{} : {}", leak, debug_string(e)));
    };
    // Only the leaks present are applied, in a fixed order: IP overfold (player 1), IP overcall,
    // OOP overfold (player 0), then OOP donkbet. The first failure returns.
    if (profile.ip_overfold)
        if (auto r = apply_overfold(solver, 1, *profile.ip_overfold); !r) return fail("IP overfold", r.error());
    if (profile.ip_overcall)
        if (auto r = apply_ip_overcall(solver, *profile.ip_overcall); !r) return fail("IP overcall", r.error());
    if (profile.oop_overfold)
        if (auto r = apply_overfold(solver, 0, *profile.oop_overfold); !r) return fail("OOP overfold", r.error());
    if (profile.oop_donkbet)
        if (auto r = apply_oop_donkbet(solver, *profile.oop_donkbet); !r) return fail("OOP donkbet", r.error());
    return {};
}

std::optional<std::uint32_t> unified_bet_chips(float first_sizing, std::uint32_t pot, std::uint32_t effective_stack) {
    // No stack leaves no bet to make.
    if (effective_stack == 0) return std::nullopt;
    // Computed in float: pot 100 at sizing 0.75 gives 75 chips, capped at the stack, so a stack of
    // 50 gives 50.
    const float x = static_cast<float>(pot) * first_sizing;
    std::uint32_t t = 0;
    // Saturates at the 32-bit maximum instead of converting an out-of-range float.
    if (x >= 4294967295.0f) t = std::numeric_limits<std::uint32_t>::max();
    else if (x > 0.0f) t = static_cast<std::uint32_t>(x);  // NaN and negatives stay 0
    // A bet never rounds to nothing: pot 1 at 0.33 gives 0.33, truncated to 0, then raised to 1
    // chip.
    if (t == 0) return 1;
    return std::min(t, effective_stack);
}

std::optional<std::string> memory_refusal(std::size_t estimate_bytes, std::size_t physical_bytes) {
    // An unknown machine size (0) never refuses; otherwise an estimate above half of physical
    // memory does.
    if (physical_bytes == 0 || estimate_bytes <= physical_bytes / 2) return std::nullopt;
    // Decimal gigabytes with one decimal, so 9e9 bytes reads "9.0".
    const auto gb = [](std::size_t bytes) { return format_fixed(static_cast<double>(bytes) / 1e9, 1); };
    return fmt::format(
        "Flop unifié : ce spot demanderait environ {} Go de mémoire, plus de la moitié de la mémoire de la "
        "machine ({} Go). Resserre les ranges OOP et IP pour réduire le nombre de combos.",
        gb(estimate_bytes), gb(physical_bytes));
}

std::size_t physical_memory_bytes() {
    // Either sysconf value failing or being non-positive gives 0, which memory_refusal reads as
    // unknown.
    const long pages = ::sysconf(_SC_PHYS_PAGES);
    const long page_size = ::sysconf(_SC_PAGE_SIZE);
    if (pages <= 0 || page_size <= 0) return 0;
    return static_cast<std::size_t>(pages) * static_cast<std::size_t>(page_size);
}

RiverTreeConfig river_tree_config(const std::vector<float>& sizings, std::uint32_t pot,
                                  std::uint32_t effective_stack) {
    RiverTreeConfig config;
    // The river tree takes every sizing; the remaining fields keep their defaults.
    config.bet_sizes = sizings;
    config.pot = pot;
    config.effective_stack = effective_stack;
    return config;
}

StreetTreeConfig turn_unified_tree_config(float first_sizing, std::uint32_t pot, std::uint32_t effective_stack) {
    StreetTreeConfig config;
    // With a stack of 0, turn_bets keeps its default; otherwise it holds the one chip amount from
    // unified_bet_chips.
    if (const auto bet = unified_bet_chips(first_sizing, pot, effective_stack)) config.turn_bets = {*bet};
    config.bet_sizes = {first_sizing};
    config.pot = pot;
    config.effective_stack = effective_stack;
    return config;
}

FlopTreeConfig flop_unified_tree_config(float first_sizing, std::uint32_t pot, std::uint32_t effective_stack) {
    FlopTreeConfig config;
    if (const auto bet = unified_bet_chips(first_sizing, pot, effective_stack)) {
        // The turn bet is the same chip amount: a share of the starting pot.
        config.flop_bets = {*bet};
        config.turn_bets = {*bet};
    }
    config.bet_sizes = {first_sizing};
    config.pot = pot;
    config.effective_stack = effective_stack;
    return config;
}

AnalysisOutcome analyse_river(const Board& board, const RangeWeights& oop, const RangeWeights& ip, std::uint32_t pot,
                              const std::vector<float>& sizings, std::uint32_t effective_stack,
                              const std::optional<ExploitProfile>& profile, const StopRequested& stop) {
    // The tree would fault while it is built.
    if (auto refusal = river_sizings_refusal(sizings.size())) return std::unexpected(std::move(*refusal));
    // Refused before any solver is built when no OOP combo and IP combo could be dealt together.
    if (!ranges_can_meet(board, oop, ip)) return std::unexpected(std::string(kNoPossiblePairText));
    if (stop_requested(stop)) return stopped();
    Solver solver = create_solver(build_river_tree(river_tree_config(sizings, pot, effective_stack)), board, oop, ip);
    const auto first = river_solve_loop(solver, stop);
    if (!first) return stopped();
    AnalysisMatrices out;
    // The baseline is read before the leaks change the solver.
    out.baseline = extract_strategy_matrices(solver, oop, ip, *first, sizings);
    if (!profile) return out;
    // The leaks go into the same solver and its unlocked sums are cleared; the second loop then
    // runs up to another 2000 iterations.
    if (auto locked = lock_leaks(solver, *profile); !locked) return std::unexpected(locked.error());
    const auto second = river_solve_loop(solver, stop);
    if (!second) return stopped();
    // The iterations reported are the sum of both loops.
    out.exploit = extract_strategy_matrices(solver, oop, ip, *first + *second, sizings);
    return out;
}

AnalysisOutcome analyse_turn_unified(const Board& board, const RangeWeights& oop, const RangeWeights& ip,
                                     std::uint32_t pot, float first_sizing, std::uint32_t effective_stack,
                                     const std::optional<ExploitProfile>& profile, const StopRequested& stop) {
    if (!ranges_can_meet(board, oop, ip)) return std::unexpected(std::string(kNoPossiblePairText));
    if (stop_requested(stop)) return stopped();
    // The tree is built with the flag saying whether both ranges are suit symmetric.
    Tree tree = build_turn_solver_tree(board, turn_unified_tree_config(first_sizing, pot, effective_stack),
                                       both_symmetric(oop, ip));
    return solve_unified(create_solver(std::move(tree), board, oop, ip), oop, ip, first_sizing,
                         kTurnUnifiedIterations, profile, stop);
}

AnalysisOutcome analyse_flop_unified(const Board& board, const RangeWeights& oop, const RangeWeights& ip,
                                     std::uint32_t pot, float first_sizing, std::uint32_t effective_stack,
                                     const std::optional<ExploitProfile>& profile, const StopRequested& stop) {
    if (!ranges_can_meet(board, oop, ip)) return std::unexpected(std::string(kNoPossiblePairText));
    // Building a flop tree and its solver takes a while: not for nothing.
    if (stop_requested(stop)) return stopped();
    Tree tree = build_flop_solver_tree(board, flop_unified_tree_config(first_sizing, pot, effective_stack),
                                       both_symmetric(oop, ip));

    // A flop tree over wide ranges can outgrow the machine: refuse it with a
    // way out instead of dying while allocating.
    const std::uint64_t dead = board_mask(board);
    // Combo counts for each range, with the board's cards dead.
    const std::size_t n_oop = collect_solver_combos(board, oop, dead).size();
    const std::size_t n_ip = collect_solver_combos(board, ip, dead).size();
    // The estimate includes exploit state only when a profile is present, and it is checked before
    // create_solver is called.
    const std::size_t estimate =
        estimate_solver_bytes(tree, n_oop, n_ip, TableWidth::Auto, profile.has_value());
    if (auto refusal = memory_refusal(estimate, physical_memory_bytes())) return std::unexpected(std::move(*refusal));

    return solve_unified(create_solver(std::move(tree), board, oop, ip), oop, ip, first_sizing,
                         kFlopUnifiedIterations, profile, stop);
}

RiverTreeConfig turn_rivers_config(std::uint32_t pot, float first_sizing, std::uint32_t effective_stack) {
    // Turn-rivers: stop at 0.05 chips or 500 iterations, measuring every 100.
    return runout_config(pot, first_sizing, effective_stack, 0.05, 500, 100);
}

RiverTreeConfig flop_runouts_config(std::uint32_t pot, float first_sizing, std::uint32_t effective_stack) {
    // Flop runouts: 0.1 chips or 200 iterations, measuring every 50.
    return runout_config(pot, first_sizing, effective_stack, 0.1, 200, 50);
}

Board cache_key_board(const Board& board, const RangeWeights& oop, const RangeWeights& ip) {
    // When both ranges are suit symmetric, suit-isomorphic boards map to one canonical board and
    // so to one cache entry; otherwise the exact board keys it.
    return both_symmetric(oop, ip) ? canonical_board(board).board : board;
}

AnalysisOutcome analyse_turn_rivers(const Board& board, const RangeWeights& oop, const RangeWeights& ip,
                                    std::uint32_t pot, float first_sizing, std::uint32_t effective_stack,
                                    const std::optional<ExploitProfile>& profile,
                                    const std::shared_ptr<SolveCache>& cache, const StopRequested& stop) {
    // The mode's trait struct picks the engine solve calls and the cache load and save functions.
    return analyse_runouts<TurnRiversMode>(board, oop, ip, turn_rivers_config(pot, first_sizing, effective_stack),
                                           profile, cache, stop);
}

AnalysisOutcome analyse_flop(const Board& board, const RangeWeights& oop, const RangeWeights& ip, std::uint32_t pot,
                             float first_sizing, std::uint32_t effective_stack,
                             const std::optional<ExploitProfile>& profile, const std::shared_ptr<SolveCache>& cache,
                             const StopRequested& stop) {
    return analyse_runouts<FlopMode>(board, oop, ip, flop_runouts_config(pot, first_sizing, effective_stack), profile,
                                     cache, stop);
}

}  // namespace kestavo
