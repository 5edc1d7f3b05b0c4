// The spot being edited: every text the user typed, the analysis mode, the
// population leaks and the tournament context, with fixed defaults; and the
// spot file, a small "key = value" text that stores 22 of these values.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/seats.h"
#include "engine/charts.h"

namespace kestavo {

enum class Mode : std::uint8_t {
    Assistant = 0,
    Preflop = 1,
    River = 2,
    TurnUnified = 3,
    TurnRivers = 4,
    FlopUnified = 5,
    Flop = 6,
};

enum class PotType : std::uint8_t { Srp = 0, ThreeBetPot = 1, FourBetPot = 2, CustomPot = 3 };

enum class TournamentType : std::uint8_t { Cash = 0, Sng = 1, Mtt = 2 };

// The node each results matrix shows. A byte other than 1 reads as the first
// decision.
enum class IpNode : std::uint8_t { AfterCheck = 0, FacingBet = 1 };
enum class OopNode : std::uint8_t { Root = 0, FacingBet = 1 };

// The population profile last picked in the exploit section.
enum class ExploitPreset : std::uint8_t { Gto = 0, CallingStation = 1, Nit = 2, FitOrFold = 3, DonkHappy = 4 };

inline constexpr std::size_t kModeCount = 7;
inline constexpr std::size_t kPotTypeCount = 4;
inline constexpr std::size_t kTournamentTypeCount = 3;

inline constexpr std::array<Mode, kModeCount> kModes = {
    Mode::Assistant,   Mode::Preflop,     Mode::River, Mode::TurnUnified,
    Mode::TurnRivers,  Mode::FlopUnified, Mode::Flop};

// Indexed by the value.
inline constexpr std::array<std::string_view, kModeCount> kModeVariantNames = {
    "Assistant", "Preflop", "River", "TurnUnified", "TurnRivers", "FlopUnified", "Flop"};
inline constexpr std::array<std::string_view, kModeCount> kModeFileValues = {
    "assistant", "preflop", "river", "turn_unified", "turn_rivers", "flop_unified", "flop"};
inline constexpr std::array<std::string_view, kModeCount> kModeLabels = {
    "⭐ Assistant (recommandé pour débutants)",
    "🎯 Préflop (range d'ouverture / push-fold)",
    "River (5 cartes)",
    "Turn unifié (4 cartes, CFR complet)",
    "Turn rapide (4 cartes, agrégé)",
    "Flop unifié (3 cartes, CFR complet)",
    "Flop rapide (3 cartes, agrégé)",
};
inline constexpr std::array<std::size_t, kModeCount> kModeBoardCards = {0, 0, 5, 4, 4, 3, 3};

inline constexpr std::array<std::string_view, kPotTypeCount> kPotTypeFileValues = {"srp", "3bet", "4bet",
                                                                                   "custom"};
inline constexpr std::array<std::string_view, kPotTypeCount> kPotTypeLabels = {
    "Single-raised pot (SRP, ~5.5 bb)", "3bet pot (~19 bb)", "4bet pot (~50 bb)", "Personnalisé"};

inline constexpr std::array<std::string_view, kTournamentTypeCount> kTournamentTypeFileValues = {
    "cash", "sng", "mtt"};
inline constexpr std::array<std::string_view, kTournamentTypeCount> kTournamentTypeLabels = {
    "Cash game", "Sit'n'Go", "MTT (multi-tables)"};

// Every lookup below faults on a value outside its enumeration (a corrupted
// byte) instead of reading past the table.
std::string_view mode_variant_name(Mode mode);  // "TurnUnified"
std::string_view mode_file_value(Mode mode);    // "turn_unified"
std::string_view mode_label(Mode mode);         // "Turn unifié (4 cartes, CFR complet)"
// Cards the mode's board must hold; 0 when it needs no fixed board.
std::size_t required_board_cards(Mode mode);
std::string_view pot_type_file_value(PotType p);
std::string_view pot_type_label(PotType p);
std::string_view tournament_type_file_value(TournamentType t);
std::string_view tournament_type_label(TournamentType t);

// One population leak; `value` is the leak's size as a fraction.
struct ExploitToggle {
    bool enabled = false;
    double value = 0;
    friend bool operator==(const ExploitToggle&, const ExploitToggle&) = default;
};

// One action of the preflop sequence.
struct PreflopSequenceRow {
    std::string amount;  // big blinds, as typed
    bool hero = false;   // the user's own action
    bool automatic = false;  // the amount is filled in from the action
    PreflopAction action = PreflopAction::Fold;
    Position position = Position::Utg;
    friend bool operator==(const PreflopSequenceRow&, const PreflopSequenceRow&) = default;
};

// The texts hold exactly what was typed; the analysis checks them, not this
// record.
struct SpotSettings {
    std::string board;
    std::string oop;
    std::string ip;
    std::string pot;
    std::string sizing;
    std::string my_hand;
    std::string to_call;
    std::string opponent2_range;
    std::string opponent3_range;
    std::string effective_stack;
    std::string tournament_starting_stack;
    std::string tournament_blind_level;
    std::vector<Seat> seats;
    std::vector<PreflopSequenceRow> preflop_sequence;
    ExploitToggle exp_ip_overfold;
    ExploitToggle exp_ip_overcall;
    ExploitToggle exp_oop_overfold;
    ExploitToggle exp_oop_donkbet;
    bool tournament_config_locked = true;
    IpNode ip_view_node = IpNode::AfterCheck;
    OopNode oop_view_node = OopNode::Root;
    TournamentType tournament_type = TournamentType::Mtt;
    TableFormat table_format = TableFormat::SixMax;
    PotType pot_type = PotType::Srp;
    ExploitPreset exploit_preset = ExploitPreset::Gto;
    Mode mode = Mode::River;
    PresetChartKind preflop_chart_tab = PresetChartKind::OpenRaiseChart;
    PresetChartKind ip_chart_kind = PresetChartKind::OpenRaiseChart;
    Position oop_position = Position::Co;
    Position ip_position = Position::Btn;
    std::optional<Position> preferred_villain;

    friend bool operator==(const SpotSettings&, const SpotSettings&) = default;
};

SpotSettings default_spot_settings();

// Switches the spot's mode and puts a board of the mode's size in place; the
// same mode changes nothing.
void set_mode(SpotSettings& spot, Mode mode);

inline constexpr std::string_view kSpotFileHeader = "# torvanel spot v1";

// The header line, then the 22 stored values as "key = value" lines, each
// ended by a line feed. A line feed or carriage return inside a text is
// written as a space, so a stored value can never spill into a second line.
std::string format_spot_file(const SpotSettings& settings);

inline constexpr std::string_view kNoSpotKeyError = "Aucune clé de spot trouvée (mode, board, oop…)";

// Starts from the defaults and applies every known key; comments, blank lines,
// unknown keys, bad numbers and unknown enumeration values are tolerated, and
// one byte order mark at the very start is skipped. A carriage return inside
// a text value reads as a space, as it is written. The header is the first
// line that is not blank when it starts with "# torvanel spot", whatever the
// version after it; a header alone reads as the default record. The errors: a
// mode value outside the table, "Mode inconnu : {}", and a text with neither
// the header nor any of the keys (an empty one or some other file),
// kNoSpotKeyError.
std::expected<SpotSettings, std::string> parse_spot_file(std::string_view text);

}  // namespace kestavo
