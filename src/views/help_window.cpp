#include "views/help_window.h"

#include <imgui.h>

#include <algorithm>

#include "app/folders.h"
#include "app/help_sections.h"
#include "ui/emoji.h"
#include "ui/widgets.h"

namespace kestavo {

namespace {

constexpr float kListWidth = 220.0f;
constexpr Rgba kCurrentFill{50, 80, 120, 255};
constexpr Rgba kTitleColour{255, 200, 100, 255};
constexpr Rgba kBodyColour{220, 220, 230, 255};
constexpr Rgba kWhite{255, 255, 255, 255};

// The cache's folder is the per-user folder's: when that is refused (at
// start-up, or found so during the run), the reason the status line gave.
void show_app_dir_refusal() {
    if (const auto refusal = app_dir_refusal()) {
        vspace(8);
        text_wrapped(app_dir_refusal_line(*refusal), kBodyPt, kStatusErrorColour);
    }
}

void show_cache_page(AppState& app) {
    if (!app.solve_cache) {
        text_wrapped(kCacheUnavailable, kBodyPt, UiPalette::warn_orange);
        show_app_dir_refusal();
        return;
    }
    const SolveCache& cache = *app.solve_cache;
    text_wrapped(kCachePageIntro, kBodyPt, UiPalette::text_muted);
    vspace(12);
    // Each counter read once for this frame; a job may be adding to them.
    for (const CacheTile& tile : cache_page_tiles(cache.hits.load(), cache.misses.load(), cache.saves.load(),
                                                  cache.read_errors.load())) {
        show_stat_tile(tile.title, tile.value, tile.colour);
        // The tile's 6 points of space after itself, here downwards.
        ImGui::SetCursorPosY(ImGui::GetCursorPosY() + px(6));
    }
    vspace(12);
    // Wrapped: a long home folder's path would otherwise run past the page.
    text_wrapped(cache_folder_text(cache.dir), kBodyPt, UiPalette::text_muted);
    // Refused during the run: the cache neither reads nor writes there now.
    show_app_dir_refusal();
    vspace(12);
    ImGui::PushStyleColor(ImGuiCol_Text, im_vec4(kWhite));
    const bool clicked = strong_button(kClearCacheLabel, ImVec2(0, 0));
    ImGui::PopStyleColor();
    tooltip_on_hover(kClearCacheHover);
    if (clicked) clear_cache_from_help(app);
}

}  // namespace

void show_help_text(std::string_view body) { text_wrapped(body, 13.0f, kBodyColour); }

// The list is 220 points wide, or as wide as its longest title needs: the
// interface's font is wider than the one those 220 points were made for,
// and a clipped title would hide what the section is about.
float section_list_width() {
    float widest = 0;
    for (const HelpSection& s : help_sections()) widest = std::max(widest, text_size(s.title, kBodyPt, true).x);
    return std::max(px(kListWidth), widest + ImGui::GetStyle().FramePadding.x * 2.0f + px(4));
}

void show_help_section_list(std::size_t current, std::optional<std::size_t>& clicked) {
    ImGui::PushStyleVar(ImGuiStyleVar_ButtonTextAlign, ImVec2(0.0f, 0.5f));
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(ImGui::GetStyle().ItemSpacing.x, px(4)));
    ImGui::PushFont(strong_font());
    const float width = section_list_width();
    const auto& sections = help_sections();
    for (std::size_t i = 0; i < sections.size(); ++i) {
        const bool is_current = i == current;
        ImGui::PushID(static_cast<int>(i));
        ImGui::PushStyleColor(ImGuiCol_Text, im_vec4(is_current ? kWhite : UiPalette::text_muted));
        ImGui::PushStyleColor(ImGuiCol_Button, im_vec4(is_current ? kCurrentFill : UiPalette::card_fill));
        if (ImGui::Button(ui_text(sections[i].title), ImVec2(width, px(28)))) clicked = i;
        ImGui::PopStyleColor(2);
        ImGui::PopID();
    }
    ImGui::PopFont();
    ImGui::PopStyleVar(2);
}

void show_help_section_page(std::size_t current, AppState& app) {
    if (current >= kHelpSectionCount) return;
    text_heading(help_sections()[current].title, kTitleColour);
    vspace(8);
    if (current == kCacheHelpSection) {
        show_cache_page(app);
        return;
    }
    ImGui::BeginChild("##help_page", ImVec2(0, 0), false);
    show_help_text(help_section_text(current, help_scenarios_folder()));
    ImGui::EndChild();
}

void show_help_body(AppState& app, HelpReport& report) {
    const std::size_t current = app.help_section.value_or(0);
    // Room for a scroll bar when the window is too short for every title.
    const float list_width = section_list_width() + ImGui::GetStyle().ScrollbarSize;
    ImGui::BeginChild("##help_sections", ImVec2(list_width, 0), false);
    show_help_section_list(current, report.new_section);
    ImGui::EndChild();
    ImGui::SameLine(0.0f, px(12));
    const ImVec2 top = ImGui::GetCursorScreenPos();
    const float height = ImGui::GetContentRegionAvail().y;
    ImGui::GetWindowDrawList()->AddLine(ImVec2(top.x, top.y), ImVec2(top.x, top.y + height),
                                        ImGui::GetColorU32(ImGuiCol_Separator));
    ImGui::Dummy(ImVec2(1.0f, height));
    ImGui::SameLine(0.0f, px(12));
    ImGui::BeginGroup();
    show_help_section_page(current, app);
    ImGui::EndGroup();
}

void show_help_window(AppState& app, HelpReport& report) { show_help_body(app, report); }

}  // namespace kestavo
