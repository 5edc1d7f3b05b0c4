/*
 * Draws the clickable 13 × 13 hand-class grid that edits app.range_builder.selected. Preset
 * buttons sit above it, and the selection count and the Valider / Annuler buttons sit below. Each
 * grid row has a rank label followed by kGridSize cells. A cell is an invisible button that is
 * painted by hand through the window draw list and toggles its class in the set when clicked. Item
 * spacing is zero across the whole grid, so only the dummies fix each cell's position, and the
 * 1-pixel dummies form the gaps. Valider is only reported to the caller, while Annuler acts on the
 * app state itself.
 */
#include "views/range_builder.h"

#include <imgui.h>

#include "ui/emoji.h"
#include "ui/widgets.h"
#include "views/setup_widgets.h"

namespace kestavo {

namespace {

// Grid order: A first.
constexpr char kGridRanks[] = "AKQJT98765432";

// Centres the text on the rectangle of the item submitted just before, so it must follow that
// Dummy or button. It draws into the window draw list without adding a layout item.
void paint_in_last_item(std::string_view s, float pt, Rgba colour) {
    const ImVec2 a = ImGui::GetItemRectMin(), b = ImGui::GetItemRectMax();
    paint_text_centred(ImGui::GetWindowDrawList(), ImVec2((a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f), s, pt, false,
                       colour);
}

// The set is only changed after the cell is drawn, so a click shows its new colour on the next
// frame.
void show_grid_cell(std::size_t row, std::size_t col, std::set<HandClass>& selected) {
    const HandClass cls = grid_class(row, col);
    const bool is_selected = selected.contains(cls);
    // Every cell uses the same "cell" label, so the pushed ID must differ per cell. For example,
    // row 2, col 5 gives 2 * kGridSize + 5 = 31, and each of the 169 cells gets its own number.
    ImGui::PushID(static_cast<int>(row * kGridSize + col));
    const bool clicked = ImGui::InvisibleButton("cell", px(40, 40));
    ImGui::PopID();
    const bool hovered = ImGui::IsItemHovered();
    const ImVec2 a = ImGui::GetItemRectMin(), b = ImGui::GetItemRectMax();
    ImDrawList* dl = ImGui::GetWindowDrawList();
    Rgba fill;
    // Selection wins over hover, and hover wins over the base shade, which tells pairs, suited and
    // offsuit classes apart.
    if (is_selected) {
        fill = rgb(50, 140, 60);
    } else if (hovered) {
        fill = rgb(70, 80, 100);
    } else {
        fill = cls.kind == HandClassKind::Pair     ? rgb(45, 55, 70)
               : cls.kind == HandClassKind::Suited ? rgb(40, 50, 60)
                                                   : rgb(35, 40, 48);
    }
    const float r = px(3);
    dl->AddRectFilled(a, b, im_col(fill), r);
    if (is_selected) {
        dl->AddRect(a, b, im_col(rgb(144, 238, 144)), r, 0, px(1.5f));
    } else {
        dl->AddRect(a, b, im_col(rgb(60, 60, 60)), r, 0, px(0.5f));
    }
    paint_text_centred(dl, ImVec2((a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f), format_hand_class(cls), 13.0f, false,
                       is_selected ? rgb(255, 255, 255) : rgb(180, 190, 210));
    // The click is read from the button before the PopID, but acting on it here keeps the drawing
    // above consistent with is_selected.
    if (clicked) toggle_hand_class(selected, cls);
}

}  // namespace

// Each preset assigns to the whole selection, replacing it rather than adding to it. "Tout" and
// "Effacer" also replace the set, with every class or with none.
void show_range_builder_presets(std::set<HandClass>& selected) {
    ImGui::AlignTextToFramePadding();
    text_strong("Préremplir : ", UiPalette::text_bright);
    for (const RangeBuilderPreset& p : range_builder_presets()) {
        ImGui::SameLine();
        if (plain_button(p.label)) selected = range_to_class_grid(p.range);
        tooltip_on_hover(p.hover);
    }
    ImGui::SameLine();
    if (plain_button("Tout")) selected = all_hand_classes();
    ImGui::SameLine();
    if (plain_button("Effacer")) selected.clear();
}

// The 20-wide leading dummy matches the rank-label column of the rows. Each 40-wide dummy plus
// 1-pixel dummy mirrors one cell and its gap, so each letter sits above its column.
void show_range_builder_header() {
    ImGui::Dummy(px(20, 20));
    for (std::size_t col = 0; col < kGridSize; ++col) {
        ImGui::SameLine(0.0f, 0.0f);
        ImGui::Dummy(px(40, 20));
        paint_in_last_item(std::string_view(&kGridRanks[col], 1), 13.0f, UiPalette::text_muted);
        ImGui::SameLine(0.0f, 0.0f);
        ImGui::Dummy(px(1, 20));
    }
}

// Row and col index kGridRanks, so both must stay below kGridSize for the one-character view to
// read a real rank letter.
void show_range_builder_row(std::size_t row, std::set<HandClass>& selected) {
    ImGui::Dummy(px(20, 40));
    paint_in_last_item(std::string_view(&kGridRanks[row], 1), 13.0f, UiPalette::text_muted);
    for (std::size_t col = 0; col < kGridSize; ++col) {
        ImGui::SameLine(0.0f, 0.0f);
        show_grid_cell(row, col, selected);
        ImGui::SameLine(0.0f, 0.0f);
        ImGui::Dummy(px(1, 40));
    }
}

// Annuler clears the selection and sets the target to kBuilderClosed directly, while Valider only
// sets the report flag for the frame to apply.
void show_range_builder_buttons(AppState& app, RangeBuilderReport& report) {
    if (confirm_button("✓  Valider", true)) report.valider = true;
    ImGui::SameLine(0.0f, px(8));
    if (cancel_button()) {
        app.range_builder.selected.clear();
        app.range_builder.target = kBuilderClosed;
    }
}

void show_range_builder_window(AppState& app, RangeBuilderReport& report) {
    std::set<HandClass>& selected = app.range_builder.selected;
    text_wrapped(
        "Clique sur les cases pour inclure / exclure les mains. Diagonale = paires, au-dessus = suited, sous = "
        "offsuit.",
        kBodyPt, UiPalette::text_muted);
    vspace(8);
    show_range_builder_presets(selected);
    vspace(6);
    spaced_separator(6);
    vspace(6);
    // Zero spacing makes the dummies alone decide the grid layout. The PopStyleVar after the last
    // row must match this push.
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(0.0f, 0.0f));
    show_range_builder_header();
    ImGui::Dummy(px(0, 1));
    for (std::size_t row = 0; row < kGridSize; ++row) {
        show_range_builder_row(row, selected);
        ImGui::Dummy(px(0, 1));
    }
    ImGui::PopStyleVar();
    vspace(8);
    spaced_separator(6);
    vspace(6);
    text_strong(range_builder_count_line(selected), UiPalette::status_ok);
    vspace(8);
    show_range_builder_buttons(app, report);
}

}  // namespace kestavo
