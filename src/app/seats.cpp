#include "app/seats.h"

#include "core/fault.h"

namespace kestavo {

std::string_view seat_role_label(SeatRole role) {
    const auto i = static_cast<std::size_t>(role);
    KV_ASSERT(i < kSeatRoleCount, "rôle de siège hors plage : {}", i);
    return kSeatRoleLabels[i];
}

std::vector<Seat> build_seats(TableFormat format, std::string_view stack) {
    std::vector<Seat> seats;
    const auto positions = table_format_seats(format);
    seats.reserve(positions.size());
    for (Position p : positions) {
        const SeatRole role = p == Position::Btn  ? SeatRole::Hero
                              : p == Position::Bb ? SeatRole::ActiveOpponent
                                                  : SeatRole::Folded;
        seats.push_back(Seat{std::string(stack), role, p});
    }
    return seats;
}

}  // namespace kestavo
