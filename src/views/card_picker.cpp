/*
 * Draws the card picker: a rank header, four suit rows of 13 clickable cells, then the button row.
 * show_card_picker_window copies the selection as the frame begins, and each cell draws itself
 * from picker_cell_state and, when clicked, passes its card to picker_click, which edits the
 * shared selection in place. The columns line up only while item spacing is zero and the header
 * and rows use the same widths.
 */
#include "views/card_picker.h"

#include <imgui.h>

#include <algorithm>

#include "core/fault.h"
#include "ui/emoji.h"
#include "ui/widgets.h"
#include "views/setup_widgets.h"

namespace kestavo {

namespace {

constexpr std::string_view kSuitGlyphs[] = {"♣", "♦", "♥", "♠"};
constexpr Rgba kRedSuit{230, 80, 80, 255};
constexpr Rgba kBlackSuit{230, 230, 230, 255};

// Suits 1 and 2 (diamonds and hearts, by the glyph table) are red, and 0 and 3 are light.
Rgba suit_colour(unsigned suit) { return suit == 1 || suit == 2 ? kRedSuit : kBlackSuit; }

void show_picker_cell(Card card, std::vector<Card>& selection, const PickerSetup& setup,
                      const std::vector<Card>& at_start) {
    const PickerCellState state = picker_cell_state(setup, selection, card);
    // Every button is labelled "card", so the card's index is what keeps the 52 IDs apart.
    ImGui::PushID(static_cast<int>(card_index(card)));
    const bool clicked = ImGui::InvisibleButton("card", px(44, 44));
    ImGui::PopID();
    const bool hovered = ImGui::IsItemHovered();
    const ImVec2 a = ImGui::GetItemRectMin(), b = ImGui::GetItemRectMax();
    ImDrawList* dl = ImGui::GetWindowDrawList();
    const float r = px(5);
    // The first matching state wins: a selected card is green even if it is also taken, and the
    // hover tint shows only on cells that can be added.
    const Rgba fill = state.selected               ? UiPalette::good_green
                      : state.taken                ? UiPalette::header_fill
                      : state.addable && hovered   ? UiPalette::chip_fill
                                                   : UiPalette::card_fill;
    dl->AddRectFilled(a, b, im_col(fill), r);
    // Just outside the cell's edge.
    if (state.selected) {
        // A selected cell gets a 2-point teal border 1 point outside it, and any other cell a
        // 1-point stroke half a point outside.
        dl->AddRect(ImVec2(a.x - px(1), a.y - px(1)), ImVec2(b.x + px(1), b.y + px(1)),
                    im_col(UiPalette::accent_teal), r, 0, px(2));
    } else {
        dl->AddRect(ImVec2(a.x - px(0.5f), a.y - px(0.5f)), ImVec2(b.x + px(0.5f), b.y + px(0.5f)),
                    im_col(UiPalette::card_stroke), r, 0, px(1));
    }
    const Rgba label_colour = state.selected ? UiPalette::header_fill
                              : state.taken  ? UiPalette::text_dim
                                             : suit_colour(card_suit(card));
    paint_text_centred(dl, ImVec2((a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f), picker_card_label(card), 18.0f, false,
                       label_colour);
    if (hovered) {
        // This reads the frame-start copy, so a click on another cell earlier in this frame does
        // not change this tooltip.
        const bool was_selected = std::find(at_start.begin(), at_start.end(), card) != at_start.end();
        ImGui::SetTooltip("%s", ui_text(picker_cell_tooltip(setup, card, was_selected)));
    }
    // The click is handled after drawing, so the cell shows its new state from the next frame.
    if (clicked) picker_click(setup, selection, card);
}

}  // namespace

void show_picker_rank_header() {
    ImDrawList* dl = ImGui::GetWindowDrawList();
    // This is 36 points, the suit row's 34-point glyph plus its 2-point gap, so each rank head
    // stands over its column.
    ImGui::Dummy(px(36, 20));
    // Ranks 12 down to 0 give heads A to 2, each 44 wide plus a 2-point gap, the same as a cell
    // and its gap.
    for (int rank = 12; rank >= 0; --rank) {
        ImGui::SameLine(0.0f, 0.0f);
        ImGui::Dummy(px(44, 20));
        const ImVec2 a = ImGui::GetItemRectMin(), b = ImGui::GetItemRectMax();
        const std::string_view rank_char(&kRankChars[static_cast<std::size_t>(rank)], 1);
        paint_text_centred(dl, ImVec2((a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f), rank_char, 14.0f, false,
                           UiPalette::text_muted);
        ImGui::SameLine(0.0f, 0.0f);
        ImGui::Dummy(px(2, 20));
    }
}

void show_picker_suit_row(unsigned suit, std::vector<Card>& selection, const PickerSetup& setup,
                          const std::vector<Card>& at_start) {
    ImGui::Dummy(px(34, 44));
    const ImVec2 a = ImGui::GetItemRectMin(), b = ImGui::GetItemRectMax();
    paint_text_centred(ImGui::GetWindowDrawList(), ImVec2((a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f), kSuitGlyphs[suit],
                       22.0f, false, suit_colour(suit));
    // The head and this gap make the column heads' lead: each cell stands
    // under its rank.
    ImGui::SameLine(0.0f, px(2));
    for (int rank = 12; rank >= 0; --rank) {
        show_picker_cell(card_of(static_cast<unsigned>(rank), suit), selection, setup, at_start);
        ImGui::SameLine(0.0f, 0.0f);
        ImGui::Dummy(px(2, 44));
        // There is no SameLine after rank 0, so the next suit row starts on a new line.
        if (rank > 0) ImGui::SameLine(0.0f, 0.0f);
    }
}

void show_picker_buttons(bool accepted, std::vector<Card>& selection, PickerReport& report) {
    if (confirm_button(accepted ? "✓  Valider" : "✗  Sélection incomplète", accepted)) report.valider = true;
    ImGui::SameLine(0.0f, px(8));
    if (cancel_button()) report.annuler = true;
    ImGui::SameLine(0.0f, px(8));
    if (plain_button("Tout effacer", 14.0f)) selection.clear();
}

void show_card_picker_window(AppState& app, const PickerSetup& setup, PickerReport& report) {
    // Reaching here without a selection is a fault, not an empty picker.
    if (!app.picker_selection) fault("ouvert plus haut");
    std::vector<Card>& selection = *app.picker_selection;
    const bool accepted = picker_count_accepted(setup, selection.size());
    text(picker_count_line(setup, selection.size()), accepted ? UiPalette::good_green : UiPalette::amber);
    text(picker_current_line(setup, selection), 15.0f, true, UiPalette::accent_teal);
    vspace(8);
    // This is a copy and not a reference, because the grid's clicks edit `selection` while the
    // tooltips read this.
    const std::vector<Card> at_start = selection;
    // With zero spacing, the explicit Dummies alone set the gaps between cells and rows.
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(0.0f, 0.0f));
    show_picker_rank_header();
    // From top to bottom: spades, hearts, diamonds, clubs.
    static constexpr unsigned kSuitRows[] = {3, 2, 1, 0};
    for (unsigned suit : kSuitRows) {
        show_picker_suit_row(suit, selection, setup, at_start);
        ImGui::Dummy(px(0, 2));
    }
    ImGui::PopStyleVar();
    vspace(8);
    spaced_separator(6);
    vspace(8);
    // The count may have changed with a click in the grid this frame.
    show_picker_buttons(picker_count_accepted(setup, selection.size()), selection, report);
    vspace(6);
    text_wrapped(kPickerHint, kSmallPt, UiPalette::text_muted);
}

}  // namespace kestavo
