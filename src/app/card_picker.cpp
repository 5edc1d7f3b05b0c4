#include "app/card_picker.h"

namespace kestavo {

namespace {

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

PickerSpec picker_spec(PickerTarget target, const SpotSettings& spot) {
    PickerSpec s;
    switch (target) {
        case PickerTarget::BoardText: {
            s.title = "🃏  Sélection des cartes du board";
            s.field_label = "Board";
            s.taken_label = "dans ta main";
            const std::size_t n = required_board_cards(spot.mode);
            s.flexible = n == 0;
            s.count = n;
            s.max_count = s.flexible ? 5 : n;
            if (spot.mode == Mode::Assistant) s.taken = hand_cards_mask(spot.my_hand);
            break;
        }
        case PickerTarget::MyHand:
        case PickerTarget::ExactHandOop:
            s.title = target == PickerTarget::MyHand ? "🃏  Sélection de ta main" : "🃏  Ta main exacte (OOP)";
            s.field_label = target == PickerTarget::MyHand ? "Ta main" : "Ma main";
            s.taken_label = "au board";
            s.count = 2;
            s.max_count = 2;
            s.taken = board_cards_mask(spot.board);
            break;
    }
    return s;
}

bool picker_count_accepted(const PickerSpec& spec, std::size_t selected) {
    if (spec.flexible) return selected == 0 || (selected >= 3 && selected <= 5);
    return selected == spec.count;
}

std::vector<Card> picker_cards_of(PickerTarget target, const SpotSettings& spot) {
    std::vector<Card> cards;
    if (target == PickerTarget::BoardText) {
        if (const auto b = parse_board(spot.board)) {
            const auto span = board_span(*b);
            cards.assign(span.begin(), span.end());
        }
    } else {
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

}  // namespace kestavo
