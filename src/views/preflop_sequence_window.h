// The two forms of the preflop sequence: the per-seat form drawn inside the
// tournament configuration, and the "📜  Séquence préflop" window of free
// rows with its live summary.
#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "app/app_state.h"
#include "app/tournament_config.h"
#include "app/window_results.h"
#include "ui/palette.h"

namespace kestavo {

// The colour an action is drawn in (dot, combo text).
Rgba preflop_action_colour(PreflopAction action);

// The six entries of an action combo box; true when the action changed.
bool show_action_choices(PreflopAction& edited);

// The per-seat form: title, intro and one row per seat. A clicked star is
// reported through `star_clicked`.
void show_sequence_by_position(std::vector<PreflopSequenceRow>& rows, std::optional<std::size_t>& star_clicked);
void show_sequence_position_row(PreflopSequenceRow& row, std::size_t index, std::optional<std::size_t>& star_clicked);

// The window's body; the frame applies its report.
void show_preflop_sequence_window(AppState& app, PreflopSequenceReport& report);

}  // namespace kestavo
