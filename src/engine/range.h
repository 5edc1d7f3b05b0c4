// Ranges: 1326 combo weights, the range notation that writes them (AA, AKs,
// A2s+, AhKs, AKo:0.5), and the combo lists that the solver and the equity
// code consume.
#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/board.h"
#include "engine/class.h"
#include "engine/evaluator.h"

namespace kestavo {

// Indexed by ComboIndex; 0 = absent, 1 = fully present.
using RangeWeights = std::array<float, kComboCount>;

struct RangeParseError {
    enum Kind : std::uint8_t {
        EmptyToken,
        BadToken,
        BadClass,
        BadHand,
        BadCard,  // never produced by parse_range
        BadWeight,
        WeightOutOfRange,
        PlusOnCombo,
    };
    Kind kind = EmptyToken;
    std::string text{};                // BadToken: the body; BadWeight: the text after ':'
    HandClassParseError class_error{}; // BadClass
    HandParseError hand_error{};       // BadHand
    CardParseError card_error{};       // BadCard
    float weight = 0;                  // WeightOutOfRange
    friend bool operator==(const RangeParseError& a, const RangeParseError& b);
};

// "EmptyToken", "BadToken(\"AKQ2o\")", "BadClass(BadRank('X'))",
// "BadHand(BadCard(BadSuit))", "WeightOutOfRange(1.5)", "PlusOnCombo". A
// quoted token is cut to an excerpt (text_excerpt).
std::string debug_string(const RangeParseError& e);

// Comma-separated tokens, each trimmed (empty ones skipped): a class (AA, AKs,
// KQo), an exact hand (AhKs), either optionally followed by '+' (classes only)
// and by ':' and a weight in 0-1. Later tokens override earlier ones. The first
// error ends the parse.
std::expected<RangeWeights, RangeParseError> parse_range(std::string_view text);

// Every combo of a class mapped to a weight above 0 gets that weight.
RangeWeights class_weights_to_range(const std::unordered_map<HandClass, double>& weights);

struct SolverCombo {
    ComboIndex combo = 0;
    std::uint64_t mask = 0;  // the two cards' bits
    double weight = 0;
    HandValue value = 0;     // on a five-card board; 0 on shorter boards
};

struct EquityCombo {
    std::uint64_t mask = 0;
    HandValue value = 0;
    float weight = 0;
};

// The combos with weight above 0 and no card in `dead`, by ascending index.
std::vector<SolverCombo> collect_solver_combos(const Board& board, const RangeWeights& weights,
                                               std::uint64_t dead);
// The same on a five-card board (the evaluator faults otherwise).
std::vector<EquityCombo> collect_equity_combos(const Board& board, const RangeWeights& weights,
                                               std::uint64_t dead);

}  // namespace kestavo
