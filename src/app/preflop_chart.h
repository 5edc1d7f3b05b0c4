// The Préflop mode's chart for the hero's hand, seat and stack: the push/fold
// jam chart on the Open tab at 15 big blinds or less (where the seat has
// one), else the preset chart of the chosen tab; the hand's verdict, the
// chart's size and its set of classes. Rebuilt from the spot on every frame.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "app/spot.h"
#include "app/status_line.h"
#include "engine/charts.h"
#include "engine/class.h"

namespace kestavo {

struct PreflopChartTab {
    std::string_view label;
    PresetChartKind kind;
};
// "Open", "3bet", "4bet", "5bet / All-in", "Just call".
extern const std::array<PreflopChartTab, 5> kPreflopChartTabs;

// The Open tab uses the jam charts up to this stack.
inline constexpr std::uint32_t kPreflopJamMaxBb = 15;

inline constexpr std::string_view kPreflopNoHandHint =
    "🎯 Choisis ta main (2 cartes) et ta position dans la barre du haut.";

// "✅ OPEN-RAISE (2.5 BB)" … "✅ ISO-RAISE": the verdict of a hand inside a
// preset chart of that kind.
std::string_view preset_verdict_text(PresetChartKind kind);

struct PreflopChart {
    HandClass hero;
    Position position = Position::Bb;  // the hero's seat at this table
    std::optional<std::uint32_t> stack_bb;
    PresetChartKind kind = PresetChartKind::OpenRaiseChart;  // the chart looked up
    bool jam = false;       // the push/fold jam chart
    bool fallback = false;  // no jam chart here: the open-raise chart instead
    // Set when no chart exists for this seat and tab; nothing else is shown.
    std::optional<std::string> no_chart_text;
    std::set<HandClass> classes;  // in the chart
    bool hero_in_range = false;
    std::uint32_t combos = 0;
    float share = 0;  // percent of the 1326 combos
    std::string hero_text;       // "AKs"
    std::string situation_text;  // "· BTN · 10 BB" or "· BTN · tapis profond"
    std::string verdict;
    Rgba verdict_colour;
    std::string summary;  // "Range de jam (push/fold) · 25 % des mains (334 combos)"
};

// "· BTN · 10 BB", or "· BTN · tapis profond" without a stack in big blinds.
std::string preflop_situation_text(std::optional<std::uint32_t> stack_bb, Position position);
// "Pas de range tabulée pour « 3bet (re-raise) » en UTG (6-max). …"
std::string preflop_no_chart_text(PresetChartKind kind, Position position, TableFormat format);

// None when the hand does not read.
std::optional<PreflopChart> preflop_chart(const SpotSettings& spot);

}  // namespace kestavo
