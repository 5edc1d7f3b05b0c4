/*
 * Builds, shows and scores the training drills, and runs the background solve that answers
 * postflop questions. draw_training_question fills a TrainerQuestion. The chart drills set
 * expected_answer at once from a parsed preset or jam chart. A postflop question leaves
 * computed_answer empty, so start_trainer_job_if_wanted launches a thread that runs
 * run_trainer_job. poll_trainer then moves that thread's value from AppState::trainer_receiver
 * onto the question, and only after that does answerable let score_training_answer count an answer
 * into TrainingStats. start_training, apply_training_report and close_training all reset
 * trainer_receiver before they replace or drop the question, and a process-wide mutex lets only
 * one solve run at a time.
 */
#include "app/training.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <exception>
#include <limits>
#include <mutex>
#include <variant>
#include <vector>

#include <pthread.h>

#include <fmt/format.h>

#include "app/app_state.h"
#include "app/pushfold_charts.h"
#include "app/strategy_matrices.h"
#include "core/fault.h"
#include "engine/cfr.h"
#include "engine/solver.h"
#include "engine/suits.h"
#include "engine/tree.h"

namespace kestavo {

namespace {

// The single failure value of the trainer job: every error path returns it, and solve_failed and
// answerable recognise it through std::isfinite.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Attempt limits for each drill's draw loop; when a limit is used up, the question is marked
// unavailable instead of looping forever.
constexpr int kPreflopTries = 40;
constexpr int kPushFoldTries = 60;
constexpr int kPostflopTries = 200;
// A stack is 3 + below(13); assuming below(n) yields 0 to n-1, below returning 12 gives 15 BB.
constexpr std::int32_t kMinPushFoldStack = 3;
constexpr std::uint64_t kPushFoldStackSpan = 13;  // 3 to 15 big blinds

// Five cards, so a fresh state starts on a river board, which matches the default kStreetRiver
// filter.
constexpr std::string_view kDefaultBoardText = "AhKsQd2c7h";
constexpr std::string_view kTrainerOopRange = "22+,A2s+,K8s+,Q9s+,J9s+,T8s+,97s+,86s+,76s,65s,A8o+,KTo+,QTo+,JTo";
constexpr std::string_view kTrainerIpRange = "22+,A2s+,K9s+,Q9s+,J9s+,T9s,98s,87s,76s,A9o+,KJo+,QJo";

// Checked index into the three label arrays below, so a DrillKind outside the enum faults instead
// of reading past an array.
std::size_t drill_index(DrillKind kind) {
    const auto i = static_cast<std::size_t>(kind);
    KV_ASSERT(i < kDrillKinds.size(), "exercice hors plage : {}", i);
    return i;
}

// Row then column of the 13 x 13 grid: every cell, so every class, weighs
// 1/169 whatever its number of combos.
HandClass draw_class(Rng& rng) {
    // Two independent draws rather than a draw weighted by combos: a pair cell and an offsuit cell
    // come up equally often.
    const auto row = static_cast<std::size_t>(rng.below(kGridSize));
    const auto col = static_cast<std::size_t>(rng.below(kGridSize));
    return grid_class(row, col);
}

// A class counts as "play" or "jam" as soon as any of its combos is in the chart. For example, 6
// of 12 offsuit combos gives a frequency of 0.5 and expected_answer true.
void write_chart_answer(TrainerQuestion& q, const RangeWeights& chart, Rng& rng) {
    q.hand_class = draw_class(rng);
    q.class_frequency = chart_class_frequency(chart, q.hand_class);
    q.expected_answer = q.class_frequency > 0.0f;
}

bool draw_preflop_question(TrainerQuestion& q, Rng& rng) {
    const std::span<const Position> seats = table_format_seats(q.table_format);
    if (seats.empty()) return false;
    for (int attempt = 0; attempt < kPreflopTries; ++attempt) {
        // With random spots off, the forced filters are read again on each attempt, so the
        // fallback chart written below takes effect on the next try.
        Position seat = q.forced_position;
        PresetChartKind kind = q.forced_chart;
        if (q.random_spots) {
            seat = seats[rng.below(seats.size())];
            kind = kPresetChartKinds[rng.below(kPresetChartKinds.size())];
        }
        const auto text = preset_range(q.table_format, seat, kind);
        if (!text) {
            // A forced situation the seat has no chart for: its open-raise
            // chart instead, and the filter says so.
            if (!q.random_spots) q.forced_chart = PresetChartKind::OpenRaiseChart;
            continue;
        }
        const auto chart = parse_range(*text);
        if (!chart) continue;
        q.drawn_position = seat;
        q.drawn_chart = kind;
        write_chart_answer(q, *chart, rng);
        return true;
    }
    return false;
}

// Draws a seat and a stack, then a class from the jam chart for that pair; a seat or stack with no
// chart or no parse just costs one try.
bool draw_pushfold_question(TrainerQuestion& q, Rng& rng) {
    const std::span<const Position> seats = table_format_seats(q.table_format);
    if (seats.empty()) return false;
    for (int attempt = 0; attempt < kPushFoldTries; ++attempt) {
        const Position seat = q.random_spots ? seats[rng.below(seats.size())] : q.forced_position;
        const auto stack = kMinPushFoldStack + static_cast<std::int32_t>(rng.below(kPushFoldStackSpan));
        // The big blind never has a jam chart here. With random spots off and BB forced, all 60
        // tries fail and the question becomes unavailable.
        if (seat == Position::Bb) continue;
        const auto text = pushfold_jam_range(static_cast<std::uint32_t>(stack), seat);
        if (!text) continue;
        const auto chart = parse_range(*text);
        if (!chart) continue;
        q.drawn_position = seat;
        q.stack_bb = stack;
        write_chart_answer(q, *chart, rng);
        return true;
    }
    return false;
}

bool draw_postflop_question(TrainerQuestion& q, Rng& rng) {
    // Street 0, 1 or 2 maps to 3, 4 or 5 cards: on the turn, 3 + 1 gives 4 cards, and the river is
    // capped at 5.
    const std::uint8_t street = q.random_spots ? static_cast<std::uint8_t>(rng.below(3)) : q.forced_street;
    const std::size_t cards = street >= kStreetRiver ? 5 : 3 + street;
    const RangeWeights& oop = trainer_default_ranges().first;
    for (int attempt = 0; attempt < kPostflopTries; ++attempt) {
        std::vector<Card> deck = full_deck();
        rng.shuffle(deck);
        std::string text;
        // Round-trips the shuffled cards through text so that parse_board builds the Board; a full
        // deck prefix can only fail to parse through a fault.
        for (std::size_t i = 0; i < cards; ++i) text += format_card(deck[i]);
        const auto board = parse_board(text);
        if (!board) fault("board aléatoire valide");
        const HandClass cls = draw_class(rng);
        // Rejects classes that the OOP range never holds, or whose combos all share a card with
        // the board, since the solve would have no entry for them.
        if (!postflop_class_is_live(oop, *board, cls)) continue;
        q.board = *board;
        q.hand_class = cls;
        // Clearing the old answer makes answer_pending true, which is what triggers the next
        // trainer job. expected_answer is only set later, in poll_trainer.
        q.computed_answer.reset();
        return true;
    }
    return false;
}

// An empty StopRequested, the default of run_trainer_job, means the job never stops early.
bool stop_asked(const StopRequested& stop) { return stop && stop(); }

// One count per CFR iteration: an iteration takes milliseconds, the count
// nothing.
std::atomic<std::uint64_t>& trainer_iteration_count() {
    static std::atomic<std::uint64_t> count{0};
    return count;
}

// One trainer solve at a time. A flop solver takes a while to build (and
// hundreds of megabytes) with no stop check inside: questions skipped one
// after another would otherwise hold several of them at once. An abandoned
// job that gets its turn stops at its first check.
std::mutex& trainer_solve_turn() {
    static std::mutex turn;
    return turn;
}

// Writes a crash record without throwing.
void log_fault(std::string message) {
    try {
        fault(std::move(message));
    } catch (...) {
    }
}

// The job's value, NaN for every failure; every failure leaves a crash
// record, as the window's notice promises.
double trainer_value(const TrainerJobInput& input, const StopRequested& stop) {
    // The lock is held for the whole solve. A job abandoned while it waits gets the lock, then
    // stops at the first stop_asked check before building its tree.
    try {
        const std::lock_guard turn(trainer_solve_turn());
        const std::optional<double> value = run_trainer_job(input, stop);
        // Stopped: the receiver is gone and nobody reads this.
        if (!value) return kNaN;
        if (!std::isfinite(*value)) {
            // A non-finite frequency, including the NaN that run_trainer_job returns for a missing
            // root or class, is turned into a Fault. The catch below maps it to kNaN with a record
            // already written.
            fault(fmt::format("fréquence de mise non finie pour {} sur {}", format_hand_class(input.hand_class),
                              format_board(input.board)));
        }
        return *value;
    } catch (const Fault&) {
        // The fault hook has written the record.
    } catch (const std::exception& e) {
        log_fault(fmt::format("exception dans la résolution d'entraînement : {}", e.what()));
    } catch (...) {
        log_fault("exception inconnue dans la résolution d'entraînement");
    }
    return kNaN;
}

}  // namespace

std::string_view drill_kind_label(DrillKind kind) {
    // Indexed in DrillKind order: PreflopRanges, PushFold, Postflop.
    static constexpr std::array<std::string_view, 3> labels = {"Ranges préflop", "Push/Fold", "Postflop"};
    return labels[drill_index(kind)];
}

std::string_view positive_answer_label(DrillKind kind) {
    static constexpr std::array<std::string_view, 3> labels = {"JOUER", "JAM", "BET"};
    return labels[drill_index(kind)];
}

std::string_view negative_answer_label(DrillKind kind) {
    static constexpr std::array<std::string_view, 3> labels = {"FOLD", "FOLD", "CHECK"};
    return labels[drill_index(kind)];
}

float chart_class_frequency(const RangeWeights& chart, const HandClass& cls) {
    const std::vector<Hand> combos = class_combos(cls);
    // Any positive weight counts, so a combo held at 0.25 adds as much to the share as one held at
    // 1.
    const auto in_chart = std::count_if(combos.begin(), combos.end(),
                                        [&](const Hand& h) { return chart[combo_index(h)] > 0.0f; });
    // The max with 1 keeps an empty combo list at 0 instead of dividing by zero.
    return static_cast<float>(in_chart) / static_cast<float>(std::max<std::size_t>(combos.size(), 1));
}

bool postflop_class_is_live(const RangeWeights& oop, const Board& board, const HandClass& cls) {
    const std::uint64_t dead = board_mask(board);
    const std::vector<Hand> combos = class_combos(cls);
    return std::any_of(combos.begin(), combos.end(), [&](const Hand& h) {
        // A combo is blocked when its card mask shares a bit with the board mask, meaning one of
        // its two cards is on the board.
        return oop[combo_index(h)] > 0.0f && (combo_mask(h) & dead) == 0;
    });
}

const std::pair<RangeWeights, RangeWeights>& trainer_default_ranges() {
    // Parsed once for the process (thread-safe initialisation).
    static const std::pair<RangeWeights, RangeWeights> ranges = [] {
        const auto oop = parse_range(kTrainerOopRange);
        // fault does not return normally, so the dereferences below run only on successful parses.
        if (!oop) fault("range OOP trainer valide");
        const auto ip = parse_range(kTrainerIpRange);
        if (!ip) fault("range IP trainer valide");
        return std::pair{*oop, *ip};
    }();
    return ranges;
}

// Everything not set here keeps TrainerQuestion's member defaults, including random spots, a stack
// of 10 BB and the river filter.
TrainingState new_training_state(TableFormat format, Rng rng) {
    const auto board = parse_board(kDefaultBoardText);
    if (!board) fault("board par défaut valide");
    const std::span<const Position> seats = table_format_seats(format);
    const bool has_btn = std::find(seats.begin(), seats.end(), Position::Btn) != seats.end();
    // BTN is used when the table has it, and also when the format lists no seats; otherwise the
    // first listed seat is used.
    const Position seat = has_btn || seats.empty() ? Position::Btn : seats.front();

    TrainingState state;
    TrainerQuestion& q = state.question;
    q.board = *board;
    q.table_format = format;
    q.forced_position = seat;
    q.drawn_position = seat;
    state.rng = rng;
    return state;
}

void draw_training_question(TrainerQuestion& q, Rng& rng) {
    bool drawn = false;
    // The switch has no default: a drill_kind outside the enum leaves drawn false, and the
    // question becomes unavailable.
    switch (q.drill_kind) {
        case DrillKind::PreflopRanges: drawn = draw_preflop_question(q, rng); break;
        case DrillKind::PushFold: drawn = draw_pushfold_question(q, rng); break;
        case DrillKind::Postflop: drawn = draw_postflop_question(q, rng); break;
    }
    // Out of tries, the previous question (maybe another drill's) must not
    // be answered and scored under these settings.
    q.unavailable = !drawn;
    q.last_result = kNotAnswered;
}

void start_training(AppState& app, Rng rng) {
    TrainingState state = new_training_state(app.spot.table_format, rng);
    // The first question is drawn before the state is installed. For a postflop question, the next
    // start_trainer_job_if_wanted launches its solve.
    draw_training_question(state.question, state.rng);
    // The previous run's solve is of no use any more.
    app.trainer_receiver.reset();
    app.training = std::move(state);
}

std::uint8_t board_street(const Board& board) {
    if (board.count == 3) return kStreetFlop;
    if (board.count == 4) return kStreetTurn;
    return kStreetRiver;
}

std::string_view street_label(std::uint8_t street) {
    if (street == kStreetFlop) return "Flop";
    if (street == kStreetTurn) return "Turn";
    return "River";
}

std::string training_question_text(const TrainerQuestion& q) {
    switch (q.drill_kind) {
        case DrillKind::PreflopRanges:
            return fmt::format("Tu es {} ({}). Action étudiée : {}.", position_label(q.drawn_position),
                               table_format_label(q.table_format), preset_chart_kind_label(q.drawn_chart));
        case DrillKind::PushFold:
            return fmt::format(
                "Tu es {} ({}), {} BB effectifs. Tout le monde fold jusqu'à toi. Tu pars à tapis (jam) ou tu folds ?",
                position_label(q.drawn_position), table_format_label(q.table_format), q.stack_bb);
        case DrillKind::Postflop:
            return fmt::format("Tu es OOP au {}. À toi de parler : BET (3/4 pot) ou CHECK ?",
                               street_label(board_street(q.board)));
    }
    // Reached only for a drill_kind outside the enum; fault ends the call, so nothing falls off
    // the end of the function.
    fault(fmt::format("exercice hors plage : {}", static_cast<unsigned>(q.drill_kind)));
}

std::string training_feedback_text(const TrainerQuestion& q) {
    std::string situation;
    std::string_view verb;
    float percent = 0;
    switch (q.drill_kind) {
        case DrillKind::PreflopRanges:
            situation = fmt::format("{} {}", position_label(q.drawn_position), preset_chart_kind_label(q.drawn_chart));
            verb = "jouée";
            percent = q.class_frequency * 100.0f;
            break;
        case DrillKind::PushFold:
            situation = fmt::format("{} {} BB", position_label(q.drawn_position), q.stack_bb);
            verb = "jammée";
            percent = q.class_frequency * 100.0f;
            break;
        case DrillKind::Postflop:
            situation = std::string(street_label(board_street(q.board)));
            verb = "misée";
            // Postflop shows the solver's bet frequency, or 0 while it is absent. For example,
            // 0.62 prints as 62%.
            percent = static_cast<float>(q.computed_answer.value_or(0.0) * 100.0);
            break;
    }
    const std::string_view right =
        q.expected_answer ? positive_answer_label(q.drill_kind) : negative_answer_label(q.drill_kind);
    return fmt::format("{} : bonne réponse = {} (cette main est {} {:.0f}% du temps).", situation, right, verb,
                       percent);
}

std::string training_score_text(const TrainingStats& stats) {
    // With no answers yet the accuracy shows 0% instead of dividing by zero; 3 right out of 4
    // gives 75.
    const float accuracy = stats.answered == 0 ? 0.0f
                                               : static_cast<float>(stats.correct) /
                                                     static_cast<float>(stats.answered) * 100.0f;
    return fmt::format("Score : {}/{} ({:.0f}%)   ·   Série : {}", stats.correct, stats.answered, accuracy,
                       stats.streak);
}

std::string training_category(const TrainerQuestion& q) {
    switch (q.drill_kind) {
        case DrillKind::PreflopRanges: return std::string(preset_chart_kind_label(q.drawn_chart));
        case DrillKind::PushFold: {
            // Read as unsigned, as the stack always is.
            const auto stack = static_cast<std::uint32_t>(q.stack_bb);
            // Bands for stacks 3 to 15: 7 maps to "≤7 BB", 8 and 11 map to "8-11 BB", and 12 or
            // more maps to "12-15 BB". A negative stack would read as a huge unsigned value and
            // land in the last band.
            const std::string_view band = stack < 8 ? "≤7 BB" : stack < 12 ? "8-11 BB" : "12-15 BB";
            return fmt::format("Push/Fold {}", band);
        }
        case DrillKind::Postflop: return fmt::format("Postflop {}", street_label(board_street(q.board)));
    }
    fault(fmt::format("exercice hors plage : {}", static_cast<unsigned>(q.drill_kind)));
}

// Together with solve_failed, this splits a live postflop question into three cases: no value yet
// (pending), NaN (failed), or a finite frequency (answerable).
bool answer_pending(const TrainerQuestion& q) {
    return !q.unavailable && q.drill_kind == DrillKind::Postflop && !q.computed_answer;
}

bool solve_failed(const TrainerQuestion& q) {
    return !q.unavailable && q.drill_kind == DrillKind::Postflop && q.computed_answer &&
           !std::isfinite(*q.computed_answer);
}

bool answerable(const TrainerQuestion& q) {
    // Moving last_result away from kNotAnswered is what stops a second click on the same question
    // from being scored.
    if (q.unavailable || q.last_result != kNotAnswered) return false;
    // A postflop answer counts only against the solver's own answer.
    if (q.drill_kind == DrillKind::Postflop) return q.computed_answer && std::isfinite(*q.computed_answer);
    return true;
}

void score_training_answer(TrainingState& state, bool positive) {
    TrainerQuestion& q = state.question;
    if (!answerable(q)) return;
    TrainingStats& s = state.stats;
    // For postflop, expected_answer comes from poll_trainer, and answerable has already confirmed
    // the value arrived and is finite.
    const bool right = positive == q.expected_answer;
    q.last_result = right ? kAnswerRight : kAnswerWrong;
    ++s.answered;
    if (right) {
        ++s.correct;
        ++s.streak;
    } else {
        s.streak = 0;
    }
    // operator[] creates the category with zero counts the first time it is answered, before
    // counting it.
    CategoryScore& category = s.categories[training_category(q)];
    ++category.total;
    if (right) ++category.correct;
}

void reset_training_stats(TrainingStats& stats) {
    stats.correct = 0;
    stats.answered = 0;
    stats.streak = 0;
    stats.categories.clear();
}

float category_rate(const CategoryScore& score) {
    // A category with no answers reads 0, which ranks it among the weakest in categories_by_rate.
    return static_cast<float>(score.correct) / static_cast<float>(std::max<std::uint64_t>(score.total, 1));
}

RateBand rate_band(float rate) {
    // The bounds are inclusive: 0.8 is Good, while 0.79 is Middling.
    if (rate >= 0.8f) return RateBand::Good;
    if (rate >= 0.5f) return RateBand::Middling;
    return RateBand::Leak;
}

std::vector<std::pair<std::string, CategoryScore>> categories_by_rate(const TrainingStats& stats) {
    std::vector<std::pair<std::string, CategoryScore>> rows(stats.categories.begin(), stats.categories.end());
    // stable_sort keeps the map's key order among equal rates, so ties are listed alphabetically
    // by category name.
    std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) {
        return category_rate(a.second) < category_rate(b.second);
    });
    return rows;
}

std::string category_score_text(const CategoryScore& score) {
    return fmt::format("{}/{} ({:.0f}%)", score.correct, score.total, category_rate(score) * 100.0f);
}

void apply_training_report(AppState& app, const TrainingReport& report, bool open) {
    if (!app.training) return;
    TrainingState& state = *app.training;
    // The answer is scored against the question still on screen, before any new draw. If reset is
    // also set in this frame, the answer just counted is wiped.
    if (report.answer) score_training_answer(state, *report.answer);
    if (report.reset) reset_training_stats(state.stats);
    if (report.next_question || report.settings_changed) {
        // Dropped first: the running solve belongs to the old question.
        app.trainer_receiver.reset();
        draw_training_question(state.question, state.rng);
    }
    // Closing comes last so that an answer given in the closing frame is still applied to the
    // state before it is dropped.
    if (!open) close_training(app);
}

void close_training(AppState& app) {
    app.trainer_receiver.reset();
    app.training.reset();
}

TrainerJobInput make_trainer_job_input(const TrainerQuestion& q) {
    // The question's fields are copied, so the job keeps its own board and class even after the
    // question is redrawn.
    return TrainerJobInput{q.board, board_street(q.board), q.hand_class};
}

TrainerTree build_trainer_tree(const Board& board, std::uint8_t street, bool grouping) {
    if (street == kStreetFlop) {
        FlopTreeConfig config;
        // 75 chips, as on the later streets: the question asks about a bet of
        // three quarters of the pot.
        config.flop_bets = {kTrainerBetChips};
        config.turn_bets = {kTrainerBetChips};
        config.bet_sizes = {kTrainerRiverSize};
        config.pot = kTrainerPot;
        config.effective_stack = kTrainerStack;
        return {build_flop_solver_tree(board, config, grouping), kTrainerFlopIterations};
    }
    if (street == kStreetTurn) {
        StreetTreeConfig config;
        config.turn_bets = {kTrainerBetChips};
        config.bet_sizes = {kTrainerRiverSize};
        config.pot = kTrainerPot;
        config.effective_stack = kTrainerStack;
        return {build_turn_solver_tree(board, config, grouping), kTrainerTurnIterations};
    }
    RiverTreeConfig config;
    config.bet_sizes = {kTrainerRiverSize};
    config.pot = kTrainerPot;
    config.effective_stack = kTrainerStack;
    // The river tree is built from its config alone, so the board and grouping are not used on
    // this street.
    return {build_river_tree(config), kTrainerRiverIterations};
}

std::optional<double> run_trainer_job(const TrainerJobInput& input, const StopRequested& stop) {
    const auto& [oop, ip] = trainer_default_ranges();
    // Both fixed ranges are unchanged by any suit relabelling, so the trees
    // may deal one card per group of equivalent cards.
    const bool grouping = is_suit_symmetric(oop) && is_suit_symmetric(ip);
    if (stop_asked(stop)) return std::nullopt;

    auto [tree, iterations] = build_trainer_tree(input.board, input.street, grouping);
    // Building a flop tree and its solver takes a while: not for nobody.
    if (stop_asked(stop)) return std::nullopt;
    Solver solver = create_solver(std::move(tree), input.board, oop, ip);
    for (std::uint64_t i = 0; i < iterations; ++i) {
        // Checked before each iteration, so a dropped receiver costs at most one more
        // cfr_iteration after the stop is requested.
        if (stop_asked(stop)) return std::nullopt;
        cfr_iteration(solver);
        // Counted only for iterations that actually ran, which is how trainer_iterations_run shows
        // whether an abandoned job stopped.
        trainer_iteration_count().fetch_add(1);
    }
    const std::size_t root = solver.tree.root;
    if (root >= solver.tree.nodes.size() || !std::holds_alternative<DecisionNode>(solver.tree.nodes[root].kind)) {
        // A missing or non-decision root returns NaN rather than nullopt, so trainer_value treats
        // it as a failure and logs it instead of a stop.
        return kNaN;
    }
    const ClassMap bets = class_strategy_map(solver, oop, root);
    const auto found = bets.find(input.hand_class);
    return found == bets.end() ? kNaN : found->second;
}

std::uint64_t trainer_iterations_run() { return trainer_iteration_count().load(); }

Receiver<double> launch_trainer_job(TrainerJobInput input) {
    // input is captured by value, so the thread owns its copy; the stop callback reads self, which
    // lives for the whole job call.
    return spawn_job<double>(
        [input](const Sender<double>& self) {
            // Names the thread in crash records.
            pthread_setname_np(pthread_self(), "kv-entrainement");
            return trainer_value(input, [&self] { return self.abandoned(); });
        },
        // trainer_value catches everything; this only answers for the
        // impossible.
        [](const std::string&) { return kNaN; },
        [](const std::string& reason) {
            // The third handler covers a refused thread: it still yields NaN, so the frame sees a
            // failed solve instead of a spinner that never ends.
            log_fault(fmt::format("impossible de lancer la résolution d'entraînement : le système refuse de créer "
                                  "un thread ({})",
                                  reason));
            return kNaN;
        });
}

bool poll_trainer(AppState& app) {
    if (!app.trainer_receiver) return false;
    TryRecv<double> got = app.trainer_receiver->try_recv();
    // Empty means the job is still running: the receiver is kept, and true keeps the frame
    // polling.
    if (got.status == RecvStatus::Empty) return true;
    // A job always answers; a channel closed without a value means it died on
    // the way, and waiting on would leave the spinner for good.
    const double value = got.status == RecvStatus::Value ? *got.value : kNaN;
    app.trainer_receiver.reset();
    // The value is only applied if the window is still open on a postflop question; otherwise it
    // is discarded along with the receiver.
    if (app.training && app.training->question.drill_kind == DrillKind::Postflop) {
        TrainerQuestion& q = app.training->question;
        q.computed_answer = value;
        // A bet frequency of one half or more makes BET right, so 0.5 gives BET and 0.49 gives
        // CHECK. NaN compares false, but answerable rejects it anyway.
        q.expected_answer = value >= 0.5;
    }
    return false;
}

bool trainer_job_wanted(const AppState& app) {
    // Requiring no receiver keeps it to one job per question: once a job is launched, this stays
    // false until poll_trainer drops the receiver.
    return !app.trainer_receiver && app.training && answer_pending(app.training->question);
}

bool start_trainer_job_if_wanted(AppState& app) {
    if (!trainer_job_wanted(app)) return false;
    // Setting the receiver here makes trainer_job_wanted false on the following frames, so the
    // solve is not launched twice.
    app.trainer_receiver = launch_trainer_job(make_trainer_job_input(app.training->question));
    return true;
}

}  // namespace kestavo
