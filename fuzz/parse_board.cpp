// parse_board agrees with a plain reading of the text: 3 to 5 distinct cards
// in typed order, free slots holding the first card, or the first error.
#include <bit>
#include <vector>

#include "cards.h"
#include "check.h"

using namespace kestavo;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text = fuzz::as_text(data, size);
    const auto got = parse_board(text);
    const std::u32string chars = utf8_decode(text);

    // The length is counted in decoded characters, not bytes, two per card, so a multi-byte
    // character still takes one slot.
    if (chars.size() != 6 && chars.size() != 8 && chars.size() != 10) {
        FUZZ_CHECK(!got && got.error().kind == BoardParseError::BadLength, "not 6, 8 or 10 characters: BadLength");
        return 0;
    }
    std::vector<Card> cards;
    // Pairs are read as rank then suit, left to right, and the rank is tested first, so "Xx"
    // reports BadRank, and "AhXd4h" fails on its second card.
    for (std::size_t i = 0; i < chars.size(); i += 2) {
        const auto c = fuzz::expected_card(chars[i], chars[i + 1]);
        if (!c) {
            FUZZ_CHECK(!got && got.error().kind == BoardParseError::BadCard && got.error().card_error == c.error(),
                       "the first bad card decides");
            FUZZ_CHECK(!debug_string(got.error()).empty(), "error has a debug form");
            return 0;
        }
        cards.push_back(*c);
    }
    // Repeats are looked for only once every pair has parsed, so a bad card later in the text wins
    // over an earlier repeat.
    for (std::size_t i = 0; i < cards.size(); ++i) {
        for (std::size_t j = i + 1; j < cards.size(); ++j) {
            if (cards[i] == cards[j]) {
                FUZZ_CHECK(!got && got.error().kind == BoardParseError::Duplicate && got.error().card == cards[i],
                           "the first repeated card decides");
                return 0;
            }
        }
    }
    FUZZ_CHECK(got.has_value(), "distinct cards parse");
    FUZZ_CHECK(got->count == cards.size(), "one card per two characters");
    // All five slots are checked: for "Ts9d4h", slots 3 and 4 must both hold Ts.
    for (std::size_t i = 0; i < 5; ++i) {
        const Card want = i < cards.size() ? cards[i] : cards[0];
        FUZZ_CHECK(got->cards[i] == want, "typed order, free slots hold the first card");
    }
    // Free slots repeat the first card, so they add no bit to the mask.
    FUZZ_CHECK(std::popcount(board_mask(*got)) == static_cast<int>(cards.size()), "one mask bit per card");
    std::string written;
    // Writing the cards back out and parsing that text again must rebuild the same board.
    for (Card c : board_cards(*got)) written += format_card(c);
    const auto again = parse_board(written);
    FUZZ_CHECK(again && *again == *got, "format then parse gives the board");
    return 0;
}
