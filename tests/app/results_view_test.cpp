/*
 * Checks what the results panel derives from a report. This covers the metric tiles for solver and
 * assistant runs, the matrix heading and the facing-bet flags. It also covers how a click on the
 * class grid changes the selected class. Colours are compared as exact RGBA values.
 */
#include "app/results_view.h"

#include <gtest/gtest.h>

#include "../support/results_fixture.h"

namespace kestavo {
namespace {

using testing::hc;

// Green marks a positive or winning figure, red a negative one, and muted the neutral counters.
constexpr Rgba kGreen{46, 178, 94, 255};
constexpr Rgba kRed{202, 56, 64, 255};
constexpr Rgba kMuted{158, 166, 184, 255};

// Without an exploit there are five tiles. The fixture's +41.27 OOP EV is green and its -3.10 IP
// EV is red.
TEST(SolverMetrics, FiveTilesWithoutExploit) {
    const AnalysisReport r = testing::solver_report(testing::river_matrices());
    const std::vector<StatTileContent> want = {
        {"EV votre joueur", "+41.27", kGreen},     {"EV adversaire", "-3.10", kRed},
        {"Pot", "100", Rgba{62, 142, 214, 255}},   {"Itérations", "300", kMuted},
        {"Temps", "12 ms", kMuted},
    };
    EXPECT_EQ(solver_metric_tiles(r), want);
}

// With an exploit the tiles compare both runs. The gain is 45.00 - 41.27 = +3.73. Iterations add
// up: the fixture's 300 plus 200 gives 500.
TEST(SolverMetrics, ExploitTilesShowTheGainAndSumTheIterations) {
    StrategyMatrices x = testing::river_matrices();
    x.ev_oop = 45.0;
    x.iterations = 200;
    const auto tiles = solver_metric_tiles(testing::solver_report(testing::river_matrices(), x));
    ASSERT_EQ(tiles.size(), 6u);
    EXPECT_EQ(tiles[0], (StatTileContent{"EV OOP GTO", "+41.27", kGreen}));
    EXPECT_EQ(tiles[1], (StatTileContent{"EV OOP exploit", "+45.00", Rgba{214, 164, 64, 255}}));
    EXPECT_EQ(tiles[2], (StatTileContent{"Δ EV OOP", "+3.73", kGreen}));
    EXPECT_EQ(tiles[4], (StatTileContent{"Itérations", "500", kMuted}));
    // No gain is drawn red.
    x.ev_oop = 41.27;
    EXPECT_EQ(solver_metric_tiles(testing::solver_report(testing::river_matrices(), x))[2].colour, kRed);
}

// Equity 0.6234 shows as 62.3% and the pot-odds threshold 0.2308 as 23.1%. Assistant EVs take a
// sign and one decimal. A zero fold EV is muted, a positive call EV light green and a negative
// raise EV light red.
TEST(AssistantMetrics, SixTilesAndTheVerdict) {
    AssistantOutcome o;
    o.equity = 0.6234;
    o.required_equity = 0.2308;
    o.ev_fold = 0;
    o.ev_call = 12.34;
    o.ev_raise = -4.0;
    o.hand = *parse_hand("AhKh");
    o.verdict = AssistantVerdict::Call;
    AnalysisReport r;
    r.pot = 100;
    r.assistant = o;
    const auto tiles = assistant_metric_tiles(o, r);
    ASSERT_EQ(tiles.size(), 6u);
    EXPECT_EQ(tiles[0], (StatTileContent{"Mon équité", "62.3%", Rgba{144, 238, 144, 255}}));
    EXPECT_EQ(tiles[1], (StatTileContent{"Seuil pot odds", "23.1%", Rgba{255, 255, 224, 255}}));
    EXPECT_EQ(tiles[2], (StatTileContent{"EV fold", "+0.0", kMuted}));
    EXPECT_EQ(tiles[3].colour, (Rgba{144, 238, 144, 255}));
    EXPECT_EQ(tiles[4], (StatTileContent{"EV raise (pot)", "-4.0", Rgba{255, 128, 128, 255}}));
    EXPECT_EQ(tiles[5], (StatTileContent{"Pot", "100", Rgba{34, 211, 187, 255}}));
    EXPECT_EQ(recommended_action_text(AssistantVerdict::Call), "▶ CALL");
    EXPECT_EQ(verdict_colour(AssistantVerdict::Fold), (Rgba{180, 70, 70, 255}));
    EXPECT_EQ(verdict_colour(AssistantVerdict::Raise), (Rgba{60, 170, 80, 255}));
    EXPECT_EQ(assistant_hand_text(o), "AhKh");
    // 41.5 ms rounds up to 42 ms.
    EXPECT_EQ(elapsed_text(41.5), "Temps de calcul : 42 ms");
}

// The heading follows what the baseline holds. Bet frequencies give the strategy heading, EV-only
// maps give the EV heading, and empty matrices give the generic one.
TEST(ResultsHeading, ByWhatTheBaselineHolds) {
    EXPECT_EQ(matrices_heading(testing::river_matrices()), "Stratégies OOP / IP — fréquence de BET par classe");
    EXPECT_EQ(matrices_heading(testing::runout_matrices()), "EV moyenne par classe (OOP / IP)");
    EXPECT_EQ(matrices_heading(StrategyMatrices{}), "Matrices OOP / IP");
}

// Each flag is set when the baseline or the exploit holds the facing-bet map. An exploit holding
// only the IP call map gives {false, true}.
TEST(FacingBetFlags, FromTheBaselineOrTheExploit) {
    EXPECT_EQ(facing_bet_flags(testing::solver_report(testing::river_matrices())), (FacingBetFlags{true, true}));
    EXPECT_EQ(facing_bet_flags(testing::solver_report(testing::runout_matrices())), (FacingBetFlags{false, false}));
    StrategyMatrices only_ip;
    only_ip.ip_call_vs_bet = ClassMap{};
    EXPECT_EQ(facing_bet_flags(testing::solver_report(StrategyMatrices{}, only_ip)), (FacingBetFlags{false, true}));
}

// An empty click leaves no selection. A different class replaces the selection, and clicking the
// selected class clears it.
TEST(ClassSelection, SameCellClosesAnotherSwitchesPairsByRank) {
    std::optional<HandClass> selected;
    apply_class_click(selected, std::nullopt);
    EXPECT_FALSE(selected);
    apply_class_click(selected, hc("AKs"));
    EXPECT_EQ(selected, hc("AKs"));
    apply_class_click(selected, hc("AKo"));
    EXPECT_EQ(selected, hc("AKo"));
    apply_class_click(selected, hc("AKo"));
    EXPECT_FALSE(selected);
    // Two pairs of one rank are one class, whatever their low rank holds.
    selected = HandClass{HandClassKind::Pair, 12, 12};
    // The first rank alone identifies a pair, so this differing second rank still counts as the
    // same cell and closes it.
    apply_class_click(selected, HandClass{HandClassKind::Pair, 12, 0});
    EXPECT_FALSE(selected);
}

}  // namespace
}  // namespace kestavo
