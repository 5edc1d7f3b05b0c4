/*
 * Turns a table of preflop rows into what a postflop spot needs. Each seat's chips put in are
 * tracked in big blinds, starting with the blinds, and calls match the largest amount so far.
 * Folds remove seats from the list of those still in. The totals are then scaled by the big blind
 * into whole chips. These give the pot, the villain chosen among the remaining opponents, the
 * effective stack and the dead money. It also maps an action to the range a seat plays and gives
 * the enum-to-text tables used by labels and the equity key.
 */
#include "app/preflop_sequence.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <fmt/format.h>

#include "core/fault.h"
#include "core/number.h"

namespace kestavo {

namespace {

// Each table is indexed by the enumerator's value, so its order must follow the enumeration's.
constexpr std::array<std::string_view, kPreflopActionCount> kActionLabels = {
    "Open-raise", "3bet", "4bet", "5bet all-in", "Call", "Fold"};
constexpr std::array<std::string_view, kPreflopActionCount> kActionVariantNames = {
    "OpenRaise", "ThreeBet", "FourBet", "FiveBetAllIn", "Call", "Fold"};
constexpr std::array<std::string_view, kPositionCount> kPositionVariantNames = {
    "Utg", "Utg1", "Utg2", "Mp1", "Mp2", "Mp", "Hj", "Co", "Btn", "Sb", "Bb"};
constexpr std::array<std::string_view, kTableFormatCount> kFormatVariantNames = {
    "SixMax", "SevenMax", "EightMax", "NineMax"};

// Used for any action whose seat has no chart cell.
constexpr std::string_view kWideDefaultRange = "22+,A2s+,K9s+,Q9s+,J9s+,T9s,98s,87s,ATo+,KJo+,QJo";
// One 4bet range for every seat and format; no chart lookup is made for FourBet.
constexpr std::string_view kFourBetRange = "QQ+,AKs,AKo,A5s";

// An index past the table faults through the assertion instead of reading out of bounds.
template <std::size_t N>
std::string_view entry(const std::array<std::string_view, N>& table, std::size_t i, std::string_view what) {
    KV_ASSERT(i < N, "{} hors plage : {}", what, i);
    return table[i];
}

std::size_t index_of(Position p) {
    const auto i = static_cast<std::size_t>(p);
    KV_ASSERT(i < kPositionCount, "position hors plage : {}", i);
    return i;
}

// A money amount of a row: only a finite number above 0 counts. "inf" reads
// as a float, but a pot of infinitely many blinds is a typing slip, not money.
std::optional<float> row_amount(std::string_view text) {
    const auto v = parse_f32(text);
    if (!v || !std::isfinite(*v) || !(*v > 0.0f)) return std::nullopt;
    return *v;
}

// Whole chips, truncated; below 0 and NaN give 0, 2^32 and more the largest
// 32-bit value.
std::uint32_t saturating_chips(float v) {
    if (std::isnan(v) || v <= 0.0f) return 0;
    // 4294967296 is 2^32. Converting a float at or above it to uint32 would be undefined, so it
    // saturates first.
    if (v >= 4294967296.0f) return std::numeric_limits<std::uint32_t>::max();
    return static_cast<std::uint32_t>(v);
}

// Example: 100 minus 150 gives 0, not a wrapped unsigned value.
std::uint32_t floored_difference(std::uint32_t a, std::uint32_t b) { return a > b ? a - b : 0; }

}  // namespace

std::string_view preflop_action_label(PreflopAction a) {
    return entry(kActionLabels, static_cast<std::size_t>(a), "action préflop");
}
std::string_view preflop_action_variant_name(PreflopAction a) {
    return entry(kActionVariantNames, static_cast<std::size_t>(a), "action préflop");
}
std::string_view position_variant_name(Position p) { return entry(kPositionVariantNames, index_of(p), "position"); }
std::string_view table_format_variant_name(TableFormat f) {
    return entry(kFormatVariantNames, static_cast<std::size_t>(f), "format de table");
}

PreflopOutcome evaluate_preflop_sequence(std::span<const PreflopSequenceRow> rows, std::uint32_t starting_stack,
                                         std::uint32_t big_blind, TableFormat format,
                                         std::optional<Position> preferred_villain) {
    const auto seats = table_format_seats(format);
    // Each seat's money in, in big blinds; empty means nothing put in yet.
    std::array<std::optional<float>, kPositionCount> contribution{};
    const auto seated = [&](Position p) { return std::find(seats.begin(), seats.end(), p) != seats.end(); };
    // Blinds are posted only for seats the format has.
    if (seated(Position::Sb)) contribution[index_of(Position::Sb)] = 0.5f;
    if (seated(Position::Bb)) contribution[index_of(Position::Bb)] = 1.0f;

    std::vector<Position> alive(seats.begin(), seats.end());
    PreflopOutcome out;
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const PreflopSequenceRow& row = rows[r];
        if (row.hero) {
            // Later hero rows on another seat add a warning with the row's 1-based number. A
            // repeat on the same seat is silent.
            if (!out.hero) {
                out.hero = row.position;
            } else if (*out.hero != row.position) {
                out.warnings.push_back(fmt::format("Ligne {} : plusieurs lignes marquées hero — gardé {}", r + 1,
                                                   position_label(*out.hero)));
            }
        }
        std::optional<float>& mine = contribution[index_of(row.position)];
        switch (row.action) {
            // Example: SB 0.5, BB 1, CO opens to 2.5, then BTN calls, giving 2.5. A larger typed
            // amount overrides the match, a smaller one does not.
            case PreflopAction::Call: {
                float largest = 0.0f;
                for (const auto& c : contribution) {
                    if (c && *c > largest) largest = *c;
                }
                if (const auto amount = row_amount(row.amount)) largest = std::max(largest, *amount);
                mine = largest;
                break;
            }
            // The folded seat's money stays in contribution, so it is still counted in the pot and
            // ends up as dead money.
            case PreflopAction::Fold:
                std::erase(alive, row.position);
                break;
            case PreflopAction::OpenRaise:
            case PreflopAction::ThreeBet:
            case PreflopAction::FourBet:
            case PreflopAction::FiveBetAllIn:
                // An unreadable or non-positive amount leaves the seat's previous contribution as
                // it was, such as its blind.
                if (const auto amount = row_amount(row.amount)) mine = *amount;
                break;
            default:
                fault(fmt::format("action préflop hors plage : {}", static_cast<unsigned>(row.action)));
        }
    }

    // Amounts are in big blinds. Example: 0.5 + 1 + 2.5 + 2.5 = 6.5 BB, which at a 100 big blind
    // gives a 650-chip pot.
    float blinds = 0.0f;
    for (const auto& c : contribution) {
        if (c) blinds += *c;
    }
    const float bb = static_cast<float>(big_blind);
    out.pot = saturating_chips(blinds * bb);

    for (Position p : alive) {
        // Without a hero, the comparison with an empty optional never matches, so every seat still
        // in becomes an opponent.
        if (p != out.hero) out.opponents.push_back(p);
    }
    // The preferred villain is used only while still in the hand; otherwise the first opponent in
    // seat order is used. With no hero set, the first seat still in is chosen.
    if (out.hero) {
        const bool preferred_in =
            preferred_villain && std::find(out.opponents.begin(), out.opponents.end(), *preferred_villain) !=
                                     out.opponents.end();
        if (preferred_in) {
            out.villain = preferred_villain;
        } else if (!out.opponents.empty()) {
            out.villain = out.opponents.front();
        }
    } else if (!alive.empty()) {
        out.villain = alive.front();
    }

    // A missing seat, or one that put nothing in, counts 0 chips.
    const auto chips_of = [&](std::optional<Position> p) -> std::uint32_t {
        if (!p) return 0;
        const auto& c = contribution[index_of(*p)];
        return c ? saturating_chips(*c * bb) : 0;
    };
    const std::uint32_t hero_chips = chips_of(out.hero);
    const std::uint32_t villain_chips = chips_of(out.villain);
    // Example: a 2000 start, with the hero and villain each in for 250, gives 1750. With no
    // villain, the villain's side stays at the full start.
    out.effective_stack =
        std::min(floored_difference(starting_stack, hero_chips), floored_difference(starting_stack, villain_chips));
    // The sum is taken in 64 bits because both sides can saturate at 4294967295. Example: a 650
    // pot minus 250 + 250 leaves 150 dead.
    const std::uint64_t heads_up = std::uint64_t{hero_chips} + villain_chips;
    out.dead_money = out.pot > heads_up ? static_cast<std::uint32_t>(out.pot - heads_up) : 0;

    if (!out.hero) out.warnings.emplace_back("Aucune position marquée Hero (★) — clique l'étoile sur ta position");
    if (alive.size() < 2) out.warnings.emplace_back("Moins de 2 joueurs au flop — pas de spot postflop à analyser");
    // The count includes the hero when still in, and hero_out_of_hand relies on that.
    out.players_at_flop = alive.size();
    return out;
}

bool hero_out_of_hand(const PreflopOutcome& outcome) {
    // Opponents are the seats still in minus the hero, so equal counts mean the hero was not among
    // them.
    return outcome.hero && outcome.players_at_flop == outcome.opponents.size();
}

std::optional<std::string> range_for_preflop_action(TableFormat format, Position position, PreflopAction action) {
    std::optional<std::string_view> chart;
    switch (action) {
        case PreflopAction::OpenRaise: chart = preset_range(format, position, PresetChartKind::OpenRaiseChart); break;
        case PreflopAction::ThreeBet: chart = preset_range(format, position, PresetChartKind::ThreeBetChart); break;
        case PreflopAction::FourBet: return std::string(kFourBetRange);
        case PreflopAction::FiveBetAllIn: chart = preset_range(format, position, PresetChartKind::FiveBetChart); break;
        case PreflopAction::Call:
            // A caller in the big blind plays the BB defense chart; any other caller plays the
            // cold-call chart.
            chart = preset_range(format, position,
                                 position == Position::Bb ? PresetChartKind::BbDefenseChart
                                                          : PresetChartKind::ColdCallChart);
            break;
        case PreflopAction::Fold: return std::nullopt;
        default: fault(fmt::format("action préflop hors plage : {}", static_cast<unsigned>(action)));
    }
    return std::string(chart ? *chart : kWideDefaultRange);
}

PreflopAction action_of_seat(std::span<const PreflopSequenceRow> rows, Position position) {
    for (const PreflopSequenceRow& row : rows) {
        if (row.position == position) return row.action;
    }
    // Call matches how evaluate_preflop_sequence treats a seat without a row: still in the hand.
    return PreflopAction::Call;
}

}  // namespace kestavo
