// The range presets of the settings window: the built-in preflop charts
// copied into the range fields, per side (a seat and a chart kind), and the
// push/fold jam range offered when the effective stack is short.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "app/spot.h"

namespace kestavo {

// Below this many big blinds the push range is offered.
inline constexpr std::uint32_t kShortStackBb = 18;

// The effective stack in whole big blinds of the blind level (integer
// quotient); none when either does not read or the big blind is 0.
std::optional<std::uint32_t> stack_in_big_blinds(std::string_view effective_stack, std::string_view blind_level);

// The same, only when it is below 18 big blinds.
std::optional<std::uint32_t> short_stack_bb(const SpotSettings& spot);

// The first side's chart (format, oop_position, preflop_chart_tab) and the
// second side's (format, ip_position, ip_chart_kind); none without a cell.
std::optional<std::string_view> first_side_chart(const SpotSettings& spot);
std::optional<std::string_view> second_side_chart(const SpotSettings& spot);

// Each load replaces its range whole when the chart has a cell and leaves it
// otherwise; true when it wrote. The first side writes `oop`, or `ip` in
// Assistant, where the only side is the opponent's.
bool load_first_side(SpotSettings& spot, bool assistant);
bool load_second_side(SpotSettings& spot);
// "⟳ Charger OOP + IP d'un coup": both lookups, each side on its own.
void load_both_sides(SpotSettings& spot);

// "⚠ 6-max CO BB défense vs steal non défini" when the first side has no
// chart.
std::optional<std::string> first_side_warning(const SpotSettings& spot);

// "💥 Stack short ({} BB) — push/fold pertinent".
std::string short_stack_line(std::uint32_t stack_bb);
// "💥 Push range CO (15BB)".
std::string push_range_button_label(Position position, std::uint32_t stack_bb);
// "(pas de push range tabulée pour BB)".
std::string no_push_range_text(Position position);

// Loads the jam range of oop_position at `stack_bb` into `oop`, or `ip` in
// Assistant; false when there is none.
bool load_push_range(SpotSettings& spot, std::uint32_t stack_bb, bool assistant);

inline constexpr std::string_view kPresetsIntro = "Charge une range type selon la position et l'action préflop.";
inline constexpr std::string_view kPresetsIntroHover =
    "Types d'action :\n"
    "• Open-raise = première relance d'entrée de coup\n"
    "• 3bet = relance d'un open\n"
    "• Cold-call = suivre un open sans relancer\n"
    "• BB défense = la grosse blinde se défend face à un vol\n"
    "• 5bet = sur-relance d'un 4bet (jam value + bluffs blockers A)\n"
    "• Squeeze = 3bet quand plusieurs joueurs sont déjà entrés\n"
    "• Iso-raise = relancer seul pour isoler un limper";

}  // namespace kestavo
