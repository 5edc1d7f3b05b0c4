// Deciding whether the current spot can be analysed, and noticing that it
// changed: the pre-check made before a keyboard, automatic, file, scenario or
// history start, and the signature auto-solve compares.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "app/spot.h"
#include "engine/locks.h"

namespace kestavo {

// The leaks switched on, in the order IP overfold, IP overcall, OOP overfold,
// OOP donk bet, each with its value x 100 and no decimals, joined with ", ":
// "IP overfold +20%, OOP donkbet +10%". Empty when none is present.
std::string active_exploit_labels(std::optional<double> ip_overfold, std::optional<double> ip_overcall,
                                  std::optional<double> oop_overfold, std::optional<double> oop_donkbet);

// The same for a profile's four leaks; empty without a profile.
std::string active_exploit_labels(const std::optional<ExploitProfile>& profile);

// The same for the spot's four toggles (a value only when its toggle is on).
std::string active_exploit_labels(const SpotSettings& spot);

// The leaks an analysis of the spot locks in: absent when no toggle is on,
// else each leak present exactly when its toggle is on, with its value. No
// node locks.
std::optional<ExploitProfile> spot_exploit_profile(const SpotSettings& spot);

// Twelve fields joined by "|": the mode's variant name, the texts board, oop,
// ip, pot, sizing, effective_stack, my_hand, to_call, both extra ranges as
// typed, then the active exploit labels.
std::string spot_signature(const SpotSettings& spot);

// The refusal of a solver spot whose pot, with both players all in, passes
// the engine's 32-bit chip amounts: "Pot et stack trop grands : pot + 2 ×
// stack effective = {} chips, au plus {}"; none when it fits.
std::optional<std::string> chip_limit_refusal(std::uint32_t pot, std::uint32_t effective_stack);

// False in Préflop. The effective stack must be a whole number of chips;
// the Assistant needs a hand, a blank board or one of 3 to 5 cards, the opponent's range,
// the pot and the bet to call; the solver modes a board of the mode's size,
// both ranges, a pot of at least 1 chip that stays within the chip limit with
// the stack, and the bet sizes (no more than its tree holds on the river).
// Extra ranges and card conflicts are left to the analysis itself.
bool spot_is_valid(const SpotSettings& spot);

}  // namespace kestavo
