// A second, plain reading of card texts for the card, hand and board targets:
// the parsers must agree with it on every input, value and error alike.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "core/text.h"
#include "engine/board.h"

namespace kestavo::fuzz {

inline std::optional<unsigned> expected_rank(char32_t ch) {
    constexpr std::u32string_view ranks = U"23456789TJQKA";
    constexpr std::u32string_view lower = U"23456789tjqka";
    for (unsigned r = 0; r < 13; ++r)
        if (ch == ranks[r] || ch == lower[r]) return r;
    return std::nullopt;
}

inline std::optional<unsigned> expected_suit(char32_t ch) {
    constexpr std::u32string_view suits = U"cdhs";
    constexpr std::u32string_view upper = U"CDHS";
    for (unsigned s = 0; s < 4; ++s)
        if (ch == suits[s] || ch == upper[s]) return s;
    return std::nullopt;
}

inline std::expected<Card, CardParseError> expected_card(char32_t rank_ch, char32_t suit_ch) {
    const auto r = expected_rank(rank_ch);
    if (!r) return std::unexpected(CardParseError::BadRank);
    const auto s = expected_suit(suit_ch);
    if (!s) return std::unexpected(CardParseError::BadSuit);
    return Card{static_cast<std::uint8_t>(*r | (*s << 4))};
}

// A card the parsers may give: rank 0-12, suit 0-3, bits 6-7 clear.
inline bool well_formed(Card c) { return (c.bits & 0x0F) <= 12 && (c.bits & 0xC0) == 0; }

}  // namespace kestavo::fuzz
