#include "core/text_fit.h"

#include "core/text.h"

namespace kestavo {

namespace {

std::string with_ellipsis(std::string_view text, std::size_t chars) {
    std::string out(trim_end(char_prefix(text, chars)));
    out += kEllipsis;
    return out;
}

}  // namespace

std::string elide_to_width(std::string_view text, float max_width, const TextWidth& width_of) {
    if (width_of(text) <= max_width) return std::string(text);
    // The longest beginning that fits, by bisection: a longer beginning is
    // never narrower.
    std::size_t lo = 0, hi = char_count(text);
    while (lo + 1 < hi) {
        const std::size_t mid = lo + (hi - lo) / 2;
        if (width_of(with_ellipsis(text, mid)) <= max_width) {
            lo = mid;
        } else {
            hi = mid;
        }
    }
    return with_ellipsis(text, lo);
}

}  // namespace kestavo
