// The interface palette's colours that the results logic hands to its views
// (cell fills, tile values, chips, verdicts). The drawing layer's palette
// holds the same values; its views check at compile time that they agree.
#pragma once

#include "app/status_line.h"

namespace kestavo::result_colours {

inline constexpr Rgba card_fill{22, 26, 38, 255};
inline constexpr Rgba text_bright{232, 236, 245, 255};
inline constexpr Rgba text_muted{158, 166, 184, 255};
inline constexpr Rgba text_dim{96, 104, 124, 255};
inline constexpr Rgba accent_teal{34, 211, 187, 255};
inline constexpr Rgba highlight_teal{64, 240, 214, 255};
inline constexpr Rgba good_green{46, 178, 94, 255};
inline constexpr Rgba bad_red{202, 56, 64, 255};
inline constexpr Rgba amber{214, 164, 64, 255};
inline constexpr Rgba status_ok{144, 238, 144, 255};
inline constexpr Rgba status_error{255, 128, 128, 255};
// Colours of the results views that are not in the shared palette.
inline constexpr Rgba purple{176, 78, 196, 255};
inline constexpr Rgba blue{62, 142, 214, 255};
inline constexpr Rgba ink{10, 12, 18, 255};  // dark text on bright fills

}  // namespace kestavo::result_colours
