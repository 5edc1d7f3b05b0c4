/*
 * Draws the preflop sequence editor and the per-position sequence list. The window works out
 * column stops once from the row count and the table format, then draws the header, one row per
 * entry and a toolbar. After that it evaluates the sequence every frame with the tournament's
 * starting stack and big blind, and shows the pot, effective stack, hero, villain, warnings and
 * the apply and cancel buttons. Deleting, adding, applying and cancelling are only recorded in
 * PreflopSequenceReport for the caller to act on. Field edits and the reset write into the rows
 * directly. The per-position list edits action, amount and the `automatic` flag, and reports a
 * star click by row index.
 */
#include "views/preflop_sequence_window.h"

#include <imgui.h>

#include <algorithm>

#include <fmt/format.h>

#include "app/preflop_sequence.h"
#include "ui/emoji.h"
#include "ui/widgets.h"
#include "views/inset_text.h"

namespace kestavo {

namespace {

// Text colour of the villain's position in the players line.
constexpr Rgba kVillainColour = rgb(255, 180, 100);
// Wide enough for "5bet all-in" beside the combo's arrow in the interface's
// fonts.
constexpr float kSeatActionComboWidth = 118;

// A button drawn as its glyph alone, at a size and in a colour, as tall as
// the row's 22-point fields so that the glyph sits on their middle.
bool glyph_button(std::string_view glyph, float pt, Rgba colour, std::string_view tooltip) {
    // The button has no fill of its own; hovering and pressing only lay a faint white over it, so
    // just the coloured glyph stands out. Four colours and two style vars are pushed here and
    // popped after the button.
    ImGui::PushStyleColor(ImGuiCol_Button, ImVec4(0, 0, 0, 0));
    ImGui::PushStyleColor(ImGuiCol_ButtonHovered, ImVec4(1, 1, 1, 0.08f));
    ImGui::PushStyleColor(ImGuiCol_ButtonActive, ImVec4(1, 1, 1, 0.14f));
    ImGui::PushStyleColor(ImGuiCol_Text, im_vec4(colour));
    ImGui::PushStyleVar(ImGuiStyleVar_FrameBorderSize, 0.0f);
    ImFont* f = font(pt);
    // Vertical padding is (22 points − font size) / 2, so the button is exactly 22 points tall. At
    // scale 1, an 11-pixel font gives 5.5 pixels above and below. The padding is clamped at zero
    // for fonts taller than the row.
    ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(px(3), std::max(0.0f, (px(22) - f->FontSize) * 0.5f)));
    ImGui::PushFont(f);
    const bool clicked = ImGui::Button(ui_text(glyph));
    ImGui::PopFont();
    ImGui::PopStyleVar(2);
    ImGui::PopStyleColor(4);
    tooltip_on_hover(tooltip);
    return clicked;
}

// Matches glyph_button's width: the glyph plus its 3-point horizontal padding on each side. It is
// used to reserve the same space where no button is drawn.
float glyph_button_width(std::string_view glyph, float pt) { return text_size(glyph, pt).x + px(3) * 2.0f; }

// A combo box of actions with its own id; true when the action changed.
bool action_combo(const std::string& id, PreflopAction& action, float width_pt, bool coloured) {
    ImGui::SetNextItemWidth(px(width_pt));
    if (coloured) ImGui::PushStyleColor(ImGuiCol_Text, im_vec4(preflop_action_colour(action)));
    // The action colour is pushed only around BeginCombo. So only the closed preview is tinted;
    // the popup's entries, drawn after the pop, use the normal text colour.
    const bool open = ImGui::BeginCombo(id.c_str(), ui_text(preflop_action_label(action)));
    if (coloured) ImGui::PopStyleColor();
    // A closed combo must not get EndCombo, so it returns early with no change.
    if (!open) return false;
    const bool changed = show_action_choices(action);
    ImGui::EndCombo();
    return changed;
}

// Where each column of the free-row form starts, from the row's left edge,
// in pixels: the header and every row use the same stops, so
// a two-digit row number or a wide seat name moves nothing.
struct SequenceColumns {
    float position = 0;
    float position_width = 0;
    float action = 0;
    float action_width = 0;
    float amount = 0;
    float hero = 0;
    float remove = 0;
};

constexpr float kPositionComboMinWidth = 70;
constexpr float kActionComboMinWidth = 110;
constexpr float kAmountWidth = 50;

// A combo box wide enough for its widest entry beside its arrow.
float combo_width_for(float widest_text, float min_pt) {
    // A combo needs its text, the frame padding on both sides, and a square of frame height for
    // the arrow. For example, 60 + 2 × 4 + 20 = 88 pixels, which is below a 110-point minimum, so
    // the minimum wins.
    const float fit = widest_text + ImGui::GetStyle().FramePadding.x * 2.0f + ImGui::GetFrameHeight();
    return std::max(px(min_pt), fit);
}

SequenceColumns sequence_columns(std::size_t rows, TableFormat format) {
    const float gap = ImGui::GetStyle().ItemSpacing.x;
    const auto strong_width = [](std::string_view s) { return text_size(s, kBodyPt, true).x; };
    float widest_seat = 0;
    for (const Position p : table_format_seats(format)) {
        widest_seat = std::max(widest_seat, text_size(position_label(p), kBodyPt).x);
    }
    float widest_action = 0;
    for (const PreflopAction a : kPreflopActions) {
        widest_action = std::max(widest_action, text_size(preflop_action_label(a), kBodyPt).x);
    }
    SequenceColumns c;
    // The number column is as wide as "#" or the last row number, whichever is wider. For example,
    // 12 rows measure "12". An empty sequence still measures "1".
    const float number = std::max(strong_width("#"), text_size(fmt::format("{}", std::max<std::size_t>(rows, 1)), kBodyPt).x);
    c.position = number + px(8);
    c.position_width = std::max(combo_width_for(widest_seat, kPositionComboMinWidth), strong_width("Position"));
    // Each column starts where the previous one's width ends, plus the item spacing. The widths
    // take the larger of the widest entry and the header word.
    c.action = c.position + c.position_width + gap;
    c.action_width = std::max(combo_width_for(widest_action, kActionComboMinWidth), strong_width("Action"));
    c.amount = c.action + c.action_width + gap;
    // The header's "Montant (BB)" is wider than the field under it.
    c.hero = c.amount + std::max(px(kAmountWidth), strong_width("Montant (BB)")) + px(12);
    // The Hero column must hold the checkbox (one frame height square) or its header; the delete
    // button follows 8 points later.
    c.remove = c.hero + std::max(ImGui::GetFrameHeight(), strong_width("Hero")) + px(8);
    return c;
}

void show_sequence_header(const SequenceColumns& c) {
    const auto head = [](std::string_view s) { text_strong(s, UiPalette::accent_teal); };
    const float x = ImGui::GetCursorPosX();
    head("#");
    ImGui::SameLine(x + c.position);
    head("Position");
    ImGui::SameLine(x + c.action);
    head("Action");
    ImGui::SameLine(x + c.amount);
    head("Montant (BB)");
    ImGui::SameLine(x + c.hero);
    head("Hero");
}

void show_sequence_row(PreflopSequenceRow& row, std::size_t i, TableFormat format, const SequenceColumns& c,
                       PreflopSequenceReport& report) {
    // The per-row ID keeps the repeated "##amount", "##hero" and trash widgets apart from row to
    // row.
    ImGui::PushID(static_cast<int>(i));
    const float x = ImGui::GetCursorPosX();
    ImGui::AlignTextToFramePadding();
    text(fmt::format("{}", i + 1), UiPalette::text_bright);
    // SameLine with an absolute offset from the row's start puts each widget on the shared column
    // stops.
    ImGui::SameLine(x + c.position);
    ImGui::SetNextItemWidth(c.position_width);
    if (ImGui::BeginCombo(fmt::format("##preflop_pos_{}", i).c_str(), ui_text(position_label(row.position)))) {
        show_position_choices(table_format_seats(format), row.position);
        ImGui::EndCombo();
    }
    ImGui::SameLine(x + c.action);
    action_combo(fmt::format("##preflop_act_{}", i), row.action, c.action_width / px(1), false);
    // A folded seat puts no more money in: its field is left out, so no
    // amount typed for an earlier action lingers there.
    if (row.action != PreflopAction::Fold) {
        ImGui::SameLine(x + c.amount);
        text_field("##amount", row.amount, "0", ImVec2(kAmountWidth, 22));
    }
    ImGui::SameLine(x + c.hero);
    ImGui::Checkbox("##hero", &row.hero);
    ImGui::SameLine(x + c.remove);
    // Deletion is only recorded; the row is still there, and still drawn, for the rest of this
    // frame.
    if (plain_button("🗑")) report.delete_index = i;
    tooltip_on_hover("Supprimer cette action");
    ImGui::PopID();
}

void show_sequence_toolbar(std::vector<PreflopSequenceRow>& rows, PreflopSequenceReport& report) {
    if (plain_button("+ Ajouter action")) report.add_row = true;
    ImGui::SameLine();
    // The reset empties the rows at once, not through the report. Because it runs after the row
    // loop, no row is drawn after it has been removed.
    if (plain_button("⏮ Réinitialiser")) rows.clear();
    tooltip_on_hover("Vide la séquence");
}

void show_money_line(std::string_view caption, std::uint32_t chips, std::uint32_t big_blind) {
    text_strong(caption, UiPalette::text_bright);
    ImGui::SameLine(0, 0);
    // big_blind_share gives the chip count in big blinds for the parenthesis.
    text(fmt::format("{} chips ({} BB)", chips, big_blind_share(chips, big_blind)), UiPalette::status_ok);
}

void show_sequence_pot_line(const PreflopOutcome& o, std::uint32_t big_blind) {
    show_money_line("🎯 Pot postflop : ", o.pot, big_blind);
}

void show_sequence_stack_line(const PreflopOutcome& o, std::uint32_t big_blind) {
    show_money_line("📦 Stack effective : ", o.effective_stack, big_blind);
}

void show_sequence_players_line(const PreflopOutcome& o) {
    text_strong("👤 Hero : ", UiPalette::text_bright);
    ImGui::SameLine(0, 0);
    text(o.hero ? position_label(*o.hero) : "non défini", UiPalette::accent_teal);
    ImGui::SameLine(0, px(20));
    text_strong("👹 Adversaire : ", UiPalette::text_bright);
    ImGui::SameLine(0, 0);
    text(o.villain ? position_label(*o.villain) : "non défini", kVillainColour);
    ImGui::SameLine(0, px(20));
    text(fmt::format("({} actifs)", o.players_at_flop), UiPalette::text_muted);
}

void show_sequence_buttons(const PreflopOutcome& o, PreflopSequenceReport& report) {
    // Apply is flagged only on a click; confirm_button is also passed whether
    // sequence_window_can_apply accepts the outcome.
    if (confirm_button("✓  Appliquer", sequence_window_can_apply(o))) report.valider = true;
    ImGui::SameLine(0, px(8));
    if (cancel_button()) report.annuler = true;
    // The warning is shown only when hero_out_of_hand says the hero has folded.
    if (hero_out_of_hand(o)) text_wrapped(kHeroFoldedText, 11.5f, UiPalette::amber);
}

}  // namespace

// Fold falls out of the switch and takes text_dim, like any value the switch does not return for.
Rgba preflop_action_colour(PreflopAction action) {
    switch (action) {
        case PreflopAction::OpenRaise: return UiPalette::good_green;
        case PreflopAction::ThreeBet: return UiPalette::amber;
        case PreflopAction::FourBet: return UiPalette::bad_red;
        case PreflopAction::FiveBetAllIn: return rgb(176, 78, 196);
        case PreflopAction::Call: return rgb(62, 142, 214);
        case PreflopAction::Fold: break;
    }
    return UiPalette::text_dim;
}

bool show_action_choices(PreflopAction& edited) {
    bool changed = false;
    for (PreflopAction a : kPreflopActions) {
        // `changed` is set only when a different action is picked. Clicking the current one leaves
        // it false, so the caller's switch back to the automatic amount does not fire.
        if (ImGui::Selectable(ui_text(preflop_action_label(a)), a == edited) && a != edited) {
            edited = a;
            changed = true;
        }
    }
    return changed;
}

void show_sequence_position_row(PreflopSequenceRow& row, std::size_t index, std::optional<std::size_t>& star_clicked) {
    ImGui::PushID(static_cast<int>(index));
    // The dot and the label sit on the middle of the row's combo box.
    const float row_height = std::max(px(22), ImGui::GetFrameHeight());
    const ImVec2 cell(px(10), row_height);
    ImGui::Dummy(cell);
    {
        const ImVec2 a = ImGui::GetItemRectMin();
        // A dot with a 4-point radius, centred in a 10-point cell, in the row action's colour.
        ImGui::GetWindowDrawList()->AddCircleFilled(ImVec2(a.x + cell.x * 0.5f, a.y + cell.y * 0.5f), px(4),
                                                    im_col(preflop_action_colour(row.action)));
    }
    ImGui::SameLine();
    {
        const ImVec2 size(px(42), row_height);
        ImGui::Dummy(size);
        const ImVec2 a = ImGui::GetItemRectMin();
        const std::string_view label = position_label(row.position);
        const ImVec2 ts = text_size(label, kBodyPt, true);
        // The label is painted in the strong font, vertically centred in a 42-point box, so every
        // row's combo starts at the same x.
        ImGui::GetWindowDrawList()->AddText(strong_font(), strong_font()->FontSize,
                                            ImVec2(a.x, a.y + (size.y - ts.y) * 0.5f), im_col(UiPalette::text_bright),
                                            ui_text(label));
    }
    ImGui::SameLine();
    // A new action takes its usual amount again.
    if (action_combo(fmt::format("##pf_act_{}", index), row.action, kSeatActionComboWidth, true)) row.automatic = true;
    ImGui::SameLine();
    if (row.action == PreflopAction::Fold) {
        // As wide as the amount and its toggle, so the stars line up.
        ImGui::Dummy(ImVec2(px(48) + px(2) + glyph_button_width("●", 11.0f), px(22)));
    } else {
        // Typing an amount turns the row to manual.
        if (text_field("##amount", row.amount, "BB", ImVec2(48, 22))) row.automatic = false;
        ImGui::SameLine(0, px(2));
        // The glyph shows whether the amount is automatic or manual. Clicking either one sets the
        // row back to automatic.
        const bool clicked = row.automatic
                                 ? glyph_button("●", 11.0f, UiPalette::text_dim, "Montant auto (logique poker)")
                                 : glyph_button("✎", 11.0f, UiPalette::text_dim,
                                                "Montant manuel — clic pour revenir en auto");
        if (clicked) row.automatic = true;
    }
    ImGui::SameLine();
    if (glyph_button(row.hero ? "★" : "☆", 16.0f, row.hero ? UiPalette::accent_teal : UiPalette::text_dim,
                     "Marquer cette position comme Hero (toi)")) {
        // The star only reports the clicked index; row.hero is left for the caller to change.
        star_clicked = index;
    }
    ImGui::PopID();
}

void show_sequence_by_position(std::vector<PreflopSequenceRow>& rows, std::optional<std::size_t>& star_clicked) {
    text_strong("📜 Séquence préflop", UiPalette::accent_teal);
    text_wrapped_inset("Choisis l'action de chaque position. ★ = toi (Hero).", 11.5f, UiPalette::text_muted, 10);
    vspace(8);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        show_sequence_position_row(rows[i], i, star_clicked);
        vspace(2);
    }
}

void show_preflop_sequence_window(AppState& app, PreflopSequenceReport& report) {
    SpotSettings& spot = app.spot;
    // The tournament numbers give the starting stack and big blind that the evaluation below
    // needs.
    const TournamentNumbers n = tournament_numbers(spot);
    text_wrapped(
        "Décris la séquence d'actions préflop : qui open, qui 3bet, qui call/fold. Coche 'Hero' sur ta ligne. "
        "L'app calcule auto le pot et le stack effective au début du flop.",
        kBodyPt, UiPalette::text_muted);
    vspace(8);
    // The columns are computed before the header so the header and every row share the same stops.
    const SequenceColumns columns = sequence_columns(spot.preflop_sequence.size(), spot.table_format);
    show_sequence_header(columns);
    vspace(3);
    ImGui::Separator();
    vspace(3);
    for (std::size_t i = 0; i < spot.preflop_sequence.size(); ++i) {
        show_sequence_row(spot.preflop_sequence[i], i, spot.table_format, columns, report);
    }
    vspace(6);
    show_sequence_toolbar(spot.preflop_sequence, report);
    vspace(8);
    ImGui::Separator();
    vspace(6);
    // The sequence is evaluated after the toolbar, so a reset made in this frame already shows in
    // the totals below.
    const PreflopOutcome outcome = evaluate_preflop_sequence(spot.preflop_sequence, n.starting_stack, n.big_blind,
                                                             spot.table_format, spot.preferred_villain);
    show_sequence_pot_line(outcome, n.big_blind);
    show_sequence_stack_line(outcome, n.big_blind);
    show_sequence_players_line(outcome);
    // Each warning from the evaluation is shown as its own small orange line.
    for (const std::string& w : outcome.warnings) text_small(fmt::format("⚠ {}", w), UiPalette::warn_orange);
    vspace(8);
    show_sequence_buttons(outcome, report);
}

}  // namespace kestavo
