/*
 * Holds the card picker's logic, with no drawing. picker_setup turns the target field and the
 * current spot into a PickerSetup: the title, how many cards to pick, and which cards the other
 * field already holds. picker_cards_of seeds the selection from the field's text. picker_click,
 * picker_cell_state and the line and tooltip builders then read that setup alongside the live
 * selection. The taken mask is fixed when the setup is built, so it reflects the other field as it
 * stood at that moment.
 */
#include "app/card_picker.h"

#include <algorithm>

#include <fmt/format.h>

namespace kestavo {

namespace {

// Text that does not parse gives an empty mask, so nothing is marked as taken; hand_cards_mask
// does the same.
std::uint64_t board_cards_mask(std::string_view text) {
    std::uint64_t mask = 0;
    if (const auto b = parse_board(text)) {
        for (Card c : board_span(*b)) mask |= card_mask(c);
    }
    return mask;
}

std::uint64_t hand_cards_mask(std::string_view text) {
    if (const auto h = parse_hand(text)) return combo_mask(*h);
    return 0;
}

}  // namespace

PickerSetup picker_setup(PickerTarget target, const SpotSettings& spot) {
    PickerSetup s;
    switch (target) {
        case PickerTarget::BoardText: {
            s.title = "🃏  Sélection des cartes du board";
            s.field_label = "Board";
            s.taken_label = "dans ta main";
            // A count of 0 marks a mode with no fixed street. In that case the picker accepts 0
            // cards or 3 to 5 cards; otherwise it requires exactly n.
            const std::size_t n = required_board_cards(spot.mode);
            s.flexible = n == 0;
            s.count = n;
            s.max_count = s.flexible ? 5 : n;
            // Only in Assistant mode does the user's own hand block cards on the board.
            if (spot.mode == Mode::Assistant) s.taken = hand_cards_mask(spot.my_hand);
            break;
        }
        case PickerTarget::MyHand:
        case PickerTarget::ExactHandOop:
            s.title = target == PickerTarget::MyHand ? "🃏  Sélection de ta main" : "🃏  Ta main exacte (OOP)";
            s.field_label = target == PickerTarget::MyHand ? "Ta main" : "Ma main";
            s.taken_label = "au board";
            s.hand = true;
            s.count = 2;
            s.max_count = 2;
            // Both hand targets block the board's cards.
            s.taken = board_cards_mask(spot.board);
            break;
    }
    return s;
}

bool picker_count_accepted(const PickerSetup& setup, std::size_t selected) {
    // For example, with a flexible setup, 4 cards are accepted as a turn, while 1 or 2 cards are
    // refused.
    if (setup.flexible) return selected == 0 || (selected >= 3 && selected <= 5);
    return selected == setup.count;
}

std::vector<Card> picker_cards_of(PickerTarget target, const SpotSettings& spot) {
    std::vector<Card> cards;
    if (target == PickerTarget::BoardText) {
        if (const auto b = parse_board(spot.board)) {
            const auto span = board_span(*b);
            cards.assign(span.begin(), span.end());
        }
    } else {
        // When the text does not parse as a single hand, the selection starts empty.
        const std::string& text = target == PickerTarget::MyHand ? spot.my_hand : spot.oop;
        if (const auto h = parse_hand(text)) cards = {h->first, h->second};
    }
    return cards;
}

std::string cards_text(std::span<const Card> cards) {
    std::string out;
    for (Card c : cards) out += format_card(c);
    return out;
}

std::string picker_count_line(const PickerSetup& setup, std::size_t selected) {
    std::string instruction;
    if (setup.hand) {
        instruction = "Choisis 2 cartes (ta main)";
    } else if (setup.flexible) {
        instruction = "Choisis 3, 4 ou 5 cartes (flop / turn / river)";
    } else {
        // The plural "s" starts at 2, so a count of 1 reads "Choisis 1 carte".
        instruction = fmt::format("Choisis {} carte{}", setup.count, setup.count >= 2 ? "s" : "");
    }
    return fmt::format("{} — {} sélectionnée{} actuellement", instruction, selected, selected >= 2 ? "s" : "");
}

std::string picker_current_line(const PickerSetup& setup, std::span<const Card> selection) {
    std::string cards;
    for (Card c : selection) {
        if (!cards.empty()) cards += ' ';
        cards += format_card(c);
    }
    return fmt::format("{} : {}", setup.field_label, cards.empty() ? "—" : cards);
}

PickerCellState picker_cell_state(const PickerSetup& setup, std::span<const Card> selection, Card card) {
    PickerCellState s;
    s.selected = std::find(selection.begin(), selection.end(), card) != selection.end();
    s.taken = (setup.taken & card_mask(card)) != 0;
    // A full selection blocks every unselected card, even free ones.
    s.addable = !s.taken && selection.size() < setup.max_count;
    return s;
}

bool picker_click(const PickerSetup& setup, std::vector<Card>& selection, Card card) {
    const PickerCellState s = picker_cell_state(setup, selection, card);
    // A selected card comes off even when the other field holds it too (a
    // hand typed over the board): the conflict is then mended right here.
    if (s.selected) {
        selection.erase(std::find(selection.begin(), selection.end(), card));
        return true;
    }
    // A return of false means the selection was left unchanged.
    if (!s.addable) return false;
    selection.push_back(card);
    return true;
}

std::string picker_card_label(Card card) {
    static constexpr std::string_view kSuitGlyphs[] = {"♣", "♦", "♥", "♠"};
    const std::string text = format_card(card);
    // The rank is the first character of format_card's text. card_suit must return a value from 0
    // to 3 to index the four glyphs.
    return fmt::format("{}{}", text.substr(0, 1), kSuitGlyphs[card_suit(card)]);
}

std::string picker_cell_tooltip(const PickerSetup& setup, Card card, bool was_selected) {
    const std::string label = picker_card_label(card);
    // A taken card that is already selected gets the deselect hint instead. This matches
    // picker_click, which lets such a card come off.
    if ((setup.taken & card_mask(card)) != 0 && !was_selected) {
        return fmt::format("{} — déjà {}", label, setup.taken_label);
    }
    return fmt::format("{} (clique pour {})", label, was_selected ? "désélectionner" : "sélectionner");
}

}  // namespace kestavo
