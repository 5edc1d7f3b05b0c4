// UTF-8 text helpers. Nothing here throws or faults, whatever the bytes:
// invalid sequences read as U+FFFD, one per maximal invalid subpart.
// Lengths and cuts count Unicode scalar values, never bytes.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace kestavo {

inline constexpr char32_t kReplacementChar = 0xFFFD;

struct DecodedChar {
    char32_t ch;       // U+FFFD for an invalid sequence
    std::size_t size;  // bytes consumed, at least 1
};

// Decodes the character that starts at `text[pos]` (pos < text.size()).
DecodedChar utf8_decode_at(std::string_view text, std::size_t pos);

bool is_valid_utf8(std::string_view text);
std::u32string utf8_decode(std::string_view text);
void utf8_append(std::string& out, char32_t ch);  // invalid scalars (surrogates, > U+10FFFF) append U+FFFD
std::string utf8_encode(std::u32string_view text);
// The text with every invalid sequence replaced by U+FFFD.
std::string utf8_sanitize(std::string_view text);

std::size_t char_count(std::string_view text);
// The first `n` characters (all of it when shorter), as bytes of the original.
std::string_view char_prefix(std::string_view text, std::size_t n);

// How a message quotes a text the user typed, pasted or loaded: the whole
// text up to kExcerptChars characters, else its first kExcerptChars and "…".
// A message stays readable, and small enough to draw, whatever the input.
inline constexpr std::size_t kExcerptChars = 40;
std::string text_excerpt(std::string_view text);

// The Unicode White_Space property.
bool is_white_space(char32_t ch);
std::string_view trim(std::string_view text);
std::string_view trim_start(std::string_view text);
std::string_view trim_end(std::string_view text);

// Upper case of every character by the Unicode tables (é -> É, ß -> SS,
// ligatures spelled out), whatever the desktop's locale.
std::string to_upper(std::string_view text);

// A letter or a digit of any script (Unicode alphabetic or numeric).
bool is_letter_or_digit(char32_t ch);

// Splits on every occurrence of `sep`; keeps empty pieces ("a,,b" gives 3
// pieces, "" gives one empty piece).
std::vector<std::string_view> split(std::string_view text, char32_t sep);

// Debug forms: a text between double quotes, a character between single quotes,
// with backslash escapes for the quote, the backslash, control and other
// invisible characters (\n, \t, \r, \0, \u{7f}).
std::string debug_text(std::string_view text);
std::string debug_char(char32_t ch);

}  // namespace kestavo
