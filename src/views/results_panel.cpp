/*
 * Draws the central results panel and picks one view. Preflop mode shows the chart view. With no
 * result yet it shows a spinner while busy, or else a hint. A failed result shows the error text.
 * A successful result shows the assistant verdict card or the solver matrices. The solver view
 * only collects the class click and the export request while drawing, then acts on them
 * afterwards. The static_asserts keep the colours handed out by the results logic equal to the
 * palette's.
 */
#include "views/results_panel.h"

#include <imgui.h>

#include "app/result_colours.h"
#include "app/results_view.h"
#include "ui/emoji.h"
#include "ui/file_dialog.h"
#include "ui/matrix_png.h"
#include "ui/widgets.h"
#include "views/class_detail.h"
#include "views/inset_text.h"
#include "views/matrices_block.h"
#include "views/preflop_chart_view.h"

namespace kestavo {

// The results logic hands out the shared palette's colours by value.
static_assert(result_colours::card_fill == UiPalette::card_fill);
static_assert(result_colours::text_bright == UiPalette::text_bright);
static_assert(result_colours::text_muted == UiPalette::text_muted);
static_assert(result_colours::text_dim == UiPalette::text_dim);
static_assert(result_colours::accent_teal == UiPalette::accent_teal);
static_assert(result_colours::highlight_teal == UiPalette::highlight_teal);
static_assert(result_colours::good_green == UiPalette::good_green);
static_assert(result_colours::bad_red == UiPalette::bad_red);
static_assert(result_colours::amber == UiPalette::amber);
static_assert(result_colours::status_ok == UiPalette::status_ok);
static_assert(result_colours::status_error == UiPalette::status_error);

namespace {

// kWhite is used for the hand text, and kReasonText for the recommendation's explanation.
constexpr Rgba kWhite{255, 255, 255, 255};
constexpr Rgba kReasonText{220, 220, 230, 255};

// Places the next item of width `w` in the middle of the available width.
void centre_next(float w) {
    // When the available width is no larger than w, the cursor is left alone and the item starts
    // at the left. For example, avail 300 and w 100 shift the cursor by 100.
    const float avail = ImGui::GetContentRegionAvail().x;
    if (avail > w) ImGui::SetCursorPosX(ImGui::GetCursorPosX() + (avail - w) * 0.5f);
}

// A thin line that takes 6 points with the line in their middle, beyond the
// item spacing on each side.
void separator() {
    // Each of the two 3-point shifts is added on top of the normal item spacing.
    ImGui::SetCursorPosY(ImGui::GetCursorPosY() + px(3));
    ImGui::Separator();
    ImGui::SetCursorPosY(ImGui::GetCursorPosY() + px(3));
}

// Each tile leaves 6 points after itself: the tiles stand that far apart
// beyond the item spacing.
void tile_row(const std::vector<StatTileContent>& tiles) {
    // SameLine is skipped before the first tile, so the row starts on a fresh line.
    for (std::size_t i = 0; i < tiles.size(); ++i) {
        if (i > 0) ImGui::SameLine();
        show_stat_tile(tiles[i].title, tiles[i].value, tiles[i].colour);
    }
}

}  // namespace

// The function-local static is built on first call. Returning a reference lets a caller put other
// dialogs in its place for every later export.
FileDialogs& export_file_dialogs() {
    static FileDialogs dialogs = native_file_dialogs();
    return dialogs;
}

// render_matrix_png is handed to export_results as the function that renders the heat maps.
void export_current_result(AppState& app) { export_results(app, export_file_dialogs(), render_matrix_png); }

void show_progress_row() {
    vspace(40);
    // The spinner is treated as one text line high and wide so that it can be centred.
    const float spinner_w = ImGui::GetTextLineHeight();
    centre_next(spinner_w);
    spinner();
    vspace(8);
    centre_next(text_size("Calcul en cours…", kHeadingPt).x);
    text_heading("Calcul en cours…", UiPalette::accent_teal);
}

void show_results_empty_hint() {
    vspace(40);
    constexpr std::string_view hint =
        "Choisis ton board et tes ranges dans la barre du haut, puis clique RÉSOUDRE (ou laisse l'auto-solve faire).";
    // Clamping w to the available width makes a long hint wrap at the panel's edge. The wrap limit
    // is the centred cursor x plus w.
    const float w = std::min(ImGui::GetContentRegionAvail().x, text_size(hint, kHeadingPt).x);
    centre_next(w);
    text_wrapped(hint, kHeadingPt, UiPalette::text_muted, ImGui::GetCursorPosX() + w);
}

void show_error_view(std::string_view message) {
    text_heading("Erreur", UiPalette::status_error);
    text_wrapped(message, kBodyPt, UiPalette::text_bright);
    vspace(8);
    text("Vérifie le format des cartes et des ranges (icône Aide en haut).", UiPalette::text_muted);
}

// ---- Assistant ---------------------------------------------------------------

void show_my_hand_cards(const AssistantOutcome& outcome) {
    ImGui::BeginGroup();
    text_small("Ma main", UiPalette::text_muted);
    text_heading(assistant_hand_text(outcome), kWhite);
    ImGui::EndGroup();
}

void show_assistant_situation(const AssistantOutcome& outcome) {
    ImGui::BeginGroup();
    text_small("Situation", UiPalette::text_muted);
    text_strong(outcome.street_text, UiPalette::accent_teal);
    text_small(outcome.combos_text, UiPalette::text_muted);
    ImGui::EndGroup();
}

void show_recommended_action(const AssistantOutcome& outcome, Rgba verdict_colour) {
    ImGui::BeginGroup();
    text_small("Action recommandée", UiPalette::text_muted);
    // The verdict is drawn at 36 points, bold, in the verdict's own colour.
    text(recommended_action_text(outcome.verdict), 36.0f, true, verdict_colour);
    ImGui::EndGroup();
}

void show_verdict_card(const AssistantOutcome& outcome, Rgba verdict_colour) {
    show_my_hand_cards(outcome);
    ImGui::SameLine(0.0f, px(16));
    show_assistant_situation(outcome);
    ImGui::SameLine(0.0f, px(28));
    show_recommended_action(outcome, verdict_colour);
}

// Grouping the card makes its three side-by-side groups count as one item.
void show_verdict_frame(const AssistantOutcome& outcome, Rgba verdict_colour) {
    ImGui::BeginGroup();
    show_verdict_card(outcome, verdict_colour);
    ImGui::EndGroup();
}

void show_assistant_metrics(const AssistantOutcome& outcome, const AnalysisReport& report) {
    tile_row(assistant_metric_tiles(outcome, report));
}

void show_recommendation_reason(const AssistantOutcome& outcome) {
    text_wrapped_inset(outcome.explanation, 14.0f, kReasonText, 12);
}

void show_assistant_view(const AssistantOutcome& outcome, const AnalysisReport& report) {
    begin_framed_group(FrameStyle{UiPalette::card_fill, std::nullopt, 1.0f, 8.0f, 16, 16, 16, 16});
    show_verdict_frame(outcome, verdict_colour(outcome.verdict));
    end_framed_group();
    vspace(12);
    show_assistant_metrics(outcome, report);
    vspace(8);
    separator();
    vspace(8);
    text_heading("📝 Pourquoi cette recommandation ?", UiPalette::text_bright);
    vspace(6);
    // The explanation sits in its own frame on the bar fill, apart from the card-fill verdict
    // frame above.
    begin_framed_group(FrameStyle{UiPalette::bar_fill, std::nullopt, 1.0f, 6.0f, 12, 12, 12, 12});
    show_recommendation_reason(outcome);
    end_framed_group();
    vspace(12);
    text_small(elapsed_text(report.elapsed_ms), UiPalette::text_muted);
}

// ---- Solver ------------------------------------------------------------------

void show_solver_metrics(const AnalysisReport& report) { tile_row(solver_metric_tiles(report)); }

void show_solver_view(AppState& app, const AnalysisReport& report) {
    show_solver_metrics(report);
    vspace(4);
    text_small(report.title, UiPalette::text_muted);
    vspace(8);
    separator();
    vspace(8);

    // The flags come from the report and feed the two sides of the strategy header.
    const FacingBetFlags flags = facing_bet_flags(report);
    bool export_request = false;
    ImGui::BeginGroup();
    // show_strategy_header sets export_request and may change the two view nodes in app.spot.
    show_strategy_header(flags.oop, app.spot.ip_view_node, app.spot.oop_view_node, flags.ip, export_request);
    ImGui::EndGroup();
    // The export neither starts a job nor replaces the result: `report`
    // stays valid through it.
    if (export_request) export_current_result(app);

    vspace(4);
    // A single optional collects a click from any of the matrices drawn below, and it is applied
    // once after all of them.
    std::optional<HandClass> clicked;
    // With no exploit strategy, only the baseline matrices are shown. Otherwise the GTO baseline
    // is shown first, followed by the exploitative one.
    if (!report.exploit) {
        text_heading(matrices_heading(report.baseline), UiPalette::text_bright);
        vspace(4);
        show_strategy_matrices(app, report.baseline, report, clicked);
    } else {
        text_heading("⚖  Stratégie GTO (équilibre Nash baseline)", UiPalette::good_green);
        vspace(4);
        show_strategy_matrices(app, report.baseline, report, clicked);
        vspace(16);
        separator();
        vspace(8);
        text_heading("⚡  Stratégie EXPLOITATIVE (ajustée à la population)", UiPalette::amber);
        vspace(4);
        show_strategy_matrices(app, *report.exploit, report, clicked);
    }
    // The click is applied after every matrix has been drawn, so the detail frame below already
    // reflects this frame's click.
    apply_class_click(app.selected_class, clicked);
    if (app.selected_class) {
        vspace(10);
        begin_framed_group(FrameStyle{UiPalette::card_fill, UiPalette::accent_teal, 1.0f, 8.0f, 12, 12, 12, 12});
        show_selected_class(*app.selected_class, report);
        end_framed_group();
        // Room under the frame when the panel is scrolled to its end.
        vspace(8);
    }
}

void show_results_panel(AppState& app) {
    vspace(8);
    // Preflop mode returns before current_result is checked, so an old result stays hidden.
    if (app.spot.mode == Mode::Preflop) {
        show_preflop_chart_view(app);
        return;
    }
    // An empty optional means no result exists yet. The spinner appears only while analysis_busy
    // is set.
    if (!app.current_result) {
        ImGui::BeginGroup();
        if (app.analysis_busy) {
            show_progress_row();
        } else {
            show_results_empty_hint();
        }
        ImGui::EndGroup();
        return;
    }
    // The optional holds a value that tests false on failure, and error() gives the message shown.
    if (!*app.current_result) {
        show_error_view(app.current_result->error());
        return;
    }
    // A successful report holds an assistant outcome in Assistant analyses, and otherwise it goes
    // to the solver view.
    const AnalysisReport& report = **app.current_result;
    if (report.assistant) {
        show_assistant_view(*report.assistant, report);
    } else {
        show_solver_view(app, report);
    }
}

void show_results_body(AppState& app) { show_results_panel(app); }

void show_central_scroll_area(AppState& app) {
    // A size of (0, 0) fills the remaining space, so the results scroll inside this child.
    ImGui::BeginChild("##results_scroll", ImVec2(0, 0), false);
    show_results_body(app);
    ImGui::EndChild();
}

}  // namespace kestavo
