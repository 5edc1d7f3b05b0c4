// parse_f64 reads exactly the texts of the float grammar; what it reads keeps
// the text's sign, is within one step of what parse_f32 reads, and both of its
// written forms read back to it.
#include "floats.h"

using namespace kestavo;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text = fuzz::as_text(data, size);
    const auto got = parse_f64(text);
    FUZZ_CHECK(got.has_value() == fuzz::float_grammar(text), "reads exactly the grammar");
    if (!got) return 0;
    fuzz::check_read_value(text, *got, parse_f64);

    const auto narrow = parse_f32(text);
    FUZZ_CHECK(narrow.has_value(), "the same grammar as parse_f32");
    FUZZ_CHECK(std::isnan(*narrow) == std::isnan(*got), "NaN in both or neither");
    const float rounded = static_cast<float>(*got);
    if (std::isfinite(*narrow) && std::isfinite(rounded) && *narrow != rounded) {
        // Rounding twice (decimal to double to float) may land one step off.
        FUZZ_CHECK(std::nextafter(rounded, *narrow) == *narrow, "within one float step of the double");
    }
    return 0;
}
