// The program's window as a user meets it: the default River spot analysed
// at start, mode tabs, shortcuts, the toolbar's windows, and closing in the
// middle of a long solve.
#include <X11/keysym.h>
#include <gmock/gmock.h>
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

bool main_thread_asleep(int pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(stat, line);
    const auto name_end = line.rfind(')');
    return name_end != std::string::npos && name_end + 2 < line.size() && line[name_end + 2] == 'S';
}

// Wakes and sleeps of the program's main thread so far: unchanged while it
// sleeps.
long main_thread_switches(int pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/status");
    long total = 0;
    for (std::string line; std::getline(status, line);) {
        const auto colon = line.find(':');
        if (colon == std::string::npos) continue;
        const std::string key = line.substr(0, colon);
        if (key == "voluntary_ctxt_switches" || key == "nonvoluntary_ctxt_switches") {
            total += std::stol(line.substr(colon + 1));
        }
    }
    return total;
}

// Idle: no analysis, and the main thread has slept for a second without
// waking. Nothing the program has asked for is due then: a repaint it waits
// for (the auto-solve's, 280 ms after a change) wakes it sooner.
bool wait_until_idle(int pid, std::chrono::milliseconds timeout) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    long switches = main_thread_switches(pid);
    auto quiet_since = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(50ms);
        const long now_switches = main_thread_switches(pid);
        const auto now = std::chrono::steady_clock::now();
        if (now_switches != switches || !main_thread_asleep(pid) || thread_times(pid).analysing) {
            switches = now_switches;
            quiet_since = now;
        } else if (now - quiet_since >= 1s) {
            return true;
        }
    }
    return false;
}


// Switches the program to Flop unifié (1), which auto-solve leaves alone, and
// starts its solve (Enter) once the 1 has been drawn; true once the solve is
// under way, told by the work it does: the default River spot costs its
// analysis a few milliseconds of processor time, the flop solve seconds, so
// 0.3 s is the flop's, which then goes on.
bool start_flop_solve(ChildProgram& program) {
    const int pid = program.pid();
    if (!wait_until_idle(pid, 120s)) return false;
    program.press_key(XK_1);
    if (!wait_until_idle(pid, 120s)) return false;
    const long solving = ::sysconf(_SC_CLK_TCK) * 3 / 10;
    for (int attempt = 0; attempt < 10; ++attempt) {
        const long before = thread_times(pid).solver_ticks;
        program.press_key(XK_Return);
        // Read late, the key may still find an analysis under way (then it
        // does nothing): pressed again.
        if (!wait_for([&] { return thread_times(pid).analysing; }, 10s)) continue;
        wait_for(
            [&] {
                const ThreadTimes t = thread_times(pid);
                return !t.analysing || t.solver_ticks - before >= solving;
            },
            120s);
        const ThreadTimes t = thread_times(pid);
        if (t.analysing && t.solver_ticks - before >= solving) return true;
        if (!wait_until_idle(pid, 120s)) return false;
    }
    return false;
}

TEST(RealWindowShell, ClosingDuringAFlopSolveExitsCleanly) {
    const ScratchDir scratch;
    const std::filesystem::path home = scratch.path() / "home";
    std::filesystem::create_directories(home);
    ChildProgram program(std::filesystem::path(KESTAVO_BINARY_DIR) / "kestavo", home, scratch.path() / "stderr.txt");
    ASSERT_TRUE(program.wait_for_window()) << program.why_no_window();
    ASSERT_TRUE(program.move_pointer_over_window());
    ASSERT_TRUE(start_flop_solve(program)) << "the flop solve never started";
    program.request_close();
    const auto code = program.wait_exit(60s);
    ASSERT_TRUE(code.has_value()) << "still running 60 s after closing";
    EXPECT_EQ(*code, 0) << program.stderr_text();
    EXPECT_FALSE(std::filesystem::exists(home / "torvanel" / "crash.log"));
}

// The window destroyed outright by another program (`xdotool windowclose`)
// rather than asked to close: the program ends as on a close, says why, and
// leaves no crash record, whatever it was doing.
TEST(RealWindowShell, DestroyedFromOutsideItEndsAsOnACloseAndSaysWhy) {
    enum class Moment { AtOpening, IdleAfterTheStartUpAnalysis, DuringAFlopSolve, RightAfterAFlopSolve };
    const std::pair<Moment, const char*> moments[] = {
        {Moment::AtOpening, "as soon as the window is mapped, the start-up analysis still to come"},
        {Moment::IdleAfterTheStartUpAnalysis, "idle after the start-up analysis"},
        {Moment::DuringAFlopSolve, "during a flop solve"},
        {Moment::RightAfterAFlopSolve, "as a flop solve's result comes in"},
    };
    for (const auto& [moment, name] : moments) {
        SCOPED_TRACE(name);
        const ScratchDir scratch;
        const std::filesystem::path home = scratch.path() / "home";
        std::filesystem::create_directories(home);
        ChildProgram program(std::filesystem::path(KESTAVO_BINARY_DIR) / "kestavo", home, scratch.path() / "stderr.txt");
        ASSERT_TRUE(program.wait_for_window()) << program.why_no_window();
        if (moment != Moment::AtOpening) {
            ASSERT_TRUE(wait_until_idle(program.pid(), 60s)) << "the program never went idle";
        }
        if (moment == Moment::DuringAFlopSolve || moment == Moment::RightAfterAFlopSolve) {
            ASSERT_TRUE(program.move_pointer_over_window());
            ASSERT_TRUE(start_flop_solve(program)) << "the flop solve never started";
        }
        if (moment == Moment::RightAfterAFlopSolve) {
            // Polled closely, to come right after its end.
            const auto end = std::chrono::steady_clock::now() + 120s;
            while (thread_times(program.pid()).analysing && std::chrono::steady_clock::now() < end) {
                std::this_thread::sleep_for(1ms);
            }
            ASSERT_FALSE(thread_times(program.pid()).analysing) << "the flop solve never ended";
        }
        program.destroy_window();
        const auto code = program.wait_exit(60s);
        ASSERT_TRUE(code.has_value()) << "still running 60 s after its window was destroyed";
        EXPECT_EQ(*code, 0) << program.stderr_text();
        EXPECT_THAT(program.stderr_text(),
                    ::testing::HasSubstr("Kestavo s'arrête : sa fenêtre a été fermée de l'extérieur."));
        EXPECT_FALSE(std::filesystem::exists(home / "torvanel" / "crash.log"));
    }
}

}  // namespace
}  // namespace kestavo::testing
