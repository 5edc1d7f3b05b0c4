/*
 * Turns an analysis report or an Assistant outcome into the texts and colours the results panel
 * draws. It also updates the selected matrix class when a cell is clicked. The local formatters
 * fix the decimals: solver EVs get two, Assistant EVs and percentages get one, and milliseconds
 * get none. Most colours come from result_colours; the verdict and pot-odds colours are literals.
 */
#include "app/results_view.h"

#include <array>

#include <fmt/format.h>

#include "app/result_colours.h"
#include "core/number.h"
#include "engine/board.h"

namespace kestavo {

namespace rc = result_colours;

namespace {

std::string signed2(double v) { return format_fixed(v, 2, true); }
std::string signed1(double v) { return format_fixed(v, 1, true); }
// Takes a fraction, so 0.425 becomes "42.5%".
std::string percent1(double fraction) { return format_fixed(fraction * 100.0, 1) + "%"; }
std::string millis(double ms) { return format_fixed(ms, 0) + " ms"; }

// Zero takes the error colour; only a strictly positive EV shows as OK.
Rgba ok_or_error(double v) { return v > 0 ? rc::status_ok : rc::status_error; }

}  // namespace

std::vector<StatTileContent> solver_metric_tiles(const AnalysisReport& report) {
    const StrategyMatrices& b = report.baseline;
    std::vector<StatTileContent> tiles;
    // With an exploit result the tile shows both solves' iterations summed: 1000 baseline plus 500
    // exploit shows 1500.
    std::uint64_t iterations = b.iterations;
    if (report.exploit) {
        const StrategyMatrices& x = *report.exploit;
        // A delta of exactly zero is coloured red, like a loss.
        const double delta = x.ev_oop - b.ev_oop;
        tiles.push_back({"EV OOP GTO", signed2(b.ev_oop), rc::good_green});
        tiles.push_back({"EV OOP exploit", signed2(x.ev_oop), rc::amber});
        tiles.push_back({"Δ EV OOP", signed2(delta), delta > 0 ? rc::good_green : rc::bad_red});
        iterations += x.iterations;
    } else {
        // Without an exploit result, "votre joueur" is the OOP player and "adversaire" is the IP
        // one.
        tiles.push_back({"EV votre joueur", signed2(b.ev_oop), rc::good_green});
        tiles.push_back({"EV adversaire", signed2(b.ev_ip), rc::bad_red});
    }
    tiles.push_back({"Pot", fmt::format("{}", report.pot), rc::blue});
    tiles.push_back({"Itérations", fmt::format("{}", iterations), rc::text_muted});
    tiles.push_back({"Temps", millis(report.elapsed_ms), rc::text_muted});
    return tiles;
}

std::vector<StatTileContent> assistant_metric_tiles(const AssistantOutcome& o, const AnalysisReport& report) {
    return {
        {"Mon équité", percent1(o.equity), rc::status_ok},
        {"Seuil pot odds", percent1(o.required_equity), Rgba{255, 255, 224, 255}},
        {"EV fold", signed1(o.ev_fold), rc::text_muted},
        {"EV call", signed1(o.ev_call), ok_or_error(o.ev_call)},
        {"EV raise (pot)", signed1(o.ev_raise), ok_or_error(o.ev_raise)},
        {"Pot", fmt::format("{}", report.pot), rc::accent_teal},
    };
}

// The colours are indexed by the verdict's underlying value: 0 red, 1 blue, 2 green.
Rgba verdict_colour(AssistantVerdict verdict) {
    static constexpr std::array<Rgba, 3> colours = {Rgba{180, 70, 70, 255}, Rgba{70, 160, 220, 255},
                                                    Rgba{60, 170, 80, 255}};
    // The label check faults on a byte outside the three verdicts.
    (void)assistant_verdict_label(verdict);
    return colours[static_cast<std::size_t>(verdict)];
}

std::string recommended_action_text(AssistantVerdict verdict) {
    return fmt::format("▶ {}", assistant_verdict_label(verdict));
}

std::string assistant_hand_text(const AssistantOutcome& outcome) {
    const Hand& h = outcome.hand;
    // Whichever card has the larger card_index comes first; on a tie the first card keeps its
    // place.
    const bool first_higher = card_index(h.first) >= card_index(h.second);
    return first_higher ? format_card(h.first) + format_card(h.second)
                        : format_card(h.second) + format_card(h.first);
}

std::string elapsed_text(double elapsed_ms) { return fmt::format("Temps de calcul : {}", millis(elapsed_ms)); }

// The bet-frequency map wins over the EV map when both are present.
std::string_view matrices_heading(const StrategyMatrices& baseline) {
    if (baseline.oop_bet) return "Stratégies OOP / IP — fréquence de BET par classe";
    if (baseline.oop_ev) return "EV moyenne par classe (OOP / IP)";
    return "Matrices OOP / IP";
}

FacingBetFlags facing_bet_flags(const AnalysisReport& report) {
    const StrategyMatrices& b = report.baseline;
    // A null pointer stands for no exploit result, so the `x &&` tests below never dereference it.
    const StrategyMatrices* x = report.exploit ? &*report.exploit : nullptr;
    return FacingBetFlags{
        b.oop_call_vs_bet.has_value() || (x && x->oop_call_vs_bet.has_value()),
        b.ip_call_vs_bet.has_value() || (x && x->ip_call_vs_bet.has_value()),
    };
}

// A frame without a click leaves the selection as it is, whatever was selected.
void apply_class_click(std::optional<HandClass>& selected, const std::optional<HandClass>& clicked) {
    if (!clicked) return;
    if (selected && *selected == *clicked) {
        selected.reset();
    } else {
        selected = *clicked;
    }
}

}  // namespace kestavo
