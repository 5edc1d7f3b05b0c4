// The "❓  Aide — Kestavo" window: the fifteen section titles on the left,
// the chosen section's page on the right, and the live page of the solve
// cache with its counters and its clearing button.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

#include "app/app_state.h"
#include "app/window_results.h"

namespace kestavo {

void show_help_window(AppState& app, HelpReport& report);
void show_help_body(AppState& app, HelpReport& report);
// A click on a title writes its index into `clicked`.
void show_help_section_list(std::size_t current, std::optional<std::size_t>& clicked);
void show_help_section_page(std::size_t current, AppState& app);
void show_help_text(std::string_view body);

}  // namespace kestavo
