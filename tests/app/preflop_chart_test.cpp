/*
 * Checks preflop_chart, which turns a spot's hand, stack, blinds, seat, table format and chart tab
 * into a chart view. The stack is converted to big blinds from the blind level. On the open-raise
 * tab, up to 15 BB the jam table is used when one exists for the seat; otherwise the tab's preset
 * range is used. The view reports hero class, verdict, colour, combo count and summary text.
 */
#include "app/preflop_chart.h"

#include <gtest/gtest.h>

#include "app/pushfold_charts.h"
#include "app/range_builder.h"

namespace kestavo {
namespace {

// The parse result is dereferenced unchecked, so callers pass only valid class text.
HandClass hc(std::string_view t) { return *parse_hand_class(t); }

// The default blind level gives a big blind of 400, so a stack of "4000" is 10 BB.
SpotSettings spot(std::string hand, std::string stack, Position pos, TableFormat format = TableFormat::SixMax,
                  PresetChartKind tab = PresetChartKind::OpenRaiseChart, std::string blinds = "200/400 ante 50") {
    SpotSettings s = default_spot_settings();
    s.mode = Mode::Preflop;
    s.my_hand = std::move(hand);
    s.effective_stack = std::move(stack);
    s.oop_position = pos;
    s.table_format = format;
    s.preflop_chart_tab = tab;
    s.tournament_blind_level = std::move(blinds);
    return s;
}

// Appended to the summary only when the open chart stands in for a missing jam chart.
constexpr std::string_view kFallbackSuffix = "  ·  (pas de charte push/fold tabulée ici, repli sur l'open)";

TEST(PreflopChart, ShortStackOnTheOpenTabJamsFromTheBandTable) {
    const auto in = preflop_chart(spot("AhKh", "4000", Position::Btn));  // 10 BB
    ASSERT_TRUE(in);
    EXPECT_TRUE(in->jam);
    EXPECT_FALSE(in->fallback);
    EXPECT_EQ(in->stack_bb, 10u);
    EXPECT_EQ(in->hero, hc("AKs"));
    EXPECT_EQ(in->hero_text, "AKs");
    EXPECT_EQ(in->situation_text, "· BTN · 10 BB");
    EXPECT_TRUE(in->hero_in_range);
    EXPECT_EQ(in->verdict, "🟢 JAM (tapis à l'envoi)");
    EXPECT_EQ(in->verdict_colour, (Rgba{46, 178, 94, 255}));
    // 78 pairs, 140 suited and 204 offsuit combos in the BTN 10-11 band.
    EXPECT_EQ(in->combos, 422u);
    EXPECT_EQ(in->summary, "Range de jam (push/fold) · 32 % des mains (422 combos)");

    const auto out = preflop_chart(spot("7h2c", "4000", Position::Btn));
    ASSERT_TRUE(out);
    EXPECT_EQ(out->hero, hc("72o"));
    EXPECT_FALSE(out->hero_in_range);
    EXPECT_EQ(out->verdict, "❌ FOLD");
    EXPECT_EQ(out->verdict_colour, (Rgba{202, 56, 64, 255}));
}

// 6000 / 400 = 15 BB still jams; 6400 / 400 = 16 BB switches to the open-raise chart without a
// fallback.
TEST(PreflopChart, JamOnlyUpTo15BigBlinds) {
    const auto at15 = preflop_chart(spot("AhKh", "6000", Position::Btn));
    ASSERT_TRUE(at15);
    EXPECT_TRUE(at15->jam);
    EXPECT_EQ(at15->classes, range_to_class_grid(*pushfold_jam_range(15, Position::Btn)));

    const auto at16 = preflop_chart(spot("AhKh", "6400", Position::Btn));
    ASSERT_TRUE(at16);
    EXPECT_FALSE(at16->jam);
    EXPECT_FALSE(at16->fallback);
    EXPECT_EQ(at16->situation_text, "· BTN · 16 BB");
    EXPECT_EQ(at16->verdict, "✅ OPEN-RAISE (2.5 BB)");
    EXPECT_TRUE(at16->summary.starts_with("Range : Open-raise · "));
    EXPECT_FALSE(at16->summary.ends_with(kFallbackSuffix));
}

TEST(PreflopChart, NoJamChartFallsBackToTheOpenRaiseChart) {
    // 3200 / 400 = 8 BB, but there is no jam table for HJ at 8-max, so the open chart is used and
    // the fallback flag and suffix are set.
    const auto hj = preflop_chart(spot("AhKh", "3200", Position::Hj, TableFormat::EightMax));  // 8 BB
    ASSERT_TRUE(hj);
    EXPECT_FALSE(hj->jam);
    EXPECT_TRUE(hj->fallback);
    EXPECT_EQ(hj->kind, PresetChartKind::OpenRaiseChart);
    EXPECT_EQ(hj->verdict, "✅ OPEN-RAISE (2.5 BB)");
    EXPECT_TRUE(hj->summary.ends_with(kFallbackSuffix));
    EXPECT_EQ(hj->classes, range_to_class_grid(*preset_range(TableFormat::EightMax, Position::Hj,
                                                                       PresetChartKind::OpenRaiseChart)));

    // Another tab never looks the jam charts up.
    const auto three = preflop_chart(spot("AhKh", "3200", Position::Co, TableFormat::SixMax,
                                          PresetChartKind::ThreeBetChart));
    ASSERT_TRUE(three);
    EXPECT_FALSE(three->jam);
    EXPECT_FALSE(three->fallback);
    EXPECT_EQ(three->verdict, "✅ 3BET");
    // 46 combos of 1326 is 3.5%, shown as "3 %".
    EXPECT_EQ(three->summary, "Range : 3bet (re-raise) · 3 % des mains (46 combos)");
    const auto three_out = preflop_chart(spot("7h2c", "3200", Position::Co, TableFormat::SixMax,
                                              PresetChartKind::ThreeBetChart));
    // Outside the 3bet range the verdict reads "❌ FOLD / hors range", not the jam tab's "❌ FOLD".
    EXPECT_EQ(three_out->verdict, "❌ FOLD / hors range");
}

// A big blind of 0, an unreadable blind level and a stack with a blank inside all leave stack_bb
// empty. With no stack in BB there is no jam, and the spot is described as deep.
TEST(PreflopChart, NoStackInBigBlindsMeansDeepStacks) {
    for (const auto& [stack, blinds] : {std::pair<std::string, std::string>{"4000", "0/0"},
                                        {"4000", "deux cents"},
                                        {"40 00", "200/400 ante 50"}}) {
        const auto c = preflop_chart(spot("AhKh", stack, Position::Btn, TableFormat::SixMax,
                                          PresetChartKind::OpenRaiseChart, blinds));
        ASSERT_TRUE(c);
        EXPECT_FALSE(c->stack_bb) << stack << " " << blinds;
        EXPECT_EQ(c->situation_text, "· BTN · tapis profond");
        EXPECT_FALSE(c->jam);
        EXPECT_FALSE(c->fallback);
    }
}

TEST(PreflopChart, SeatOutsideTheTableIsTheBigBlind) {
    // MP is not seated at 9-max and is read as the big blind; 40000 / 400 = 100 BB.
    const auto c = preflop_chart(spot("AhKh", "40000", Position::Mp, TableFormat::NineMax));
    ASSERT_TRUE(c);
    EXPECT_EQ(c->position, Position::Bb);
    EXPECT_EQ(c->situation_text, "· BB · 100 BB");
}

TEST(PreflopChart, NoChartForTheSeatAndAnUnreadableHand) {
    const auto c = preflop_chart(spot("AhKh", "40000", Position::Utg, TableFormat::SixMax,
                                      PresetChartKind::ThreeBetChart));
    ASSERT_TRUE(c);
    ASSERT_TRUE(c->no_chart_text);
    EXPECT_EQ(*c->no_chart_text,
              "Pas de range tabulée pour « 3bet (re-raise) » en UTG (6-max). Essaie une autre situation ou position.");
    EXPECT_TRUE(c->classes.empty());
    // An empty hand, a repeated card, ranks without suits and three cards all give no chart view.
    for (const char* hand : {"", "AhAh", "AK", "AhKhQh"}) EXPECT_FALSE(preflop_chart(spot(hand, "4000", Position::Btn)));
}

TEST(PreflopChart, TabsInTheirOrder) {
    ASSERT_EQ(kPreflopChartTabs.size(), 5u);
    EXPECT_EQ(kPreflopChartTabs[3].label, "5bet / All-in");
    EXPECT_EQ(kPreflopChartTabs[3].kind, PresetChartKind::FiveBetChart);
    EXPECT_EQ(kPreflopChartTabs[4].label, "Just call");
    EXPECT_EQ(kPreflopChartTabs[4].kind, PresetChartKind::ColdCallChart);
    EXPECT_EQ(preset_verdict_text(PresetChartKind::BbDefenseChart), "✅ DÉFENDS (call BB)");
}

}  // namespace
}  // namespace kestavo
