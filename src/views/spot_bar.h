// The second top panel: the spot's quick-setup cards and the solve card.
#pragma once

#include "app/app_state.h"

namespace kestavo {

void show_spot_bar_panel(AppState& app);
void show_spot_bar(bool assistant, bool preflop, AppState& app);

// The cards, each a vertical group: a short title over its input.
void show_board_card(AppState& app);
void show_hand_card(AppState& app);
void show_exact_hand_card(AppState& app);
void show_position_card(AppState& app);
// `oop`: the OOP range card; otherwise the IP or opponent range card.
void show_range_card(AppState& app, bool oop, bool assistant);
void show_range_card_body(AppState& app, bool oop);
void show_range_field_row(AppState& app, bool oop);
void show_pot_card(AppState& app);
void show_to_call_card(AppState& app);
void show_sizing_card(AppState& app);
void show_effective_stack_card(AppState& app);
void show_blinds_card(AppState& app);
// The solve button ("RÉSOUDRE", "ANALYSER", "…" while busy), its spinner and
// the "Auto" toggle; in Préflop only the "↻ live" label.
void show_solve_card(AppState& app);

}  // namespace kestavo
