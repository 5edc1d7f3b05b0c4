/*
 * Reads a comma-separated list of bet sizes and caps their number on the river. parse_sizings
 * skips blank pieces and refuses the first piece that is unreadable, not finite, or not above
 * zero. It drops near duplicates, keeping the first occurrence in typed order.
 */
#include "app/sizing.h"

#include <cmath>

#include <fmt/format.h>

#include "core/number.h"
#include "core/text.h"

namespace kestavo {

std::expected<std::vector<float>, std::string> parse_sizings(std::string_view text) {
    std::vector<float> sizes;
    for (std::string_view raw : split(text, U',')) {
        const std::string_view piece = trim(raw);
        if (piece.empty()) continue;
        // Only finite decimal numbers are sizes: "inf", "nan" or a value beyond
        // the float range would build a tree with no meaningful bet.
        const auto v = parse_f32(piece);
        if (!v || !std::isfinite(*v)) return std::unexpected(fmt::format("Sizing invalide : '{}' (ex : 0.75)", text_excerpt(piece)));
        if (*v <= 0.0f) return std::unexpected(fmt::format("Sizing doit être > 0 : '{}'", text_excerpt(piece)));
        // Sizes closer than 1e-6 count as equal, so "0.75,0.750" keeps a single 0.75.
        bool duplicate = false;
        for (float kept : sizes) {
            if (std::fabs(kept - *v) < 1e-6f) {
                duplicate = true;
                break;
            }
        }
        if (!duplicate) sizes.push_back(*v);
    }
    // Input made only of blanks and commas, such as " , ,", ends here instead of giving an empty
    // list.
    if (sizes.empty()) return std::unexpected(std::string("Renseigne au moins un sizing (ex : 0.75 ou 0.33,0.75,1.5)"));
    return sizes;
}

std::optional<std::string> river_sizings_refusal(std::size_t count) {
    // A count equal to kMaxRiverSizings is still accepted.
    if (count <= kMaxRiverSizings) return std::nullopt;
    return fmt::format("Trop de sizings : {} (au plus {})", count, kMaxRiverSizings);
}

}  // namespace kestavo
