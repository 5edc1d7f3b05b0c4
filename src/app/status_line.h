// The one-line status message of the application and the colours it is
// written in.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace kestavo {

struct Rgba {
    std::uint8_t r = 0, g = 0, b = 0, a = 255;
    friend constexpr bool operator==(Rgba, Rgba) = default;
};

inline constexpr Rgba kStatusErrorColour{255, 128, 128, 255};    // failures
inline constexpr Rgba kStatusOkColour{144, 238, 144, 255};       // successes
inline constexpr Rgba kStatusRestoreColour{34, 211, 187, 255};   // a history entry restored
inline constexpr Rgba kStatusIcmColour{202, 56, 64, 255};        // the ICM calculator's messages
inline constexpr Rgba kStatusTournamentColour{46, 178, 94, 255}; // the tournament configuration's

struct StatusLine {
    std::optional<std::string> text;  // none: nothing shown
    Rgba colour{};
    friend bool operator==(const StatusLine&, const StatusLine&) = default;
};

}  // namespace kestavo
