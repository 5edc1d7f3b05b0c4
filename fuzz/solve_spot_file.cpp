// A spot file the program would solve, solved by its mode's own engine path on
// a small budget: the pre-check and the analysis job's input check agree;
// building the tree and the solver never faults; every value read out is
// finite and the two EVs add up to the pot, before and after the spot's leaks
// are locked in. The sizes, the pot, the stack and the board are the file's;
// each range is cut to its first combos and each solve to a few iterations.
//
// A flop tree takes seconds per walk in this instrumented build, so the flop
// modes solve one turn of the flop the way the mode solves every turn: Flop
// unifié the turn and river tree under a called flop bet (the largest pot the
// flop can carry into the turn), Flop rapide every river of that turn.
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/analysis.h"
#include "app/analysis_job.h"
#include "app/bridges.h"
#include "app/sizing.h"
#include "app/spot.h"
#include "check.h"
#include "core/fault.h"
#include "core/number.h"
#include "engine/best_response.h"
#include "engine/board.h"
#include "engine/cfr.h"
#include "engine/locks.h"
#include "engine/range.h"
#include "engine/runouts.h"
#include "engine/solver.h"
#include "engine/suits.h"
#include "engine/tree.h"

using namespace kestavo;

namespace {

constexpr std::size_t kMaxCombos = 6;  // per range, clear of the board
// Iterations per solve: a turn tree's walk costs about 48 river trees'.
constexpr int kRiverIterations = 3;
constexpr int kTurnIterations = 1;
constexpr std::uint64_t kRunoutIterations = 1;  // per river of the runout modes

// The range's first kMaxCombos combos clear of the board, with their weights.
// The combos the board blocks stay (the solver leaves them out): a range that
// small stays whole, suit symmetry included, and its trees group their cards
// as the program's do.
RangeWeights cut(const RangeWeights& range, const Board& board) {
    RangeWeights out{};
    std::size_t kept = 0;
    const std::uint64_t dead = board_mask(board);
    for_each_combo([&](ComboIndex i, Hand h) {
        if (!(range[i] > 0.0f)) return;
        if (combo_mask(h) & dead) {
            out[i] = range[i];
        } else if (kept < kMaxCombos) {
            out[i] = range[i];
            ++kept;
        }
    });
    return out;
}

void check_evs(double ev_oop, double ev_ip, double pot) {
    FUZZ_CHECK(std::isfinite(ev_oop) && std::isfinite(ev_ip), "finite EVs");
    // Chips are whole numbers up to 2^32: a relative bound.
    FUZZ_CHECK(std::fabs(ev_oop + ev_ip - pot) <= 1e-6 * pot, "the EVs add up to the pot");
}

void check_combo_values(const ComboValues& values) {
    for (const auto& [combo, v] : values) FUZZ_CHECK(std::isfinite(v), "finite combo values");
}

void check_exploitability(double e, double pot) {
    // A best response earns at least what the strategies it answers give it.
    FUZZ_CHECK(std::isfinite(e) && e >= -1e-6 * pot, "a finite exploitability, not below 0");
}

void check_read_outs(const Solver& solver, double pot) {
    check_evs(root_ev_oop(solver), root_ev_ip(solver), pot);
    // Combo values exist on river boards only; the best responses of a turn
    // tree would double the time of an input.
    if (solver.board.count != 5) return;
    check_combo_values(combo_evs(solver, 0));
    check_combo_values(combo_evs(solver, 1));
    check_exploitability(exploitability(solver), pot);
}

void iterate(Solver& solver) {
    const int n = solver.board.count == 5 ? kRiverIterations : kTurnIterations;
    for (int i = 0; i < n; ++i) cfr_iteration(solver);
}

// One tree: a few iterations, the read-outs; with a profile that locks, the
// leaks, a few more iterations and the read-outs again.
void solve_tree(Tree tree, const Board& board, const RangeWeights& oop, const RangeWeights& ip, double pot,
                const std::optional<ExploitProfile>& profile) {
    Solver solver = create_solver(std::move(tree), board, oop, ip);
    if (!has_possible_pair(solver)) return;
    iterate(solver);
    check_read_outs(solver, pot);
    if (!profile || !apply_exploit_locks(solver, *profile)) return;
    clear_unlocked_strategy_sums(solver);
    iterate(solver);
    check_read_outs(solver, pot);
}

template <class Result, class Error>
void check_runouts(const std::expected<Result, Error>& result, double pot) {
    if (!result) {
        FUZZ_CHECK(result.error().kind == Error::NoViableSolver, "the board has the mode's card count");
        return;
    }
    check_evs(result->ev_oop, result->ev_ip, pot);
    check_combo_values(result->oop_evs);
    check_combo_values(result->ip_evs);
    for (const auto& r : result->runouts) {
        if (!(r.weight > 0)) continue;
        check_evs(r.ev_oop, r.ev_ip, pot);
        check_combo_values(r.oop_evs);
        check_combo_values(r.ip_evs);
        if constexpr (requires { r.exploitability; }) check_exploitability(r.exploitability, pot);
    }
}

// The flop with one more card, chosen by `seed` among the cards off it.
Board with_turn_card(const Board& flop, std::size_t seed) {
    std::vector<Card> off;
    for (std::size_t i = 0; i < 52; ++i)
        if (const Card c = *card_from_index(i); !board_contains(flop, c)) off.push_back(c);
    std::vector<Card> cards(board_span(flop).begin(), board_span(flop).end());
    cards.push_back(off[seed % off.size()]);
    const auto turn = make_board(cards);
    FUZZ_CHECK(turn.has_value(), "a card off the flop makes a turn");
    return *turn;
}

RiverTreeConfig small_budget(RiverTreeConfig config) {
    config.target_exploitability = 0;
    config.max_iterations = kRunoutIterations;
    config.check_every = kRunoutIterations;
    return config;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // A fault's message on standard error before libFuzzer reports the abort.
    install_fault_hook(stderr_fault_hook);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto spot = parse_spot_file(fuzz::as_text(data, size));
    if (!spot || spot->mode == Mode::Assistant || spot->mode == Mode::Preflop) return 0;

    // The job stops at its first stop check, which comes after every input
    // check: an analysis stopped there has accepted the spot.
    const bool valid = spot_is_valid(*spot);
    const auto answer = run_analysis_job(make_analysis_job(*spot, nullptr), [] { return true; });
    FUZZ_CHECK(!answer.has_value(), "a job stopped at once has no report");
    const bool accepted = answer.error() == kStoppedText || answer.error() == kNoPossiblePairText;
    FUZZ_CHECK(valid == accepted, "the pre-check and the job's input check agree");
    if (!valid) return 0;

    const auto board = parse_board(spot->board);
    const auto oop_range = parse_range(spot->oop);
    const auto ip_range = parse_range(spot->ip);
    const auto pot = parse_u32(spot->pot);
    const auto stack = parse_u32(spot->effective_stack);
    const auto sizings = parse_sizings(spot->sizing);
    FUZZ_CHECK(board && oop_range && ip_range && pot && stack && sizings, "a valid spot parses");
    const RangeWeights oop = cut(*oop_range, *board), ip = cut(*ip_range, *board);
    const auto profile = spot_exploit_profile(*spot);
    const double chips = *pot;
    const float first = sizings->front();
    const bool grouping = is_suit_symmetric(oop) && is_suit_symmetric(ip);

    switch (spot->mode) {
        case Mode::River: {
            solve_tree(build_river_tree(river_tree_config(*sizings, *pot, *stack)), *board, oop, ip, chips, profile);
            break;
        }
        case Mode::TurnUnified: {
            const StreetTreeConfig config = turn_unified_tree_config(first, *pot, *stack);
            solve_tree(build_turn_solver_tree(*board, config, grouping), *board, oop, ip, chips, profile);
            break;
        }
        case Mode::FlopUnified: {
            // The mode's flop tree under one turn card, after the flop bet
            // is called.
            const FlopTreeConfig flop = flop_unified_tree_config(first, *pot, *stack);
            const std::uint32_t flop_bet = flop.flop_bets.empty() ? 0 : flop.flop_bets.front();
            StreetTreeConfig config;
            config.turn_bets = flop.turn_bets;
            config.bet_sizes = flop.bet_sizes;
            config.raise_sizes = flop.raise_sizes;
            config.max_raises = flop.max_raises;
            config.all_in = flop.all_in;
            config.pot = flop.pot + 2 * flop_bet;
            config.effective_stack = flop.effective_stack - flop_bet;
            const Board turn = with_turn_card(*board, size);
            solve_tree(build_turn_solver_tree(turn, config, grouping), turn, oop, ip, config.pot, profile);
            break;
        }
        case Mode::TurnRivers: {
            const RiverTreeConfig config = small_budget(turn_rivers_config(*pot, first, *stack));
            check_runouts(solve_turn_rivers(*board, oop, ip, config), chips);
            if (profile) check_runouts(solve_turn_rivers_exploit(*board, oop, ip, config, *profile), chips);
            break;
        }
        case Mode::Flop: {
            const RiverTreeConfig config = small_budget(flop_runouts_config(*pot, first, *stack));
            const Board turn = with_turn_card(*board, size);
            check_runouts(solve_turn_rivers(turn, oop, ip, config), chips);
            if (profile) check_runouts(solve_turn_rivers_exploit(turn, oop, ip, config, *profile), chips);
            break;
        }
        default:
            break;
    }
    return 0;
}
