// The card picker: the 52 cards to click for the board or a hand.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "app/app_state.h"
#include "app/window_results.h"

namespace kestavo {

// The body; edits the open selection in place and reports Valider and
// Annuler. Drawn only while a selection exists.
void show_card_picker_window(AppState& app, const PickerSetup& setup, PickerReport& report);

// The column heads A … 2.
void show_picker_rank_header();
// One row of 13 cells of a suit (0 c, 1 d, 2 h, 3 s); `at_start` is the
// selection as the frame began (for the tooltips).
void show_picker_suit_row(unsigned suit, std::vector<Card>& selection, const PickerSetup& setup,
                          const std::vector<Card>& at_start);
void show_picker_buttons(bool accepted, std::vector<Card>& selection, PickerReport& report);

}  // namespace kestavo
