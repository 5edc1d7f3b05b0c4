/*
 * Implements small ImGui helpers shared by the setup windows. Each style colour, variable or font
 * pushed inside a function is popped before it returns, so callers inherit no style changes;
 * begin_fixed_combo leaves only the open combo for its caller to close.
 */
#include "views/setup_widgets.h"

#include <imgui_internal.h>

#include "ui/emoji.h"

namespace kestavo {

void spaced_separator(float spacing) {
    // Vertical item spacing is zeroed so the two dummies alone give the room, half of spacing
    // above the line and half below.
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(ImGui::GetStyle().ItemSpacing.x, 0.0f));
    ImGui::Dummy(ImVec2(0.0f, px(spacing * 0.5f)));
    ImGui::Separator();
    ImGui::Dummy(ImVec2(0.0f, px(spacing * 0.5f)));
    ImGui::PopStyleVar();
}

bool collapsing_section(std::string_view title, bool default_open, std::optional<Rgba> colour) {
    if (colour) {
        // The strong font and the colour are pushed only when a colour is given, and popped under
        // the same test.
        ImGui::PushFont(strong_font());
        ImGui::PushStyleColor(ImGuiCol_Text, im_vec4(*colour));
    }
    const ImGuiTreeNodeFlags flags = default_open ? ImGuiTreeNodeFlags_DefaultOpen : ImGuiTreeNodeFlags_None;
    const bool open = ImGui::CollapsingHeader(ui_text(title), flags);
    if (colour) {
        ImGui::PopStyleColor();
        ImGui::PopFont();
    }
    return open;
}

bool begin_fixed_combo(const char* id, std::string_view preview, float width, std::optional<Rgba> preview_colour) {
    ImGui::SetNextItemWidth(px(width));
    if (preview_colour) ImGui::PushStyleColor(ImGuiCol_Text, im_vec4(*preview_colour));
    const bool open = ImGui::BeginCombo(id, ui_text(preview));
    // Popped right after BeginCombo, so the colour tints the preview, not the entries.
    if (preview_colour) ImGui::PopStyleColor();
    return open;
}

void tooltip_on_group_hover(std::string_view s) {
    // Tests the item rectangle itself, and the flag keeps the hover true while a child widget
    // holds the pointer.
    if (ImGui::IsMouseHoveringRect(ImGui::GetItemRectMin(), ImGui::GetItemRectMax()) &&
        ImGui::IsWindowHovered(ImGuiHoveredFlags_AllowWhenBlockedByActiveItem)) {
        ImGui::SetTooltip("%s", ui_text(s));
    }
}

void same_line_top(float spacing) {
    ImGui::SameLine(0.0f, spacing);
    // Zeroing the line's text baseline offset stops the next text from being lowered to the
    // baseline of an earlier field.
    ImGui::GetCurrentWindow()->DC.CurrLineTextBaseOffset = 0.0f;
}

void same_line_if_fits(float width) {
    // Screen coordinates: the last item's right edge plus spacing, compared with the window
    // content's right edge.
    const float x_after = ImGui::GetItemRectMax().x + ImGui::GetStyle().ItemSpacing.x;
    const float right = ImGui::GetWindowPos().x + ImGui::GetWindowContentRegionMax().x;
    if (x_after + width <= right) ImGui::SameLine();
}

float plain_button_width(std::string_view label, float pt) {
    return text_size(label, pt).x + ImGui::GetStyle().FramePadding.x * 2.0f;
}

void strong_label(std::string_view s, std::string_view hover) {
    text_strong(s, UiPalette::text_bright);
    // An empty hover text draws no tooltip.
    if (!hover.empty()) tooltip_on_hover(hover);
}

}  // namespace kestavo
