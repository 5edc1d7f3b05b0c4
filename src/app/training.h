// Training drills: the questions (preflop charts, push/fold, postflop), the
// background solve that answers a postflop question, the scoring of every
// answer and what the frame does for the training window.
//
// Three drills. A preflop question asks whether a class is played from a seat
// in a chart situation, a push/fold question whether it jams a short stack
// when everybody folded to the player; both are answered from the built-in
// charts at once. A postflop question asks OOP to bet three quarters of the
// pot or check on a random board; a small fixed CFR+ solve on a thread of its
// own (the trainer job) gives the class's bet frequency, and BET is right
// from one half on.
//
// Every question is tied to its own solve: drawing a question, closing the
// window or starting a new run drops the running job's receiver, so its late
// value never lands on another question, and the job stops at its next
// iteration instead of solving on for nobody.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "app/bridges.h"
#include "core/channel.h"
#include "core/rng.h"
#include "engine/board.h"
#include "engine/charts.h"
#include "engine/class.h"
#include "engine/range.h"
#include "engine/tree.h"

namespace kestavo {

struct AppState;

enum class DrillKind : std::uint8_t { PreflopRanges, PushFold, Postflop };

inline constexpr std::array<DrillKind, 3> kDrillKinds = {DrillKind::PreflopRanges, DrillKind::PushFold,
                                                          DrillKind::Postflop};

// "Ranges préflop", "Push/Fold", "Postflop".
std::string_view drill_kind_label(DrillKind kind);
// The two answers: "JOUER" / "FOLD", "JAM" / "FOLD", "BET" / "CHECK".
std::string_view positive_answer_label(DrillKind kind);
std::string_view negative_answer_label(DrillKind kind);

// `last_result` values.
inline constexpr std::uint8_t kAnswerWrong = 0;
inline constexpr std::uint8_t kAnswerRight = 1;
inline constexpr std::uint8_t kNotAnswered = 2;

// `forced_street` values (and the trainer job's street).
inline constexpr std::uint8_t kStreetFlop = 0;
inline constexpr std::uint8_t kStreetTurn = 1;
inline constexpr std::uint8_t kStreetRiver = 2;

// The current question and the drill settings the window edits.
struct TrainerQuestion {
    // Postflop: absent from the draw until the trainer job answers; then the
    // class's OOP bet frequency, or NaN when the solve failed.
    std::optional<double> computed_answer;
    // Chart drills: the share of the class's combos in the chart.
    float class_frequency = 0;
    std::int32_t stack_bb = 10;  // push/fold, 3 to 15
    Board board{};               // postflop, 3 to 5 cards
    bool random_spots = true;    // false: the forced filters below
    bool expected_answer = false;  // true: play, jam or bet
    DrillKind drill_kind = DrillKind::PreflopRanges;
    HandClass hand_class{HandClassKind::Pair, 12, 0};
    std::uint8_t last_result = kNotAnswered;
    std::uint8_t forced_street = kStreetRiver;
    TableFormat table_format = TableFormat::SixMax;
    PresetChartKind forced_chart = PresetChartKind::OpenRaiseChart;
    PresetChartKind drawn_chart = PresetChartKind::OpenRaiseChart;
    Position forced_position = Position::Btn;
    Position drawn_position = Position::Btn;
    // The last draw found no question for these settings (a forced seat
    // without a jam chart): nothing on screen may be answered until a draw
    // succeeds.
    bool unavailable = false;
};

struct CategoryScore {
    std::uint64_t correct = 0;
    std::uint64_t total = 0;
    friend bool operator==(const CategoryScore&, const CategoryScore&) = default;
};

struct TrainingStats {
    std::uint64_t correct = 0;
    std::uint64_t answered = 0;
    std::uint64_t streak = 0;
    std::map<std::string, CategoryScore> categories;  // created at their first answer
};

// The training window's state: present in AppState while the window is open.
// The questions are drawn from its own random source.
struct TrainingState {
    TrainerQuestion question;
    TrainingStats stats;
    Rng rng = Rng::from_seed(0);
};

// ---- Questions -------------------------------------------------------------------

// The fixed ranges of every postflop question, OOP then IP (parsed once).
const std::pair<RangeWeights, RangeWeights>& trainer_default_ranges();

// The share of a class's combos that a chart holds (any weight above 0
// counts in full): what a chart question's right answer rests on.
float chart_class_frequency(const RangeWeights& chart, const HandClass& cls);
// A postflop class is asked only with an OOP combo clear of the board.
bool postflop_class_is_live(const RangeWeights& oop, const Board& board, const HandClass& cls);

// A fresh run on a table: no answer yet, counters at zero, BTN (or the
// table's first seat), 10 BB, board AhKsQd2c7h, random spots, river filter.
TrainingState new_training_state(TableFormat format, Rng rng);

// Replaces the question by a new one of the current drill and filters, and
// ends with `last_result` back at "no answer yet". A drill that finds no
// question in its tries marks the question unavailable.
void draw_training_question(TrainerQuestion& question, Rng& rng);

// The toolbar's "🎓": a fresh run on the spot's table with its first
// question replaces any run in progress (counters included) and its solve.
void start_training(AppState& app, Rng rng);

// ---- Questions as the window shows them -----------------------------------------

// 3 cards: flop, 4: turn, otherwise river.
std::uint8_t board_street(const Board& board);
// "Flop", "Turn", "River".
std::string_view street_label(std::uint8_t street);

// The question text of the current drill.
std::string training_question_text(const TrainerQuestion& q);
// The right answer's line under the verdict: "BTN Open-raise : bonne réponse
// = JOUER (cette main est jouée 50% du temps)."
std::string training_feedback_text(const TrainerQuestion& q);
// "Score : 3/4 (75%)   ·   Série : 0".
std::string training_score_text(const TrainingStats& stats);

// The answer a category is counted under: the chart's label, "Push/Fold ≤7 BB"
// (below 8), "Push/Fold 8-11 BB" (below 12), "Push/Fold 12-15 BB",
// "Postflop Flop" / "Turn" / "River".
std::string training_category(const TrainerQuestion& q);

// A postflop question waiting for its solve.
bool answer_pending(const TrainerQuestion& q);
// A postflop question whose solve failed (a fault, no thread, no finite value).
bool solve_failed(const TrainerQuestion& q);
// The answer buttons stand: a question that was drawn, has its right answer
// and has not been answered.
bool answerable(const TrainerQuestion& q);

// ---- Scores ----------------------------------------------------------------------

// Counts an answer (true: the positive one) to the current question. Ignored
// unless the question is answerable.
void score_training_answer(TrainingState& state, bool positive);
void reset_training_stats(TrainingStats& stats);

// A category's rate, correct / max(total, 1).
float category_rate(const CategoryScore& score);
enum class RateBand : std::uint8_t { Leak, Middling, Good };
// Good from 0.8 on, Middling from 0.5 on, else Leak.
RateBand rate_band(float rate);
// The categories from the weakest rate to the strongest; equal rates keep
// the map's order.
std::vector<std::pair<std::string, CategoryScore>> categories_by_rate(const TrainingStats& stats);
// "4/5 (80%)".
std::string category_score_text(const CategoryScore& score);

// ---- The window's report -----------------------------------------------------

// What the window's body reports in one frame.
struct TrainingReport {
    std::optional<bool> answer{};  // true: the positive answer
    bool next_question = false;   // "Question suivante ➜"
    bool settings_changed = false;  // a drill, "Spots aléatoires" or filter change
    bool reset = false;           // "↺ Réinitialiser"
};

// After the window, in this order: the answer is scored, the counters reset,
// a new question drawn (the running solve dropped first), and the run ends
// when the window was closed (`open` false).
void apply_training_report(AppState& app, const TrainingReport& report, bool open);

// Ends the run: the state and any running solve are dropped.
void close_training(AppState& app);

// ---- The trainer job ---------------------------------------------------------

// How long the frame waits before polling a running trainer job again.
inline constexpr std::chrono::milliseconds kTrainerPollDelay{60};

// The fixed trees: pot 100, stack 1000, no raise, no all-in.
inline constexpr std::uint32_t kTrainerPot = 100;
inline constexpr std::uint32_t kTrainerStack = 1000;
inline constexpr std::uint32_t kTrainerBetChips = 75;  // flop and turn bets
inline constexpr float kTrainerRiverSize = 0.75f;      // of the pot
inline constexpr std::uint64_t kTrainerFlopIterations = 80;
inline constexpr std::uint64_t kTrainerTurnIterations = 250;
inline constexpr std::uint64_t kTrainerRiverIterations = 400;

// What one trainer job owns.
struct TrainerJobInput {
    Board board{};
    std::uint8_t street = kStreetRiver;  // board_street of the board
    HandClass hand_class{};
};

TrainerJobInput make_trainer_job_input(const TrainerQuestion& q);

// The tree a question of this street is solved on (bets of kTrainerBetChips
// on the flop and turn, kTrainerRiverSize of the pot on the river) and the
// iterations it gets.
struct TrainerTree {
    Tree tree;
    std::uint64_t iterations = 0;
};
TrainerTree build_trainer_tree(const Board& board, std::uint8_t street, bool grouping);

// The solve, on the calling thread: the OOP bet frequency of the class at the
// root, NaN when the root is no decision or the class has no entry. Asks
// `stop` before each iteration and returns none once it says so. Faults and
// exceptions go through to the caller.
std::optional<double> run_trainer_job(const TrainerJobInput& input, const StopRequested& stop = {});

// CFR iterations run by every trainer solve of the process so far. What an
// abandoned job does after its receiver went is otherwise invisible; this
// shows whether it stopped or solved on for nobody.
std::uint64_t trainer_iterations_run();

// Runs the job on a new thread that stops once the receiver is dropped.
// Exactly one value always arrives: NaN for a fault, an exception, a value
// that is not finite or a thread the system refuses (each written to the
// crash log).
Receiver<double> launch_trainer_job(TrainerJobInput input);

// The frame's poll: a value (or a channel closed without one) lands on a
// postflop question and sets its right answer; the receiver is dropped.
// Returns true while the job still runs.
bool poll_trainer(AppState& app);
// A postflop question waits for a solve and none runs.
bool trainer_job_wanted(const AppState& app);
// Starts the solve when one is wanted; true when it started.
bool start_trainer_job_if_wanted(AppState& app);

}  // namespace kestavo
