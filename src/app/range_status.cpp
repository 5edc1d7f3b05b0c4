/*
 * Turns a range field's text into its status line. Blank text and text the range reader refuses
 * both get a warning in the problem red. Anything else gets its combo count and its share of all
 * combos, coloured by how many combos it holds.
 */
#include "app/range_status.h"

#include <fmt/format.h>

#include "core/number.h"
#include "core/text.h"
#include "engine/range.h"

namespace kestavo {

RangeStatus range_status(std::string_view text) {
    constexpr Rgba kProblem{220, 90, 90, 255};
    if (trim(text).empty()) return {"⚠ vide", kProblem};
    const auto weights = parse_range(text);
    if (!weights) return {fmt::format("⚠ {}", debug_string(weights.error())), kProblem};
    std::size_t combos = 0;
    double sum = 0;
    for (float w : *weights) {
        if (w > 0.0f) ++combos;
        sum += w;
    }
    // The share adds up the weights rather than counting combos. "AKo:0.5" counts as 12 combos but
    // adds only 6 to the sum.
    const double share = sum / static_cast<double>(kComboCount) * 100.0;
    // The bands are 0–50 green, 51–200 blue, 201–400 yellow and 401 or more orange. So 200 combos
    // shows blue and 201 shows yellow.
    const Rgba colour = combos < 51    ? Rgba{120, 200, 120, 255}
                        : combos < 201 ? Rgba{100, 170, 230, 255}
                        : combos < 401 ? Rgba{220, 200, 90, 255}
                                       : Rgba{220, 140, 70, 255};
    return {fmt::format("{} combos · {}%", combos, format_fixed(share, 1)), colour};
}

}  // namespace kestavo
