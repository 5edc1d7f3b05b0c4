/*
 * Draws the training window. From top to bottom it shows the drill settings, the current question
 * (its text, the board for postflop drills, and the hand), an answer area that depends on the
 * question's state, and then the score with per-category progress. Settings are edited directly in
 * the TrainerQuestion. Answers, "next question", reset and any settings change are only recorded
 * in the TrainingReport for the caller to act on. A settings change is found by comparing a tuple
 * of the settings taken before and after the widgets run.
 */
#include "views/training_window.h"

#include <imgui.h>

#include <algorithm>
#include <array>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "core/rng.h"
#include "ui/emoji.h"
#include "ui/widgets.h"
#include "views/toolbar_actions.h"

namespace kestavo {

namespace {

// Indexed by the DrillKind's integer value, so the entries must follow kDrillKinds' enum order.
constexpr std::array<std::string_view, 3> kDrillHoverTexts = {
    "Quelles mains jouer/folder à chaque position.",
    "Décisions all-in quand ton tapis est court (3-15 BB).",
    "Décisions flop/turn/river : BET ou CHECK en tant qu'OOP, corrigé contre la stratégie du solveur "
    "(résolution réelle).",
};
constexpr std::string_view kRandomSpotsHover =
    "Coché : spots tirés au hasard (réaliste). Décoché : tu forces la catégorie ci-dessous pour bosser un point "
    "précis.";
constexpr std::string_view kUnavailableNotice =
    "⚠ Aucune question possible avec ces réglages : change la position ou coche « Spots aléatoires ».";
constexpr std::string_view kSolveFailedNotice =
    "⚠ La résolution de cette question a échoué (le détail est dans le journal de crash).";
constexpr std::string_view kNextQuestion = "Question suivante ➜";

constexpr Rgba kDarkButtonText = rgb(10, 12, 18);
constexpr Rgba kRightAnswerFill = rgb(20, 70, 64);

Rgba lighter(Rgba c) {
    // Moves each channel a sixth of the way toward 255, rounding down: 60 becomes 60 + 195 / 6 =
    // 92, and 255 stays 255, so the result never passes 255.
    auto up = [](std::uint8_t v) { return static_cast<std::uint8_t>(v + (255 - v) / 6); };
    return rgb(up(c.r), up(c.g), up(c.b));
}

// A horizontal line with `spacing_pt` points shared above and below it.
void separator(float spacing_pt) {
    // Item spacing is cut to half the requested height while the empty Dummy and the Separator are
    // laid out, which places the gap on both sides of the line.
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(ImGui::GetStyle().ItemSpacing.x, px(spacing_pt * 0.5f)));
    ImGui::Dummy(ImVec2(0, 0));
    ImGui::Separator();
    ImGui::PopStyleVar();
}

// Wrapped text that keeps `right_margin_pt` free at the window's right edge
// (inside a framed group, its right margin).
void wrapped(std::string_view s, float pt, bool bold, Rgba colour, float right_margin_pt = 0) {
    // The wrap position is the right edge minus the margin, but never less than 40 past the
    // cursor, so a narrow window still leaves some width for the text.
    text_wrapped(s, pt, colour,
                 std::max(ImGui::GetCursorPosX() + px(40), ImGui::GetWindowContentRegionMax().x - px(right_margin_pt)),
                 bold);
}

void show_drill_kind_choice(TrainerQuestion& q) {
    // Level with the radio buttons' labels.
    ImGui::AlignTextToFramePadding();
    text("Type", UiPalette::text_muted);
    for (const DrillKind kind : kDrillKinds) {
        ImGui::SameLine();
        // The label is taken from drill_kind_label and the tooltip from kDrillHoverTexts, both
        // keyed by the same kind.
        if (ImGui::RadioButton(ui_text(drill_kind_label(kind)), q.drill_kind == kind)) q.drill_kind = kind;
        tooltip_on_hover(kDrillHoverTexts[static_cast<std::size_t>(kind)]);
    }
}

void show_random_spots_checkbox(TrainerQuestion& q) {
    ImGui::Checkbox(ui_text("Spots aléatoires"), &q.random_spots);
    tooltip_on_hover(kRandomSpotsHover);
}

void show_street_choice(TrainerQuestion& q) {
    text("Rue", UiPalette::text_muted);
    for (const std::uint8_t street : {kStreetFlop, kStreetTurn, kStreetRiver}) {
        ImGui::SameLine();
        const char* label = ui_text(street_label(street));
        const ImVec2 size = ImGui::CalcTextSize(label);
        // Each street selectable is sized to its own label, so the three stay compact on one line
        // instead of stretching to the full width.
        if (ImGui::Selectable(label, q.forced_street == street, 0, size)) q.forced_street = street;
    }
}

// A combo box just wide enough to show the longest of its entries whole.
float combo_width_for(std::span<const std::string_view> labels) {
    float widest = 0;
    for (const std::string_view l : labels) widest = std::max(widest, text_size(l, kBodyPt).x);
    // The widest label, plus frame padding, plus the frame height for the combo's square arrow
    // button, plus 4.
    return widest + ImGui::GetStyle().FramePadding.x + ImGui::GetFrameHeight() + px(4);
}

std::vector<std::string_view> seat_labels(TableFormat format) {
    std::vector<std::string_view> out;
    for (const Position p : table_format_seats(format)) out.push_back(position_label(p));
    return out;
}

std::vector<std::string_view> chart_kind_labels() {
    std::vector<std::string_view> out;
    for (const PresetChartKind k : kPresetChartKinds) out.push_back(preset_chart_kind_label(k));
    return out;
}

void show_drill_filters(TrainerQuestion& q) {
    ImGui::AlignTextToFramePadding();
    text("Position", UiPalette::text_muted);
    ImGui::SameLine();
    // The position combo is at least 90 wide and grows to fit the table format's longest seat
    // label.
    ImGui::SetNextItemWidth(std::max(px(90), combo_width_for(seat_labels(q.table_format))));
    if (ImGui::BeginCombo("##drill_position", ui_text(position_label(q.forced_position)))) {
        show_drill_position_choices(q);
        ImGui::EndCombo();
    }
    // Only the preflop-ranges drill has an action (chart kind) filter.
    if (q.drill_kind != DrillKind::PreflopRanges) return;
    ImGui::SameLine();
    text("Action", UiPalette::text_muted);
    ImGui::SameLine();
    ImGui::SetNextItemWidth(combo_width_for(chart_kind_labels()));
    if (ImGui::BeginCombo("##drill_chart", ui_text(preset_chart_kind_label(q.forced_chart)))) {
        show_chart_kind_choices(q.forced_chart);
        ImGui::EndCombo();
    }
}

// Cards are joined with two spaces; an empty board gives an empty string.
std::string board_text(const Board& board) {
    std::string out;
    for (const Card c : board_span(board)) {
        if (!out.empty()) out += "  ";
        out += format_card(c);
    }
    return out;
}

void show_question_board(const Board& board) {
    begin_framed_group(FrameStyle{UiPalette::bar_fill, std::nullopt, 1.0f, 8.0f, 16, 16, 10, 10});
    text("Board", 11.0f, false, UiPalette::text_muted);
    text(board_text(board), 24.0f, true, UiPalette::text_bright);
    end_framed_group();
}

void show_question_hand(const HandClass& cls) {
    begin_framed_group(FrameStyle{UiPalette::bar_fill, std::nullopt, 1.0f, 8.0f, 16, 16, 12, 12});
    text("Ta main", 11.0f, false, UiPalette::text_muted);
    text(format_hand_class(cls), 34.0f, true, UiPalette::accent_teal);
    end_framed_group();
}

// The button is at least 120 x 36 and grows to fit a longer label. Hovering shows a lighter fill,
// and pressing shows the base fill.
bool answer_button(std::string_view label, Rgba fill) {
    ImGui::PushFont(font(15.0f, true));
    const char* t = ui_text(label);
    const ImVec2 ts = ImGui::CalcTextSize(t, nullptr, true);
    const ImVec2 pad = ImGui::GetStyle().FramePadding;
    const ImVec2 size(std::max(px(120), ts.x + pad.x * 2.0f), std::max(px(36), ts.y + pad.y * 2.0f));
    ImGui::PushStyleColor(ImGuiCol_Text, im_vec4(kDarkButtonText));
    ImGui::PushStyleColor(ImGuiCol_Button, im_vec4(fill));
    ImGui::PushStyleColor(ImGuiCol_ButtonHovered, im_vec4(lighter(fill)));
    ImGui::PushStyleColor(ImGuiCol_ButtonActive, im_vec4(fill));
    const bool clicked = ImGui::Button(t, size);
    ImGui::PopStyleColor(4);
    ImGui::PopFont();
    return clicked;
}

void show_answer_buttons(const TrainerQuestion& q, TrainingReport& report) {
    // The positive answer records true and the negative one false; the report is only read by the
    // caller.
    if (answer_button(positive_answer_label(q.drill_kind), UiPalette::good_green)) report.answer = true;
    ImGui::SameLine();
    if (answer_button(negative_answer_label(q.drill_kind), UiPalette::bad_red)) report.answer = false;
}

void show_pending_answer_spinner() {
    spinner();
    ImGui::SameLine();
    text("Calcul de la stratégie du solveur…", UiPalette::text_muted);
}

void show_next_question_button(TrainingReport& report) {
    if (strong_button(kNextQuestion, ImVec2(180, 32))) report.next_question = true;
}

void show_answer_feedback(const TrainerQuestion& q, TrainingReport& report) {
    const bool right = q.last_result == kAnswerRight;
    begin_framed_group(FrameStyle{right ? kRightAnswerFill : UiPalette::card_fill,
                                  right ? UiPalette::good_green : UiPalette::bad_red, 1.0f, 6.0f, 8, 8, 8, 8});
    if (right) text_strong("✅ Correct !", UiPalette::good_green);
    else text_strong("❌ Faux", UiPalette::bad_red);
    wrapped(training_feedback_text(q), 12.0f, false, UiPalette::text_muted, 8);
    end_framed_group();
    vspace(6);
    show_next_question_button(report);
}

void show_answer_area(const TrainerQuestion& q, TrainingReport& report) {
    // The cases are checked in order: a recorded result shows its feedback even if a solve is
    // pending, and the answer buttons appear only when nothing else applies.
    if (q.last_result != kNotAnswered) {
        show_answer_feedback(q, report);
    } else if (answer_pending(q)) {
        show_pending_answer_spinner();
    } else if (solve_failed(q)) {
        // A failed solve cannot be answered, so only the way on to the next question is offered.
        wrapped(kSolveFailedNotice, kBodyPt, false, UiPalette::warn_orange);
        vspace(6);
        show_next_question_button(report);
    } else {
        show_answer_buttons(q, report);
    }
}

void show_training_score(const TrainingStats& stats, TrainingReport& report) {
    ImGui::AlignTextToFramePadding();
    text_strong(training_score_text(stats), UiPalette::text_bright);
    ImGui::SameLine();
    if (plain_button("↺ Réinitialiser")) report.reset = true;
}

Rgba rate_colour(float rate) {
    switch (rate_band(rate)) {
        case RateBand::Good: return UiPalette::good_green;
        case RateBand::Middling: return UiPalette::amber;
        case RateBand::Leak: break;
    }
    // Leak, like any band the switch does not return for, falls through to red.
    return UiPalette::bad_red;
}

void show_category_stat_row(const std::string& category, const CategoryScore& score) {
    text(category, 12.0f, false, UiPalette::text_muted);
    ImGui::SameLine();
    text(category_score_text(score), 12.0f, true, rate_colour(category_rate(score)));
}

void show_category_stats(const TrainingStats& stats) {
    ImGui::PushStyleColor(ImGuiCol_Text, im_vec4(UiPalette::accent_teal));
    const bool open = ImGui::CollapsingHeader(ui_text("📈 Progression par catégorie"), ImGuiTreeNodeFlags_DefaultOpen);
    ImGui::PopStyleColor();
    if (!open) return;
    wrapped("Trié du plus faible au plus fort. Rouge < 50% = ton leak, ambre 50-79%, vert ≥ 80%.", 11.0f, false,
            UiPalette::text_muted);
    // categories_by_rate supplies the order; each row's figure is coloured by rate_band, the same
    // banding that rate_colour uses.
    for (const auto& [category, score] : categories_by_rate(stats)) show_category_stat_row(category, score);
}

}  // namespace

void show_drill_position_choices(TrainerQuestion& q) {
    show_position_choices(table_format_seats(q.table_format), q.forced_position);
}

void start_training_from_toolbar(AppState& app) { start_training(app, Rng::from_os()); }

void show_training_window(TrainingState& state, TrainingReport& report) {
    TrainerQuestion& q = state.question;
    // Only drill kind, random spots, street, position and chart count as settings here; any
    // difference between the two snapshots flags settings_changed.
    const auto settings = [&q] {
        return std::tuple(q.drill_kind, q.random_spots, q.forced_street, q.forced_position, q.forced_chart);
    };
    const auto before = settings();
    show_drill_kind_choice(q);
    show_random_spots_checkbox(q);
    // With random spots on, no filter is shown; postflop drills filter by street and the others by
    // position (plus chart).
    if (!q.random_spots) {
        if (q.drill_kind == DrillKind::Postflop) show_street_choice(q);
        else show_drill_filters(q);
    }
    // The comparison runs after all setting widgets, so a change made this frame is reported in
    // the same frame.
    if (settings() != before) report.settings_changed = true;

    separator(6);
    vspace(4);
    if (q.unavailable) {
        // The question on record belongs to other settings: not shown.
        wrapped(kUnavailableNotice, kBodyPt, false, UiPalette::warn_orange);
    } else {
        wrapped(training_question_text(q), 13.0f, false, UiPalette::text_bright);
        vspace(6);
        if (q.drill_kind == DrillKind::Postflop) {
            show_question_board(q.board);
            vspace(6);
        }
        show_question_hand(q.hand_class);
        vspace(8);
        show_answer_area(q, report);
    }
    vspace(8);
    separator(6);
    show_training_score(state.stats, report);
    // The progress section is shown only once some category has a score.
    if (!state.stats.categories.empty()) {
        vspace(4);
        show_category_stats(state.stats);
    }
}

}  // namespace kestavo
