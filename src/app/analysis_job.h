// Analysis jobs: every analysis of the current spot runs on a thread of its
// own, owning copies of the spot's texts, and answers with exactly one
// message, a report or a French error text. The UI thread starts a job and
// polls its channel once a frame without waiting.
//
// Starting a new analysis drops the previous channel: the older job's message
// is discarded, and the older job stops at its next check between batches
// instead of solving on for nobody.
#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/analysis_report.h"
#include "app/app_state.h"
#include "app/bridges.h"
#include "app/spot.h"
#include "core/channel.h"
#include "engine/cache.h"
#include "engine/locks.h"

namespace kestavo {

// The message of a job that failed inside (a fault, an exception, a channel
// closed without a message).
inline constexpr std::string_view kAnalysisFaultText =
    "Calcul interrompu (erreur interne du moteur). Réessaie ou change légèrement le spot ; le détail est dans "
    "le journal de crash.";

// A solver mode's refusal of a pot of 0 chips.
inline constexpr std::string_view kEmptyPotText = "Pot : le pot doit valoir au moins 1 chip";

// "Impossible de lancer le calcul : le système refuse de créer un thread ({})."
// with the system's reason.
std::string analysis_no_thread_text(std::string_view reason);

// How long the frame waits before polling a running analysis again.
inline constexpr std::chrono::milliseconds kAnalysisPollDelay{50};

// What one analysis thread owns: copies, nothing shared but the cache.
struct AnalysisJob {
    // Absent when no exploit toggle is on; else each leak present exactly
    // when its toggle is on. No node locks.
    std::optional<ExploitProfile> profile;
    std::string board, oop, ip, pot, sizing;
    std::string my_hand, to_call, effective_stack;
    // Opponent 2's range, then opponent 3's, each only when it is not blank
    // (as typed, untrimmed).
    std::vector<std::string> extra_ranges;
    std::shared_ptr<SolveCache> cache;
    Mode mode = Mode::River;
};

AnalysisJob make_analysis_job(const SpotSettings& spot, const std::shared_ptr<SolveCache>& cache);

// The kind of result in a solver mode's title: "River", "Turn unifié
// canonical", "Turn rivers canonical", "Flop unifié canonical", "Flop
// canonical". Faults for the modes without a solve.
std::string_view analysis_kind_label(Mode mode);

// The whole analysis, on the calling thread. Checks, first failure wins:
// effective stack, Préflop, (the Assistant's own analysis), board, OOP range,
// IP range, pot, sizing, the board's card count for the mode. Then the mode's
// solve, which asks `stop` between batches. Never throws: a fault or an
// exception inside is logged through the fault hook and answered with
// kAnalysisFaultText.
AnalysisMessage run_analysis_job(const AnalysisJob& job, const StopRequested& stop = {});

// Runs the job on a new thread. The job stops as soon as the returned
// receiver is dropped. Exactly one message always arrives (or the channel
// closes, which its reader takes as kAnalysisFaultText); a thread the system
// refuses to create is answered with analysis_no_thread_text.
Receiver<AnalysisMessage> launch_analysis_job(AnalysisJob job);

// Starts an analysis of `app.spot` at once, without a validity check: the
// previous channel is replaced, `analysis_busy` set, the status text hidden,
// the spot and its signature kept for the history and auto-solve.
void start_analysis_job(AppState& app);

// The frame's poll of the analysis channel. A message becomes
// `current_result`, clears `analysis_busy` and the receiver; a report also
// puts a history entry from `last_request` at the front. A channel closed
// without a message counts as kAnalysisFaultText. Returns true while the job
// is still running: the frame then repaints after kAnalysisPollDelay.
bool poll_analysis(AppState& app, std::chrono::system_clock::time_point now = std::chrono::system_clock::now());

}  // namespace kestavo
