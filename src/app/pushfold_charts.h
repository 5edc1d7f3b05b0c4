// The built-in push/fold jam charts: which hands to shove all-in preflop from a
// seat with a short stack. The preflop chart view, the range presets and the
// training drills all read the same table.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "engine/charts.h"

namespace kestavo {

// From this many big blinds on there is no jam chart.
inline constexpr std::uint32_t kPushFoldMaxStackBb = 17;

// The jam range of a seat at a stack in big blinds, by band: 0-6, 7-9,
// 10-11, 12-13, 14-17. None from 18 big blinds on, for BB, and for the seats
// the table leaves empty (only UTG, CO, BTN and SB have charts). The texts
// separate their tokens with ", " and parse as ranges.
std::optional<std::string_view> pushfold_jam_range(std::uint32_t stack_bb, Position position);

}  // namespace kestavo
