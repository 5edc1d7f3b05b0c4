// Wrapped text inside a framed group: it wraps short of the frame's right
// margin, so the frame never reaches past the window's edge.
#pragma once

#include <string_view>

#include <imgui.h>

#include "ui/emoji.h"
#include "ui/widgets.h"

namespace kestavo {

inline void text_wrapped_inset(std::string_view s, float pt, Rgba colour, float right_inset_pt) {
    text_wrapped(s, pt, colour, ImGui::GetContentRegionMax().x - px(right_inset_pt));
}

}  // namespace kestavo
