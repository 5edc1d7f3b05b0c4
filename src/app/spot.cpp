/*
 * Converts the spot record to and from its "key = value" spot file, and looks up the display and
 * file texts of the mode, pot type and tournament type enumerations. It also builds the default
 * spot and switches modes. Every enumeration lookup goes through a bounds-checked table read that
 * faults on a byte outside the enumeration. format_spot_file writes the header and then the stored
 * values in a fixed order. parse_spot_file starts from default_spot_settings and overwrites fields
 * key by key, so any key missing from a file keeps its default. Both sides pass text values
 * through single_line, so a stored text reads back exactly as written.
 */
#include "app/spot.h"

#include <fmt/format.h>

#include "core/fault.h"
#include "core/number.h"
#include "core/text.h"
#include "engine/board.h"

namespace kestavo {

namespace {

// Checks the index before reading, so a value cast from a corrupted byte faults with `what` named
// in the message instead of reading past the array.
template <std::size_t N>
std::string_view table_entry(const std::array<std::string_view, N>& table, std::size_t i,
                             std::string_view what) {
    KV_ASSERT(i < N, "{} hors plage : {}", what, i);
    return table[i];
}

// The enumeration's underlying value is the table index; kModes and every mode table list the
// modes in the same order, 0 to 6.
std::size_t mode_index(Mode m) { return static_cast<std::size_t>(m); }

// What the header line of every version of the file starts with.
constexpr std::string_view kSpotFileHeaderStart = "# torvanel spot";
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// The value of a text key as stored: one line, whatever was typed. The reader
// applies it too, so that a carriage return inside a value (which the writer
// would turn into a space) reads as that space: a record read from a file is
// then exactly the record that writing it back stores.
std::string single_line(std::string_view text) {
    std::string out(text);
    // Each line feed or carriage return is replaced one for one, so the length never changes:
    // "a\r\nb" becomes "a  b", with two spaces.
    for (char& c : out) {
        if (c == '\n' || c == '\r') c = ' ';
    }
    return out;
}

std::string_view bool_text(bool b) { return b ? "true" : "false"; }

// Only these four exact lowercase spellings read as true; anything else, such as "TRUE" or "0",
// reads as false. The writer emits "true" or "false" through bool_text, so its own files read back
// unchanged.
bool parse_bool_value(std::string_view v) { return v == "1" || v == "on" || v == "yes" || v == "true"; }

// Leak sizes used by default_spot_settings, and again as the fallback when a stored leak value
// does not read as a number.
constexpr double kIpOverfoldDefault = 0.2;
constexpr double kIpOvercallDefault = 0.15;
constexpr double kOopOverfoldDefault = 0.15;
constexpr double kOopDonkbetDefault = 0.1;

// A value parse_f64 rejects gives the leak's default rather than an error: "abc" for
// exp_ip_overfold_v gives 0.2.
double parse_leak_value(std::string_view v, double fallback) { return parse_f64(v).value_or(fallback); }

// A board that does not parse counts as 0 cards, the same as an empty one, so set_mode treats it
// as the wrong size for the modes that need cards.
std::size_t parsed_board_cards(std::string_view text) {
    const auto board = parse_board(text);
    return board ? board->count : 0;
}

}  // namespace

std::string_view mode_variant_name(Mode m) { return table_entry(kModeVariantNames, mode_index(m), "mode"); }
std::string_view mode_file_value(Mode m) { return table_entry(kModeFileValues, mode_index(m), "mode"); }
std::string_view mode_label(Mode m) { return table_entry(kModeLabels, mode_index(m), "mode"); }

// This function checks the index itself because it reads kModeBoardCards directly rather than
// through table_entry.
std::size_t required_board_cards(Mode m) {
    const auto i = mode_index(m);
    KV_ASSERT(i < kModeCount, "mode hors plage : {}", i);
    return kModeBoardCards[i];
}

std::string_view pot_type_file_value(PotType p) {
    return table_entry(kPotTypeFileValues, static_cast<std::size_t>(p), "type de pot");
}
std::string_view pot_type_label(PotType p) {
    return table_entry(kPotTypeLabels, static_cast<std::size_t>(p), "type de pot");
}
std::string_view tournament_type_file_value(TournamentType t) {
    return table_entry(kTournamentTypeFileValues, static_cast<std::size_t>(t), "type de tournoi");
}
std::string_view tournament_type_label(TournamentType t) {
    return table_entry(kTournamentTypeLabels, static_cast<std::size_t>(t), "type de tournoi");
}

// The five-card board fits the record's default mode, River. The leak toggles start disabled but
// carry their default sizes. Fields not set here keep their member initialisers.
SpotSettings default_spot_settings() {
    SpotSettings s;
    s.board = "AhKsQd2c7h";
    s.oop = "AA,KK,AKs";
    s.ip = "QQ,JJ,TT";
    s.pot = "100";
    s.sizing = "1.0";
    // Suited ace-king that shares no card with the board above, so the
    // Assistant opens on an answer rather than on a card conflict.
    s.my_hand = "AcKc";
    s.to_call = "30";
    s.effective_stack = "9750";
    s.tournament_starting_stack = "10000";
    s.tournament_blind_level = "200/400 ante 50";
    s.seats = build_seats(TableFormat::SixMax, "10000");
    s.exp_ip_overfold = {false, kIpOverfoldDefault};
    s.exp_ip_overcall = {false, kIpOvercallDefault};
    s.exp_oop_overfold = {false, kOopOverfoldDefault};
    s.exp_oop_donkbet = {false, kOopDonkbetDefault};
    return s;
}

// The board is replaced only when its parsed size differs from what the new mode expects, so a
// board of the right size survives the switch. For example, River to Flop with "AhKsQd2c7h" (5
// cards) writes "AhKhQh". Assistant keeps any non-empty text, even one that does not parse.
// Preflop clears the board only when it parses to cards.
void set_mode(SpotSettings& spot, Mode mode) {
    if (spot.mode == mode) return;
    spot.mode = mode;
    // Counted from the board as it was before the switch.
    const std::size_t n = parsed_board_cards(spot.board);
    switch (mode) {
        case Mode::Assistant:
            if (spot.board.empty()) spot.board = "QdJc7h";
            break;
        case Mode::Preflop:
            if (n != 0) spot.board.clear();
            break;
        case Mode::River:
            if (n != 5) spot.board = "AhKsQd2c7h";
            break;
        case Mode::TurnUnified:
        case Mode::TurnRivers:
            if (n != 4) spot.board = "AhKsQd2c";
            break;
        case Mode::FlopUnified:
        case Mode::Flop:
            if (n != 3) spot.board = "AhKhQh";
            break;
        // Reached only by a byte outside the enumeration.
        default:
            fault(fmt::format("mode hors plage : {}", mode_index(mode)));
    }
}

std::string format_spot_file(const SpotSettings& s) {
    std::string out;
    out.reserve(512);
    out += kSpotFileHeader;
    out += '\n';
    // Every stored value becomes one "key = value" line ended by a line feed.
    auto line = [&out](std::string_view key, std::string_view value) {
        out += key;
        out += " = ";
        out += value;
        out += '\n';
    };
    auto text = [&line](std::string_view key, const std::string& value) { line(key, single_line(value)); };
    // A toggle takes two lines: a disabled exp_ip_overfold of 0.2 writes "exp_ip_overfold =
    // false", then "exp_ip_overfold_v = " followed by format_float's text of 0.2.
    auto toggle = [&line](std::string_view key, std::string_view value_key, const ExploitToggle& t) {
        line(key, bool_text(t.enabled));
        line(value_key, format_float(t.value));
    };
    line("mode", mode_file_value(s.mode));
    text("board", s.board);
    text("oop", s.oop);
    text("ip", s.ip);
    text("pot", s.pot);
    text("sizing", s.sizing);
    line("pot_type", pot_type_file_value(s.pot_type));
    text("effective_stack", s.effective_stack);
    line("tournament_type", tournament_type_file_value(s.tournament_type));
    text("tournament_starting_stack", s.tournament_starting_stack);
    text("tournament_blind_level", s.tournament_blind_level);
    line("tournament_config_locked", bool_text(s.tournament_config_locked));
    text("my_hand", s.my_hand);
    text("to_call", s.to_call);
    toggle("exp_ip_overfold", "exp_ip_overfold_v", s.exp_ip_overfold);
    toggle("exp_ip_overcall", "exp_ip_overcall_v", s.exp_ip_overcall);
    toggle("exp_oop_overfold", "exp_oop_overfold_v", s.exp_oop_overfold);
    toggle("exp_oop_donkbet", "exp_oop_donkbet_v", s.exp_oop_donkbet);
    return out;
}

std::expected<SpotSettings, std::string> parse_spot_file(std::string_view text) {
    // Some editors begin a UTF-8 file with one; left in place it would stick
    // to the first key, which would then go unread.
    if (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
    // Because the record starts from the defaults, a key repeated in the file keeps its last
    // value, and an absent key keeps its default.
    SpotSettings s = default_spot_settings();
    bool any_key = false;
    bool has_header = false;
    bool first_line = true;
    for (std::string_view raw : split(text, U'\n')) {
        const std::string_view line = trim(raw);
        if (line.empty()) continue;
        // Only the first non-blank line can be the header; a header-like line further down is just
        // a comment.
        if (first_line) {
            // Any version: the reader takes every version's keys alike.
            has_header = line.starts_with(kSpotFileHeaderStart);
            first_line = false;
        }
        // Comment lines, the header among them, and lines without '=' are skipped without error.
        if (line.starts_with('#')) continue;
        // The split is at the first '=', so a value may itself hold one: "board = a=b" gives the
        // key "board" and the value "a=b".
        const std::size_t eq = line.find('=');
        if (eq == std::string_view::npos) continue;
        const std::string_view key = trim(line.substr(0, eq));
        const std::string_view value = trim(line.substr(eq + 1));

        bool known = true;
        if (key == "board") s.board = single_line(value);
        else if (key == "oop") s.oop = single_line(value);
        else if (key == "ip") s.ip = single_line(value);
        else if (key == "pot") s.pot = single_line(value);
        else if (key == "sizing") s.sizing = single_line(value);
        else if (key == "my_hand") s.my_hand = single_line(value);
        else if (key == "to_call") s.to_call = single_line(value);
        else if (key == "effective_stack") s.effective_stack = single_line(value);
        else if (key == "tournament_starting_stack") s.tournament_starting_stack = single_line(value);
        else if (key == "tournament_blind_level") s.tournament_blind_level = single_line(value);
        else if (key == "mode") {
            // Unlike the other enumerations, an unknown mode stops parsing with an error.
            bool found = false;
            for (Mode m : kModes) {
                if (value == mode_file_value(m)) {
                    s.mode = m;
                    found = true;
                    break;
                }
            }
            if (!found) return std::unexpected(fmt::format("Mode inconnu : {}", text_excerpt(value)));
        } else if (key == "pot_type") {
            // Any unknown value, "custom" included, reads as CustomPot; in the same way, any
            // unknown tournament type below reads as Mtt.
            s.pot_type = value == "srp"    ? PotType::Srp
                         : value == "3bet" ? PotType::ThreeBetPot
                         : value == "4bet" ? PotType::FourBetPot
                                           : PotType::CustomPot;
        } else if (key == "tournament_type") {
            s.tournament_type = value == "cash"  ? TournamentType::Cash
                                : value == "sng" ? TournamentType::Sng
                                                 : TournamentType::Mtt;
        } else if (key == "tournament_config_locked") s.tournament_config_locked = parse_bool_value(value);
        else if (key == "exp_ip_overfold") s.exp_ip_overfold.enabled = parse_bool_value(value);
        else if (key == "exp_ip_overcall") s.exp_ip_overcall.enabled = parse_bool_value(value);
        else if (key == "exp_oop_overfold") s.exp_oop_overfold.enabled = parse_bool_value(value);
        else if (key == "exp_oop_donkbet") s.exp_oop_donkbet.enabled = parse_bool_value(value);
        else if (key == "exp_ip_overfold_v") s.exp_ip_overfold.value = parse_leak_value(value, kIpOverfoldDefault);
        else if (key == "exp_ip_overcall_v") s.exp_ip_overcall.value = parse_leak_value(value, kIpOvercallDefault);
        else if (key == "exp_oop_overfold_v") s.exp_oop_overfold.value = parse_leak_value(value, kOopOverfoldDefault);
        else if (key == "exp_oop_donkbet_v") s.exp_oop_donkbet.value = parse_leak_value(value, kOopDonkbetDefault);
        else known = false;
        // Only a recognised key counts, even with an empty value. A file holding only unknown keys
        // and no header is refused below.
        any_key = any_key || known;
    }
    // A text that is neither a spot file (no header) nor holds one of its
    // keys would otherwise read as the default spot: loading it would
    // silently replace the user's spot and solve the defaults.
    if (!any_key && !has_header) return std::unexpected(std::string(kNoSpotKeyError));
    return s;
}

}  // namespace kestavo
