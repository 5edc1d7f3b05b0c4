// parse_f32 reads exactly the texts of the float grammar; what it reads keeps
// the text's sign and both of its written forms read back to it.
#include "floats.h"

using namespace kestavo;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text = fuzz::as_text(data, size);
    const auto got = parse_f32(text);
    FUZZ_CHECK(got.has_value() == fuzz::float_grammar(text), "reads exactly the grammar");
    if (!got) return 0;
    fuzz::check_read_value(text, *got, parse_f32);
    return 0;
}
