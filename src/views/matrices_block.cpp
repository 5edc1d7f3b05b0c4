/*
 * Draws the strategy header and one result's pair of strategy matrices. show_strategy_header puts
 * a node selector only for each player that has facing-bet data, then the export button, and
 * writes the user's choices straight back through its reference arguments. show_strategy_matrices
 * sizes the cells from the width left in the window, then lays the OOP group and the IP group on
 * one line under an ID tied to the matrices object, with the legend below them. Both matrices are
 * handed the same `clicked` slot, so a click in either ends up there for the caller.
 */
#include "views/matrices_block.h"

#include <imgui.h>

#include "app/matrix_cells.h"
#include "ui/emoji.h"
#include "ui/widgets.h"
#include "views/strategy_matrix.h"

namespace kestavo {

namespace {

// One entry of a node combo: it is shown selected when `node` already equals `value`, and clicking
// it writes `value` into `node`. Clicking the current entry writes the same value again, which
// changes nothing.
template <class Node>
void node_choice(std::string_view label, Node value, Node& node) {
    if (ImGui::Selectable(ui_text(label), node == value)) node = value;
}

}  // namespace

void show_oop_node_choices(OopNode& node) {
    node_choice(oop_node_label(OopNode::Root), OopNode::Root, node);
    node_choice(oop_node_label(OopNode::FacingBet), OopNode::FacingBet, node);
}

void show_ip_node_choices(IpNode& node) {
    node_choice(ip_node_label(IpNode::AfterCheck), IpNode::AfterCheck, node);
    node_choice(ip_node_label(IpNode::FacingBet), IpNode::FacingBet, node);
}

void show_strategy_header(bool oop_facing_bet, IpNode& ip_view_node, OopNode& oop_view_node, bool ip_facing_bet,
                          bool& export_request) {
    // The first item drawn starts the row; each later one is put on the same line with the given
    // gap. So the gap passed for whichever item comes first is ignored.
    bool first = true;
    auto next = [&first](float space) {
        if (!first) ImGui::SameLine(0.0f, px(space));
        first = false;
    };
    if (oop_facing_bet) {
        next(0);
        ImGui::AlignTextToFramePadding();
        text("Vue OOP : ", UiPalette::text_muted);
        ImGui::SameLine();
        ImGui::SetNextItemWidth(px(190));
        if (ImGui::BeginCombo("##oop_view_node", ui_text(oop_node_label(oop_view_node)))) {
            show_oop_node_choices(oop_view_node);
            ImGui::EndCombo();
        }
    }
    // The caption after the IP combo depends on both nodes, so it is drawn only here, next to the
    // IP selector.
    if (ip_facing_bet) {
        next(12);
        ImGui::AlignTextToFramePadding();
        text("Vue IP : ", UiPalette::text_muted);
        ImGui::SameLine();
        ImGui::SetNextItemWidth(px(190));
        if (ImGui::BeginCombo("##ip_view_node", ui_text(ip_node_label(ip_view_node)))) {
            show_ip_node_choices(ip_view_node);
            ImGui::EndCombo();
        }
        ImGui::SameLine();
        text(node_caption(ip_view_node, oop_view_node), UiPalette::text_muted);
    }
    // The export button goes 16 points after the IP caption or 12 points after the OOP combo. With
    // neither selector shown it starts the row and this gap is dropped.
    next(ip_facing_bet ? 16 : 12);
    if (plain_button(kExportButtonLabel)) export_request = true;
    tooltip_on_hover(kExportButtonHover);
}

void show_oop_matrix_column(AppState& app, const StrategyMatrices& m, const AnalysisReport& report, float s,
                            std::optional<HandClass>& clicked) {
    ImGui::BeginGroup();
    text(oop_column_caption(app.spot.oop_view_node), kBodyPt, true, UiPalette::accent_teal);
    vspace(2);
    show_strategy_matrix(app, m, report.pot, false, s, report.oop_weights, clicked);
    ImGui::EndGroup();
}

void show_ip_matrix_column(AppState& app, const StrategyMatrices& m, const AnalysisReport& report, float s,
                           std::optional<HandClass>& clicked) {
    ImGui::BeginGroup();
    text(ip_column_caption(app.spot.ip_view_node), kBodyPt, true, UiPalette::amber);
    vspace(2);
    show_strategy_matrix(app, m, report.pot, true, s, report.ip_weights, clicked);
    ImGui::EndGroup();
}

void show_matrix_columns(AppState& app, const StrategyMatrices& m, const AnalysisReport& report, float s,
                         std::optional<HandClass>& clicked) {
    show_oop_matrix_column(app, m, report, s, clicked);
    ImGui::SameLine(0.0f, px(8));
    show_ip_matrix_column(app, m, report, s, clicked);
}

void show_strategy_matrices(AppState& app, const StrategyMatrices& m, const AnalysisReport& report,
                            std::optional<HandClass>& clicked) {
    // The available width is divided by px(1) before matrix_cell_size sees it, so the cell size is
    // worked out in the same units px takes and not in raw pixels.
    const float s = matrix_cell_size(ImGui::GetContentRegionAvail().x / px(1));
    // The baseline and exploit blocks draw the same cells: each its own ids.
    ImGui::PushID(&m);
    show_matrix_columns(app, m, report, s, clicked);
    ImGui::PopID();
    vspace(4);
    // The legend is drawn once under both columns, outside the pushed ID, because it has no
    // interactive ids to keep apart.
    show_matrix_legend(m);
}

}  // namespace kestavo
