// The application's one state record. The UI thread owns it and changes it
// only there; background jobs get copies of what they need and answer through
// their channels.
#pragma once

#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/analysis_report.h"
#include "app/card_picker.h"
#include "app/folders.h"
#include "app/history.h"
#include "app/icm_calculator.h"
#include "app/multiway_equity.h"
#include "app/range_builder.h"
#include "app/spot.h"
#include "app/status_line.h"
#include "app/training.h"
#include "core/channel.h"
#include "engine/cache.h"
#include "engine/class.h"

namespace kestavo {

struct AppState {
    SpotSettings spot = default_spot_settings();
    // The last analysis message: what the central panel shows.
    std::optional<AnalysisMessage> current_result;
    // Present while an analysis runs; replacing it abandons the older job.
    std::optional<Receiver<AnalysisMessage>> analysis_receiver;
    std::optional<std::string> last_seen_signature;
    std::optional<std::string> last_launched_signature;
    std::vector<HistoryEntry> history;  // newest first, at most kHistoryCap
    std::vector<ScenarioFile> personal_scenarios;
    // Shared with every analysis job; absent when the cache folder could not
    // be created.
    std::shared_ptr<SolveCache> solve_cache;
    StatusLine status_line;
    // The per-user folder's refusal the user was last told of (none while
    // the folder is usable).
    std::optional<std::string> app_dir_refusal_said;
    // The spot of the analysis in flight; its history entry is made from it.
    std::optional<SpotSettings> last_request;
    std::optional<std::chrono::steady_clock::time_point> auto_solve_deadline;
    bool analysis_busy = false;
    bool auto_solve = true;

    // ---- Spot setup windows ----
    // The card picker is open while a selection is present; the target says
    // which field it fills.
    std::optional<std::vector<Card>> picker_selection;
    PickerTarget picker_target = PickerTarget::BoardText;
    RangeBuilderState range_builder;  // open while its target is not 2
    // The scenario-name dialog is open while a name is being typed (and the
    // library is open).
    std::optional<std::string> scenario_name;
    std::optional<MultiwayEquity> multiway_equity;
    std::optional<std::string> multiway_equity_key;
    bool settings_open = false;
    bool tournament_open = false;
    bool seats_open = false;
    bool scenario_library_open = false;
    bool sequence_open = false;
    bool icm_open = false;

    // ---- Results ----
    // The help window is open on this section.
    std::optional<std::size_t> help_section;
    // The strategy-matrix cell clicked last.
    std::optional<HandClass> selected_class;

    // ---- ICM calculator and its Nash jobs ----
    IcmCalculatorState icm_calc;
    // Present while a job runs; replacing one abandons the older job.
    std::optional<Receiver<NashHeadsUpMessage>> nash_headsup_receiver;
    std::optional<NashHeadsUpResult> nash_headsup_result;
    bool nash_headsup_busy = false;
    std::optional<Receiver<NashMultiwayMessage>> nash_multiway_receiver;
    std::optional<NashMultiwayResult> nash_multiway_result;
    bool nash_multiway_busy = false;

    // ---- Training ----
    // The training window is open while a run is present.
    std::optional<TrainingState> training;
    // Present while a postflop question's solve runs; dropping it abandons
    // the solve.
    std::optional<Receiver<double>> trainer_receiver;
};

}  // namespace kestavo
