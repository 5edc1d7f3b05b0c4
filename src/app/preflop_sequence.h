// A preflop action sequence turned into what a postflop spot needs: the pot
// at the flop, the effective stack between the hero and the opponent chosen
// for the analysis, the dead money, who is still in, and French warnings.
// Also the range a seat plays after its preflop action.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/spot.h"
#include "engine/charts.h"

namespace kestavo {

struct PreflopOutcome {
    std::vector<Position> opponents;  // still in, the hero excluded, seat order
    std::vector<std::string> warnings;
    std::size_t players_at_flop = 0;  // seats of the format that did not fold
    std::uint32_t pot = 0;
    std::uint32_t effective_stack = 0;
    std::uint32_t dead_money = 0;
    std::optional<Position> hero;
    std::optional<Position> villain;
    friend bool operator==(const PreflopOutcome&, const PreflopOutcome&) = default;
};

// Never fails: problems come back as warnings. The first row marked hero
// wins; a seat without a row is still in; SB and BB start with their blinds.
// An amount is read exactly as typed as a 32-bit float; text that does not
// read, a value not above 0 or one that is not finite changes no money.
// Chips are truncated and saturate at 0 and 4294967295.
PreflopOutcome evaluate_preflop_sequence(std::span<const PreflopSequenceRow> rows, std::uint32_t starting_stack,
                                         std::uint32_t big_blind, TableFormat format,
                                         std::optional<Position> preferred_villain);

// The hero is set but no longer in the hand (folded, or not seated at the
// table): nothing postflop can be applied for it.
bool hero_out_of_hand(const PreflopOutcome& outcome);

// The range text a seat plays after its action; none for Fold. Seats
// without a chart cell get a wide default range.
std::optional<std::string> range_for_preflop_action(TableFormat format, Position position, PreflopAction action);

// The action a seat takes in the sequence: its first row's, Call without one.
PreflopAction action_of_seat(std::span<const PreflopSequenceRow> rows, Position position);

inline constexpr std::size_t kPreflopActionCount = 6;
inline constexpr std::array<PreflopAction, kPreflopActionCount> kPreflopActions = {
    PreflopAction::OpenRaise, PreflopAction::ThreeBet, PreflopAction::FourBet,
    PreflopAction::FiveBetAllIn, PreflopAction::Call, PreflopAction::Fold};

// "Open-raise", "3bet", "4bet", "5bet all-in", "Call", "Fold". A value outside
// the enumeration faults.
std::string_view preflop_action_label(PreflopAction action);
// "OpenRaise" … "Fold", and "Utg" … "Bb", "SixMax" … "NineMax": the names of
// the values as the equity card's key writes them.
std::string_view preflop_action_variant_name(PreflopAction action);
std::string_view position_variant_name(Position position);
std::string_view table_format_variant_name(TableFormat format);

}  // namespace kestavo
