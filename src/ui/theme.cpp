/*
 * Builds the interface's dark ImGui style in a local ImGuiStyle and copies it into the current
 * context in one assignment at the end, so a current ImGui context must exist. The style starts
 * from ImGui's dark preset, and the spacings, roundings, border sizes and most colour slots are
 * then overridden. All sizes are scaled by `content_scale` last. Colours are written as 0–255
 * channels through a small helper.
 */
#include "ui/theme.h"

#include <imgui.h>

#include "ui/palette.h"

namespace kestavo {

namespace {

// Converts 0–255 channels into the 0–1 floats that ImVec4 colours use; alpha is already a
// fraction. For example, c(22, 132, 117) gives about (0.086, 0.518, 0.459, 1).
ImVec4 c(std::uint8_t r, std::uint8_t g, std::uint8_t b, float a = 1.0f) {
    return ImVec4(r / 255.0f, g / 255.0f, b / 255.0f, a);
}

}  // namespace

void install_theme(float content_scale) {
    // The preset fills every colour slot that is not set below. Working on a copy means the live
    // style changes only once.
    ImGuiStyle style;
    ImGui::StyleColorsDark(&style);

    // These sizes are in unscaled pixels; ScaleAllSizes multiplies them at the end.
    style.ItemSpacing = ImVec2(8, 7);
    style.FramePadding = ImVec2(14, 7);
    style.WindowPadding = ImVec2(12, 12);
    style.PopupRounding = 4;
    style.FrameRounding = 4;
    style.GrabRounding = 4;
    style.ChildRounding = 4;
    style.WindowRounding = 10;
    style.WindowBorderSize = 1;
    style.FrameBorderSize = 1;
    style.PopupBorderSize = 1;
    style.ScrollbarRounding = 4;
    style.TabRounding = 4;

    ImVec4* col = style.Colors;
    col[ImGuiCol_Text] = c(232, 236, 245);
    col[ImGuiCol_TextDisabled] = c(158, 166, 184);
    col[ImGuiCol_WindowBg] = c(22, 26, 38);
    col[ImGuiCol_ChildBg] = c(0, 0, 0, 0);
    col[ImGuiCol_PopupBg] = c(32, 38, 54);
    col[ImGuiCol_Border] = c(40, 46, 64);
    col[ImGuiCol_BorderShadow] = c(0, 0, 0, 0);
    // Text fields sit on the darkest background.
    col[ImGuiCol_FrameBg] = c(13, 16, 24);
    col[ImGuiCol_FrameBgHovered] = c(32, 38, 54);
    col[ImGuiCol_FrameBgActive] = c(22, 132, 117);
    col[ImGuiCol_TitleBg] = c(16, 19, 28);
    col[ImGuiCol_TitleBgActive] = c(32, 38, 54);
    col[ImGuiCol_TitleBgCollapsed] = c(16, 19, 28);
    col[ImGuiCol_MenuBarBg] = c(16, 19, 28);
    col[ImGuiCol_ScrollbarBg] = c(16, 19, 28);
    col[ImGuiCol_ScrollbarGrab] = c(40, 46, 64);
    col[ImGuiCol_ScrollbarGrabHovered] = c(70, 80, 108);
    col[ImGuiCol_ScrollbarGrabActive] = c(22, 132, 117);
    col[ImGuiCol_CheckMark] = c(34, 211, 187);
    col[ImGuiCol_SliderGrab] = c(22, 132, 117);
    col[ImGuiCol_SliderGrabActive] = c(34, 211, 187);
    col[ImGuiCol_Button] = c(32, 38, 54);
    // One border colour serves every state here, so hovering shows in the
    // fill, tinted by the hovered outline's teal.
    col[ImGuiCol_ButtonHovered] = c(27, 74, 78);
    col[ImGuiCol_ButtonActive] = c(22, 132, 117);
    col[ImGuiCol_Header] = c(20, 70, 64);
    col[ImGuiCol_HeaderHovered] = c(27, 74, 78);
    col[ImGuiCol_HeaderActive] = c(22, 132, 117);
    col[ImGuiCol_Separator] = c(40, 46, 64);
    col[ImGuiCol_SeparatorHovered] = c(22, 132, 117);
    col[ImGuiCol_SeparatorActive] = c(34, 211, 187);
    col[ImGuiCol_ResizeGrip] = c(40, 46, 64);
    col[ImGuiCol_ResizeGripHovered] = c(22, 132, 117);
    col[ImGuiCol_ResizeGripActive] = c(34, 211, 187);
    col[ImGuiCol_Tab] = c(32, 38, 54);
    col[ImGuiCol_TabHovered] = c(27, 74, 78);
    col[ImGuiCol_TabActive] = c(22, 132, 117);
    col[ImGuiCol_TableHeaderBg] = c(16, 19, 28);
    col[ImGuiCol_TableBorderStrong] = c(40, 46, 64);
    col[ImGuiCol_TableBorderLight] = c(40, 46, 64);
    col[ImGuiCol_TableRowBgAlt] = c(22, 26, 38);
    col[ImGuiCol_TextSelectedBg] = c(20, 70, 64);
    col[ImGuiCol_NavHighlight] = c(34, 211, 187);
    // 150 of 255 is an alpha of about 0.59, the same dimming that show_modal_backdrop paints.
    col[ImGuiCol_ModalWindowDimBg] = c(0, 0, 0, 150.0f / 255.0f);

    // Scaling comes after every size is set, so each is multiplied exactly once: at a
    // content_scale of 2, FramePadding (14, 7) becomes (28, 14). Each call starts from a fresh
    // local style, so calling install_theme again never compounds the scale.
    style.ScaleAllSizes(content_scale);
    ImGui::GetStyle() = style;
}

}  // namespace kestavo
