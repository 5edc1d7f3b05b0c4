// What the card picker is opened for and what it asks of the user: the field
// it fills, how many cards it takes, which cards are already used elsewhere,
// and the text it writes back.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/spot.h"
#include "engine/board.h"

namespace kestavo {

enum class PickerTarget : std::uint8_t { BoardText = 0, MyHand = 1, ExactHandOop = 2 };

struct PickerSpec {
    std::string_view title;
    // The board in Assistant and Préflop: none, or three to five cards.
    bool flexible = false;
    std::size_t count = 0;      // the exact count asked for, when not flexible
    std::size_t max_count = 0;  // cards that can be selected at most
    std::uint64_t taken = 0;    // cards used elsewhere, bit = card index
    std::string_view field_label;
    std::string_view taken_label;
};

// Derived afresh every frame from the target and the spot.
PickerSpec picker_spec(PickerTarget target, const SpotSettings& spot);

// The selection may be validated.
bool picker_count_accepted(const PickerSpec& spec, std::size_t selected);

// The cards of a text as the picker opens on them: the board's or the hand's
// cards in their written order, none when the text does not parse.
std::vector<Card> picker_cards_of(PickerTarget target, const SpotSettings& spot);

// Cards glued together, rank then lower-case suit: "AhKd7c"; "" for none.
std::string cards_text(std::span<const Card> cards);

}  // namespace kestavo
