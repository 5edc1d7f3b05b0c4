/*
 * Solves a postflop spot over its runouts: every river card of a turn, or every turn card of a
 * flop with each turn's rivers solved under it. The results are then averaged into root EVs and
 * per-combo values. Calls go from the public wrappers through flop_solve, turn_rivers, every_river
 * or turn_cards down to solve_river_board, which builds a river tree and runs CFR in batches with
 * solve_to_limits. When both ranges are suit-symmetric, the next cards are grouped by suit
 * permutation and one representative per group is solved; expand_groups then copies its result to
 * the other members, with combo values carried back to their suits. A runout is weighted by its
 * matchup weight, and unsolved runouts carry weight 0, so they drop out of every average.
 */
#include "engine/runouts.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <optional>

#include <fmt/format.h>

#include "core/fault.h"
#include "core/pool.h"
#include "engine/best_response.h"
#include "engine/cfr.h"

namespace kestavo {

namespace {

using Clock = std::chrono::steady_clock;

// Marks a runout that was never solved, so its exploitability cannot be read as a real figure.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// Reported by solve_to_limits when no iteration is allowed, so no target can count as met.
constexpr double kInfinity = std::numeric_limits<double>::infinity();

// Maps a deck index 0..51 to its card; the parallel loops below walk the whole deck through it.
Card card_at(std::size_t index) {
    const auto c = card_from_index(index);
    KV_ASSERT(c.has_value(), "0..52 valide : {}", index);
    return *c;
}

// The board with one more card; a card already dealt or a full board is a
// broken invariant of the caller.
Board with_card(const Board& board, Card card, const char* what) {
    // make_board validates the extended list, so a repeated card or a sixth card faults with
    // `what` as its label instead of yielding a bad board.
    std::vector<Card> cards = board_cards(board);
    cards.push_back(card);
    auto extended = make_board(cards);
    if (!extended) fault(std::string(what) + ": " + debug_string(extended.error()));
    return *extended;
}

// A null pointer, or a StopCheck that tests false, counts as no request.
bool stop_requested(const StopCheck* stop) { return stop && *stop && (*stop)(); }

// Weight 0 makes every aggregate skip this entry; the iterations are still kept so the work done
// is counted.
RunoutResult empty_runout(const Board& board5, Card card, std::uint64_t iterations) {
    RunoutResult r;
    r.iterations = iterations;
    r.exploitability = kNaN;
    r.weight = 0;
    r.board = board5;
    r.card = card;
    return r;
}

// One river spot solved to the limits (and, with a profile, solved again with
// the leaks locked in). Tree and solver live for this call only.
RunoutResult solve_river_board(const Board& board5, Card card, const RangeWeights& oop, const RangeWeights& ip,
                               const RiverTreeConfig& config, const ExploitProfile* profile,
                               const StopCheck* stop) {
    // An abandoned request solves nothing more.
    if (stop_requested(stop)) return empty_runout(board5, card, 0);
    // The tree is rebuilt for each board, so parallel calls share no solver state.
    Solver solver = create_solver(build_river_tree(config), board5, oop, ip);
    const double weight = total_matchup_weight(solver, 0);
    // A zero matchup weight (for example, both ranges blocked by the board) or a NaN skips solving
    // entirely; the negated test catches both.
    if (!(weight > 0)) return empty_runout(board5, card, 0);
    KV_ASSERT(config.check_every >= 1, "check_every doit être >= 1");
    const SolveLimits limits = solve_limits(config);
    LimitedSolve run = solve_to_limits(solver, limits, stop);
    std::uint64_t iterations = run.iterations;
    if (profile) {
        // If the profile cannot be applied, the spot is dropped (weight 0), but the first run's
        // iterations still count.
        if (!apply_exploit_profile(solver, *profile)) return empty_runout(board5, card, iterations);
        // Without this, the averaged strategy of the unlocked nodes would mix in the first
        // equilibrium instead of reflecting only the response to the locked leaks.
        clear_unlocked_strategy_sums(solver);
        run = solve_to_limits(solver, limits, stop);
        // Both runs count toward the iterations, while the exploitability reported is the second
        // run's alone.
        iterations += run.iterations;
    }
    RunoutResult r;
    r.oop_evs = combo_evs(solver, 0);
    r.ip_evs = combo_evs(solver, 1);
    r.ev_oop = root_ev_oop(solver);
    r.ev_ip = root_ev_ip(solver);
    r.iterations = iterations;
    r.exploitability = run.exploitability;
    r.weight = weight;
    r.board = board5;
    r.card = card;
    return r;
}

std::expected<TurnRiversResult, RunoutSolveError> every_river(const Board& board, const RangeWeights& oop,
                                                              const RangeWeights& ip, const RiverTreeConfig& config,
                                                              const ExploitProfile* profile, const StopCheck* stop) {
    // The error carries the card count received, for the message.
    if (board.count != 4) return std::unexpected(RunoutSolveError{RunoutSolveError::WrongCardCount, board.count});
    const auto start = Clock::now();
    // One slot per deck index, filled in parallel. Cards already on the board give an empty slot,
    // so the surviving results stay in deck order whatever the thread count.
    auto slots = parallel_map<std::optional<RunoutResult>>(52, [&](std::size_t i) -> std::optional<RunoutResult> {
        const Card c = card_at(i);
        if (board_contains(board, c)) return std::nullopt;
        return solve_river_board(with_card(board, c, "river card distincte"), c, oop, ip, config, profile, stop);
    });
    std::vector<RunoutResult> runouts;
    // 52 cards minus the 4 on a turn board.
    runouts.reserve(48);
    std::uint64_t iterations = 0;
    for (auto& slot : slots) {
        if (!slot) continue;
        // Every solved or abandoned river adds its iterations, including those of weight 0.
        iterations += slot->iterations;
        runouts.push_back(std::move(*slot));
    }
    return aggregate_turn_rivers(board, std::move(runouts), iterations, start, oop, ip);
}

// Used when the turn's rivers failed, so only board and card are set and all else keeps its
// defaults.
TurnRunoutSummary empty_summary(const Board& board4, Card card) {
    TurnRunoutSummary s;
    s.board = board4;
    s.card = card;
    return s;
}

TurnRunoutSummary summarise(const std::expected<TurnRiversResult, RunoutSolveError>& turn, const Board& board4,
                            Card card) {
    if (!turn) return empty_summary(board4, card);
    TurnRunoutSummary s;
    s.oop_evs = turn->oop_evs;
    s.ip_evs = turn->ip_evs;
    s.ev_oop = turn->ev_oop;
    s.ev_ip = turn->ev_ip;
    s.iterations = turn->iterations;
    // The turn's weight is the sum of its rivers' matchup weights; flop aggregation weighs each
    // turn by it.
    for (const RunoutResult& r : turn->runouts) s.weight += r.weight;
    s.board = board4;
    s.card = card;
    return s;
}

std::vector<TurnRunoutSummary> turn_cards(const Board& flop, const RangeWeights& oop, const RangeWeights& ip,
                                          const RiverTreeConfig& config, const ExploitProfile* profile,
                                          const StopCheck* stop) {
    // Each turn card runs every_river, which runs its own parallel_map over the river cards.
    auto slots = parallel_map<std::optional<TurnRunoutSummary>>(
        52, [&](std::size_t i) -> std::optional<TurnRunoutSummary> {
            const Card c = card_at(i);
            if (board_contains(flop, c)) return std::nullopt;
            const Board board4 = with_card(flop, c, "turn card distincte du flop");
            return summarise(every_river(board4, oop, ip, config, profile, stop), board4, c);
        });
    std::vector<TurnRunoutSummary> out;
    // 52 cards minus the 3 on a flop.
    out.reserve(49);
    for (auto& slot : slots)
        if (slot) out.push_back(std::move(*slot));
    return out;
}

// The opponent's range on one board: the weight of its combos that can meet
// a given combo there.
class OpponentWeight {
public:
    // Precomputes the live opponent weight and its per-card sums, so that meeting() costs a
    // constant number of lookups per combo. The range is held by reference and must outlive the
    // object.
    OpponentWeight(const Board& board, const RangeWeights& opponent) : opponent_(opponent) {
        dead_ = board_mask(board);
        for_each_combo([&](ComboIndex i, Hand h) {
            if (!(opponent[i] > 0.0f) || (combo_mask(h) & dead_)) return;
            const double w = opponent[i];
            total_ += w;
            per_card_[card_index(h.first)] += w;
            per_card_[card_index(h.second)] += w;
        });
    }

    double meeting(ComboIndex combo) const {
        const Hand h = combo_cards(combo);
        if (combo_mask(h) & dead_) return 0.0;
        const double same = opponent_[combo] > 0.0f ? static_cast<double>(opponent_[combo]) : 0.0;
        // Inclusion-exclusion: total minus the opponent combos holding either card, plus the combo
        // holding both cards, which was subtracted twice. For AhKs, this is the total minus
        // everything with Ah, minus everything with Ks, plus AhKs itself.
        return total_ - per_card_[card_index(h.first)] - per_card_[card_index(h.second)] + same;
    }

private:
    const RangeWeights& opponent_;
    std::uint64_t dead_ = 0;
    double total_ = 0;
    std::array<double, 52> per_card_{};
};

template <class Entry>
ComboValues mean_values(const std::vector<Entry>& entries, std::uint8_t player, const RangeWeights& opponent) {
    // A combo's mean is its value on each runout weighted by how much opponent range can meet it
    // there. For example, value 2 with meeting weight 10 and value 4 with meeting weight 30 give
    // (20 + 120) / 40 = 3.5.
    std::vector<double> sum(kComboCount, 0.0), weight(kComboCount, 0.0);
    for (const Entry& e : entries) {
        // Unsolved entries (weight 0 or NaN) and entries without values add nothing.
        if (!(e.weight > 0)) continue;
        const ComboValues& values = player == 0 ? e.oop_evs : e.ip_evs;
        if (values.empty()) continue;
        const OpponentWeight meeting(e.board, opponent);
        for (const auto& [combo, value] : values) {
            KV_ASSERT(combo < kComboCount, "combo index hors plage : {}", combo);
            const double w = meeting.meeting(combo);
            if (!(w > 0)) continue;
            sum[combo] += w * value;
            weight[combo] += w;
        }
    }
    ComboValues out;
    for (ComboIndex c = 0; c < kComboCount; ++c)
        if (weight[c] > 0) out.emplace_back(c, sum[c] / weight[c]);
    return out;
}

double elapsed_ms_since(Clock::time_point start) {
    const auto now = Clock::now();
    // A reading earlier than start yields 0 rather than a negative time.
    if (now < start) return 0.0;
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(now - start).count();
    const auto whole = ns / 1'000'000'000;
    const auto rest = ns % 1'000'000'000;
    // Whole seconds and the nanosecond remainder are converted separately, then joined. For
    // example, 1,500,000,000 ns becomes 1 + 0.5 s, which is 1500 ms.
    return (static_cast<double>(whole) + static_cast<double>(rest) / 1e9) * 1000.0;
}

// Weight-averaged EVs; only entries of positive weight take part, so the
// NaN of an unsolved entry never reaches a sum.
template <class Entry>
struct WeightedEvs {
    double total = 0, oop = 0, ip = 0;
    explicit WeightedEvs(const std::vector<Entry>& entries) {
        for (const Entry& e : entries) {
            if (!(e.weight > 0)) continue;
            total += e.weight;
            oop += e.weight * e.ev_oop;
            ip += e.weight * e.ev_ip;
        }
    }
};

// One entry per card of every group, in deck order: the representative's
// result with its per-combo values carried back to the member's own suits.
// The representatives' iterations are added to `iterations`.
template <class Entry>
std::vector<Entry> expand_groups(const Board& board, const std::vector<RunoutGroup>& groups,
                                 const std::vector<std::pair<Board, Entry>>& reps, std::uint64_t& iterations,
                                 const char* what) {
    // reps must line up with groups one to one, in the same order, each paired with its group's
    // canonical board.
    KV_ASSERT(reps.size() == groups.size(), "groupe résolu");
    std::vector<Entry> out;
    out.reserve(52);
    for (std::size_t g = 0; g < groups.size(); ++g) {
        KV_ASSERT(reps[g].first == groups[g].canonical, "groupe résolu");
        const Entry& rep = reps[g].second;
        // Iterations are counted once per group through the representative; members carry 0, so
        // they are never counted again.
        iterations += rep.iterations;
        for (const auto& [card, perm] : groups[g].members) {
            // The representative was solved in canonical suits, and the inverse permutation maps
            // its combo values back to this member's suits.
            const SuitPermutation back = inverse_permutation(perm);
            Entry e = rep;
            e.oop_evs = permute_combo_values(rep.oop_evs, back);
            e.ip_evs = permute_combo_values(rep.ip_evs, back);
            e.iterations = 0;
            e.board = with_card(board, card, what);
            e.card = card;
            out.push_back(std::move(e));
        }
    }
    // Groups come in their own order, so sorting by card index restores deck order.
    std::sort(out.begin(), out.end(), [](const Entry& a, const Entry& b) { return card_index(a.card) < card_index(b.card); });
    return out;
}

// Declared ahead of turn_rivers, which calls it; it is defined further down.
std::vector<std::pair<Board, RunoutResult>> river_groups(const Board& turn, const std::vector<RunoutGroup>& groups,
                                                         const RangeWeights& oop, const RangeWeights& ip,
                                                         const RiverTreeConfig& config, const ExploitProfile* profile,
                                                         const StopCheck* stop);

std::expected<TurnRiversResult, RunoutSolveError> turn_rivers(const Board& board, const RangeWeights& oop,
                                                              const RangeWeights& ip, const RiverTreeConfig& config,
                                                              const ExploitProfile* profile, const StopCheck* stop) {
    if (board.count != 4) return std::unexpected(RunoutSolveError{RunoutSolveError::WrongCardCount, board.count});
    // Grouping by suit is valid only when both ranges look the same under every suit permutation;
    // otherwise each river is solved on its own.
    if (!is_suit_symmetric(oop) || !is_suit_symmetric(ip)) return every_river(board, oop, ip, config, profile, stop);
    const auto start = Clock::now();
    const std::vector<RunoutGroup> groups = sorted_next_card_groups(board);
    const auto reps = river_groups(board, groups, oop, ip, config, profile, stop);
    std::uint64_t iterations = 0;
    std::vector<RunoutResult> runouts = expand_groups(board, groups, reps, iterations, "river card distincte");
    return aggregate_turn_rivers(board, std::move(runouts), iterations, start, oop, ip);
}

std::vector<std::pair<Board, RunoutResult>> river_groups(const Board& turn, const std::vector<RunoutGroup>& groups,
                                                         const RangeWeights& oop, const RangeWeights& ip,
                                                         const RiverTreeConfig& config, const ExploitProfile* profile,
                                                         const StopCheck* stop) {
    return parallel_map<std::pair<Board, RunoutResult>>(groups.size(), [&](std::size_t g) {
        const RunoutGroup& group = groups[g];
        KV_ASSERT(!group.members.empty(), "groupe non vide");
        const auto& [card, perm] = group.members.front();
        // The member's board is built only so that a card already on the turn faults; the board
        // itself is discarded.
        with_card(turn, card, "river card distincte du turn");
        // The ranges are suit-symmetric: the canonical spot stands for every member.
        return std::pair{group.canonical,
                         solve_river_board(group.canonical, permute_card(card, perm), oop, ip, config, profile, stop)};
    });
}

std::vector<std::pair<Board, TurnRunoutSummary>> turn_groups(const Board& flop, const std::vector<RunoutGroup>& groups,
                                                             const RangeWeights& oop, const RangeWeights& ip,
                                                             const RiverTreeConfig& config,
                                                             const ExploitProfile* profile, const StopCheck* stop) {
    return parallel_map<std::pair<Board, TurnRunoutSummary>>(groups.size(), [&](std::size_t g) {
        const RunoutGroup& group = groups[g];
        KV_ASSERT(!group.members.empty(), "groupe non vide");
        const auto& [card, perm] = group.members.front();
        with_card(flop, card, "turn card distincte du flop");
        // turn_rivers groups the rivers of the canonical turn as well, so symmetric ranges are
        // reduced on both streets.
        return std::pair{group.canonical, summarise(turn_rivers(group.canonical, oop, ip, config, profile, stop),
                                                    group.canonical, permute_card(card, perm))};
    });
}

std::expected<FlopResult, FlopSolveError> flop_solve(const Board& flop, const RangeWeights& oop,
                                                     const RangeWeights& ip, const RiverTreeConfig& config,
                                                     const ExploitProfile* profile, const StopCheck* stop) {
    if (flop.count != 3) return std::unexpected(FlopSolveError{FlopSolveError::WrongCardCount, flop.count});
    // Asymmetric ranges: each turn card and each of its rivers is solved without grouping.
    if (!is_suit_symmetric(oop) || !is_suit_symmetric(ip)) {
        const auto start = Clock::now();
        std::vector<TurnRunoutSummary> turns = turn_cards(flop, oop, ip, config, profile, stop);
        std::uint64_t iterations = 0;
        for (const auto& t : turns) iterations += t.iterations;
        return aggregate_flop_turns(flop, std::move(turns), iterations, start, oop, ip);
    }
    const auto start = Clock::now();
    const std::vector<RunoutGroup> groups = sorted_next_card_groups(flop);
    const auto reps = turn_groups(flop, groups, oop, ip, config, profile, stop);
    std::uint64_t iterations = 0;
    std::vector<TurnRunoutSummary> turns = expand_groups(flop, groups, reps, iterations, "turn card distincte");
    return aggregate_flop_turns(flop, std::move(turns), iterations, start, oop, ip);
}

}  // namespace

SolveLimits solve_limits(const RiverTreeConfig& config) {
    // Field order must match SolveLimits: target exploitability, maximum iterations, check
    // interval.
    return {config.target_exploitability, config.max_iterations, config.check_every};
}

LimitedSolve solve_to_limits(Solver& solver, const SolveLimits& limits, const StopCheck* stop) {
    // A limit of 0 runs nothing; exploitability is infinite, so no target can be met.
    if (limits.max_iterations == 0) return {0, kInfinity};
    KV_ASSERT(limits.check_every >= 1, "check_every doit être >= 1");
    // Counting from the solver's current iteration means a second call on the same solver (the
    // profile run) reports only its own iterations.
    const std::uint64_t first = solver.iteration;
    std::uint64_t done = 0;
    double e = kNaN;
    do {
        // The last batch is cut to what remains, so max_iterations is never passed; with 250 and a
        // check every 100, batches are 100, 100 and 50. Exploitability is measured once per batch.
        const std::uint64_t batch = std::min(limits.check_every, limits.max_iterations - done);
        for (std::uint64_t k = 0; k < batch; ++k) cfr_iteration(solver);
        e = exploitability(solver);
        done = solver.iteration - first;
    } while (!(e <= limits.target_exploitability) && done < limits.max_iterations && !stop_requested(stop));
    return {done, e};
}

// User-facing text; the only other kind is NoViableSolver.
std::string error_text(const RunoutSolveError& e) {
    if (e.kind == RunoutSolveError::WrongCardCount)
        return fmt::format("le board doit être un turn (4 cartes), reçu {}", e.count);
    return "aucune river ne produit un solveur viable (ranges incompatibles ?)";
}

std::string error_text(const FlopSolveError& e) {
    if (e.kind == FlopSolveError::WrongCardCount)
        return fmt::format("le board doit être un flop (3 cartes), reçu {}", e.count);
    return "aucun turn ne produit un solveur viable";
}

std::string debug_string(const RunoutSolveError& e) {
    return e.kind == RunoutSolveError::WrongCardCount ? fmt::format("WrongCardCount({})", e.count) : "NoViableSolver";
}

std::string debug_string(const FlopSolveError& e) {
    return e.kind == FlopSolveError::WrongCardCount ? fmt::format("WrongCardCount({})", e.count) : "NoViableSolver";
}

// The public single-spot and whole-street wrappers pass no stop check, so they run to their
// limits.
RunoutResult solve_river_runout(const Board& turn, Card card, const RangeWeights& oop, const RangeWeights& ip,
                                const RiverTreeConfig& config) {
    return solve_river_board(with_card(turn, card, "river card distincte du board"), card, oop, ip, config, nullptr,
                             nullptr);
}

RunoutResult solve_river_runout_exploit(const Board& turn, Card card, const RangeWeights& oop,
                                        const RangeWeights& ip, const RiverTreeConfig& config,
                                        const ExploitProfile& profile) {
    return solve_river_board(with_card(turn, card, "river card distincte"), card, oop, ip, config, &profile, nullptr);
}

std::expected<TurnRiversResult, RunoutSolveError> solve_every_river(const Board& board, const RangeWeights& oop,
                                                                    const RangeWeights& ip,
                                                                    const RiverTreeConfig& config) {
    return every_river(board, oop, ip, config, nullptr, nullptr);
}

std::expected<TurnRiversResult, RunoutSolveError> solve_every_river_exploit(const Board& board,
                                                                            const RangeWeights& oop,
                                                                            const RangeWeights& ip,
                                                                            const RiverTreeConfig& config,
                                                                            const ExploitProfile& profile) {
    return every_river(board, oop, ip, config, &profile, nullptr);
}

std::vector<TurnRunoutSummary> solve_turn_cards(const Board& flop, const RangeWeights& oop, const RangeWeights& ip,
                                                const RiverTreeConfig& config) {
    return turn_cards(flop, oop, ip, config, nullptr, nullptr);
}

std::vector<TurnRunoutSummary> solve_turn_cards_exploit(const Board& flop, const RangeWeights& oop,
                                                        const RangeWeights& ip, const RiverTreeConfig& config,
                                                        const ExploitProfile& profile) {
    return turn_cards(flop, oop, ip, config, &profile, nullptr);
}

ComboValues mean_combo_values(const std::vector<RunoutResult>& runouts, std::uint8_t player,
                              const RangeWeights& opponent) {
    return mean_values(runouts, player, opponent);
}

ComboValues mean_combo_values(const std::vector<TurnRunoutSummary>& runouts, std::uint8_t player,
                              const RangeWeights& opponent) {
    return mean_values(runouts, player, opponent);
}

std::expected<TurnRiversResult, RunoutSolveError> aggregate_turn_rivers(const Board& board,
                                                                        std::vector<RunoutResult> runouts,
                                                                        std::uint64_t iterations,
                                                                        Clock::time_point start,
                                                                        const RangeWeights& oop,
                                                                        const RangeWeights& ip) {
    const WeightedEvs<RunoutResult> evs(runouts);
    // Zero total weight means every river was unsolved or empty, which is reported as
    // NoViableSolver rather than as a 0/0 EV.
    if (!(evs.total > 0)) return std::unexpected(RunoutSolveError{RunoutSolveError::NoViableSolver, 0});
    TurnRiversResult r;
    r.ev_oop = evs.oop / evs.total;
    r.ev_ip = evs.ip / evs.total;
    // Each player's combo values are weighed by the other player's range, which is why the ranges
    // are crossed here.
    r.oop_evs = mean_combo_values(runouts, 0, ip);
    r.ip_evs = mean_combo_values(runouts, 1, oop);
    r.runouts = std::move(runouts);
    r.iterations = iterations;
    r.board = board;
    r.elapsed_ms = elapsed_ms_since(start);
    return r;
}

std::expected<FlopResult, FlopSolveError> aggregate_flop_turns(const Board& flop,
                                                               std::vector<TurnRunoutSummary> summaries,
                                                               std::uint64_t iterations, Clock::time_point start,
                                                               const RangeWeights& oop, const RangeWeights& ip) {
    const WeightedEvs<TurnRunoutSummary> evs(summaries);
    // As on the turn: a flop whose turns all carry zero weight has no viable solve.
    if (!(evs.total > 0)) return std::unexpected(FlopSolveError{FlopSolveError::NoViableSolver, 0});
    FlopResult r;
    r.ev_oop = evs.oop / evs.total;
    r.ev_ip = evs.ip / evs.total;
    r.oop_evs = mean_combo_values(summaries, 0, ip);
    r.ip_evs = mean_combo_values(summaries, 1, oop);
    r.runouts = std::move(summaries);
    r.iterations = iterations;
    r.board = flop;
    r.elapsed_ms = elapsed_ms_since(start);
    return r;
}

std::expected<TurnRiversResult, RunoutSolveError> solve_turn_rivers(const Board& board, const RangeWeights& oop,
                                                                    const RangeWeights& ip,
                                                                    const RiverTreeConfig& config,
                                                                    const StopCheck& stop) {
    // The stop check is passed by address and is consulted between CFR batches and before each
    // river spot.
    return turn_rivers(board, oop, ip, config, nullptr, &stop);
}

std::expected<TurnRiversResult, RunoutSolveError> solve_turn_rivers_exploit(const Board& board,
                                                                            const RangeWeights& oop,
                                                                            const RangeWeights& ip,
                                                                            const RiverTreeConfig& config,
                                                                            const ExploitProfile& profile,
                                                                            const StopCheck& stop) {
    return turn_rivers(board, oop, ip, config, &profile, &stop);
}

std::expected<FlopResult, FlopSolveError> solve_flop(const Board& flop, const RangeWeights& oop,
                                                     const RangeWeights& ip, const RiverTreeConfig& config,
                                                     const StopCheck& stop) {
    return flop_solve(flop, oop, ip, config, nullptr, &stop);
}

std::expected<FlopResult, FlopSolveError> solve_flop_exploit(const Board& flop, const RangeWeights& oop,
                                                             const RangeWeights& ip, const RiverTreeConfig& config,
                                                             const ExploitProfile& profile,
                                                             const StopCheck& stop) {
    return flop_solve(flop, oop, ip, config, &profile, &stop);
}

std::vector<std::pair<Board, RunoutResult>> solve_river_group(const Board& turn,
                                                              const std::vector<RunoutGroup>& groups,
                                                              const RangeWeights& oop, const RangeWeights& ip,
                                                              const RiverTreeConfig& config) {
    // Solves precomputed groups and returns each canonical board with its result; no profile and
    // no stop check.
    return river_groups(turn, groups, oop, ip, config, nullptr, nullptr);
}

std::vector<std::pair<Board, RunoutResult>> solve_river_group_exploit(const Board& turn,
                                                                      const std::vector<RunoutGroup>& groups,
                                                                      const RangeWeights& oop,
                                                                      const RangeWeights& ip,
                                                                      const RiverTreeConfig& config,
                                                                      const ExploitProfile& profile) {
    return river_groups(turn, groups, oop, ip, config, &profile, nullptr);
}

std::vector<std::pair<Board, TurnRunoutSummary>> solve_turn_group(const Board& flop,
                                                                  const std::vector<RunoutGroup>& groups,
                                                                  const RangeWeights& oop, const RangeWeights& ip,
                                                                  const RiverTreeConfig& config) {
    return turn_groups(flop, groups, oop, ip, config, nullptr, nullptr);
}

std::vector<std::pair<Board, TurnRunoutSummary>> solve_turn_group_exploit(const Board& flop,
                                                                          const std::vector<RunoutGroup>& groups,
                                                                          const RangeWeights& oop,
                                                                          const RangeWeights& ip,
                                                                          const RiverTreeConfig& config,
                                                                          const ExploitProfile& profile) {
    return turn_groups(flop, groups, oop, ip, config, &profile, nullptr);
}

}  // namespace kestavo
