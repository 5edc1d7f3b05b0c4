// The tournament configuration's multi-way equity estimate of the player's
// hand against the opponents still in after the preflop sequence.
#pragma once

#include <cstdint>

namespace kestavo {

struct MultiwayEquity {
    double equity = 0;              // 0..1
    std::uint64_t valid_trials = 0;
    std::uint64_t opponents = 0;    // opponent ranges that took part
    friend bool operator==(const MultiwayEquity&, const MultiwayEquity&) = default;
};

}  // namespace kestavo
