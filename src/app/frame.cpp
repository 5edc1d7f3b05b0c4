#include "app/frame.h"

#include <optional>
#include <string>

#include "app/analysis.h"
#include "app/analysis_job.h"
#include "app/folders.h"
#include "app/icm_calculator.h"

namespace kestavo {

bool auto_solve_skips(Mode mode) {
    return mode == Mode::Preflop || mode == Mode::FlopUnified || mode == Mode::Flop;
}

void run_auto_solve(AppState& app, const FrameHost& host) {
    if (!app.auto_solve || auto_solve_skips(app.spot.mode)) {
        app.auto_solve_deadline.reset();
        return;
    }
    const std::string signature = spot_signature(app.spot);
    const bool valid = spot_is_valid(app.spot);
    if (valid && signature != app.last_launched_signature && signature != app.last_seen_signature) {
        app.last_seen_signature = signature;
        app.auto_solve_deadline = host.now() + kAutoSolveDelay;
    }
    if (!app.auto_solve_deadline) return;
    const FrameClock::time_point now = host.now();
    if (now < *app.auto_solve_deadline) {
        // An earlier repaint request (a previous keystroke's) may fall due
        // first and be spent: ask again for this deadline, or it would wait
        // for the next input.
        host.request_repaint_after(std::chrono::ceil<std::chrono::milliseconds>(*app.auto_solve_deadline - now));
        return;
    }
    if (!valid) {
        app.auto_solve_deadline.reset();
    } else if (app.analysis_busy) {
        app.auto_solve_deadline = host.now() + kAutoSolveBusyDelay;
        host.request_repaint_after(kAutoSolveBusyDelay);
    } else {
        app.auto_solve_deadline.reset();
        start_analysis_job(app);
    }
}

bool close_first_window_on_escape(AppState& app) {
    if (app.picker_selection) {
        app.picker_selection.reset();
    } else if (app.range_builder.target != kBuilderClosed) {
        app.range_builder.selected.clear();
        app.range_builder.target = kBuilderClosed;
    } else if (app.training) {
        close_training(app);
    } else if (app.help_section) {
        app.help_section.reset();
    } else if (app.scenario_library_open) {
        app.scenario_library_open = false;
    } else if (app.icm_open) {
        app.icm_open = false;
    } else if (app.seats_open) {
        app.seats_open = false;
    } else {
        return false;
    }
    return true;
}

void run_shortcuts(AppState& app, const FrameHost& host) {
    if (host.keyboard_focused()) return;
    // All five are used up first, so none is left over for a later frame.
    const bool enter = host.consume_key(ShortcutKey::Enter);
    const bool escape = host.consume_key(ShortcutKey::Escape);
    const bool one = host.consume_key(ShortcutKey::Digit1);
    const bool two = host.consume_key(ShortcutKey::Digit2);
    const bool three = host.consume_key(ShortcutKey::Digit3);
    if (enter && !app.analysis_busy && spot_is_valid(app.spot)) start_analysis_job(app);
    if (escape) close_first_window_on_escape(app);
    if (one) set_mode(app.spot, Mode::FlopUnified);
    if (two) set_mode(app.spot, Mode::TurnUnified);
    if (three) set_mode(app.spot, Mode::River);
}

void run_windows(AppState& app, const FrameHost& host) {
    if (app.settings_open) app.settings_open = host.settings_window(app);
    if (app.tournament_open) app.tournament_open = host.tournament_window(app);
    if (app.picker_selection) {
        const PickerSetup setup = picker_setup(app.picker_target, app.spot);
        PickerReport report;
        const bool open = host.card_picker_window(app, setup, report);
        apply_picker_report(app, report, open);
    }
    if (app.training) {
        TrainingReport report;
        const bool open = host.training_window(app, report);
        apply_training_report(app, report, open);
    }
    if (app.icm_open) host.icm_window(app);
    if (app.seats_open) {
        SeatsReport report;
        const bool open = host.seats_window(app, report);
        apply_seats_report(app, report, open);
    }
    if (app.range_builder.target != kBuilderClosed) {
        RangeBuilderReport report;
        const bool open = host.range_builder_window(app, report);
        apply_range_builder_report(app, report, open);
    }
    if (app.scenario_library_open) {
        LibraryReport report;
        const bool open = host.scenario_library_window(app, report);
        apply_library_report(app, report, open);
        // The name dialog belongs to the library's step: it shows only in a
        // frame that began with the library open.
        if (app.scenario_name) {
            ScenarioNameReport name_report;
            const bool name_open = host.scenario_name_window(app, name_report);
            apply_scenario_name_report(app, name_report, name_open);
        }
    }
    if (app.sequence_open) {
        PreflopSequenceReport report;
        const bool open = host.preflop_sequence_window(app, report);
        apply_preflop_sequence_report(app, report, open);
    }
    if (app.help_section) {
        HelpReport report;
        const bool open = host.help_window(app, report);
        apply_help_report(app, report, open);
    }
}

bool show_new_app_dir_refusal(AppState& app) {
    std::optional<std::string> refusal = app_dir_refusal();
    if (refusal == app.app_dir_refusal_said) return false;
    app.app_dir_refusal_said = refusal;
    if (!refusal) return false;
    if (!app.status_line.text || app.status_line.text->find(*refusal) == std::string::npos) {
        app.status_line = StatusLine{app_dir_refusal_line(*refusal), kStatusErrorColour};
    }
    app.personal_scenarios.clear();
    return true;
}

void run_frame(AppState& app, const FrameHost& host) {
    if (poll_analysis(app)) host.request_repaint_after(kAnalysisPollDelay);
    // The tools' job polls, in this order: heads-up Nash, multi-way Nash,
    // trainer; then the trainer's start.
    if (poll_nash_headsup(app)) host.request_repaint_after(kNashPollDelay);
    if (poll_nash_multiway(app)) host.request_repaint_after(kNashPollDelay);
    // The trainer: its value, then a solve for a postflop question that has
    // none yet (only once the previous one is collected).
    if (poll_trainer(app)) host.request_repaint_after(kTrainerPollDelay);
    if (start_trainer_job_if_wanted(app)) host.request_repaint_after(kTrainerPollDelay);

    run_auto_solve(app, host);
    run_shortcuts(app, host);
    host.header_panel(app);
    host.spot_bar_panel(app);
    host.central_panel(app);
    run_windows(app, host);
    // Drawn again at once: the library then shows why in place of the list.
    if (show_new_app_dir_refusal(app)) host.request_repaint_after(std::chrono::milliseconds(0));
    // A job started during this frame (auto-solve, Enter, a button, a
    // loaded scenario) is polled from the next frame on.
    if (app.analysis_receiver) host.request_repaint_after(kAnalysisPollDelay);
    if (app.nash_headsup_receiver || app.nash_multiway_receiver) host.request_repaint_after(kNashPollDelay);
    // A question drawn after the training window gets its solve next frame.
    if (app.trainer_receiver || trainer_job_wanted(app)) host.request_repaint_after(kTrainerPollDelay);
}

}  // namespace kestavo
