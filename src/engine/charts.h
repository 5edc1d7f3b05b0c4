// Preset preflop charts: the seats, preflop actions, table sizes and chart
// kinds with their labels, the seat list of each table size, and the lookup of
// the built-in range texts (written in the range notation of range.h; every
// one of them parses).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace kestavo {

enum class Position : std::uint8_t { Utg, Utg1, Utg2, Mp1, Mp2, Mp, Hj, Co, Btn, Sb, Bb };

// The action of one row of a preflop sequence; its labels belong to the views.
enum class PreflopAction : std::uint8_t { OpenRaise, ThreeBet, FourBet, FiveBetAllIn, Call, Fold };

enum class TableFormat : std::uint8_t { SixMax, SevenMax, EightMax, NineMax };

enum class PresetChartKind : std::uint8_t {
    OpenRaiseChart,
    ThreeBetChart,
    FourBetChart,
    ColdCallChart,
    BbDefenseChart,
    FiveBetChart,
    SqueezeChart,
    IsoRaiseChart,
};

inline constexpr std::size_t kPositionCount = 11;
inline constexpr std::size_t kTableFormatCount = 4;
inline constexpr std::size_t kPresetChartKindCount = 8;

// Every value of each enumeration, in value order.
inline constexpr std::array<Position, kPositionCount> kPositions = {
    Position::Utg, Position::Utg1, Position::Utg2, Position::Mp1, Position::Mp2, Position::Mp,
    Position::Hj,  Position::Co,   Position::Btn,  Position::Sb,  Position::Bb};
inline constexpr std::array<TableFormat, kTableFormatCount> kTableFormats = {
    TableFormat::SixMax, TableFormat::SevenMax, TableFormat::EightMax, TableFormat::NineMax};
inline constexpr std::array<PresetChartKind, kPresetChartKindCount> kPresetChartKinds = {
    PresetChartKind::OpenRaiseChart, PresetChartKind::ThreeBetChart, PresetChartKind::FourBetChart,
    PresetChartKind::ColdCallChart,  PresetChartKind::BbDefenseChart, PresetChartKind::FiveBetChart,
    PresetChartKind::SqueezeChart,   PresetChartKind::IsoRaiseChart};

// Labels, indexed by the value.
inline constexpr std::array<std::string_view, kPositionCount> kPositionLabels = {
    "UTG", "UTG+1", "UTG+2", "MP1", "MP2", "MP", "HJ", "CO", "BTN", "SB", "BB"};
inline constexpr std::array<std::string_view, kTableFormatCount> kTableFormatLabels = {
    "6-max", "7-max", "8-max", "9-max"};
inline constexpr std::array<std::string_view, kPresetChartKindCount> kPresetChartKindLabels = {
    "Open-raise",
    "3bet (re-raise)",
    "4bet (vs 3bet)",
    "Cold-call",
    "BB défense vs steal",
    "5bet (sur-relance vs 4bet)",
    "Squeeze (3bet multi-way)",
    "Iso-raise vs limper",
};

// A value outside the enumeration (a corrupted byte) faults ("position hors
// plage : {}" and the like) rather than reading past the table.
std::string_view position_label(Position p);
std::string_view table_format_label(TableFormat f);
std::string_view preset_chart_kind_label(PresetChartKind k);

// The seats of a table in seat order. "9-max" seats ten players (UTG, UTG+1,
// UTG+2, MP1, MP2, HJ, CO, BTN, SB, BB) and has no MP.
std::span<const Position> table_format_seats(TableFormat f);

// The built-in range text of a seat for a kind of chart; none where that chart
// has no cell (an open-raise chart exists for exactly the seats of the format).
// Never fails: an enumeration value out of range has no chart.
std::optional<std::string_view> preset_range(TableFormat format, Position position, PresetChartKind kind);

}  // namespace kestavo
