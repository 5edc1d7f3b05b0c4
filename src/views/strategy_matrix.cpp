/*
 * Draws one player's 13 x 13 strategy matrix in ImGui. It shows an optional summary bar picked by
 * matrix_bar_kind, a header of rank letters, then thirteen rows of cells, each an invisible button
 * whose fill, outline and text are painted on the window draw list. Layout comes from fixed-size
 * dummy areas placed side by side with item spacing pushed to zero, so every cell's place follows
 * only from the sizes matrix_sizes returns. A click is written into the caller's `clicked`, and
 * app.selected_class decides which cell gets the highlighted outline. The per-player ID push keeps
 * the two players' 169 "cell" buttons from sharing IDs.
 */
#include "views/strategy_matrix.h"

#include <imgui.h>

#include <array>
#include <string_view>

#include "ui/emoji.h"
#include "ui/widgets.h"

namespace kestavo {

namespace {

// Index 0 labels both the first row and the first column, so the header and the row letters stay
// in the same A-to-2 order.
constexpr std::array<std::string_view, 13> kRankLetters = {"A", "K", "Q", "J", "T", "9", "8",
                                                          "7", "6", "5", "4", "3", "2"};
constexpr Rgba kBarTrack{13, 16, 24, 255};
constexpr Rgba kCellEdge{10, 12, 18, 255};
constexpr Rgba kShareInk{10, 12, 18, 255};

// An area of `w` x `h` points taken in the layout; returns its corners.
ScreenRect take_area(float w, float h) {
    // The dummy reserves the space first; its item rectangle then gives the corners to paint over.
    ImGui::Dummy(px(w, h));
    return ScreenRect{ImGui::GetItemRectMin(), ImGui::GetItemRectMax()};
}

// Paints the rounded track, then one rectangle per segment that action_bar_segments cuts from the
// totals, then the wrapping legend at the same width.
void show_action_bar(const NodeActionSummary& mix, const MatrixSizes& z) {
    const ScreenRect r = take_area(z.bar_width, 24);
    ImDrawList* dl = ImGui::GetWindowDrawList();
    dl->AddRectFilled(r.min, r.max, im_col(kBarTrack), px(5));
    const float mid_y = (r.min.y + r.max.y) * 0.5f;
    for (const ActionSegment& seg : action_bar_segments(mix.totals, z.bar_width)) {
        // Segment offsets are relative to the bar's left edge and pass through px like every other
        // size here.
        const ImVec2 a(r.min.x + px(seg.x0), r.min.y), b(r.min.x + px(seg.x1), r.max.y);
        dl->AddRectFilled(a, b, im_col(seg.colour));
        if (seg.label) paint_text_centred(dl, ImVec2((a.x + b.x) * 0.5f, mid_y), *seg.label, 11.5f, false, seg.label_colour);
    }
    show_action_mix_legend(mix, z.bar_width);
    vspace(6);
}

void show_share_bar(const ShareBar& bar, const MatrixSizes& z) {
    const ScreenRect r = take_area(z.bar_width, 24);
    ImDrawList* dl = ImGui::GetWindowDrawList();
    const float radius = px(5);
    dl->AddRectFilled(r.min, r.max, im_col(bar.background), radius);
    // The share is taken as a fraction of the bar's width: a share of 0.25 on a bar from x = 10 to
    // x = 210 puts the split at 60.
    const float split = r.min.x + static_cast<float>(bar.share) * (r.max.x - r.min.x);
    // A share of 0.001 or less draws no fill, leaving only the background.
    if (bar.share > 0.001) {
        dl->AddRectFilled(r.min, ImVec2(split, r.max.y), im_col(bar.fill), radius,
                          ImDrawFlags_RoundCornersLeft);
    }
    const float mid_y = (r.min.y + r.max.y) * 0.5f;
    // The first label is centred over the filled part and the second over the rest, so both labels
    // move with the split.
    if (bar.first_label) {
        paint_text_centred(dl, ImVec2((r.min.x + split) * 0.5f, mid_y), *bar.first_label, 12.5f, false, kShareInk);
    }
    if (bar.second_label) {
        paint_text_centred(dl, ImVec2((split + r.max.x) * 0.5f, mid_y), *bar.second_label, 12.5f, false,
                           UiPalette::text_bright);
    }
    vspace(6);
}

// Letter `i` centred in a slot of `w` x `h` points.
void rank_slot(std::size_t i, float w, float h, float pt) {
    const ScreenRect r = take_area(w, h);
    paint_text_centred(ImGui::GetWindowDrawList(), ImVec2((r.min.x + r.max.x) * 0.5f, (r.min.y + r.max.y) * 0.5f),
                       kRankLetters[i], pt, false, UiPalette::text_muted);
}

}  // namespace

// The leading 20-wide area matches each row's 16-wide letter slot plus its 4-wide spacer, which
// keeps the column letters above their cells; each column then takes the cell width followed by
// the gap, as the rows do.
void show_matrix_column_header(const MatrixSizes& z) {
    take_area(20, 18);
    for (std::size_t c = 0; c < kGridSize; ++c) {
        ImGui::SameLine(0.0f, 0.0f);
        rank_slot(c, z.s, 18, z.rank_pt);
        ImGui::SameLine(0.0f, 0.0f);
        take_area(z.gap, 18);
    }
}

// Each cell is submitted as an invisible button before anything is painted, so its item rectangle
// is where the painting goes and a click writes its class into `clicked`.
void show_matrix_row(const MatrixSizes& z, std::size_t row, const NodeMaps& maps, std::uint32_t pot,
                     const std::optional<HandClass>& selected, std::optional<HandClass>& clicked) {
    rank_slot(row, 16, z.h, z.rank_pt);
    ImGui::SameLine(0.0f, 0.0f);
    take_area(4, z.h);
    ImDrawList* dl = ImGui::GetWindowDrawList();
    const float radius = px(5);
    // The text inset from the cell's top and bottom is 27% of the cell height, but at least 7: a
    // height of 40 gives 10.8, while a height of 20 gives 5.4 and so uses 7.
    const float d = px(std::max(0.27f * z.h, 7.0f));
    for (std::size_t c = 0; c < kGridSize; ++c) {
        ImGui::SameLine(0.0f, 0.0f);
        const HandClass cls = grid_class(row, c);
        // row * kGridSize + c is distinct for each cell, so every button can share the label
        // "cell".
        ImGui::PushID(static_cast<int>(row * kGridSize + c));
        if (ImGui::InvisibleButton("cell", px(z.s, z.h))) clicked = cls;
        ImGui::PopID();
        // Cells scrolled out of view cost nothing to draw.
        if (!ImGui::IsItemVisible()) {
            ImGui::SameLine(0.0f, 0.0f);
            take_area(z.gap, z.h);
            continue;
        }
        const MatrixCell cell = matrix_cell(maps, cls, pot);
        const ImVec2 a = ImGui::GetItemRectMin(), b = ImGui::GetItemRectMax();
        dl->AddRectFilled(a, b, im_col(cell.fill), radius);
        // The outline lies outside the cell's edge.
        const bool is_selected = selected && *selected == cls;
        // A selected cell gets a 2-thick teal outline and any other cell a 1-thick dark one;
        // moving the rectangle out by half the thickness and raising the corner radius by the same
        // amount keeps the stroke outside the fill.
        const float t = px(is_selected ? 2.0f : 1.0f);
        dl->AddRect(ImVec2(a.x - t * 0.5f, a.y - t * 0.5f), ImVec2(b.x + t * 0.5f, b.y + t * 0.5f),
                    im_col(is_selected ? UiPalette::highlight_teal : kCellEdge), radius + t * 0.5f, 0, t);
        const float cx = (a.x + b.x) * 0.5f;
        paint_text_centred(dl, ImVec2(cx, a.y + d), cell.name, z.class_pt, false,
                           Rgba{cell.text_colour.r, cell.text_colour.g, cell.text_colour.b, 200});
        // A faint copy one unit lower, drawn before the real text, works as a drop shadow.
        paint_text_centred(dl, ImVec2(cx, b.y - d + px(1)), cell.text, z.value_pt, false, Rgba{0, 0, 0, 90});
        paint_text_centred(dl, ImVec2(cx, b.y - d), cell.text, z.value_pt, false, cell.text_colour);
        if (ImGui::IsItemHovered()) ImGui::SetTooltip("%s", ui_text(matrix_cell_tooltip(maps, cls, pot)));
        ImGui::SameLine(0.0f, 0.0f);
        take_area(z.gap, z.h);
    }
}

// Lays out one swatch-and-label entry per action. An entry wraps to a new line when its width (10
// for the swatch, the item spacing, and the label's width) would pass the right end of a bar of
// `width_pt` starting at the cursor. The first entry never wraps. Nothing is drawn and no style is
// pushed when there are no actions.
void show_action_mix_legend(const NodeActionSummary& mix, float width_pt) {
    if (mix.actions.empty()) return;
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, px(8, 2));
    const float left = ImGui::GetCursorScreenPos().x;
    const float right = left + px(width_pt);
    const float spacing = ImGui::GetStyle().ItemSpacing.x;
    for (std::size_t k = 0; k < mix.actions.size(); ++k) {
        const std::string label = action_legend_label(mix, k);
        const float w = px(10) + spacing + text_size(label, 10.5f).x;
        if (k > 0) {
            // Wraps onto a new line when the entry would pass the bar's end.
            ImGui::SameLine();
            if (ImGui::GetCursorScreenPos().x + w > right) ImGui::NewLine();
        }
        ImGui::BeginGroup();
        const float line = text_size(label, 10.5f).y;
        ImGui::Dummy(ImVec2(px(10), line));
        const ImVec2 a = ImGui::GetItemRectMin();
        const float top = a.y + (line - px(10)) * 0.5f;
        ImGui::GetWindowDrawList()->AddRectFilled(ImVec2(a.x, top), ImVec2(a.x + px(10), top + px(10)),
                                                  im_col(action_colour(k)), px(2));
        ImGui::SameLine();
        text(label, 10.5f, false, UiPalette::text_muted);
        ImGui::EndGroup();
    }
    ImGui::PopStyleVar();
}

// Puts the prefix text, then each legend entry as a 16-square swatch and its label, all on one
// line; unlike the action legend, nothing wraps here.
void show_matrix_legend(const StrategyMatrices& m) {
    text(matrix_legend_prefix(m), 11.5f, false, UiPalette::text_muted);
    const float line = ImGui::GetItemRectSize().y;
    for (const LegendEntry& e : matrix_legend_entries()) {
        ImGui::SameLine(0.0f, px(6));
        ImGui::Dummy(ImVec2(px(16), line));
        const ImVec2 a = ImGui::GetItemRectMin();
        const float top = a.y + (line - px(16)) * 0.5f;
        ImGui::GetWindowDrawList()->AddRectFilled(ImVec2(a.x, top), ImVec2(a.x + px(16), top + px(16)),
                                                  im_col(e.colour), px(3));
        ImGui::SameLine(0.0f, px(2));
        text(e.label, 11.5f, false, UiPalette::text_muted);
    }
}

void show_strategy_matrix(const AppState& app, const StrategyMatrices& m, std::uint32_t pot, bool is_ip, float s,
                          const ClassWeights& weights, std::optional<HandClass>& clicked) {
    // Whether the player faces a bet comes from that player's own view node, and it picks both the
    // node maps and the share bar's reading.
    const bool facing = is_ip ? is_facing_bet(app.spot.ip_view_node) : is_facing_bet(app.spot.oop_view_node);
    const NodeMaps maps = node_maps(m, is_ip, facing);
    const MatrixSizes z = matrix_sizes(s);
    ImGui::PushID(is_ip ? "ip" : "oop");
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(0, 0));
    switch (matrix_bar_kind(maps)) {
        case MatrixBarKind::Actions: show_action_bar(*maps.mix, z); break;
        case MatrixBarKind::Share:
            // share_bar may yield nothing, and then no bar is drawn.
            if (const auto bar = share_bar(*maps.frequency, weights, facing)) show_share_bar(*bar, z);
            break;
        case MatrixBarKind::None: break;
    }
    show_matrix_column_header(z);
    for (std::size_t r = 0; r < kGridSize; ++r) {
        show_matrix_row(z, r, maps, pot, app.selected_class, clicked);
        // With item spacing at zero, this gap is the only space between rows, which matches the
        // gap between columns.
        vspace(z.gap);
    }
    ImGui::PopStyleVar();
    ImGui::PopID();
}

}  // namespace kestavo
