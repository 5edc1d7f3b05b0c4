// The float grammar, written out plainly, and the round trips that the float
// targets check on every value read.
#pragma once

#include <bit>
#include <cmath>
#include <string_view>

#include "check.h"
#include "core/number.h"

namespace kestavo::fuzz {

// Folds only ASCII A-Z to lower case (adding 32), so "INF" and "Inf" match "inf"; the second
// argument must already be lower case.
inline bool equals_lower(std::string_view text, std::string_view lower) {
    if (text.size() != lower.size()) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = (text[i] >= 'A' && text[i] <= 'Z') ? static_cast<char>(text[i] + 32) : text[i];
        if (c != lower[i]) return false;
    }
    return true;
}

// [+-]? (digits [. digits?] | . digits) ([eE] [+-]? digits)?  or  [+-]? inf|infinity|nan
inline bool float_grammar(std::string_view t) {
    std::size_t i = 0;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
    const std::string_view rest = t.substr(i);
    // The words are matched against the whole rest of the text, so "infx" or "in" fall through to
    // the digit path and are refused there.
    if (equals_lower(rest, "inf") || equals_lower(rest, "infinity") || equals_lower(rest, "nan")) return true;
    auto digits = [&](std::size_t& k) {
        const std::size_t from = k;
        while (k < t.size() && t[k] >= '0' && t[k] <= '9') ++k;
        return k - from;
    };
    // n counts the digits on both sides of the point, so "5." and ".5" pass, while "." alone
    // leaves n at 0 and is refused.
    std::size_t n = digits(i);
    if (i < t.size() && t[i] == '.') {
        ++i;
        n += digits(i);
    }
    if (n == 0) return false;
    if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
        ++i;
        if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
        // An exponent marker needs at least one digit after its optional sign: "1e" and "1e+" are
        // refused.
        if (digits(i) == 0) return false;
    }
    return i == t.size();
}

template <class T>
bool same_value(T a, T b) {
    // Any two NaNs count as equal whatever their bits; other values compare bit for bit, so +0 and
    // -0 differ, which == would miss.
    if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b);
    return std::bit_cast<std::conditional_t<sizeof(T) == 8, std::uint64_t, std::uint32_t>>(a) ==
           std::bit_cast<std::conditional_t<sizeof(T) == 8, std::uint64_t, std::uint32_t>>(b);
}

// The value's sign follows the text's; both written forms read back exactly.
template <class T, class Parse>
void check_read_value(std::string_view text, T v, Parse parse) {
    // NaN's sign is left unchecked; otherwise "-0" must give -0.0 and any text without a leading
    // '-' a positive value.
    if (!std::isnan(v)) FUZZ_CHECK(std::signbit(v) == (!text.empty() && text[0] == '-'), "sign of the text");
    const auto plain = parse(format_float(v));
    FUZZ_CHECK(plain && same_value(*plain, v), "format_float reads back to the same value");
    const auto debug = parse(format_float_debug(v));
    FUZZ_CHECK(debug && same_value(*debug, v), "format_float_debug reads back to the same value");
}

}  // namespace kestavo::fuzz
