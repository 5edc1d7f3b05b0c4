// The body of the settings window's first section: the spot's inputs in
// long form, for the solver modes or for the Assistant.
#pragma once

#include "app/app_state.h"

namespace kestavo {

void show_spot_inputs(bool assistant, AppState& app);
// "🎨  Construire OOP visuellement" and "🃏  Ma main exacte".
void show_oop_range_buttons(AppState& app);
// "Pot" and "Sizing(s) × pot" side by side.
void show_pot_and_sizing_row(SpotSettings& spot);
// The four pot types; true when another one was picked.
bool show_pot_type_choices(PotType& pot_type);
// "Pot (chips)" and "Bet à payer (pour CALL)" side by side, then the pot
// odds' explanation.
void show_pot_odds_row(SpotSettings& spot);

}  // namespace kestavo
