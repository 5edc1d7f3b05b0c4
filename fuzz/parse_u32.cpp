// parse_u32 agrees with a plain reading: an optional '+', then decimal digits
// up to 4294967295; the first bad character or the overflow decides the error.
#include <cstdint>
#include <string>

#include <fmt/format.h>

#include "check.h"
#include "core/number.h"

using namespace kestavo;

namespace {

// Reference reader: an empty text is Empty; one leading '+' is dropped and a lone "+" is
// InvalidDigit; after that every character must be a decimal digit.
std::expected<std::uint32_t, IntParseError> expected_u32(std::string_view text) {
    if (text.empty()) return std::unexpected(IntParseError::Empty);
    if (text[0] == '+') text.remove_prefix(1);
    if (text.empty()) return std::unexpected(IntParseError::InvalidDigit);
    // The value is kept in 64 bits and checked after each digit, so it cannot wrap before the
    // check. "4294967296" passes UINT32_MAX on its last digit and gives PosOverflow, and
    // "4294967296x" also gives PosOverflow because the overflow comes before the 'x'.
    std::uint64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::unexpected(IntParseError::InvalidDigit);
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
        if (value > UINT32_MAX) return std::unexpected(IntParseError::PosOverflow);
    }
    return static_cast<std::uint32_t>(value);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text = fuzz::as_text(data, size);
    const auto got = parse_u32(text);
    const auto want = expected_u32(text);
    FUZZ_CHECK(got.has_value() == want.has_value(), "value or error as expected");
    if (!got) {
        FUZZ_CHECK(got.error() == want.error(), "the expected error");
        FUZZ_CHECK(!int_parse_error_text(got.error()).empty(), "error has a message");
        return 0;
    }
    FUZZ_CHECK(*got == *want, "the expected value");
    // The value written in plain decimal must read back as the same number.
    const auto again = parse_u32(fmt::format("{}", *got));
    FUZZ_CHECK(again && *again == *got, "written then read, the same value");
    return 0;
}
