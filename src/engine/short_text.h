// The characters of a short text, for the parsers that accept only a few
// characters (cards, hands, boards, class names): decoded on the stack,
// whatever the bytes (an invalid sequence reads as U+FFFD).
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "core/text.h"

namespace kestavo {

template <std::size_t N>
struct ShortText {
    std::array<char32_t, N> chars{};
    std::size_t count = 0;  // characters read, at most N
    bool longer = false;    // the text holds more than N characters

    // The text holds exactly n characters.
    bool has(std::size_t n) const { return !longer && count == n; }
};

template <std::size_t N>
ShortText<N> read_short_text(std::string_view text) {
    ShortText<N> out;
    for (std::size_t pos = 0; pos < text.size();) {
        if (out.count == N) {
            out.longer = true;
            break;
        }
        const auto d = utf8_decode_at(text, pos);
        out.chars[out.count++] = d.ch;
        pos += d.size;
    }
    return out;
}

}  // namespace kestavo
