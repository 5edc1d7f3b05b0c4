// What a strategy matrix shows, without drawing it: the heat-map ramp, the
// sizes that follow from the cell size, the maps a player's node reads, each
// cell's text, colour and tooltip, the summary bar above the grid (the
// node's action mix or the range's share) and the legends' entries.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/spot.h"
#include "app/status_line.h"
#include "app/strategy_matrices.h"
#include "engine/class.h"

namespace kestavo {

// The ramp through (46,68,110) at 0, (34,180,180) at 1/3, (150,205,90) at 2/3
// and (240,190,70) at 1, computed in 32-bit floats; values outside 0-1 take
// the nearest end. Not finite: (22,26,38), the colour of an empty cell.
Rgba heatmap_color(double value);

// An action's colour at a node: the first (check or fold) dim grey, the next
// ones green, amber, purple and blue in turn.
Rgba action_colour(std::size_t action);

// Dark text on a light fill (luminance above 150), light text otherwise.
Rgba cell_text_colour(Rgba fill);

// Sizes in points that follow from the cell size s (17 to 54).
struct MatrixSizes {
    float s = 0;           // cell width
    float h = 0;           // cell height
    float gap = 0;         // between cells and rows
    float class_pt = 0;    // class name
    float value_pt = 0;    // value
    float rank_pt = 0;     // rank letters
    float bar_width = 0;   // summary bar (24 high)
};
MatrixSizes matrix_sizes(float s);

// The cell size for two matrices side by side in `available_width` points.
float matrix_cell_size(float available_width);

// The node a matrix shows; a byte other than 1 reads as the first decision.
bool is_facing_bet(OopNode node);
bool is_facing_bet(IpNode node);

// What one player's matrix reads at its node. Absent maps are null.
struct NodeMaps {
    const ClassMap* frequency = nullptr;
    const ClassMap* ev = nullptr;
    const NodeActionSummary* mix = nullptr;  // the first decision only
    bool facing_bet = false;
};
NodeMaps node_maps(const StrategyMatrices& m, bool is_ip, bool facing_bet);

// A map's value for a class; NaN when the map or the class is absent.
double class_value(const ClassMap* map, const HandClass& cls);

struct MatrixCell {
    HandClass cls;
    std::string name;     // "AKs"
    std::string text;     // "63%", "+12.5" or "—"
    double colour_value;  // what the fill is taken from; NaN: empty
    Rgba fill;
    Rgba text_colour;
};
MatrixCell matrix_cell(const NodeMaps& maps, const HandClass& cls, std::uint32_t pot);
// The hover text of a cell: "AKs\nP(bet) = 62.5%", "AKs\nEV = +1.25
// chips/matchup" or "AKs\nHors range". Built only for the hovered cell.
std::string matrix_cell_tooltip(const NodeMaps& maps, const HandClass& cls, std::uint32_t pot);

// The summary bar above a matrix.
enum class MatrixBarKind : std::uint8_t { None, Actions, Share };
MatrixBarKind matrix_bar_kind(const NodeMaps& maps);

// One drawn segment of the action bar, in points from the bar's left edge.
struct ActionSegment {
    std::size_t action = 0;
    float x0 = 0;
    float x1 = 0;
    Rgba colour;
    std::optional<std::string> label;  // "{:.0}%" on segments wider than 30
    Rgba label_colour;
};
std::vector<ActionSegment> action_bar_segments(const std::vector<double>& totals, float bar_width);

// The range's share of the node's first non-passive action, from the
// solved range's class weights: none when no weighted class has a value.
struct ShareBar {
    double share = 0;  // 0-1
    Rgba background;
    Rgba fill;
    std::optional<std::string> first_label;   // "Bet 40%" / "Call 40%" when share > 0.1
    std::optional<std::string> second_label;  // "Check 60%" / "Fold 60%" when share < 0.9
};
std::optional<ShareBar> share_bar(const ClassMap& frequency, const ClassWeights& weights, bool facing_bet);

// "Bet 75% 40%": an action's legend entry.
std::string action_legend_label(const NodeActionSummary& mix, std::size_t action);

// The colour scale under the matrices.
struct LegendEntry {
    Rgba colour;
    std::string_view label;
};
std::string_view matrix_legend_prefix(const StrategyMatrices& m);
std::vector<LegendEntry> matrix_legend_entries();

// Column captions and the node selectors' texts.
std::string_view oop_column_caption(OopNode node);
std::string_view ip_column_caption(IpNode node);
std::string_view oop_node_label(OopNode node);
std::string_view ip_node_label(IpNode node);
// "(P(BET) / OOP : P(CALL))": the IP word first.
std::string node_caption(IpNode ip, OopNode oop);

}  // namespace kestavo
