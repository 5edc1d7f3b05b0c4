// The "🎲  Config tournoi" window: the tournament's structure (lockable into
// one summary line), the per-seat preflop sequence with its automatic
// amounts, the evaluated pot and stacks, Apply, and in the Assistant the
// multi-way equity card.
#pragma once

#include <optional>
#include <span>

#include "app/app_state.h"
#include "app/preflop_sequence.h"
#include "app/window_results.h"

namespace kestavo {

// The window's body: a scroll area holding show_tournament_config.
void show_tournament_config_window(AppState& app);
void show_tournament_config(AppState& app);

// Combo-box entries; a click writes only a different value.
void show_tournament_type_choices(TournamentType& edited);
void show_table_size_choices(TableFormat& edited);

void show_locked_config_summary(AppState& app);
void show_config_summary_line(const SpotSettings& spot);
void show_locked_config_buttons(AppState& app);

void show_sequence_outcome_info(const PreflopOutcome& outcome, std::uint32_t big_blind, SpotSettings& spot);
void show_outcome_money_tiles(const PreflopOutcome& outcome, std::uint32_t big_blind);
void show_outcome_player_tiles(const PreflopOutcome& outcome);
void show_villain_chooser(const PreflopOutcome& outcome, std::optional<Position>& preferred_villain);
void show_villain_choices(std::span<const Position> opponents, std::optional<Position> villain,
                          std::optional<Position>& preferred_villain);

}  // namespace kestavo
