/*
 * Tests how the app's dialog windows feed their results back into the shared AppState: the card
 * picker, the seat editor, the visual range builder, the scenario name dialog and library, and
 * help. Each test sets the AppState fields a window would leave behind, passes a report to the
 * matching apply_*_report function, then checks the spot settings, the status line and the open or
 * closed flags. The fixture gives every test a fresh scratch home and cache folder, so scenario
 * files start from an empty folder. Teardown drops the analysis receiver and waits for job
 * threads, so an analysis started by loading a scenario ends before the next test. A direct check
 * of effective stack computation and a startup check of cache folder creation sit alongside.
 */
#include "app/window_results.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <fstream>

#include "app/analysis.h"
#include "app/crash_log.h"
#include "app/folders.h"
#include "app/startup.h"
#include "app/text_file.h"
#include "core/channel.h"
#include "core/fault.h"
#include "core/file.h"
#include "../support/scratch.h"

namespace kestavo {
namespace {

using namespace std::chrono_literals;

// Reads two characters at a time while at least two remain: "AhKd7c" gives three cards and ""
// gives none. Each pair is dereferenced straight from parse_card, so every pair passed in must be
// a valid card.
std::vector<Card> cards(std::string_view text) {
    std::vector<Card> out;
    for (std::size_t i = 0; i + 2 <= text.size(); i += 2) out.push_back(*parse_card(text.substr(i, 2)));
    return out;
}

// Member order matters: home_dir must exist before HomeGuard points the home at it, and before
// make_app_state creates the cache beneath it. Members are destroyed in reverse order, so the
// scratch folder goes last.
struct WindowResultsTest : ::testing::Test {
    ScratchDir home_dir;
    HomeGuard guard{home_dir.path()};
    AppState app = make_app_state(home_dir.path() / "cache");
    void TearDown() override {
        // Dropping the receiver marks any running analysis job as abandoned. The wait that follows
        // can only see that thread finish within 30 seconds once it has stopped.
        app.analysis_receiver.reset();
        EXPECT_TRUE(wait_for_job_threads(30s));
    }
};

TEST_F(WindowResultsTest, PickerWritesTheCardsIntoItsField) {
    struct Case {
        Mode mode;
        PickerTarget target;
        const char* picked;
        // A pointer to member, so a single loop can check board, oop or my_hand according to the
        // case.
        std::string SpotSettings::*field;
    };
    const Case cases[] = {
        {Mode::FlopUnified, PickerTarget::BoardText, "AhKd7c", &SpotSettings::board},
        {Mode::River, PickerTarget::ExactHandOop, "AhKs", &SpotSettings::oop},
        {Mode::Assistant, PickerTarget::MyHand, "QsJs", &SpotSettings::my_hand},
        {Mode::Assistant, PickerTarget::BoardText, "", &SpotSettings::board},
    };
    // Each case sets the mode and the target, loads a selection and reports a validated picker.
    // The picked text must then appear verbatim in the chosen field, and the selection is cleared.
    for (const Case& c : cases) {
        set_mode(app.spot, c.mode);
        app.picker_target = c.target;
        app.picker_selection = cards(c.picked);
        apply_picker_report(app, PickerReport{true, false}, true);
        EXPECT_EQ(app.spot.*c.field, c.picked);
        EXPECT_FALSE(app.picker_selection.has_value());
    }
    // Annuler and the close button write nothing.
    for (const bool annuler : {true, false}) {
        app.picker_target = PickerTarget::BoardText;
        app.picker_selection = cards("2c3d4h");
        // With annuler true the window still reports itself open; with false both flags are false,
        // which is how the close button reports. Either way the selection is dropped.
        apply_picker_report(app, PickerReport{false, annuler}, annuler);
        EXPECT_FALSE(app.picker_selection.has_value());
        // The board is "" only because the last case of the table above wrote an empty board, so
        // reordering that table changes what this checks.
        EXPECT_EQ(app.spot.board, "");
    }
}

TEST_F(WindowResultsTest, PickerSetupFollowsTheTargetAndTheMode) {
    SpotSettings s = default_spot_settings();
    set_mode(s, Mode::Assistant);
    s.my_hand = "AhKh";
    // In Assistant mode the board picker is flexible, holds up to five cards and marks the hero's
    // AhKh as taken so they cannot be picked twice. The accepted counts 0, 3, 4 and 5 match an
    // empty board, flop, turn and river; 1, 2 and 6 are refused.
    const PickerSetup board = picker_setup(PickerTarget::BoardText, s);
    EXPECT_EQ(board.title, "🃏  Sélection des cartes du board");
    EXPECT_TRUE(board.flexible);
    EXPECT_EQ(board.max_count, 5u);
    EXPECT_EQ(board.taken, card_mask(*parse_card("Ah")) | card_mask(*parse_card("Kh")));
    for (std::size_t n : {0, 3, 4, 5}) EXPECT_TRUE(picker_count_accepted(board, n)) << n;
    for (std::size_t n : {1, 2, 6}) EXPECT_FALSE(picker_count_accepted(board, n)) << n;

    set_mode(s, Mode::TurnRivers);
    s.board = "AhKsQd2c";
    // In TurnRivers mode the board must have exactly four cards, and nothing is taken even though
    // my_hand still holds AhKh.
    const PickerSetup turn = picker_setup(PickerTarget::BoardText, s);
    EXPECT_FALSE(turn.flexible);
    EXPECT_EQ(turn.count, 4u);
    EXPECT_EQ(turn.taken, 0u);
    const PickerSetup hand = picker_setup(PickerTarget::ExactHandOop, s);
    EXPECT_EQ(hand.title, "🃏  Ta main exacte (OOP)");
    EXPECT_EQ(hand.field_label, "Ma main");
    EXPECT_EQ(hand.taken_label, "au board");
    // The four board cards AhKsQd2c are taken for the OOP hand, so the mask has four bits set.
    EXPECT_EQ(std::popcount(hand.taken), 4);
    // The picker opens on the written cards, the higher one of a hand first.
    s.my_hand = "2cAh";
    EXPECT_EQ(cards_text(picker_cards_of(PickerTarget::MyHand, s)), "Ah2c");
    s.oop = "AA,KK";
    // "AA,KK" is a range, not exact cards, so the picker opens with nothing selected.
    EXPECT_TRUE(picker_cards_of(PickerTarget::ExactHandOop, s).empty());
}

TEST_F(WindowResultsTest, SeatsValiderAppliesTheEffectiveStack) {
    app.seats_open = true;
    app.spot.seats = build_seats(TableFormat::SixMax, "10000");
    app.spot.seats[0].stack = "2500";  // UTG
    app.spot.seats[0].role = SeatRole::Hero;
    app.spot.seats[3].role = SeatRole::Folded;  // BTN
    app.spot.seats[4].stack = "1200";           // SB
    app.spot.seats[4].role = SeatRole::ActiveOpponent;
    app.spot.seats[5].stack = "8000";
    // The result of 2500 is the hero's UTG stack. Because effective stack is the smaller of the
    // hero's stack and the largest active opponent's, some seat left with its default role holds
    // at least 2500; the SB's 1200 cannot be that seat. Applying it also switches the pot type to
    // CustomPot.
    apply_seats_report(app, SeatsReport{true}, true);
    EXPECT_EQ(app.spot.effective_stack, "2500");
    EXPECT_EQ(app.spot.pot_type, PotType::CustomPot);
    EXPECT_EQ(app.status_line.text, "✅ effective_stack = 2500 chips appliqué");
    EXPECT_EQ(app.status_line.colour, kStatusOkColour);
    EXPECT_FALSE(app.seats_open);

    // Seats that give no stack close the window silently.
    app.seats_open = true;
    app.status_line = {};
    // The BB is not folded, so its stack is read, and "8x" does not parse. The window closes, the
    // earlier 2500 stays and no status is shown.
    app.spot.seats[5].stack = "8x";
    apply_seats_report(app, SeatsReport{true}, true);
    EXPECT_FALSE(app.seats_open);
    EXPECT_EQ(app.spot.effective_stack, "2500");
    EXPECT_FALSE(app.status_line.text.has_value());
}

TEST(EffectiveStack, MinOfHeroAndLargestActiveOpponent) {
    struct Case {
        std::vector<std::pair<const char*, SeatRole>> seats;  // UTG, MP, CO, BTN, SB, BB
        std::expected<std::uint32_t, std::string> want;
    };
    using R = SeatRole;
    // Worked cases: hero 9000 against active 1200 and 4000 gives 4000. "+500" reads as 500. "x" on
    // a folded UTG is never read. "12a" on an active SB and "1 000" on the hero give errors that
    // name the seat. Without a hero, or without an active opponent, the call fails with a specific
    // message.
    const Case cases[] = {
        {{{"10000", R::Folded}, {"10000", R::Folded}, {"10000", R::Folded}, {"10000", R::Hero}, {"10000", R::Folded},
          {"10000", R::ActiveOpponent}},
         10000u},
        {{{"x", R::Folded}, {"1", R::Folded}, {"1", R::Folded}, {"2500", R::Hero}, {"1200", R::ActiveOpponent},
          {"8000", R::ActiveOpponent}},
         2500u},
        {{{"x", R::Folded}, {"1", R::Folded}, {"1", R::Folded}, {"9000", R::Hero}, {"1200", R::ActiveOpponent},
          {"4000", R::ActiveOpponent}},
         4000u},
        {{{"x", R::Folded}, {"1", R::Folded}, {"1", R::Folded}, {"+500", R::Hero}, {"1", R::Folded},
          {"700", R::ActiveOpponent}},
         500u},
        {{{"x", R::Folded}, {"1", R::Folded}, {"1", R::Folded}, {"500", R::Hero}, {"12a", R::ActiveOpponent},
          {"700", R::ActiveOpponent}},
         std::unexpected(std::string("Stack SB invalide : invalid digit found in string"))},
        {{{"1", R::Folded}, {"1", R::Folded}, {"1", R::Folded}, {"1 000", R::Hero}, {"1", R::Folded},
          {"700", R::ActiveOpponent}},
         std::unexpected(std::string("Stack hero invalide : invalid digit found in string"))},
        {{{"1", R::Folded}, {"1", R::Folded}, {"1", R::Folded}, {"1", R::Folded}, {"1", R::Folded},
          {"700", R::ActiveOpponent}},
         std::unexpected(std::string("Aucun siège marqué 'Moi (hero)'"))},
        {{{"1", R::Folded}, {"1", R::Folded}, {"1", R::Folded}, {"100", R::Hero}, {"1", R::Folded}, {"700", R::Folded}},
         std::unexpected(std::string("Aucun adversaire actif dans le coup"))},
    };
    for (const Case& c : cases) {
        // Every seat is overwritten from the case, whose six entries follow SixMax seat order.
        std::vector<Seat> seats = build_seats(TableFormat::SixMax, "0");
        for (std::size_t i = 0; i < seats.size(); ++i) {
            seats[i].stack = c.seats[i].first;
            seats[i].role = c.seats[i].second;
        }
        EXPECT_EQ(effective_stack_from_seats(seats), c.want);
    }
}

TEST_F(WindowResultsTest, RangeBuilderWritesSortedClasses) {
    // Target 1 writes the IP range; target 0, opened below, is OOP.
    app.range_builder.target = 1;
    for (const char* c : {"AKo", "22", "AKs", "KK"}) app.range_builder.selected.insert(*parse_hand_class(c));
    apply_range_builder_report(app, RangeBuilderReport{true}, true);
    // Classes are written as pairs from high to low, then suited, then offsuit, whatever the
    // insertion order.
    EXPECT_EQ(app.spot.ip, "KK,22,AKs,AKo");
    EXPECT_EQ(app.status_line.text, "🎨 Range appliquée depuis le constructeur visuel");
    EXPECT_EQ(app.range_builder.target, kBuilderClosed);
    EXPECT_TRUE(app.range_builder.selected.empty());

    // Closing drops the selection and writes nothing.
    open_range_builder(app.range_builder, 0, "AA,AKs:0.5,QQ");
    EXPECT_EQ(app.range_builder.selected.size(), 3u);
    apply_range_builder_report(app, RangeBuilderReport{false}, false);
    EXPECT_EQ(app.range_builder.target, kBuilderClosed);
    // Closing without validating leaves OOP at its default.
    EXPECT_EQ(app.spot.oop, default_spot_settings().oop);

    EXPECT_EQ(class_selection_text(range_to_class_grid("AA-QQ")), "");  // does not read
    // A class with a weight of 0.01 is still selected. Suited and offsuit classes are ordered by
    // high card and then by kicker: A2s comes before T9s, and AKo before KQo before 32o.
    EXPECT_EQ(class_selection_text(range_to_class_grid("32o,A2s,AA,T9s,KQo,AKo:0.01")), "AA,A2s,T9s,AKo,KQo,32o");
}

TEST_F(WindowResultsTest, ScenarioNamesBecomeSafeFileNames) {
    const std::pair<std::string_view, std::string_view> stems[] = {
        {"CO vs BB / 3bet", "CO vs BB _ 3bet"},
        {"CO vs BB: 3bet/4bet", "CO vs BB_ 3bet_4bet"},
        {"../../etc/passwd", "______etc_passwd"},
        {"Défense BB — été", "Défense BB _ été"},
        {"a.spot", "a_spot"},
    };
    // '/', ':' and '.' become '_'; spaces and accented letters stay, while the dash in "—" also
    // becomes '_'. "../../" is six characters, so it gives six underscores.
    for (const auto& [name, stem] : stems) EXPECT_EQ(scenario_file_stem(name), stem) << name;
}

TEST_F(WindowResultsTest, SavingScenarios) {
    app.scenario_library_open = true;
    app.scenario_name = "  CO vs BB / 3bet  ";
    // The name is trimmed before the stem is made, and the status line quotes the stem rather than
    // the typed name.
    apply_scenario_name_report(app, ScenarioNameReport{true, false}, true);
    EXPECT_FALSE(app.scenario_name.has_value());
    EXPECT_EQ(app.status_line.text, "📁 Scénario 'CO vs BB _ 3bet' sauvé");
    ASSERT_EQ(app.personal_scenarios.size(), 1u);
    EXPECT_EQ(app.personal_scenarios[0].name, "CO vs BB _ 3bet");
    // The listed entry holds exactly the text format_spot_file produces for the current spot.
    EXPECT_EQ(app.personal_scenarios[0].text, format_spot_file(app.spot));

    // The same name again replaces the file.
    app.spot.pot = "250";
    app.scenario_name = "CO vs BB / 3bet";
    // This name gives the same stem, so the file is overwritten and the list still holds one
    // entry, now with pot 250.
    apply_scenario_name_report(app, ScenarioNameReport{true, false}, true);
    ASSERT_EQ(app.personal_scenarios.size(), 1u);
    EXPECT_EQ(parse_spot_file(app.personal_scenarios[0].text)->pot, "250");

    // A blank name saves nothing.
    app.scenario_name = "   ";
    // A name of only spaces is empty once trimmed. It is reported in the error colour, the dialog
    // closes and nothing is written.
    apply_scenario_name_report(app, ScenarioNameReport{true, false}, true);
    EXPECT_EQ(app.status_line.text, "❌ Nom de scénario vide");
    EXPECT_EQ(app.status_line.colour, kStatusErrorColour);
    EXPECT_FALSE(app.scenario_name.has_value());
    EXPECT_EQ(app.personal_scenarios.size(), 1u);

    // Annuler drops the name.
    app.scenario_name = "brouillon";
    // The second flag set is Annuler: the name is dropped.
    apply_scenario_name_report(app, ScenarioNameReport{false, true}, true);
    EXPECT_FALSE(app.scenario_name.has_value());
}

TEST_F(WindowResultsTest, AFailedScenarioSaveSaysWhyAndKeepsTheOldFile) {
    // The scenarios folder is a file: nothing can be written under it.
    const auto folder = home_dir.path() / "torvanel" / "scenarios";
    std::filesystem::remove_all(folder);
    // A plain file now sits where the scenarios folder should be, so creating any file inside it
    // fails.
    put(folder, "pas un dossier");
    app.scenario_name = "spot";
    apply_scenario_name_report(app, ScenarioNameReport{true, false}, true);
    ASSERT_TRUE(app.status_line.text.has_value());
    // rfind with position 0 matches only at the start, so this checks the status begins with the
    // write-error prefix.
    EXPECT_EQ(app.status_line.text->rfind("❌ Erreur écriture : ", 0), 0u) << *app.status_line.text;
    EXPECT_EQ(app.status_line.colour, kStatusErrorColour);
}

// Installed through replace_folder_sync: it sets errno to EIO and returns -1, so every folder
// flush fails with that error.
int failing_folder_sync(int) {
    errno = EIO;
    return -1;
}

TEST_F(WindowResultsTest, AScenarioSavedWhoseFolderFlushFailsIsReportedSavedAndTheFailureLogged) {
    app.scenario_name = "flush";
    // This first save uses the real folder sync, so flush.spot exists before the failing case
    // runs.
    apply_scenario_name_report(app, ScenarioNameReport{true, false}, true);
    ASSERT_EQ(app.personal_scenarios.size(), 1u);

    // The folder cannot be flushed once the new file is in place: the save
    // has happened all the same.
    forget_recorded_troubles();
    const FaultHook original = install_fault_hook(make_crash_log_hook({}));
    const FolderSync system_sync = replace_folder_sync(&failing_folder_sync);
    app.spot.pot = "321";
    app.scenario_name = "flush";
    apply_scenario_name_report(app, ScenarioNameReport{true, false}, true);
    app.scenario_name = "autre";
    apply_scenario_name_report(app, ScenarioNameReport{true, false}, true);
    // The sync and the hook are restored before any assertion, so a failing ASSERT cannot leave
    // them installed for later tests.
    replace_folder_sync(system_sync);
    install_fault_hook(original);

    EXPECT_EQ(app.status_line.text, "📁 Scénario 'autre' sauvé");
    EXPECT_EQ(app.status_line.colour, kStatusOkColour);
    ASSERT_EQ(app.personal_scenarios.size(), 2u);  // the list read again
    for (const ScenarioFile& f : app.personal_scenarios) EXPECT_EQ(parse_spot_file(f.text)->pot, "321") << f.name;
    // One crash-log record, naming the file and the system's error; the
    // second save's failure, of the same kind, is not recorded again.
    const auto log = read_text_file(crash_log_path());
    ASSERT_TRUE(log.has_value());
    const std::size_t at = log->find("flush.spot");
    ASSERT_NE(at, std::string::npos) << *log;
    EXPECT_NE(log->find("Input/output error", at), std::string::npos) << *log;
    EXPECT_EQ(log->find("autre.spot"), std::string::npos) << *log;
    // The record appears at the very start of the log.
    EXPECT_EQ(log->rfind("panic: ", 0), 0u) << *log;
}

TEST_F(WindowResultsTest, ScenarioNamesUpToTheLongestFileNameAreSaved) {
    // 245 letters, or 122 two-byte ones: file names of 250 and 249 bytes.
    std::string accented;
    for (int i = 0; i < 122; ++i) accented += "é";
    // Each name is checked for its status line and for its file on disk.
    for (const std::string& name : {std::string(245, 'a'), accented}) {
        app.scenario_name = name;
        apply_scenario_name_report(app, ScenarioNameReport{true, false}, true);
        EXPECT_EQ(app.status_line.text, fmt::format("📁 Scénario '{}' sauvé", name));
        EXPECT_TRUE(std::filesystem::exists(scenarios_dir() / fmt::format("{}.spot", name)));
    }
    EXPECT_EQ(app.personal_scenarios.size(), 2u);
    // Nothing is left beside the two files.
    std::size_t entries = 0;
    // Counts the directory entries, so leftover temporary files from the writes would make this
    // fail.
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(scenarios_dir())) ++entries;
    EXPECT_EQ(entries, 2u);
}

TEST_F(WindowResultsTest, LoadingAndDeletingScenarios) {
    // Auto-solve is off, yet the checks below show that loading a valid scenario still starts an
    // analysis.
    app.auto_solve = false;
    app.scenario_library_open = true;
    SpotSettings river = default_spot_settings();
    river.pot = "200";
    const BuiltinScenario builtin{"Polarisé", "", "", 0};
    std::string text = format_spot_file(river);
    LibraryReport load;
    // The builtin's spot text is replaced with the formatted river spot, so loading it sets pot to
    // 200.
    load.load_builtin = BuiltinScenario{builtin.title, builtin.description, text, 0};
    apply_library_report(app, load, true);
    EXPECT_EQ(app.spot.pot, "200");
    EXPECT_FALSE(app.scenario_library_open);
    // A valid spot is analysed at once, and starting the analysis hides the
    // status line; a spot that cannot be analysed keeps the message.
    EXPECT_TRUE(app.analysis_busy);
    EXPECT_FALSE(app.status_line.text.has_value());
    river.mode = Mode::Preflop;
    load.load_builtin->spot_text = text = format_spot_file(river);
    app.scenario_library_open = true;
    // A Preflop spot cannot be analysed, so no analysis hides the status line and the load message
    // stays.
    apply_library_report(app, load, true);
    EXPECT_EQ(app.spot.mode, Mode::Preflop);
    EXPECT_EQ(app.status_line.text, "📚 Scénario chargé : Polarisé");

    // A personal scenario that does not read keeps the spot.
    app.scenario_library_open = true;
    LibraryReport bad;
    bad.load_personal = ScenarioFile{"cassé", home_dir.path() / "x.spot", "mode = galaxie\n"};
    // A personal file that fails to parse gives the parse error in the status, keeps the spot at
    // pot 200 and leaves the library open.
    apply_library_report(app, bad, true);
    EXPECT_EQ(app.status_line.text, "❌ Scénario perso invalide : Mode inconnu : galaxie");
    EXPECT_EQ(app.spot.pot, "200");
    EXPECT_TRUE(app.scenario_library_open);

    // Delete: past the end nothing happens; a listed file goes.
    app.scenario_name = "à effacer";
    apply_scenario_name_report(app, ScenarioNameReport{true, false}, true);
    ASSERT_EQ(app.personal_scenarios.size(), 1u);
    app.status_line = {};
    LibraryReport past;
    past.delete_index = 1;
    // Index 1 is past the end of the one-entry list, so nothing is deleted and no status is set.
    apply_library_report(app, past, true);
    EXPECT_EQ(app.personal_scenarios.size(), 1u);
    EXPECT_FALSE(app.status_line.text.has_value());
    LibraryReport del;
    del.delete_index = 0;
    apply_library_report(app, del, true);
    EXPECT_EQ(app.status_line.text, "🗑 Scénario 'à effacer' supprimé");
    EXPECT_TRUE(app.personal_scenarios.empty());

    // Save-as opens the name dialog empty; the close button closes the library.
    app.scenario_name = "ancien";
    LibraryReport save_as;
    save_as.save_as = true;
    // The library reports itself closed here, which clears its open flag, while save_as leaves an
    // empty name for the name dialog.
    apply_library_report(app, save_as, false);
    EXPECT_EQ(app.scenario_name, "");
    EXPECT_FALSE(app.scenario_library_open);
}

// A personal scenario written by an editor that begins UTF-8 files with a
// byte order mark, or holding the header alone, loads like any other.
TEST_F(WindowResultsTest, PersonalScenariosWithAByteOrderMarkOrOnlyTheHeaderLoad) {
    app.auto_solve = false;
    // The byte order mark comes before the first key. The listing below is sorted by name, so
    // "bom" comes before "entete".
    put(scenarios_dir() / "bom.spot",
        "\xEF\xBB\xBF" "board = 2c3d4h5s9c\nmode = river\npot = 300\noop = AA,KK\nip = QQ\n");
    put(scenarios_dir() / "entete.spot", "\xEF\xBB\xBF# torvanel spot v1\r\n");
    app.personal_scenarios = list_scenario_files();
    ASSERT_EQ(app.personal_scenarios.size(), 2u);
    ASSERT_EQ(app.personal_scenarios[0].name, "bom");
    ASSERT_EQ(app.personal_scenarios[1].name, "entete");

    SpotSettings expected = default_spot_settings();
    expected.board = "2c3d4h5s9c";
    expected.pot = "300";
    expected.oop = "AA,KK";
    expected.ip = "QQ";
    // The mode is set to Preflop first, so equality with the expected spot shows the file's river
    // mode replaced it.
    app.spot.mode = Mode::Preflop;
    app.scenario_library_open = true;
    LibraryReport load;
    load.load_personal = app.personal_scenarios[0];
    apply_library_report(app, load, true);
    EXPECT_EQ(app.spot, expected);
    EXPECT_FALSE(app.scenario_library_open);
    EXPECT_TRUE(app.analysis_busy);  // a valid spot is analysed at once

    app.spot.mode = Mode::Preflop;
    app.scenario_library_open = true;
    load.load_personal = app.personal_scenarios[1];
    apply_library_report(app, load, true);
    // A header with a byte order mark and CRLF and no keys loads as the default spot, which also
    // resets the Preflop mode.
    EXPECT_EQ(app.spot, default_spot_settings());
    EXPECT_FALSE(app.scenario_library_open);
}

TEST_F(WindowResultsTest, HelpFollowsTheClickedSectionAndCloses) {
    app.help_section = 0;
    // The clicked section replaces the current one; a closed report clears it.
    apply_help_report(app, HelpReport{4}, true);
    EXPECT_EQ(app.help_section, std::size_t{4});
    apply_help_report(app, HelpReport{}, false);
    EXPECT_FALSE(app.help_section.has_value());
}

TEST(Startup, ACacheFolderThatCannotBeMadeMeansNoCache) {
    ScratchDir dir;
    HomeGuard guard{dir.path()};
    put(dir.path() / "bloque", "un fichier");
    // A file sits at the cache path, so the folder cannot be created and the state starts with no
    // solve cache rather than failing.
    const AppState blocked = make_app_state(dir.path() / "bloque");
    EXPECT_EQ(blocked.solve_cache, nullptr);
    const AppState fine = make_app_state(dir.path() / "cache");
    ASSERT_NE(fine.solve_cache, nullptr);
    EXPECT_TRUE(std::filesystem::is_directory(dir.path() / "cache"));
    EXPECT_TRUE(fine.auto_solve);
    EXPECT_EQ(fine.range_builder.target, kBuilderClosed);
    // A fresh state has no picker selection, help section, selected class or scenario name open.
    EXPECT_FALSE(fine.picker_selection || fine.help_section || fine.selected_class || fine.scenario_name);
}

}  // namespace
}  // namespace kestavo
