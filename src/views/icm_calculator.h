// The "🏆  Calculateur ICM" window: players and payouts with their ICM
// equities, Jam vs Fold, the ICM push chart and the heads-up and multi-way
// Nash push/fold sections. It makes and closes its own window.
#pragma once

#include <string_view>
#include <unordered_map>

#include "app/app_state.h"

namespace kestavo {

inline constexpr std::string_view kIcmTitle = "🏆  Calculateur ICM";

// Draws the window, then carries out what its buttons asked, then closes it
// when its close button was pressed. True when it should be drawn again at
// once (a push chart was generated after the body was drawn).
bool show_icm_calculator_window(AppState& app);

// One row of a 13 x 13 class chart (row 0 is the aces): green for a class
// mapped to true, red otherwise, its name on it.
void show_push_chart_row(std::size_t row, const std::unordered_map<HandClass, bool>& chart, float cell_width,
                         float cell_height);

}  // namespace kestavo
