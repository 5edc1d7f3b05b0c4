// Bet sizes typed as pot fractions: "0.33,0.75,1.5".
#pragma once

#include <expected>
#include <string>
#include <string_view>
#include <vector>

namespace kestavo {

// Comma-separated pot fractions, each trimmed, empty pieces skipped; a value
// within 1e-6 of one already kept is dropped; the typed order is kept. The
// list is never empty. Errors: "Sizing invalide : '{}' (ex : 0.75)",
// "Sizing doit être > 0 : '{}'", "Renseigne au moins un sizing (ex : 0.75 ou
// 0.33,0.75,1.5)"; the first failing piece decides.
std::expected<std::vector<float>, std::string> parse_sizings(std::string_view text);

}  // namespace kestavo
