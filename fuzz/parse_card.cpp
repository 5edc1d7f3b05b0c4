// parse_card agrees with a plain reading of the text, and a parsed card
// formats to a text that parses back to it.
#include "cards.h"
#include "check.h"

using namespace kestavo;

// The decoded characters, not the bytes, decide which outcome is expected.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text = fuzz::as_text(data, size);
    const auto got = parse_card(text);
    const std::u32string chars = utf8_decode(text);

    if (chars.size() != 2) {
        // Any count other than two must fail with BadLength, whatever the characters are.
        FUZZ_CHECK(!got && got.error() == CardParseError::BadLength, "not two characters: BadLength");
        return 0;
    }
    // fuzz::expected_card is the plain reading of rank and suit; got must match it in value or in
    // error.
    const auto want = fuzz::expected_card(chars[0], chars[1]);
    FUZZ_CHECK(got.has_value() == want.has_value(), "value or error as expected");
    if (!got) {
        FUZZ_CHECK(got.error() == want.error(), "the expected error");
        FUZZ_CHECK(!debug_string(got.error()).empty(), "error has a debug form");
        return 0;
    }
    FUZZ_CHECK(*got == *want, "the expected card");
    FUZZ_CHECK(fuzz::well_formed(*got), "rank 0-12, suit 0-3");
    FUZZ_CHECK(card_index(*got) < 52, "index in range");
    // Round trip: the formatted text of a parsed card must parse back to an equal card.
    const std::string shown = format_card(*got);
    const auto again = parse_card(shown);
    FUZZ_CHECK(again && *again == *got, "format then parse gives the card");
    return 0;
}
