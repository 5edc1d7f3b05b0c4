// The colours every view shares, and their ImGui forms.
#pragma once

#include <imgui.h>

#include "app/status_line.h"

namespace kestavo {

// Shared colours as compile-time Rgba constants with channels 0 to 255: dark fills for header,
// bars and cards, greys for text from bright to dim, teal accents, and green, red, amber and
// orange.
struct UiPalette {
    static constexpr Rgba header_fill{10, 12, 18, 255};
    static constexpr Rgba bar_fill{16, 19, 28, 255};
    static constexpr Rgba card_fill{22, 26, 38, 255};
    static constexpr Rgba card_stroke{40, 46, 64, 255};
    static constexpr Rgba chip_fill{32, 38, 54, 255};
    static constexpr Rgba text_bright{232, 236, 245, 255};
    static constexpr Rgba text_muted{158, 166, 184, 255};
    static constexpr Rgba text_dim{96, 104, 124, 255};
    static constexpr Rgba accent_teal{34, 211, 187, 255};
    static constexpr Rgba highlight_teal{64, 240, 214, 255};
    static constexpr Rgba action_fill{22, 132, 117, 255};
    static constexpr Rgba good_green{46, 178, 94, 255};
    static constexpr Rgba bad_red{202, 56, 64, 255};
    static constexpr Rgba amber{214, 164, 64, 255};
    static constexpr Rgba status_ok{144, 238, 144, 255};
    static constexpr Rgba status_error{255, 128, 128, 255};
    static constexpr Rgba warn_orange{220, 140, 30, 255};
};

// Builds an Rgba whose alpha defaults to opaque 255.
inline constexpr Rgba rgb(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a = 255) {
    return Rgba{r, g, b, a};
}

// Packs the channels into ImGui's 32-bit colour with IM_COL32, as draw lists take it.
inline ImU32 im_col(Rgba c) { return IM_COL32(c.r, c.g, c.b, c.a); }
// Scales each channel to 0..1 for ImGui style colours; e.g. accent_teal's 211 becomes about 0.827.
inline ImVec4 im_vec4(Rgba c) {
    return ImVec4(static_cast<float>(c.r) / 255.0f, static_cast<float>(c.g) / 255.0f, static_cast<float>(c.b) / 255.0f,
                  static_cast<float>(c.a) / 255.0f);
}

}  // namespace kestavo
