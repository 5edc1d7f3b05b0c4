#include "app/table_formats.h"

#include <algorithm>

namespace kestavo {

bool is_seat_of(Position position, TableFormat format) {
    const auto seats = table_format_seats(format);
    return std::find(seats.begin(), seats.end(), position) != seats.end();
}

std::size_t postflop_order_index(Position position, TableFormat format) {
    const auto seats = table_format_seats(format);
    const auto it = std::find(seats.begin(), seats.end(), position);
    if (it == seats.end()) return seats.size();
    if (position == Position::Sb) return 0;
    if (position == Position::Bb) return 1;
    // Every blind seated before this seat in the list has been moved to the
    // front; the others keep their place behind the two blinds.
    std::size_t before = 0;
    for (auto s = seats.begin(); s != it; ++s) {
        if (*s != Position::Sb && *s != Position::Bb) ++before;
    }
    return 2 + before;
}

}  // namespace kestavo
