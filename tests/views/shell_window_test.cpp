// The program's window as a user meets it: the default River spot analysed
// at start, mode tabs, shortcuts, the toolbar's windows, and closing in the
// middle of a long solve.
#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <thread>

#include <unistd.h>

#include "real_app.h"
#include "scratch.h"
#include "views/main_window.h"

namespace kestavo::testing {
namespace {

TEST(RealWindowShell, StartsWithTheDefaultRiverAnalysisAndSwitchesModes) {
    RealApp app;
    // Auto-solve analyses the default spot about 280 ms after the start.
    ASSERT_TRUE(app.wait_for_text("River — GTO", 30s));
    EXPECT_TRUE(app.shows("RÉSOUDRE"));
    app.screenshot("shell_start");

    ASSERT_TRUE(app.click("Turn rapide"));
    ASSERT_TRUE(app.click("Turn"));
    EXPECT_EQ(app.state().spot.mode, Mode::TurnUnified);
    EXPECT_EQ(app.state().spot.board, "AhKsQd2c");
    ASSERT_TRUE(app.wait_for_text("Turn unifié canonical — GTO", 60s))
        << (app.state().current_result ? (*app.state().current_result ? (*app.state().current_result)->title
                                                                       : app.state().current_result->error())
                                       : "no result");

    // 3 goes back to the River; Enter analyses it at once.
    app.press_key(XK_3);
    EXPECT_EQ(app.state().spot.mode, Mode::River);
    EXPECT_EQ(app.state().spot.board, "AhKsQd2c7h");
    app.state().auto_solve = false;
    app.press_key(XK_Return);
    EXPECT_TRUE(app.state().analysis_busy || app.shows("River — GTO"));
    ASSERT_TRUE(app.run_until([&] { return !app.state().analysis_busy; }, 60s));
    EXPECT_TRUE(app.wait_for_text("River — GTO"));
}

TEST(RealWindowShell, ToolbarOpensSettingsAndHelpAndEscapeClosesOnlyTheHelp) {
    RealApp app;
    ASSERT_TRUE(app.wait_for_text("River — GTO", 30s));
    ASSERT_TRUE(app.click("⚙"));
    ASSERT_TRUE(app.wait_for_text(kSettingsTitle));
    app.screenshot("shell_settings");
    // Escape leaves the settings open.
    app.press_key(XK_Escape);
    EXPECT_TRUE(app.state().settings_open);
    ASSERT_TRUE(app.click("❓"));
    ASSERT_TRUE(app.wait_for_text(kHelpTitle));
    EXPECT_EQ(app.state().help_section, std::size_t{0});
    app.screenshot("shell_help");
    app.press_key(XK_Escape);
    EXPECT_FALSE(app.state().help_section.has_value());
    EXPECT_TRUE(app.state().settings_open);
    // The settings button toggles.
    ASSERT_TRUE(app.click("⚙"));
    EXPECT_FALSE(app.state().settings_open);
}

}  // namespace
}  // namespace kestavo::testing

namespace kestavo::testing {
namespace {

struct ThreadTimes {
    bool analysing = false;  // a thread named kv-analyse runs
    long solver_ticks = 0;   // processor time of the threads that solve
};

// The analysis thread, and the processor time, in clock ticks, spent so far
// by the threads that solve: the analysis thread and the task pool's, that
// is every thread but the main one (which draws) and the renderer's.
ThreadTimes thread_times(int pid) {
    ThreadTimes t;
    std::error_code ec;
    for (const auto& task : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", ec)) {
        if (task.path().filename() == std::to_string(pid)) continue;
        std::ifstream comm(task.path() / "comm");
        std::string name;
        std::getline(comm, name);
        if (name.starts_with("llvmpipe")) continue;
        t.analysing |= name == "kv-analyse";
        // Fields 14 and 15 of stat, user and system time, come after the
        // name in parentheses, which may hold spaces.
        std::ifstream stat_file(task.path() / "stat");
        std::string stat;
        std::getline(stat_file, stat);
        const auto close = stat.rfind(')');
        if (close == std::string::npos) continue;
        std::istringstream fields(stat.substr(close + 2));
        std::string field;
        for (int i = 3; i <= 15 && fields >> field; ++i) {
            if (i == 14 || i == 15) t.solver_ticks += std::stol(field);
        }
    }
    return t;
}

template <class Done>
bool wait_for(Done done, std::chrono::milliseconds bound) {
    const auto end = std::chrono::steady_clock::now() + bound;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= end) return done();
        std::this_thread::sleep_for(10ms);
    }
    return true;
}

TEST(RealWindowShell, ClosingDuringAFlopSolveExitsCleanly) {
    const ScratchDir scratch;
    const std::filesystem::path home = scratch.path();
    ChildProgram program(std::filesystem::path(KESTAVO_BINARY_DIR) / "kestavo", home);
    ASSERT_TRUE(program.wait_for_window());
    ASSERT_TRUE(program.move_pointer_over_window());
    // 1 switches to Flop unifié, which auto-solve leaves alone; Enter then
    // solves it. The program reads keys on its own time, so Enter may come
    // while the start-up River analysis still runs (Enter then does
    // nothing) or in the frame that also reads the 1 (Enter goes first and
    // analyses the River): Enter is pressed again until the analysis under
    // way is the flop's, told by the work it does. The default River spot
    // costs its analysis a few milliseconds of processor time, the flop
    // solve seconds: 0.3 s is the flop's, which then goes on.
    const long solving = ::sysconf(_SC_CLK_TCK) * 3 / 10;
    program.press_key(XK_1);
    bool flop_running = false;
    for (int attempt = 0; attempt < 20 && !flop_running; ++attempt) {
        ASSERT_TRUE(wait_for([&] { return !thread_times(program.pid()).analysing; }, 120s))
            << "an analysis never ended";
        const long before = thread_times(program.pid()).solver_ticks;
        program.press_key(XK_Return);
        // Nothing started (or a River analysis came and went unseen): again.
        if (!wait_for([&] { return thread_times(program.pid()).analysing; }, 10s)) continue;
        // A River analysis ends; the flop's works on.
        wait_for(
            [&] {
                const ThreadTimes t = thread_times(program.pid());
                return !t.analysing || t.solver_ticks - before >= solving;
            },
            120s);
        const ThreadTimes t = thread_times(program.pid());
        flop_running = t.analysing && t.solver_ticks - before >= solving;
    }
    ASSERT_TRUE(flop_running) << "the flop solve never started";
    program.request_close();
    const auto code = program.wait_exit(60s);
    ASSERT_TRUE(code.has_value()) << "still running 60 s after closing";
    EXPECT_EQ(*code, 0);
    EXPECT_FALSE(std::filesystem::exists(home / "torvanel" / "crash.log"));
}

}  // namespace
}  // namespace kestavo::testing

namespace kestavo::testing {
namespace {

TEST(RealWindowShell, TheKeyboardAloneReachesAndPressesControls) {
    RealApp app;
    ASSERT_TRUE(app.wait_for_text("River — GTO", 30s));
    app.state().auto_solve = false;
    // The header takes the keyboard once clicked (Ctrl+Tab does the same);
    // arrows then walk its controls and Space presses the one reached.
    ASSERT_TRUE(app.click("KEST"));
    const auto mode_before = app.state().spot.mode;
    bool moved = false;
    for (int i = 0; i < 12 && !moved; ++i) {
        app.press_key(XK_Left);
        app.press_key(XK_space);
        moved = app.state().spot.mode != mode_before || app.state().help_section || app.state().settings_open ||
                app.state().tournament_open || app.state().seats_open || app.state().icm_open;
    }
    EXPECT_TRUE(moved) << "no control was reached and pressed from the keyboard";
    app.screenshot("shell_keyboard");
}

}  // namespace
}  // namespace kestavo::testing
