/*
 * Tests the session history. It covers the one-line label built from an AnalysisReport, the UTC
 * clock text, and how push_history_entry keeps at most twelve entries newest first while consuming
 * the pending request. It also covers the rows drawn from those entries and how
 * restore_history_entry copies a stored spot back and says whether it should be analysed.
 */
#include "app/history.h"

#include <chrono>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace kestavo {
namespace {

using Clock = std::chrono::system_clock;

// Builds a system_clock instant from whole seconds since the epoch, so each test time maps to a
// fixed UTC clock text.
Clock::time_point at(std::int64_t seconds_since_epoch) {
    return Clock::time_point(std::chrono::seconds(seconds_since_epoch));
}

// A report carrying only a mode and baseline EVs, which is enough for a solver label.
AnalysisReport solver_report(Mode mode, double ev_oop, double ev_ip) {
    AnalysisReport r;
    r.mode = mode;
    r.baseline.ev_oop = ev_oop;
    r.baseline.ev_ip = ev_ip;
    return r;
}

TEST(History, Labels) {
    // EVs print to one decimal with an explicit sign: 73.44 gives +73.4 and -5.06 gives -5.1.
    // TurnUnified reads as Turn, while the other modes keep their own names.
    EXPECT_EQ(history_label(solver_report(Mode::River, 73.44, 26.6)), "River · EV +73.4/+26.6");
    EXPECT_EQ(history_label(solver_report(Mode::TurnUnified, -5.06, 105)), "Turn · EV -5.1/+105.0");
    EXPECT_EQ(history_label(solver_report(Mode::FlopUnified, 0, 0)), "FlopUnified · EV +0.0/+0.0");
    EXPECT_EQ(history_label(solver_report(Mode::TurnRivers, 1, 2)), "TurnRivers · EV +1.0/+2.0");
    EXPECT_EQ(history_label(solver_report(Mode::Flop, 1, 2)), "Flop · EV +1.0/+2.0");

    // An exploit result does not change the label: the baseline EVs are printed even though the
    // exploit's differ.
    AnalysisReport exploit = solver_report(Mode::River, 10, 90);
    exploit.exploit = StrategyMatrices{};
    exploit.exploit->ev_oop = 50;
    EXPECT_EQ(history_label(exploit), "River · EV +10.0/+90.0");

    AnalysisReport assistant;
    assistant.mode = Mode::Assistant;
    assistant.assistant = AssistantOutcome{};
    assistant.assistant->hand = *parse_hand("KhAh");  // typed lower card first
    assistant.assistant->verdict = AssistantVerdict::Call;
    assistant.assistant->equity = 0.62;
    // The hand prints high card first, and equity is rounded to a whole percent, so 0.995 becomes
    // 100%.
    EXPECT_EQ(history_label(assistant), "Assistant · AhKh → CALL (62% eq)");
    assistant.assistant->verdict = AssistantVerdict::Raise;
    assistant.assistant->equity = 0.995;
    EXPECT_EQ(history_label(assistant), "Assistant · AhKh → RAISE (100% eq)");
}

TEST(History, TimeOfDayIsUtcAndWrapsAtMidnight) {
    EXPECT_EQ(utc_time_of_day(at(0)), "00:00:00");
    EXPECT_EQ(utc_time_of_day(at(86399)), "23:59:59");
    EXPECT_EQ(utc_time_of_day(at(86400)), "00:00:00");
    // 1700000000 leaves 80000 seconds past midnight, which is 22:13:20; the next line shows that
    // sub-second parts are dropped, not rounded.
    EXPECT_EQ(utc_time_of_day(at(1700000000)), "22:13:20");
    EXPECT_EQ(utc_time_of_day(at(1700000000) + std::chrono::milliseconds(999)), "22:13:20");
    EXPECT_EQ(utc_time_of_day(at(-5)), "00:00:00");  // a clock before 1970 reads 0
}

TEST(History, ThirteenReportsKeepTheTwelveNewestFirst) {
    std::vector<HistoryEntry> history;
    // Entry i gets pot i and time i hours, so position k must hold i = 12 - k; the thirteenth push
    // drops i = 0.
    for (int i = 0; i < 13; ++i) {
        std::optional<SpotSettings> request = default_spot_settings();
        request->pot = std::to_string(i);
        push_history_entry(history, request, solver_report(Mode::River, i, 0), at(3600 * i));
        // The request is moved out of the optional, leaving it empty so the same request cannot be
        // recorded twice.
        EXPECT_FALSE(request.has_value());
    }
    ASSERT_EQ(history.size(), 12u);
    for (std::size_t k = 0; k < history.size(); ++k) {
        const int i = 12 - static_cast<int>(k);
        EXPECT_EQ(history[k].settings.pot, std::to_string(i));
        EXPECT_EQ(history[k].label, fmt::format("River · EV +{}.0/+0.0", i));
        EXPECT_EQ(history[k].time, fmt::format("{:02}:00:00", i));
    }

    // No request recorded (an error result leaves nothing to take): no entry.
    std::optional<SpotSettings> none;
    push_history_entry(history, none, solver_report(Mode::River, 99, 0), at(0));
    EXPECT_EQ(history.size(), 12u);
    EXPECT_EQ(history[0].settings.pot, "12");

    const auto rows = history_rows(history);
    ASSERT_EQ(rows.size(), 12u);
    // Each row keeps its index, puts the time in brackets and prefixes the label with the restore
    // mark.
    EXPECT_EQ(rows[0], (HistoryRow{0, "[12:00:00]", "⟲ River · EV +12.0/+0.0"}));
    EXPECT_EQ(rows[11], (HistoryRow{11, "[01:00:00]", "⟲ River · EV +1.0/+0.0"}));
}

TEST(History, RestoreReplacesTheWholeSpotAndSaysWhetherToAnalyse) {
    SpotSettings river = default_spot_settings();
    river.opponent2_range = "22+";
    // Non-default opponent range, seats and view node show that restore copies the whole spot, not
    // only board or mode.
    river.seats = build_seats(TableFormat::NineMax, "5");
    river.ip_view_node = IpNode::FacingBet;
    SpotSettings assistant = default_spot_settings();
    assistant.mode = Mode::Assistant;
    assistant.board = "QdJc";  // the solve button analyses it, the pre-check does not

    std::vector<HistoryEntry> history;
    for (SpotSettings* s : {&river, &assistant}) {
        std::optional<SpotSettings> request = *s;
        AnalysisReport r = solver_report(s->mode, 1, 2);
        if (s->mode == Mode::Assistant) {
            r.assistant = AssistantOutcome{};
            r.assistant->hand = *parse_hand("AhKh");
        }
        push_history_entry(history, request, r, at(0));
    }
    ASSERT_EQ(history.size(), 2u);

    SpotSettings spot = default_spot_settings();
    spot.board = "changed";
    // The status starts as an error with old text, so the test can see both the text and the
    // colour replaced.
    StatusLine status{std::string("ancien"), kStatusErrorColour};

    // Newer entries go first, so index 1 is the river spot; true means the restored spot should be
    // analysed.
    EXPECT_TRUE(restore_history_entry(history, 1, spot, status));
    EXPECT_EQ(spot, river);
    EXPECT_EQ(status, (StatusLine{std::string("⏪ Restauré : River · EV +1.0/+2.0"), Rgba{34, 211, 187, 255}}));

    EXPECT_FALSE(restore_history_entry(history, 0, spot, status));
    EXPECT_EQ(spot, assistant);
    // The label comes from the assistant outcome's defaults, FOLD at 0% equity, since only the
    // hand was set.
    EXPECT_EQ(status.text, "⏪ Restauré : Assistant · AhKh → FOLD (0% eq)");
    EXPECT_EQ(history.size(), 2u);  // the entry stays where it is

    // Index 2 is past the end: the call returns false and leaves the spot as it was.
    EXPECT_FALSE(restore_history_entry(history, 2, spot, status));
    EXPECT_EQ(spot, assistant);
}

}  // namespace
}  // namespace kestavo
