/*
 * UTF-8 decoding, encoding and character-level helpers built on one decoder, utf8_decode_at, which
 * reads one scalar value or one maximal invalid subpart per call and always advances at least one
 * byte. Counting, prefixes, trimming, splitting, upper-casing and debug quoting all walk the text
 * forward with it, so invalid bytes read as U+FFFD everywhere alike. Case mapping and letter tests
 * go through a private C.UTF-8 locale created once, with small fallbacks when none exists.
 */
#include "core/text.h"

#include <fmt/format.h>
#include <locale.h>
#include <wctype.h>

namespace kestavo {

namespace {

constexpr bool is_continuation(unsigned char b) { return (b & 0xC0) == 0x80; }

// Characters that the debug form writes as \u{...}: controls, and format or
// separator characters that would be invisible or reorder the text.
bool is_unprintable(char32_t c) {
    // C0 controls, DEL and the C1 controls U+0080 to U+009F.
    if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) return true;
    switch (c) {
        case 0x00AD: case 0x034F: case 0x061C: case 0x180E: case 0xFEFF:
            return true;
        default:
            break;
    }
    // Surrogates and values above U+10FFFF never come from the decoder but can reach debug_char;
    // they are shown as numbers instead of being turned into U+FFFD by utf8_append.
    return (c >= 0x200B && c <= 0x200F) || (c >= 0x2028 && c <= 0x202E) ||
           (c >= 0x2060 && c <= 0x206F) || (c >= 0xFFF9 && c <= 0xFFFB) ||
           (c >= 0xE0000 && c <= 0xE0FFF) || (c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF;
}

void append_escaped(std::string& out, char32_t c, char32_t quote) {
    switch (c) {
        case U'\0': out += "\\0"; return;
        case U'\t': out += "\\t"; return;
        case U'\r': out += "\\r"; return;
        case U'\n': out += "\\n"; return;
        case U'\\': out += "\\\\"; return;
        default: break;
    }
    // Only the quote of the current form is escaped, so debug_text leaves ' alone and debug_char
    // leaves " alone.
    if (c == quote) {
        out += '\\';
        utf8_append(out, c);
    } else if (is_unprintable(c)) {
        out += fmt::format("\\u{{{:x}}}", static_cast<std::uint32_t>(c));
    } else {
        utf8_append(out, c);
    }
}

}  // namespace

DecodedChar utf8_decode_at(std::string_view text, std::size_t pos) {
    const auto* s = reinterpret_cast<const unsigned char*>(text.data()) + pos;
    const std::size_t avail = text.size() - pos;
    // Precondition pos < text.size(): avail is then at least 1 and s[0] is readable.
    const unsigned char b0 = s[0];
    if (b0 < 0x80) return {b0, 1};

    std::size_t need;
    char32_t cp;
    // The second-byte bounds exclude overlong forms (E0 needs A0 or more, F0 needs 90 or more),
    // surrogates (ED stops at 9F) and values past U+10FFFF (F4 stops at 8F); leads C0, C1 and F5
    // to FF fall to the else branch.
    unsigned char lo = 0x80, hi = 0xBF;  // allowed range of the second byte
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        need = 1; cp = b0 & 0x1F;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        need = 2; cp = b0 & 0x0F;
        if (b0 == 0xE0) lo = 0xA0;
        if (b0 == 0xED) hi = 0x9F;  // no surrogates
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        need = 3; cp = b0 & 0x07;
        if (b0 == 0xF0) lo = 0x90;
        if (b0 == 0xF4) hi = 0x8F;  // nothing above U+10FFFF
    } else {
        // A stray continuation byte or an impossible lead is one invalid subpart of one byte.
        return {kReplacementChar, 1};
    }
    // Maximal subpart: stop at the first byte that cannot continue the sequence.
    for (std::size_t i = 1; i <= need; ++i) {
        // A sequence cut by the end of the text: E2 82 as its last two bytes gives one U+FFFD of
        // size 2.
        if (i >= avail) return {kReplacementChar, i};
        const unsigned char b = s[i];
        const bool ok = (i == 1) ? (b >= lo && b <= hi) : is_continuation(b);
        // The offending byte is not consumed: for E2 41 the result has size 1 and the next call
        // reads 'A'.
        if (!ok) return {kReplacementChar, i};
        cp = (cp << 6) | (b & 0x3F);
    }
    return {cp, need + 1};
}

bool is_valid_utf8(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        auto d = utf8_decode_at(text, i);
        // U+FFFD is both the decoder's error marker and a real character, so only a U+FFFD spelled
        // EF BF BD in the text counts as valid.
        if (d.ch == kReplacementChar && !(d.size == 3 && text.substr(i, 3) == "\xEF\xBF\xBD")) return false;
        i += d.size;
    }
    return true;
}

std::u32string utf8_decode(std::string_view text) {
    std::u32string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        auto d = utf8_decode_at(text, i);
        out.push_back(d.ch);
        i += d.size;
    }
    return out;
}

void utf8_append(std::string& out, char32_t c) {
    if ((c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) c = kReplacementChar;
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

std::string utf8_encode(std::u32string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char32_t c : text) utf8_append(out, c);
    return out;
}

std::string utf8_sanitize(std::string_view text) {
    // Valid input is copied as is; otherwise decoding then encoding turns each maximal invalid
    // subpart into one EF BF BD.
    if (is_valid_utf8(text)) return std::string(text);
    return utf8_encode(utf8_decode(text));
}

std::size_t char_count(std::string_view text) {
    std::size_t n = 0;
    for (std::size_t i = 0; i < text.size(); ++n) i += utf8_decode_at(text, i).size;
    return n;
}

std::string_view char_prefix(std::string_view text, std::size_t n) {
    std::size_t i = 0;
    for (std::size_t k = 0; k < n && i < text.size(); ++k) i += utf8_decode_at(text, i).size;
    return text.substr(0, i);
}

std::string text_excerpt(std::string_view text) {
    const std::string_view head = char_prefix(text, kExcerptChars);
    // A prefix covering the whole text means it has at most kExcerptChars characters; a
    // 41-character text gives its first 40 and "…".
    if (head.size() == text.size()) return std::string(text);
    return std::string(head) + "…";
}

bool is_white_space(char32_t c) {
    switch (c) {
        case 0x0009: case 0x000A: case 0x000B: case 0x000C: case 0x000D:
        case 0x0020: case 0x0085: case 0x00A0: case 0x1680:
        case 0x2028: case 0x2029: case 0x202F: case 0x205F: case 0x3000:
            return true;
        default:
            // U+FFFD is not white space, so bad bytes are never trimmed away.
            return c >= 0x2000 && c <= 0x200A;
    }
}

std::string_view trim_start(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        auto d = utf8_decode_at(text, i);
        if (!is_white_space(d.ch)) break;
        i += d.size;
    }
    return text.substr(i);
}

std::string_view trim_end(std::string_view text) {
    // Walk forward, remembering where the last non-space character ends: a
    // backward walk would have to re-derive the maximal subparts of bad bytes.
    std::size_t end = 0;
    for (std::size_t i = 0; i < text.size();) {
        auto d = utf8_decode_at(text, i);
        i += d.size;
        // end marks the byte after the last non-space character; an empty or all-space text leaves
        // it 0 and gives an empty view.
        if (!is_white_space(d.ch)) end = i;
    }
    return text.substr(0, end);
}

std::string_view trim(std::string_view text) { return trim_end(trim_start(text)); }

std::vector<std::string_view> split(std::string_view text, char32_t sep) {
    std::vector<std::string_view> pieces;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size();) {
        auto d = utf8_decode_at(text, i);
        // A U+FFFD standing for bad bytes never matches a separator.
        const bool real = d.ch != kReplacementChar || text.substr(i, d.size) == "\xEF\xBF\xBD";
        if (real && d.ch == sep) {
            pieces.push_back(text.substr(start, i - start));
            start = i + d.size;
        }
        i += d.size;
    }
    // The piece after the last separator, or the whole text when none matched, is always pushed,
    // so the result is never empty.
    pieces.push_back(text.substr(start));
    return pieces;
}

std::string debug_text(std::string_view text) {
    std::string out = "\"";
    for (std::size_t i = 0; i < text.size();) {
        auto d = utf8_decode_at(text, i);
        append_escaped(out, d.ch, U'"');
        i += d.size;
    }
    out += '"';
    return out;
}

std::string debug_char(char32_t ch) {
    std::string out = "'";
    append_escaped(out, ch, U'\'');
    out += '\'';
    return out;
}

namespace {

// The Unicode character tables of the C library, through a locale object of
// our own: the user's locale never changes how text is cased or classified.
locale_t unicode_ctype() {
    // Created once on first use; stays null when neither locale name exists, which sends callers
    // to their fallbacks.
    static const locale_t loc = [] {
        locale_t l = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
        if (!l) l = newlocale(LC_CTYPE_MASK, "C.utf8", static_cast<locale_t>(0));
        return l;
    }();
    return loc;
}

char32_t simple_upper(char32_t c) {
    if (c >= U'a' && c <= U'z') return c - 32;
    if (c < 0x80) return c;
    if (const locale_t l = unicode_ctype()) return static_cast<char32_t>(towupper_l(static_cast<wint_t>(c), l));
    // Without the tables: Latin-1 letters at least.
    if ((c >= 0xE0 && c <= 0xFE && c != 0xF7)) return c - 32;
    return c;
}

}  // namespace

std::string to_upper(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const DecodedChar d = utf8_decode_at(text, i);
        // The index advances before the switch because its continue statements jump straight to
        // the next loop iteration.
        i += d.size;
        // Characters whose upper case is longer than themselves.
        switch (d.ch) {
            case 0x00DF: out += "SS"; continue;
            case 0xFB00: out += "FF"; continue;
            case 0xFB01: out += "FI"; continue;
            case 0xFB02: out += "FL"; continue;
            case 0xFB03: out += "FFI"; continue;
            case 0xFB04: out += "FFL"; continue;
            case 0xFB05: case 0xFB06: out += "ST"; continue;
            default: break;
        }
        utf8_append(out, simple_upper(d.ch));
    }
    return out;
}

bool is_letter_or_digit(char32_t c) {
    if (c < 0x80) return (c >= U'0' && c <= U'9') || (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z');
    if (const locale_t l = unicode_ctype()) return iswalnum_l(static_cast<wint_t>(c), l) != 0;
    // Fallback without the locale: code points U+00C0 to U+024F except × and ÷; everything else
    // above ASCII reads as neither.
    return c >= 0xC0 && c != 0xD7 && c != 0xF7 && c <= 0x24F;
}

}  // namespace kestavo
