/*
 * Draws one row per history entry, each a time stamp and a restore button, and handles at most one
 * click per frame once every row is drawn: the clicked entry's spot is restored and, when that
 * succeeds, an analysis job starts.
 */
#include "views/history_panel.h"

#include <imgui.h>

#include "app/analysis_job.h"
#include "app/history.h"
#include "ui/widgets.h"

namespace kestavo {

void show_history_row(std::string_view time_text, std::string_view button_text, std::size_t index,
                      std::optional<std::size_t>& clicked) {
    ImGui::PushID(static_cast<int>(index));
    ImGui::AlignTextToFramePadding();
    text_small(time_text, kHistoryTimeColour);
    ImGui::SameLine();
    if (plain_button(button_text)) clicked = index;
    tooltip_on_hover(kHistoryRowHover);
    ImGui::PopID();
}

void show_history_panel(AppState& app) {
    std::optional<std::size_t> clicked;
    for (const HistoryRow& row : history_rows(app.history)) {
        show_history_row(row.time_text, row.button_text, row.index, clicked);
    }
    // Acting only after the loop means the history is never changed while its rows are still being
    // drawn; start_analysis_job runs only when restore_history_entry returns true.
    if (clicked && restore_history_entry(app.history, *clicked, app.spot, app.status_line)) start_analysis_job(app);
}

}  // namespace kestavo
