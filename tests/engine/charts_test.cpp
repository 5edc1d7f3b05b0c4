/*
 * Checks the preset preflop chart tables: position, format and chart-kind labels, the seats each
 * table format lists, and the range texts that preset_range returns. combo_count parses a range
 * text and counts hands with positive weight, so each chart is checked to be parseable and
 * non-empty. seat_labels turns a format's seat list into label strings so whole seat orders can be
 * compared at once. The shape test walks every format, position and kind and pins the number of
 * charts in total, per kind and as distinct texts.
 */
#include "engine/charts.h"

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/range.h"
#include "fault_expect.h"

namespace kestavo {
namespace {

std::size_t combo_count(std::string_view text) {
    const auto r = parse_range(text);
    EXPECT_TRUE(r.has_value()) << text;
    // Returns 0 when parsing fails, so callers' EXPECT_GT fails instead of dereferencing an empty
    // optional.
    if (!r) return 0;
    return static_cast<std::size_t>(std::count_if(r->begin(), r->end(), [](float w) { return w > 0.0f; }));
}

std::vector<std::string> seat_labels(TableFormat f) {
    std::vector<std::string> out;
    for (Position p : table_format_seats(f)) out.emplace_back(position_label(p));
    return out;
}

TEST(Charts, Labels) {
    EXPECT_EQ(position_label(Position::Utg), "UTG");
    EXPECT_EQ(position_label(Position::Utg1), "UTG+1");
    EXPECT_EQ(position_label(Position::Utg2), "UTG+2");
    EXPECT_EQ(position_label(Position::Mp1), "MP1");
    EXPECT_EQ(position_label(Position::Mp2), "MP2");
    EXPECT_EQ(position_label(Position::Mp), "MP");
    EXPECT_EQ(position_label(Position::Hj), "HJ");
    EXPECT_EQ(position_label(Position::Co), "CO");
    EXPECT_EQ(position_label(Position::Btn), "BTN");
    EXPECT_EQ(position_label(Position::Sb), "SB");
    EXPECT_EQ(position_label(Position::Bb), "BB");
    EXPECT_EQ(table_format_label(TableFormat::SixMax), "6-max");
    EXPECT_EQ(table_format_label(TableFormat::NineMax), "9-max");
    const std::vector<std::string> kinds = {"Open-raise",
                                            "3bet (re-raise)",
                                            "4bet (vs 3bet)",
                                            "Cold-call",
                                            "BB défense vs steal",
                                            "5bet (sur-relance vs 4bet)",
                                            "Squeeze (3bet multi-way)",
                                            "Iso-raise vs limper"};
    for (std::size_t i = 0; i < kinds.size(); ++i) {
        // The label order here also fixes the order of kPresetChartKinds, and the next check ties
        // each kind's underlying value to its index.
        EXPECT_EQ(preset_chart_kind_label(kPresetChartKinds[i]), kinds[i]);
        EXPECT_EQ(static_cast<std::size_t>(kPresetChartKinds[i]), i);
    }
    EXPECT_EQ(static_cast<int>(PreflopAction::OpenRaise), 0);
    EXPECT_EQ(static_cast<int>(PreflopAction::Fold), 5);
    // An out-of-range position faults, and the message carries the raw value rather than a label.
    EXPECT_EQ(fault_message([] { position_label(static_cast<Position>(11)); }), "position hors plage : 11");
}

TEST(Charts, SeatListsInTableOrder) {
    using V = std::vector<std::string>;
    EXPECT_EQ(seat_labels(TableFormat::SixMax), (V{"UTG", "MP", "CO", "BTN", "SB", "BB"}));
    EXPECT_EQ(seat_labels(TableFormat::SevenMax), (V{"UTG", "UTG+1", "MP", "CO", "BTN", "SB", "BB"}));
    EXPECT_EQ(seat_labels(TableFormat::EightMax), (V{"UTG", "UTG+1", "MP", "HJ", "CO", "BTN", "SB", "BB"}));
    EXPECT_EQ(seat_labels(TableFormat::NineMax),
              (V{"UTG", "UTG+1", "UTG+2", "MP1", "MP2", "HJ", "CO", "BTN", "SB", "BB"}));
}

// per_kind is indexed by the kind's underlying value, which is valid because the Labels test
// checks that values run 0..7.
TEST(Charts, EveryTextParsesAndTheTableHasItsShape) {
    std::size_t cells = 0;
    std::set<std::string_view> texts;
    std::size_t per_kind[kPresetChartKindCount] = {};
    for (TableFormat f : kTableFormats) {
        const auto seats = table_format_seats(f);
        for (Position p : kPositions) {
            const bool seated = std::find(seats.begin(), seats.end(), p) != seats.end();
            // An open-raise chart exists for exactly the seats of the format.
            EXPECT_EQ(preset_range(f, p, PresetChartKind::OpenRaiseChart).has_value(), seated)
                << table_format_label(f) << " " << position_label(p);
            for (PresetChartKind k : kPresetChartKinds) {
                const auto text = preset_range(f, p, k);
                if (!text) continue;
                ++cells;
                ++per_kind[static_cast<std::size_t>(k)];
                // The set compares texts by content, so a text reused by several cells is counted
                // once.
                texts.insert(*text);
                EXPECT_GT(combo_count(*text), 0u) << *text;
            }
        }
    }
    // 151 cells share only 52 distinct texts, so most charts reuse another seat's text.
    EXPECT_EQ(cells, 151u);
    EXPECT_EQ(texts.size(), 52u);
    // Counts are in kPresetChartKinds order, for example 31 open-raise charts and 4 BB-defense
    // charts.
    const std::size_t expected_per_kind[] = {31, 16, 44, 12, 4, 16, 12, 16};
    for (std::size_t k = 0; k < kPresetChartKindCount; ++k) EXPECT_EQ(per_kind[k], expected_per_kind[k]) << k;
}

TEST(Charts, Lookups) {
    using K = PresetChartKind;
    using F = TableFormat;
    using P = Position;
    // A seat outside a format can still have charts of other kinds: 6-max UTG+1 has no open-raise
    // chart but does have a 4bet chart.
    EXPECT_FALSE(preset_range(F::SixMax, P::Utg1, K::OpenRaiseChart));
    EXPECT_EQ(preset_range(F::SixMax, P::Utg1, K::FourBetChart), "KK,AA, AKs, AKo");
    EXPECT_FALSE(preset_range(F::NineMax, P::Mp, K::OpenRaiseChart));
    EXPECT_EQ(preset_range(F::NineMax, P::Mp1, K::OpenRaiseChart),
              "44+, A7s+, K8s+, Q9s+, J9s+, T8s+, 98s, A9o+, KTo+, QJo");
    for (F f : kTableFormats) {
        // BB has an open-raise chart in every format, even though the BB-defense chart is its own
        // kind.
        EXPECT_TRUE(preset_range(f, P::Bb, K::OpenRaiseChart));
        EXPECT_FALSE(preset_range(f, P::Utg, K::ThreeBetChart));
        for (P p : kPositions) EXPECT_EQ(preset_range(f, p, K::BbDefenseChart).has_value(), p == P::Bb);
    }
    EXPECT_EQ(preset_range(F::SevenMax, P::Btn, K::ThreeBetChart), preset_range(F::NineMax, P::Sb, K::ThreeBetChart));
    EXPECT_EQ(preset_range(F::SevenMax, P::Btn, K::ThreeBetChart), "QQ+, AKs, AKo, A5s, A4s, A3s, KQs, 76s, 65s");
    // A reused cell is the other seat's text, spaces and all.
    EXPECT_EQ(preset_range(F::EightMax, P::Hj, K::OpenRaiseChart), preset_range(F::SevenMax, P::Mp, K::OpenRaiseChart));
    EXPECT_EQ(preset_range(F::SixMax, P::Sb, K::ThreeBetChart), "QQ+, AKs, AKo, A2s,A3s,A4s,A5s, KQs, 76s, 65s");
    EXPECT_EQ(preset_range(F::NineMax, P::Hj, K::IsoRaiseChart), preset_range(F::SixMax, P::Co, K::IsoRaiseChart));
    // Pairs give 6 combos, suited hands 4 and offsuit hands 12, so KK and AA make 12, AKs adds 4
    // and AKo adds 12, for 28.
    EXPECT_EQ(combo_count("KK,AA, AKs, AKo"), 28u);
    EXPECT_EQ(combo_count(*preset_range(F::SixMax, P::Utg, K::OpenRaiseChart)), 242u);
    // A corrupted byte has no chart.
    EXPECT_FALSE(preset_range(static_cast<F>(4), P::Bb, K::FourBetChart));
    EXPECT_FALSE(preset_range(F::SixMax, P::Bb, static_cast<K>(8)));
}

}  // namespace
}  // namespace kestavo
