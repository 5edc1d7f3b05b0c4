/*
 * Loads the built-in preset and push/fold ranges into a spot's two range fields and builds the
 * French texts around them. The first side reads the OOP seat with the chosen chart tab, and the
 * second reads the IP seat with its own chart kind. Each loader leaves the field as it was and
 * returns false when the chart is missing. The assistant flag sends the first side's chart, or the
 * push range, into the IP field instead of the OOP one. The short-stack check uses the stack in
 * big blinds, truncated.
 */
#include "app/range_presets.h"

#include <fmt/format.h>

#include "app/blinds.h"
#include "app/pushfold_charts.h"
#include "core/number.h"

namespace kestavo {

std::optional<std::uint32_t> stack_in_big_blinds(std::string_view effective_stack, std::string_view blind_level) {
    const auto stack = parse_u32(effective_stack);
    const auto bb = parse_big_blind(blind_level);
    // A zero big blind gives none, so the division is never by zero.
    if (!stack || !bb || *bb == 0) return std::nullopt;
    return *stack / *bb;
}

std::optional<std::uint32_t> short_stack_bb(const SpotSettings& spot) {
    const auto bb = stack_in_big_blinds(spot.effective_stack, spot.tournament_blind_level);
    // Only stacks strictly below kShortStackBb count as short.
    if (!bb || *bb >= kShortStackBb) return std::nullopt;
    return bb;
}

std::optional<std::string_view> first_side_chart(const SpotSettings& spot) {
    return preset_range(spot.table_format, spot.oop_position, spot.preflop_chart_tab);
}

std::optional<std::string_view> second_side_chart(const SpotSettings& spot) {
    return preset_range(spot.table_format, spot.ip_position, spot.ip_chart_kind);
}

bool load_first_side(SpotSettings& spot, bool assistant) {
    const auto chart = first_side_chart(spot);
    if (!chart) return false;
    (assistant ? spot.ip : spot.oop) = std::string(*chart);
    return true;
}

bool load_second_side(SpotSettings& spot) {
    const auto chart = second_side_chart(spot);
    if (!chart) return false;
    spot.ip = std::string(*chart);
    return true;
}

void load_both_sides(SpotSettings& spot) {
    // Both loads run regardless of each other's result, so a missing chart on one side still loads
    // the other.
    load_first_side(spot, false);
    load_second_side(spot);
}

std::optional<std::string> first_side_warning(const SpotSettings& spot) {
    // No warning is given while the first side's chart exists.
    if (first_side_chart(spot)) return std::nullopt;
    return fmt::format("⚠ {} {} {} non défini", table_format_label(spot.table_format),
                       position_label(spot.oop_position), preset_chart_kind_label(spot.preflop_chart_tab));
}

std::string short_stack_line(std::uint32_t stack_bb) {
    return fmt::format("💥 Stack short ({} BB) — push/fold pertinent", stack_bb);
}

std::string push_range_button_label(Position position, std::uint32_t stack_bb) {
    return fmt::format("💥 Push range {} ({}BB)", position_label(position), stack_bb);
}

std::string no_push_range_text(Position position) {
    return fmt::format("(pas de push range tabulée pour {})", position_label(position));
}

bool load_push_range(SpotSettings& spot, std::uint32_t stack_bb, bool assistant) {
    // The jam chart is looked up for the OOP seat, whichever field receives it.
    const auto jam = pushfold_jam_range(stack_bb, spot.oop_position);
    if (!jam) return false;
    (assistant ? spot.ip : spot.oop) = std::string(*jam);
    return true;
}

}  // namespace kestavo
