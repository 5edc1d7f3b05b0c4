// The 169 starting-hand classes: their names, their place in the 13 x 13 grid,
// their combos, and the reader of class names (AA, AKs, KQo).
#pragma once

#include <array>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "engine/board.h"

namespace kestavo {

enum class HandClassKind : std::uint8_t { Pair = 0, Suited = 1, Offsuit = 2 };

// For Suited and Offsuit, high > low. For a Pair only `high` counts: the class
// reader stores 0 in `low`, combo_class the rank again, and both are the same
// class for equality and hashing.
struct HandClass {
    HandClassKind kind = HandClassKind::Pair;
    std::uint8_t high = 0;
    std::uint8_t low = 0;
};

bool operator==(const HandClass& a, const HandClass& b);
// By kind, then high, then low (not for pairs): consistent with ==, so that a
// class can also key an ordered set or map.
std::strong_ordering operator<=>(const HandClass& a, const HandClass& b);

inline constexpr std::size_t kClassCount = 169;
inline constexpr std::size_t kGridSize = 13;

// The grid: rows and columns run A (0) down to 2 (12). The diagonal holds the
// pairs, above it (column > row) the suited classes with the row's rank high,
// below it the offsuit classes with the column's rank high: AKs is row A,
// column K and AKo is row K, column A.
HandClass grid_class(std::size_t row, std::size_t col);

struct GridCell {
    std::size_t row = 0;
    std::size_t col = 0;
    friend bool operator==(const GridCell&, const GridCell&) = default;
};
GridCell grid_cell(const HandClass& cls);

// The 169 classes in grid order, row by row.
std::array<HandClass, kClassCount> grid_classes();

// "QQ", "AKs", "AKo".
std::string format_hand_class(const HandClass& cls);

// Pair: (c,d) (c,h) (c,s) (d,h) (d,s) (h,s); Suited: c, d, h, s; Offsuit: high
// card's suit outer, low card's inner, equal suits skipped. Each combo has the
// higher card index first. Faults ("hi != lo") on a Suited or Offsuit class
// whose ranks are equal.
std::vector<Hand> class_combos(const HandClass& cls);

// The class of a hand whose first card is the higher one.
HandClass combo_class(Hand h);

// ---- The class reader ----------------------------------------------------------

struct HandClassParseError {
    enum Kind : std::uint8_t { BadLength, BadRank, BadSuitedness, PairWithSuffix, MissingSuffix };
    Kind kind = BadLength;
    char32_t ch = 0;  // BadRank, BadSuitedness: the offending character
    friend bool operator==(const HandClassParseError& a, const HandClassParseError& b);
};

// "BadRank('X')", "BadSuitedness('x')", "MissingSuffix".
std::string debug_string(const HandClassParseError& e);

// A class name of 2 or 3 characters: two ranks (either letter case), then for
// different ranks a suffix s/S or o/O. The higher rank becomes `high` (KAs
// reads as AKs); a pair gets low 0.
std::expected<HandClass, HandClassParseError> parse_hand_class(std::string_view text);

}  // namespace kestavo

// Feeds the kind, then high, then low unless the class is a pair.
template <>
struct std::hash<kestavo::HandClass> {
    std::size_t operator()(const kestavo::HandClass& c) const noexcept;
};
