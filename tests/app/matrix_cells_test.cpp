/*
 * Checks the matrix cell helpers against the river and runout fixtures: the heatmap colour ramp,
 * cell and bar sizes taken from the available width, cell text and tooltips for frequency and EV
 * maps, action and share bars, and legend and caption strings. Most tests first build NodeMaps
 * with node_maps(matrices, second flag, third flag). That NodeMaps value is what matrix_cell,
 * matrix_cell_tooltip and matrix_bar_kind read. The third argument of matrix_cell is the pot,
 * which scales EV values before they are coloured.
 */
#include "app/matrix_cells.h"

#include <cmath>

#include <gtest/gtest.h>

#include "../support/results_fixture.h"

namespace kestavo {
namespace {

using testing::hc;
using testing::kInf;
using testing::kNaN;

// Non-finite inputs all get the fill that also marks empty cells and the "Hors range" legend
// entry. Inputs below 0 take the 0.0 colour and inputs above 1 take the 1.0 colour, so the ramp
// clamps at both ends.
TEST(HeatmapColor, RampEndsMiddleAndValuesThatAreNoNumber) {
    const struct {
        double v;
        Rgba want;
    } cases[] = {
        {kNaN, {22, 26, 38, 255}},   {kInf, {22, 26, 38, 255}},    {-kInf, {22, 26, 38, 255}},
        {-0.5, {46, 68, 110, 255}},  {0.0, {46, 68, 110, 255}},    {1.0 / 3.0, {34, 180, 180, 255}},
        // The green channel lands on 192.5 in single precision and goes up.
        {0.5, {92, 193, 135, 255}},  {2.0 / 3.0, {150, 205, 90, 255}}, {1.0, {240, 190, 70, 255}},
        {2.0, {240, 190, 70, 255}},
    };
    // Streaming c.v names the failing input, because the loop hides which case failed.
    for (const auto& c : cases) EXPECT_EQ(heatmap_color(c.v), c.want) << c.v;
}

// The gap switches from 1 to 2 between a cell size of 40 and 40.5. Font sizes, height and bar
// width are checked only at the two clamp ends, 17 and 54, that matrix_cell_size can return.
TEST(MatrixSizes, FollowTheCellSizeWithinTheirBounds) {
    const MatrixSizes small = matrix_sizes(17.0f);
    EXPECT_EQ(small.gap, 1.0f);
    EXPECT_EQ(small.class_pt, 7.0f);
    EXPECT_EQ(small.value_pt, 9.0f);
    EXPECT_EQ(small.rank_pt, 10.0f);
    EXPECT_EQ(small.h, 22.0f);
    EXPECT_EQ(small.bar_width, 254.0f);

    const MatrixSizes large = matrix_sizes(54.0f);
    EXPECT_EQ(large.gap, 2.0f);
    EXPECT_EQ(large.class_pt, 12.0f);
    EXPECT_EQ(large.value_pt, 14.0f);
    EXPECT_EQ(large.rank_pt, 16.0f);
    EXPECT_NEAR(large.h, 45.9f, 1e-4f);
    EXPECT_EQ(large.bar_width, 748.0f);

    EXPECT_EQ(matrix_sizes(40.0f).gap, 1.0f);
    EXPECT_EQ(matrix_sizes(40.5f).gap, 2.0f);
}

// All five points fit (width / 2 - 56) / 13, clamped to [17, 54]. For 500 that gives 194 / 13 =
// 14.9, raised to 17. For 1000 it gives 444 / 13. Widths 554 and 1516 land exactly on the bounds
// (221 / 13 and 702 / 13), so those cases need EXPECT_NEAR.
TEST(MatrixSizes, CellSizeFromTheAvailableWidth) {
    EXPECT_EQ(matrix_cell_size(500.0f), 17.0f);   // the formula gives 14.9
    EXPECT_NEAR(matrix_cell_size(1000.0f), 444.0f / 13.0f, 1e-4f);
    EXPECT_EQ(matrix_cell_size(1600.0f), 54.0f);  // the formula gives 57.2
    EXPECT_NEAR(matrix_cell_size(554.0f), 17.0f, 1e-4f);
    EXPECT_NEAR(matrix_cell_size(1516.0f), 54.0f, 1e-4f);
}

TEST(MatrixCells, FrequencyCellsShowAPercentAndTheirTooltip) {
    const StrategyMatrices m = testing::river_matrices();
    const NodeMaps oop = node_maps(m, false, false);
    // A frequency of 0.25 is rounded to a whole percent in the cell but keeps one decimal in the
    // tooltip.
    const MatrixCell aa = matrix_cell(oop, hc("AA"), 100);
    EXPECT_EQ(aa.name, "AA");
    EXPECT_EQ(aa.text, "25%");
    EXPECT_EQ(aa.fill, heatmap_color(0.25));
    EXPECT_EQ(matrix_cell_tooltip(oop, hc("AA"), 100), "AA\nP(bet) = 25.0%");

    // Outside the range, and a NaN inside the map, read the same.
    for (const HandClass& cls : {hc("72o"), hc("JJ")}) {
        // 72o has no entry in the OOP map. JJ is read from the IP maps, where its value is NaN, so
        // the two ways of having no value render identically.
        const NodeMaps maps = node_maps(m, cls == hc("JJ"), false);
        const MatrixCell empty = matrix_cell(maps, cls, 100);
        EXPECT_EQ(empty.text, "—");
        EXPECT_EQ(empty.fill, (Rgba{22, 26, 38, 255}));
        EXPECT_EQ(matrix_cell_tooltip(maps, cls, 100), format_hand_class(cls) + "\nHors range");
    }
    // Facing a bet: the call map, same wording.
    EXPECT_EQ(matrix_cell_tooltip(node_maps(m, true, true), hc("QQ"), 100), "QQ\nP(bet) = 75.0%");
    EXPECT_EQ(matrix_cell(node_maps(m, false, true), hc("AKs"), 100).text, "—");
}

// EV cells print the signed EV with one decimal and colour by EV / pot. AA is 85.5 / 100 = 0.855.
// KK's negative share clamps to the 0.0 colour. With a pot of 50, AA is 1.71 and clamps to 1.0.
TEST(MatrixCells, EvCellsAreColouredByTheirShareOfThePot) {
    const StrategyMatrices m = testing::runout_matrices();
    const NodeMaps oop = node_maps(m, false, false);
    EXPECT_EQ(matrix_bar_kind(oop), MatrixBarKind::None);
    const MatrixCell aa = matrix_cell(oop, hc("AA"), 100);
    EXPECT_EQ(aa.text, "+85.5");
    EXPECT_EQ(aa.fill, heatmap_color(0.855));
    EXPECT_EQ(matrix_cell_tooltip(oop, hc("AA"), 100), "AA\nEV = +85.50 chips/matchup");
    const MatrixCell kk = matrix_cell(oop, hc("KK"), 100);
    EXPECT_EQ(kk.text, "-12.2");  // ties to even
    EXPECT_EQ(kk.fill, heatmap_color(0.0));
    EXPECT_EQ(matrix_cell(oop, hc("AA"), 50).fill, heatmap_color(1.0));
    // A pot of 0: an EV of 0 has no colour.
    const MatrixCell zero = matrix_cell(oop, hc("AKs"), 0);
    EXPECT_EQ(zero.fill, heatmap_color(kNaN));
    EXPECT_EQ(matrix_cell_tooltip(oop, hc("AKs"), 0), "AKs\nHors range");
}

// The light text colour is chosen for the 0.0 fill and for the NaN fill alike.
TEST(MatrixCells, TextIsDarkOnBrightFills) {
    EXPECT_EQ(cell_text_colour(heatmap_color(1.0)), (Rgba{12, 15, 22, 255}));
    EXPECT_EQ(cell_text_colour(heatmap_color(0.0)), (Rgba{240, 244, 250, 255}));
    EXPECT_EQ(cell_text_colour(heatmap_color(kNaN)), (Rgba{240, 244, 250, 255}));
}

// Without the third flag the bar lists actions; IP facing a bet shows a call share. OOP facing a
// bet has no bar once oop_call_vs_bet is reset.
TEST(MatrixBars, TheNodeChoosesActionsShareOrNothing) {
    const StrategyMatrices m = testing::river_matrices();
    EXPECT_EQ(matrix_bar_kind(node_maps(m, false, false)), MatrixBarKind::Actions);
    EXPECT_EQ(matrix_bar_kind(node_maps(m, true, false)), MatrixBarKind::Actions);
    EXPECT_EQ(matrix_bar_kind(node_maps(m, true, true)), MatrixBarKind::Share);
    StrategyMatrices no_call = m;
    no_call.oop_call_vs_bet.reset();
    EXPECT_EQ(matrix_bar_kind(node_maps(no_call, false, true)), MatrixBarKind::None);
}

// Action 0 at 0.001 gets no segment, so three segments come from four actions. The rest are laid
// out left to right on 254 px: 0.6 * 254 = 152.4, 0.1 * 254 = 25.4 (too narrow for a label), and
// 0.299 * 254 = 75.9. Each segment keeps the colour of its action index; action 5 shares action
// 1's colour.
TEST(MatrixBars, ThinActionsGetNoSegmentButKeepTheirColour) {
    const auto segs = action_bar_segments({0.001, 0.6, 0.1, 0.299}, 254.0f);
    ASSERT_EQ(segs.size(), 3u);
    EXPECT_EQ(segs[0].action, 1u);
    EXPECT_EQ(segs[0].x0, 0.0f);
    EXPECT_EQ(segs[0].colour, (Rgba{46, 178, 94, 255}));
    ASSERT_TRUE(segs[0].label);
    EXPECT_EQ(*segs[0].label, "60%");
    EXPECT_EQ(segs[1].colour, (Rgba{214, 164, 64, 255}));
    EXPECT_EQ(segs[1].x0, segs[0].x1);
    EXPECT_FALSE(segs[1].label);  // 25.4 wide
    EXPECT_EQ(segs[2].colour, (Rgba{176, 78, 196, 255}));
    EXPECT_LE(segs[2].x1, 254.0f);
    EXPECT_EQ(action_colour(5), (Rgba{46, 178, 94, 255}));
    EXPECT_EQ(action_colour(0), (Rgba{96, 104, 124, 255}));
}

TEST(MatrixBars, ShareBarLabelsAtTheEdges) {
    // One class in range: its frequency is the share.
    ClassWeights weights{};
    // Weights are indexed row * kGridSize + col. Only AA carries weight, so KK's value of 1.0 adds
    // nothing to the share.
    const GridCell aa = grid_cell(hc("AA"));
    weights[aa.row * kGridSize + aa.col] = 6.0;
    const struct {
        double q;
        bool facing;
        std::optional<std::string> first, second;
    } cases[] = {
        {0.05, false, std::nullopt, "Check 95%"},
        {0.95, false, "Bet 95%", std::nullopt},
        {0.5, true, "Call 50%", "Fold 50%"},
    };
    // At 5% the bet side drops its label and at 95% the check side does, so only the wide side is
    // labelled. The facing flag switches the wording to Call/Fold and changes the fill.
    for (const auto& c : cases) {
        const auto bar = share_bar(ClassMap{{hc("AA"), c.q}, {hc("KK"), 1.0}}, weights, c.facing);
        ASSERT_TRUE(bar);
        EXPECT_DOUBLE_EQ(bar->share, c.q);
        EXPECT_EQ(bar->first_label, c.first);
        EXPECT_EQ(bar->second_label, c.second);
        EXPECT_EQ(bar->fill, c.facing ? (Rgba{62, 142, 214, 255}) : (Rgba{46, 178, 94, 255}));
    }
    // No weighted class with a value: no bar.
    EXPECT_FALSE(share_bar(ClassMap{{hc("KK"), 1.0}}, weights, false));
    // A NaN value counts as no value, the same as a class with zero weight.
    EXPECT_FALSE(share_bar(ClassMap{{hc("AA"), kNaN}}, weights, false));
}

// The share is a combo-weighted mean over classes with a finite value. Facing a bet it is (2.25 +
// 0 + 0.75) / 15 = 0.2. After a check JJ drops out of both sums, giving 1.875 / 9 = 0.208.
TEST(MatrixBars, ShareIsWeightedByTheSolvedRange) {
    const AnalysisReport r = testing::solver_report(testing::river_matrices());
    // QQ keeps 3 combos beside the Qd, at 0.75; JJ 6 at 0; TT 6 at 0.125.
    const auto bar = share_bar(*r.baseline.ip_call_vs_bet, r.ip_weights, true);
    ASSERT_TRUE(bar);
    EXPECT_DOUBLE_EQ(bar->share, (3 * 0.75 + 6 * 0.0 + 6 * 0.125) / 15.0);
    // After a check JJ's NaN counts in neither sum.
    const auto after_check = share_bar(*r.baseline.ip_bet_after_check, r.ip_weights, false);
    ASSERT_TRUE(after_check);
    EXPECT_DOUBLE_EQ(after_check->share, (3 * 0.5 + 6 * 0.0625) / 9.0);
    // The board blocks combos: KK keeps 3 of its 6 on a board with Ks.
    const GridCell kk = grid_cell(hc("KK"));
    EXPECT_EQ(r.oop_weights[kk.row * kGridSize + kk.col], 3.0);
}

// The prefix follows the kind of matrices: frequencies for the river fixture, EV / pot for the
// runout one. The first legend entry is coloured at 0.95, inside its ≥90% band.
TEST(MatrixLegend, PrefixEntriesAndCaptions) {
    EXPECT_EQ(matrix_legend_prefix(testing::river_matrices()), "Fréquence BET :");
    EXPECT_EQ(matrix_legend_prefix(testing::runout_matrices()), "EV / pot :");
    const auto entries = matrix_legend_entries();
    ASSERT_EQ(entries.size(), 6u);
    EXPECT_EQ(entries[0].label, "≥90%");
    EXPECT_EQ(entries[0].colour, heatmap_color(0.95));
    EXPECT_EQ(entries[5].label, "Hors range");
    EXPECT_EQ(entries[5].colour, (Rgba{22, 26, 38, 255}));

    EXPECT_EQ(node_caption(IpNode::AfterCheck, OopNode::Root), "(P(BET) / OOP : P(BET))");
    EXPECT_EQ(node_caption(IpNode::FacingBet, OopNode::Root), "(P(CALL) / OOP : P(BET))");
    EXPECT_EQ(oop_column_caption(OopNode::FacingBet), "◀  OOP face à IP bet");
    EXPECT_EQ(ip_column_caption(IpNode::AfterCheck), "IP après OOP check  ▶");
    // A stray byte reads as the first decision.
    EXPECT_EQ(ip_node_label(static_cast<IpNode>(7)), "IP après OOP check");
    // Only one frequency is given, so action 1 has none and its label shows 0%.
    const NodeActionSummary mix{{"Check", "Bet 75%"}, {0.4}, {}};
    EXPECT_EQ(action_legend_label(mix, 0), "Check 40%");
    EXPECT_EQ(action_legend_label(mix, 1), "Bet 75% 0%");
}

}  // namespace
}  // namespace kestavo
