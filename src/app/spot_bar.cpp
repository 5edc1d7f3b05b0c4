/*
 * Decides what the spot bar holds for each mode: the order of its items, the number of board
 * slots, and what the board chip shows. It also carries out the actions its cards trigger on the
 * app state: keeping the hero's preflop seat on the table, and opening the card picker or the
 * range builder.
 */
#include "app/spot_bar.h"

#include <algorithm>

#include "app/range_builder.h"

namespace kestavo {

// Assistant and Preflop have their own layouts; every other mode shares the last one.
std::vector<SpotBarItem> spot_bar_items(Mode mode) {
    using enum SpotBarItem;
    switch (mode) {
        case Mode::Assistant:
            return {MyHand, Separator, Board, Separator, OpponentRange, Separator, Pot, ToCall, Separator,
                    EffectiveStack, Blinds, Solve};
        case Mode::Preflop:
            return {MyHand, Separator, Position, Separator, EffectiveStack, Blinds, Solve};
        default:
            return {Board, Separator, ExactHandOop, OopRange, IpRange, Separator, Pot, Sizing, Separator,
                    EffectiveStack, Blinds, Solve};
    }
}

// required_board_cards gives 0 for Assistant, so that mode is given 5 slots here.
std::size_t spot_bar_board_slots(Mode mode) { return mode == Mode::Assistant ? 5 : required_board_cards(mode); }

BoardChipContent board_chip_content(std::size_t mode_slots, std::string_view board) {
    BoardChipContent c;
    if (const auto b = parse_board(board)) {
        const auto span = board_span(*b);
        c.cards.assign(span.begin(), span.end());
    }
    // In Flop mode (3 slots), a five-card board shows 5 slots; a board that does not parse shows
    // the mode's 3 empty slots.
    c.slots = std::max(mode_slots, c.cards.size());
    return c;
}

bool fit_oop_position_to_format(SpotSettings& spot) {
    const auto seats = table_format_seats(spot.table_format);
    // Returns false and leaves the seat as it is when the format lists no seats or already has
    // this one.
    if (seats.empty() || std::find(seats.begin(), seats.end(), spot.oop_position) != seats.end()) return false;
    spot.oop_position = seats.back();
    return true;
}

void open_card_picker(AppState& app, PickerTarget target) {
    app.picker_target = target;
    app.picker_selection = picker_cards_of(target, app.spot);
}

void open_range_builder_on(AppState& app, std::uint8_t target) {
    // Target 0 opens on the OOP text; any other value opens on the IP text.
    open_range_builder(app.range_builder, target, target == 0 ? app.spot.oop : app.spot.ip);
}

}  // namespace kestavo
