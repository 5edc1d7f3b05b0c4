// The rows of the settings window's history section: each result of this
// run with a button that puts its spot back.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

#include "app/app_state.h"

namespace kestavo {

// Lists the entries, newest first; a click restores that entry's spot and
// analyses it when it is valid.
void show_history_panel(AppState& app);

// "[{}]" with the time, then "⟲ {}" with the label; a click stores `index`.
void show_history_row(std::string_view time_text, std::string_view button_text, std::size_t index,
                      std::optional<std::size_t>& clicked);

}  // namespace kestavo
