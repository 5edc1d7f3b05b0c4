/*
 * Draws the long-form spot inputs in one of two forms picked by the mode: the solver form (board,
 * OOP and IP ranges, pot and sizings, pot type, effective stack) or the assistant form (own hand,
 * board, opponent ranges, pot and amount to call). Text fields are bound straight to the
 * SpotSettings strings, so typing edits the spot in place. Card chips and builder buttons edit
 * nothing themselves; they open the card picker or the range builder with a target. The pot type
 * combo is followed by apply_pot_type_change, which gets the value from before the combo.
 */
#include "views/spot_inputs.h"

#include <imgui.h>

#include <fmt/format.h>

#include "app/spot_bar.h"
#include "app/spot_inputs.h"
#include "ui/emoji.h"
#include "ui/widgets.h"
#include "views/setup_widgets.h"

namespace kestavo {

namespace {

// Sizes in points of a card slot and of a range field, shared by both forms.
const ImVec2 kSlotSize{40, 54};
const ImVec2 kRangeField{280, 22};

void small_muted(std::string_view s) { text_small(s, UiPalette::text_muted); }

std::vector<Card> hand_cards_of(std::string_view text) {
    // A text that does not parse gives no cards, so the chip shows empty slots.
    if (const auto h = parse_hand(text)) return {h->first, h->second};
    return {};
}

// Two columns side by side, `gap` points apart.
template <class Left, class Right>
void two_columns(Left&& left, Right&& right, float gap = 10) {
    ImGui::BeginGroup();
    left();
    ImGui::EndGroup();
    // same_line_top keeps the right column's title level with the left one's, instead of dropping
    // it to the baseline of the left field.
    same_line_top(px(gap));
    ImGui::BeginGroup();
    right();
    ImGui::EndGroup();
}

void show_solver_form(AppState& app) {
    SpotSettings& spot = app.spot;
    // The board count comes from the mode; when it is zero the chip is skipped while the label
    // still reads 0 cards.
    const std::size_t board_cards = required_board_cards(spot.mode);
    strong_label(fmt::format("Board ({} cartes)", board_cards));
    small_muted("Clique pour choisir les cartes");
    // Both forms scope their board chip as "inputs_board"; only one form is drawn per frame, so
    // the IDs never meet.
    ImGui::PushID("inputs_board");
    if (board_cards > 0) {
        const BoardChipContent chip = board_chip_content(board_cards, spot.board);
        if (show_card_chip(chip.slots, kSlotSize, chip.cards)) open_card_picker(app, PickerTarget::BoardText);
    }
    ImGui::PopID();
    vspace(8);

    strong_label(
        "Range OOP — toi (hors de position)",
        "OOP = Out Of Position : tu parles EN PREMIER au postflop. C'est ta range (le joueur que tu analyses).");
    text_field("##inputs_oop", spot.oop, "AA,KK,AKs", kRangeField);
    show_range_status(spot.oop);
    show_oop_range_buttons(app);
    vspace(8);

    strong_label("Range IP — adversaire (en position)",
                 "IP = In Position : l'adversaire parle APRÈS toi au postflop. C'est la range que tu affrontes.");
    text_field("##inputs_ip", spot.ip, "QQ,JJ,TT", kRangeField);
    show_range_status(spot.ip);
    // Builder index 1 is the IP side and 0 the OOP side, as in show_oop_range_buttons.
    if (plain_button("🎨  Construire IP visuellement")) open_range_builder_on(app, 1);
    vspace(8);

    show_pot_and_sizing_row(spot);
    text("River : sépare plusieurs tailles par des virgules.", 11.0f, false, UiPalette::text_muted);
    vspace(8);

    strong_label("Type de pot (contexte préflop)", kPotTypeHover);
    // Captured before the combo, so apply_pot_type_change can compare it with the choice made this
    // frame.
    const PotType before = spot.pot_type;
    if (begin_fixed_combo("##pot_type", pot_type_choice(spot.pot_type).label, 280)) {
        show_pot_type_choices(spot.pot_type);
        ImGui::EndCombo();
    }
    apply_pot_type_change(spot, before);
    text_wrapped(pot_type_choice(spot.pot_type).description, kSmallPt, UiPalette::text_muted);
    vspace(8);

    strong_label("Stack effective restant");
    text_field("##inputs_stack", spot.effective_stack, "9750", ImVec2(130, 22));
    vspace(12);
}

void show_assistant_form(AppState& app) {
    SpotSettings& spot = app.spot;
    strong_label("Ta main");
    small_muted("Clique pour choisir tes 2 cartes");
    ImGui::PushID("inputs_hand");
    if (show_card_chip(2, kSlotSize, hand_cards_of(spot.my_hand))) open_card_picker(app, PickerTarget::MyHand);
    ImGui::PopID();
    vspace(12);

    strong_label("Board");
    small_muted("Clique pour poser le flop / turn / river");
    ImGui::PushID("inputs_board");
    // The assistant board always offers five slots, whatever the street.
    const BoardChipContent chip = board_chip_content(5, spot.board);
    if (show_card_chip(chip.slots, kSlotSize, chip.cards)) open_card_picker(app, PickerTarget::BoardText);
    ImGui::PopID();
    vspace(12);

    strong_label("Range adverse");
    // The opponent range is spot.ip, the same field the solver form labels IP.
    text_field("##inputs_ip", spot.ip, "22+, A2s+, ...", kRangeField);
    show_range_status(spot.ip);
    if (plain_button("🎨  Construire la range visuellement")) open_range_builder_on(app, 1);
    tooltip_on_hover("Ouvre une matrice 13x13 cliquable pour choisir les mains");
    vspace(4);
    small_muted("Ou charge une range type ci-dessous (Presets) →");
    vspace(8);

    text_strong("Adversaires en plus (multi-way, optionnel)", UiPalette::accent_teal);
    text_wrapped("Laisse vide pour un face-à-face. Renseigne 1 ou 2 ranges de plus pour une équité multi-way (Monte "
                 "Carlo).",
                 11.5f, UiPalette::text_muted);
    vspace(2);
    // The two extra opponent ranges; empty fields mean heads-up, as the text above says.
    text_field("##inputs_opponent2", spot.opponent2_range, "Adversaire 2 (ex : JJ,TT,AQs)", kRangeField);
    text_field("##inputs_opponent3", spot.opponent3_range, "Adversaire 3 (optionnel)", kRangeField);
    vspace(12);

    show_pot_odds_row(spot);
    vspace(12);
}

}  // namespace

void show_oop_range_buttons(AppState& app) {
    if (plain_button("🎨  Construire OOP visuellement")) open_range_builder_on(app, 0);
    // Measured before the second button is drawn, so it joins the first one's line only when its
    // whole width fits.
    same_line_if_fits(plain_button_width("🃏  Ma main exacte"));
    if (plain_button("🃏  Ma main exacte")) open_card_picker(app, PickerTarget::ExactHandOop);
    tooltip_on_hover("Remplace la range OOP par 2 cartes precises (ta main)");
}

void show_pot_and_sizing_row(SpotSettings& spot) {
    two_columns(
        [&] {
            strong_label("Pot");
            text_field("##inputs_pot", spot.pot, "550", ImVec2(130, 22));
        },
        [&] {
            strong_label("Sizing(s) × pot", kSizingHover);
            text_field("##inputs_sizing", spot.sizing, "0.33,0.75,1.5", ImVec2(160, 22));
        });
}

bool show_pot_type_choices(PotType& pot_type) {
    bool changed = false;
    for (const PotTypeChoice& c : pot_type_choices()) {
        // Selecting the type already set does not count as a change.
        if (ImGui::Selectable(ui_text(c.label), c.type == pot_type) && c.type != pot_type) {
            pot_type = c.type;
            changed = true;
        }
    }
    return changed;
}

void show_pot_odds_row(SpotSettings& spot) {
    two_columns(
        [&] {
            strong_label("Pot (chips)", "Taille du pot AVANT que tu paies.");
            // Same "##inputs_pot" ID and spot.pot field as the solver form's pot; only one form is
            // drawn per frame.
            text_field("##inputs_pot", spot.pot, "100", ImVec2(130, 22));
        },
        [&] {
            strong_label("Bet à payer (pour CALL)",
                         "Montant que tu dois mettre pour suivre la mise adverse (pas la taille du pot).");
            text_field("##inputs_to_call", spot.to_call, "30", ImVec2(130, 22));
        });
    // With a pot of 100 and a bet of 30, the pot that can be won is 100 + 2 × 30 = 160.
    text_wrapped("Si tu paies, le pot que tu peux gagner = Pot + 2 × (bet à payer).", 11.0f, UiPalette::text_muted);
}

void show_spot_inputs(bool assistant, AppState& app) {
    if (assistant) {
        show_assistant_form(app);
    } else {
        show_solver_form(app);
    }
}

}  // namespace kestavo
