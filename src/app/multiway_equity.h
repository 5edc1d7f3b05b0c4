// The tournament configuration's multi-way equity estimate of the player's
// hand against the opponents still in after the preflop sequence.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "app/preflop_sequence.h"
#include "app/spot.h"
#include "engine/board.h"

namespace kestavo {

struct MultiwayEquity {
    double equity = 0;              // 0..1
    std::uint64_t valid_trials = 0;
    std::uint64_t opponents = 0;    // opponent ranges that took part
    friend bool operator==(const MultiwayEquity&, const MultiwayEquity&) = default;
};

inline constexpr std::uint64_t kMultiwaySamples = 8000;
inline constexpr std::uint64_t kMultiwaySeed = 0xBEEF;

// What the estimate depends on, as one text: the hand text as stored, "|",
// then "{position}:{action}," per opponent (AhKh|Bb:Call,Co:OpenRaise,), then
// "|" and the table size, whose charts give the opponents' ranges.
std::string multiway_equity_key(std::string_view hand_text, std::span<const Position> opponents,
                                std::span<const PreflopSequenceRow> rows, TableFormat format);

// The hand against each opponent's range for its sequence action (8000
// samples, seed 0xBEEF, no board). Opponents whose range is missing or does
// not read are left out; none when no range takes part or no trial counts.
std::optional<MultiwayEquity> estimate_multiway_equity(Hand hand, std::span<const Position> opponents,
                                                       std::span<const PreflopSequenceRow> rows, TableFormat format);

}  // namespace kestavo
