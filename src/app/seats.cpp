/*
 * Builds and reads the seats of a table. build_seats lays out a default hand from a table format.
 * parse_opponent_stacks and effective_stack_from_seats turn the typed stacks of the hero and the
 * active opponents into one effective stack. The window helpers keep a single hero and show the
 * live line, whose validity comes straight from effective_stack_from_seats.
 */
#include "app/seats.h"

#include <algorithm>

#include <fmt/format.h>

#include "core/fault.h"
#include "core/number.h"

namespace kestavo {

std::string_view seat_role_label(SeatRole role) {
    const auto i = static_cast<std::size_t>(role);
    // The index is checked before it touches the label array.
    KV_ASSERT(i < kSeatRoleCount, "rôle de siège hors plage : {}", i);
    return kSeatRoleLabels[i];
}

Rgba seat_role_colour(SeatRole role) {
    switch (role) {
        case SeatRole::Hero: return Rgba{100, 200, 255, 255};
        case SeatRole::ActiveOpponent: return Rgba{255, 180, 80, 255};
        case SeatRole::Folded: return Rgba{120, 120, 120, 255};
    }
    // Reached only for a value outside the three roles handled above.
    fault(fmt::format("rôle de siège hors plage : {}", static_cast<unsigned>(role)));
}

std::vector<Seat> build_seats(TableFormat format, std::string_view stack) {
    std::vector<Seat> seats;
    const auto positions = table_format_seats(format);
    seats.reserve(positions.size());
    for (Position p : positions) {
        // The defaults make BTN the hero and BB the only active opponent, so a fresh table already
        // yields an effective stack.
        const SeatRole role = p == Position::Btn  ? SeatRole::Hero
                              : p == Position::Bb ? SeatRole::ActiveOpponent
                                                  : SeatRole::Folded;
        seats.push_back(Seat{std::string(stack), role, p});
    }
    return seats;
}

std::expected<std::vector<std::uint32_t>, std::string> parse_opponent_stacks(const std::vector<Seat>& seats) {
    std::vector<std::uint32_t> stacks;
    for (const Seat& seat : seats) {
        // Only active opponents are parsed; a bad stack on a folded seat or the hero never raises
        // this error.
        if (seat.role != SeatRole::ActiveOpponent) continue;
        const auto v = parse_u32(seat.stack);
        if (!v) {
            return std::unexpected(
                fmt::format("Stack {} invalide : {}", position_label(seat.position), int_parse_error_text(v.error())));
        }
        stacks.push_back(*v);
    }
    return stacks;
}

std::expected<std::uint32_t, std::string> effective_stack_from_seats(const std::vector<Seat>& seats) {
    // Only the first seat marked hero is used; the checks then run in this order: hero missing,
    // hero stack, opponents' stacks, no opponent.
    const auto hero = std::find_if(seats.begin(), seats.end(), [](const Seat& s) { return s.role == SeatRole::Hero; });
    if (hero == seats.end()) return std::unexpected(std::string("Aucun siège marqué 'Moi (hero)'"));
    const auto hero_stack = parse_u32(hero->stack);
    if (!hero_stack) {
        return std::unexpected(fmt::format("Stack hero invalide : {}", int_parse_error_text(hero_stack.error())));
    }
    const auto opponents = parse_opponent_stacks(seats);
    if (!opponents) return std::unexpected(opponents.error());
    if (opponents->empty()) return std::unexpected(std::string("Aucun adversaire actif dans le coup"));
    // The hero with 100 against opponents with 80 and 150 gives min(100, 150) = 100.
    return std::min(*hero_stack, *std::max_element(opponents->begin(), opponents->end()));
}

// The label is left-aligned and padded to width 6, so rows line up in a monospace column.
std::string seat_row_label(Position position) { return fmt::format("{:<6}", position_label(position)); }

// The new hero's own role is not set here; every other seat marked hero is folded. An index past
// the end folds every hero.
void keep_single_hero(std::vector<Seat>& seats, std::size_t new_hero) {
    for (std::size_t i = 0; i < seats.size(); ++i) {
        if (i != new_hero && seats[i].role == SeatRole::Hero) seats[i].role = SeatRole::Folded;
    }
}

SeatsLiveLine seats_live_line(const std::vector<Seat>& seats) {
    const auto stack = effective_stack_from_seats(seats);
    // `valid` false disables Valider whenever the effective stack cannot be worked out.
    if (!stack) return SeatsLiveLine{fmt::format("⚠ {}", stack.error()), Rgba{220, 140, 30, 255}, false};
    return SeatsLiveLine{fmt::format("🎯 effective_stack calculé : {} chips = min(hero, max adversaire actif)", *stack),
                         kStatusOkColour, true};
}

}  // namespace kestavo
