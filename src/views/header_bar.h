// The first top panel: the logo, the seven mode tabs and the icon toolbar.
#pragma once

#include <array>
#include <string_view>

#include "app/app_state.h"

namespace kestavo {

struct ModeTab {
    Mode mode;
    std::string_view label;
    std::string_view tooltip;
};

// The tabs in screen order (not the modes' numbering).
extern const std::array<ModeTab, 7> kModeTabs;

void show_header_panel(AppState& app);
void show_header_bar(AppState& app);
void show_toolbar(AppState& app);

}  // namespace kestavo
