// Independent Chip Model (Malmuth-Harville): tournament chip stacks to prize
// equities. A player finishes first with probability equal to their share of
// the chips in play; the later places are awarded the same way among the
// players left.
#pragma once

#include <cstddef>
#include <span>
#include <vector>

namespace kestavo {

// Player sets are 32-bit masks.
inline constexpr std::size_t kIcmMaxPlayers = 32;

// Each player's expected prize, in the payouts' unit and player order.
// - A negative or NaN stack counts as 0.
// - Payouts list first place first; a shorter list pays 0 for the missing
//   places, entries past the player count are ignored.
// - When every player left holds no chips, the places left are split equally.
// - No stacks give an empty list; more than 32 players is a fault.
// The cost is exponential in the number of paid places (the last non-zero
// payout), not in the number of players: places that pay nothing are never
// expanded. With every place paid it is about 2^n * n^2 work and 2^n * n
// doubles of memory.
std::vector<double> icm_equities(std::span<const double> stacks, std::span<const double> payouts);

}  // namespace kestavo
