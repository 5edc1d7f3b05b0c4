/*
 * Tests number parsing and formatting that ignore the locale. parse_f64 and parse_f32 accept only
 * a strict decimal grammar plus signed inf, infinity and nan words, and give infinity or zero out
 * of range. parse_u32 reports one of three IntParseError values, each with a fixed text.
 * format_float writes the shortest positional text that reads back exactly, format_float_debug
 * keeps ".0" on whole values and uses exponents at the extremes, and format_fixed rounds to a set
 * number of decimals with an optional plus sign.
 */
#include "core/number.h"

#include <clocale>
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

namespace kestavo {
namespace {

// A sign, leading zeros, and a missing integer or fraction part are accepted as long as one digit
// remains; exponents take an optional sign.
TEST(ParseFloat, AcceptsTheStrictGrammar) {
    struct Case { const char* text; double value; };
    const Case cases[] = {
        {"0", 0.0}, {"1", 1.0}, {"+1", 1.0}, {"-2.5", -2.5}, {"1.", 1.0}, {".5", 0.5},
        {"1e3", 1000.0}, {"1E+3", 1000.0}, {"2.5e-1", 0.25}, {"-.5e1", -5.0},
        {"00012.50", 12.5}, {"1.00000001", 1.00000001},
    };
    for (const auto& c : cases) {
        auto d = parse_f64(c.text);
        ASSERT_TRUE(d.has_value()) << c.text;
        EXPECT_EQ(*d, c.value) << c.text;
    }
}

// The words inf, infinity and nan match in any letter case and may carry a sign; a signed nan
// still gives NaN.
TEST(ParseFloat, WordsInAnyCase) {
    for (const char* t : {"inf", "INF", "+Infinity", "infinity"}) {
        auto d = parse_f64(t);
        ASSERT_TRUE(d) << t;
        EXPECT_EQ(*d, std::numeric_limits<double>::infinity()) << t;
    }
    EXPECT_EQ(*parse_f64("-inf"), -std::numeric_limits<double>::infinity());
    for (const char* t : {"nan", "NaN", "-nan", "+NAN"}) {
        auto f = parse_f32(t);
        ASSERT_TRUE(f) << t;
        EXPECT_TRUE(std::isnan(*f)) << t;
    }
}

// Both widths reject the same inputs: surrounding spaces, a lone sign or dot, an exponent without
// digits, commas, hex floats, nan payloads, partial words, digit separators, trailing text and
// non-ASCII characters.
TEST(ParseFloat, RejectsEverythingElse) {
    for (const char* t : {"", " 1", "1 ", "+", "-", ".", "e5", "1e", "1e+", "1.2.3", "1,5", "0x1p3",
                          "nan(1)", "infin", "in", "1_000", "++1", "+-1", "1e5x", "abc", "5%",
                          "\xC2\xA0" "1", "１"}) {
        EXPECT_FALSE(parse_f64(t).has_value()) << t;
        EXPECT_FALSE(parse_f32(t).has_value()) << t;
    }
}

TEST(ParseFloat, ParsesDirectlyToThirtyTwoBits) {
    // 1.00000001 is 1.0 as a float; going through double first would be
    // double rounding.
    EXPECT_EQ(*parse_f32("1.00000001"), 1.0f);
    // Parsing "0.1" gives the same float as the literal 0.1f.
    EXPECT_EQ(*parse_f32("0.1"), 0.1f);
    // Halfway between two floats with a tail beyond double precision: only a
    // direct parse rounds up correctly.
    EXPECT_EQ(*parse_f32("1.000000059604644775390625000000000000000001"), std::nextafter(1.0f, 2.0f));
}

// 3.5e38 is above the largest float, so it becomes infinity instead of failing. Exponents too long
// for any integer still give infinity, or zero with a zero mantissa. Underflow keeps the sign, and
// 1e-45 rounds to the smallest denormal float.
TEST(ParseFloat, OutOfRangeGivesInfinityOrZero) {
    EXPECT_EQ(*parse_f32("3.5e38"), std::numeric_limits<float>::infinity());
    EXPECT_EQ(*parse_f32("-1e39"), -std::numeric_limits<float>::infinity());
    EXPECT_EQ(*parse_f64("1e400"), std::numeric_limits<double>::infinity());
    EXPECT_EQ(*parse_f64("1e99999999999999999999"), std::numeric_limits<double>::infinity());
    EXPECT_EQ(*parse_f32("1e-50"), 0.0f);
    EXPECT_EQ(*parse_f64("1e-400"), 0.0);
    EXPECT_TRUE(std::signbit(*parse_f64("-1e-400")));
    EXPECT_EQ(*parse_f64("0.0000e99999999999"), 0.0);
    EXPECT_EQ(*parse_f32("1e-45"), std::numeric_limits<float>::denorm_min());
}

// Tries three spellings of a French locale, whose decimal point is a comma, and skips when none
// exists; the parser and all three formatters must still use a dot.
TEST(ParseFloat, IgnoresTheLocale) {
    const char* names[] = {"fr_FR.UTF-8", "fr_FR.utf8", "fr_FR"};
    const char* set = nullptr;
    for (const char* n : names)
        if ((set = std::setlocale(LC_ALL, n))) break;
    if (!set) GTEST_SKIP() << "no French locale on this machine";
    ASSERT_STREQ(std::localeconv()->decimal_point, ",");
    EXPECT_EQ(*parse_f64("0.75"), 0.75);
    EXPECT_FALSE(parse_f64("0,75").has_value());
    EXPECT_EQ(format_float(0.75), "0.75");
    EXPECT_EQ(format_fixed(1.25, 2), "1.25");
    EXPECT_EQ(format_float_debug(1.5f), "1.5");
    std::setlocale(LC_ALL, "C");
}

// Leading zeros are skipped, so thirteen characters still hold the largest value 4294967295; a
// minus sign counts as an invalid digit.
TEST(ParseU32, ValuesAndTheThreeMessages) {
    EXPECT_EQ(*parse_u32("0"), 0u);
    EXPECT_EQ(*parse_u32("+9750"), 9750u);
    EXPECT_EQ(*parse_u32("0004294967295"), 4294967295u);

    struct Case { const char* text; IntParseError error; };
    const Case cases[] = {
        {"", IntParseError::Empty},
        {"+", IntParseError::InvalidDigit},
        {"-", IntParseError::InvalidDigit},
        {"-1", IntParseError::InvalidDigit},
        {" 1", IntParseError::InvalidDigit},
        {"1 ", IntParseError::InvalidDigit},
        {"1.0", IntParseError::InvalidDigit},
        {"++1", IntParseError::InvalidDigit},
        {"4294967296", IntParseError::PosOverflow},
        // the first problem met, reading left to right, decides
        {"99999999999x", IntParseError::PosOverflow},
        {"9x999999999999", IntParseError::InvalidDigit},
    };
    // In "99999999999x" the eleventh digit already exceeds 32 bits before the x is read, so
    // overflow is reported.
    for (const auto& c : cases) {
        auto r = parse_u32(c.text);
        ASSERT_FALSE(r.has_value()) << c.text;
        EXPECT_EQ(r.error(), c.error) << c.text;
    }
    EXPECT_EQ(int_parse_error_text(IntParseError::Empty), "cannot parse integer from empty string");
    EXPECT_EQ(int_parse_error_text(IntParseError::InvalidDigit), "invalid digit found in string");
    EXPECT_EQ(int_parse_error_text(IntParseError::PosOverflow), "number too large to fit in target type");
}

// No exponent form is used: 1e20 is written out as 21 digits and 1e-7 as 0.0000001. Whole values
// drop the point, and negative zero keeps its sign.
TEST(FormatFloat, ShortestPositional) {
    struct Case { double v; const char* text; };
    const Case cases[] = {
        {0.2, "0.2"}, {1.0, "1"}, {1e-7, "0.0000001"}, {100.0, "100"}, {-2.5, "-2.5"},
        {1e20, "100000000000000000000"}, {0.0, "0"}, {-0.0, "-0"}, {123.456, "123.456"},
        {std::numeric_limits<double>::quiet_NaN(), "NaN"},
        {std::numeric_limits<double>::infinity(), "inf"},
        {-std::numeric_limits<double>::infinity(), "-inf"},
    };
    for (const auto& c : cases) EXPECT_EQ(format_float(c.v), c.text) << c.v;
    // A float is written with the digits that read back as that float.
    EXPECT_EQ(format_float(0.1f), "0.1");
    EXPECT_EQ(format_float(0.15f), "0.15");
}

TEST(FormatFloat, RoundTripsExactly) {
    // Covers repeating fractions, the smallest denormal 5e-324 and the largest finite double; both
    // formatters must read back bit for bit.
    for (double v : {0.1, 1.0 / 3.0, 2.0 / 3.0e-9, 123456789.123, 5e-324, 1.7976931348623157e308}) {
        auto back = parse_f64(format_float(v));
        ASSERT_TRUE(back);
        EXPECT_EQ(*back, v);
        EXPECT_EQ(*parse_f64(format_float_debug(v)), v);
    }
}

// Whole values keep ".0". 1e16 and 1.5e-5 switch to an exponent with no plus sign or leading zero,
// while 0.0001 and 9999999999999998.0 stay positional.
TEST(FormatFloatDebug, Forms) {
    struct Case { double v; const char* text; };
    const Case cases[] = {
        {1.5, "1.5"}, {2.0, "2.0"}, {-0.1, "-0.1"}, {0.0, "0.0"}, {-0.0, "-0.0"},
        {1e16, "1e16"}, {1.5e-5, "1.5e-5"}, {0.0001, "0.0001"}, {9999999999999998.0, "9999999999999998.0"},
        {1.2345e20, "1.2345e20"}, {-1e-7, "-1e-7"},
        {std::numeric_limits<double>::quiet_NaN(), "NaN"},
        {std::numeric_limits<double>::infinity(), "inf"},
        {-std::numeric_limits<double>::infinity(), "-inf"},
    };
    for (const auto& c : cases) EXPECT_EQ(format_float_debug(c.v), c.text) << c.v;
    EXPECT_EQ(format_float_debug(1.5f), "1.5");
    EXPECT_EQ(format_float_debug(0.1f), "0.1");  // not 0.10000000149011612
    EXPECT_EQ(format_float_debug(1.0f), "1.0");
    EXPECT_EQ(format_float_debug(1e16f), "1e16");
}

// Rounding follows the exact binary value with ties to even: 2.25 is a tie and gives 2.2, while
// 0.35 is slightly lower and gives 0.3. With the sign flag any zero, even -0.0, gets "+", but a
// negative value that rounds to zero keeps "-".
TEST(FormatFixed, DecimalsSignsAndNonFinite) {
    struct Case { double v; int decimals; bool sign; const char* text; };
    const Case cases[] = {
        {2.25, 1, false, "2.2"},   // exact tie: to even
        {0.35, 1, false, "0.3"},   // 0.35 is slightly below in binary
        {2.5, 0, false, "2"}, {3.5, 0, false, "4"},
        {12.345, 2, true, "+12.35"}, {-3.0, 1, true, "-3.0"}, {0.0, 1, true, "+0.0"}, {-0.0, 2, true, "+0.00"}, {-0.0, 1, false, "0.0"},
        {-0.0004, 2, false, "-0.00"}, {-0.004, 2, true, "-0.00"}, {-0.006, 2, true, "-0.01"},
        {-0.04, 1, false, "-0.0"}, {75.0, 0, false, "75"},
        {std::numeric_limits<double>::quiet_NaN(), 1, true, "NaN"},
        {std::numeric_limits<double>::infinity(), 2, true, "+inf"},
        {std::numeric_limits<double>::infinity(), 2, false, "inf"},
        {-std::numeric_limits<double>::infinity(), 1, true, "-inf"},
    };
    for (const auto& c : cases) EXPECT_EQ(format_fixed(c.v, c.decimals, c.sign), c.text) << c.v;
}

}  // namespace
}  // namespace kestavo
