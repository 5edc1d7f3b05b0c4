/*
 * Draws the preflop chart mode. It asks preflop_chart for a chart built from the current spot;
 * with none, it shows only a centred hint. Otherwise the tabs write the chosen kind into
 * app.spot.preflop_chart_tab. Then either a no-chart hint for that kind, position and table format
 * is shown, or the hero's situation line, the verdict, the summary and a kGridSize by kGridSize
 * grid. In the grid, each class in range is green, each class out of range is red, and the hero's
 * class is outlined.
 */
#include "views/preflop_chart_view.h"

#include <imgui.h>

#include <algorithm>

#include "app/preflop_chart.h"
#include "ui/emoji.h"
#include "ui/widgets.h"

namespace kestavo {

namespace {

// Cell size in points; px scales it when each cell is laid out.
constexpr float kCellW = 44.0f;
constexpr float kCellH = 34.32f;

// A text wrapped to the available width and centred line by line.
void centred_wrapped(std::string_view s, float pt, Rgba colour) {
    // `w` is the text's one-line width, capped at the space available. The cursor moves right by
    // half of what is left over, and wrapping happens at cursor + w. With 400 available and a
    // 300-wide text: shift 50, wrap at x + 300. A longer text gets no shift and wraps at the right
    // edge.
    const float avail = ImGui::GetContentRegionAvail().x;
    const float w = std::min(avail, text_size(s, pt).x);
    ImGui::SetCursorPosX(ImGui::GetCursorPosX() + (avail - w) * 0.5f);
    text_wrapped(s, pt, colour, ImGui::GetCursorPosX() + w);
}

}  // namespace

void show_preflop_chart_tabs(PresetChartKind& tab) {
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, px(6, 6));
    ImGui::PushStyleVar(ImGuiStyleVar_SelectableTextAlign, ImVec2(0.5f, 0.5f));
    for (std::size_t i = 0; i < kPreflopChartTabs.size(); ++i) {
        const PreflopChartTab& t = kPreflopChartTabs[i];
        if (i > 0) ImGui::SameLine();
        // Each tab is as wide as its 14-point label plus 20 points and 28 points tall. The pushed
        // SelectableTextAlign centres the label in that box.
        const ImVec2 size(text_size(t.label, 14.0f).x + px(20), px(28));
        ImGui::PushFont(font(14.0f));
        if (ImGui::Selectable(ui_text(t.label), tab == t.kind, 0, size)) tab = t.kind;
        ImGui::PopFont();
    }
    ImGui::PopStyleVar(2);
}

void show_situation_line(const HandClass& hero, std::optional<std::uint32_t> stack_bb, Position position) {
    text_strong(format_hand_class(hero), UiPalette::accent_teal);
    ImGui::SameLine();
    text(preflop_situation_text(stack_bb, position), UiPalette::text_muted);
}

void show_no_chart_hint(PresetChartKind kind, Position position, TableFormat format) {
    vspace(24);
    centred_wrapped(preflop_no_chart_text(kind, position, format), kBodyPt, UiPalette::amber);
}

void show_hand_chart_row(std::size_t row, const std::set<HandClass>& in_range, float cell_w, float cell_h,
                         const std::optional<HandClass>& hero, float label_pt) {
    ImDrawList* dl = ImGui::GetWindowDrawList();
    const float radius = px(4);
    for (std::size_t c = 0; c < kGridSize; ++c) {
        if (c > 0) ImGui::SameLine();
        const HandClass cls = grid_class(row, c);
        ImGui::Dummy(px(cell_w, cell_h));
        const ImVec2 a = ImGui::GetItemRectMin(), b = ImGui::GetItemRectMax();
        // The cell fill is only two colours: good_green for a class in the chart's set, bad_red
        // for every other class.
        dl->AddRectFilled(a, b, im_col(in_range.contains(cls) ? UiPalette::good_green : UiPalette::bad_red), radius);
        // The hero's outline is inset by half its 3-point thickness, so the whole stroke stays
        // inside the cell and does not overlap the neighbouring cells.
        if (hero && *hero == cls) {
            const float t = px(3);
            dl->AddRect(ImVec2(a.x + t * 0.5f, a.y + t * 0.5f), ImVec2(b.x - t * 0.5f, b.y - t * 0.5f),
                        im_col(UiPalette::highlight_teal), radius, 0, t);
        }
        paint_text_centred(dl, ImVec2((a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f), format_hand_class(cls), label_pt, false,
                           UiPalette::text_bright);
    }
}

void show_preflop_chart_view(AppState& app) {
    const std::optional<PreflopChart> chart = preflop_chart(app.spot);
    if (!chart) {
        vspace(40);
        centred_wrapped(kPreflopNoHandHint, kBodyPt, UiPalette::text_muted);
        return;
    }
    show_preflop_chart_tabs(app.spot.preflop_chart_tab);
    vspace(10);
    // The tabs are already drawn when the no-chart hint returns early, so the user can still
    // switch to a kind that has a chart.
    if (chart->no_chart_text) {
        show_no_chart_hint(chart->kind, chart->position, app.spot.table_format);
        return;
    }
    show_situation_line(chart->hero, chart->stack_bb, chart->position);
    vspace(4);
    text(chart->verdict, 26.0f, true, chart->verdict_colour);
    vspace(2);
    text(chart->summary, UiPalette::text_muted);
    vspace(10);
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, px(1.5f, 1.5f));
    // The label size follows the cell width: 0.3 × 44 = 13.2 points, inside the 9 to 16 clamp, so
    // it is used as is.
    const float label_pt = std::clamp(0.3f * kCellW, 9.0f, 16.0f);
    for (std::size_t r = 0; r < kGridSize; ++r) {
        show_hand_chart_row(r, chart->classes, kCellW, kCellH, chart->hero, label_pt);
    }
    ImGui::PopStyleVar();
}

}  // namespace kestavo
