/*
 * Turns the tournament configuration's texts and preflop sequence into spot settings. The sequence
 * rows are kept one per seat of the table, automatic amounts are derived down the rows from the
 * largest amount so far, and an evaluated PreflopOutcome is first checked for blocks and then
 * written to the spot: pot, effective stack, OOP and IP seats by postflop order, ranges and the
 * status line. The sequence window's report is applied in a fixed order: deletion, addition,
 * close, then Valider.
 */
#include "app/tournament_config.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include <fmt/format.h>

#include "app/blinds.h"
#include "app/table_formats.h"
#include "core/fault.h"
#include "core/number.h"

namespace kestavo {

namespace {

// Indexed by the enum's numeric value, so its order follows TournamentType.
constexpr std::array<std::string_view, kTournamentTypeCount> kShortTypeLabels = {"Cash", "SNG", "MTT"};

void set_status(AppState& app, std::string text, Rgba colour) {
    app.status_line.text = std::move(text);
    app.status_line.colour = colour;
}

// "?" when the outcome has no seat there.
std::string_view label_or_unknown(std::optional<Position> p) { return p ? position_label(*p) : "?"; }

// The OOP and IP seats of a hero and a villain: the one acting first after
// the flop is out of position.
std::pair<Position, Position> oop_ip_seats(Position hero, Position villain, TableFormat format) {
    // On equal indices, as for two seats both off the table, the hero is taken as OOP.
    if (postflop_order_index(villain, format) < postflop_order_index(hero, format)) return {villain, hero};
    return {hero, villain};
}

bool is_raise(PreflopAction a) {
    return a == PreflopAction::OpenRaise || a == PreflopAction::ThreeBet || a == PreflopAction::FourBet ||
           a == PreflopAction::FiveBetAllIn;
}

}  // namespace

TournamentNumbers tournament_numbers(const SpotSettings& spot) {
    TournamentNumbers n;
    // Each text falls back on its own, so a bad stack does not discard a good blind level.
    n.big_blind = parse_big_blind(spot.tournament_blind_level).value_or(kFallbackBigBlind);
    n.starting_stack = parse_u32(spot.tournament_starting_stack).value_or(kFallbackStartingStack);
    return n;
}

std::string_view tournament_type_short_label(TournamentType t) {
    const auto i = static_cast<std::size_t>(t);
    // Faults on a value outside the enumeration.
    KV_ASSERT(i < kShortTypeLabels.size(), "type de tournoi hors plage : {}", i);
    return kShortTypeLabels[i];
}

void change_table_format(SpotSettings& spot, TableFormat format) {
    // Returning early keeps the seats as they are; any other size rebuilds them below.
    if (format == spot.table_format) return;
    spot.table_format = format;
    const auto seats = table_format_seats(format);
    const std::size_t n = seats.size();
    // With six seats this is index 3, with two or fewer the first seat; a seat that still sits at
    // the new table is kept.
    if (!is_seat_of(spot.oop_position, format)) spot.oop_position = seats[n >= 3 ? n - 3 : 0];
    if (!is_seat_of(spot.ip_position, format)) spot.ip_position = seats[n - 1];
    // Rebuilt from the starting-stack text, whichever positions moved.
    spot.seats = build_seats(format, spot.tournament_starting_stack);
}

bool sync_sequence_to_table(SpotSettings& spot) {
    const auto seats = table_format_seats(spot.table_format);
    std::vector<PreflopSequenceRow>& rows = spot.preflop_sequence;
    bool in_step = rows.size() == seats.size();
    // In step only with exactly one row per seat, in the table's seat order.
    for (std::size_t i = 0; in_step && i < rows.size(); ++i) in_step = rows[i].position == seats[i];
    if (in_step) return false;

    const bool was_empty = rows.empty();
    std::vector<PreflopSequenceRow> rebuilt;
    rebuilt.reserve(seats.size());
    for (Position seat : seats) {
        // Searched from the back, so the last of several rows for a seat wins and the earlier ones
        // are dropped.
        const auto last = std::find_if(rows.rbegin(), rows.rend(),
                                       [seat](const PreflopSequenceRow& r) { return r.position == seat; });
        if (last != rows.rend()) {
            rebuilt.push_back(*last);
        } else {
            rebuilt.push_back(PreflopSequenceRow{"0", false, true, PreflopAction::Fold, seat});
        }
        // The defaults apply only to a list that started empty, never to rows kept from an
        // existing one.
        if (was_empty && seat == Position::Btn) {
            rebuilt.back().action = PreflopAction::OpenRaise;
            rebuilt.back().amount = "2.5";
            rebuilt.back().hero = true;
        } else if (was_empty && seat == Position::Bb) {
            rebuilt.back().action = PreflopAction::Call;
            rebuilt.back().amount = "2.5";
        }
    }
    rows = std::move(rebuilt);
    return true;
}

std::string format_auto_amount(double x) {
    // From 10 on, the nearest whole number: 12.4 gives "12".
    if (x >= 10.0) return format_fixed(std::round(x), 0);
    // Below 10, rounded to a tenth first: 2.46 gives 2.5, shown "2.5"; 8.96 gives 9.0, shown "9";
    // 9.96 gives 10.0, shown "10".
    const double r = std::round(10.0 * x) / 10.0;
    if (std::abs(r - std::round(r)) < 1e-9) return format_fixed(std::round(r), 0);
    return format_fixed(r, 1);
}

void fill_automatic_amounts(std::vector<PreflopSequenceRow>& rows, std::uint32_t starting_stack,
                            std::uint32_t big_blind) {
    // The all-in size in big blinds, at least 1: stack 10000 with big blind 100 gives 100. A big
    // blind of 0 falls back to 100 instead of dividing.
    const double all_in = big_blind != 0
                              ? std::max(static_cast<double>(starting_stack) / static_cast<double>(big_blind), 1.0)
                              : 100.0;
    // The largest amount so far, starting at the big blind itself. Example: open 2.5, 3bet 3.6 ×
    // 2.5 = 9, 4bet 2.3 × 9 = 20.7 shown "21", 5bet 100; a call after the open shows "2.5".
    double level = 1.0;
    for (PreflopSequenceRow& row : rows) {
        // Folds and actions that are neither calls nor raises leave the level alone.
        if (row.action == PreflopAction::Fold) continue;
        if (row.action == PreflopAction::Call) {
            if (row.automatic) row.amount = format_auto_amount(level);
            continue;
        }
        // Rows not marked automatic keep their typed amount, but a parsed finite value still
        // raises the level below.
        if (!is_raise(row.action)) continue;
        if (row.automatic) {
            double x = all_in;
            switch (row.action) {
                case PreflopAction::OpenRaise: x = std::max(2.5 * level, 2.5); break;
                case PreflopAction::ThreeBet: x = 3.6 * level; break;
                case PreflopAction::FourBet: x = 2.3 * level; break;
                default: break;
            }
            row.amount = format_auto_amount(x);
        }
        // A typed "inf" would carry an infinite size down the table.
        if (const auto v = parse_f64(row.amount); v && std::isfinite(*v)) level = std::max(level, *v);
    }
}

void make_only_hero(std::vector<PreflopSequenceRow>& rows, std::size_t index) {
    // An index past the end clears every star.
    for (std::size_t i = 0; i < rows.size(); ++i) rows[i].hero = i == index;
}

void forget_stale_villain(SpotSettings& spot, const PreflopOutcome& outcome) {
    if (!spot.preferred_villain) return;
    const auto& opp = outcome.opponents;
    // Also runs when the villain is simply absent from the new opponents list.
    if (std::find(opp.begin(), opp.end(), *spot.preferred_villain) == opp.end()) spot.preferred_villain.reset();
}

std::string big_blind_share(std::uint32_t chips, std::uint32_t big_blind) {
    // A big blind of 0 has no share to show, only a division by zero.
    if (big_blind == 0) return "—";
    // Divided in float, then widened: 550 chips at big blind 100 gives "5.5".
    return format_fixed(static_cast<double>(static_cast<float>(chips) / static_cast<float>(big_blind)), 1);
}

std::string chips_and_big_blinds(std::uint32_t chips, std::uint32_t big_blind) {
    return fmt::format("{} ({} BB)", chips, big_blind_share(chips, big_blind));
}

std::string config_summary_line(const SpotSettings& spot) {
    return fmt::format("{} · {} · niveau {} · stack {}", tournament_type_short_label(spot.tournament_type),
                       table_format_label(spot.table_format), spot.tournament_blind_level,
                       spot.tournament_starting_stack);
}

SeatsSummary seats_summary(const std::vector<Seat>& seats) {
    // Counts every seat not Folded, the hero included; the first seat marked Hero is the one
    // shown.
    const auto active =
        std::count_if(seats.begin(), seats.end(), [](const Seat& s) { return s.role != SeatRole::Folded; });
    const auto hero = std::find_if(seats.begin(), seats.end(), [](const Seat& s) { return s.role == SeatRole::Hero; });
    if (hero == seats.end()) return {fmt::format("⚠ aucun siège marqué 'Hero' ({} actifs)", active), true};
    return {fmt::format("Hero : {} ({}), {} actifs", position_label(hero->position), hero->stack, active), false};
}

ApplyBlock tournament_apply_block(const PreflopOutcome& outcome) {
    // Checked in this order, so the first failing condition is the one reported.
    if (!outcome.hero) return ApplyBlock::NoHero;
    if (hero_out_of_hand(outcome)) return ApplyBlock::HeroFolded;
    if (outcome.players_at_flop < 2) return ApplyBlock::TooFewPlayers;
    if (!outcome.villain) return ApplyBlock::NoVillain;
    return ApplyBlock::None;
}

std::string_view apply_block_text(ApplyBlock block) {
    switch (block) {
        case ApplyBlock::None: return "";
        case ApplyBlock::NoHero: return "⚠ Clique l'étoile ☆ sur TA position pour pouvoir appliquer.";
        case ApplyBlock::HeroFolded: return kHeroFoldedText;
        case ApplyBlock::TooFewPlayers: return "⚠ Mets une action (autre que Fold) sur au moins 2 positions.";
        case ApplyBlock::NoVillain: return "⚠ Sélectionne l'adversaire à analyser.";
    }
    // Reached only for a value outside the enumeration, which faults.
    fault(fmt::format("blocage hors plage : {}", static_cast<unsigned>(block)));
}

void apply_tournament_outcome(AppState& app, const PreflopOutcome& outcome) {
    SpotSettings& spot = app.spot;
    spot.pot = fmt::format("{}", outcome.pot);
    spot.effective_stack = fmt::format("{}", outcome.effective_stack);
    spot.pot_type = PotType::CustomPot;
    std::string hero_part;
    if (outcome.hero && outcome.villain) {
        // The seat acting first after the flop becomes OOP, whichever of the two is the hero.
        const auto [oop, ip] = oop_ip_seats(*outcome.hero, *outcome.villain, spot.table_format);
        spot.oop_position = oop;
        spot.ip_position = ip;
        hero_part = oop == *outcome.hero ? " · Hero = OOP" : " · Hero = IP";
        const auto& rows = spot.preflop_sequence;
        // A folded seat has no range: its text stays as it was.
        if (auto r = range_for_preflop_action(spot.table_format, oop, action_of_seat(rows, oop))) {
            spot.oop = std::move(*r);
        }
        if (auto r = range_for_preflop_action(spot.table_format, ip, action_of_seat(rows, ip))) {
            spot.ip = std::move(*r);
        }
    }
    const std::string multiway_part =
        outcome.players_at_flop > 2
            ? fmt::format(" · multi-way {} actifs, argent mort {}", outcome.players_at_flop, outcome.dead_money)
            : std::string();
    set_status(app,
               fmt::format("📜 Pot {} chips / stack eff. {} chips appliqués{}{}", outcome.pot,
                           outcome.effective_stack, hero_part, multiway_part),
               kStatusTournamentColour);
}

bool refresh_multiway_equity(AppState& app, const PreflopOutcome& outcome, Hand hand) {
    const SpotSettings& spot = app.spot;
    std::string key = multiway_equity_key(spot.my_hand, outcome.opponents, spot.preflop_sequence, spot.table_format);
    // An unchanged key skips the estimate, so an unchanged spot is not re-estimated.
    if (app.multiway_equity_key == key) return false;
    app.multiway_equity =
        estimate_multiway_equity(hand, outcome.opponents, spot.preflop_sequence, spot.table_format);
    app.multiway_equity_key = std::move(key);
    return true;
}

bool sequence_window_can_apply(const PreflopOutcome& outcome) {
    return outcome.players_at_flop == 2 && outcome.hero && !hero_out_of_hand(outcome);
}

void apply_preflop_sequence_report(AppState& app, const PreflopSequenceReport& report, bool open) {
    SpotSettings& spot = app.spot;
    auto& rows = spot.preflop_sequence;
    // The list may have changed under a stale index: such a request is void.
    if (report.delete_index && *report.delete_index < rows.size()) {
        rows.erase(rows.begin() + static_cast<std::ptrdiff_t>(*report.delete_index));
    }
    if (report.add_row) {
        rows.push_back(PreflopSequenceRow{"2.5", false, true, PreflopAction::OpenRaise,
                                          table_format_seats(spot.table_format).front()});
    }
    // Closing happens before Valider is read, so Annuler or the close button closes the window
    // even when Valider is not set.
    if (!open || report.annuler) app.sequence_open = false;
    if (!report.valider) return;
    const TournamentNumbers n = tournament_numbers(spot);
    // The preferred villain is passed so that, with several opponents, the evaluation can pick
    // that one.
    const PreflopOutcome outcome =
        evaluate_preflop_sequence(rows, n.starting_stack, n.big_blind, spot.table_format, spot.preferred_villain);
    // A sequence that cannot be applied changes nothing further and leaves the window as it is.
    if (!sequence_window_can_apply(outcome)) return;
    spot.pot = fmt::format("{}", outcome.pot);
    spot.effective_stack = fmt::format("{}", outcome.effective_stack);
    spot.pot_type = PotType::CustomPot;
    if (outcome.hero && outcome.villain) {
        const auto [oop, ip] = oop_ip_seats(*outcome.hero, *outcome.villain, spot.table_format);
        spot.oop_position = oop;
        spot.ip_position = ip;
    }
    set_status(app,
               fmt::format("📜 Pot {} chips, stack eff {} chips appliqués (Hero {} vs Adv {})", outcome.pot,
                           outcome.effective_stack, label_or_unknown(outcome.hero), label_or_unknown(outcome.villain)),
               kStatusOkColour);
    // The window closes only after a successful apply.
    app.sequence_open = false;
}

}  // namespace kestavo
