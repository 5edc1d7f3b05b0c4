/*
 * Builds the Préflop view for the hero's hand. It derives the hero's class, seat and stack in big
 * blinds, then picks one chart text, and measures that chart against the hand. The Open tab at 15
 * big blinds or less tries the push/fold table first and falls back to the open-raise preset when
 * the seat has none. Other tabs, or deeper stacks, read the chosen tab's preset. A missing chart
 * ends the build early, with only the hero fields, the situation text and a message filled in.
 */
#include "app/preflop_chart.h"

#include <algorithm>

#include <fmt/format.h>

#include "app/blinds.h"
#include "app/pushfold_charts.h"
#include "app/range_builder.h"
#include "app/result_colours.h"
#include "core/number.h"
#include "engine/board.h"

namespace kestavo {

const std::array<PreflopChartTab, 5> kPreflopChartTabs = {{
    {"Open", PresetChartKind::OpenRaiseChart},
    {"3bet", PresetChartKind::ThreeBetChart},
    {"4bet", PresetChartKind::FourBetChart},
    {"5bet / All-in", PresetChartKind::FiveBetChart},
    {"Just call", PresetChartKind::ColdCallChart},
}};

namespace {

// A seat outside the table format, such as an MP2 setting at a 6-max table, falls back to the
// format's last seat.
Position hero_position(const SpotSettings& spot) {
    const auto seats = table_format_seats(spot.table_format);
    if (std::find(seats.begin(), seats.end(), spot.oop_position) != seats.end()) return spot.oop_position;
    return seats.back();
}

// Integer division truncates, so 1450 chips at a 100 big blind gives 14. A zero big blind gives
// none instead of dividing by zero.
std::optional<std::uint32_t> stack_in_big_blinds(const SpotSettings& spot) {
    const auto stack = parse_u32(spot.effective_stack);
    const auto bb = parse_big_blind(spot.tournament_blind_level);
    if (!stack || !bb || *bb == 0) return std::nullopt;
    return *stack / *bb;
}

// Suits give 6 pairings for a pair, 4 suited combos and 12 offsuit combos, 169 classes adding up
// to 1326.
std::uint32_t class_combo_count(const HandClass& cls) {
    switch (cls.kind) {
        case HandClassKind::Pair: return 6;
        case HandClassKind::Suited: return 4;
        case HandClassKind::Offsuit: return 12;
    }
    return 0;
}

}  // namespace

std::string_view preset_verdict_text(PresetChartKind kind) {
    static constexpr std::array<std::string_view, kPresetChartKindCount> verdicts = {
        "✅ OPEN-RAISE (2.5 BB)", "✅ 3BET",  "✅ 4BET",    "✅ COLD-CALL",
        "✅ DÉFENDS (call BB)",   "✅ 5BET (jam)", "✅ SQUEEZE", "✅ ISO-RAISE",
    };
    // The array is indexed by the enumerator's value, so its order must follow PresetChartKind's.
    // A value past the end yields an empty text.
    const auto i = static_cast<std::size_t>(kind);
    return i < verdicts.size() ? verdicts[i] : std::string_view();
}

std::string preflop_situation_text(std::optional<std::uint32_t> stack_bb, Position position) {
    if (stack_bb) return fmt::format("· {} · {} BB", position_label(position), *stack_bb);
    return fmt::format("· {} · tapis profond", position_label(position));
}

std::string preflop_no_chart_text(PresetChartKind kind, Position position, TableFormat format) {
    return fmt::format("Pas de range tabulée pour « {} » en {} ({}). Essaie une autre situation ou position.",
                       preset_chart_kind_label(kind), position_label(position), table_format_label(format));
}

std::optional<PreflopChart> preflop_chart(const SpotSettings& spot) {
    const auto hand = parse_hand(spot.my_hand);
    if (!hand) return std::nullopt;
    PreflopChart c;
    c.hero = combo_class(*hand);
    c.hero_text = format_hand_class(c.hero);
    c.position = hero_position(spot);
    c.stack_bb = stack_in_big_blinds(spot);
    c.situation_text = preflop_situation_text(c.stack_bb, c.position);

    std::optional<std::string_view> text;
    c.kind = spot.preflop_chart_tab;
    // Example: 12 big blinds on the BTN with the Open tab lands in the 13 BB band of the jam
    // table. At 16 BB the preset open chart is used, even though the jam table covers up to 17.
    if (c.stack_bb && *c.stack_bb <= kPreflopJamMaxBb && spot.preflop_chart_tab == PresetChartKind::OpenRaiseChart) {
        text = pushfold_jam_range(*c.stack_bb, c.position);
        if (text) {
            c.jam = true;
        } else {
            text = preset_range(spot.table_format, c.position, PresetChartKind::OpenRaiseChart);
            c.fallback = true;
        }
    } else {
        text = preset_range(spot.table_format, c.position, spot.preflop_chart_tab);
    }
    // When no chart exists, classes, combos and the verdict stay empty, and the caller shows only
    // no_chart_text.
    if (!text) {
        c.no_chart_text = preflop_no_chart_text(c.kind, c.position, spot.table_format);
        return c;
    }

    c.classes = range_to_class_grid(*text);
    c.hero_in_range = c.classes.contains(c.hero);
    // A class counts with all its combos even if the range only weights some of them, because the
    // grid keeps any class with a combo above 0.
    for (const HandClass& cls : c.classes) c.combos += class_combo_count(cls);
    // Example: 334 combos give 334 / 1326 × 100 ≈ 25.19, shown as "25 %".
    c.share = static_cast<float>(c.combos) / 1326.0f * 100.0f;
    if (c.jam) {
        c.verdict = c.hero_in_range ? "🟢 JAM (tapis à l'envoi)" : "❌ FOLD";
    } else {
        c.verdict = c.hero_in_range ? std::string(preset_verdict_text(c.kind)) : "❌ FOLD / hors range";
    }
    c.verdict_colour = c.hero_in_range ? result_colours::good_green : result_colours::bad_red;
    const std::string caption =
        c.jam ? std::string("Range de jam (push/fold)") : fmt::format("Range : {}", preset_chart_kind_label(c.kind));
    c.summary = fmt::format("{} · {} % des mains ({} combos){}", caption, format_fixed(c.share, 0), c.combos,
                            c.fallback ? "  ·  (pas de charte push/fold tabulée ici, repli sur l'open)" : "");
    return c;
}

}  // namespace kestavo
