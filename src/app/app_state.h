// The application's one state record. The UI thread owns it and changes it
// only there; background jobs get copies of what they need and answer through
// their channels.
#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/analysis_report.h"
#include "app/history.h"
#include "app/spot.h"
#include "app/status_line.h"
#include "core/channel.h"
#include "engine/cache.h"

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
    // Shared with every analysis job; absent when the cache folder could not
    // be created.
    std::shared_ptr<SolveCache> solve_cache;
    StatusLine status_line;
    // The spot of the analysis in flight; its history entry is made from it.
    std::optional<SpotSettings> last_request;
    std::optional<std::chrono::steady_clock::time_point> auto_solve_deadline;
    bool analysis_busy = false;
    bool auto_solve = true;
};

}  // namespace kestavo
