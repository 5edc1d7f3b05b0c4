/*
 * Tests the UTF-8 and text helpers. It covers counting and prefixes by character, decoding with
 * one U+FFFD per maximal invalid subpart, encoding, Unicode-aware trimming and splitting,
 * 40-character excerpts, quoted debug forms and case mapping. Invalid bytes are handled the same
 * way throughout, so counts, splits and trims agree with what utf8_decode yields.
 */
#include "core/text.h"

#include <gtest/gtest.h>

namespace kestavo {
namespace {

TEST(Utf8, CountsScalarValuesNotBytes) {
    EXPECT_EQ(char_count(""), 0u);
    EXPECT_EQ(char_count("Ah"), 2u);
    EXPECT_EQ(char_count("A♠"), 2u);
    // é, the emoji and x take 2, 4 and 1 bytes: seven bytes, three characters.
    EXPECT_EQ(char_count("é😀x"), 3u);
    EXPECT_EQ(char_prefix("A♠K♥", 3), "A♠K");
    // A count past the end returns the whole text.
    EXPECT_EQ(char_prefix("ab", 5), "ab");
}

TEST(Utf8, InvalidBytesBecomeOneReplacementPerMaximalSubpart) {
    struct Case { std::string bytes; std::u32string chars; };
    // Each case pairs raw bytes with the scalar values decoding must produce. A byte that cannot
    // continue the sequence before it, or cannot start one, becomes its own U+FFFD, while a valid
    // but truncated start yields a single one.
    const Case cases[] = {
        {"\xFF", U"\uFFFD"},
        {"a\x80" "b", U"a\uFFFDb"},
        {"\xE2\x82", U"\uFFFD"},                  // truncated three-byte sequence
        {"\xE2\x82" "A", U"\uFFFDA"},
        {"\xED\xA0\x80", U"\uFFFD\uFFFD\uFFFD"},  // a surrogate is not a scalar value
        {"\xC0\xAF", U"\uFFFD\uFFFD"},            // overlong
        {"\xF4\x90\x80\x80", U"\uFFFD\uFFFD\uFFFD\uFFFD"},  // above U+10FFFF
        {"\xF0\x9F\x98", U"\uFFFD"},
        {"\xF0\x9F\x98\x80", U"\U0001F600"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(utf8_decode(c.bytes), c.chars) << c.bytes;
        // char_count must agree with the decoded length, bad bytes included.
        EXPECT_EQ(char_count(c.bytes), c.chars.size()) << c.bytes;
    }
    // An encoded U+FFFD is valid input; a lone lead byte is not.
    EXPECT_TRUE(is_valid_utf8("é😀\xEF\xBF\xBD"));
    EXPECT_FALSE(is_valid_utf8("\xC3"));
    EXPECT_EQ(utf8_sanitize("a\xFF"), "a\xEF\xBF\xBD");
}

TEST(Utf8, EncodeRoundTripsAndRefusesNonScalars) {
    std::u32string s = U"A♠€😀\u00e9";
    EXPECT_EQ(utf8_decode(utf8_encode(s)), s);
    std::string out;
    // Surrogates and values above U+10FFFF are written as U+FFFD.
    utf8_append(out, 0xD800);
    utf8_append(out, 0x110000);
    EXPECT_EQ(out, "\xEF\xBF\xBD\xEF\xBF\xBD");
}

TEST(Trim, UsesUnicodeWhiteSpace) {
    EXPECT_EQ(trim("  a b\t\n"), "a b");
    EXPECT_EQ(trim("\u00A0\u3000x\u2009"), "x");    // no-break, ideographic, thin spaces
    EXPECT_EQ(trim("\u200Bx"), "\u200Bx");           // zero width space is not White_Space
    // The bare 0x85 byte is invalid and stays, while the two-byte U+0085 at the end is trimmed.
    EXPECT_EQ(trim("\x85x\xC2\x85"), "\x85x");       // a bad byte is not white space; U+0085 is
    EXPECT_EQ(trim_start("  x "), "x ");
    EXPECT_EQ(trim_end("  x "), "  x");
    EXPECT_EQ(trim(" \t "), "");
}

TEST(Split, KeepsEmptyPieces) {
    using V = std::vector<std::string_view>;
    // An empty text gives one empty piece, and a trailing separator gives an empty last piece.
    EXPECT_EQ(split("", U','), V{""});
    EXPECT_EQ(split("a,,b,", U','), (V{"a", "", "b", ""}));
    // The separator may be a multibyte character.
    EXPECT_EQ(split("a·b", U'·'), (V{"a", "b"}));
    // Bad bytes read as U+FFFD never match a real U+FFFD separator.
    EXPECT_EQ(split("a\xFF" "b", U'\uFFFD'), V{"a\xFF" "b"});
}

TEST(Utf8, AnExcerptKeepsFortyCharactersAndNeverCutsASequence) {
    const std::string forty(40, 'Z');
    std::string spades;
    for (int i = 0; i < 40; ++i) spades += "♠";
    struct Case { std::string text, excerpt; };
    // Text of 40 characters or fewer is kept as it is. Longer text keeps 40 characters and gains
    // an ellipsis, so 39 letters plus two emoji keep one emoji. An invalid sequence keeps its raw
    // bytes rather than a replacement.
    const Case cases[] = {
        {"", ""},
        {"AKQ2o", "AKQ2o"},
        {forty, forty},
        {forty + "Y", forty + "…"},
        {std::string(20000, 'Z'), forty + "…"},
        // Characters, not bytes: forty spades are 120 bytes and stay whole.
        {spades, spades},
        {spades + "♠", spades + "…"},
        {std::string(39, 'a') + "😀😀", std::string(39, 'a') + "😀…"},
        // A bad sequence counts as one character and is kept whole.
        {std::string(39, 'a') + "\xF0\x9F" + "b", std::string(39, 'a') + "\xF0\x9F…"},
    };
    for (const Case& c : cases) EXPECT_EQ(text_excerpt(c.text), c.excerpt) << c.text.size();
}

TEST(DebugForms, QuoteAndEscape) {
    EXPECT_EQ(debug_text("AKQ2o"), "\"AKQ2o\"");
    EXPECT_EQ(debug_text(" abc"), "\" abc\"");
    EXPECT_EQ(debug_text("a\"b\\c"), "\"a\\\"b\\\\c\"");
    EXPECT_EQ(debug_text("l1\nl2\t\r"), "\"l1\\nl2\\t\\r\"");
    EXPECT_EQ(debug_text(std::string("\0\x7F", 2)), "\"\\0\\u{7f}\"");
    EXPECT_EQ(debug_text("it's ♠"), "\"it's ♠\"");
    // Invalid bytes are shown as the encoded U+FFFD.
    EXPECT_EQ(debug_text("\xFF"), "\"\xEF\xBF\xBD\"");
    EXPECT_EQ(debug_char(U'X'), "'X'");
    // The single quote is escaped only in debug_char, and the double quote only in debug_text.
    EXPECT_EQ(debug_char(U'\''), "'\\''");
    EXPECT_EQ(debug_char(U'"'), "'\"'");
    EXPECT_EQ(debug_char(U'♠'), "'♠'");
    // Printable symbols stay as they are, while the zero width space is shown escaped.
    EXPECT_EQ(debug_char(U'\u200B'), "'\\u{200b}'");
}

}  // namespace
}  // namespace kestavo

namespace kestavo {
namespace {

TEST(TextCase, UpperCaseFollowsTheUnicodeTables) {
    // Some mappings change the length: ß becomes SS and the ligature ﬁ becomes FI, while digits
    // and symbols are kept.
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"équité", "ÉQUITÉ"}, {"Hits cache", "HITS CACHE"}, {"straße", "STRASSE"}, {"ﬁn", "FIN"},
        {"αβγ", "ΑΒΓ"},       {"ёж", "ЁЖ"},                 {"EV 1.5 ♠", "EV 1.5 ♠"}, {"", ""},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(to_upper(in), out) << in;
}

TEST(TextCase, LettersAndDigitsOfEveryScript) {
    // Letters and digits of several scripts pass, the Arabic-Indic three included; punctuation,
    // symbols, the no-break space and an emoji do not.
    for (char32_t c : {U'a', U'Z', U'7', U'é', U'Ж', U'中', U'٣'}) EXPECT_TRUE(is_letter_or_digit(c)) << (unsigned)c;
    for (char32_t c : {U' ', U'/', U'-', U'_', U':', U'♠', U'\u00a0', char32_t(0x1F600)})
        EXPECT_FALSE(is_letter_or_digit(c)) << (unsigned)c;
}

}  // namespace
}  // namespace kestavo
