/*
 * Implements ordering, grid placement, printing, combo expansion and parsing for hand classes,
 * using the card helpers of board.h. Ranks run from 0 to 12 with 12 the highest, and the grid
 * places rank r at row or column 12 - r, so grid_class and grid_cell undo each other. Equality,
 * ordering and hashing all ignore low for a pair. This lets a pair read by parse_hand_class (low
 * 0) match the same pair from combo_class (low equal to high).
 */
#include "engine/class.h"

#include <algorithm>

#include <fmt/format.h>

#include "core/fault.h"
#include "core/text.h"
#include "engine/short_text.h"

namespace kestavo {

namespace {

// make_hand returns an optional. Callers pass only two distinct cards, and the message is shown if
// it ever comes back empty.
Hand combo_of(Card a, Card b, const char* message) {
    const auto hand = make_hand(a, b);
    KV_ASSERT(hand.has_value(), "{}", message);
    return *hand;
}

}  // namespace

// Kind and high must always match; low is compared only for Suited and Offsuit.
bool operator==(const HandClass& a, const HandClass& b) {
    if (a.kind != b.kind || a.high != b.high) return false;
    return a.kind == HandClassKind::Pair || a.low == b.low;
}

// Kinds compare by enum value, Pair < Suited < Offsuit, before high is looked at.
std::strong_ordering operator<=>(const HandClass& a, const HandClass& b) {
    if (const auto k = a.kind <=> b.kind; k != 0) return k;
    if (const auto h = a.high <=> b.high; h != 0) return h;
    if (a.kind == HandClassKind::Pair) return std::strong_ordering::equal;
    return a.low <=> b.low;
}

// Row 0, column 1 gives ranks 12 and 11 with the column greater, so Suited high 12 low 11. Row 1,
// column 0 gives Offsuit high 12 low 11.
HandClass grid_class(std::size_t row, std::size_t col) {
    KV_ASSERT(row < kGridSize && col < kGridSize, "case de grille hors plage : ({}, {})", row, col);
    const auto row_rank = static_cast<std::uint8_t>(12 - row);
    const auto col_rank = static_cast<std::uint8_t>(12 - col);
    if (row == col) return {HandClassKind::Pair, row_rank, row_rank};
    if (col > row) return {HandClassKind::Suited, row_rank, col_rank};
    return {HandClassKind::Offsuit, col_rank, row_rank};
}

// Suited goes to (row of high, column of low) and Offsuit to the transposed cell. The final return
// only serves a kind value outside the enumeration.
GridCell grid_cell(const HandClass& cls) {
    const std::size_t high = 12u - cls.high;
    const std::size_t low = 12u - cls.low;
    switch (cls.kind) {
        case HandClassKind::Pair: return {high, high};
        case HandClassKind::Suited: return {high, low};
        case HandClassKind::Offsuit: return {low, high};
    }
    return {high, high};
}

// The class at grid (r, c) lands at index r * 13 + c: (1, 0) is index 13.
std::array<HandClass, kClassCount> grid_classes() {
    std::array<HandClass, kClassCount> out{};
    for (std::size_t r = 0; r < kGridSize; ++r) {
        for (std::size_t c = 0; c < kGridSize; ++c) out[r * kGridSize + c] = grid_class(r, c);
    }
    return out;
}

std::string format_hand_class(const HandClass& cls) {
    const bool pair = cls.kind == HandClassKind::Pair;
    // low is checked only for non-pairs, since a parsed pair carries 0 there and never reads it.
    KV_ASSERT(cls.high <= 12 && (pair || cls.low <= 12), "rang hors plage : {} {}", cls.high, cls.low);
    std::string out(kRankTexts[cls.high]);
    if (pair) return out + out;
    out += kRankTexts[cls.low];
    out += cls.kind == HandClassKind::Suited ? 's' : 'o';
    return out;
}

// For a pair, a < b walks the 6 unordered suit pairs of one rank.
std::vector<Hand> class_combos(const HandClass& cls) {
    std::vector<Hand> out;
    if (cls.kind == HandClassKind::Pair) {
        out.reserve(6);
        for (unsigned a = 0; a < 4; ++a) {
            for (unsigned b = a + 1; b < 4; ++b) {
                out.push_back(combo_of(card_of(cls.high, a), card_of(cls.high, b),
                                       "rangs distincts impossibles ici, suits distinctes"));
            }
        }
        return out;
    }
    KV_ASSERT(cls.high != cls.low, "hi != lo");
    const bool suited = cls.kind == HandClassKind::Suited;
    out.reserve(suited ? 4 : 12);
    for (unsigned hs = 0; hs < 4; ++hs) {
        for (unsigned ls = 0; ls < 4; ++ls) {
            // Of the 16 suit pairs, this keeps the 4 equal ones for Suited and the 12 unequal ones
            // for Offsuit.
            if ((hs == ls) != suited) continue;
            out.push_back(combo_of(card_of(cls.high, hs), card_of(cls.low, ls), "hi != lo"));
        }
    }
    return out;
}

// No reordering is done, so the caller's first card sets high. Equal ranks give a pair whose low
// equals high.
HandClass combo_class(Hand h) {
    const auto high = static_cast<std::uint8_t>(card_rank(h.first));
    const auto low = static_cast<std::uint8_t>(card_rank(h.second));
    if (high == low) return {HandClassKind::Pair, high, low};
    if (card_suit(h.first) == card_suit(h.second)) return {HandClassKind::Suited, high, low};
    return {HandClassKind::Offsuit, high, low};
}

bool operator==(const HandClassParseError& a, const HandClassParseError& b) {
    if (a.kind != b.kind) return false;
    // ch is compared only for the two kinds that set it.
    return (a.kind != HandClassParseError::BadRank && a.kind != HandClassParseError::BadSuitedness) ||
           a.ch == b.ch;
}

std::string debug_string(const HandClassParseError& e) {
    switch (e.kind) {
        case HandClassParseError::BadLength: return "BadLength";
        case HandClassParseError::BadRank: return "BadRank(" + debug_char(e.ch) + ")";
        case HandClassParseError::BadSuitedness: return "BadSuitedness(" + debug_char(e.ch) + ")";
        case HandClassParseError::PairWithSuffix: return "PairWithSuffix";
        case HandClassParseError::MissingSuffix: return "MissingSuffix";
    }
    // Reached only by a kind value outside the enumeration.
    return "BadLength";
}

// Ranks are checked left to right, so the first bad one is reported. "AK" gives MissingSuffix,
// "AAs" gives PairWithSuffix, and "AKx" gives BadSuitedness('x').
std::expected<HandClass, HandClassParseError> parse_hand_class(std::string_view text) {
    const auto t = read_short_text<3>(text);
    if (!t.has(2) && !t.has(3)) return std::unexpected(HandClassParseError{HandClassParseError::BadLength});
    const auto& chars = t.chars;
    const std::size_t n = t.count;

    const auto r1 = rank_from_char(chars[0]);
    if (!r1) return std::unexpected(HandClassParseError{HandClassParseError::BadRank, chars[0]});
    const auto r2 = rank_from_char(chars[1]);
    if (!r2) return std::unexpected(HandClassParseError{HandClassParseError::BadRank, chars[1]});

    const auto high = static_cast<std::uint8_t>(std::max(*r1, *r2));
    const auto low = static_cast<std::uint8_t>(std::min(*r1, *r2));
    if (n == 2) {
        if (high != low) return std::unexpected(HandClassParseError{HandClassParseError::MissingSuffix});
        return HandClass{HandClassKind::Pair, high, 0};
    }
    if (high == low) return std::unexpected(HandClassParseError{HandClassParseError::PairWithSuffix});
    switch (chars[2]) {
        case U's': case U'S': return HandClass{HandClassKind::Suited, high, low};
        case U'o': case U'O': return HandClass{HandClassKind::Offsuit, high, low};
        default: return std::unexpected(HandClassParseError{HandClassParseError::BadSuitedness, chars[2]});
    }
}

}  // namespace kestavo

// Each value is mixed in by an xor, a multiply and a shifted xor. low is skipped for pairs so that
// pairs differing only in low, which are equal, also hash alike.
std::size_t std::hash<kestavo::HandClass>::operator()(const kestavo::HandClass& c) const noexcept {
    std::uint64_t h = 0xcbf29ce484222325ull;
    auto feed = [&h](std::uint64_t v) {
        h ^= v;
        h *= 0x100000001b3ull;
        h ^= h >> 29;
    };
    feed(static_cast<std::uint64_t>(c.kind));
    feed(c.high);
    if (c.kind != kestavo::HandClassKind::Pair) feed(c.low);
    return h;
}
