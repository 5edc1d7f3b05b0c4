// Bet sizes typed as pot fractions: "0.33,0.75,1.5".
#pragma once

#include <cstddef>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/tree.h"

namespace kestavo {

// Comma-separated pot fractions, each trimmed, empty pieces skipped; a value
// within 1e-6 of one already kept is dropped; the typed order is kept. The
// list is never empty. Errors: "Sizing invalide : '{}' (ex : 0.75)", "Sizing
// doit être > 0 : '{}'" (the first failing piece decides), then "Renseigne au
// moins un sizing (ex : 0.75 ou 0.33,0.75,1.5)".
std::expected<std::vector<float>, std::string> parse_sizings(std::string_view text);

// The most sizes a River spot takes: its tree offers a check and one bet per
// size at its root, and no all-in of its own. The other modes bet the first
// size only, so their lists may be any length.
inline constexpr std::size_t kMaxRiverSizings = max_bet_sizes(/*all_in=*/false);

// The refusal of a River list longer than its tree holds: "Trop de sizings :
// {count} (au plus 63)", count being the sizes kept; none when it fits.
std::optional<std::string> river_sizings_refusal(std::size_t count);

}  // namespace kestavo
