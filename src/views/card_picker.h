// The card picker: the 52 cards to click for the board or a hand.
#pragma once

#include "app/app_state.h"
#include "app/window_results.h"

namespace kestavo {

void show_card_picker_window(AppState& app, const PickerSpec& spec, PickerReport& report);

}  // namespace kestavo
