#include "views/spot_bar.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <string>

#include "app/analysis_job.h"
#include "app/spot_bar.h"
#include "core/text_fit.h"
#include "ui/emoji.h"
#include "ui/widgets.h"
#include "views/setup_widgets.h"

namespace kestavo {

namespace {

constexpr float kTitlePt = 10.0f;
const ImVec2 kSlotSize{40, 54};
// The status line's widest width in points; it takes less when the cards
// leave less room beside them.
constexpr float kStatusMaxWidth = 420;

void card_title(std::string_view title, Rgba colour) { text(title, kTitlePt, false, colour); }

std::vector<Card> hand_cards_of(std::string_view text) {
    if (const auto h = parse_hand(text)) return {h->first, h->second};
    return {};
}

// The bar is one row that continues on a new line when the next card would
// cross the panel's right edge. A card's width is the one it had last frame
// (kept in the toolkit's per-window storage), so nothing is drawn twice.
class WrappingRow {
public:
    WrappingRow() : right_(ImGui::GetWindowPos().x + ImGui::GetWindowContentRegionMax().x) {}

    // Places the next item; false for a separator that would open a line
    // (it is then left out).
    bool place(ImGuiID id, bool separator) {
        const float width = ImGui::GetStateStorage()->GetFloat(id, 0.0f);
        if (first_) {
            first_ = false;
            return !separator;
        }
        ImGui::SameLine();
        // Cards stand top-aligned: the toolkit would push a card's title down
        // to the text baseline of the field ending the card before it.
        ImGui::GetCurrentWindow()->DC.CurrLineTextBaseOffset = 0.0f;
        if (ImGui::GetCursorScreenPos().x + width <= right_) return true;
        if (separator) return false;
        ImGui::NewLine();
        return true;
    }

    // Places an item beside the last one, never on a new line, and returns
    // the room left there, at most `max_width` (none when the line is full).
    float place_in_room(float max_width) {
        if (!first_) {
            ImGui::SameLine();
            ImGui::GetCurrentWindow()->DC.CurrLineTextBaseOffset = 0.0f;
        }
        first_ = false;
        return std::clamp(right_ - ImGui::GetCursorScreenPos().x, 0.0f, max_width);
    }

    static void measure(ImGuiID id) {
        ImGui::GetStateStorage()->SetFloat(id, ImGui::GetItemRectSize().x);
    }

private:
    float right_;
    bool first_ = true;
};

void open_picker(AppState& app, PickerTarget target) { open_card_picker(app, target); }

void show_bar_text_card(const char* id, std::string_view title, std::string& value, std::string_view hint,
                        float width) {
    ImGui::BeginGroup();
    card_title(title, UiPalette::text_dim);
    text_field(id, value, hint, ImVec2(width, 24));
    ImGui::EndGroup();
}

}  // namespace

void show_board_card(AppState& app) {
    ImGui::BeginGroup();
    card_title("BOARD", UiPalette::text_dim);
    const BoardChipContent chip = board_chip_content(spot_bar_board_slots(app.spot.mode), app.spot.board);
    ImGui::PushID("board");
    const bool clicked = show_card_chip(chip.slots, kSlotSize, chip.cards);
    ImGui::PopID();
    ImGui::EndGroup();
    if (clicked) open_picker(app, PickerTarget::BoardText);
}

void show_hand_card(AppState& app) {
    ImGui::BeginGroup();
    card_title("TA MAIN", UiPalette::text_dim);
    ImGui::PushID("my_hand");
    const bool clicked = show_card_chip(2, kSlotSize, hand_cards_of(app.spot.my_hand));
    ImGui::PopID();
    ImGui::EndGroup();
    if (clicked) open_picker(app, PickerTarget::MyHand);
}

void show_exact_hand_card(AppState& app) {
    ImGui::BeginGroup();
    card_title("TA MAIN", UiPalette::accent_teal);
    ImGui::PushID("exact_hand");
    const bool clicked = show_card_chip(2, kSlotSize, hand_cards_of(app.spot.oop));
    ImGui::PopID();
    ImGui::EndGroup();
    tooltip_on_group_hover(
        "Choisis tes 2 cartes — remplace la range OOP par ta main exacte. Laisse vide pour analyser une range "
        "complète (champ OOP).");
    if (clicked) open_picker(app, PickerTarget::ExactHandOop);
}

void show_position_card(AppState& app) {
    ImGui::BeginGroup();
    card_title("POSITION", UiPalette::accent_teal);
    if (begin_fixed_combo("##bar_position", position_label(app.spot.oop_position), 86)) {
        show_position_choices(table_format_seats(app.spot.table_format), app.spot.oop_position);
        ImGui::EndCombo();
    }
    ImGui::EndGroup();
}

void show_range_field_row(AppState& app, bool oop) {
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(px(3), ImGui::GetStyle().ItemSpacing.y));
    ImGui::PushID(oop ? "oop_range" : "ip_range");
    text_field("##range", oop ? app.spot.oop : app.spot.ip, "AA,KK,AKs", ImVec2(128, 24));
    ImGui::SameLine();
    // As tall as the field beside it.
    const float h = px(24);
    const bool clicked = ImGui::Button(ui_text("🎨"), ImVec2(0, h));
    tooltip_on_hover("Constructeur visuel de range");
    ImGui::PopID();
    ImGui::PopStyleVar();
    if (clicked) open_range_builder_on(app, oop ? 0 : 1);
}

void show_range_card_body(AppState& app, bool oop) { show_range_field_row(app, oop); }

void show_range_card(AppState& app, bool oop, bool assistant) {
    ImGui::BeginGroup();
    if (oop) {
        card_title("OOP (range)", UiPalette::accent_teal);
    } else {
        card_title(assistant ? "RANGE ADVERSE" : "IP", UiPalette::amber);
    }
    show_range_card_body(app, oop);
    ImGui::EndGroup();
}

void show_pot_card(AppState& app) { show_bar_text_card("##bar_pot", "POT", app.spot.pot, "chips", 66); }

void show_to_call_card(AppState& app) {
    show_bar_text_card("##bar_to_call", "BET À PAYER", app.spot.to_call, "chips", 70);
}

void show_sizing_card(AppState& app) {
    show_bar_text_card("##bar_sizing", "SIZINGS", app.spot.sizing, "0.75,1.5", 116);
}

void show_effective_stack_card(AppState& app) {
    show_bar_text_card("##bar_stack", "STACK EFF.", app.spot.effective_stack, "chips", 76);
}

void show_blinds_card(AppState& app) {
    // At least 92 points, and wide enough for the default level
    // ("200/400 ante 50") in the interface's fonts.
    static const std::string default_level = default_spot_settings().tournament_blind_level;
    const float fit = (text_size(default_level, kBodyPt).x + ImGui::GetStyle().FramePadding.x * 2.0f + px(2)) / px(1);
    show_bar_text_card("##bar_blinds", "BLINDS", app.spot.tournament_blind_level, "200/400", std::max(92.0f, fit));
}

void show_solve_card(AppState& app) {
    ImGui::BeginGroup();
    if (app.spot.mode == Mode::Preflop) {
        text("↻ live", 11.0f, false, UiPalette::text_dim);
        tooltip_on_hover("Le verdict se met à jour automatiquement (main, position, tapis).");
        ImGui::EndGroup();
        return;
    }
    const std::string_view label = app.analysis_busy            ? "…"
                                   : app.spot.mode == Mode::Assistant ? "ANALYSER"
                                                                      : "RÉSOUDRE";
    // No check of the inputs here: an invalid spot comes back as the job's
    // error text, which says what is wrong.
    if (strong_button(label, ImVec2(128, 32), !app.analysis_busy, UiPalette::action_fill)) start_analysis_job(app);
    if (app.analysis_busy) {
        ImGui::SameLine();
        spinner();
    }
    if (ImGui::Selectable(ui_text("Auto"), app.auto_solve, 0, ImVec2(text_size("Auto", kBodyPt).x, 0))) {
        app.auto_solve = !app.auto_solve;
    }
    tooltip_on_hover("Recalcule automatiquement quand tu changes le spot");
    ImGui::EndGroup();
}

void show_spot_bar(bool assistant, bool preflop, AppState& app) {
    if (preflop) fit_oop_position_to_format(app.spot);
    WrappingRow row;
    int n = 0;
    for (const SpotBarItem item : spot_bar_items(app.spot.mode)) {
        ImGui::PushID(n++);
        const ImGuiID id = ImGui::GetID("card_width");
        const bool separator = item == SpotBarItem::Separator;
        if (row.place(id, separator)) {
            switch (item) {
                case SpotBarItem::MyHand: show_hand_card(app); break;
                case SpotBarItem::Board: show_board_card(app); break;
                case SpotBarItem::ExactHandOop: show_exact_hand_card(app); break;
                case SpotBarItem::Position: show_position_card(app); break;
                case SpotBarItem::OpponentRange: show_range_card(app, false, assistant); break;
                case SpotBarItem::OopRange: show_range_card(app, true, assistant); break;
                case SpotBarItem::IpRange: show_range_card(app, false, assistant); break;
                case SpotBarItem::Pot: show_pot_card(app); break;
                case SpotBarItem::ToCall: show_to_call_card(app); break;
                case SpotBarItem::Sizing: show_sizing_card(app); break;
                case SpotBarItem::EffectiveStack: show_effective_stack_card(app); break;
                case SpotBarItem::Blinds: show_blinds_card(app); break;
                case SpotBarItem::Solve: show_solve_card(app); break;
                case SpotBarItem::Separator:
                    ImGui::BeginGroup();
                    show_section_separator();
                    ImGui::EndGroup();
                    break;
            }
            WrappingRow::measure(id);
        }
        ImGui::PopID();
    }
    // The status line stands here as well as under the settings window's
    // file row: that window is often closed when a save, an export, a seat
    // or a tool reports, and a message nobody sees tells nothing. It keeps
    // to the room the cards leave on their last line, however little, so
    // that the panels below never move when a message comes or goes; the
    // whole text is in its tooltip.
    if (app.status_line.text) {
        const std::string& whole = *app.status_line.text;
        const float room = row.place_in_room(px(kStatusMaxWidth));
        const std::string shown =
            elide_to_width(whole, room, [](std::string_view s) { return text_size(s, kSmallPt).x; });
        ImGui::BeginGroup();
        vspace(12);
        text_small(shown, app.status_line.colour);
        ImGui::EndGroup();
        if (shown != whole) tooltip_on_hover(whole);
    }
}

void show_spot_bar_panel(AppState& app) {
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, px(8, 6));
    show_spot_bar(app.spot.mode == Mode::Assistant, app.spot.mode == Mode::Preflop, app);
    ImGui::PopStyleVar();
}

}  // namespace kestavo
