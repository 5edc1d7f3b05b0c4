/*
 * Tests the analysis job path from a spot to the answer the frame shows. make_analysis_job copies
 * the spot's settings into a job. run_analysis_job checks those settings in a fixed order, then
 * either solves or returns the first error text. start_analysis_job and poll_analysis run this on
 * a thread and move the answer into AppState. Shared helpers build a quick spot per mode, turn a
 * message into its error text or a "<report>" marker, and poll with a bound so a hang fails
 * instead of blocking. Fault tests use a fixture that logs crashes under a scratch home and puts
 * the earlier hook back afterwards.
 */
#include "app/analysis_job.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <fstream>
#include <functional>
#include <limits>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "../core/refused_threads.h"
#include "app/analysis.h"
#include "app/crash_log.h"
#include "app/folders.h"
#include "../support/scratch.h"

namespace kestavo {
namespace {

using Clock = std::chrono::system_clock;

// A small spot of each mode that solves in a blink.
SpotSettings spot_of(Mode mode) {
    // Starting from the defaults keeps every field the switch does not set at its usual value.
    // Each mode then gets a board with the card count it expects: 5 for River, 4 for the turn
    // modes, 3 for the flop modes and Assistant, and none for Preflop.
    SpotSettings s = default_spot_settings();
    s.mode = mode;
    s.oop = "AA,KK";
    s.ip = "QQ,JJ";
    s.pot = "100";
    s.sizing = "1.0";
    s.effective_stack = "400";
    switch (mode) {
        case Mode::River: s.board = "AhKsQd2c7h"; break;
        case Mode::TurnUnified:
        case Mode::TurnRivers: s.board = "AhKsQd2c"; break;
        // The flop modes get their own ranges, a pot of 60 and a stack of 30 instead of the shared
        // 100 and 400. EachSolverModeReportsItsOwnSolve relies on this when it expects a pot of 60
        // for them.
        case Mode::FlopUnified:
        case Mode::Flop:
            s.board = "Qh9h4h";
            s.oop = "AA,T9s";
            s.ip = "KK,44";
            s.pot = "60";
            s.sizing = "0.5";
            s.effective_stack = "30";
            break;
        case Mode::Assistant: s.board = "QdJc7h"; break;
        case Mode::Preflop: s.board = ""; break;
    }
    return s;
}

// n distinct pot fractions, "0.01,0.02,…" (n < 100).
std::string sizes_text(std::size_t n) {
    std::string text;
    // Each i is printed with two digits after "0.", so i = 1 gives "0.01," and i = 64 gives
    // "0.64,". The trailing comma is kept. At n = 100 the value widens to "0.100", which equals
    // 0.10, so the values would stop being distinct.
    for (std::size_t i = 1; i <= n; ++i) text += fmt::format("0.{:02},", i);
    return text;
}

// The five modes that run a solver. Assistant and Preflop are left out and tested on their own
// below.
constexpr Mode kSolverModes[] = {Mode::River, Mode::TurnUnified, Mode::TurnRivers, Mode::FlopUnified, Mode::Flop};

// Every report collapses to the same "<report>" marker. A comparison against an expected error
// text therefore fails whenever the job succeeds unexpectedly.
std::string error_of(const AnalysisMessage& m) { return m ? std::string("<report>") : m.error(); }

std::string slurp(const std::filesystem::path& p) {
    // When no file exists, nothing is streamed and the result is an empty string. This lets
    // crash_log() compare equal to "" both when no log was written and when it is empty.
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

std::size_t count_of(const std::string& text, std::string_view what) {
    std::size_t n = 0;
    // Each search resumes just past the previous match, so occurrences are counted without
    // overlap. A log with two "\n----\n" separators yields 2.
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
    return n;
}

// Polls like the frame does until the analysis is no longer running. The
// bound only turns a hang into a failure.
void wait_for_result(AppState& app) {
    // poll_analysis returns true while the job is still running. The loop ends as soon as it
    // returns false, or after 120000 sleeps of one millisecond, which is at least two minutes.
    for (int i = 0; i < 120'000 && poll_analysis(app); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_FALSE(app.analysis_busy) << "the analysis never answered";
}

// Waits until every job holding the cache handle has ended.
void wait_for_jobs_to_end(const std::shared_ptr<SolveCache>& cache) {
    // Each job still holding the cache handle adds to use_count. Only the test's own copy remains
    // once every job has released it, leaving a count of 1.
    for (int i = 0; i < 120'000 && cache.use_count() > 1; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_EQ(cache.use_count(), 1) << "a job is still running";
}

// The crash-log hook in force (in front of nothing), against a scratch home.
class CrashLogFixture : public ::testing::Test {
protected:
    void SetUp() override {
        // Installing an empty hook returns the hook in force, which is saved here. The crash-log
        // hook then wraps nothing, and TearDown reinstalls the saved hook so later tests see the
        // earlier one.
        original_ = install_fault_hook({});
        install_fault_hook(make_crash_log_hook({}));
    }
    void TearDown() override { install_fault_hook(original_); }
    // The log is read from the scratch home given to guard_. A test that expects no fault compares
    // this against the empty string.
    std::string crash_log() const { return slurp(home_.path() / "torvanel" / "crash.log"); }

    // Members are built in declaration order, so home_ exists before guard_ is built from its
    // path.
    ScratchDir home_;
    HomeGuard guard_{home_.path()};
    FaultHook original_;
};

// ---- What the job receives ----------------------------------------------------

TEST(AnalysisJob, TakesCopiesOfTheSpot) {
    ScratchDir dir;
    const auto cache = std::make_shared<SolveCache>(dir.path());
    SpotSettings s = default_spot_settings();
    s.mode = Mode::TurnRivers;
    // A blank opponent range is dropped, while a non-blank one is kept verbatim with its spaces.
    // In the second job below, opponent2 comes first, then opponent3.
    s.opponent2_range = " \t ";  // blank: left out
    s.opponent3_range = " 22+ ";  // kept as typed
    const AnalysisJob job = make_analysis_job(s, cache);
    EXPECT_EQ(job.board, s.board);
    EXPECT_EQ(job.oop, s.oop);
    EXPECT_EQ(job.ip, s.ip);
    EXPECT_EQ(job.pot, s.pot);
    EXPECT_EQ(job.sizing, s.sizing);
    EXPECT_EQ(job.my_hand, s.my_hand);
    EXPECT_EQ(job.to_call, s.to_call);
    EXPECT_EQ(job.effective_stack, s.effective_stack);
    EXPECT_EQ(job.extra_ranges, std::vector<std::string>{" 22+ "});
    EXPECT_EQ(job.cache, cache);
    EXPECT_EQ(job.mode, Mode::TurnRivers);
    // profile stays empty while no exploit toggle is on.
    EXPECT_FALSE(job.profile);  // no toggle on

    s.opponent2_range = "AA";
    // Only enabled leaks carry a value into the profile. ip_overfold stays nullopt even with 0.9
    // because its toggle is off, and oop_overfold was never enabled.
    s.exp_ip_overcall = {true, 0.15};
    s.exp_oop_donkbet = {true, 0.1};
    s.exp_ip_overfold = {false, 0.9};
    const AnalysisJob with = make_analysis_job(s, nullptr);
    EXPECT_EQ(with.extra_ranges, (std::vector<std::string>{"AA", " 22+ "}));
    EXPECT_FALSE(with.cache);
    ASSERT_TRUE(with.profile);
    EXPECT_EQ(with.profile->ip_overfold, std::nullopt);
    EXPECT_EQ(with.profile->ip_overcall, 0.15);
    EXPECT_EQ(with.profile->oop_overfold, std::nullopt);
    EXPECT_EQ(with.profile->oop_donkbet, 0.1);
    EXPECT_TRUE(with.profile->node_locks.empty());
}

// ---- Checks, first failure wins ------------------------------------------------

TEST(AnalysisJob, ChecksInOrder) {
    struct Case {
        std::string what;
        std::function<void(SpotSettings&)> edit;
        std::string message;
    };
    // Several cases break the spot in more than one way at once. The expected text names the
    // earliest check: stack, Preflop, the Assistant's checks, board, OOP range, IP range, pot, the
    // all-in chip limit, sizing, card count, then the analysis's own refusals. Repeated sizes
    // count once, so appending "0.01,0.64" to the 64 sizes still gives 64.
    const Case cases[] = {
        {"empty stack, Préflop", [](SpotSettings& s) { s.mode = Mode::Preflop; s.effective_stack = ""; },
         "Stack effective : cannot parse integer from empty string"},
        {"stack before everything", [](SpotSettings& s) { s.effective_stack = "-1"; s.board = "x"; s.oop = "AKx"; },
         "Stack effective : invalid digit found in string"},
        {"Préflop", [](SpotSettings& s) { s.mode = Mode::Preflop; s.board = "x"; },
         "Mode Préflop : affichage direct, pas de solve."},
        {"the Assistant's own checks", [](SpotSettings& s) { s.mode = Mode::Assistant; s.my_hand = "Ah"; s.board = "x"; },
         "Ma main : BadLength"},
        {"board before ranges", [](SpotSettings& s) { s.board = "AhKsQd2c7"; s.oop = "AKx"; },
         "Board : BadLength"},
        {"duplicate card", [](SpotSettings& s) { s.board = "AhKsAh"; }, "Board : Duplicate(Card(Ah))"},
        {"OOP range before pot", [](SpotSettings& s) { s.oop = "AKx"; s.ip = "ZZ"; s.pot = "-5"; },
         "Range OOP : BadClass(BadSuitedness('x'))"},
        {"IP range before pot", [](SpotSettings& s) { s.ip = "ZZ"; s.pot = "-5"; },
         "Range IP : BadClass(BadRank('Z'))"},
        {"negative pot", [](SpotSettings& s) { s.pot = "-5"; }, "Pot : invalid digit found in string"},
        {"pot in exponent form", [](SpotSettings& s) { s.pot = "1e3"; }, "Pot : invalid digit found in string"},
        {"pot too large", [](SpotSettings& s) { s.pot = "4294967296"; },
         "Pot : number too large to fit in target type"},
        {"empty pot", [](SpotSettings& s) { s.pot = ""; }, "Pot : cannot parse integer from empty string"},
        {"pot of 0 chips, before sizing", [](SpotSettings& s) { s.pot = "+0"; s.sizing = "abc"; },
         "Pot : le pot doit valoir au moins 1 chip"},
        {"sizing before card count", [](SpotSettings& s) { s.sizing = "abc"; s.board = "AhKsQd2c"; },
         "Sizing invalide : 'abc' (ex : 0.75)"},
        {"no sizing", [](SpotSettings& s) { s.sizing = " , "; },
         "Renseigne au moins un sizing (ex : 0.75 ou 0.33,0.75,1.5)"},
        {"River: more sizes than its tree holds", [](SpotSettings& s) { s.sizing = sizes_text(64); },
         "Trop de sizings : 64 (au plus 63)"},
        {"River: the sizes counted once each", [](SpotSettings& s) { s.sizing = sizes_text(64) + "0.01,0.64"; },
         "Trop de sizings : 64 (au plus 63)"},
        {"River: the sizing's own message first", [](SpotSettings& s) { s.sizing = sizes_text(64) + "abc"; },
         "Sizing invalide : 'abc' (ex : 0.75)"},
        {"a pot past 32 bits all in, before sizing",
         [](SpotSettings& s) { s.pot = s.effective_stack = "3000000000"; s.sizing = "abc"; },
         "Pot et stack trop grands : pot + 2 × stack effective = 9000000000 chips, au plus 4294967295"},
        {"River on a turn", [](SpotSettings& s) { s.board = "AhKsQd2c"; },
         "Mode River (5 cartes) attend un board de 5 cartes, reçu 4."},
        {"Turn unifié on a river", [](SpotSettings& s) { s.mode = Mode::TurnUnified; },
         "Mode Turn unifié (4 cartes, CFR complet) attend un board de 4 cartes, reçu 5."},
        {"Turn rapide on a flop", [](SpotSettings& s) { s.mode = Mode::TurnRivers; s.board = "AhKsQd"; },
         "Mode Turn rapide (4 cartes, agrégé) attend un board de 4 cartes, reçu 3."},
        {"Flop unifié on a turn", [](SpotSettings& s) { s.mode = Mode::FlopUnified; s.board = "AhKsQd2c"; },
         "Mode Flop unifié (3 cartes, CFR complet) attend un board de 3 cartes, reçu 4."},
        {"Flop rapide on a river", [](SpotSettings& s) { s.mode = Mode::Flop; },
         "Mode Flop rapide (3 cartes, agrégé) attend un board de 3 cartes, reçu 5."},
        // Past the checks, the analysis's own refusals are the message.
        {"a leak that cannot be locked",
         [](SpotSettings& s) { s.exp_ip_overfold = {true, std::numeric_limits<double>::quiet_NaN()}; },
         "IP overfold : InvalidProbability(NaN)"},
        {"ranges that cannot meet", [](SpotSettings& s) { s.oop = "AsAh"; s.ip = "AdAc,AsKs"; },
         std::string(kNoPossiblePairText)},
    };
    for (const Case& c : cases) {
        // Every case starts from the River spot, so the edits alone decide which message wins. No
        // cache is given.
        SpotSettings s = spot_of(Mode::River);
        c.edit(s);
        EXPECT_EQ(error_of(run_analysis_job(make_analysis_job(s, nullptr))), c.message) << c.what;
    }
}

using AnalysisJobLimits = CrashLogFixture;

TEST_F(AnalysisJobLimits, SpotsPastTheChipLimitAreRefusedInEverySolverMode) {
    // Refused with the limit named, before any tree: no fault, nothing logged.
    for (const Mode mode : kSolverModes) {
        SpotSettings s = spot_of(mode);
        // 1431655765 + 2 × 1431655766 = 4294967297, two chips past the 4294967295 limit. Each
        // solver mode must refuse this before building a tree.
        s.pot = "1431655765";
        s.effective_stack = "1431655766";
        EXPECT_EQ(error_of(run_analysis_job(make_analysis_job(s, nullptr))),
                  "Pot et stack trop grands : pot + 2 × stack effective = 4294967297 chips, au plus 4294967295")
            << mode_variant_name(mode);
    }
    // An empty log shows the refusal was an ordinary error rather than a logged fault.
    EXPECT_EQ(crash_log(), "");
}

TEST_F(AnalysisJobLimits, OnlyRiverRefusesMoreSizesThanItsTreeHolds) {
    // 64 sizes: River bets every one, more than its tree holds, and refuses
    // them before any tree. The other modes bet the first size only and
    // answer exactly as with that size alone.
    struct Case {
        Mode mode;
        // A null message means a report is expected. The title and iteration count are checked
        // only in that case, and an iteration count of 0 skips the iteration check.
        const char* message;  // none: a report
        const char* title;
        std::uint64_t iterations;  // 0: not fixed by the mode
    };
    const Case cases[] = {
        {Mode::River, "Trop de sizings : 64 (au plus 63)", "", 0},
        {Mode::TurnUnified, nullptr, "Turn unifié canonical — GTO", 300},
        {Mode::TurnRivers, nullptr, "Turn rivers canonical — GTO", 0},
        {Mode::FlopUnified, nullptr, "Flop unifié canonical — GTO", 200},
        {Mode::Flop, nullptr, "Flop canonical — GTO", 0},
    };
    for (const Case& c : cases) {
        const SpotSettings first_only = spot_of(c.mode);
        SpotSettings many = first_only;
        // The mode's own size first, then 63 others: 2.01, 2.02, …, 2.63.
        for (int i = 1; i <= 63; ++i) many.sizing += fmt::format(",2.{:02}", i);
        const AnalysisMessage got = run_analysis_job(make_analysis_job(many, nullptr));
        if (c.message) {
            EXPECT_EQ(error_of(got), c.message) << mode_variant_name(c.mode);
            continue;
        }
        ASSERT_TRUE(got.has_value()) << mode_variant_name(c.mode) << ": " << got.error();
        EXPECT_EQ(got->title, c.title);
        if (c.iterations) {
            EXPECT_EQ(got->baseline.iterations, c.iterations) << mode_variant_name(c.mode);
        }
        const AnalysisMessage alone = run_analysis_job(make_analysis_job(first_only, nullptr));
        ASSERT_TRUE(alone.has_value()) << mode_variant_name(c.mode) << ": " << alone.error();
        // Equal baselines with the first-size-only run show that the extra sizes changed nothing
        // outside River.
        EXPECT_EQ(got->baseline, alone->baseline) << mode_variant_name(c.mode);
    }
    EXPECT_EQ(crash_log(), "");
}

TEST(AnalysisJob, TheLargestSpotIsThePot100SpotScaled) {
    // Pot and stack 1431655765 each: all in, the pot is 2^32 - 1 chips, the
    // largest a spot may reach. Every chip amount is the pot-100 spot's
    // scaled, so are the results.
    constexpr double kLargest = 1431655765.0;
    for (const Mode mode : {Mode::River, Mode::TurnUnified, Mode::TurnRivers}) {
        SpotSettings small = spot_of(mode);
        small.oop = "AA,KK,AKs";
        small.ip = "QQ,JJ,TT";
        // Pot and stack get the same value in one chained assignment. The large spot repeats this
        // with 1431655765, whose triple is 4294967295.
        small.pot = small.effective_stack = "100";
        SpotSettings large = small;
        large.pot = large.effective_stack = "1431655765";
        const AnalysisMessage a = run_analysis_job(make_analysis_job(small, nullptr));
        const AnalysisMessage b = run_analysis_job(make_analysis_job(large, nullptr));
        ASSERT_TRUE(a.has_value()) << a.error();
        ASSERT_TRUE(b.has_value()) << mode_variant_name(mode) << ": " << b.error();
        const StrategyMatrices& x = a->baseline;
        const StrategyMatrices& y = b->baseline;
        // The two EVs share the starting pot, so their sum divided by it should be 1. Each side's
        // share should also match the pot-100 spot's share within 0.001.
        EXPECT_NEAR((y.ev_oop + y.ev_ip) / kLargest, 1.0, 1e-6) << mode_variant_name(mode);
        EXPECT_NEAR(y.ev_oop / kLargest, x.ev_oop / 100.0, 1e-3) << mode_variant_name(mode);
        EXPECT_NEAR(y.ev_ip / kLargest, x.ev_ip / 100.0, 1e-3) << mode_variant_name(mode);
        if (x.oop_bet) {
            ASSERT_TRUE(y.oop_bet);
            // Bet frequencies are compared class by class within 0.02. at() throws if the large
            // solve lacks a class that the small one has.
            for (const auto& [cls, freq] : *x.oop_bet)
                EXPECT_NEAR(y.oop_bet->at(cls), freq, 0.02) << mode_variant_name(mode) << " " << format_hand_class(cls);
        }
    }
}

TEST(AnalysisJob, TheAssistantAnswersForItself) {
    SpotSettings s = spot_of(Mode::Assistant);
    // A leading '+' is accepted, and the pot still parses to 100.
    s.pot = "+100";
    const AnalysisMessage m = run_analysis_job(make_analysis_job(s, nullptr));
    ASSERT_TRUE(m.has_value()) << m.error();
    EXPECT_EQ(m->mode, Mode::Assistant);
    EXPECT_TRUE(m->assistant);
    EXPECT_FALSE(m->exploit);
    EXPECT_EQ(m->pot, 100u);
    // rfind with position 0 tests the prefix only. Whatever follows "équité " is not checked.
    EXPECT_EQ(m->title.rfind("Assistant — équité ", 0), 0u) << m->title;
}

// ---- Reports ------------------------------------------------------------------

TEST(AnalysisJob, KindLabels) {
    const std::pair<Mode, std::string_view> cases[] = {
        {Mode::River, "River"},
        {Mode::TurnUnified, "Turn unifié canonical"},
        {Mode::TurnRivers, "Turn rivers canonical"},
        {Mode::FlopUnified, "Flop unifié canonical"},
        {Mode::Flop, "Flop canonical"},
    };
    for (const auto& [mode, label] : cases) EXPECT_EQ(analysis_kind_label(mode), label);
}

TEST(AnalysisJob, EachSolverModeReportsItsOwnSolve) {
    ScratchDir dir;
    const auto cache = std::make_shared<SolveCache>(dir.path());
    for (const Mode mode : kSolverModes) {
        SpotSettings s = spot_of(mode);
        // The '+' prefix is checked in every solver mode, not only the Assistant.
        s.pot = "+" + s.pot;  // a leading '+' is accepted
        // The save count is read before each job, so the difference attributes saves to this mode
        // alone.
        const std::uint64_t saves = cache->saves;
        const AnalysisMessage m = run_analysis_job(make_analysis_job(s, cache));
        ASSERT_TRUE(m.has_value()) << mode_variant_name(mode) << ": " << m.error();
        EXPECT_EQ(m->title, fmt::format("{} — GTO", analysis_kind_label(mode)));
        EXPECT_EQ(m->mode, mode);
        // The flop modes use spot_of's pot of 60, and the others use 100.
        EXPECT_EQ(m->pot, mode == Mode::FlopUnified || mode == Mode::Flop ? 60u : 100u);
        EXPECT_FALSE(m->exploit);
        EXPECT_FALSE(m->assistant);
        EXPECT_GE(m->elapsed_ms, 0.0);
        // In every mode the two EVs add up to the pot.
        EXPECT_NEAR(m->baseline.ev_oop + m->baseline.ev_ip, m->pot, 1e-6) << mode_variant_name(mode);
        // Each mode reaches its own analysis: the unified trees run their
        // fixed budgets, the runout modes go through the cache.
        if (mode == Mode::TurnUnified) {
            EXPECT_EQ(m->baseline.iterations, 300u);
        } else if (mode == Mode::FlopUnified) {
            EXPECT_EQ(m->baseline.iterations, 200u);
        } else if (mode == Mode::River) {
            // River's iteration budget is not fixed, so only its granularity of 100 is checked.
            EXPECT_EQ(m->baseline.iterations % 100, 0u);
        }
        // Only the runout modes store a solve in the cache, and only they fill oop_ev.
        const bool cached = mode == Mode::TurnRivers || mode == Mode::Flop;
        EXPECT_EQ(cache->saves - saves, cached ? 1u : 0u) << mode_variant_name(mode);
        EXPECT_EQ(m->baseline.oop_ev.has_value(), cached) << mode_variant_name(mode);
    }
}

TEST(AnalysisJob, TheReportKeepsTheSolvedRangesPerClass) {
    // What the share bars are drawn from: the ranges on the board that was
    // solved, whatever the spot says later.
    SpotSettings s = spot_of(Mode::River);
    // The ":0.5" suffix gives KK half weight.
    s.oop = "AA,KK:0.5";
    const AnalysisMessage m = run_analysis_job(make_analysis_job(s, nullptr));
    ASSERT_TRUE(m.has_value()) << m.error();
    // A class is mapped to its grid cell and then to the flat index row × kGridSize + col.
    auto weight = [](const ClassWeights& w, std::string_view cls) {
        const GridCell g = grid_cell(*parse_hand_class(cls));
        return w[g.row * kGridSize + g.col];
    };
    // AA has 6 combos, and Ah on the board removes 3 of them, leaving 3. KK likewise keeps 3
    // combos, at 0.5 each, giving 1.5. QQ loses 3 to Qd, and JJ keeps all 6, so IP totals 9.
    EXPECT_EQ(weight(m->oop_weights, "AA"), 3.0);  // Ah is on the board
    EXPECT_EQ(weight(m->oop_weights, "KK"), 1.5);  // Ks too, at half weight
    EXPECT_EQ(weight(m->oop_weights, "QQ"), 0.0);
    EXPECT_EQ(weight(m->ip_weights, "QQ"), 3.0);
    EXPECT_EQ(weight(m->ip_weights, "JJ"), 6.0);
    double total = 0;
    for (double w : m->ip_weights) total += w;
    EXPECT_EQ(total, 9.0);
}

TEST(AnalysisJob, ExploitsNameTheirLeaksInTheTitle) {
    SpotSettings s = spot_of(Mode::River);
    s.exp_ip_overfold = {true, 0.2};
    AnalysisMessage m = run_analysis_job(make_analysis_job(s, nullptr));
    ASSERT_TRUE(m.has_value()) << m.error();
    // Each enabled leak appears as side, name and a percentage, so 0.2 gives "+20%". Several leaks
    // are joined by ", " with IP overfold before OOP donkbet.
    EXPECT_EQ(m->title, "River — GTO + EXPLOITS (IP overfold +20%)");
    ASSERT_TRUE(m->exploit);
    // The exploit solve has its own EVs, distinct from the baseline.
    EXPECT_NE(m->exploit->ev_oop, m->baseline.ev_oop);

    s.exp_oop_donkbet = {true, 0.1};
    m = run_analysis_job(make_analysis_job(s, nullptr));
    ASSERT_TRUE(m.has_value()) << m.error();
    EXPECT_EQ(m->title, "River — GTO + EXPLOITS (IP overfold +20%, OOP donkbet +10%)");
}

// ---- Stopping ------------------------------------------------------------------

TEST(AnalysisJob, AnAbandonedJobStopsAtItsNextCheck) {
    // The receiver goes away in the middle of a solve, just after the job's
    // second check. River and the
    // unified trees check between batches on this thread, so the very next
    // check ends the solve; the runout modes check from each runout under
    // way, and each of those ends at its own next check.
    ScratchDir dir;
    const auto cache = std::make_shared<SolveCache>(dir.path());
    for (const Mode mode : kSolverModes) {
        auto [tx, rx] = make_channel<AnalysisMessage>();
        std::optional<Receiver<AnalysisMessage>> receiver(std::move(rx));
        std::atomic<int> asked{0};
        // Abandonment is read before the receiver is dropped on the second call, so that call
        // still returns false. The third call is the first to see the receiver gone. The counter
        // is atomic because runout modes may call this from several runouts at once, which is also
        // why only the batch modes check for exactly 3 calls.
        const StopRequested stop = [&, &tx = tx] {
            const bool gone = tx.abandoned();
            if (++asked == 2) receiver.reset();
            return gone;
        };
        const AnalysisMessage m = run_analysis_job(make_analysis_job(spot_of(mode), cache), stop);
        EXPECT_EQ(error_of(m), kStoppedText) << mode_variant_name(mode);
        if (mode == Mode::River || mode == Mode::TurnUnified || mode == Mode::FlopUnified) {
            EXPECT_EQ(asked.load(), 3) << mode_variant_name(mode);
        }
    }
    // Across all five modes, no stopped solve reached the cache.
    EXPECT_EQ(cache->saves, 0u);  // nothing unfinished was stored
}

TEST(AnalysisJob, StartingAgainStopsTheOlderJob) {
    ScratchDir dir;
    AppState app;
    app.solve_cache = std::make_shared<SolveCache>(dir.path());
    app.spot = spot_of(Mode::TurnRivers);
    // Wider ranges on a four-card board give the first job plenty of rivers to solve, so it is
    // still running when the second start abandons it.
    app.spot.oop = "AA,KK,QQ,AKs,AQs";
    app.spot.ip = "JJ,TT,99,KQs,QJs";
    start_analysis_job(app);
    app.spot = spot_of(Mode::Preflop);
    start_analysis_job(app);
    // The save count is checked only after the first job has released the cache, so a late save
    // would be seen.
    wait_for_jobs_to_end(app.solve_cache);
    // Had the first job not seen that it was abandoned, it would have solved
    // every river and stored the result.
    EXPECT_EQ(app.solve_cache->saves, 0u);
    wait_for_result(app);
    // The answer shown is the Preflop refusal from the second job.
    EXPECT_EQ(error_of(*app.current_result), "Mode Préflop : affichage direct, pas de solve.");
}

TEST(AnalysisJob, AnOlderJobsMessageIsDiscarded) {
    ScratchDir dir;
    AppState app;
    app.solve_cache = std::make_shared<SolveCache>(dir.path());
    app.spot = spot_of(Mode::River);
    start_analysis_job(app);
    // The first report is now waiting, unread, when the second job starts.
    wait_for_jobs_to_end(app.solve_cache);
    app.spot.pot = "abc";
    start_analysis_job(app);
    wait_for_result(app);
    // Only the second job's error is shown. The first report never reaches the history, and the
    // receiver is cleared.
    EXPECT_EQ(error_of(*app.current_result), "Pot : invalid digit found in string");
    EXPECT_TRUE(app.history.empty());
    EXPECT_FALSE(app.analysis_receiver);
}

// ---- Starting and polling -----------------------------------------------------

TEST(AnalysisJob, StartThenPollPutsTheReportInTheHistory) {
    AppState app;
    app.spot = spot_of(Mode::River);
    app.status_line = {"✅ Spot sauvegardé", kStatusOkColour};
    // With no receiver installed, poll returns false at once.
    EXPECT_FALSE(poll_analysis(app));  // nothing running

    start_analysis_job(app);
    EXPECT_TRUE(app.analysis_busy);
    EXPECT_TRUE(app.analysis_receiver);
    // Starting clears the status text but keeps its colour.
    EXPECT_EQ(app.status_line, (StatusLine{std::nullopt, kStatusOkColour}));
    EXPECT_EQ(app.last_request, app.spot);
    // The spot and its signature are recorded as launched, for comparison with later edits.
    EXPECT_EQ(app.last_launched_signature, spot_signature(app.spot));

    const SpotSettings asked = app.spot;
    // The job already holds its own copies, so this edit cannot change its pot of 100.
    app.spot.pot = "7";  // edits after the start do not reach the job
    wait_for_result(app);
    ASSERT_TRUE(app.current_result);
    ASSERT_TRUE(app.current_result->has_value()) << app.current_result->error();
    EXPECT_EQ((*app.current_result)->pot, 100u);
    EXPECT_FALSE(app.analysis_receiver);
    EXPECT_FALSE(app.last_request);
    ASSERT_EQ(app.history.size(), 1u);
    // The history entry keeps the settings as they were asked, not the later edit.
    EXPECT_EQ(app.history[0].settings, asked);
    EXPECT_EQ(app.history[0].label, history_label(**app.current_result));
}

// A channel that already holds `message`, as the frame finds it.
AppState running_with(std::optional<AnalysisMessage> message, SpotSettings request) {
    // The channel already holds the message, and busy and last_request are set as a start would
    // set them. This reproduces a running job whose answer has arrived.
    AppState app;
    auto [tx, rx] = make_channel<AnalysisMessage>();
    if (message) tx.send(std::move(*message));
    app.analysis_receiver.emplace(std::move(rx));
    app.analysis_busy = true;
    app.last_request = std::move(request);
    return app;
}

// The EVs add up to 100, so ev_oop = 12 is labelled "EV +12.0/+88.0".
AnalysisReport river_report(double ev_oop) {
    AnalysisReport r;
    r.mode = Mode::River;
    r.baseline.ev_oop = ev_oop;
    r.baseline.ev_ip = 100 - ev_oop;
    return r;
}

TEST(AnalysisJob, PollKeepsSuccessesInTheHistoryAndErrorsOut) {
    // Twelve hours after the clock's epoch, which the history stamps as "12:00:00".
    const Clock::time_point noon = Clock::time_point(std::chrono::hours(12));

    // Still running: ask again after 50 ms, nothing changes.
    auto [tx, rx] = make_channel<AnalysisMessage>();
    AppState pending;
    pending.analysis_receiver.emplace(std::move(rx));
    pending.analysis_busy = true;
    // An open channel with nothing in it keeps poll returning true and leaves the state untouched.
    EXPECT_TRUE(poll_analysis(pending));
    EXPECT_TRUE(pending.analysis_busy);
    EXPECT_TRUE(pending.analysis_receiver);
    EXPECT_FALSE(pending.current_result);
    EXPECT_EQ(kAnalysisPollDelay, std::chrono::milliseconds(50));

    // Thirteen reports keep the twelve newest, newest first.
    std::vector<HistoryEntry> history;
    // Report i has pot i and EV i, and each round hands the history on to a fresh state. Each poll
    // puts the new entry first and keeps kHistoryCap (12) entries, so pot "0" falls off: the front
    // holds "12" and the back holds "1".
    for (int i = 0; i < 13; ++i) {
        SpotSettings request = default_spot_settings();
        request.pot = std::to_string(i);
        AppState app = running_with(river_report(i), request);
        app.history = std::move(history);
        EXPECT_FALSE(poll_analysis(app, noon));
        EXPECT_FALSE(app.analysis_busy);
        EXPECT_FALSE(app.analysis_receiver);
        EXPECT_FALSE(app.last_request);
        ASSERT_TRUE(app.current_result && app.current_result->has_value());
        EXPECT_EQ((*app.current_result)->baseline.ev_oop, i);
        history = std::move(app.history);
    }
    ASSERT_EQ(history.size(), kHistoryCap);
    EXPECT_EQ(history.front().settings.pot, "12");
    EXPECT_EQ(history.front().time, "12:00:00");
    EXPECT_EQ(history.front().label, "River · EV +12.0/+88.0");
    EXPECT_EQ(history.back().settings.pot, "1");

    // An error, or a job gone without a word: shown, not kept.
    struct Case {
        std::optional<AnalysisMessage> message;
        std::string shown;
    };
    const Case cases[] = {
        {AnalysisMessage(std::unexpected(std::string("Pot : invalid digit found in string"))),
         "Pot : invalid digit found in string"},
        {std::nullopt, std::string(kAnalysisFaultText)},
    };
    for (const Case& c : cases) {
        AppState app = running_with(c.message, default_spot_settings());
        if (!c.message) {
            // The sending end is gone without a message.
            auto [gone_tx, gone_rx] = make_channel<AnalysisMessage>();
            { auto dropped = std::move(gone_tx); }
            app.analysis_receiver.emplace(std::move(gone_rx));
        }
        app.history = history;
        EXPECT_FALSE(poll_analysis(app, noon));
        EXPECT_FALSE(app.analysis_busy);
        EXPECT_FALSE(app.analysis_receiver);
        // An error text is shown as is. A sender gone without a message is shown as
        // kAnalysisFaultText.
        EXPECT_EQ(error_of(*app.current_result), c.shown);
        EXPECT_EQ(app.history.size(), kHistoryCap);
        EXPECT_EQ(app.history.front().settings.pot, "12");
        // last_request survives errors and stays set until a report is kept.
        EXPECT_TRUE(app.last_request);  // left for the next report
    }
}

// ---- Failures inside a job -----------------------------------------------------

using AnalysisJobFaults = CrashLogFixture;

TEST_F(AnalysisJobFaults, AFaultIsLoggedOnceAndAnsweredWithTheFaultText) {
    // A mode byte outside the enumeration: the engine's table lookup faults.
    AnalysisJob job = make_analysis_job(spot_of(Mode::River), nullptr);
    // A mode value outside the enumeration makes the job's lookup fail inside the job.
    job.mode = static_cast<Mode>(42);
    EXPECT_EQ(error_of(run_analysis_job(job)), kAnalysisFaultText);
    const std::string log = crash_log();
    // Exactly one log entry was written, and it ends with the separator.
    EXPECT_EQ(count_of(log, "\n----\n"), 1u) << log;
    EXPECT_TRUE(log.ends_with("\n----\n"));
    EXPECT_NE(log.find("mode hors plage : 42"), std::string::npos) << log;
}

TEST_F(AnalysisJobFaults, AnExceptionIsLoggedAsAFault) {
    // The first stop check throws, so the exception comes out of the solve itself.
    const StopRequested throwing = [] () -> bool { throw std::runtime_error("plus de mémoire"); };
    EXPECT_EQ(error_of(run_analysis_job(make_analysis_job(spot_of(Mode::River), nullptr), throwing)),
              kAnalysisFaultText);
    const std::string log = crash_log();
    EXPECT_EQ(count_of(log, "\n----\n"), 1u) << log;
    EXPECT_NE(log.find("exception dans l'analyse : plus de mémoire"), std::string::npos) << log;
}

TEST_F(AnalysisJobFaults, AFaultingJobLeavesNothingBusy) {
    AnalysisJob job = make_analysis_job(spot_of(Mode::River), nullptr);
    job.mode = static_cast<Mode>(42);
    AppState app;
    // The job is launched directly, and the state is set by hand as start_analysis_job would set
    // it.
    app.analysis_receiver = launch_analysis_job(std::move(job));
    app.analysis_busy = true;
    app.last_request = app.spot;
    wait_for_result(app);
    EXPECT_FALSE(app.analysis_busy);
    EXPECT_FALSE(app.analysis_receiver);
    EXPECT_EQ(error_of(*app.current_result), kAnalysisFaultText);
    EXPECT_TRUE(app.history.empty());
    const std::string log = crash_log();
    EXPECT_EQ(count_of(log, "\n----\n"), 1u) << log;
    // The entry names the job thread "kv-analyse".
    EXPECT_TRUE(log.starts_with("panic: thread 'kv-analyse' at ")) << log;
}

TEST(AnalysisJob, AThreadTheSystemRefusesIsTheAnalysisError) {
    AppState app;
    app.spot = spot_of(Mode::River);
    {
        // The refusal lasts only while refused is in scope. effective() reports whether it took
        // hold, and the test is skipped otherwise.
        RefusedThreads refused;
        if (!RefusedThreads::effective()) GTEST_SKIP() << "new threads cannot be refused here";
        start_analysis_job(app);
    }
    // A refused start still leaves busy set. The first poll delivers the error and clears it.
    EXPECT_TRUE(app.analysis_busy);
    EXPECT_FALSE(poll_analysis(app));
    EXPECT_FALSE(app.analysis_busy);
    const std::string shown = error_of(*app.current_result);
    const std::string prefix = "Impossible de lancer le calcul : le système refuse de créer un thread (";
    // The text is the prefix, then the system's reason, then "). ". Requiring more than two
    // characters beyond the prefix ensures the reason is not empty.
    EXPECT_EQ(shown.rfind(prefix, 0), 0u) << shown;
    EXPECT_TRUE(shown.ends_with(").")) << shown;
    EXPECT_GT(shown.size(), prefix.size() + 2) << "the system's reason is given";
    EXPECT_TRUE(app.history.empty());

    // Threads are allowed again: the same spot is analysed.
    start_analysis_job(app);
    wait_for_result(app);
    EXPECT_TRUE(app.current_result->has_value());
}

}  // namespace
}  // namespace kestavo
