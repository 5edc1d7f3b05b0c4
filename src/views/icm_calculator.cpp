/*
 * Draws the ICM calculator window from AppState. Each frame the payout and stack strings are
 * parsed, equities are computed and shown in an editable table, and the Jam vs Fold, push chart
 * and Nash sections appear only when there are enough players and a positive prize pool. Buttons
 * never act at once: they set flags in an IcmRequests that lives for one frame, and
 * apply_icm_requests carries them out after ImGui::End. IcmBody gathers the calculator state, the
 * busy flags, the Nash results and that request record, so the section functions take a single
 * argument. Every hand chart is a fixed-size child window filled row by row by
 * show_push_chart_row.
 */
#include "views/icm_calculator.h"

#include <imgui.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "app/icm_calculator.h"
#include "core/number.h"
#include "ui/emoji.h"
#include "ui/widgets.h"
#include "views/toolbar_actions.h"

namespace kestavo {

namespace {

constexpr Rgba kFoldTileBlue = rgb(62, 142, 214);
constexpr Rgba kCellText = rgb(232, 236, 245);

// Whatever the body needs beside the calculator's own fields, and what its
// buttons ask for in this frame.
struct IcmBody {
    // References into AppState and into the caller's IcmRequests, so an IcmBody is only valid for
    // the frame in which show_icm_calculator_window builds it.
    IcmCalculatorState& calc;
    // While a busy flag is set, its solver button is disabled and a waiting line is shown.
    bool headsup_busy;
    bool multiway_busy;
    const std::optional<NashHeadsUpResult>& headsup_result;
    const std::optional<NashMultiwayResult>& multiway_result;
    // Written by the body's buttons and read only after the window has ended.
    IcmRequests& requests;
};

void muted(std::string_view s, float pt = kBodyPt) { text(s, pt, false, UiPalette::text_muted); }
void title(std::string_view s, Rgba colour) { text_strong(s, colour); }

// A tooltip that also shows over a disabled button.
void tooltip_even_when_disabled(std::string_view s) {
    // Without AllowWhenDisabled a disabled item reports no hover, so the tooltip would never
    // appear; the "%s" format stops any percent sign in the text from being read as a format
    // directive.
    if (ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled)) ImGui::SetTooltip("%s", ui_text(s));
}

void section_break() {
    vspace(10);
    ImGui::Separator();
    vspace(6);
}

// Places the next item of a row that wraps: on the same line when it still
// fits, else on a new one.
void wrap_before(float next_width, float spacing) {
    // Both this edge and GetItemRectMax are screen coordinates. When the item does not fit,
    // SameLine is not called and ImGui starts a new line. Example: the previous item ends at 300,
    // spacing 5 and width 100 reach 405, so with the edge at 400 the item wraps.
    const float right = ImGui::GetWindowPos().x + ImGui::GetWindowContentRegionMax().x;
    if (ImGui::GetItemRectMax().x + spacing + next_width <= right) ImGui::SameLine(0.0f, spacing);
}

// ---- Players, payouts and equities ----------------------------------------------

void show_payouts_row(std::string& payouts) {
    ImGui::AlignTextToFramePadding();
    text("Gains (1er, 2e, …)", UiPalette::text_bright);
    ImGui::SameLine();
    text_field("##icm_payouts", payouts, "50,30,20", ImVec2(220, 22));
}

void show_icm_equity_table(std::vector<std::string>& stacks, const std::optional<std::vector<double>>& equities,
                           double pool) {
    // The header is written as ordinary cells: the four labels fill the table's four columns, and
    // the next TableNextColumn moves on to a new row.
    for (std::string_view head : {"#", "Tapis", "Équité $", "Part du prizepool"}) {
        ImGui::TableNextColumn();
        text(head, kBodyPt, true, UiPalette::text_muted);
    }
    for (std::size_t i = 0; i < stacks.size(); ++i) {
        // Every row's stack field has the same "##icm_stack" label, so the row index is what keeps
        // their IDs apart.
        ImGui::PushID(static_cast<int>(i));
        // Zero when equities could not be computed or the list is shorter than the stacks, so
        // every row, and its editable stack field, is still drawn.
        const double equity = equities && i < equities->size() ? (*equities)[i] : 0.0;
        ImGui::TableNextColumn();
        ImGui::AlignTextToFramePadding();
        // Players are numbered from 1 on screen, while indices start at 0.
        text(fmt::format("{}", i + 1), UiPalette::text_bright);
        ImGui::TableNextColumn();
        // Edits the stack string in place; the equities above are computed from the strings before
        // the table is drawn, so an edit shows up in the next frame.
        text_field("##icm_stack", stacks[i], "", ImVec2(90, 22));
        ImGui::TableNextColumn();
        ImGui::AlignTextToFramePadding();
        text_strong(icm_equity_text(equity), UiPalette::good_green);
        ImGui::TableNextColumn();
        ImGui::AlignTextToFramePadding();
        muted(icm_pool_share_text(equity, pool));
        ImGui::PopID();
    }
}

void show_icm_table_grid(std::vector<std::string>& stacks, const std::optional<std::vector<double>>& equities,
                         double pool) {
    // Cell padding of half the spacing on each side: 14 x 6 between cells.
    ImGui::PushStyleVar(ImGuiStyleVar_CellPadding, px(7, 3));
    // FixedFit sizes each column to its contents, and NoPadOuterX keeps the first column in line
    // with the text above. EndTable runs only when BeginTable succeeded, but the style push always
    // has its matching pop.
    if (ImGui::BeginTable("##icm_equities", 4, ImGuiTableFlags_SizingFixedFit | ImGuiTableFlags_NoPadOuterX)) {
        show_icm_equity_table(stacks, equities, pool);
        ImGui::EndTable();
    }
    ImGui::PopStyleVar();
}

void show_player_buttons(std::size_t players, IcmRequests& requests) {
    // Only raises a flag: the stack list grows in apply_icm_requests, after the window has been
    // drawn.
    if (plain_button("+ Joueur", kButtonPt, icm_can_add_player(players))) requests.add_player = true;
    if (!icm_can_add_player(players)) {
        // Attached to the "+ Joueur" button, which is disabled whenever this branch runs, hence
        // the disabled-aware tooltip.
        tooltip_even_when_disabled(fmt::format("{} joueurs au maximum", kIcmCalculatorMaxPlayers));
    }
    ImGui::SameLine();
    if (plain_button("− Retirer", kButtonPt, icm_can_remove_player(players))) requests.remove_player = true;
    ImGui::SameLine();
    if (plain_button("⟳ Depuis les sièges")) requests.stacks_from_seats = true;
    tooltip_on_hover("Reprend les tapis des sièges actifs de la table");
}

// ---- Charts --------------------------------------------------------------------------

// Each chart in a child window of its own, sized to its cells, placed as one
// block. The wheel goes on to the calculator.
void show_chart(const char* id, const std::unordered_map<HandClass, bool>& chart, float cell_height) {
    const float n = static_cast<float>(kGridSize);
    // n cells plus a 1-point gap between each neighbouring pair, matching the 1 x 1 item spacing
    // show_push_chart_row uses. For the 13 x 13 chart with 20-point rows: 13·26 + 12 = 350 wide
    // and 13·20 + 12 = 272 tall, before scaling.
    const ImVec2 size(px(26.0f) * n + px(1) * (n - 1), px(cell_height) * n + px(1) * (n - 1));
    // Sized to its cells, it never shows a scroll bar; NoScrollbar would
    // keep the wheel from reaching the calculator.
    ImGui::BeginChild(id, size, false, ImGuiWindowFlags_NoScrollWithMouse | ImGuiWindowFlags_NoNav);
    // The 26-point cell width here must stay equal to the 26 used for the size above, or the child
    // would clip or leave space.
    for (std::size_t row = 0; row < kGridSize; ++row) show_push_chart_row(row, chart, 26.0f, cell_height);
    ImGui::EndChild();
}

// ---- Jam vs Fold ---------------------------------------------------------------------

void show_hero_villain_choice(IcmCalculatorState& calc, std::size_t players) {
    ImGui::AlignTextToFramePadding();
    muted("Hero =");
    ImGui::SameLine();
    ImGui::SetNextItemWidth(px(110));
    // The preview shows the current choice numbered from 1; the list inside writes the chosen
    // index straight into calc.hero_index.
    if (ImGui::BeginCombo("##icm_hero", ui_text(fmt::format("Joueur {}", calc.hero_index + 1)))) {
        show_player_choice_list(players, calc.hero_index);
        ImGui::EndCombo();
    }
    ImGui::SameLine(0.0f, px(10));
    muted("Adversaire =");
    ImGui::SameLine();
    ImGui::SetNextItemWidth(px(110));
    if (ImGui::BeginCombo("##icm_villain", ui_text(fmt::format("Joueur {}", calc.villain_index + 1)))) {
        show_player_choice_list(players, calc.villain_index);
        ImGui::EndCombo();
    }
}

void show_jam_vs_fold_inputs(IcmCalculatorState& calc, std::span<const double> stacks) {
    ImGui::AlignTextToFramePadding();
    muted("Pot mort (chips)");
    tooltip_on_hover(
        "Argent déjà dans le pot avant ton action (blinds + antes de ce coup). C'est ce que tu gagnes si "
        "l'adversaire se couche.");
    ImGui::SameLine();
    text_field("##icm_dead_money", calc.dead_money, "", ImVec2(80, 22));
    ImGui::SameLine(0.0f, px(8));
    muted("Jam effectif (chips)");
    ImGui::SameLine();
    // The third argument comes from icm_jam_hint, worked out each frame from the two chosen
    // players' stacks.
    text_field("##icm_jam", calc.jam_amount, icm_jam_hint(stacks, calc.hero_index, calc.villain_index),
               ImVec2(80, 22));
}

void probability_slider(const char* id, std::string_view label, double& value) {
    // SliderScalar takes pointers to its bounds, hence named statics; AlwaysClamp also keeps
    // values typed into the slider within 0 to 1.
    static const double lo = 0.0, hi = 1.0;
    // Scopes the slider's ID by `id`, so the two sliders stay apart whatever their labels say.
    ImGui::PushID(id);
    // The slider leaves room for its text on its right.
    ImGui::SetNextItemWidth(-(text_size(label, kBodyPt).x + ImGui::GetStyle().ItemInnerSpacing.x));
    ImGui::SliderScalar(ui_text(label), ImGuiDataType_Double, &value, &lo, &hi, "%.2f", ImGuiSliderFlags_AlwaysClamp);
    ImGui::PopID();
}

// One caption and value chip of the Jam vs Fold result; the value string is moved in from
// JamVsFoldTexts.
struct Tile {
    std::string_view caption;
    std::string value;
    Rgba colour;
};

void show_jam_vs_fold_table(const JamVsFold& r) {
    // Not const, so its strings can be moved into the tiles below rather than copied.
    JamVsFoldTexts values = jam_vs_fold_texts(r);
    const Tile tiles[] = {
        {"EV jam ($)", std::move(values.jam_value), UiPalette::good_green},
        {"EV fold ($)", std::move(values.fold_value), kFoldTileBlue},
        {"Δ ICM", std::move(values.delta), jam_is_plus_ev(r.delta) ? UiPalette::good_green : UiPalette::bad_red},
        {"EV jetons", std::move(values.chip_ev), UiPalette::text_muted},
    };
    // A 5-point vertical gap between wrapped lines of tiles, matching the 5 points passed to
    // wrap_before between tiles on a line.
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, px(5, 5));
    bool first = true;
    for (const Tile& t : tiles) {
        // Predicted tile width: caption at 11 pt, a 5-point gap, bold value at 12.5 pt and 14
        // points for the frame. It must track show_caption_value and the FrameStyle below, or
        // wrap_before will misjudge whether the tile still fits.
        const float width = text_size(t.caption, 11.0f).x + px(5) + text_size(t.value, 12.5f, true).x + px(14);
        // The first tile goes wherever the cursor is; each later one may move to a new line in a
        // narrow window.
        if (!first) wrap_before(width, px(5));
        first = false;
        begin_framed_group(FrameStyle{UiPalette::card_fill, std::nullopt, 1.0f, 5.0f, 7, 7, 3, 3});
        show_caption_value(t.caption, t.value, t.colour);
        end_framed_group();
    }
    ImGui::PopStyleVar();
}

void show_jam_verdict(const JamVsFold& r) {
    show_jam_vs_fold_table(r);
    // Uses the same jam_is_plus_ev test that coloured the Δ ICM tile, so the verdict and that
    // tile's colour always agree.
    if (jam_is_plus_ev(r.delta)) {
        text_strong("✅ JAM (+EV ICM)", UiPalette::good_green);
    } else {
        text_strong("❌ FOLD (le jam est -EV en ICM)", UiPalette::bad_red);
    }
    if (jam_shows_risk_premium(r)) {
        text_wrapped("Jam rentable en jetons mais perdant en ICM : c'est la prime de risque du tournoi.", 11.0f,
                     UiPalette::amber);
    }
}

void show_jam_vs_fold(IcmCalculatorState& calc, std::span<const double> stacks) {
    section_break();
    title("⚖ Jam vs Fold (ICM)", UiPalette::accent_teal);
    text_wrapped(
        "Hero shove all-in ; un adversaire peut payer. Compare l'équité $ ICM du jam à celle du fold. Hypothèses : "
        "blinds/antes déjà retirées des tapis et regroupées dans le « pot mort ».",
        11.0f, UiPalette::text_muted);
    vspace(4);
    // Runs with the current player count before the combos and the jam hint read the two indices.
    clamp_hero_villain(calc, stacks.size());
    show_hero_villain_choice(calc, stacks.size());
    show_jam_vs_fold_inputs(calc, stacks);
    probability_slider("icm_p_call", "P(call) de l'adversaire", calc.villain_call_probability);
    probability_slider("icm_equity", "Équité hero quand payé", calc.called_equity);
    // Same player on both sides: a warning, and the result box is skipped; the inputs above stay
    // editable.
    if (calc.hero_index == calc.villain_index) {
        text("Choisis deux joueurs différents (Hero ≠ Adversaire).", 11.5f, false, UiPalette::amber);
        return;
    }
    const std::optional<JamVsFold> r = jam_vs_fold_of(calc);
    // No result means nothing is drawn after the sliders, not even a message.
    if (!r) return;
    vspace(6);
    begin_framed_group(FrameStyle{UiPalette::bar_fill, std::nullopt, 1.0f, 6.0f, 8, 8, 8, 8});
    show_jam_verdict(*r);
    end_framed_group();
}

// ---- ICM push chart -----------------------------------------------------------------

void show_call_range_input(std::string& range, IcmRequests& requests) {
    ImGui::AlignTextToFramePadding();
    muted("Range de call adverse");
    ImGui::SameLine();
    // 240 points wide, less when the window is too narrow for the button.
    const ImGuiStyle& style = ImGui::GetStyle();
    const float button = text_size("Générer", kButtonPt).x + style.FramePadding.x * 2.0f;
    // Available width less the gap and the button's own width, from the button's label size and
    // frame padding.
    const float room = ImGui::GetContentRegionAvail().x - style.ItemSpacing.x - button;
    // Divided by px(1) to turn pixels back into points, since text_field takes points like every
    // other call here. Example: at scale 1 with 300 available, a 70-wide button and an 8 gap, room
    // is 222; when room falls below 60 the field stays 60 wide.
    text_field("##icm_call_range", range, "", ImVec2(std::clamp(room / px(1), 60.0f, 240.0f), 22));
    ImGui::SameLine();
    // The chart is built only when the requests are applied after the window ends, which is why
    // the window asks to be drawn again.
    if (plain_button("Générer")) requests.generate_push_chart = true;
}

void show_push_chart_section(IcmCalculatorState& calc, IcmRequests& requests) {
    section_break();
    title("📊 Charte de push ICM", UiPalette::accent_teal);
    text_wrapped(
        "Pour chaque main : jammer est-il +EV ICM contre la range de call ci-dessous ? (vert = push, rouge = fold)",
        11.0f, UiPalette::text_muted);
    show_call_range_input(calc.villain_call_range, requests);
    // Until a chart has been generated, the section stops after its input row.
    if (!calc.push_chart) return;
    muted(push_chart_count_line(*calc.push_chart), 11.5f);
    vspace(2);
    show_chart("##icm_push_chart", *calc.push_chart, 20.0f);
}

// ---- Heads-up Nash -------------------------------------------------------------------

void show_headsup_nash_inputs(IcmCalculatorState& calc, bool busy, IcmRequests& requests) {
    ImGui::AlignTextToFramePadding();
    muted("SB blind");
    ImGui::SameLine();
    text_field("##icm_sb_blind", calc.sb_blind, "", ImVec2(50, 22));
    ImGui::SameLine();
    muted("BB blind");
    ImGui::SameLine();
    text_field("##icm_bb_blind", calc.bb_blind, "", ImVec2(50, 22));
    ImGui::SameLine();
    // Disabled while a heads-up solve is running, so a second one cannot be requested meanwhile.
    if (plain_button("Solver Nash", kButtonPt, !busy)) requests.start_headsup = true;
}

void show_headsup_nash(const IcmBody& b) {
    section_break();
    title("🧮 Nash push/fold (heads-up ICM)", UiPalette::accent_teal);
    text_wrapped(
        "Équilibre : range de jam (SB) ET de call (BB) mutuellement optimales, sous ICM. Utilise les tapis Hero "
        "(=SB) et Adversaire (=BB) ci-dessus.",
        11.0f, UiPalette::text_muted);
    show_headsup_nash_inputs(b.calc, b.headsup_busy, b.requests);
    // The waiting line and the previous result are independent, so an older result stays on screen
    // while a new solve runs.
    if (b.headsup_busy) text("⏳ Calcul de l'équilibre… (quelques secondes)", UiPalette::amber);
    if (!b.headsup_result) return;
    const NashHeadsUpResult& r = *b.headsup_result;
    vspace(4);
    // A result that did not converge is still drawn in full, under this warning.
    if (!r.converged) text("⚠ Non convergé (résultat indicatif).", 11.5f, false, UiPalette::bad_red);
    muted(headsup_summary_line(r), 11.5f);
    vspace(4);
    title("SB — Range de JAM", UiPalette::accent_teal);
    show_chart("##icm_hu_jam", r.sb_jam, 19.0f);
    vspace(6);
    title("BB — Range de CALL (face au jam)", UiPalette::amber);
    show_chart("##icm_hu_call", r.bb_call, 19.0f);
}

// ---- Multi-way Nash ------------------------------------------------------------------

void show_caller_checkboxes(std::size_t players, std::size_t hero_index, std::vector<bool>& flags) {
    // Clamped so an index past the list still picks a player; players is never zero here because
    // this is reached only with at least three parsed stacks.
    const std::size_t pusher = std::min(hero_index, players - 1);
    const float spacing = ImGui::GetStyle().ItemSpacing.x;
    ImGui::AlignTextToFramePadding();
    muted("Callers :");
    for (std::size_t i = 0; i < players; ++i) {
        ImGui::PushID(static_cast<int>(i));
        // The Hero gets a label instead of a checkbox: the pusher cannot also be a caller.
        if (i == pusher) {
            const std::string label = fmt::format("J{} (Hero)", i + 1);
            wrap_before(text_size(label, kBodyPt, true).x, spacing);
            ImGui::AlignTextToFramePadding();
            text_strong(label, UiPalette::accent_teal);
        } else {
            const std::string label = fmt::format("J{}", i + 1);
            // A checkbox is a square as wide as the frame is tall, followed by the inner spacing
            // before its label.
            const float box = ImGui::GetFrameHeight() + ImGui::GetStyle().ItemInnerSpacing.x;
            wrap_before(box + text_size(label, kBodyPt).x, spacing);
            // std::vector<bool> hands out proxy objects, not bool&, so the flag goes through a
            // local that Checkbox can point to.
            bool ticked = flags[i];
            if (ImGui::Checkbox(ui_text(label), &ticked)) flags[i] = ticked;
        }
        ImGui::PopID();
    }
}

void show_multiway_nash_inputs(std::string& dead_money, bool busy, IcmRequests& requests) {
    ImGui::AlignTextToFramePadding();
    muted("Pot mort");
    ImGui::SameLine();
    // The same calc.dead_money string is also bound to the Jam vs Fold dead money field, so
    // editing either changes both.
    text_field("##icm_mw_dead_money", dead_money, "", ImVec2(60, 22));
    ImGui::SameLine();
    if (plain_button("Solver Nash multi-way", kButtonPt, !busy)) requests.start_multiway = true;
}

void show_multiway_nash(const IcmBody& b, std::size_t players) {
    section_break();
    title("🧮 Nash push/fold MULTI-WAY (ICM)", UiPalette::accent_teal);
    text_wrapped(
        "Le Hero (premier à parler) fait tapis avec tout son tapis ; chaque caller coché répond call ou fold, "
        "indépendamment des autres (pot non ouvert, pas de squeeze). Le Hero est le joueur choisi plus haut ; le "
        "« Pot mort » représente les blinds et antes des joueurs qui ne sont pas dans le coup.",
        11.0f, UiPalette::text_muted);
    vspace(4);
    // show_caller_checkboxes indexes flags[i] for every i below players without checking, so this
    // call with the same count must come first.
    sync_caller_flags(b.calc.caller_flags, players);
    show_caller_checkboxes(players, b.calc.hero_index, b.calc.caller_flags);
    show_multiway_nash_inputs(b.calc.dead_money, b.multiway_busy, b.requests);
    if (b.multiway_busy) text("⏳ Calcul de l'équilibre multi-way…", UiPalette::amber);
    if (!b.multiway_result) return;
    const NashMultiwayResult& r = *b.multiway_result;
    // The same clamp as in show_caller_checkboxes, so the summary and titles name the player the
    // checkboxes marked as Hero.
    const std::size_t pusher = std::min(b.calc.hero_index, players - 1);
    vspace(4);
    if (r.message) text(fmt::format("⚠ {}", *r.message), 11.5f, false, UiPalette::amber);
    if (!r.converged) {
        text_wrapped("⚠ Non convergé (à N>2 aucune garantie d'équilibre — résultat indicatif).", 11.5f,
                     UiPalette::bad_red);
    }
    muted(multiway_summary_line(pusher, r), 11.5f);
    vspace(4);
    title(multiway_jam_title(pusher), UiPalette::accent_teal);
    show_chart("##icm_mw_jam", r.push_set, 19.0f);
    // Bounded by both lists, so lists of unequal length never index past either one.
    for (std::size_t k = 0; k < r.callers.size() && k < r.calling_sets.size(); ++k) {
        vspace(6);
        title(multiway_call_title(r.callers[k], r.calling_sets[k]), UiPalette::amber);
        // Every calling chart uses the child ID "##icm_mw_call", so k keeps them apart.
        ImGui::PushID(static_cast<int>(k));
        show_chart("##icm_mw_call", r.calling_sets[k], 19.0f);
        ImGui::PopID();
    }
}

// ---- The body --------------------------------------------------------------------------

void show_icm_calculator(const IcmBody& b) {
    IcmCalculatorState& calc = b.calc;
    text_wrapped(
        "Tapis + structure de gains → équité monétaire (tournoi) de chaque joueur. L'ICM montre qu'un gros tapis "
        "vaut moins que proportionnel (le dernier jeton vaut moins).",
        12.0f, UiPalette::text_muted);
    vspace(8);
    show_payouts_row(calc.payouts);
    vspace(8);

    // Parsed from the strings each frame, before the table below can edit them.
    const std::vector<double> stacks = read_icm_stacks(calc.player_stacks);
    const std::vector<double> payouts = read_icm_payouts(calc.payouts);
    const double pool = icm_prize_pool(payouts);
    // Empty when the inputs yield no equities; the table is then still drawn, with zeros.
    const std::optional<std::vector<double>> equities = icm_table_equities(stacks, payouts);
    show_icm_table_grid(calc.player_stacks, equities, pool);

    vspace(8);
    show_player_buttons(calc.player_stacks.size(), b.requests);
    vspace(4);
    // The sum of the equities shown, passed to the totals line alongside the pool.
    double total = 0;
    if (equities) {
        for (double e : *equities) total += e;
    }
    muted(icm_totals_line(total, pool), 11.5f);

    // Counts parsed stacks, whereas the player buttons count stack strings. Example: with two
    // usable stacks and a positive pool, Jam vs Fold, the push chart and heads-up Nash are shown,
    // but not multi-way, which needs three.
    const std::size_t n = stacks.size();
    if (n < 2 || !icm_pool_is_positive(pool)) return;
    show_jam_vs_fold(calc, stacks);
    show_push_chart_section(calc, b.requests);
    show_headsup_nash(b);
    if (n >= 3) show_multiway_nash(b, n);
}

}  // namespace

void show_push_chart_row(std::size_t row, const std::unordered_map<HandClass, bool>& chart, float cell_width,
                         float cell_height) {
    // 1 x 1 item spacing gives the 1-point gaps between cells and rows that show_chart's size
    // formula counts.
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, px(1, 1));
    ImDrawList* dl = ImGui::GetWindowDrawList();
    const ImVec2 size = px(cell_width, cell_height);
    for (std::size_t col = 0; col < kGridSize; ++col) {
        if (col > 0) ImGui::SameLine();
        // The Dummy only reserves the cell and gives its rectangle; the fill and the label are
        // painted over it through the draw list.
        ImGui::Dummy(size);
        const ImVec2 a = ImGui::GetItemRectMin(), z = ImGui::GetItemRectMax();
        const HandClass cls = grid_class(row, col);
        const auto it = chart.find(cls);
        // A class missing from the chart is drawn as off, in red.
        const bool on = it != chart.end() && it->second;
        dl->AddRectFilled(a, z, im_col(on ? UiPalette::good_green : UiPalette::bad_red), px(3));
        paint_text_centred(dl, ImVec2((a.x + z.x) * 0.5f, (a.y + z.y) * 0.5f), format_hand_class(cls), 9.5f, false,
                           kCellText);
    }
    ImGui::PopStyleVar();
}

// Opening from the toolbar only prefills the inputs; it does not open the window itself.
void open_icm_from_toolbar(AppState& app) { prefill_icm_inputs(app); }

bool show_icm_calculator_window(AppState& app) {
    bool open = true;
    IcmRequests requests;
    const ImGuiViewport* vp = ImGui::GetMainViewport();
    // On first use in a run the window is centred on the main viewport: the 0.5 pivot puts the
    // window's centre on that point.
    ImGui::SetNextWindowPos(ImVec2(vp->Pos.x + vp->Size.x * 0.5f, vp->Pos.y + vp->Size.y * 0.5f), ImGuiCond_FirstUseEver,
                            ImVec2(0.5f, 0.5f));
    // As tall as the screen allows; the contents scroll.
    ImGui::SetNextWindowSize(ImVec2(px(460), std::min(px(760), vp->Size.y - px(80))), ImGuiCond_FirstUseEver);
    // The body is drawn only when Begin returns true, but End is called either way, as ImGui
    // requires.
    if (ImGui::Begin(ui_text(kIcmTitle), &open, ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoCollapse)) {
        show_icm_calculator(IcmBody{app.icm_calc, app.nash_headsup_busy, app.nash_multiway_busy,
                                    app.nash_headsup_result, app.nash_multiway_result, requests});
    }
    ImGui::End();
    // Requests are applied after End, so a button's effects never change the state while the body
    // is being drawn.
    const bool repaint = apply_icm_requests(app, requests);
    // Cleared only after the requests have been applied, so a button clicked in the closing frame
    // still takes effect.
    if (!open) app.icm_open = false;
    return repaint;
}

}  // namespace kestavo
