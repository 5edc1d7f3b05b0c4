/*
 * Draws the selected hand class's detail: a header line, then one chip line for the GTO matrices
 * and, when present, one for the exploit. Each line is laid out by a FlowRow, which wraps to a new
 * line before a label or chip would pass the right edge, so every item's width has to be measured
 * before it is drawn.
 */
#include "views/class_detail.h"

#include <imgui.h>

#include "ui/widgets.h"

namespace kestavo {

namespace {

// Items placed left to right that continue on a new line when the next one
// would pass the right edge of the available width.
class FlowRow {
public:
    // The right edge is fixed when the row is made, so later cursor moves do not shift the wrap
    // point.
    explicit FlowRow(float spacing_pt)
        : spacing_(px(spacing_pt)), right_(ImGui::GetCursorScreenPos().x + ImGui::GetContentRegionAvail().x) {}
    // Call before an item `width` pixels wide.
    void next(float width, float extra_space_pt = 0) {
        if (!first_) {
            ImGui::SameLine(0.0f, spacing_ + px(extra_space_pt));
            // For example, with the right edge at 500 px, the cursor at 460 after SameLine and a
            // 60 px chip, 520 > 500 and the chip starts a new line.
            if (ImGui::GetCursorScreenPos().x + width > right_) ImGui::NewLine();
        }
        first_ = false;
    }

private:
    float spacing_;
    float right_;
    bool first_ = true;
};

// A label on the line of the chips' text, which sits below their top margin.
void label(std::string_view s, float pt, bool bold, Rgba colour) {
    ImGui::BeginGroup();
    // Drops 3 px so the label sits on the chips' text line.
    ImGui::SetCursorPosY(ImGui::GetCursorPosY() + px(3));
    text(s, pt, bold, colour);
    ImGui::EndGroup();
}

float chip_width(const DetailChip& chip) {
    // This estimate has to match what show_styled_frame draws, since FlowRow wraps on it: the 7 +
    // 7 match the frame's side margins passed in FrameStyle.
    return px(7 + 7 + 5) + text_size(chip.caption, 11.0f).x + text_size(chip.value, 12.5f, true).x;
}

void player_line(FlowRow& row, std::string_view who, Rgba colour, const std::vector<DetailChip>& chips,
                 float extra_space_pt) {
    // The player's name is measured and wrapped like a chip, so it stays with its first chip when
    // it fits.
    row.next(text_size(who, 11.0f, true).x, extra_space_pt);
    label(who, 11.0f, true, colour);
    for (const DetailChip& chip : chips) {
        row.next(chip_width(chip));
        show_styled_frame(chip.caption, chip.value, chip.colour);
    }
}

}  // namespace

void show_styled_frame(std::string_view caption, std::string_view value, Rgba colour) {
    begin_framed_group(FrameStyle{UiPalette::card_fill, std::nullopt, 1.0f, 5.0f, 7, 7, 3, 3});
    show_caption_value(caption, value, colour);
    end_framed_group();
}

void show_class_detail_card(const ClassDetailLine& line) {
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, px(5, 5));
    FlowRow row(5);
    row.next(text_size(line.caption, 12.5f, true).x);
    label(line.caption, 12.5f, true, UiPalette::text_muted);
    if (!line.has_any) {
        row.next(text_size("hors range pour cette classe", 11.5f).x);
        label("hors range pour cette classe", 11.5f, false, UiPalette::text_dim);
    } else {
        player_line(row, "OOP", UiPalette::accent_teal, line.oop, 0);
        // The extra 8 points set IP apart from OOP's last chip.
        player_line(row, "IP", UiPalette::amber, line.ip, 8);
    }
    ImGui::PopStyleVar();
}

void show_class_values(std::string_view caption, const StrategyMatrices& m, const HandClass& cls) {
    ImGui::BeginGroup();
    show_class_detail_card(class_detail_line(caption, m, cls));
    ImGui::EndGroup();
}

void show_selected_class_header(const HandClass& cls) {
    text_heading(selected_class_title(cls), UiPalette::accent_teal);
    ImGui::SameLine();
    // On the heading's baseline.
    const float drop = ImGui::GetItemRectSize().y - text_size("(", 11.0f).y;
    // The drop is the heading height minus the small text height, and three quarters of it moves
    // the note towards the heading's baseline.
    ImGui::SetCursorPosY(ImGui::GetCursorPosY() + drop * 0.75f);
    text("(reclique la même case pour fermer)", 11.0f, false, UiPalette::text_dim);
}

void show_selected_class(const HandClass& cls, const AnalysisReport& report) {
    ImGui::BeginGroup();
    show_selected_class_header(cls);
    ImGui::EndGroup();
    vspace(4);
    show_class_values("GTO", report.baseline, cls);
    if (report.exploit) {
        vspace(2);
        show_class_values("Exploit", *report.exploit, cls);
    }
}

}  // namespace kestavo
