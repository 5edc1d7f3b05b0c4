// The Préflop mode's view in the results panel: the chart tabs, the hero's
// situation, the verdict for the hand, the chart's size and the whole chart
// with the hero's class outlined.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <set>

#include "app/app_state.h"
#include "engine/charts.h"
#include "engine/class.h"

namespace kestavo {

void show_preflop_chart_view(AppState& app);
void show_preflop_chart_tabs(PresetChartKind& tab);
void show_situation_line(const HandClass& hero, std::optional<std::uint32_t> stack_bb, Position position);
void show_no_chart_hint(PresetChartKind kind, Position position, TableFormat format);
void show_hand_chart_row(std::size_t row, const std::set<HandClass>& in_range, float cell_w, float cell_h,
                         const std::optional<HandClass>& hero, float label_pt);

}  // namespace kestavo
