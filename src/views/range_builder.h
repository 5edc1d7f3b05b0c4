// The visual range builder: the 13 × 13 class grid to click.
#pragma once

#include <cstddef>
#include <set>

#include "app/app_state.h"
#include "app/window_results.h"

namespace kestavo {

// The body: edits the builder's selection, closes it on "Annuler", reports
// "✓  Valider".
void show_range_builder_window(AppState& app, RangeBuilderReport& report);

void show_range_builder_presets(std::set<HandClass>& selected);
void show_range_builder_header();
// Grid row `row` (0 = A … 12 = 2).
void show_range_builder_row(std::size_t row, std::set<HandClass>& selected);
void show_range_builder_buttons(AppState& app, RangeBuilderReport& report);

}  // namespace kestavo
