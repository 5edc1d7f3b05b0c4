// Who acts first after the flop: the blinds, then the other seats in seat
// order, the button last. The smaller index is out of position.
#pragma once

#include <cstddef>

#include "engine/charts.h"

namespace kestavo {

// The position's place in the format's postflop acting order: SB 0, BB 1,
// then the format's other seats in seat order. A position that does not sit
// at the table sorts after every seat.
std::size_t postflop_order_index(Position position, TableFormat format);

// The position sits at a table of the format.
bool is_seat_of(Position position, TableFormat format);

}  // namespace kestavo
