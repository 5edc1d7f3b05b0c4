// One frame of the application, in its fixed order: job polls, auto-solve,
// keyboard shortcuts, the two top panels and the central panel, then every
// open window, each followed at once by what the frame does with its report.
// The drawing itself is handed in (FrameHost), so the order of work and every
// rule here run the same with fake bodies in tests.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>

#include "app/app_state.h"
#include "app/card_picker.h"
#include "app/tournament_config.h"
#include "app/training.h"
#include "app/window_results.h"

namespace kestavo {

using FrameClock = std::chrono::steady_clock;

// The keys the frame acts on, pressed without modifiers.
enum class ShortcutKey : std::uint8_t { Enter, Escape, Digit1, Digit2, Digit3 };

inline constexpr std::chrono::milliseconds kAutoSolveDelay{280};
inline constexpr std::chrono::milliseconds kAutoSolveBusyDelay{90};

// What the frame needs of the window system and the views. A window function
// draws its window (frame and body) and returns its close-button flag: false
// once the user closed it with that button.
struct FrameHost {
    std::function<FrameClock::time_point()> now;
    std::function<void(std::chrono::milliseconds)> request_repaint_after;
    // Some widget has the keyboard: shortcuts are left to it.
    std::function<bool()> keyboard_focused;
    // A press of the key this frame, used up by the call.
    std::function<bool(ShortcutKey)> consume_key;

    std::function<void(AppState&)> header_panel;
    std::function<void(AppState&)> spot_bar_panel;
    std::function<void(AppState&)> central_panel;

    std::function<bool(AppState&)> settings_window;
    std::function<bool(AppState&)> tournament_window;
    std::function<bool(AppState&, const PickerSetup&, PickerReport&)> card_picker_window;
    std::function<bool(AppState&, TrainingReport&)> training_window;
    std::function<void(AppState&)> icm_window;  // makes and closes its own window
    std::function<bool(AppState&, SeatsReport&)> seats_window;
    std::function<bool(AppState&, RangeBuilderReport&)> range_builder_window;
    std::function<bool(AppState&, LibraryReport&)> scenario_library_window;
    std::function<bool(AppState&, ScenarioNameReport&)> scenario_name_window;
    std::function<bool(AppState&, PreflopSequenceReport&)> preflop_sequence_window;
    std::function<bool(AppState&, HelpReport&)> help_window;
};

// A refusal of the per-user folder found since the last frame (where the
// program writes there: the scenario library, a save, a crash record, a
// cache job): said on the status line, unless the status line says it
// already, and the personal scenarios listed from the folder before are
// dropped, as at start-up. True when there was one.
bool show_new_app_dir_refusal(AppState& app);

// The whole frame.
void run_frame(AppState& app, const FrameHost& host);

// The frame's steps, exposed for tests of each rule.
void run_auto_solve(AppState& app, const FrameHost& host);
void run_shortcuts(AppState& app, const FrameHost& host);
void run_windows(AppState& app, const FrameHost& host);

// Escape: closes the first open one of the card picker, range builder,
// training window, help window, scenario library, ICM calculator and seats
// window. Settings, tournament configuration, the name dialog and the
// preflop sequence stay. Returns whether something was closed.
bool close_first_window_on_escape(AppState& app);

// The modes auto-solve leaves alone: their solves are too long to start on
// every keystroke, or there is nothing to solve.
bool auto_solve_skips(Mode mode);

}  // namespace kestavo
