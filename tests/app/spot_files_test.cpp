// Saving and loading spot files through dialogs answered by the test.
#include "app/spot_files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "app/analysis_job.h"
#include "app/spot_bar.h"
#include "app/text_file.h"
#include "core/file.h"
#include "../support/scratch.h"

namespace kestavo {
namespace {

namespace fs = std::filesystem;

std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void wait_for_result(AppState& app) {
    for (int i = 0; i < 120'000 && poll_analysis(app); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_FALSE(app.analysis_busy) << "the analysis never answered";
}

// Dialogs that answer as a user would, and remember what they were asked.
struct ScriptedDialogs {
    std::optional<fs::path> save_answer;
    std::optional<fs::path> open_answer;
    bool replace_answer = false;
    std::vector<FileChoice> asked;
    std::vector<fs::path> replace_asked;

    FileDialogs dialogs() {
        FileDialogs d;
        d.choose_save_path = [this](const FileChoice& c) {
            asked.push_back(c);
            return save_answer;
        };
        d.choose_open_path = [this](const FileChoice& c) {
            asked.push_back(c);
            return open_answer;
        };
        d.confirm_replace = [this](std::span<const fs::path> paths) {
            replace_asked.insert(replace_asked.end(), paths.begin(), paths.end());
            return replace_answer;
        };
        return d;
    }
};

TEST(SpotFiles, SaveWritesTheSpotUnderTheChosenName) {
    ScratchDir dir;
    ScriptedDialogs user;
    user.save_answer = dir.path() / "mon.spot";
    AppState app;
    save_spot_file(app, user.dialogs());
    ASSERT_EQ(user.asked.size(), 1u);
    EXPECT_EQ(user.asked[0].title, "Sauvegarder le spot");
    EXPECT_EQ(user.asked[0].filter_name, "Spot torvanel");
    EXPECT_EQ(user.asked[0].extensions, std::vector<std::string>{"spot"});
    EXPECT_EQ(user.asked[0].default_name, "spot.spot");
    EXPECT_FALSE(user.asked[0].dialog_confirms_replace);  // asked by the flow, about the file it writes
    EXPECT_EQ(slurp(dir.path() / "mon.spot"), format_spot_file(app.spot));
    EXPECT_EQ(app.status_line.text, "✅ Sauvé : " + (dir.path() / "mon.spot").string());
    EXPECT_EQ(app.status_line.colour, kStatusOkColour);
    EXPECT_FALSE(app.analysis_busy);
}

TEST(SpotFiles, ASaveTidiesTheFolderOfOldTemporariesOfKilledSaves) {
    ScratchDir dir;
    const fs::path old_temp = dir.path() / replacing_temporary_name("autre.spot", 4242, 7);
    const fs::path new_temp = dir.path() / replacing_temporary_name("autre.spot", 4243, 8);
    const fs::path mine = dir.path() / ".notes.txt";
    // Another program's temporary, of the shape many programs use.
    const fs::path theirs = dir.path() / ".thesis.docx.4242-0.tmp";
    for (const fs::path& p : {old_temp, new_temp, mine, theirs}) std::ofstream(p) << "x";
    // Two hours old, as a temporary left by a save killed on an earlier day.
    const auto two_hours_ago = fs::file_time_type::clock::now() - std::chrono::hours(2);
    fs::last_write_time(old_temp, two_hours_ago);
    fs::last_write_time(mine, two_hours_ago);
    fs::last_write_time(theirs, fs::file_time_type::clock::now() - std::chrono::hours(3));
    ScriptedDialogs user;
    user.save_answer = dir.path() / "mon.spot";
    AppState app;
    save_spot_file(app, user.dialogs());
    EXPECT_FALSE(fs::exists(old_temp));
    EXPECT_TRUE(fs::exists(new_temp));  // maybe another program's save under way
    EXPECT_TRUE(fs::exists(mine));      // not a name our writer makes
    EXPECT_TRUE(fs::exists(theirs));
    EXPECT_TRUE(fs::exists(dir.path() / "mon.spot"));
}

TEST(SpotFiles, ABareNameGetsTheExtensionAndAReplacementIsAskedFor) {
    ScratchDir dir;
    ScriptedDialogs user;
    user.save_answer = dir.path() / "monspot";
    AppState app;
    save_spot_file(app, user.dialogs());
    EXPECT_TRUE(user.replace_asked.empty());  // nothing there yet
    EXPECT_TRUE(fs::exists(dir.path() / "monspot.spot"));
    EXPECT_FALSE(fs::exists(dir.path() / "monspot"));

    // Saved again over the completed name: asked first; declined keeps the file.
    app.spot.pot = "777";
    app.status_line = {};
    save_spot_file(app, user.dialogs());
    EXPECT_EQ(user.replace_asked, std::vector<fs::path>{dir.path() / "monspot.spot"});
    EXPECT_EQ(parse_spot_file(slurp(dir.path() / "monspot.spot"))->pot, "100");
    EXPECT_FALSE(app.status_line.text);

    user.replace_answer = true;
    save_spot_file(app, user.dialogs());
    EXPECT_EQ(parse_spot_file(slurp(dir.path() / "monspot.spot"))->pot, "777");
    EXPECT_EQ(app.status_line.text, "✅ Sauvé : " + (dir.path() / "monspot.spot").string());

    // A name with an extension is the user's: kept as typed, and asked about
    // only when that file is there.
    user.replace_asked.clear();
    user.save_answer = dir.path() / "notes.txt";
    save_spot_file(app, user.dialogs());
    EXPECT_TRUE(fs::exists(dir.path() / "notes.txt"));
    EXPECT_TRUE(user.replace_asked.empty());
    user.replace_answer = false;
    app.spot.pot = "888";
    save_spot_file(app, user.dialogs());
    EXPECT_EQ(user.replace_asked, std::vector<fs::path>{dir.path() / "notes.txt"});
    EXPECT_EQ(parse_spot_file(slurp(dir.path() / "notes.txt"))->pot, "777");
}

// A spot file that is a link into a synced folder: the file there gets the
// spot, the link stays, and the question was about the name the user chose.
TEST(SpotFiles, ASaveOntoALinkWritesTheFileItNames) {
    ScratchDir dir;
    fs::create_directory(dir.path() / "synchro");
    const fs::path target = dir.path() / "synchro" / "partage.spot";
    const fs::path link = dir.path() / "raccourci.spot";
    put(target, "mode = river\npot = 555\n");
    fs::create_symlink("synchro/partage.spot", link);
    ScriptedDialogs user;
    user.save_answer = link;
    user.replace_answer = true;
    AppState app;
    app.spot.pot = "321";
    save_spot_file(app, user.dialogs());
    EXPECT_EQ(user.replace_asked, std::vector<fs::path>{link});
    EXPECT_EQ(app.status_line.text, "✅ Sauvé : " + link.string());
    EXPECT_EQ(app.status_line.colour, kStatusOkColour);
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(fs::read_symlink(link), "synchro/partage.spot");
    EXPECT_EQ(slurp(target), format_spot_file(app.spot));
    EXPECT_EQ(parse_spot_file(slurp(link))->pot, "321");
}

TEST(SpotFiles, ExtensionRule) {
    EXPECT_EQ(with_spot_extension("/a/monspot"), fs::path("/a/monspot.spot"));
    EXPECT_EQ(with_spot_extension("/a/mon.spot"), fs::path("/a/mon.spot"));
    EXPECT_EQ(with_spot_extension("/a/mon.SPOT"), fs::path("/a/mon.SPOT"));
    EXPECT_EQ(with_spot_extension("/a/v1.2"), fs::path("/a/v1.2"));
    EXPECT_EQ(with_spot_extension("/a/"), fs::path("/a/"));
}

TEST(SpotFiles, CancelledDialogsChangeNothing) {
    ScriptedDialogs user;
    AppState app;
    app.spot.pot = "321";
    save_spot_file(app, user.dialogs());
    load_spot_file(app, user.dialogs());
    load_spot_file(app, FileDialogs{});
    EXPECT_FALSE(app.status_line.text);
    EXPECT_EQ(app.spot.pot, "321");
}

TEST(SpotFiles, AFailedSaveLeavesTheOldFileWhole) {
    if (::geteuid() == 0) GTEST_SKIP() << "root writes into read-only folders";
    ScratchDir dir;
    const fs::path target = dir.path() / "vieux.spot";
    AppState app;
    ScriptedDialogs user;
    user.save_answer = target;
    save_spot_file(app, user.dialogs());
    const std::string old = slurp(target);
    ::chmod(dir.path().c_str(), 0555);
    app.spot.pot = "999";
    save_spot_file(app, user.dialogs());
    ::chmod(dir.path().c_str(), 0755);
    ASSERT_TRUE(app.status_line.text);
    EXPECT_TRUE(app.status_line.text->starts_with("❌ Erreur écriture : ")) << *app.status_line.text;
    EXPECT_EQ(app.status_line.text, "❌ Erreur écriture : Permission denied");
    EXPECT_EQ(app.status_line.colour, kStatusErrorColour);
    EXPECT_EQ(slurp(target), old);
}

TEST(SpotFiles, AFailedRenameSaysSoAndLeavesNothingBehind) {
    ScratchDir dir;
    const fs::path target = dir.path() / "dossier.spot";  // a folder in the way
    fs::create_directory(target);
    put(target / "dedans.txt", "intact");
    AppState app;
    ScriptedDialogs user;
    user.save_answer = target;
    user.replace_answer = true;  // asked about the name in the way, the user said replace
    save_spot_file(app, user.dialogs());
    EXPECT_EQ(user.replace_asked, std::vector<fs::path>{target});
    EXPECT_EQ(app.status_line.text, "❌ Erreur écriture : Is a directory");
    EXPECT_EQ(slurp(target / "dedans.txt"), "intact");
    std::size_t entries = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir.path())) ++entries;
    EXPECT_EQ(entries, 1u);  // no temporary file left
}

TEST(SpotFiles, LoadRefusesWhatItCannotReadAtOnce) {
    ScratchDir dir;
    const fs::path fifo = dir.path() / "tube.spot";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const fs::path huge = dir.path() / "gros.spot";
    put(huge, std::string(kMaxTextFileBytes + 1, '#'));
    const fs::path latin1 = dir.path() / "latin1.spot";
    put(latin1, "pot = 100\nboard = \xE9\n");
    const std::pair<fs::path, std::string> cases[] = {
        {fifo, "❌ Lecture impossible : ce n'est pas un fichier ordinaire"},
        {huge, "❌ Lecture impossible : fichier trop volumineux (plus de 1 Mio)"},
        {latin1, "❌ Lecture impossible : le contenu n'est pas du texte UTF-8 valide"},
        {dir.path() / "absent.spot", "❌ Lecture impossible : No such file or directory"},
    };
    for (const auto& [path, status] : cases) {
        AppState app;
        app.spot.pot = "321";
        ScriptedDialogs user;
        user.open_answer = path;
        load_spot_file(app, user.dialogs());
        EXPECT_EQ(app.status_line.text, status);
        EXPECT_EQ(app.status_line.colour, kStatusErrorColour);
        EXPECT_EQ(app.spot.pot, "321");
    }
}

TEST(SpotFiles, AnUnknownModeKeepsTheSpot) {
    ScratchDir dir;
    put(dir.path() / "x.spot", "# torvanel spot v1\nmode = holdem\npot = 5\n");
    AppState app;
    const SpotSettings before = app.spot;
    ScriptedDialogs user;
    user.open_answer = dir.path() / "x.spot";
    load_spot_file(app, user.dialogs());
    ASSERT_EQ(user.asked.size(), 1u);
    EXPECT_EQ(user.asked[0].title, "Charger un spot");
    EXPECT_EQ(app.status_line.text, "❌ Format invalide : Mode inconnu : holdem");
    EXPECT_EQ(app.spot, before);
}

// A text with neither the header nor a single spot key is some other file:
// loading it must not quietly put the default spot in place of the user's and
// solve it.
TEST(SpotFiles, ATextWithoutASpotKeyKeepsTheSpot) {
    ScratchDir dir;
    const std::string_view texts[] = {
        "",
        "hello\nworld",
        "Liste de courses\npain, lait\n",
        "# torvanel — export CSV\nclass,bet\nAA,0.5\n",
        "Mode = river\nBoard = AhKsQd\nnom = valeur\n",  // keys are compared with their letter case
    };
    for (std::string_view text : texts) {
        put(dir.path() / "autre.spot", std::string(text));
        AppState app;
        app.spot.mode = Mode::Assistant;
        app.spot.pot = "321";
        const SpotSettings before = app.spot;
        ScriptedDialogs user;
        user.open_answer = dir.path() / "autre.spot";
        load_spot_file(app, user.dialogs());
        EXPECT_EQ(app.status_line.text, "❌ Format invalide : Aucune clé de spot trouvée (mode, board, oop…)") << text;
        EXPECT_EQ(app.status_line.colour, kStatusErrorColour);
        EXPECT_EQ(app.spot, before) << text;
        EXPECT_FALSE(app.analysis_busy);
    }

    // One known key is a spot file: the keys it lacks take their defaults.
    put(dir.path() / "court.spot", "note = essai\npot = 250\n");
    AppState app;
    app.spot.mode = Mode::Preflop;
    ScriptedDialogs user;
    user.open_answer = dir.path() / "court.spot";
    load_spot_file(app, user.dialogs());
    SpotSettings expected = default_spot_settings();
    expected.pot = "250";
    EXPECT_EQ(app.spot, expected);
    EXPECT_TRUE(app.analysis_busy);
    wait_for_result(app);

    // The header alone is a spot file too: every key takes its default.
    for (std::string_view header : {"# torvanel spot v1\n", "# torvanel spot v2\r\n"}) {
        put(dir.path() / "entete.spot", std::string(header));
        AppState fresh;
        fresh.spot.mode = Mode::Preflop;
        fresh.spot.pot = "321";
        user.open_answer = dir.path() / "entete.spot";
        load_spot_file(fresh, user.dialogs());
        EXPECT_EQ(fresh.spot, default_spot_settings()) << header;
        EXPECT_TRUE(fresh.analysis_busy) << header;
        wait_for_result(fresh);
    }
}

// Some editors begin a UTF-8 file with a byte order mark: the first key
// still counts, and its spot, not the default one, is solved.
TEST(SpotFiles, AFileBeginningWithAByteOrderMarkLoadsWhole) {
    ScratchDir dir;
    put(dir.path() / "x.spot", "\xEF\xBB\xBF" "board = 2c3d4h5s9c\nmode = river\npot = 300\noop = AA,KK\nip = QQ\n");
    AppState app;
    ScriptedDialogs user;
    user.open_answer = dir.path() / "x.spot";
    load_spot_file(app, user.dialogs());
    EXPECT_EQ(app.spot.board, "2c3d4h5s9c");
    EXPECT_EQ(app.spot.mode, Mode::River);
    EXPECT_EQ(app.spot.pot, "300");
    EXPECT_EQ(app.spot.oop, "AA,KK");
    EXPECT_EQ(app.spot.ip, "QQ");
    ASSERT_TRUE(app.analysis_busy);
    wait_for_result(app);
    ASSERT_TRUE(app.current_result);
    ASSERT_TRUE(app.current_result->has_value()) << app.current_result->error();
    EXPECT_EQ((*app.current_result)->pot, 300u);
    ASSERT_EQ(app.history.size(), 1u);
    EXPECT_EQ(app.history.front().settings.board, "2c3d4h5s9c");
}

TEST(SpotFiles, APreflopFileReplacesTheSpotWithoutAnalysis) {
    ScratchDir dir;
    SpotSettings saved = default_spot_settings();
    saved.mode = Mode::Preflop;
    saved.board.clear();
    saved.pot = "250";
    put(dir.path() / "pf.spot", format_spot_file(saved));
    AppState app;
    app.spot.opponent2_range = "JJ";
    app.spot.seats[0].stack = "1";
    app.spot.table_format = TableFormat::NineMax;
    ScriptedDialogs user;
    user.open_answer = dir.path() / "pf.spot";
    load_spot_file(app, user.dialogs());
    EXPECT_EQ(app.spot, saved);  // every field a file does not hold is back to its default
    EXPECT_FALSE(app.analysis_busy);
    EXPECT_EQ(app.status_line.text, "📂 Chargé : " + (dir.path() / "pf.spot").string());
    EXPECT_EQ(app.status_line.colour, kStatusOkColour);
}

TEST(SpotFiles, AValidRiverFileStartsItsAnalysis) {
    ScratchDir dir;
    SpotSettings saved = default_spot_settings();
    saved.exp_oop_donkbet.enabled = true;
    put(dir.path() / "river.spot", format_spot_file(saved));
    AppState app;
    app.spot.mode = Mode::Assistant;
    app.spot.opponent3_range = "AA";
    ScriptedDialogs user;
    user.open_answer = dir.path() / "river.spot";
    load_spot_file(app, user.dialogs());
    EXPECT_EQ(app.spot, saved);
    EXPECT_EQ(app.spot.exploit_preset, ExploitPreset::Gto);  // profiles are not stored
    EXPECT_TRUE(app.analysis_busy);
    EXPECT_FALSE(app.status_line.text);  // the start hides the status
    wait_for_result(app);
    ASSERT_TRUE(app.current_result);
    EXPECT_TRUE(app.current_result->has_value());
}

// A file whose board does not fit its mode loads as it is and starts
// nothing; the board the spot bar and the settings show is then the one the
// solve button's analysis checks: every card of it, as many as its message
// counts.
TEST(SpotFiles, ABoardTooLongOrShortForTheModeIsShownAsTheAnalysisCountsIt) {
    struct Case {
        const char* mode;
        const char* board;
        std::size_t slots;
        const char* message;
    };
    const Case cases[] = {
        {"turn_unified", "AhKsQd2c7h", 5,
         "Mode Turn unifié (4 cartes, CFR complet) attend un board de 4 cartes, reçu 5."},
        {"flop", "AhKsQd2c", 4, "Mode Flop rapide (3 cartes, agrégé) attend un board de 3 cartes, reçu 4."},
        {"river", "AhKsQd", 5, "Mode River (5 cartes) attend un board de 5 cartes, reçu 3."},
    };
    ScratchDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        put(dir.path() / "odd.spot", fmt::format("# torvanel spot v1\nmode = {}\nboard = {}\n", c.mode, c.board));
        AppState app;
        ScriptedDialogs user;
        user.open_answer = dir.path() / "odd.spot";
        load_spot_file(app, user.dialogs());
        EXPECT_EQ(app.spot.board, c.board);
        EXPECT_FALSE(app.analysis_busy);
        EXPECT_EQ(app.status_line.text, "📂 Chargé : " + (dir.path() / "odd.spot").string());

        const BoardChipContent chip = board_chip_content(spot_bar_board_slots(app.spot.mode), app.spot.board);
        EXPECT_EQ(cards_text(chip.cards), c.board);
        EXPECT_EQ(chip.slots, c.slots);

        start_analysis_job(app);  // the solve button: no pre-check
        wait_for_result(app);
        ASSERT_TRUE(app.current_result);
        ASSERT_FALSE(app.current_result->has_value());
        EXPECT_EQ(app.current_result->error(), c.message);
        EXPECT_NE(app.current_result->error().find(fmt::format("reçu {}.", chip.cards.size())), std::string::npos);
    }
}

TEST(SpotFiles, ALongRangeSurvivesASaveAndALoad) {
    ScratchDir dir;
    std::string range;
    while (range.size() < 3000) range += "AKs:0.5,QQ,JJ,";
    range += "22";
    AppState app;
    app.spot.ip = range;
    app.spot.mode = Mode::Preflop;  // no analysis on load
    ScriptedDialogs user;
    user.save_answer = dir.path() / "long";
    save_spot_file(app, user.dialogs());
    app.spot.ip = "AA";
    user.open_answer = dir.path() / "long.spot";
    load_spot_file(app, user.dialogs());
    EXPECT_EQ(app.spot.ip, range);
    EXPECT_GE(app.spot.ip.size(), 3000u);
}

}  // namespace
}  // namespace kestavo
