/*
 * Draws the multi-way equity card: the player's hand from the spot settings against the opponents
 * still in after the preflop sequence. If the hand does not parse, it shows a warning and stops.
 * Otherwise it draws a clickable hand row, calls refresh_multiway_equity to bring
 * app.multiway_equity up to date for this outcome and hand, and shows the figure only if one is
 * stored.
 */
#include "views/multiway_equity_card.h"

#include <imgui.h>

#include <algorithm>

#include <fmt/format.h>

#include "app/tournament_config.h"
#include "core/number.h"
#include "ui/widgets.h"
#include "views/inset_text.h"

namespace kestavo {

void show_multiway_hand_row(Hand hand, PickerTarget& picker_target,
                            std::optional<std::vector<Card>>& picker_selection) {
    // The label sits on the middle of the 54-point card slots.
    ImGui::BeginGroup();
    // Space above the label: half of what the slot height leaves over the label height, minus the
    // item spacing the Dummy adds. At scale 1, a 16-pixel label and 4-pixel spacing give (54 − 16)
    // / 2 − 4 = 15. The result is clamped at zero.
    const float above = (px(54) - text_size("Ta main", 12.0f).y) * 0.5f - ImGui::GetStyle().ItemSpacing.y;
    ImGui::Dummy(ImVec2(0, std::max(0.0f, above)));
    text("Ta main", 12.0f, false, UiPalette::text_muted);
    ImGui::EndGroup();
    ImGui::SameLine();
    const Card cards[] = {hand.first, hand.second};
    // Clicking the chips aims the card picker at the player's hand and preloads the two current
    // cards as its selection.
    if (show_card_chip(2, ImVec2(40, 54), cards)) {
        picker_target = PickerTarget::MyHand;
        picker_selection = std::vector<Card>{hand.first, hand.second};
    }
}

void show_multiway_equity_value(double equity, std::uint64_t opponents, std::uint64_t valid_trials) {
    begin_framed_group(FrameStyle{UiPalette::card_fill, std::nullopt, 1.0f, 5.0f, 7, 7, 3, 3});
    // The equity is a fraction, shown as a percentage with one decimal: 0.4567 → "45.7%".
    show_caption_value("Équité", format_fixed(equity * 100.0, 1) + "%", UiPalette::good_green);
    end_framed_group();
    ImGui::SameLine();
    ImGui::AlignTextToFramePadding();
    text(fmt::format("vs {} adv. · {} sims", opponents, valid_trials), 11.0f, false, UiPalette::text_muted);
}

void show_multiway_equity(const PreflopOutcome& outcome, AppState& app) {
    text_strong("🎲  Mon équité multi-way", UiPalette::accent_teal);
    text_wrapped_inset(
        fmt::format("Ta main (celle des « Paramètres du spot ») contre les {} adversaire(s) encore en jeu.",
                    outcome.opponents.size()),
        11.5f, UiPalette::text_muted, 10);
    vspace(4);
    const auto hand = parse_hand(app.spot.my_hand);
    if (!hand) {
        text_wrapped_inset("⚠ Choisis tes 2 cartes dans « Paramètres du spot » pour voir ton équité.", 11.5f,
                           UiPalette::amber, 10);
        return;
    }
    show_multiway_hand_row(*hand, app.picker_target, app.picker_selection);
    refresh_multiway_equity(app, outcome, *hand);
    // If app.multiway_equity is empty, the card ends after the hand row.
    if (const auto& e = app.multiway_equity) {
        vspace(6);
        show_multiway_equity_value(e->equity, e->opponents, e->valid_trials);
    }
}

}  // namespace kestavo
