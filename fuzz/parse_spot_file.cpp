// parse_spot_file gives a record or one of its two errors; the record,
// written and read again, is the same record, and writing it again gives the
// same text.
#include <cmath>
#include <string>

#include "app/spot.h"
#include "check.h"
#include "core/text.h"

using namespace kestavo;

namespace {

bool same_toggle(const ExploitToggle& a, const ExploitToggle& b) {
    if (a.enabled != b.enabled) return false;
    return std::isnan(a.value) ? std::isnan(b.value) : a.value == b.value;
}

// Equality with NaN leak values counted equal: a NaN is written "NaN" and
// read back as a NaN.
bool same_record(SpotSettings a, SpotSettings b) {
    if (!same_toggle(a.exp_ip_overfold, b.exp_ip_overfold) || !same_toggle(a.exp_ip_overcall, b.exp_ip_overcall) ||
        !same_toggle(a.exp_oop_overfold, b.exp_oop_overfold) || !same_toggle(a.exp_oop_donkbet, b.exp_oop_donkbet))
        return false;
    for (SpotSettings* s : {&a, &b}) s->exp_ip_overfold = s->exp_ip_overcall = s->exp_oop_overfold = s->exp_oop_donkbet = {};
    return a == b;
}

bool one_clean_line(std::string_view value) {
    return value.find('\n') == std::string_view::npos && trim(value) == value;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text = fuzz::as_text(data, size);
    const auto got = parse_spot_file(text);
    if (!got) {
        FUZZ_CHECK(got.error().starts_with("Mode inconnu : ") || got.error() == kNoSpotKeyError,
                   "the errors are an unknown mode and no key at all");
        return 0;
    }
    for (const std::string* v : {&got->board, &got->oop, &got->ip, &got->pot, &got->sizing, &got->my_hand,
                                 &got->to_call, &got->effective_stack, &got->tournament_starting_stack,
                                 &got->tournament_blind_level})
        FUZZ_CHECK(one_clean_line(*v), "a read text is one line, trimmed");

    const std::string written = format_spot_file(*got);
    const auto again = parse_spot_file(written);
    FUZZ_CHECK(again.has_value(), "a written file reads");
    FUZZ_CHECK(same_record(*again, *got), "written and read again, the same record");
    FUZZ_CHECK(format_spot_file(*again) == written, "written again, the same text");
    return 0;
}
