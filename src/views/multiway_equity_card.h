// The "🎲  Mon équité multi-way" card of the tournament configuration: the
// player's hand against the ranges of the opponents still in.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "app/app_state.h"
#include "app/preflop_sequence.h"

namespace kestavo {

void show_multiway_equity(const PreflopOutcome& outcome, AppState& app);
void show_multiway_hand_row(Hand hand, PickerTarget& picker_target,
                            std::optional<std::vector<Card>>& picker_selection);
void show_multiway_equity_value(double equity, std::uint64_t opponents, std::uint64_t valid_trials);

}  // namespace kestavo
