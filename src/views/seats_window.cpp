/*
 * Draws the seats window body: a hint line, a column header, one row per seat with its label,
 * stack field and role combo, then a live validity line and the buttons. seat_columns measures the
 * widest row label each frame, so the header and every row use the same column offsets. A row
 * never touches other seats: it only reports, through new_hero, the index whose role just turned
 * to hero, and keep_single_hero runs once after every row has been drawn. The validity line is
 * computed after that step, and its result decides how the confirm button reads and whether it is
 * enabled.
 */
#include "views/seats_window.h"

#include <imgui.h>

#include <algorithm>

#include <fmt/format.h>

#include "ui/emoji.h"
#include "ui/widgets.h"
#include "views/setup_widgets.h"

namespace kestavo {

namespace {

// Point size of the strong row labels; seat_columns and show_seat_row both measure at this size,
// so changing it moves the columns and the label centring together.
constexpr float kLabelPt = 14.0f;

// The labels are padded to six characters, but the font is proportional:
// the columns start after the widest padded label, so they line up.
SeatColumns seat_columns() {
    float widest = 0;
    for (const Position p : kPositions) widest = std::max(widest, text_size(seat_row_label(p), kLabelPt, true).x);
    // text_size gives pixels; dividing by px(1) turns the widest label back into points, the unit
    // SeatColumns holds.
    const float label_pt = widest / px(1.0f);
    SeatColumns c;
    // The stack column starts 20 points after the widest label, the role column after the 90-point
    // stack field and another 20: a 50-point label gives stack 70 and role 180.
    c.stack = label_pt + 20;
    c.role = c.stack + 90 + 20;
    return c;
}

}  // namespace

void show_seats_header(const SeatColumns& columns) {
    const float x0 = ImGui::GetCursorPosX();
    text_strong("Position", UiPalette::accent_teal);
    // Offsets are added to the starting x, the same x0 + px(column) scheme each row uses, so the
    // header lines up with the rows.
    ImGui::SameLine(x0 + px(columns.stack));
    text_strong("Stack", UiPalette::accent_teal);
    ImGui::SameLine(x0 + px(columns.role));
    text_strong("Rôle", UiPalette::accent_teal);
}

bool show_seat_role_choices(SeatRole& role) {
    bool changed = false;
    for (std::size_t i = 0; i < kSeatRoleCount; ++i) {
        // Each index is cast straight to a SeatRole, so the entries appear in the enum's order.
        const auto r = static_cast<SeatRole>(i);
        ImGui::PushStyleColor(ImGuiCol_Text, im_vec4(seat_role_colour(r)));
        const bool picked = ImGui::Selectable(ui_text(seat_role_label(r)), r == role);
        ImGui::PopStyleColor();
        // Picking the role already set reports no change.
        if (picked && r != role) {
            role = r;
            changed = true;
        }
    }
    return changed;
}

void show_seat_row(std::size_t index, Seat& seat, const SeatColumns& columns, std::optional<std::size_t>& new_hero) {
    // The row index as ID keeps each row's "##stack" field distinct.
    ImGui::PushID(static_cast<int>(index));
    const float x0 = ImGui::GetCursorPosX();
    // Centred on the 22-point field beside it.
    const float label_h = text_size("UTG", kLabelPt, true).y;
    const float field_h = px(22);
    const float y0 = ImGui::GetCursorPosY();
    // Lowers the label by half the height difference, clamped at zero so a taller label is never
    // raised: a 22 px field and a 16 px label give a 3 px drop.
    ImGui::SetCursorPosY(y0 + std::max(0.0f, (field_h - label_h) * 0.5f));
    text(seat_row_label(seat.position), kLabelPt, true, UiPalette::text_bright);
    ImGui::SameLine(x0 + px(columns.stack));
    // Back to the row's top, so the field is not drawn at the label's lowered height.
    ImGui::SetCursorPosY(y0);
    text_field("##stack", seat.stack, "10000", ImVec2(90, 22));
    ImGui::SameLine(x0 + px(columns.role));
    const SeatRole before = seat.role;
    const std::string id = fmt::format("##seat_role_{}", index);
    if (begin_fixed_combo(id.c_str(), seat_role_label(seat.role), 170, seat_role_colour(seat.role))) {
        show_seat_role_choices(seat.role);
        ImGui::EndCombo();
    }
    // Only a change into Hero is reported; a row that was already hero does not trigger again.
    if (seat.role == SeatRole::Hero && before != SeatRole::Hero) new_hero = index;
    ImGui::PopID();
}

void show_seats_buttons(bool valid, AppState& app, SeatsReport& report) {
    if (confirm_button(valid ? "✓  Valider" : "✗  Config invalide", valid)) report.valider = true;
    ImGui::SameLine(0.0f, px(8));
    if (cancel_button()) app.seats_open = false;
}

void show_seats_window(AppState& app, SeatsReport& report) {
    std::vector<Seat>& seats = app.spot.seats;
    text_wrapped(fmt::format("Table {}. Renseigne le stack de chaque siège et marque qui est dans le coup. Une seule "
                             "case 'Moi (hero)'.",
                             table_format_label(app.spot.table_format)),
                 kBodyPt, UiPalette::text_muted);
    vspace(8);
    const SeatColumns columns = seat_columns();
    show_seats_header(columns);
    spaced_separator(6);
    std::optional<std::size_t> new_hero;
    for (std::size_t i = 0; i < seats.size(); ++i) show_seat_row(i, seats[i], columns, new_hero);
    // If several rows turn hero in one frame, the last index wins, since each overwrote new_hero.
    if (new_hero) keep_single_hero(seats, *new_hero);
    vspace(8);
    spaced_separator(6);
    vspace(8);
    // Read after keep_single_hero, so the line and the button reflect this frame's edits.
    const SeatsLiveLine live = seats_live_line(seats);
    text(live.text, kBodyPt, live.valid, live.colour);
    vspace(8);
    show_seats_buttons(live.valid, app, report);
}

}  // namespace kestavo
