/*
 * Draws the presets section of the settings window. Each side gets a row with seat and chart-kind
 * combos and a "↓" button that loads that chart into the spot's range. The combos write straight
 * into SpotSettings fields, and the actual loading is left to the load_* functions. In assistant
 * mode only the first side's row is shown, labelled "Adv", and the IP row and the load-both button
 * are hidden. A short stack adds a push-range line and loader, and a warning about the first side
 * is shown when first_side_warning yields one.
 */
#include "views/range_presets.h"

#include <imgui.h>

#include "app/pushfold_charts.h"
#include "app/range_presets.h"
#include "ui/emoji.h"
#include "ui/widgets.h"
#include "views/setup_widgets.h"

namespace kestavo {

namespace {

// The ID scope from `id` lets both rows reuse the labels "##seat" and "##kind" without their
// combos clashing. The combo widths are fixed at 70 and 115.
void seat_and_kind_combos(const char* id, Position& position, PresetChartKind& kind, std::span<const Position> seats) {
    ImGui::PushID(id);
    ImGui::SameLine();
    if (begin_fixed_combo("##seat", position_label(position), 70)) {
        show_position_choices(seats, position);
        ImGui::EndCombo();
    }
    ImGui::SameLine();
    if (begin_fixed_combo("##kind", preset_chart_kind_label(kind), 115)) {
        show_chart_kind_choices(kind);
        ImGui::EndCombo();
    }
    ImGui::PopID();
}

}  // namespace

// The first side's chart kind is kept in spot.preflop_chart_tab, while the IP row uses
// spot.ip_chart_kind.
void show_oop_preset_row(SpotSettings& spot, std::span<const Position> seats, bool assistant) {
    ImGui::AlignTextToFramePadding();
    text(assistant ? "Adv :" : "OOP :", UiPalette::text_bright);
    seat_and_kind_combos("first_side", spot.oop_position, spot.preflop_chart_tab, seats);
    ImGui::SameLine();
    // The two "↓" buttons share a label, so each is pushed under its own ID to keep their clicks
    // apart.
    ImGui::PushID("first_side_load");
    if (plain_button("↓")) load_first_side(spot, assistant);
    tooltip_on_hover(assistant ? "Remplace la range adverse" : "Remplace la range OOP");
    ImGui::PopID();
}

void show_ip_preset_row(SpotSettings& spot, std::span<const Position> seats) {
    ImGui::AlignTextToFramePadding();
    text("IP  :", UiPalette::text_bright);
    seat_and_kind_combos("second_side", spot.ip_position, spot.ip_chart_kind, seats);
    ImGui::SameLine();
    ImGui::PushID("second_side_load");
    if (plain_button("↓")) load_second_side(spot);
    tooltip_on_hover("Remplace la range IP");
    ImGui::PopID();
}

// When there is no jam range for this stack and the OOP seat, a muted line replaces the button.
// The range is always looked up for oop_position, in both modes.
void show_push_range_loader(SpotSettings& spot, std::uint32_t stack_bb, bool assistant) {
    if (!pushfold_jam_range(stack_bb, spot.oop_position)) {
        text_small(no_push_range_text(spot.oop_position), UiPalette::text_muted);
        return;
    }
    if (plain_button(push_range_button_label(spot.oop_position, stack_bb))) load_push_range(spot, stack_bb, assistant);
    tooltip_on_hover(assistant ? "Charge la range push optimale dans la range adverse"
                               : "Charge la range push dans OOP");
}

void show_range_presets(SpotSettings& spot, bool assistant) {
    text(kPresetsIntro, 11.0f, false, UiPalette::text_muted);
    tooltip_on_hover(kPresetsIntroHover);
    const auto seats = table_format_seats(spot.table_format);
    show_oop_preset_row(spot, seats, assistant);
    if (!assistant) {
        show_ip_preset_row(spot, seats);
        // This loads both sides from the seats and kinds chosen in the two rows above.
        if (plain_button("⟳ Charger OOP + IP d'un coup")) load_both_sides(spot);
        tooltip_on_hover("Remplace les deux ranges par les presets ci-dessus");
    }
    // The push section appears only when short_stack_bb yields a stack size, and that size is
    // passed on to the loader.
    if (const auto bb = short_stack_bb(spot)) {
        vspace(4);
        text_small(short_stack_line(*bb), rgb(255, 180, 50));
        show_push_range_loader(spot, *bb, assistant);
    }
    if (const auto warning = first_side_warning(spot)) text_small(*warning, UiPalette::warn_orange);
    vspace(4);
}

}  // namespace kestavo
