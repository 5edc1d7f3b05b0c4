// parse_range gives 1326 weights, each in [0, 1], or an error with a debug
// form; empty pieces around the text change nothing.
#include <cmath>
#include <string>

#include "check.h"
#include "engine/range.h"

using namespace kestavo;

namespace {

// Compares with == element by element, so a NaN weight on either side makes the ranges differ.
bool same_weights(const RangeWeights& a, const RangeWeights& b) {
    for (std::size_t i = 0; i < kComboCount; ++i)
        if (!(a[i] == b[i])) return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text = fuzz::as_text(data, size);
    const auto got = parse_range(text);
    if (!got) {
        FUZZ_CHECK(!debug_string(got.error()).empty(), "error has a debug form");
        // A failed parse may carry any error kind except BadCard.
        FUZZ_CHECK(got.error().kind != RangeParseError::BadCard, "BadCard is never produced");
        return 0;
    }
    for (float w : *got) FUZZ_CHECK(w >= 0.0f && w <= 1.0f, "every weight in [0, 1]");

    // Wrapping the text as "," + text + " ," adds an empty piece before it and a blank and an
    // empty piece after it; the weights must equal those of the bare text.
    std::string padded = ",";
    padded.append(text).append(" ,");
    const auto again = parse_range(padded);
    FUZZ_CHECK(again && same_weights(*again, *got), "empty pieces are skipped");
    return 0;
}
