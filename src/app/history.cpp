/*
 * Turns a delivered analysis report into a history entry and back again. push_history_entry takes
 * the pending request, labels it through history_label and history_mode_key, and stamps it with
 * utc_time_of_day. It keeps the list newest first and capped. history_rows renders that list for
 * drawing, and restore_history_entry copies an entry's settings back into the spot and reports
 * this on the status line. An entry exists only when a request was recorded before its report
 * arrived.
 */
#include "app/history.h"

#include <array>

#include <fmt/format.h>

#include "app/analysis.h"
#include "core/fault.h"
#include "core/number.h"

namespace kestavo {

namespace {

// Indexed by the Mode's numeric value, so this order has to follow the enum's order.
constexpr std::array<std::string_view, kModeCount> kHistoryModeKeys = {
    "Assistant", "Preflop", "River", "Turn", "TurnRivers", "FlopUnified", "Flop"};

}  // namespace

std::string_view history_mode_key(Mode mode) {
    const auto i = static_cast<std::size_t>(mode);
    KV_ASSERT(i < kModeCount, "mode hors plage : {}", i);
    return kHistoryModeKeys[i];
}

std::string history_label(const AnalysisReport& report) {
    const std::string_view key = history_mode_key(report.mode);
    if (report.assistant) {
        const AssistantOutcome& a = *report.assistant;
        return fmt::format("{} · {} → {} ({}% eq)", key, format_combo(a.hand), assistant_verdict_label(a.verdict),
                           format_fixed(a.equity * 100.0, 0));
    }
    return fmt::format("{} · EV {}/{}", key, format_fixed(report.baseline.ev_oop, 1, true),
                       format_fixed(report.baseline.ev_ip, 1, true));
}

std::string utc_time_of_day(std::chrono::system_clock::time_point now) {
    const auto since_epoch = std::chrono::duration_cast<std::chrono::seconds>(now.time_since_epoch()).count();
    // Example: 90061 seconds since the epoch gives 90061 % 86400 = 3661, shown as "01:01:01". A
    // time before the epoch becomes 0, shown as "00:00:00".
    const std::uint64_t secs = since_epoch > 0 ? static_cast<std::uint64_t>(since_epoch) % 86400 : 0;
    return fmt::format("{:02}:{:02}:{:02}", secs / 3600, secs % 3600 / 60, secs % 60);
}

void push_history_entry(std::vector<HistoryEntry>& history, std::optional<SpotSettings>& last_request,
                        const AnalysisReport& report, std::chrono::system_clock::time_point now) {
    if (!last_request) return;
    // The settings are moved out of the request, not copied. The reset then leaves it absent, so a
    // second report without a new request adds nothing.
    HistoryEntry entry{std::move(*last_request), history_label(report), utc_time_of_day(now)};
    last_request.reset();
    history.insert(history.begin(), std::move(entry));
    // New entries go in at the front, so trimming the tail drops the oldest: a thirteenth push
    // loses the entry that was last.
    if (history.size() > kHistoryCap) history.resize(kHistoryCap);
}

std::vector<HistoryRow> history_rows(const std::vector<HistoryEntry>& history) {
    std::vector<HistoryRow> rows;
    rows.reserve(history.size());
    for (std::size_t i = 0; i < history.size(); ++i) {
        rows.push_back(HistoryRow{i, fmt::format("[{}]", history[i].time), fmt::format("⟲ {}", history[i].label)});
    }
    return rows;
}

bool restore_history_entry(const std::vector<HistoryEntry>& history, std::size_t index, SpotSettings& spot,
                           StatusLine& status) {
    if (index >= history.size()) return false;
    const HistoryEntry& entry = history[index];
    spot = entry.settings;
    status.text = fmt::format("⏪ Restauré : {}", entry.label);
    status.colour = kStatusRestoreColour;
    // The spot is replaced even when it fails validation. The result only tells the caller whether
    // to run the analysis again.
    return spot_is_valid(spot);
}

}  // namespace kestavo
