/*
 * Builds a lookup key for the multi-way estimate and computes that estimate against ranges drawn
 * from each opponent's preflop action. Both functions get an opponent's action through
 * action_of_seat, so a seat with no row counts as a caller in the key and in the estimate. An
 * opponent whose range is missing or does not parse still appears in the key but adds no range to
 * the sampling.
 */
#include "app/multiway_equity.h"

#include <iterator>
#include <vector>

#include <fmt/format.h>

#include "engine/equity.h"
#include "engine/range.h"

namespace kestavo {

std::string multiway_equity_key(std::string_view hand_text, std::span<const Position> opponents,
                                std::span<const PreflopSequenceRow> rows, TableFormat format) {
    std::string key(hand_text);
    key += '|';
    // The trailing comma after each pair keeps the list unambiguous; an empty opponent span gives
    // "hand||format".
    for (Position p : opponents) {
        fmt::format_to(std::back_inserter(key), "{}:{},", position_variant_name(p),
                       preflop_action_variant_name(action_of_seat(rows, p)));
    }
    key += '|';
    key += table_format_variant_name(format);
    return key;
}

std::optional<MultiwayEquity> estimate_multiway_equity(Hand hand, std::span<const Position> opponents,
                                                       std::span<const PreflopSequenceRow> rows, TableFormat format) {
    std::vector<RangeWeights> ranges;
    for (Position p : opponents) {
        const auto text = range_for_preflop_action(format, p, action_of_seat(rows, p));
        // A Fold has no range, and a missing or unreadable range is skipped, not treated as a
        // failure.
        if (!text) continue;
        auto weights = parse_range(*text);
        if (!weights) continue;
        ranges.push_back(*weights);
    }
    if (ranges.empty()) return std::nullopt;
    // The empty first argument is the board, so sampling starts preflop with a fixed sample count
    // and seed.
    const MonteCarloEquity mc = monte_carlo_equity({}, hand, ranges, kMultiwaySamples, kMultiwaySeed);
    if (mc.valid == 0) return std::nullopt;
    // The count is of the ranges that took part, which can be fewer than the opponents passed in.
    return MultiwayEquity{mc.equity, mc.valid, ranges.size()};
}

}  // namespace kestavo
