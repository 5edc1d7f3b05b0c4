// The program's window as a user meets it: the default River spot analysed
// at start, mode tabs, shortcuts, the toolbar's windows, and closing in the
// middle of a long solve.
#include <X11/keysym.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "real_app.h"
#include "scratch.h"
#include "views/main_window.h"

namespace kestavo::testing {
namespace {

TEST(RealWindowShell, StartsWithTheDefaultRiverAnalysisAndSwitchesModes) {
    RealApp app;
    // Auto-solve analyses the default spot about 280 ms after the start.
    ASSERT_TRUE(app.wait_for_text("River — GTO", 10s));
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
    ASSERT_TRUE(app.wait_for_text("River — GTO", 10s));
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

bool has_thread_named(int pid, std::string_view name) {
    std::error_code ec;
    for (const auto& task : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", ec)) {
        std::ifstream comm(task.path() / "comm");
        std::string line;
        std::getline(comm, line);
        if (line == name) return true;
    }
    return false;
}

TEST(RealWindowShell, ClosingDuringAFlopSolveExitsCleanly) {
    const ScratchDir scratch;
    const std::filesystem::path home = scratch.path();
    ChildProgram program(std::filesystem::path(KESTAVO_BINARY_DIR) / "kestavo", home);
    ASSERT_TRUE(program.wait_for_window());
    program.move_pointer_over_window();
    // The start-up River analysis ends first: Enter does nothing while an
    // analysis runs.
    const auto settled = std::chrono::steady_clock::now() + 20s;
    std::this_thread::sleep_for(500ms);
    while (has_thread_named(program.pid(), "kv-analyse") && std::chrono::steady_clock::now() < settled) {
        std::this_thread::sleep_for(20ms);
    }
    program.press_key(XK_1);  // Flop unifié
    // Enter is handled before the digits within one frame: in the same
    // frame it would start the River spot's short analysis instead.
    std::this_thread::sleep_for(500ms);
    // On a loaded machine the River analysis may only start after the wait
    // above: let it end too. Auto-solve leaves the flop modes alone, so
    // nothing else starts meanwhile.
    while (has_thread_named(program.pid(), "kv-analyse") && std::chrono::steady_clock::now() < settled) {
        std::this_thread::sleep_for(20ms);
    }
    // Enter starts the flop solve; should an analysis still have been
    // running (Enter then does nothing), it is pressed again.
    bool running = false;
    for (int attempt = 0; attempt < 10 && !running; ++attempt) {
        program.press_key(XK_Return);
        for (int i = 0; i < 30 && !running; ++i) {
            running = has_thread_named(program.pid(), "kv-analyse");
            if (!running) std::this_thread::sleep_for(10ms);
        }
    }
    EXPECT_TRUE(running) << "no analysis ran";
    program.request_close();
    const auto code = program.wait_exit(20s);
    ASSERT_TRUE(code.has_value()) << "still running 20 s after closing";
    EXPECT_EQ(*code, 0);
    EXPECT_FALSE(std::filesystem::exists(home / "torvanel" / "crash.log"));
}

}  // namespace
}  // namespace kestavo::testing

namespace kestavo::testing {
namespace {

TEST(RealWindowShell, TheKeyboardAloneReachesAndPressesControls) {
    RealApp app;
    ASSERT_TRUE(app.wait_for_text("River — GTO", 10s));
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

bool wait_for_thread(int pid, std::string_view name, std::chrono::milliseconds timeout) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (!has_thread_named(pid, name)) {
        if (std::chrono::steady_clock::now() >= end) return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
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
        if (now_switches != switches || !main_thread_asleep(pid) || has_thread_named(pid, "kv-analyse")) {
            switches = now_switches;
            quiet_since = now;
        } else if (now - quiet_since >= 1s) {
            return true;
        }
    }
    return false;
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
        ASSERT_TRUE(program.wait_for_window());
        if (moment != Moment::AtOpening) {
            ASSERT_TRUE(wait_until_idle(program.pid(), 60s)) << "the program never went idle";
        }
        if (moment == Moment::DuringAFlopSolve || moment == Moment::RightAfterAFlopSolve) {
            program.move_pointer_over_window();
            program.press_key(XK_1);  // Flop unifié
            // The key is drawn when the program sleeps again; Enter then
            // starts the flop solve (pressed again should it have been lost).
            ASSERT_TRUE(wait_until_idle(program.pid(), 60s)) << "the program never went idle";
            bool running = false;
            for (int attempt = 0; attempt < 10 && !running; ++attempt) {
                program.press_key(XK_Return);
                running = wait_for_thread(program.pid(), "kv-analyse", 5s);
            }
            ASSERT_TRUE(running) << "no flop solve ran";
        }
        if (moment == Moment::RightAfterAFlopSolve) {
            const auto end = std::chrono::steady_clock::now() + 120s;
            while (has_thread_named(program.pid(), "kv-analyse") && std::chrono::steady_clock::now() < end) {
                std::this_thread::sleep_for(1ms);
            }
            ASSERT_FALSE(has_thread_named(program.pid(), "kv-analyse")) << "the flop solve never ended";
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
