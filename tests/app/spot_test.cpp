/*
 * Tests the spot record: its defaults, the seat layout builder, the mode and label tables, the
 * file text that format_spot_file writes and parse_spot_file reads, and set_mode. The reader works
 * as a line-by-line "key = value" parser. It skips one leading byte-order mark, blank lines,
 * comment lines, lines without '=' and unknown keys. The last value of a key wins, and a value
 * that does not read falls back to that key's default, except an unknown mode, which fails the
 * whole read. Fields the file does not store come back at their defaults, so round-trip equality
 * holds only because those defaults are pinned here too.
 */
#include "app/spot.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace kestavo {
namespace {

// The exact text written for default_spot_settings(): a header line, then one "key = value" line
// per stored field in a fixed order. It is compared byte for byte, so adding a stored key or
// reordering the writer must be mirrored here.
constexpr std::string_view kDefaultFile =
    "# torvanel spot v1\n"
    "mode = river\n"
    "board = AhKsQd2c7h\n"
    "oop = AA,KK,AKs\n"
    "ip = QQ,JJ,TT\n"
    "pot = 100\n"
    "sizing = 1.0\n"
    "pot_type = srp\n"
    "effective_stack = 9750\n"
    "tournament_type = mtt\n"
    "tournament_starting_stack = 10000\n"
    "tournament_blind_level = 200/400 ante 50\n"
    "tournament_config_locked = true\n"
    "my_hand = AcKc\n"
    "to_call = 30\n"
    "exp_ip_overfold = false\n"
    "exp_ip_overfold_v = 0.2\n"
    "exp_ip_overcall = false\n"
    "exp_ip_overcall_v = 0.15\n"
    "exp_oop_overfold = false\n"
    "exp_oop_overfold_v = 0.15\n"
    "exp_oop_donkbet = false\n"
    "exp_oop_donkbet_v = 0.1\n";

// Pins every default, including fields the file never stores (seats, view nodes, chart tabs,
// positions, preferred villain). Reading any spot file starts from this record, so these values
// are what a read yields for those fields.
TEST(SpotSettings, Defaults) {
    const SpotSettings s = default_spot_settings();
    EXPECT_EQ(s.board, "AhKsQd2c7h");
    EXPECT_EQ(s.oop, "AA,KK,AKs");
    EXPECT_EQ(s.ip, "QQ,JJ,TT");
    EXPECT_EQ(s.pot, "100");
    EXPECT_EQ(s.sizing, "1.0");
    EXPECT_EQ(s.my_hand, "AcKc");
    EXPECT_EQ(s.to_call, "30");
    EXPECT_EQ(s.opponent2_range, "");
    EXPECT_EQ(s.opponent3_range, "");
    EXPECT_EQ(s.effective_stack, "9750");
    EXPECT_EQ(s.tournament_starting_stack, "10000");
    EXPECT_EQ(s.tournament_blind_level, "200/400 ante 50");
    // The default seats are the six-max layout at the default starting stack, so the defaults of
    // seats, table_format and tournament_starting_stack must change together.
    EXPECT_EQ(s.seats, build_seats(TableFormat::SixMax, "10000"));
    EXPECT_TRUE(s.preflop_sequence.empty());
    EXPECT_EQ(s.exp_ip_overfold, (ExploitToggle{false, 0.2}));
    EXPECT_EQ(s.exp_ip_overcall, (ExploitToggle{false, 0.15}));
    EXPECT_EQ(s.exp_oop_overfold, (ExploitToggle{false, 0.15}));
    EXPECT_EQ(s.exp_oop_donkbet, (ExploitToggle{false, 0.1}));
    EXPECT_TRUE(s.tournament_config_locked);
    EXPECT_EQ(s.ip_view_node, IpNode::AfterCheck);
    EXPECT_EQ(s.oop_view_node, OopNode::Root);
    EXPECT_EQ(s.tournament_type, TournamentType::Mtt);
    EXPECT_EQ(s.table_format, TableFormat::SixMax);
    EXPECT_EQ(s.pot_type, PotType::Srp);
    EXPECT_EQ(s.exploit_preset, ExploitPreset::Gto);
    EXPECT_EQ(s.mode, Mode::River);
    EXPECT_EQ(s.preflop_chart_tab, PresetChartKind::OpenRaiseChart);
    EXPECT_EQ(s.ip_chart_kind, PresetChartKind::OpenRaiseChart);
    EXPECT_EQ(s.oop_position, Position::Co);
    EXPECT_EQ(s.ip_position, Position::Btn);
    EXPECT_FALSE(s.preferred_villain.has_value());
}

// Seats run in table order from UTG to BB. The button is the hero, the big blind is the one active
// opponent, and every other seat starts folded with the given stack text.
TEST(Seats, BuildSeatsFollowsTheTableSeatOrder) {
    const auto six = build_seats(TableFormat::SixMax, "10000");
    const std::vector<Seat> expected = {
        {"10000", SeatRole::Folded, Position::Utg}, {"10000", SeatRole::Folded, Position::Mp},
        {"10000", SeatRole::Folded, Position::Co},  {"10000", SeatRole::Hero, Position::Btn},
        {"10000", SeatRole::Folded, Position::Sb},  {"10000", SeatRole::ActiveOpponent, Position::Bb}};
    EXPECT_EQ(six, expected);

    const auto nine = build_seats(TableFormat::NineMax, "800");
    // The NineMax layout yields ten entries here: Utg2 at index 2, the hero button at 7 and the
    // active big blind last at 9.
    ASSERT_EQ(nine.size(), 10u);
    EXPECT_EQ(nine[2].position, Position::Utg2);
    EXPECT_EQ(nine[7], (Seat{"800", SeatRole::Hero, Position::Btn}));
    EXPECT_EQ(nine[9], (Seat{"800", SeatRole::ActiveOpponent, Position::Bb}));
    EXPECT_EQ(build_seats(TableFormat::SevenMax, "1").size(), 7u);
    EXPECT_EQ(build_seats(TableFormat::EightMax, "1").size(), 8u);

    // These French labels are compared as exact strings, so any wording change must be made here
    // too.
    EXPECT_EQ(seat_role_label(SeatRole::Hero), "Moi (hero)");
    EXPECT_EQ(seat_role_label(SeatRole::ActiveOpponent), "Adversaire actif");
    EXPECT_EQ(seat_role_label(SeatRole::Folded), "Couché / inactif");
}

// Each mode has four fixed facts: its enum spelling, the lowercase text stored in files, the
// display label, and the number of board cards it needs. Assistant and Preflop need none.
TEST(SpotSettings, ModeTable) {
    struct Row {
        Mode mode;
        std::string_view variant, file, label;
        std::size_t cards;
    };
    const Row rows[] = {
        {Mode::Assistant, "Assistant", "assistant", "⭐ Assistant (recommandé pour débutants)", 0},
        {Mode::Preflop, "Preflop", "preflop", "🎯 Préflop (range d'ouverture / push-fold)", 0},
        {Mode::River, "River", "river", "River (5 cartes)", 5},
        {Mode::TurnUnified, "TurnUnified", "turn_unified", "Turn unifié (4 cartes, CFR complet)", 4},
        {Mode::TurnRivers, "TurnRivers", "turn_rivers", "Turn rapide (4 cartes, agrégé)", 4},
        {Mode::FlopUnified, "FlopUnified", "flop_unified", "Flop unifié (3 cartes, CFR complet)", 3},
        {Mode::Flop, "Flop", "flop", "Flop rapide (3 cartes, agrégé)", 3},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(mode_variant_name(r.mode), r.variant);
        EXPECT_EQ(mode_file_value(r.mode), r.file);
        EXPECT_EQ(mode_label(r.mode), r.label);
        // The variant name is streamed so that a failing row says which mode it came from.
        EXPECT_EQ(required_board_cards(r.mode), r.cards) << r.variant;
    }
    // Pot and tournament types also have labels and file values; ThreeBetPot is stored as "3bet"
    // and CustomPot is shown as "Personnalisé".
    EXPECT_EQ(pot_type_label(PotType::Srp), "Single-raised pot (SRP, ~5.5 bb)");
    EXPECT_EQ(pot_type_label(PotType::CustomPot), "Personnalisé");
    EXPECT_EQ(pot_type_file_value(PotType::ThreeBetPot), "3bet");
    EXPECT_EQ(tournament_type_label(TournamentType::Sng), "Sit'n'Go");
    EXPECT_EQ(tournament_type_file_value(TournamentType::Cash), "cash");
}

// Writing the defaults must give kDefaultFile exactly, and reading that text back must give an
// equal record, so writer and reader agree on every stored key.
TEST(SpotFile, DefaultRecordIsWrittenLineByLineAndReadsBackEqual) {
    const SpotSettings d = default_spot_settings();
    EXPECT_EQ(format_spot_file(d), kDefaultFile);
    const auto back = parse_spot_file(kDefaultFile);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(*back, d);
}

// Every mode is tried with awkward but storable values: texts with commas, colons, a '=' or a
// leading '+', an empty stack, and exploit values that are tiny, above 1, infinite, or not exact
// in binary (0.1 + 0.2).
TEST(SpotFile, EveryStoredValueSurvivesARoundTrip) {
    for (Mode mode : kModes) {
        SpotSettings s = default_spot_settings();
        s.mode = mode;
        s.board = "Tc9c8c";
        s.oop = "A2s+, KQo:0.5";
        s.ip = "K=Q";  // keeps its '=': only the first one splits
        s.pot = "+100";
        s.sizing = "0.33,0.75";
        s.pot_type = PotType::FourBetPot;
        s.effective_stack = "";
        s.tournament_type = TournamentType::Sng;
        s.tournament_starting_stack = "1500";
        s.tournament_blind_level = "10/20";
        s.tournament_config_locked = false;
        s.my_hand = "Ts9s";
        s.to_call = "0";
        s.exp_ip_overfold = {true, 1e-7};
        s.exp_ip_overcall = {true, 1.5};
        s.exp_oop_overfold = {false, std::numeric_limits<double>::infinity()};
        s.exp_oop_donkbet = {true, 0.1 + 0.2};
        const std::string text = format_spot_file(s);
        // Doubles are written without an exponent, so 1e-7 appears as 0.0000001 and infinity as
        // "inf". Each must still read back to the same double for the records to compare equal.
        EXPECT_NE(text.find("exp_ip_overfold_v = 0.0000001\n"), std::string::npos);
        EXPECT_NE(text.find("exp_oop_overfold_v = inf\n"), std::string::npos);
        const auto back = parse_spot_file(text);
        ASSERT_TRUE(back.has_value()) << text;
        EXPECT_EQ(*back, s) << text;
    }
    // Each pot type and each tournament type must come back from its own file value; the
    // dereference assumes the read succeeds.
    for (PotType p : {PotType::Srp, PotType::ThreeBetPot, PotType::FourBetPot, PotType::CustomPot}) {
        SpotSettings s = default_spot_settings();
        s.pot_type = p;
        EXPECT_EQ(parse_spot_file(format_spot_file(s))->pot_type, p);
    }
    for (TournamentType t : {TournamentType::Cash, TournamentType::Sng, TournamentType::Mtt}) {
        SpotSettings s = default_spot_settings();
        s.tournament_type = t;
        EXPECT_EQ(parse_spot_file(format_spot_file(s))->tournament_type, t);
    }
    // NaN is written as "NaN" and read back as a NaN. It is checked with isnan, and kept out of
    // the record-equality loop above, because NaN never compares equal.
    SpotSettings nan_value = default_spot_settings();
    nan_value.exp_oop_donkbet.value = std::nan("");
    const std::string text = format_spot_file(nan_value);
    EXPECT_NE(text.find("exp_oop_donkbet_v = NaN\n"), std::string::npos);
    EXPECT_TRUE(std::isnan(parse_spot_file(text)->exp_oop_donkbet.value));
}

// None of the fields set here are written. A round trip therefore resets all of them, and the
// result equals the default record.
TEST(SpotFile, FieldsThatFilesDoNotStoreComeBackAtTheirDefaults) {
    SpotSettings s = default_spot_settings();
    s.opponent2_range = "22+";
    s.opponent3_range = "AKs";
    s.seats = build_seats(TableFormat::NineMax, "500");
    s.preflop_sequence.push_back({"2.5", true, true, PreflopAction::OpenRaise, Position::Btn});
    s.ip_view_node = IpNode::FacingBet;
    s.oop_view_node = OopNode::FacingBet;
    s.table_format = TableFormat::NineMax;
    s.exploit_preset = ExploitPreset::Nit;
    s.preflop_chart_tab = PresetChartKind::SqueezeChart;
    s.ip_chart_kind = PresetChartKind::ColdCallChart;
    s.oop_position = Position::Sb;
    s.ip_position = Position::Bb;
    s.preferred_villain = Position::Hj;
    EXPECT_EQ(*parse_spot_file(format_spot_file(s)), default_spot_settings());
}

// A hand-edited file: CRLF line ends, a byte-order mark, a header with another version, indented
// comments, a stray line, repeated keys, tabs around '=', and no final line feed.
TEST(SpotFile, TheReaderToleratesHandWrittenFiles) {
    const std::string text =
        "\xEF\xBB\xBF# a byte-order mark makes this first line junk\r\n"
        "# torvanel spot v9\r\n"
        "\r\n"
        "   # an indented comment\r\n"
        "this line has no equals sign\r\n"
        "mode=flop\r\n"
        "board   =    AhKhQh   \r\n"
        "Board = 2c3c4c\r\n"            // letter case counts: ignored
        "oop = AA,KK\r\n"
        "oop = QQ\r\n"                  // the last value wins
        "ip =\r\n"                      // an empty text is taken as it is
        "pot = 1 000\r\n"               // texts are not checked here
        "pot_type = 5bet\r\n"
        "tournament_type = MTT\r\n"
        "tournament_type = Cash\r\n"
        "tournament_config_locked = TRUE\r\n"
        "exp_ip_overfold = yes\r\n"
        "exp_ip_overcall = Yes\r\n"
        "exp_oop_overfold = on\r\n"
        "exp_oop_donkbet = 0\r\n"
        "exp_ip_overfold_v = 0,3\r\n"   // decimal comma: the key's default
        "exp_ip_overcall_v = 25%\r\n"
        "exp_oop_overfold_v = 1.5\r\n"  // no range limit
        "exp_oop_donkbet_v = 0.3\r\n"
        "exp_oop_donkbet_v = \r\n"      // does not read: the default, not 0.3
        "unknown_key = whatever\r\n"
        "\tmy_hand\t=\tKdKc\r\n"
        "to_call = 45";                 // a last line without a line feed
    // The read must succeed; if it fails, its error text is printed.
    const auto parsed = parse_spot_file(text);
    ASSERT_TRUE(parsed.has_value()) << parsed.error();

    // Expected values traced from the text: keys match only in their exact lowercase spelling, so
    // "Board" is ignored. The last "oop" line wins, and "pot = 1 000" is kept as written.
    SpotSettings expected = default_spot_settings();
    expected.mode = Mode::Flop;
    expected.board = "AhKhQh";
    expected.oop = "QQ";
    expected.ip = "";
    expected.pot = "1 000";
    // An unrecognised pot type such as "5bet" becomes CustomPot, not the default Srp.
    expected.pot_type = PotType::CustomPot;
    // Tournament types match only their lowercase file values, so neither "MTT" nor "Cash" reads
    // and the default Mtt remains.
    expected.tournament_type = TournamentType::Mtt;
    // A boolean is true only for the exact texts 1, on, yes or true. Any other text, "TRUE"
    // included, reads as false rather than keeping the default true.
    expected.tournament_config_locked = false;
    // "yes" enables the exploit. Its value "0,3" does not read as a whole number, so the default
    // 0.2 stays; "25%" likewise leaves 0.15 for overcall.
    expected.exp_ip_overfold = {true, 0.2};
    expected.exp_ip_overcall = {false, 0.15};
    expected.exp_oop_overfold = {true, 1.5};
    // "0" reads as false. The last, empty value line resets the value to the default 0.1 instead
    // of keeping the 0.3 read just before it.
    expected.exp_oop_donkbet = {false, 0.1};
    expected.my_hand = "KdKc";
    expected.to_call = "45";
    EXPECT_EQ(*parsed, expected);
}

// A spot file is known by its header line or by one of its keys; a text
// with neither is some other file, not the default spot.
TEST(SpotFile, AHeaderAloneIsTheDefaultRecordAndATextWithNeitherIsRefused) {
    // Decides when a text counts as a spot file at all: a header line or at least one recognised
    // key.
    SpotSettings pot_250 = default_spot_settings();
    pot_250.pot = "250";
    // The exact error returned when a text has neither a header nor a known key.
    const std::unexpected<std::string> refused(std::string("Aucune clé de spot trouvée (mode, board, oop…)"));
    struct Case {
        std::string_view text;
        std::expected<SpotSettings, std::string> read;
    };
    // The header must be the first non-blank line and, once trimmed, read "# torvanel spot"
    // followed by a version. Shorter "# torvanel" lines are refused. Unknown or mixed-case keys
    // such as "Pot" do not count as keys.
    const Case cases[] = {
        {"# torvanel spot v1\n", default_spot_settings()},
        {"# torvanel spot v1", default_spot_settings()},
        {"# torvanel spot v1\r\n", default_spot_settings()},
        {"# torvanel spot v2\n", default_spot_settings()},  // any version
        {"  # torvanel spot v1  \n", default_spot_settings()},
        {"\n \t\r\n# torvanel spot v1\n", default_spot_settings()},  // the first line that is not blank
        {"# torvanel spot v1\nclé = valeur\nPot = 100\n# fin\n", default_spot_settings()},
        {"", refused},
        {"\n \r\n", refused},
        {"hello\nworld", refused},
        {"# torvanel\n", refused},
        {"# torvanel — export CSV\n", refused},
        {"# une note\n# torvanel spot v1\n", refused},  // a header comes first
        {"pot = 250", pot_250},                          // one key, no header
        {"# une note\npot = 250\n", pot_250},
    };
    // std::expected compares both value and error, so the refused cases also pin the message text.
    for (const Case& c : cases) EXPECT_EQ(parse_spot_file(c.text), c.read) << c.text;
}

// Several keys are set so that losing only the first line shows up as the board alone reverting.
TEST(SpotFile, OneLeadingByteOrderMarkIsSkipped) {
    // Some editors start a UTF-8 file with EF BB BF.
    constexpr std::string_view kBom = "\xEF\xBB\xBF";
    const std::string keys = "board = 2c3d4h5s9c\nmode = river\npot = 300\noop = AA,KK\nip = QQ\n";
    SpotSettings with_keys = default_spot_settings();
    with_keys.board = "2c3d4h5s9c";
    with_keys.pot = "300";
    with_keys.oop = "AA,KK";
    with_keys.ip = "QQ";
    // A second mark is a character of the first line: "\u{feff}board" is no
    // key, so that line is skipped and the board keeps its default.
    SpotSettings first_line_lost = with_keys;
    first_line_lost.board = "AhKsQd2c7h";
    // The same refusal text as for a text with neither a header nor a key.
    const std::unexpected<std::string> refused(std::string("Aucune clé de spot trouvée (mode, board, oop…)"));
    struct Case {
        const char* what;
        std::string text;
        std::expected<SpotSettings, std::string> read;
    };
    // Only a mark at the very start of the text is dropped. A second mark, or one at the start of
    // a later line, stays part of that line, which then names no key and is skipped.
    const Case cases[] = {
        {"before the first key", std::string(kBom) + keys, with_keys},
        {"before the header alone", std::string(kBom) + "# torvanel spot v1\n", default_spot_settings()},
        {"before the header, CRLF lines", std::string(kBom) + "# torvanel spot v1\r\npot = 300\r\n",
         [] { SpotSettings s = default_spot_settings(); s.pot = "300"; return s; }()},
        {"two marks before the first key", std::string(kBom) + std::string(kBom) + keys, first_line_lost},
        {"two marks before the header alone", std::string(kBom) + std::string(kBom) + "# torvanel spot v1\n",
         refused},
        {"a mark alone", std::string(kBom), refused},
        {"a mark on a later line", "pot = 300\n" + std::string(kBom) + "board = 2c3d4h5s9c\n",
         [] { SpotSettings s = default_spot_settings(); s.pot = "300"; return s; }()},
    };
    // Each case's description is streamed on failure.
    for (const Case& c : cases) EXPECT_EQ(parse_spot_file(c.text), c.read) << c.what;
}

TEST(SpotFile, SmallCasesOfTheReader) {
    // The header plus a pot equal to its default gives exactly the default record.
    EXPECT_EQ(*parse_spot_file("# torvanel spot v1\npot = 100\n"), default_spot_settings());
    // A key with nothing after '=' and no line end reads as the empty text.
    EXPECT_EQ(parse_spot_file("to_call =")->to_call, "");
    EXPECT_EQ(parse_spot_file("mode = preflop\n\n")->mode, Mode::Preflop);
    EXPECT_EQ(parse_spot_file("tournament_type = sng")->tournament_type, TournamentType::Sng);
    EXPECT_EQ(parse_spot_file("pot_type = custom")->pot_type, PotType::CustomPot);
    // Sign and exponent notation read, and "-Infinity" reads as negative infinity.
    EXPECT_EQ(parse_spot_file("exp_ip_overcall_v = -2e-3")->exp_ip_overcall.value, -0.002);
    EXPECT_TRUE(std::isinf(parse_spot_file("exp_ip_overcall_v = -Infinity")->exp_ip_overcall.value));
    // Only these four exact texts switch a flag on.
    for (std::string_view yes : {"1", "on", "yes", "true"}) {
        EXPECT_TRUE(parse_spot_file(std::string("exp_oop_donkbet = ") + std::string(yes))->exp_oop_donkbet.enabled);
    }
    // Case counts, so "True" and "ON" are false, as are the empty text and the French "oui".
    for (std::string_view no : {"0", "", "True", "ON", "oui", "false"}) {
        EXPECT_FALSE(parse_spot_file(std::string("exp_oop_donkbet = ") + std::string(no))->exp_oop_donkbet.enabled);
    }
}

// Unlike other keys, an unreadable mode fails the whole read with "Mode inconnu : " followed by
// the value.
TEST(SpotFile, AnUnknownModeStopsTheRead) {
    struct Case {
        std::string_view text;
        std::string_view error;
    };
    // Reading stops at the first bad mode line, even if a later line is valid. "river" followed by
    // a no-break space still reads, so "Flop" is the value reported.
    const Case cases[] = {
        {"mode = River\n", "Mode inconnu : River"},
        {"mode =\n", "Mode inconnu : "},
        {"mode = turn\nboard = AhKs\n", "Mode inconnu : turn"},
        {"board = AhKsQd\nmode = river \u00a0\nmode = Flop\nmode = river\n", "Mode inconnu : Flop"},
    };
    for (const Case& c : cases) {
        const auto r = parse_spot_file(c.text);
        ASSERT_FALSE(r.has_value()) << c.text;
        EXPECT_EQ(r.error(), c.error);
    }
    // A long value is quoted by its start.
    const auto r = parse_spot_file("mode = " + std::string(20000, 'Z') + "\n");
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error(), "Mode inconnu : " + std::string(40, 'Z') + "…");
}

// The writer turns each line break inside a value into a space, so no value can begin a new key
// line; "\r\n" becomes two spaces.
TEST(SpotFile, ALineBreakInsideATextCannotBecomeAnotherKey) {
    SpotSettings s = default_spot_settings();
    s.board = "AhKs\nmode = preflop";
    s.oop = "AA\r\nip = 22";
    s.tournament_blind_level = "100/200\rante 25";
    const std::string text = format_spot_file(s);
    EXPECT_NE(text.find("board = AhKs mode = preflop\n"), std::string::npos);
    // 23 line feeds means the header plus the usual 22 keys, with none added by the values.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 23);
    EXPECT_EQ(text.find('\r'), std::string::npos);
    const auto back = parse_spot_file(text);
    ASSERT_TRUE(back.has_value());
    // The mode stays river and ip keeps its default, so the embedded texts were not read as keys.
    EXPECT_EQ(back->mode, Mode::River);
    EXPECT_EQ(back->board, "AhKs mode = preflop");
    EXPECT_EQ(back->oop, "AA  ip = 22");
    EXPECT_EQ(back->ip, "QQ,JJ,TT");
    EXPECT_EQ(back->tournament_blind_level, "100/200 ante 25");
}

// Inputs found by fuzzing: a file read, written and read again must give the
// same record. A carriage return inside a value used to read as itself but
// was written as a space.
TEST(SpotFile, ARecordReadFromAFileIsTheRecordItsWrittenFormReadsAs) {
    struct Case {
        std::string_view text;
        std::string_view ip;
    };
    // A carriage return inside a value reads as a space, matching what the writer emits. Only the
    // first '=' splits, so "a = b" stays whole in the value.
    const Case cases[] = {
        {"ip = a = b\rnamenan\r\n", "a = b namenan"},
        {"ip = QQ\r\rJJ\n", "QQ  JJ"},
        {"ip =\rQQ\r\n", "QQ"},  // at either end it is white space, trimmed
        {"ip = 22+\r", "22+"},
    };
    for (const Case& c : cases) {
        const auto read = parse_spot_file(c.text);
        ASSERT_TRUE(read.has_value()) << c.text;
        EXPECT_EQ(read->ip, c.ip);
        // The record written from the first read must read back unchanged.
        const auto again = parse_spot_file(format_spot_file(*read));
        ASSERT_TRUE(again.has_value());
        EXPECT_EQ(*again, *read) << c.text;
    }
}

// set_mode always stores the new mode and, when the mode changes, adjusts the board text.
TEST(SpotSettings, SetModeFitsTheBoardToTheMode) {
    struct Case {
        Mode from;
        std::string_view board;
        Mode to;
        std::string_view after;
    };
    // Traced cases: leaving river for a turn mode keeps the first four cards, and going back to
    // river appends 7h. A board already of the new size stays, while a five-card board becomes
    // AhKhQh for FlopUnified. Preflop empties a readable board but keeps "xyz", and Assistant
    // fills only an empty board, with QdJc7h.
    const Case cases[] = {
        {Mode::River, "AhKsQd2c7h", Mode::TurnUnified, "AhKsQd2c"},
        {Mode::TurnUnified, "AhKsQd2c", Mode::River, "AhKsQd2c7h"},
        {Mode::River, "2c3c4c5c6c", Mode::River, "2c3c4c5c6c"},
        {Mode::River, "xyz", Mode::River, "xyz"},  // same mode: nothing changes
        {Mode::Flop, "2c3c4c5c6c", Mode::River, "2c3c4c5c6c"},
        {Mode::River, "xyz", Mode::Preflop, "xyz"},
        {Mode::River, "AhKhQh", Mode::Preflop, ""},
        {Mode::River, "AhKsQd2c7h", Mode::Assistant, "AhKsQd2c7h"},
        {Mode::River, "", Mode::Assistant, "QdJc7h"},
        {Mode::River, "junk", Mode::Assistant, "junk"},
        {Mode::River, "AhKsQd2c7h", Mode::TurnRivers, "AhKsQd2c"},
        {Mode::River, "9c8c7c6c", Mode::TurnRivers, "9c8c7c6c"},
        {Mode::River, "AhKsQd2c7h", Mode::FlopUnified, "AhKhQh"},
        {Mode::River, "9c8c7c", Mode::Flop, "9c8c7c"},
        {Mode::Preflop, "", Mode::Flop, "AhKhQh"},
    };
    for (const Case& c : cases) {
        SpotSettings s = default_spot_settings();
        s.mode = c.from;
        s.board = c.board;
        set_mode(s, c.to);
        EXPECT_EQ(s.mode, c.to);
        // The transition is streamed so that a failing case names its modes and board.
        EXPECT_EQ(s.board, c.after) << mode_variant_name(c.from) << " " << c.board << " -> "
                                    << mode_variant_name(c.to);
    }
}

}  // namespace
}  // namespace kestavo
