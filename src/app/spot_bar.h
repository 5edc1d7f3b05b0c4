// What the spot bar shows for each mode: which cards in which order, where
// the thin separators stand, how many board slots there are; and the two
// things its cards change besides the texts: the hero's seat when the table
// shrinks, and the windows its slots and palette buttons open.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "app/app_state.h"

namespace kestavo {

enum class SpotBarItem : std::uint8_t {
    MyHand,          // "TA MAIN" (Assistant, Préflop)
    Board,           // "BOARD"
    ExactHandOop,    // "TA MAIN" (solver modes): an exact hand in place of the OOP range
    Position,        // "POSITION" (Préflop)
    OpponentRange,   // "RANGE ADVERSE" (Assistant)
    OopRange,        // "OOP (range)"
    IpRange,         // "IP"
    Pot,             // "POT"
    ToCall,          // "BET À PAYER" (Assistant)
    Sizing,          // "SIZINGS"
    EffectiveStack,  // "STACK EFF."
    Blinds,          // "BLINDS"
    Solve,           // the solve card
    Separator,       // the thin bar between groups of cards
};

// The bar's items left to right for a mode.
std::vector<SpotBarItem> spot_bar_items(Mode mode);

// Slots of the BOARD card: five in Assistant (any board size fits), else the
// mode's board size.
std::size_t spot_bar_board_slots(Mode mode);

// What a row of board slots shows: the cards the board text reads as (none
// when it does not read) and the slots that hold them. The mode's slots grow
// to fit every card, so that a board too long for the mode (a loaded file)
// is shown whole, as the analysis checks it and counts it in its message.
struct BoardChipContent {
    std::vector<Card> cards;
    std::size_t slots = 0;
};
BoardChipContent board_chip_content(std::size_t mode_slots, std::string_view board);

// Préflop: the hero's seat must be one of the table's seats; a seat the
// format does not have becomes its last seat (BB). True when it moved.
bool fit_oop_position_to_format(SpotSettings& spot);

// Opens the card picker on a field, with the cards its text holds now (none
// when it does not read), replacing a picker that was open.
void open_card_picker(AppState& app, PickerTarget target);

// Opens the range builder on the OOP (0) or IP (1) range, replacing an open
// builder and its selection.
void open_range_builder_on(AppState& app, std::uint8_t target);

}  // namespace kestavo
