// The seats of a table: who sits where, with which stack, and who is still in
// the hand. The seat order of each table size comes from the preflop charts'
// table (table_format_seats), so the seats window, the charts and the preflop
// sequence always agree on it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "app/status_line.h"
#include "engine/charts.h"

namespace kestavo {

enum class SeatRole : std::uint8_t { Hero = 0, ActiveOpponent = 1, Folded = 2 };

inline constexpr std::size_t kSeatRoleCount = 3;
inline constexpr std::array<std::string_view, kSeatRoleCount> kSeatRoleLabels = {
    "Moi (hero)", "Adversaire actif", "Couché / inactif"};

// A value outside the enumeration faults.
std::string_view seat_role_label(SeatRole role);
// (100,200,255) for the hero, (255,180,80) for an active opponent,
// (120,120,120) for a folded seat.
Rgba seat_role_colour(SeatRole role);

struct Seat {
    std::string stack;  // chips, as typed
    SeatRole role = SeatRole::Folded;
    Position position = Position::Utg;
    friend bool operator==(const Seat&, const Seat&) = default;
};

// One seat per position of the format, in seat order, each with its own copy
// of the stack text: BTN is the hero, BB the active opponent, everyone else
// has folded.
std::vector<Seat> build_seats(TableFormat format, std::string_view stack);

// The stacks of the active opponents, in list order, or the first that does
// not read: "Stack {} invalide : {}" with the seat's position and the number
// reader's text. Folded seats and the hero are not read.
std::expected<std::vector<std::uint32_t>, std::string> parse_opponent_stacks(const std::vector<Seat>& seats);

// min(hero's stack, largest active opponent's stack), or the first problem:
// "Aucun siège marqué 'Moi (hero)'", "Stack hero invalide : {}", an
// opponent's stack that does not read, "Aucun adversaire actif dans le coup".
// The hero is the first seat marked so.
std::expected<std::uint32_t, std::string> effective_stack_from_seats(const std::vector<Seat>& seats);

// ---- The seats window ----

// The seat's position label padded with blanks to six characters: "BTN   ".
std::string seat_row_label(Position position);

// One hero at the table: the seat just marked hero keeps it, every other
// seat marked hero folds.
void keep_single_hero(std::vector<Seat>& seats, std::size_t new_hero);

// The window's live line: "🎯 effective_stack calculé : {} chips = min(hero,
// max adversaire actif)" in the success colour, or "⚠ {}" with the problem
// in orange; `valid` enables Valider.
struct SeatsLiveLine {
    std::string text;
    Rgba colour;
    bool valid = false;
    friend bool operator==(const SeatsLiveLine&, const SeatsLiveLine&) = default;
};
SeatsLiveLine seats_live_line(const std::vector<Seat>& seats);

}  // namespace kestavo
