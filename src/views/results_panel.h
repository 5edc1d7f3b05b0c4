// The central panel: the results of the last analysis (the Assistant's
// verdict card or the solver's matrices with their class detail), a progress
// row while the first one runs, what went wrong, or the preflop charts in the
// Préflop mode. The solver view's export button writes two heat maps and a
// CSV table.
#pragma once

#include <string_view>

#include "app/analysis_report.h"
#include "app/app_state.h"
#include "app/results_export.h"

namespace kestavo {

void show_central_scroll_area(AppState& app);
void show_results_body(AppState& app);
void show_results_panel(AppState& app);
void show_progress_row();
void show_results_empty_hint();
void show_error_view(std::string_view message);

void show_solver_view(AppState& app, const AnalysisReport& report);
void show_solver_metrics(const AnalysisReport& report);
void show_assistant_view(const AssistantOutcome& outcome, const AnalysisReport& report);
void show_assistant_metrics(const AssistantOutcome& outcome, const AnalysisReport& report);
void show_verdict_frame(const AssistantOutcome& outcome, Rgba verdict_colour);
void show_verdict_card(const AssistantOutcome& outcome, Rgba verdict_colour);
void show_my_hand_cards(const AssistantOutcome& outcome);
void show_assistant_situation(const AssistantOutcome& outcome);
void show_recommended_action(const AssistantOutcome& outcome, Rgba verdict_colour);
void show_recommendation_reason(const AssistantOutcome& outcome);

// The export of the current result, through export_file_dialogs().
void export_current_result(AppState& app);
// The dialogs the export opens: the native ones (native_file_dialogs),
// unless something else (a test) was put in their place.
FileDialogs& export_file_dialogs();

}  // namespace kestavo
