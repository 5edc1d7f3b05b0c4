/*
 * Reads and writes numbers as text with no locale. Reading a float checks the whole grammar in
 * scan_float first, then passes the unsigned text to std::from_chars; when that reports out of
 * range, the scanned decimal exponent chooses between infinity and zero. Writing a float takes the
 * shortest round-trip digits from std::to_chars in scientific form, then lays them out
 * positionally, or in exponent form for the debug form outside [1e-4, 1e16). Integers are read by
 * hand, so the first bad character or overflow decides the error.
 */
#include "core/number.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <system_error>

#include <fmt/format.h>

namespace kestavo {

namespace {

// Lowers only ASCII A-Z in `a`, so `lower` must already be all lowercase for a match.
bool equals_ignore_case(std::string_view a, std::string_view lower) {
    if (a.size() != lower.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char c = a[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != lower[i]) return false;
    }
    return true;
}

constexpr bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Checks the grammar and, for a finite number, estimates the decimal exponent
// of its first significant digit (to tell overflow from underflow).
struct Scanned {
    enum Kind { Number, Infinity, NotANumber } kind;
    bool negative;
    std::string_view unsigned_text;  // the text after the sign
    long long decimal_exponent;      // of the leading significant digit; valid for Number
};

// Returns nothing for any text outside the grammar. For "0.0012e5" the integer part has no nonzero
// digit, and the first nonzero '1' sits at fraction position -3. So lead is -3, and
// decimal_exponent is -3 + 5 = 2, matching 120.
std::optional<Scanned> scan_float(std::string_view text) {
    Scanned s{Scanned::Number, false, {}, 0};
    std::size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        s.negative = text[i] == '-';
        ++i;
    }
    std::string_view rest = text.substr(i);
    s.unsigned_text = rest;
    if (equals_ignore_case(rest, "inf") || equals_ignore_case(rest, "infinity")) {
        s.kind = Scanned::Infinity;
        return s;
    }
    if (equals_ignore_case(rest, "nan")) {
        s.kind = Scanned::NotANumber;
        return s;
    }
    std::size_t j = 0, digits = 0;
    long long lead = 0;          // exponent of the first nonzero digit, before the 'e' part
    bool seen_nonzero = false;
    long long int_digits_after_lead = 0;
    while (j < rest.size() && is_digit(rest[j])) {
        if (rest[j] != '0' && !seen_nonzero) seen_nonzero = true;
        if (seen_nonzero) ++int_digits_after_lead;
        ++j;
        ++digits;
    }
    // For "250", three digits follow the first nonzero one, so lead is 2; an all-zero text keeps
    // lead 0.
    if (seen_nonzero) lead = int_digits_after_lead - 1;
    if (j < rest.size() && rest[j] == '.') {
        ++j;
        long long pos = 0;
        while (j < rest.size() && is_digit(rest[j])) {
            --pos;
            if (rest[j] != '0' && !seen_nonzero) {
                seen_nonzero = true;
                lead = pos;
            }
            ++j;
            ++digits;
        }
    }
    // The count covers both sides of the point, so "5." and ".5" pass while "." or "e5" fail here.
    if (digits == 0) return std::nullopt;
    long long exp = 0;
    if (j < rest.size() && (rest[j] == 'e' || rest[j] == 'E')) {
        ++j;
        bool exp_negative = false;
        if (j < rest.size() && (rest[j] == '+' || rest[j] == '-')) {
            exp_negative = rest[j] == '-';
            ++j;
        }
        std::size_t exp_digits = 0;
        while (j < rest.size() && is_digit(rest[j])) {
            // Past 10^12, further exponent digits are consumed but ignored. That is far beyond any
            // float or double exponent, so overflow and underflow are still told apart without the
            // sum overflowing.
            if (exp < 1'000'000'000'000LL) exp = exp * 10 + (rest[j] - '0');  // saturates
            ++j;
            ++exp_digits;
        }
        if (exp_digits == 0) return std::nullopt;
        if (exp_negative) exp = -exp;
    }
    if (j != rest.size()) return std::nullopt;
    s.decimal_exponent = lead + exp;
    return s;
}

template <class T>
std::optional<T> parse_float(std::string_view text) {
    auto scanned = scan_float(text);
    if (!scanned) return std::nullopt;
    T value{};
    switch (scanned->kind) {
        case Scanned::Infinity:
            value = std::numeric_limits<T>::infinity();
            break;
        case Scanned::NotANumber:
            value = std::numeric_limits<T>::quiet_NaN();
            break;
        case Scanned::Number: {
            const auto body = scanned->unsigned_text;
            // The sign is left out here and applied at the end, so '+' and '-' are handled alike.
            auto [ptr, ec] = std::from_chars(body.data(), body.data() + body.size(), value,
                                             std::chars_format::general);
            // "1e400" scans with decimal_exponent 400 and becomes infinity. "1e-400" has -400 and
            // becomes zero, which takes its sign at the return.
            if (ec == std::errc::result_out_of_range) {
                value = scanned->decimal_exponent >= 0 ? std::numeric_limits<T>::infinity() : T(0);
            } else if (ec != std::errc() || ptr != body.data() + body.size()) {
                return std::nullopt;  // unreachable after the grammar check; stay strict
            }
            break;
        }
    }
    return scanned->negative ? -value : value;
}

// Shortest round-trip digits and the decimal exponent of the first digit.
struct Shortest {
    std::string digits;  // no leading or trailing zeros, at least one digit
    int exponent;        // value = 0.d1d2d3... * 10^(exponent+1)
};

template <class T>
Shortest shortest_digits(T v) {
    char buf[64];
    // Without a precision, to_chars gives the shortest digits that read back to the same value.
    // The sign is removed with fabs and added by the callers. For example, 0.00125 gives
    // "1.25e-03": digits "125" and exponent -3 once atoi reads "-03".
    auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(v), std::chars_format::scientific);
    std::string_view s(buf, static_cast<std::size_t>(res.ptr - buf));
    const auto e = s.find('e');
    Shortest out;
    for (char c : s.substr(0, e))
        if (c != '.') out.digits += c;
    out.exponent = std::atoi(std::string(s.substr(e + 1)).c_str());
    while (out.digits.size() > 1 && out.digits.back() == '0') out.digits.pop_back();
    return out;
}

// Digits "125" with exponent 1 give int_len 2 and "12.5". With exponent 4 they give "12500", plus
// ".0" when add_point_zero is set. With exponent -3 they give "0." plus two zeros and the digits:
// "0.00125".
std::string positional(const Shortest& s, bool add_point_zero) {
    std::string out;
    if (s.exponent >= 0) {
        const auto int_len = static_cast<std::size_t>(s.exponent) + 1;
        if (s.digits.size() <= int_len) {
            out = s.digits + std::string(int_len - s.digits.size(), '0');
            if (add_point_zero) out += ".0";
        } else {
            out = s.digits.substr(0, int_len) + "." + s.digits.substr(int_len);
        }
    } else {
        out = "0.";
        out.append(static_cast<std::size_t>(-s.exponent - 1), '0').append(s.digits);
    }
    return out;
}

template <class T>
std::string format_display(T v) {
    if (std::isnan(v)) return "NaN";
    if (std::isinf(v)) return v > 0 ? "inf" : "-inf";
    // Because of signbit, -0.0 comes out as "-0" here (and "-0.0" in the debug form).
    std::string out = std::signbit(v) ? "-" : "";
    if (v == 0) return out.append("0");
    return out.append(positional(shortest_digits(v), false));
}

template <class T>
std::string format_debug(T v) {
    if (std::isnan(v)) return "NaN";
    if (std::isinf(v)) return v > 0 ? "inf" : "-inf";
    std::string out = std::signbit(v) ? "-" : "";
    if (v == 0) return out.append("0.0");
    const T mag = std::fabs(v);
    const auto s = shortest_digits(v);
    // The bounds are checked on the magnitude, so -1e16 also takes exponent form. std::to_string
    // writes the exponent with no '+' or padding: 1.5e-5 has digits "15" and exponent -5, giving
    // "1.5e-5".
    if (mag < T(1e-4) || mag >= T(1e16)) {
        out.append(s.digits, 0, 1);
        if (s.digits.size() > 1) out.append(".").append(s.digits, 1);
        return out.append("e").append(std::to_string(s.exponent));
    }
    return out.append(positional(s, true));
}

}  // namespace

std::optional<double> parse_f64(std::string_view text) { return parse_float<double>(text); }
std::optional<float> parse_f32(std::string_view text) { return parse_float<float>(text); }

std::string_view int_parse_error_text(IntParseError e) {
    switch (e) {
        case IntParseError::Empty: return "cannot parse integer from empty string";
        case IntParseError::InvalidDigit: return "invalid digit found in string";
        case IntParseError::PosOverflow: return "number too large to fit in target type";
    }
    return "invalid digit found in string";
}

std::expected<std::uint32_t, IntParseError> parse_u32(std::string_view text) {
    if (text.empty()) return std::unexpected(IntParseError::Empty);
    std::string_view digits = text;
    // Only '+' is accepted as a sign. A '-' fails the digit test in the loop, so even "-0" is an
    // InvalidDigit.
    if (digits[0] == '+') {
        digits.remove_prefix(1);
        if (digits.empty()) return std::unexpected(IntParseError::InvalidDigit);
    }
    std::uint32_t value = 0;
    // Left to right, the first problem met decides the error, as the
    // messages users already know from this reader expect.
    for (char c : digits) {
        if (!is_digit(c)) return std::unexpected(IntParseError::InvalidDigit);
        const std::uint32_t d = static_cast<std::uint32_t>(c - '0');
        // value * 10 + d fits exactly when value <= (max - d) / 10. For "4294967296", the last
        // step has value 429496729 against (4294967295 - 6) / 10 = 429496728, so it overflows.
        // With a final '5' the bound is 429496729, and 4294967295 is returned.
        if (value > (std::numeric_limits<std::uint32_t>::max() - d) / 10)
            return std::unexpected(IntParseError::PosOverflow);
        value = value * 10 + d;
    }
    return value;
}

std::string format_float(double v) { return format_display(v); }
std::string format_float(float v) { return format_display(v); }
std::string format_float_debug(double v) { return format_debug(v); }
std::string format_float_debug(float v) { return format_debug(v); }

std::string format_fixed(double v, int decimals, bool always_sign) {
    if (std::isnan(v)) return "NaN";
    if (std::isinf(v)) return v > 0 ? (always_sign ? "+inf" : "inf") : "-inf";
    if (decimals < 0) decimals = 0;
    // Negative zero (an EV of -0.0 from a sum of signed terms) shows as zero:
    // "EV -0.00" would read as a loss that is not there. A small negative
    // value keeps its sign, even when its digits round to zero.
    if (v == 0) v = 0;
    // The inner braces take `decimals` as the precision. The '+' flag signs zero and positive
    // values as well, so the normalised zero prints as "+0.00".
    return always_sign ? fmt::format("{:+.{}f}", v, decimals) : fmt::format("{:.{}f}", v, decimals);
}

}  // namespace kestavo
