/*
 * Builds the tournament configuration view. While the configuration is unlocked it shows editable
 * structure fields and a lock button; once locked, it shows a one-line summary with buttons to
 * unlock or open the seats. On every frame it then syncs the preflop sequence to the table and
 * fills its automatic amounts. It shows the per-seat sequence and evaluates it into a
 * PreflopOutcome, drawn as wrapping tiles, with an Apply button that tournament_apply_block can
 * disable. In Assistant mode it adds the multi-way equity card. All edits go straight into
 * app.spot, and the seats and sequence windows are only opened by setting flags on app.
 */
#include "views/tournament_config.h"

#include <imgui.h>

#include <fmt/format.h>

#include "app/tournament_config.h"
#include "ui/emoji.h"
#include "ui/widgets.h"
#include "views/inset_text.h"
#include "views/multiway_equity_card.h"
#include "views/preflop_sequence_window.h"
#include "views/toolbar_actions.h"

namespace kestavo {

namespace {

constexpr Rgba kGold = rgb(255, 200, 100);
constexpr Rgba kWhite = rgb(255, 255, 255);
constexpr Rgba kStackBlue = rgb(62, 142, 214);
constexpr Rgba kDeadMoneyViolet = rgb(176, 78, 196);
constexpr Rgba kApplyText = rgb(10, 12, 18);

// Shared style for the small caption/value tiles that wrapping_tile draws.
constexpr FrameStyle kSmallTile{UiPalette::card_fill, std::nullopt, 1.0f, 5.0f, 7, 7, 3, 3};

// A separator line with `spacing` points shared above and below it.
void separator(float spacing) {
    vspace(spacing * 0.5f);
    ImGui::Separator();
    vspace(spacing * 0.5f);
}

// One small caption/value tile of a wrapping row: it goes on the current
// line when it fits, else it starts the next one.
void wrapping_tile(std::string_view caption, std::string_view value, Rgba colour, bool& first) {
    // The tile's width is estimated from its two texts before it is drawn, because the wrap
    // decision has to be made before the tile is laid out.
    const float width = text_size(caption, 11.0f).x + px(5) + text_size(value, 12.5f, true).x + px(14);
    // `first` is reset by the caller for each row, so a row's first tile never wraps and every
    // later tile is checked.
    if (!first) {
        ImGui::SameLine();
        // The info block's own right margin is not free space.
        if (ImGui::GetContentRegionAvail().x - px(8) < width) ImGui::NewLine();
    }
    first = false;
    begin_framed_group(kSmallTile);
    show_caption_value(caption, value, colour);
    end_framed_group();
}

// ImGui requires EndCombo only when BeginCombo returned true; the `choices` callback therefore
// runs only while the popup is open.
template <class Choices>
void combo_280(const char* id, std::string_view preview, Choices&& choices) {
    ImGui::SetNextItemWidth(px(280));
    if (ImGui::BeginCombo(id, ui_text(preview))) {
        choices();
        ImGui::EndCombo();
    }
}

void show_unlocked_config(AppState& app) {
    SpotSettings& spot = app.spot;
    text("🎲 Configuration du tournoi", 15.0f, true, kGold);
    text_small("À régler une fois en début de session.", UiPalette::text_muted);
    vspace(6);
    text_strong("Type", UiPalette::text_bright);
    combo_280("##tournament_type", tournament_type_label(spot.tournament_type),
              [&] { show_tournament_type_choices(spot.tournament_type); });
    vspace(6);
    text_strong("Taille de table", UiPalette::text_bright);
    // The choices edit a copy, and change_table_format receives it on every frame, whether or not
    // a new size was picked; the spot's format is changed only through that call.
    TableFormat format = spot.table_format;
    combo_280("##table_size", table_format_label(format), [&] { show_table_size_choices(format); });
    change_table_format(spot, format);
    vspace(6);
    text_strong("Stack de départ (chips)", UiPalette::text_bright);
    text_field("##starting_stack", spot.tournament_starting_stack, "10000", ImVec2(280, 22));
    vspace(6);
    text_strong("Niveau actuel (blinds + ante)", UiPalette::text_bright);
    text_field("##blind_level", spot.tournament_blind_level, "200/400 ante 50", ImVec2(280, 22));
    vspace(8);
    if (plain_button("👥  Joueurs à la table")) app.seats_open = true;
    tooltip_on_hover("Configure les sièges, stacks et qui est dans le coup");
    if (plain_button("🏆  Calculateur ICM")) open_icm_from_toolbar(app);
    tooltip_on_hover("Équité monétaire (tournoi) selon les tapis et la structure de gains");
    vspace(8);
    // White text is pushed for the lock button alone and popped right after it.
    ImGui::PushStyleColor(ImGuiCol_Text, im_vec4(kWhite));
    const bool lock = strong_button("🔒  Verrouiller la config", ImVec2(280, 28), true, rgb(60, 100, 60));
    ImGui::PopStyleColor();
    // Once locked, the next frame shows the summary instead of this form, and the status line
    // confirms the change.
    if (lock) {
        spot.tournament_config_locked = true;
        app.status_line.text = "🔒 Config tournoi verrouillée. Tu peux passer aux spots.";
        app.status_line.colour = kStatusOkColour;
    }
}

// The button spans the remaining width and is disabled while tournament_apply_block reports a
// blocker; the reason is then shown in amber below it.
void show_apply_button(AppState& app, const PreflopOutcome& outcome) {
    const ApplyBlock block = tournament_apply_block(outcome);
    ImGui::PushFont(font(15.0f, true));
    ImGui::PushStyleColor(ImGuiCol_Text, im_vec4(kApplyText));
    ImGui::PushStyleColor(ImGuiCol_Button, im_vec4(UiPalette::accent_teal));
    ImGui::PushStyleColor(ImGuiCol_ButtonHovered, im_vec4(UiPalette::highlight_teal));
    ImGui::PushStyleColor(ImGuiCol_ButtonActive, im_vec4(UiPalette::action_fill));
    ImGui::BeginDisabled(block != ApplyBlock::None);
    const bool clicked =
        ImGui::Button(ui_text("✓  Appliquer au spot"), ImVec2(ImGui::GetContentRegionAvail().x, px(34)));
    ImGui::EndDisabled();
    // Pops the four colours pushed above.
    ImGui::PopStyleColor(4);
    ImGui::PopFont();
    // AllowWhenDisabled keeps the tooltip available while the button is greyed out.
    if (ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled)) {
        ImGui::SetTooltip("%s", ui_text("Reporte le pot (argent mort inclus), le stack effectif ET les ranges OOP/IP "
                                        "dans les paramètres du spot"));
    }
    // The block is checked again here, so the outcome is applied only when nothing blocks it.
    if (clicked && block == ApplyBlock::None) apply_tournament_outcome(app, outcome);
    if (block != ApplyBlock::None) text_wrapped(apply_block_text(block), 11.5f, UiPalette::amber);
}

}  // namespace

void show_tournament_type_choices(TournamentType& edited) {
    for (TournamentType t : {TournamentType::Cash, TournamentType::Sng, TournamentType::Mtt}) {
        if (ImGui::Selectable(ui_text(tournament_type_label(t)), t == edited) && t != edited) edited = t;
    }
}

void show_table_size_choices(TableFormat& edited) {
    for (TableFormat f : kTableFormats) {
        if (ImGui::Selectable(ui_text(table_format_label(f)), f == edited) && f != edited) edited = f;
    }
}

void show_config_summary_line(const SpotSettings& spot) {
    text("🎲 ", 14.0f, false, kGold);
    ImGui::SameLine(0, 0);
    text_strong(config_summary_line(spot), kWhite);
}

void show_locked_config_buttons(AppState& app) {
    // Clearing the lock brings back the editable form on the next frame.
    if (plain_button("🔓 Modifier")) app.spot.tournament_config_locked = false;
    ImGui::SameLine();
    if (plain_button("👥 Joueurs")) app.seats_open = true;
    tooltip_on_hover("Ouvre la fenêtre des sièges de la table");
}

void show_locked_config_summary(AppState& app) {
    show_config_summary_line(app.spot);
    show_locked_config_buttons(app);
    const SeatsSummary s = seats_summary(app.spot.seats);
    text_small(s.text, s.warning ? UiPalette::warn_orange : UiPalette::text_muted);
}

void show_outcome_money_tiles(const PreflopOutcome& o, std::uint32_t big_blind) {
    bool first = true;
    wrapping_tile("Pot", chips_and_big_blinds(o.pot, big_blind), UiPalette::good_green, first);
    wrapping_tile("Stack eff.", chips_and_big_blinds(o.effective_stack, big_blind), kStackBlue, first);
    // The dead-money tile appears only when there is some, as a plain chip count without big
    // blinds.
    if (o.dead_money > 0) wrapping_tile("Argent mort", fmt::format("{}", o.dead_money), kDeadMoneyViolet, first);
}

void show_outcome_player_tiles(const PreflopOutcome& o) {
    bool first = true;
    // A side the outcome leaves unset is shown as "?".
    wrapping_tile("Hero", o.hero ? position_label(*o.hero) : "?", UiPalette::accent_teal, first);
    wrapping_tile("Adversaire", o.villain ? position_label(*o.villain) : "?", UiPalette::amber, first);
    wrapping_tile("Actifs", fmt::format("{}", o.players_at_flop), UiPalette::text_muted, first);
}

void show_villain_choices(std::span<const Position> opponents, std::optional<Position> villain,
                          std::optional<Position>& preferred_villain) {
    for (Position p : opponents) {
        // Each opponent is marked when it is the outcome's current villain; clicking one writes it
        // as preferred, even when it is already the current one.
        if (ImGui::Selectable(ui_text(position_label(p)), villain == p)) preferred_villain = p;
    }
}

void show_villain_chooser(const PreflopOutcome& o, std::optional<Position>& preferred_villain) {
    ImGui::AlignTextToFramePadding();
    text("🎯 Adversaire analysé", 12.0f, false, UiPalette::text_muted);
    ImGui::SameLine();
    ImGui::SetNextItemWidth(px(90));
    if (ImGui::BeginCombo("##villain", ui_text(o.villain ? position_label(*o.villain) : "?"))) {
        show_villain_choices(o.opponents, o.villain, preferred_villain);
        ImGui::EndCombo();
    }
}

void show_sequence_outcome_info(const PreflopOutcome& o, std::uint32_t big_blind, SpotSettings& spot) {
    // The 5-by-5 spacing applies to the tile rows and the notices, and is popped at the end.
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, px(5, 5));
    show_outcome_money_tiles(o, big_blind);
    show_outcome_player_tiles(o);
    // The chooser is shown only when there is more than one opponent to pick from.
    if (o.opponents.size() > 1) {
        vspace(2);
        show_villain_chooser(o, spot.preferred_villain);
    }
    // The multi-way notice appears only when more than two players reach the flop.
    if (o.players_at_flop > 2) {
        text_wrapped_inset("ℹ Multi-way : les autres joueurs actifs comptent comme argent mort dans le pot. Analyse "
                           "Hero vs l'adversaire choisi.",
                           11.0f, UiPalette::text_muted, 8);
    }
    for (const std::string& w : o.warnings) text_wrapped_inset(fmt::format("⚠ {}", w), 11.0f, UiPalette::amber, 8);
    ImGui::PopStyleVar();
}

void show_tournament_config(AppState& app) {
    SpotSettings& spot = app.spot;
    if (!spot.tournament_config_locked) {
        show_unlocked_config(app);
    } else {
        begin_framed_group(FrameStyle{UiPalette::card_fill, std::nullopt, 1.0f, 6.0f, 10, 10, 6, 6});
        show_locked_config_summary(app);
        end_framed_group();
    }
    vspace(10);
    separator(6);
    vspace(8);

    // The order matters: the sequence is synced to the table before its numbers are read and its
    // automatic amounts are filled from them.
    sync_sequence_to_table(spot);
    const TournamentNumbers n = tournament_numbers(spot);
    fill_automatic_amounts(spot.preflop_sequence, n.starting_stack, n.big_blind);

    begin_framed_group(FrameStyle{UiPalette::card_fill, std::nullopt, 1.0f, 8.0f, 10, 10, 10, 10});
    // A seat starred as hero is acted on only after the framed group has closed, and before this
    // frame's evaluation, so the outcome already reflects the new hero.
    std::optional<std::size_t> star;
    show_sequence_by_position(spot.preflop_sequence, star);
    end_framed_group();
    if (star) make_only_hero(spot.preflop_sequence, *star);
    vspace(4);
    // The free-row form of the same sequence, for lines the per-seat form
    // cannot hold (several actions of one seat).
    if (plain_button("📜  Séquence préflop")) app.sequence_open = true;

    // The evaluation is repeated on every frame from the spot's current sequence, stacks and
    // preferred villain.
    const PreflopOutcome outcome = evaluate_preflop_sequence(spot.preflop_sequence, n.starting_stack, n.big_blind,
                                                             spot.table_format, spot.preferred_villain);
    // forget_stale_villain runs against this frame's outcome, after evaluation.
    forget_stale_villain(spot, outcome);
    vspace(6);
    begin_framed_group(FrameStyle{UiPalette::bar_fill, std::nullopt, 1.0f, 6.0f, 8, 8, 8, 8});
    show_sequence_outcome_info(outcome, n.big_blind, spot);
    end_framed_group();
    vspace(6);
    show_apply_button(app, outcome);

    if (spot.mode == Mode::Assistant) {
        vspace(8);
        // The sequence is evaluated a second time, from the spot as it stands after Apply and
        // forget_stale_villain have run.
        const PreflopOutcome again = evaluate_preflop_sequence(spot.preflop_sequence, n.starting_stack, n.big_blind,
                                                               spot.table_format, spot.preferred_villain);
        // The equity card needs a hero and at least one opponent.
        if (again.hero && !again.opponents.empty()) {
            vspace(8);
            begin_framed_group(FrameStyle{UiPalette::card_fill, std::nullopt, 1.0f, 8.0f, 10, 10, 10, 10});
            show_multiway_equity(again, app);
            end_framed_group();
        }
    }
}

void show_tournament_config_window(AppState& app) {
    // A size of (0, 0) lets the child fill the space left in the window, so the whole
    // configuration scrolls inside it.
    ImGui::BeginChild("##tournament_scroll", ImVec2(0, 0), false);
    show_tournament_config(app);
    ImGui::EndChild();
}

}  // namespace kestavo
