// parse_hand agrees with a plain reading of the text; a parsed hand has two
// different cards, the higher index first, and a combo index in 0-1325.
#include <utility>

#include "cards.h"
#include "check.h"

using namespace kestavo;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text = fuzz::as_text(data, size);
    const auto got = parse_hand(text);
    // Length is counted in decoded characters, so a multibyte character counts as one.
    const std::u32string chars = utf8_decode(text);

    if (chars.size() != 4) {
        FUZZ_CHECK(!got && got.error().kind == HandParseError::BadLength, "not four characters: BadLength");
        return 0;
    }
    const auto a = fuzz::expected_card(chars[0], chars[1]);
    // The second card is read only when the first is good; otherwise b copies a's error. So when
    // both cards are bad, the expected error inside BadCard is the first card's.
    const auto b = a ? fuzz::expected_card(chars[2], chars[3]) : a;
    if (!a || !b) {
        const CardParseError err = !a ? a.error() : b.error();
        FUZZ_CHECK(!got && got.error() == (HandParseError{HandParseError::BadCard, err}), "BadCard with the card's error");
        FUZZ_CHECK(!debug_string(got.error()).empty(), "error has a debug form");
        return 0;
    }
    // Two readable but equal cards, such as "AsAs", must give Duplicate rather than a hand.
    if (*a == *b) {
        FUZZ_CHECK(!got && got.error().kind == HandParseError::Duplicate, "equal cards: Duplicate");
        return 0;
    }
    FUZZ_CHECK(got.has_value(), "two different cards parse");
    Card hi = *a, lo = *b;
    // The expected order is by card_index, so hi holds the larger index whichever order the text
    // used.
    if (card_index(hi) < card_index(lo)) std::swap(hi, lo);
    FUZZ_CHECK(got->first == hi && got->second == lo, "higher card index first");
    FUZZ_CHECK(fuzz::well_formed(got->first) && fuzz::well_formed(got->second), "well-formed cards");
    const ComboIndex i = combo_index(*got);
    FUZZ_CHECK(i < kComboCount, "combo index in 0-1325");
    // combo_cards must invert combo_index, and format_combo's text must parse back to the same
    // ordered pair.
    FUZZ_CHECK(combo_cards(i) == *got, "combo_cards inverts combo_index");
    const auto again = parse_hand(format_combo(*got));
    FUZZ_CHECK(again && *again == *got, "format then parse gives the hand");
    return 0;
}
