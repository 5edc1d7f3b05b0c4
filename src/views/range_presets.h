// The body of the settings window's presets section: built-in preflop charts
// loaded into the range fields, and the push range of a short stack.
#pragma once

#include <cstdint>
#include <span>

#include "app/spot.h"

namespace kestavo {

void show_range_presets(SpotSettings& spot, bool assistant);
// "OOP :" (or "Adv :" in Assistant), seat, chart kind and its "↓" load.
void show_oop_preset_row(SpotSettings& spot, std::span<const Position> seats, bool assistant);
// "IP  :", seat, chart kind and its "↓" load.
void show_ip_preset_row(SpotSettings& spot, std::span<const Position> seats);
// "💥 Push range {} ({}BB)", or the line saying there is none.
void show_push_range_loader(SpotSettings& spot, std::uint32_t stack_bb, bool assistant);

}  // namespace kestavo
