// The "👥  Joueurs à la table" window: stacks and roles of every seat.
#pragma once

#include <cstddef>
#include <optional>

#include "app/app_state.h"
#include "app/window_results.h"

namespace kestavo {

// The body: edits the seats in place, reports "✓  Valider", closes on
// "Annuler" (the edits stay).
void show_seats_window(AppState& app, SeatsReport& report);

// Where the three columns start, in points from the row's left edge.
struct SeatColumns {
    float stack = 0;
    float role = 0;
};

void show_seats_header(const SeatColumns& columns);
// One seat; `new_hero` gets the row index when its role just became hero.
void show_seat_row(std::size_t index, Seat& seat, const SeatColumns& columns, std::optional<std::size_t>& new_hero);
// The role entries of an open combo box; true when the role changed.
bool show_seat_role_choices(SeatRole& role);
void show_seats_buttons(bool valid, AppState& app, SeatsReport& report);

}  // namespace kestavo
