/*
 * Draws the top bar: logo, seven mode tabs and a row of six icon buttons held to the right edge.
 * The tabs' padding is computed from the room left once the labels, the toolbar and the gaps are
 * taken away, and a click sets the mode or opens a panel in AppState.
 */
#include "views/header_bar.h"

#include <imgui.h>

#include <algorithm>

#include "ui/emoji.h"
#include "ui/widgets.h"
#include "views/toolbar_actions.h"

namespace kestavo {

const std::array<ModeTab, 7> kModeTabs = {{
    {Mode::Assistant, "⭐ Assistant", "Le plus simple : ta main face à la range adverse. Idéal pour débuter."},
    {Mode::Preflop, "🎯 Préflop",
     "2 cartes + position → range d'ouverture (ou push/fold si tapis court). Instantané, sans solveur."},
    {Mode::FlopUnified, "Flop", "3 cartes : solveur complet, optimise flop, turn et river ensemble (le plus long)."},
    {Mode::Flop, "Flop rapide", "3 cartes : version rapide, agrégée (EV seulement, sans stratégie flop)."},
    {Mode::TurnUnified, "Turn", "4 cartes : solveur complet, optimise turn et river ensemble."},
    {Mode::TurnRivers, "Turn rapide", "4 cartes : version rapide, agrégée sur tous les rivers."},
    {Mode::River, "River", "Spot complet sur 5 cartes (board final, dernière mise)."},
}};

namespace {

struct ToolbarButton {
    std::string_view glyph;
    std::string_view tooltip;
};

// Rightmost first.
constexpr ToolbarButton kToolbar[] = {
    {"❓", "Aide — tour des fonctionnalités"},
    {"🎓", "Entraînement — drille tes ranges préflop"},
    {"👥", "Joueurs à la table"},
    {"🏆", "Calculateur ICM + Nash push/fold"},
    {"⚙", "Réglages — presets, exploits, historique, sauver/charger"},
    {"🎲", "Config tournoi — structure, sièges, séquence préflop"},
};

void show_logo() {
    text("◆", 18.0f, false, UiPalette::accent_teal);
    ImGui::SameLine(0.0f, 0.0f);
    hspace(2);
    text("KEST", 18.0f, true, UiPalette::text_bright);
    ImGui::SameLine(0.0f, 0.0f);
    text("AVO", 18.0f, true, UiPalette::accent_teal);
    ImGui::SameLine(0.0f, 0.0f);
    hspace(14);
}

// `padding`: what the tab adds to its label's width, in pixels.
void show_mode_tab(AppState& app, const ModeTab& tab, float padding) {
    const ImVec2 label = text_size(tab.label, 15.0f);
    ImGui::PushID(static_cast<int>(tab.mode));
    // Each tab is 34 points tall; the toolbar is centred vertically on that height.
    const bool clicked = ImGui::InvisibleButton("tab", ImVec2(label.x + padding, px(34)));
    ImGui::PopID();
    const bool hovered = ImGui::IsItemHovered();
    const bool selected = app.spot.mode == tab.mode;
    const ImVec2 a = ImGui::GetItemRectMin(), b = ImGui::GetItemRectMax();
    ImDrawList* dl = ImGui::GetWindowDrawList();
    if (selected) {
        dl->AddRectFilled(a, b, im_col(UiPalette::bar_fill), px(6));
    } else if (hovered) {
        dl->AddRectFilled(a, b, im_col(UiPalette::card_fill), px(6));
    }
    paint_text_centred(dl, ImVec2((a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f), tab.label, 15.0f, false,
                       selected || hovered ? UiPalette::text_bright : UiPalette::text_muted);
    if (selected) {
        // The selected tab's underline is 2.5 points thick, sits 2.5 points above the bottom, and
        // is inset 6 points on each side.
        const float y = b.y - px(2.5f);
        dl->AddLine(ImVec2(a.x + px(6), y), ImVec2(b.x - px(6), y), im_col(UiPalette::accent_teal), px(2.5f));
    }
    tooltip_on_hover(tab.tooltip);
    if (clicked) set_mode(app.spot, tab.mode);
}

float icon_button_width(std::string_view glyph) {
    return text_size(glyph, 17.0f).x + ImGui::GetStyle().FramePadding.x * 2.0f;
}

float toolbar_width() {
    float total = 0;
    for (const ToolbarButton& b : kToolbar) total += icon_button_width(b.glyph);
    // Six buttons leave five gaps: at 30 px each with 4 px spacing, 180 + 20 = 200 px.
    return total + ImGui::GetStyle().ItemSpacing.x * static_cast<float>(std::size(kToolbar) - 1);
}

// Each tab is its label plus 28 points. A window too narrow for the whole
// row (its smallest sizes, in wide fonts) narrows that margin, down to 8
// points, rather than let the tabs run under the toolbar's buttons.
float tab_padding() {
    const float spacing = ImGui::GetStyle().ItemSpacing.x;
    float labels = 0;
    for (const ModeTab& tab : kModeTabs) labels += text_size(tab.label, 15.0f).x;
    const float tabs = static_cast<float>(kModeTabs.size());
    // Called after show_header_bar pushes its 4-point spacing, so that is the spacing counted
    // here. There is one gap per tab, because SameLine follows the last tab too, before the
    // toolbar.
    const float room = ImGui::GetWindowContentRegionMax().x - ImGui::GetCursorPosX() - toolbar_width() - spacing * tabs;
    // For example, 1000 px of room and 700 px of labels give 300 / 7 ≈ 43 px, clamped to 28
    // points; with 100 px of room left over it would be 8 points.
    return std::clamp((room - labels) / tabs, px(8), px(28));
}

}  // namespace

void show_toolbar(AppState& app) {
    // Laid out from the right edge leftwards: the first button of the list
    // stands at the right edge.
    const float x = ImGui::GetWindowContentRegionMax().x - toolbar_width();
    // Centred on the 34-point tabs.
    const float row_y = ImGui::GetCursorPosY();
    // The height of a 17-point glyph scaled from the body font, plus vertical frame padding.
    const float button_h = ImGui::GetFontSize() * 17.0f / kBodyPt + ImGui::GetStyle().FramePadding.y * 2.0f;
    // If the buttons are taller than the tabs, the offset is zero rather than negative.
    ImGui::SetCursorPos(ImVec2(x, row_y + std::max(0.0f, (px(34) - button_h) * 0.5f)));
    // Counts down so the last entry is drawn leftmost and the first ends at the right edge. The
    // index is both the ID and the switch case.
    for (std::size_t i = std::size(kToolbar); i-- > 0;) {
        const ToolbarButton& b = kToolbar[i];
        ImGui::PushID(static_cast<int>(i));
        const bool clicked = icon_button(b.glyph, b.tooltip);
        ImGui::PopID();
        if (i > 0) ImGui::SameLine();
        if (!clicked) continue;
        switch (i) {
            case 0: app.help_section = 0; break;
            case 1: start_training_from_toolbar(app); break;
            case 2: app.seats_open = true; break;
            case 3: open_icm_from_toolbar(app); break;
            // Settings and tournament toggle on each click, while seats only opens.
            case 4: app.settings_open = !app.settings_open; break;
            case 5: app.tournament_open = !app.tournament_open; break;
            default: break;
        }
    }
}

void show_header_bar(AppState& app) {
    show_logo();
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(px(4), ImGui::GetStyle().ItemSpacing.y));
    const float padding = tab_padding();
    for (const ModeTab& tab : kModeTabs) {
        show_mode_tab(app, tab, padding);
        ImGui::SameLine();
    }
    show_toolbar(app);
    ImGui::PopStyleVar();
}

void show_header_panel(AppState& app) { show_header_bar(app); }

}  // namespace kestavo
