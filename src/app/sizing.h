// Bet sizes typed as pot fractions: "0.33,0.75,1.5".
#pragma once

#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "engine/tree.h"

namespace kestavo {

// The most sizes a spot takes: an analysis's river tree offers a check and one
// bet per size at its root, and no all-in of its own.
inline constexpr std::size_t kMaxSizings = max_bet_sizes(/*all_in=*/false);

// Comma-separated pot fractions, each trimmed, empty pieces skipped; a value
// within 1e-6 of one already kept is dropped; the typed order is kept. The
// list is never empty and holds at most kMaxSizings sizes. Errors: "Sizing
// invalide : '{}' (ex : 0.75)", "Sizing doit être > 0 : '{}'" (the first
// failing piece decides), then "Renseigne au moins un sizing (ex : 0.75 ou
// 0.33,0.75,1.5)" or "Trop de sizings : {kept} (au plus {kMaxSizings})".
std::expected<std::vector<float>, std::string> parse_sizings(std::string_view text);

}  // namespace kestavo
