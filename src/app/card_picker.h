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

struct PickerSetup {
    std::string_view title;
    bool hand = false;  // one of the two hand targets: exactly two cards
    // The board in Assistant and Préflop: none, or three to five cards.
    bool flexible = false;
    std::size_t count = 0;      // the exact count asked for, when not flexible
    std::size_t max_count = 0;  // cards that can be selected at most
    std::uint64_t taken = 0;    // cards used elsewhere, bit = card index
    std::string_view field_label;
    std::string_view taken_label;
};

// Derived afresh every frame from the target and the spot.
PickerSetup picker_setup(PickerTarget target, const SpotSettings& spot);

// The selection may be validated.
bool picker_count_accepted(const PickerSetup& setup, std::size_t selected);

// The cards of a text as the picker opens on them: the board's or the hand's
// cards in their written order, none when the text does not parse.
std::vector<Card> picker_cards_of(PickerTarget target, const SpotSettings& spot);

// Cards glued together, rank then lower-case suit: "AhKd7c"; "" for none.
std::string cards_text(std::span<const Card> cards);

// ---- What the picker window shows and does ----

// "Choisis 2 cartes (ta main) — 1 sélectionnée actuellement"; the line is
// green when the count is accepted, amber otherwise.
std::string picker_count_line(const PickerSetup& setup, std::size_t selected);

// "Board : Ah Ks Qd", or "Board : —" with nothing selected.
std::string picker_current_line(const PickerSetup& setup, std::span<const Card> selection);

struct PickerCellState {
    bool selected = false;
    bool taken = false;    // used elsewhere: greyed out, never added
    bool addable = false;  // not taken and the selection has room
};
PickerCellState picker_cell_state(const PickerSetup& setup, std::span<const Card> selection, Card card);

// A click on a cell: an addable card is appended, a selected card removed
// (the others keep their order), also when it is taken; a taken card that is
// not selected or a full selection changes nothing. True when the selection
// changed.
bool picker_click(const PickerSetup& setup, std::vector<Card>& selection, Card card);

// "A♠": the rank character and the suit glyph.
std::string picker_card_label(Card card);

// "A♠ (clique pour sélectionner)" / "(clique pour désélectionner)", or for a
// taken card not selected "A♥ — déjà au board". `was_selected`: as the frame
// began.
std::string picker_cell_tooltip(const PickerSetup& setup, Card card, bool was_selected);

inline constexpr std::string_view kPickerHint =
    "Astuce : clique une carte sélectionnée pour la retirer. Les cartes grisées sont déjà utilisées ailleurs.";

}  // namespace kestavo
