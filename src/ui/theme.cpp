#include "ui/theme.h"

#include <imgui.h>

namespace kestavo {

void install_theme(float content_scale) {
    ImGuiStyle style;
    ImGui::StyleColorsDark(&style);
    style.ScaleAllSizes(content_scale);
    ImGui::GetStyle() = style;
}

}  // namespace kestavo
