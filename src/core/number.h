// Numbers as text, with no locale: '.' is the decimal point whatever the
// desktop's language. Every number text of the program is read or written here.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace kestavo {

// Strict float reading: an optional sign ('+' or '-'), digits with an optional
// decimal point (at least one digit in all), an optional exponent (e or E,
// optional sign, digits); or inf, infinity, nan in any letter case after the
// optional sign. Nothing else, no white space, the whole text consumed.
// Values beyond the type's range read as +-inf, values too small as +-0.
std::optional<double> parse_f64(std::string_view text);
std::optional<float> parse_f32(std::string_view text);

enum class IntParseError { Empty, InvalidDigit, PosOverflow };

// "cannot parse integer from empty string", "invalid digit found in string",
// "number too large to fit in target type".
std::string_view int_parse_error_text(IntParseError e);

// Unsigned 32-bit decimal: an optional leading '+', then digits only. No trimming.
std::expected<std::uint32_t, IntParseError> parse_u32(std::string_view text);

// Shortest text that reads back to the same value, never in exponent form,
// with no fractional part when whole: 0.1 -> "0.1", 1.0 -> "1",
// 1e-7 -> "0.0000001". "NaN", "inf", "-inf".
std::string format_float(double v);
std::string format_float(float v);

// Debug form: shortest round-trip, ".0" on whole numbers, exponent form when
// the magnitude is below 1e-4 (zero excepted) or at least 1e16:
// 2.0, -0.1, 1e16, 1.5e-5, NaN, inf, -inf.
std::string format_float_debug(double v);
std::string format_float_debug(float v);

// Fixed decimals, ties to even on the exact binary value ({:.1}, {:+.2}):
// format_fixed(2.25, 1) -> "2.2", format_fixed(3.0, 1, true) -> "+3.0".
// Non-finite values read "NaN", "inf" ("+inf" with the sign) and "-inf".
// Negative zero shows as zero ("+0.00"); -0.0004 stays "-0.00".
std::string format_fixed(double v, int decimals, bool always_sign = false);

}  // namespace kestavo
