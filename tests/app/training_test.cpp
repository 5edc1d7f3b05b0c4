/*
 * Tests the trainer mode: drawing preflop chart, push/fold and postflop questions, their question
 * and feedback texts, scoring into overall and per-category stats, the background solve that
 * supplies postflop answers, and the trainer's place in the frame loop. Fixed Rng seeds keep every
 * draw reproducible. Most tests call draw_training_question, score_training_answer, poll_trainer
 * and apply_training_report directly, and feed hand-made channels into trainer_receiver so they
 * control when a value arrives or a sender goes away. The frame tests instead script the training
 * window through FakeFrame and run_frame. Tests that launch real jobs end by waiting for every job
 * thread, so no solve outlives its test.
 */
#include "app/training.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <limits>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <thread>
#include <utility>

#include "../core/refused_threads.h"
#include "app/app_state.h"
#include "app/crash_log.h"
#include "app/frame.h"
#include "app/pushfold_charts.h"
#include "core/fault.h"
#include "engine/suits.h"
#include "../support/scratch.h"

namespace kestavo {
namespace {

// The solver value that marks a failed solve. NaN never compares equal to itself, so cases that
// expect it must check with std::isnan rather than EXPECT_EQ.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Both helpers dereference the parse result without checking it, so they may only be given literal
// texts known to parse.
HandClass cls(std::string_view text) { return *parse_hand_class(text); }
Board board(std::string_view text) { return *parse_board(text); }

// Sets the drill kind and random_spots after construction and before any draw, so the other
// question fields still hold new_training_state's defaults. The default seed is 7.
TrainingState state_with(DrillKind kind, bool random, std::uint64_t seed = 7,
                         TableFormat format = TableFormat::SixMax) {
    TrainingState s = new_training_state(format, Rng::from_seed(seed));
    s.question.drill_kind = kind;
    s.question.random_spots = random;
    return s;
}

// A push/fold question the player may answer, with its right answer.
TrainingState answerable_pushfold(std::int32_t stack_bb, bool expected) {
    // No question is drawn. The stack and right answer are set by hand, and the question is not
    // marked unavailable, so scoring counts it. A stack of 10 lands in the "Push/Fold 8-11 BB"
    // category.
    TrainingState s = state_with(DrillKind::PushFold, true);
    s.question.stack_bb = stack_bb;
    s.question.expected_answer = expected;
    return s;
}

// Polls like the frame until the trainer job answered. The bound only turns
// a hang into a failure.
void wait_for_trainer(AppState& app) {
    // poll_trainer returns true while the answer is still awaited. The loop ends on the first
    // false, or after about 120,000 one-millisecond sleeps, and the assert then requires the
    // receiver to have been cleared.
    for (int i = 0; i < 120'000 && poll_trainer(app); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_FALSE(app.trainer_receiver) << "the trainer job never answered";
}

// Waits until every job thread of the process has ended.
void wait_for_job_threads_to_end() {
    // wait_for_job_threads returns false if any job thread is still running when the 120 s limit
    // runs out.
    ASSERT_TRUE(wait_for_job_threads(std::chrono::seconds(120))) << "a job is still running";
}

// ---- Questions -------------------------------------------------------------------

TEST(TrainingState, StartsAtTheToolbarsValues) {
    // Only the table format comes from the argument. Every other field is a fixed starting value:
    // a 10 BB stack, a five-card board, AA, river street, BTN and open-raise, with no answer
    // computed and no result yet.
    const TrainingState s = new_training_state(TableFormat::NineMax, Rng::from_seed(1));
    const TrainerQuestion& q = s.question;
    EXPECT_FALSE(q.computed_answer);
    EXPECT_EQ(q.class_frequency, 0.0f);
    EXPECT_EQ(q.stack_bb, 10);
    EXPECT_EQ(format_board(q.board), "Ah Ks Qd 2c 7h");
    EXPECT_TRUE(q.random_spots);
    EXPECT_FALSE(q.expected_answer);
    EXPECT_EQ(q.drill_kind, DrillKind::PreflopRanges);
    EXPECT_EQ(q.hand_class, cls("AA"));
    EXPECT_EQ(q.last_result, kNotAnswered);
    EXPECT_EQ(q.forced_street, kStreetRiver);
    EXPECT_EQ(q.table_format, TableFormat::NineMax);
    EXPECT_EQ(q.forced_chart, PresetChartKind::OpenRaiseChart);
    EXPECT_EQ(q.drawn_chart, PresetChartKind::OpenRaiseChart);
    EXPECT_EQ(q.forced_position, Position::Btn);
    EXPECT_EQ(q.drawn_position, Position::Btn);
    EXPECT_FALSE(q.unavailable);
    EXPECT_EQ(s.stats.answered, 0u);
    EXPECT_TRUE(s.stats.categories.empty());
}

TEST(TrainingState, TheToolbarReplacesARunAndItsSolve) {
    AppState app;
    app.spot.table_format = TableFormat::EightMax;
    start_training(app, Rng::from_seed(3));
    ASSERT_TRUE(app.training);
    app.training->stats.answered = 5;
    // A hand-made channel placed where a running solve's receiver would be. The test keeps the
    // sender so it can see whether the receiver was dropped.
    auto [tx, rx] = make_channel<double>();
    app.trainer_receiver.emplace(std::move(rx));

    // Restarting resets the stats, keeps the app's table format, and drops the old receiver, which
    // is what tx.abandoned() detects.
    start_training(app, Rng::from_seed(4));
    ASSERT_TRUE(app.training);
    EXPECT_EQ(app.training->stats.answered, 0u);
    EXPECT_EQ(app.training->question.table_format, TableFormat::EightMax);
    EXPECT_EQ(app.training->question.last_result, kNotAnswered);
    EXPECT_FALSE(app.trainer_receiver);
    EXPECT_TRUE(tx.abandoned()) << "the old run's solve is told to stop";
}

// The BB defense chart has no BTN cell. The draw falls back to open-raise and also rewrites
// forced_chart, so the settings the window shows match the question that was drawn.
TEST(TrainingGenerator, AForcedChartWithoutACellFallsBackToOpenRaise) {
    TrainingState s = state_with(DrillKind::PreflopRanges, false);
    s.question.forced_position = Position::Btn;
    s.question.forced_chart = PresetChartKind::BbDefenseChart;
    draw_training_question(s.question, s.rng);
    EXPECT_FALSE(s.question.unavailable);
    EXPECT_EQ(s.question.drawn_position, Position::Btn);
    EXPECT_EQ(s.question.drawn_chart, PresetChartKind::OpenRaiseChart);
    EXPECT_EQ(s.question.forced_chart, PresetChartKind::OpenRaiseChart) << "the Action filter shows Open-raise";
}

// Each draw is checked against a recomputation from preset_range. The right answer is "play"
// exactly when the class's chart frequency is above zero. In the forced run, seat and chart must
// equal the forced ones.
TEST(TrainingGenerator, ChartQuestionsFollowTheirChart) {
    // Forced and random preflop questions: the right answer is the drawn
    // chart's, for the drawn seat.
    for (const bool random : {false, true}) {
        TrainingState s = state_with(DrillKind::PreflopRanges, random, 11);
        s.question.forced_position = Position::Co;
        s.question.forced_chart = PresetChartKind::ThreeBetChart;
        for (int i = 0; i < 200; ++i) {
            draw_training_question(s.question, s.rng);
            const TrainerQuestion& q = s.question;
            ASSERT_FALSE(q.unavailable);
            if (!random) {
                EXPECT_EQ(q.drawn_position, Position::Co);
                EXPECT_EQ(q.drawn_chart, PresetChartKind::ThreeBetChart);
            }
            const auto text = preset_range(q.table_format, q.drawn_position, q.drawn_chart);
            ASSERT_TRUE(text);
            const float f = chart_class_frequency(*parse_range(*text), q.hand_class);
            // Exact float equality holds because both sides come from the same
            // chart_class_frequency call on the same range text.
            EXPECT_EQ(q.class_frequency, f);
            EXPECT_EQ(q.expected_answer, f > 0.0f);
        }
    }
}

// The frequency is the share of the class's combos that appear with any nonzero weight. AKo at
// weight 0.5 still has all 12 combos present, giving 1.0. Two of the four suited AK combos give
// 0.5.
TEST(TrainingGenerator, ChartFrequencyCountsCombosNotWeights) {
    struct Case {
        const char* chart;
        const char* cls;
        float frequency;
    };
    const Case cases[] = {
        {"AKo:0.5", "AKo", 1.0f},        // half weight counts in full
        {"AhKh,AdKd", "AKs", 0.5f},      // two of four suited combos
        {"AA", "AKs", 0.0f},
        {"22+", "77", 1.0f},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(chart_class_frequency(*parse_range(c.chart), cls(c.cls)), c.frequency) << c.chart << " " << c.cls;
    }
}

TEST(TrainingGenerator, PushFoldStacksUseTheirBand) {
    // Each stack's answer comes from the chart of its band: 6 from 3-6, 7
    // from 7-9, 15 from 14-15.
    const std::map<std::int32_t, std::uint32_t> band_of = {{6, 3}, {7, 9}, {15, 14}};
    TrainingState s = state_with(DrillKind::PushFold, false, 5);
    s.question.forced_position = Position::Btn;
    std::set<std::int32_t> seen;
    // The loop stops early once all three stacks have been seen, and gives up after 2000 draws.
    // Other stacks are skipped but must still lie between 3 and 15 BB.
    for (int i = 0; i < 2000 && seen.size() < band_of.size(); ++i) {
        draw_training_question(s.question, s.rng);
        const TrainerQuestion& q = s.question;
        ASSERT_FALSE(q.unavailable);
        ASSERT_GE(q.stack_bb, 3);
        ASSERT_LE(q.stack_bb, 15);
        const auto band = band_of.find(q.stack_bb);
        if (band == band_of.end()) continue;
        seen.insert(q.stack_bb);
        const auto chart = pushfold_jam_range(band->second, Position::Btn);
        ASSERT_TRUE(chart);
        EXPECT_EQ(q.class_frequency, chart_class_frequency(*parse_range(*chart), q.hand_class)) << q.stack_bb;
    }
    EXPECT_EQ(seen.size(), band_of.size());
}

TEST(TrainingGenerator, RandomPushFoldSeatsAlwaysHaveAChart) {
    // Nine-max with random seats: whatever seat and stack are drawn, a jam chart must exist for
    // that pair, so a random draw never ends up unavailable.
    TrainingState s = state_with(DrillKind::PushFold, true, 9, TableFormat::NineMax);
    for (int i = 0; i < 300; ++i) {
        draw_training_question(s.question, s.rng);
        ASSERT_FALSE(s.question.unavailable);
        EXPECT_TRUE(pushfold_jam_range(static_cast<std::uint32_t>(s.question.stack_bb), s.question.drawn_position));
    }
}

TEST(TrainingGenerator, AForcedSeatWithoutAJamChartLeavesNothingToAnswer) {
    TrainingState s = state_with(DrillKind::PreflopRanges, true, 21);
    // A preflop question is drawn first so the failed push/fold draw has earlier fields to keep.
    draw_training_question(s.question, s.rng);
    const TrainerQuestion before = s.question;

    s.question.drill_kind = DrillKind::PushFold;
    s.question.random_spots = false;
    // A forced HJ seat has no jam chart. The draw must mark the question unavailable and leave the
    // seat, hand and stack of the previous question as they were.
    s.question.forced_position = Position::Hj;
    draw_training_question(s.question, s.rng);
    // q is a reference into s.question, so every later check sees the draws and scores that
    // follow.
    const TrainerQuestion& q = s.question;
    EXPECT_TRUE(q.unavailable);
    EXPECT_EQ(q.last_result, kNotAnswered);
    EXPECT_EQ(q.drawn_position, before.drawn_position);
    EXPECT_EQ(q.hand_class, before.hand_class);
    EXPECT_EQ(q.stack_bb, before.stack_bb);
    EXPECT_FALSE(answerable(q));

    // Whatever reports an answer, nothing is counted.
    for (const bool positive : {true, false}) score_training_answer(s, positive);
    EXPECT_EQ(s.stats.answered, 0u);
    EXPECT_TRUE(s.stats.categories.empty());
    EXPECT_EQ(q.last_result, kNotAnswered);

    // The next draw that finds a question clears it.
    s.question.forced_position = Position::Co;
    // CO has a jam chart, so this draw finds a question and clears the unavailable flag.
    draw_training_question(s.question, s.rng);
    EXPECT_FALSE(q.unavailable);
    EXPECT_EQ(q.drawn_position, Position::Co);
    EXPECT_TRUE(answerable(q));
}

TEST(TrainingGenerator, TheFixedPostflopRanges) {
    // The fixed OOP and IP ranges of the postflop drill, compared against their range texts.
    const auto& [oop, ip] = trainer_default_ranges();
    EXPECT_EQ(oop, *parse_range("22+,A2s+,K8s+,Q9s+,J9s+,T8s+,97s+,86s+,76s,65s,A8o+,KTo+,QTo+,JTo"));
    EXPECT_EQ(ip, *parse_range("22+,A2s+,K9s+,Q9s+,J9s+,T9s,98s,87s,76s,A9o+,KJo+,QJo"));
    // The trainer's trees group equivalent cards, which is exact only for
    // ranges that no suit relabelling changes.
    EXPECT_TRUE(is_suit_symmetric(oop));
    EXPECT_TRUE(is_suit_symmetric(ip));
}

TEST(TrainingGenerator, PostflopClassesNeedAnOopComboOffTheBoard) {
    const RangeWeights oop = trainer_default_ranges().first;
    // With three deuces on the board only one deuce is left, and a pair needs two, so 22 has no
    // live combo. With two deuces on the board, 2h2s remains.
    EXPECT_FALSE(postflop_class_is_live(oop, board("2c2d2hKsQh"), cls("22")));
    EXPECT_TRUE(postflop_class_is_live(oop, board("2c2dKsQh7s"), cls("22")));  // 2h2s is left
    EXPECT_FALSE(postflop_class_is_live(oop, board("2c2dKsQh7s"), cls("72o"))) << "not in the OOP range";
}

TEST(TrainingGenerator, PostflopQuestionsByStreet) {
    // Each street gets its own seed (13 plus the street value). The card-count assertion ties the
    // board size to the street value: three cards plus that value.
    for (const std::uint8_t street : {kStreetFlop, kStreetTurn, kStreetRiver}) {
        TrainingState s = state_with(DrillKind::Postflop, false, 13 + street);
        s.question.forced_street = street;
        for (int i = 0; i < 100; ++i) {
            // A stale answer is planted before each draw to show that drawing clears it and leaves
            // the question waiting for a new solve.
            s.question.computed_answer = 0.25;
            draw_training_question(s.question, s.rng);
            const TrainerQuestion& q = s.question;
            ASSERT_FALSE(q.unavailable);
            EXPECT_EQ(q.board.count, 3u + street);
            EXPECT_EQ(board_street(q.board), street);
            EXPECT_FALSE(q.computed_answer) << "the solve starts afresh";
            EXPECT_TRUE(answer_pending(q));
            EXPECT_TRUE(postflop_class_is_live(trainer_default_ranges().first, q.board, q.hand_class));
        }
    }
}

// 169 × 300 = 50,700 draws. Each cell is keyed by row × kGridSize + col, and the size check
// requires every cell to have been drawn at least once.
TEST(TrainingGenerator, EveryGridCellIsEquallyLikely) {
    // 169 cells, 300 draws each on average: a cell outside 200-400 would
    // mean a skewed draw (pairs or offsuit classes weighed by their combos).
    TrainingState s = state_with(DrillKind::PreflopRanges, true, 17);
    std::map<std::size_t, int> counts;
    constexpr int kDraws = 169 * 300;
    for (int i = 0; i < kDraws; ++i) {
        draw_training_question(s.question, s.rng);
        const GridCell cell = grid_cell(s.question.hand_class);
        ++counts[cell.row * kGridSize + cell.col];
    }
    ASSERT_EQ(counts.size(), kClassCount);
    for (const auto& [cell, n] : counts) {
        EXPECT_GT(n, 200) << "cell " << cell;
        EXPECT_LT(n, 400) << "cell " << cell;
    }
}

// ---- Texts -----------------------------------------------------------------------

TEST(TrainingTexts, QuestionsAndFeedback) {
    // A default-built question with its fields set by hand. The feedback percentage comes from
    // class_frequency for preflop and push/fold questions, and from computed_answer for postflop
    // ones, where 0.736 is shown as 74%.
    TrainerQuestion q;
    q.table_format = TableFormat::SixMax;
    q.drawn_position = Position::Btn;
    q.drawn_chart = PresetChartKind::OpenRaiseChart;
    q.class_frequency = 0.5f;
    q.expected_answer = true;
    EXPECT_EQ(training_question_text(q), "Tu es BTN (6-max). Action étudiée : Open-raise.");
    EXPECT_EQ(training_feedback_text(q),
              "BTN Open-raise : bonne réponse = JOUER (cette main est jouée 50% du temps).");

    q.drill_kind = DrillKind::PushFold;
    q.drawn_position = Position::Co;
    q.stack_bb = 10;
    q.class_frequency = 0;
    q.expected_answer = false;
    EXPECT_EQ(training_question_text(q),
              "Tu es CO (6-max), 10 BB effectifs. Tout le monde fold jusqu'à toi. Tu pars à tapis (jam) ou tu "
              "folds ?");
    EXPECT_EQ(training_feedback_text(q), "CO 10 BB : bonne réponse = FOLD (cette main est jammée 0% du temps).");

    q.drill_kind = DrillKind::Postflop;
    // Four cards make this a turn question; the texts name the street from the board.
    q.board = board("AhKsQd2c");
    q.computed_answer = 0.736;
    q.expected_answer = true;
    EXPECT_EQ(training_question_text(q), "Tu es OOP au Turn. À toi de parler : BET (3/4 pot) ou CHECK ?");
    EXPECT_EQ(training_feedback_text(q), "Turn : bonne réponse = BET (cette main est misée 74% du temps).");
}

TEST(TrainingTexts, ScoreLine) {
    TrainingStats stats;
    // With nothing answered the rate reads 0% instead of dividing by zero. The streak is never set
    // here, so it stays 0.
    EXPECT_EQ(training_score_text(stats), "Score : 0/0 (0%)   ·   Série : 0");
    stats.correct = 3;
    stats.answered = 4;
    EXPECT_EQ(training_score_text(stats), "Score : 3/4 (75%)   ·   Série : 0");
}

// ---- Scoring ---------------------------------------------------------------------

TEST(TrainingScoring, ThreeRightThenOneWrong) {
    TrainingState s = answerable_pushfold(10, true);
    for (const bool answer : {true, true, true, false}) {
        // last_result is cleared before each answer because a second answer to an already answered
        // question is not counted (see the postflop scoring test).
        s.question.last_result = kNotAnswered;
        score_training_answer(s, answer);
        EXPECT_EQ(s.question.last_result, answer ? kAnswerRight : kAnswerWrong);
    }
    EXPECT_EQ(s.stats.correct, 3u);
    EXPECT_EQ(s.stats.answered, 4u);
    // The streak counts consecutive right answers, so the final wrong answer drops it from 3 to 0.
    EXPECT_EQ(s.stats.streak, 0u);
    EXPECT_EQ(s.stats.categories.size(), 1u);
    EXPECT_EQ(s.stats.categories.at("Push/Fold 8-11 BB"), (CategoryScore{3, 4}));
}

// Category names come from the drill. Push/fold uses the stack band (7 goes to ≤7, 8 and 11 to
// 8-11, 12 to 12-15). Postflop uses the street given by the board's card count. Preflop uses the
// drawn chart's name.
TEST(TrainingScoring, Categories) {
    struct Case {
        DrillKind kind;
        std::int32_t stack_bb;
        const char* board;
        PresetChartKind chart;
        const char* category;
    };
    const Case cases[] = {
        {DrillKind::PushFold, 7, "", {}, "Push/Fold ≤7 BB"},
        {DrillKind::PushFold, 8, "", {}, "Push/Fold 8-11 BB"},
        {DrillKind::PushFold, 11, "", {}, "Push/Fold 8-11 BB"},
        {DrillKind::PushFold, 12, "", {}, "Push/Fold 12-15 BB"},
        {DrillKind::Postflop, 10, "AhKsQd", {}, "Postflop Flop"},
        {DrillKind::Postflop, 10, "AhKsQd2c", {}, "Postflop Turn"},
        {DrillKind::Postflop, 10, "AhKsQd2c7h", {}, "Postflop River"},
        {DrillKind::PreflopRanges, 10, "", PresetChartKind::BbDefenseChart, "BB défense vs steal"},
        {DrillKind::PreflopRanges, 10, "", PresetChartKind::IsoRaiseChart, "Iso-raise vs limper"},
    };
    for (const Case& c : cases) {
        TrainingState s = state_with(c.kind, true);
        TrainerQuestion& q = s.question;
        q.stack_bb = c.stack_bb;
        // An empty board text keeps the state's default board. This only matters for the postflop
        // cases, which all give one.
        if (*c.board) q.board = board(c.board);
        q.drawn_chart = c.chart;
        // A computed answer is set so the postflop cases are answerable. The answer false against
        // expected true makes every case score 0 of 1.
        q.computed_answer = 0.9;
        q.expected_answer = true;
        score_training_answer(s, false);
        ASSERT_EQ(s.stats.categories.size(), 1u) << c.category;
        EXPECT_EQ(s.stats.categories.begin()->first, c.category);
        EXPECT_EQ(s.stats.categories.begin()->second, (CategoryScore{0, 1}));
    }
}

TEST(TrainingScoring, APostflopAnswerCountsOnlyAgainstTheSolversAnswer) {
    TrainingState s = state_with(DrillKind::Postflop, true);
    // The postflop draw leaves no computed answer, so the question is still pending.
    draw_training_question(s.question, s.rng);
    // expected_answer alone is not enough to score a postflop answer; computed_answer must also
    // have arrived.
    s.question.expected_answer = true;  // left over from an earlier question
    score_training_answer(s, true);     // before the value arrived
    EXPECT_EQ(s.stats.answered, 0u);
    EXPECT_EQ(s.question.last_result, kNotAnswered);

    s.question.computed_answer = kNaN;  // the solve failed
    score_training_answer(s, false);
    EXPECT_EQ(s.stats.answered, 0u);
    EXPECT_TRUE(solve_failed(s.question));

    s.question.computed_answer = 0.2;
    s.question.expected_answer = false;
    // A finite value finally lets the answer count. A check against an expected check is right, so
    // correct becomes 1.
    score_training_answer(s, false);
    EXPECT_EQ(s.stats.correct, 1u);
    score_training_answer(s, true);  // a second answer to the same question
    EXPECT_EQ(s.stats.answered, 1u);
}

TEST(TrainingScoring, TheSolversValueSetsTheRightAnswer) {
    struct Case {
        double value;
        bool bet;
        bool failed;
    };
    // The bet threshold lies between 0.4999 and 0.5: at 0.5 and above the right answer is bet. NaN
    // marks a failed solve, which leaves the question without an answer to give.
    const Case cases[] = {{0.5, true, false}, {0.4999, false, false}, {1.0, true, false}, {kNaN, false, true}};
    for (const Case& c : cases) {
        AppState app;
        app.training = state_with(DrillKind::Postflop, true);
        draw_training_question(app.training->question, app.training->rng);
        auto [tx, rx] = make_channel<double>();
        app.trainer_receiver.emplace(std::move(rx));
        // With no value sent yet, poll_trainer returns true and keeps the receiver.
        EXPECT_TRUE(poll_trainer(app)) << "nothing yet";
        tx.send(c.value);
        // Once the value is received, poll returns false and clears the receiver.
        EXPECT_FALSE(poll_trainer(app));
        EXPECT_FALSE(app.trainer_receiver);
        const TrainerQuestion& q = app.training->question;
        ASSERT_TRUE(q.computed_answer);
        EXPECT_EQ(q.expected_answer, c.bet) << c.value;
        EXPECT_EQ(solve_failed(q), c.failed) << c.value;
        EXPECT_EQ(answerable(q), !c.failed) << c.value;
    }
}

TEST(TrainingScoring, AValueLandsOnlyOnAPostflopQuestion) {
    AppState app;
    app.training = answerable_pushfold(10, true);
    auto [tx, rx] = make_channel<double>();
    app.trainer_receiver.emplace(std::move(rx));
    // The question is push/fold, so the value is received and thrown away. Its right answer and
    // empty computed_answer stay as they were.
    tx.send(0.1);
    EXPECT_FALSE(poll_trainer(app));
    EXPECT_FALSE(app.trainer_receiver);
    EXPECT_FALSE(app.training->question.computed_answer);
    EXPECT_TRUE(app.training->question.expected_answer);

    // A job that died without a word counts as a failed solve.
    app.training = state_with(DrillKind::Postflop, true);
    draw_training_question(app.training->question, app.training->rng);
    auto [gone_tx, gone_rx] = make_channel<double>();
    { auto dropped = std::move(gone_tx); }
    app.trainer_receiver.emplace(std::move(gone_rx));
    // poll_trainer treats the lost sender as a finished solve and marks the question failed.
    EXPECT_FALSE(poll_trainer(app));
    EXPECT_TRUE(solve_failed(app.training->question));
}

TEST(TrainingScoring, ReportsAppliedInOrder) {
    AppState app;
    // Reset then a wrong answer.
    app.training = answerable_pushfold(9, true);
    app.training->stats = TrainingStats{4, 6, 2, {{"Open-raise", {4, 6}}}};
    // The third argument says whether the training window is still open. Passing false closes the
    // run, as the last step shows.
    apply_training_report(app, TrainingReport{.reset = true}, true);
    apply_training_report(app, TrainingReport{.answer = false}, true);
    EXPECT_EQ(app.training->stats.answered, 1u);
    EXPECT_EQ(app.training->stats.correct, 0u);
    EXPECT_EQ(app.training->stats.streak, 0u);
    ASSERT_EQ(app.training->stats.categories.size(), 1u);
    EXPECT_EQ(app.training->stats.categories.at("Push/Fold 8-11 BB"), (CategoryScore{0, 1}));

    // An answer and a reset in one frame: counted first, then zeroed; the
    // answered question keeps its verdict.
    app.training = answerable_pushfold(9, true);
    // One report carrying both an answer and a reset applies the answer first and then zeroes the
    // stats. last_result keeps the verdict.
    apply_training_report(app, TrainingReport{.answer = true, .reset = true}, true);
    EXPECT_EQ(app.training->stats.answered, 0u);
    EXPECT_TRUE(app.training->stats.categories.empty());
    EXPECT_EQ(app.training->question.last_result, kAnswerRight);

    // A settings change draws a new question and counts nothing.
    app.training->question.drill_kind = DrillKind::PreflopRanges;
    // settings_changed redraws the question from the changed drill kind and scores nothing.
    apply_training_report(app, TrainingReport{.settings_changed = true}, true);
    EXPECT_EQ(app.training->stats.answered, 0u);
    EXPECT_EQ(app.training->question.last_result, kNotAnswered);

    // The next question drops the running solve first.
    auto [tx, rx] = make_channel<double>();
    app.trainer_receiver.emplace(std::move(rx));
    // Moving to the next question drops the current receiver, so the solve's sender sees it was
    // abandoned.
    apply_training_report(app, TrainingReport{.next_question = true}, true);
    EXPECT_FALSE(app.trainer_receiver);
    EXPECT_TRUE(tx.abandoned());

    // Closing drops the run and its solve.
    auto [tx2, rx2] = make_channel<double>();
    app.trainer_receiver.emplace(std::move(rx2));
    apply_training_report(app, TrainingReport{}, false);
    EXPECT_FALSE(app.training);
    EXPECT_FALSE(app.trainer_receiver);
    EXPECT_TRUE(tx2.abandoned());
}

TEST(TrainingScoring, CategoryRatesAndBands) {
    struct Case {
        CategoryScore score;
        const char* text;
        RateBand band;
    };
    // The band edges are bracketed by these cases: 80% is Good while 79% is Middling, 50% is
    // Middling, and 0% is a Leak. 0/0 counts as a 0% rate and so reads as a Leak.
    const Case cases[] = {
        {{1, 2}, "1/2 (50%)", RateBand::Middling},
        {{4, 5}, "4/5 (80%)", RateBand::Good},
        {{0, 3}, "0/3 (0%)", RateBand::Leak},
        {{79, 100}, "79/100 (79%)", RateBand::Middling},
        {{0, 0}, "0/0 (0%)", RateBand::Leak},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(category_score_text(c.score), c.text);
        EXPECT_EQ(rate_band(category_rate(c.score)), c.band) << c.text;
    }
}

TEST(TrainingScoring, CategoriesFromTheWeakest) {
    TrainingStats stats;
    stats.categories = {{"Open-raise", {4, 5}}, {"Postflop Flop", {1, 2}}, {"Postflop River", {0, 3}},
                        {"Push/Fold ≤7 BB", {2, 4}}};
    // Rows run from the lowest rate to the highest. River is 0%, Flop and Push/Fold tie at 50%,
    // and Open-raise is 80%. The tie keeps the categories' stored order, so the sort has to be
    // stable.
    const auto rows = categories_by_rate(stats);
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0].first, "Postflop River");
    EXPECT_EQ(rows[1].first, "Postflop Flop");  // equal rates keep the map's order
    EXPECT_EQ(rows[2].first, "Push/Fold ≤7 BB");
    EXPECT_EQ(rows[3].first, "Open-raise");
}

// ---- The trainer job -------------------------------------------------------------

TEST(TrainerJob, ARiverValueIsTheSolversBetFrequency) {
    // On As Ah Ad Ks Kh every hand is at least aces full of kings; only the
    // last ace (quad aces) or both last kings (quad kings) improve it. A2s and
    // AKs each have one live combo, holding the last ace: quad aces, which no
    // IP hand beats or ties. The tree has no raise, so checking the nuts pays
    // only when IP bets behind a check more often than it calls a bet. IP's
    // range is nearly all aces full, which split with OOP's own: they call a
    // bet that may be a bluff with those, while betting behind a check wins
    // them little against aces full that call and loses to the nuts. So the
    // equilibrium bets the nuts every time, whatever the rest of the ranges
    // do. AA has no live combo: no value.
    struct Case {
        const char* hand_class;
        double expected;
    };
    // The AA case expects NaN: the value a solve reports when the class has no live combo on this
    // board.
    const Case cases[] = {{"A2s", 1.0}, {"AKs", 1.0}, {"AA", kNaN}};
    for (const Case& c : cases) {
        // With no stop callback the job runs to the end, so the optional must hold a value even in
        // the NaN case.
        const std::optional<double> value =
            run_trainer_job(TrainerJobInput{board("AsAhAdKsKh"), kStreetRiver, cls(c.hand_class)});
        ASSERT_TRUE(value) << c.hand_class;
        if (std::isnan(c.expected)) {
            EXPECT_TRUE(std::isnan(*value)) << c.hand_class << " " << *value;
        } else {
            // 400 iterations leave the nuts' check far under a percent.
            EXPECT_NEAR(*value, c.expected, 0.01) << c.hand_class;
        }
    }
}

TEST(TrainerJob, StopsWithinOneIterationOfBeingAbandoned) {
    // The receiver goes away during the third iteration: the next check ends
    // the solve. (A monotone flop: the smallest flop tree.)
    const TrainerJobInput input{board("Jh8h3h"), kStreetFlop, cls("AKs")};
    // The sender is kept so the stop callback can ask it whether the receiver has gone.
    auto [tx, rx] = make_channel<double>();
    std::optional<Receiver<double>> receiver(std::move(rx));
    int asked = 0;
    // The callback reads the abandoned state before it drops the receiver on the fifth call. So
    // the fifth call still returns false, and only the sixth returns true and ends the solve.
    const StopRequested stop = [&, &tx = tx] {
        const bool gone = tx.abandoned();
        if (++asked == 5) receiver.reset();  // before the tree, before the solver, then each iteration
        return gone;
    };
    // A stopped job returns no value at all, not NaN.
    EXPECT_FALSE(run_trainer_job(input, stop));
    // Six calls: one before the tree, one before the solver, three for iterations one to three,
    // and the sixth for the next check, which sees the drop.
    EXPECT_EQ(asked, 6);
}

TEST(TrainerJob, AnAbandonedJobsThreadEnds) {
    // A flop question: 80 iterations, each long enough that the one under
    // way when the receiver goes is all the work done for nobody.
    const std::uint64_t before = trainer_iterations_run();
    std::optional<Receiver<double>> receiver =
        launch_trainer_job(TrainerJobInput{board("Jh8h3h"), kStreetFlop, cls("AKs")});
    // The solve is iterating (the bound only turns a hang into a failure).
    for (int i = 0; i < 120'000 && trainer_iterations_run() == before; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    receiver.reset();
    const std::uint64_t at_drop = trainer_iterations_run();
    ASSERT_GT(at_drop, before) << "the solve never started";
    wait_for_job_threads_to_end();
    // At most one iteration may finish after the drop: the one that was already running.
    EXPECT_LE(trainer_iterations_run() - at_drop, 1u) << "iterations solved after the receiver went";
}

// The crash-log hook in force (in front of nothing), against a scratch home.
class TrainerJobFaults : public ::testing::Test {
protected:
    // Installing an empty hook returns the hook that was in force, which TearDown puts back. The
    // crash-log hook is then installed on top of nothing.
    void SetUp() override {
        original_ = install_fault_hook({});
        install_fault_hook(make_crash_log_hook({}));
    }
    void TearDown() override { install_fault_hook(original_); }
    std::string crash_log() const {
        // The log lives under the scratch home. If no log file exists, the stream reads nothing
        // and an empty string comes back.
        std::ifstream in(home_.path() / "torvanel" / "crash.log", std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }

    // home_ is declared before guard_, so the directory exists before HomeGuard is built from its
    // path, and it outlives the guard on destruction.
    ScratchDir home_;
    HomeGuard guard_{home_.path()};
    FaultHook original_;
};

TEST_F(TrainerJobFaults, AFaultInTheSolveIsAFailedQuestion) {
    AppState app;
    app.training = state_with(DrillKind::Postflop, true);
    draw_training_question(app.training->question, app.training->rng);
    // A board the solver refuses: a fault inside the job.
    app.trainer_receiver = launch_trainer_job(TrainerJobInput{Board{}, kStreetRiver, cls("AA")});
    wait_for_trainer(app);
    const TrainerQuestion& q = app.training->question;
    EXPECT_TRUE(solve_failed(q));
    EXPECT_FALSE(answer_pending(q));
    EXPECT_FALSE(answerable(q));
    // Once a question has failed, trainer_job_wanted stays false, so the frame does not launch the
    // same failing solve again.
    EXPECT_FALSE(trainer_job_wanted(app)) << "a failed question is not solved again";
    const std::string log = crash_log();
    // A log entry opens with the job thread's name and closes with a dashed separator line.
    EXPECT_TRUE(log.starts_with("panic: thread 'kv-entrainement' at ")) << log;
    EXPECT_TRUE(log.ends_with("\n----\n")) << log;
}

TEST_F(TrainerJobFaults, ARefusedThreadIsAFailedQuestion) {
    AppState app;
    app.training = state_with(DrillKind::Postflop, true);
    draw_training_question(app.training->question, app.training->rng);
    {
        // While this object lives, creating a new thread fails. Where that cannot be arranged, the
        // test is skipped.
        RefusedThreads refused;
        if (!RefusedThreads::effective()) GTEST_SKIP() << "new threads cannot be refused here";
        // Starting still returns true even though the thread was refused. The refusal reaches the
        // question through the receiver, as the next poll shows.
        EXPECT_TRUE(start_trainer_job_if_wanted(app));
    }
    EXPECT_FALSE(poll_trainer(app));
    EXPECT_TRUE(solve_failed(app.training->question));
    EXPECT_NE(crash_log().find("refuse de créer un thread"), std::string::npos) << crash_log();
}

// ---- In the frame ----------------------------------------------------------------

// A frame with empty panels and only the training window open, which
// reports what the test scripts.
struct FakeFrame {
    // Every delay passed to request_repaint_after, in the order asked.
    std::vector<std::chrono::milliseconds> repaints;
    // The report the training window hands over on its next frame. It is then cleared, so each
    // scripted report applies to one frame only.
    TrainingReport report;
    bool close = false;
    bool escape = false;
    int training_frames = 0;

    FrameHost host() {
        FrameHost h;
        // A fixed clock: the frame never sees time pass.
        h.now = [] { return FrameClock::time_point{}; };
        h.request_repaint_after = [this](std::chrono::milliseconds ms) { repaints.push_back(ms); };
        h.keyboard_focused = [] { return false; };
        // Consumes Escape only when the test has set escape. std::exchange clears the flag, so one
        // press closes one window.
        h.consume_key = [this](ShortcutKey k) { return k == ShortcutKey::Escape && std::exchange(escape, false); };
        h.header_panel = h.spot_bar_panel = h.central_panel = [](AppState&) {};
        h.training_window = [this](AppState&, TrainingReport& r) {
            ++training_frames;
            r = std::exchange(report, TrainingReport{});
            // Returning false tells the frame the window was closed.
            return !close;
        };
        // The other windows stay closed and are never drawn.
        return h;
    }
    // True if any repaint was asked at the trainer's poll delay, which the frame requests while a
    // trainer solve is awaited or needed.
    bool asked_trainer_repaint() const {
        return std::find(repaints.begin(), repaints.end(), kTrainerPollDelay) != repaints.end();
    }
};

AppState quiet_app() {
    AppState app;
    // Turned off so only the trainer's work is under test in these frames.
    app.auto_solve = false;
    return app;
}

// A postflop river run whose first question is drawn.
void start_river_postflop(AppState& app) {
    start_training(app, Rng::from_seed(29));
    app.training->question.drill_kind = DrillKind::Postflop;
    app.training->question.random_spots = false;
    app.training->question.forced_street = kStreetRiver;
    draw_training_question(app.training->question, app.training->rng);
}

TEST(TrainingFrame, APostflopQuestionGetsItsSolveThenItsButtons) {
    AppState app = quiet_app();
    FakeFrame f;
    const FrameHost host = f.host();
    start_river_postflop(app);

    // The first frame sees a pending postflop question and launches its solve. It asks to be
    // repainted at the poll delay so the next frame checks for the answer.
    run_frame(app, host);  // starts the solve
    EXPECT_TRUE(app.trainer_receiver);
    EXPECT_TRUE(f.asked_trainer_repaint());
    EXPECT_EQ(f.training_frames, 1);
    // Frames keep being run until the solve answers. Each frame that still waits must ask for
    // another repaint.
    for (int i = 0; i < 120'000 && app.trainer_receiver; ++i) {
        f.repaints.clear();
        run_frame(app, host);
        if (app.trainer_receiver) {
            EXPECT_TRUE(f.asked_trainer_repaint());
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    const TrainerQuestion& q = app.training->question;
    ASSERT_TRUE(q.computed_answer);
    EXPECT_TRUE(std::isfinite(*q.computed_answer));
    EXPECT_EQ(q.expected_answer, *q.computed_answer >= 0.5);
    EXPECT_TRUE(answerable(q));

    // The answer is scored after the window; no new solve starts.
    f.report.answer = true;
    // The answer is scored after the window in the same frame. The answered question is not solved
    // again.
    run_frame(app, host);
    EXPECT_EQ(app.training->stats.answered, 1u);
    EXPECT_EQ(app.training->stats.categories.count("Postflop River"), 1u);
    EXPECT_FALSE(app.trainer_receiver);

    // The next question is drawn after the window and solved from the next
    // frame, which the frame asks for.
    f.repaints.clear();
    f.report.next_question = true;
    // The new question is drawn after the window, so its solve starts only in the next frame. This
    // frame asks for the repaint that brings that next frame.
    run_frame(app, host);
    EXPECT_FALSE(app.trainer_receiver);
    EXPECT_TRUE(answer_pending(app.training->question));
    EXPECT_TRUE(f.asked_trainer_repaint());
    run_frame(app, host);
    EXPECT_TRUE(app.trainer_receiver);
    // Dropping the receiver lets the new solve stop, so the thread wait can end.
    app.trainer_receiver.reset();
    wait_for_job_threads_to_end();
}

TEST(TrainingFrame, SwitchingDrillMidSolveDropsTheSolve) {
    AppState app = quiet_app();
    FakeFrame f;
    const FrameHost host = f.host();
    start_river_postflop(app);
    app.training->question.forced_street = kStreetTurn;
    draw_training_question(app.training->question, app.training->rng);
    run_frame(app, host);
    ASSERT_TRUE(app.trainer_receiver);

    // The window switched to Push/Fold this frame.
    app.training->question.drill_kind = DrillKind::PushFold;
    f.report.settings_changed = true;
    // The drill changed mid-solve: settings_changed redraws the question as push/fold and drops
    // the running solve.
    run_frame(app, host);
    EXPECT_FALSE(app.trainer_receiver);
    EXPECT_EQ(app.training->question.drill_kind, DrillKind::PushFold);
    EXPECT_TRUE(answerable(app.training->question)) << "the push/fold question stands at once";
    run_frame(app, host);
    EXPECT_FALSE(app.trainer_receiver) << "no solve for a push/fold question";
    wait_for_job_threads_to_end();
}

TEST(TrainingFrame, CloseAndEscapeEndTheRunAndItsSolve) {
    for (const bool by_escape : {false, true}) {
        AppState app = quiet_app();
        FakeFrame f;
        const FrameHost host = f.host();
        start_river_postflop(app);
        run_frame(app, host);
        ASSERT_TRUE(app.trainer_receiver);
        // One pass closes through the window's return value and the other through the Escape key.
        // Both must end the run and drop its receiver.
        if (by_escape) f.escape = true;
        else f.close = true;
        run_frame(app, host);
        EXPECT_FALSE(app.training);
        EXPECT_FALSE(app.trainer_receiver);
    }
    wait_for_job_threads_to_end();
}

TEST(TrainingFrame, EscapeClosesTrainingAfterThePickerAndTheBuilder) {
    AppState app = quiet_app();
    start_training(app, Rng::from_seed(1));
    app.picker_selection.emplace();
    app.range_builder.target = 0;
    app.help_section = 0;
    // Each call closes one window and returns true. The picker goes first, then the range builder,
    // then the training window. The help section is still set after training closes.
    EXPECT_TRUE(close_first_window_on_escape(app));
    EXPECT_FALSE(app.picker_selection);
    EXPECT_TRUE(app.training);
    EXPECT_TRUE(close_first_window_on_escape(app));
    EXPECT_EQ(app.range_builder.target, kBuilderClosed);
    EXPECT_TRUE(app.training);
    EXPECT_TRUE(close_first_window_on_escape(app));
    EXPECT_FALSE(app.training);
    EXPECT_TRUE(app.help_section);
}

}  // namespace
}  // namespace kestavo
