/*
 * Drives `run_frame` through a fake `FrameHost` and checks what one frame does: the order of its
 * steps and windows, the auto-solve deadline, keyboard shortcuts, window reports, folder refusals
 * and repaint requests. The fake logs each host call and hands each window body a preset report,
 * while the test moves its clock by hand, so a frame's effects show up in `AppState`, in the log
 * and in the list of repaint delays. A started analysis is seen as a receiver in `AppState`, which
 * `take_start` removes again. Fixture teardown drops any receiver and waits for job threads so
 * that no analysis outlives its test.
 */
#include "app/frame.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/analysis.h"
#include "app/analysis_job.h"
#include "app/folders.h"
#include "app/startup.h"
#include "core/channel.h"
#include "../support/scratch.h"

namespace kestavo {
namespace {

using namespace std::chrono_literals;

// A frame host whose bodies draw nothing and log what the frame did, on a
// clock the test moves by hand.
struct FakeHost {
    // Read by `now`; only the test advances it, so a deadline falls due only when the test adds
    // enough time.
    FrameClock::time_point clock{};
    std::vector<std::string> log;
    // Each delay passed to `request_repaint_after`, in order; it is also written to `log` as
    // "repaint:<ms>" so its place among the other steps can be checked.
    std::vector<std::chrono::milliseconds> repaints;
    bool focused = false;
    std::vector<ShortcutKey> pressed;
    // What each window's body reports, set by the test before the frame.
    PickerReport picker;
    SeatsReport seats;
    RangeBuilderReport builder;
    LibraryReport library;
    ScenarioNameReport name;
    HelpReport help;
    PreflopSequenceReport sequence;
    // A window's body returns false, as a clicked close button would, only while its name is
    // listed here; `open` gives true for any name not listed.
    std::vector<std::string> closing;  // windows whose close button is "clicked"

    bool open(const std::string& w) const { return std::find(closing.begin(), closing.end(), w) == closing.end(); }

    // The lambdas capture `this`, so a `FrameHost` built here points at this `FakeHost`, which
    // must stay alive and unmoved while the host is used.
    FrameHost host() {
        FrameHost h;
        h.now = [this] {
            log.push_back("clock");
            return clock;
        };
        h.request_repaint_after = [this](std::chrono::milliseconds ms) {
            repaints.push_back(ms);
            log.push_back("repaint:" + std::to_string(ms.count()));
        };
        h.keyboard_focused = [this] {
            log.push_back("focus?");
            return focused;
        };
        // Removes only the first matching key, so a key listed twice serves two presses; a key not
        // in `pressed` is refused. A key that stays in `pressed` after a frame was never asked
        // for.
        h.consume_key = [this](ShortcutKey k) {
            const auto it = std::find(pressed.begin(), pressed.end(), k);
            if (it == pressed.end()) return false;
            pressed.erase(it);
            return true;
        };
        h.header_panel = [this](AppState&) { log.push_back("header"); };
        h.spot_bar_panel = [this](AppState&) { log.push_back("spot_bar"); };
        h.central_panel = [this](AppState&) { log.push_back("central"); };
        h.settings_window = [this](AppState&) { log.push_back("settings"); return open("settings"); };
        h.tournament_window = [this](AppState&) { log.push_back("tournament"); return open("tournament"); };
        // The logged title shows which picker setup the frame chose from `picker_target`.
        h.card_picker_window = [this](AppState&, const PickerSetup& setup, PickerReport& r) {
            log.push_back(std::string("picker:") + std::string(setup.title));
            r = picker;
            return open("picker");
        };
        h.training_window = [this](AppState&, TrainingReport&) {
            log.push_back("training");
            return open("training");
        };
        h.icm_window = [this](AppState&) { log.push_back("icm"); };
        h.seats_window = [this](AppState&, SeatsReport& r) {
            log.push_back("seats");
            r = seats;
            return open("seats");
        };
        h.range_builder_window = [this](AppState& a, RangeBuilderReport& r) {
            log.push_back("builder");
            r = builder;
            // A later window sees what an earlier one applied.
            (void)a;
            return open("builder");
        };
        h.scenario_library_window = [this](AppState&, LibraryReport& r) {
            log.push_back("library");
            r = library;
            return open("library");
        };
        h.scenario_name_window = [this](AppState&, ScenarioNameReport& r) {
            log.push_back("name");
            r = name;
            return open("name");
        };
        h.preflop_sequence_window = [this](AppState&, PreflopSequenceReport& r) {
            log.push_back("sequence");
            r = sequence;
            return open("sequence");
        };
        // Logging `spot.oop` shows what earlier windows in the same frame already applied to the
        // spot, such as an exact hand validated in the picker.
        h.help_window = [this](AppState& a, HelpReport& r) {
            log.push_back("help:" + a.spot.oop);
            r = help;
            return open("help");
        };
        return h;
    }
};

// Takes a started analysis out of the state, as if it had been answered:
// true when one was started since the last call.
bool take_start(AppState& app) {
    // With no receiver nothing is reset, so a busy flag set by the test without a receiver stays
    // set.
    if (!app.analysis_receiver) return false;
    app.analysis_receiver.reset();
    app.analysis_busy = false;
    return true;
}

// Member order matters: `home_dir` exists before `guard` takes its path, and `fake` before `host`,
// whose lambdas point at `fake`.
struct FrameTest : ::testing::Test {
    ScratchDir home_dir;
    HomeGuard guard{home_dir.path()};
    AppState app;
    FakeHost fake;
    FrameHost host = fake.host();
    // Dropping the receiver before waiting lets any job thread the test started finish within the
    // 30 s limit.
    void TearDown() override {
        app.analysis_receiver.reset();
        EXPECT_TRUE(wait_for_job_threads(30s));
    }
};

// The expected log fixes the whole frame: a 50 ms repaint before the panels and again at the end
// while the held-back analysis is busy, two clock reads and a 280 ms repaint for the changed spot,
// the focus check, the three panels, then every open window in one fixed order.
TEST_F(FrameTest, EveryStepInItsOrderAndEachWindowAfterTheOneBefore) {
    // An analysis still running, and a spot changed since the last one.
    auto [tx, rx] = make_channel<AnalysisMessage>();
    app.analysis_receiver.emplace(std::move(rx));
    app.analysis_busy = true;
    app.last_launched_signature = "older";
    app.settings_open = app.tournament_open = app.seats_open = app.scenario_library_open = true;
    app.sequence_open = app.icm_open = true;
    // An exact OOP hand of Ah Ks waits in the picker; because `picker.valider` is set, the picker
    // applies it and the help window, drawn later in the same frame, logs "help:AhKs".
    app.picker_selection = std::vector<Card>{};
    app.picker_target = PickerTarget::ExactHandOop;
    app.picker_selection->push_back(*parse_card("Ah"));
    app.picker_selection->push_back(*parse_card("Ks"));
    app.range_builder.target = 0;
    app.scenario_name = "x";
    app.help_section = 3;
    app.training = new_training_state(TableFormat::SixMax, Rng::from_seed(1));
    fake.picker.valider = true;
    run_frame(app, host);
    const std::vector<std::string> expected = {
        "repaint:50", "clock", "clock", "repaint:280", "focus?", "header", "spot_bar", "central", "settings", "tournament", "picker:🃏  Ta main exacte (OOP)",
        "training", "icm", "seats", "builder", "library", "name", "sequence", "help:AhKs", "repaint:50"};
    EXPECT_EQ(fake.log, expected);
}

TEST_F(FrameTest, AutoSolveStartsOnceAfterTheLastValidKeystroke) {
    // The board is typed card by card: only complete boards are valid.
    app.last_launched_signature = spot_signature(app.spot);
    // Frames run at 0, 100, …, 700 ms, one per text; each change re-arms the deadline 280 ms after
    // that frame, so none of them starts anything, not even on a complete board.
    for (const char* text : {"A", "Ah", "AhK", "AhKs", "AhKsQ", "AhKsQd2c", "AhKsQd2c9", "AhKsQd2c9s"}) {
        app.spot.board = text;
        run_frame(app, host);
        EXPECT_FALSE(take_start(app)) << text;
        fake.clock += 100ms;
    }
    // 280 ms after the last keystroke, not before; a frame drawn for an
    // earlier keystroke's repaint asks again for the rest of the wait.
    fake.clock += 80ms;
    // The clock is now at 880 ms, while the deadline from the last keystroke at 700 ms falls at
    // 980 ms: the frame starts nothing and asks to be drawn again after the remaining 100 ms.
    fake.repaints.clear();
    run_frame(app, host);
    EXPECT_FALSE(take_start(app));
    EXPECT_EQ(fake.repaints, std::vector<std::chrono::milliseconds>{100ms});
    fake.clock += 100ms;
    run_frame(app, host);
    // At 980 ms the deadline is due and the spot is valid, so one analysis starts and its
    // signature is recorded.
    EXPECT_TRUE(take_start(app));
    EXPECT_EQ(app.last_launched_signature, spot_signature(app.spot));
    // A second later the spot still matches the recorded signature, so nothing is armed and
    // nothing starts.
    fake.clock += 1s;
    run_frame(app, host);
    EXPECT_FALSE(take_start(app));
}

TEST_F(FrameTest, AChangeWhileBusyStartsAtTheFirstIdleDueTime) {
    // Matching signature first, so only the pot change below arms the deadline.
    app.last_launched_signature = spot_signature(app.spot);
    app.analysis_busy = true;  // an analysis runs (no receiver: nothing arrives)
    app.spot.pot = "120";
    run_frame(app, host);
    // The deadline is now due, but the busy analysis keeps each frame from starting: each one
    // moves the deadline to `kAutoSolveBusyDelay` from now and asks for a repaint after that
    // delay.
    fake.clock += kAutoSolveDelay;
    for (int i = 0; i < 3; ++i) {
        fake.repaints.clear();
        run_frame(app, host);
        EXPECT_FALSE(take_start(app));
        ASSERT_TRUE(app.auto_solve_deadline.has_value());
        EXPECT_EQ(*app.auto_solve_deadline, fake.clock + kAutoSolveBusyDelay);
        EXPECT_NE(std::find(fake.repaints.begin(), fake.repaints.end(), kAutoSolveBusyDelay), fake.repaints.end());
        fake.clock += kAutoSolveBusyDelay;
    }
    // The first frame that finds no analysis busy at the due time starts and clears the deadline.
    app.analysis_busy = false;
    run_frame(app, host);
    EXPECT_TRUE(take_start(app));
    EXPECT_FALSE(app.auto_solve_deadline.has_value());
}

TEST_F(FrameTest, AutoOffOrAnExcludedModeClearsTheDeadlineAtOnce) {
    struct Case {
        const char* what;
        std::function<void(AppState&)> change;
    };
    const Case cases[] = {
        {"auto off", [](AppState& a) { a.auto_solve = false; }},
        {"préflop", [](AppState& a) { set_mode(a.spot, Mode::Preflop); }},
        {"flop unifié", [](AppState& a) { set_mode(a.spot, Mode::FlopUnified); }},
        {"flop rapide", [](AppState& a) { set_mode(a.spot, Mode::Flop); }},
    };
    for (const Case& c : cases) {
        // A fresh state per case, each armed by a signature that differs from the spot's; the
        // shared fake's clock keeps running across cases.
        AppState a;
        a.last_launched_signature = "other";
        run_frame(a, host);
        ASSERT_TRUE(a.auto_solve_deadline.has_value()) << c.what;
        // Turning auto-solve off or switching to one of these modes clears the deadline in the
        // very next frame rather than at its due time.
        c.change(a);
        run_frame(a, host);
        EXPECT_FALSE(a.auto_solve_deadline.has_value()) << c.what;
        fake.clock += 1s;
        run_frame(a, host);
        EXPECT_FALSE(take_start(a)) << c.what;
    }
}

TEST_F(FrameTest, AnInvalidSpotAtTheDueTimeStartsNothingAndReturningToTheLastSpotAnalysesItAgain) {
    const std::string analysed = spot_signature(app.spot);
    // Matching signature first, so only the pot change below arms the deadline.
    app.last_launched_signature = analysed;
    app.spot.pot = "150";
    run_frame(app, host);  // armed
    app.spot.pot = "abc";  // invalid: the deadline stays until due
    fake.clock += 100ms;
    run_frame(app, host);
    EXPECT_TRUE(app.auto_solve_deadline.has_value());
    // At 400 ms the deadline armed at 0 ms has passed; with the pot still "abc" the frame drops it
    // and starts nothing.
    fake.clock += 300ms;
    run_frame(app, host);
    EXPECT_FALSE(app.auto_solve_deadline.has_value());
    EXPECT_FALSE(take_start(app));

    // Armed for an intermediate spot, then back to the analysed one before
    // the due time: that spot is analysed again.
    app.spot.pot = "130";
    // Arms a deadline at 400 ms; by the frame at 700 ms the pot is back to the analysed value, yet
    // the armed deadline still starts an analysis.
    run_frame(app, host);
    app.spot.pot = "100";
    ASSERT_EQ(spot_signature(app.spot), analysed);
    fake.clock += 300ms;
    run_frame(app, host);
    EXPECT_TRUE(take_start(app));
}

TEST_F(FrameTest, EnterStartsOnlyWhenIdleValidAndUnfocused) {
    app.auto_solve = false;
    struct Case {
        const char* what;
        bool busy, focused;
        std::string pot;
        bool starts;
    };
    const Case cases[] = {
        {"idle and valid", false, false, "100", true},
        {"busy", true, false, "100", false},
        {"invalid", false, false, "", false},
        {"in a field", false, true, "100", false},
    };
    for (const Case& c : cases) {
        app.analysis_busy = c.busy;
        fake.focused = c.focused;
        app.spot.pot = c.pot;
        // Enter is pressed in each case; the loop reuses `app`, so each case sets every input
        // again, and `take_start` clears any analysis a case started.
        fake.pressed = {ShortcutKey::Enter};
        run_frame(app, host);
        // Only an idle, valid, unfocused state starts; in the busy and invalid cases Enter is
        // still used up, while a focused field leaves it in `pressed`.
        EXPECT_EQ(app.analysis_receiver.has_value(), c.starts) << c.what;
        take_start(app);
        // A focused field keeps its Enter; otherwise the press is used up.
        EXPECT_EQ(fake.pressed.empty(), !c.focused) << c.what;
    }
}

TEST_F(FrameTest, AutoSolveAndEnterAnalyseAnAssistantSpotWithoutBoard) {
    set_mode(app.spot, Mode::Assistant);
    // In Assistant mode an empty board still counts as valid for both auto-solve and Enter.
    app.spot.board = "";
    app.last_launched_signature = "other";
    run_frame(app, host);  // armed
    fake.clock += kAutoSolveDelay;
    run_frame(app, host);
    EXPECT_TRUE(take_start(app));
    // The spot now matches the last launched signature, yet Enter starts again: Enter does not
    // compare against that signature.
    app.auto_solve = false;
    fake.pressed = {ShortcutKey::Enter};
    run_frame(app, host);
    EXPECT_TRUE(take_start(app));
}

TEST_F(FrameTest, EscapeClosesOneWindowAtATimeInItsOrder) {
    app.auto_solve = false;
    app.picker_selection = std::vector<Card>{};
    app.help_section = 2;
    app.settings_open = true;
    app.tournament_open = true;
    app.sequence_open = true;
    app.scenario_library_open = true;
    app.scenario_name = "brouillon";
    // Escape closes the picker first, then help, then the scenario library, one per frame, each
    // press taken before the next is added.
    fake.pressed = {ShortcutKey::Escape};
    run_frame(app, host);
    EXPECT_FALSE(app.picker_selection.has_value());
    EXPECT_TRUE(app.help_section.has_value());
    fake.pressed = {ShortcutKey::Escape};
    run_frame(app, host);
    EXPECT_FALSE(app.help_section.has_value());
    EXPECT_TRUE(app.scenario_library_open);
    fake.pressed = {ShortcutKey::Escape};
    run_frame(app, host);
    EXPECT_FALSE(app.scenario_library_open);
    // What Escape never closes.
    for (int i = 0; i < 3; ++i) {
        // Three more presses find only windows that Escape leaves alone.
        fake.pressed = {ShortcutKey::Escape};
        run_frame(app, host);
    }
    EXPECT_TRUE(app.settings_open);
    EXPECT_TRUE(app.tournament_open);
    EXPECT_TRUE(app.sequence_open);
    EXPECT_EQ(app.scenario_name, "brouillon");
}

TEST_F(FrameTest, SequenceWindowDeletesAddsClosesThenApplies) {
    app.auto_solve = false;
    app.sequence_open = true;
    // The rows hold a preflop action and a position for each row, plus a size string and two
    // flags; only BTN's row has a size, "2.5" for its open raise.
    app.spot.preflop_sequence = {PreflopSequenceRow{"", false, false, PreflopAction::Fold, Position::Co},
                                 PreflopSequenceRow{"2.5", true, false, PreflopAction::OpenRaise, Position::Btn},
                                 PreflopSequenceRow{"", false, false, PreflopAction::Call, Position::Bb}};
    // Rows are counted after the deletion and the new row: BTN opens, BB
    // calls, everyone else folds but the new UTG row, who opens too; the
    // deleted CO row leaves CO in. Valider then has four players: void.
    fake.sequence.delete_index = 0;
    // Deletion, the new row and Valider all come in one report; the expectations show the new row
    // is added at the end, after CO's row is removed.
    fake.sequence.add_row = true;
    fake.sequence.valider = true;
    run_frame(app, host);
    ASSERT_EQ(app.spot.preflop_sequence.size(), 3u);
    EXPECT_EQ(app.spot.preflop_sequence[0].position, Position::Btn);
    EXPECT_EQ(app.spot.preflop_sequence[2].position, Position::Utg);
    EXPECT_EQ(app.spot.pot, "100");
    EXPECT_TRUE(app.sequence_open);

    // Reset the report so that the deletion and the added row are not applied a second time.
    fake.sequence = {};
    fake.sequence.valider = true;
    app.spot.preflop_sequence = {PreflopSequenceRow{"2.5", true, false, PreflopAction::OpenRaise, Position::Btn}};
    for (Position p : {Position::Utg, Position::Mp, Position::Co, Position::Sb}) {
        app.spot.preflop_sequence.push_back(PreflopSequenceRow{"", false, false, PreflopAction::Fold, p});
    }
    run_frame(app, host);
    // A valid sequence, BTN opening and everyone but BB folding, sets the pot, reports pot,
    // effective stack and the two positions on the status line, and closes the window.
    EXPECT_EQ(app.spot.pot, "1600");
    EXPECT_EQ(app.status_line.text, "📜 Pot 1600 chips, stack eff 9000 chips appliqués (Hero BTN vs Adv BB)");
    EXPECT_FALSE(app.sequence_open);

    app.sequence_open = true;
    fake.sequence = {};
    // Closing through the button, without Valider, closes the window and applies nothing.
    fake.closing = {"sequence"};
    run_frame(app, host);
    EXPECT_FALSE(app.sequence_open);
}

TEST_F(FrameTest, DigitsSwitchModesInOrder) {
    app.auto_solve = false;
    app.spot.board = "AhKsQd2c7h";
    // Both digits are handled in one frame in the order pressed, so the second key decides the
    // mode; River keeps the five-card board.
    fake.pressed = {ShortcutKey::Digit3, ShortcutKey::Digit1};
    run_frame(app, host);
    EXPECT_EQ(app.spot.mode, Mode::River);
    EXPECT_EQ(app.spot.board, "AhKsQd2c7h");
    fake.pressed = {ShortcutKey::Digit2};
    run_frame(app, host);
    EXPECT_EQ(app.spot.mode, Mode::TurnUnified);
    // Switching to TurnUnified cuts the board down to its first four cards.
    EXPECT_EQ(app.spot.board, "AhKsQd2c");
}

// The scenario library asks for its folder every frame; when that finds the
// per-user folder replaced by a link during the run, the frame that found
// it says so on the status line and draws again at once, so that the
// library shows why in place of the scenarios it listed before.
TEST(FrameFolders, ARefusalFoundByAWindowIsSaidAndDrawnAtOnce) {
    SharedTemporaryHome shared;
    // Not the fixture: the shared temporary home provides the folder that the library window will
    // find replaced by a link.
    AppState app = make_app_state();
    app.personal_scenarios.push_back(ScenarioFile{"mien", shared.torvanel() / "scenarios" / "mien.spot", "x"});
    app.scenario_library_open = true;
    // Matching signature, so auto-solve arms nothing and the repaint list holds only what the
    // folder check causes.
    app.last_launched_signature = spot_signature(app.spot);
    FakeHost fake;
    FrameHost host = fake.host();
    // Replaces the fake's library body so that drawing it asks for the scenarios folder, as the
    // real window does.
    host.scenario_library_window = [&](AppState&, LibraryReport&) {
        fake.log.push_back("library");
        scenarios_dir();
        return true;
    };
    run_frame(app, host);
    EXPECT_EQ(fake.repaints, std::vector<std::chrono::milliseconds>{});
    EXPECT_FALSE(app.status_line.text);

    // Removing the folder and putting a link at its name makes the next `scenarios_dir()` call
    // refuse; the returned text is what the status line must show.
    std::filesystem::remove_all(shared.torvanel());
    const std::string refusal = shared.put_link_at_folder_name();
    run_frame(app, host);
    EXPECT_EQ(app.status_line.text, "❌ " + refusal);
    EXPECT_EQ(app.status_line.colour, kStatusErrorColour);
    EXPECT_TRUE(app.personal_scenarios.empty());
    // The immediate repaint is the last host call in the frame, after every window has been drawn.
    EXPECT_EQ(fake.log.back(), "repaint:0");
    // Said once.
    fake.repaints.clear();
    // Clearing the status line shows whether the next frame reports the refusal again; it does
    // not, and asks for no repaint.
    app.status_line = {};
    run_frame(app, host);
    EXPECT_EQ(fake.repaints, std::vector<std::chrono::milliseconds>{});
    EXPECT_FALSE(app.status_line.text);
}

TEST_F(FrameTest, RepaintsOnlyWhileSomethingIsPending) {
    app.auto_solve = false;
    // Idle and with auto-solve off, a frame asks for no repaint at all.
    run_frame(app, host);
    EXPECT_TRUE(fake.repaints.empty());
    // An analysis under way whose answer the test holds back: a real river
    // job can end within a millisecond, before the frame ever sees it busy.
    auto [tx, rx] = make_channel<AnalysisMessage>();
    app.analysis_receiver.emplace(std::move(rx));
    app.analysis_busy = true;
    // A busy analysis whose receiver holds no message yet makes the frame keep asking for
    // repaints.
    run_frame(app, host);
    EXPECT_FALSE(fake.repaints.empty());
    // An error message still counts as an answer: once it is received, `current_result` holds it
    // and the repaints stop.
    ASSERT_TRUE(tx.send(AnalysisMessage(std::unexpected(std::string("fini")))));
    run_frame(app, host);  // the message arrives
    fake.repaints.clear();
    run_frame(app, host);
    EXPECT_TRUE(fake.repaints.empty());
    EXPECT_TRUE(app.current_result.has_value());
}

TEST_F(FrameTest, AClosedChannelWithoutMessageReadsAsTheFaultText) {
    auto [tx, rx] = make_channel<AnalysisMessage>();
    app.analysis_receiver.emplace(std::move(rx));
    app.analysis_busy = true;
    app.auto_solve = false;
    { auto gone = std::move(tx); }
    // The sender is destroyed before any send, so the frame finds the channel closed and empty; it
    // ends the busy state and stores `kAnalysisFaultText` as the result's error.
    run_frame(app, host);
    EXPECT_FALSE(app.analysis_busy);
    ASSERT_TRUE(app.current_result.has_value());
    EXPECT_EQ(app.current_result->error(), kAnalysisFaultText);
}

}  // namespace
}  // namespace kestavo
