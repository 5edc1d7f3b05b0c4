// The history of results: the last twelve successful analyses of this run,
// newest first, each with the spot that produced it, a one-line summary and
// the UTC time of day it arrived. Nothing of it is saved.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/analysis_report.h"
#include "app/spot.h"
#include "app/status_line.h"

namespace kestavo {

inline constexpr std::size_t kHistoryCap = 12;

struct HistoryEntry {
    SpotSettings settings;  // a full copy of the request's spot
    std::string label;
    std::string time;  // "HH:MM:SS", UTC
};

// "Assistant", "Preflop", "River", "Turn", "TurnRivers", "FlopUnified", "Flop".
std::string_view history_mode_key(Mode mode);

// A solver report: "River · EV +73.4/+26.6" (the equilibrium's EVs, exploits
// or not). An Assistant report: "Assistant · AhKh → CALL (62% eq)".
std::string history_label(const AnalysisReport& report);

// Seconds since the epoch (0 before it) modulo one day, as "HH:MM:SS".
std::string utc_time_of_day(std::chrono::system_clock::time_point now);

// Called when an analysis delivers a report: takes `last_request` (it becomes
// absent) and, when there was one, puts a new entry at the front, keeping at
// most twelve. Without a request nothing is added.
void push_history_entry(std::vector<HistoryEntry>& history, std::optional<SpotSettings>& last_request,
                        const AnalysisReport& report,
                        std::chrono::system_clock::time_point now = std::chrono::system_clock::now());

// What one row of the history shows, in list order.
struct HistoryRow {
    std::size_t index = 0;
    std::string time_text;    // "[{}]"
    std::string button_text;  // "⟲ {}"
    friend bool operator==(const HistoryRow&, const HistoryRow&) = default;
};

inline constexpr std::string_view kHistoryRowHover = "Restaure ces paramètres";
inline constexpr Rgba kHistoryTimeColour{158, 166, 184, 255};

std::vector<HistoryRow> history_rows(const std::vector<HistoryEntry>& history);

// Puts entry `index` back: the whole spot is replaced by a copy of its
// settings and the status says "⏪ Restauré : {}" in teal. Returns true when
// the restored spot passes spot_is_valid, i.e. when the caller should start
// its analysis. An index past the end changes nothing and returns false. The
// entry stays where it is.
bool restore_history_entry(const std::vector<HistoryEntry>& history, std::size_t index, SpotSettings& spot,
                           StatusLine& status);

}  // namespace kestavo
