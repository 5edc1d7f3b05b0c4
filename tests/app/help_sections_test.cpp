/*
 * Checks the help window's text and its cache page against fixed expectations. The text side
 * covers the fifteen section titles and bodies from help_sections and help_section_text, and the
 * folder lines built from a given path. The cache side covers the tiles cache_page_tiles returns
 * for the counters and the clearing that clear_cache_from_help runs on the SolveCache folder. The
 * clearing tests build real scratch folders holding cache files, look-alike names, links, a pipe
 * and temporaries of various ages. They then list what remains and read the status line the call
 * leaves in AppState.
 */
#include "app/help_sections.h"

#include <sys/stat.h>

#include <set>

#include <gtest/gtest.h>

#include "core/file.h"
#include "../support/scratch.h"

namespace kestavo {
namespace {

TEST(HelpSections, FifteenTitlesInOrder) {
    const char* titles[] = {"Démarrage rapide",
                            "Mode Assistant",
                            "Modes solveur (River / Turn / Flop)",
                            "Configuration tournoi",
                            "Joueurs à la table",
                            "Séquence préflop",
                            "Range builder visuel",
                            "Sélecteur visuel de cartes",
                            "Presets ranges",
                            "Exploits (population)",
                            "Bibliothèque de scénarios",
                            "Sauvegarder / Charger / Exporter",
                            "Historique de session",
                            "État du cache",
                            "Notation des inputs"};
    // The size check is fatal and comes first, so the indexed loop below never reads past the
    // returned list.
    ASSERT_EQ(help_sections().size(), std::size(titles));
    for (std::size_t i = 0; i < std::size(titles); ++i) EXPECT_EQ(help_sections()[i].title, titles[i]);
    // kCacheHelpSection must index the cache page's title, so the constant and the section order
    // have to stay in step.
    EXPECT_EQ(help_sections()[kCacheHelpSection].title, "État du cache");
    // Only the opening of the first body and the close of the last are pinned, so edits in the
    // middle of a body do not break this test.
    EXPECT_TRUE(help_section_text(0, "/x").starts_with("Pour les débutants : laisse le Mode sur 'Assistant'.\n\n1. "));
    EXPECT_TRUE(help_section_text(14, "/x").ends_with("\n- AKo:0.5 = AK off avec poids 50%"));
    // Index 15 is one past the last section: an out-of-range index yields an empty body rather
    // than failing.
    EXPECT_EQ(help_section_text(15, "/x"), "");
}

TEST(HelpSections, NameTheRealFoldersAndDialogs) {
    // The folder passed in appears in the library section on its own line, followed by a trailing
    // slash.
    const std::string library = help_section_text(10, "/home/lea/torvanel/scenarios");
    EXPECT_NE(library.find("\nLes scénarios persos sont stockés dans /home/lea/torvanel/scenarios/.\n"),
              std::string::npos);
    // Every body is built with a short folder and none may contain any of the three rejected
    // strings; the streamed index names the failing section.
    for (std::size_t i = 0; i < kHelpSectionCount; ++i) {
        const std::string body = help_section_text(i, "/s");
        EXPECT_EQ(body.find("%USERPROFILE%"), std::string::npos) << i;
        EXPECT_EQ(body.find("Windows"), std::string::npos) << i;
        EXPECT_EQ(body.find("⟦"), std::string::npos) << i;
    }
    EXPECT_NE(help_section_text(11, "/s").find(".spot via dialogue de fichiers.\n"), std::string::npos);
    // The cache folder text is a fixed heading line, then the given path with a slash appended.
    EXPECT_EQ(cache_folder_text("/home/lea/torvanel/cache"), "Dossier de cache :\n/home/lea/torvanel/cache/");
}

TEST(CachePage, ReadErrorsTileOnlyOnceCounted) {
    const std::vector<CacheTile> three = {
        {"Hits cache", "4", Rgba{144, 238, 144, 255}},
        {"Misses cache", "2", Rgba{255, 255, 224, 255}},
        {"Sauvegardes disque", "2", Rgba{34, 211, 187, 255}},
    };
    // With zero read errors only three tiles come back; a nonzero count adds a fourth, red tile
    // carrying that count.
    EXPECT_EQ(cache_page_tiles(4, 2, 2, 0), three);
    auto four = three;
    four.push_back({"Erreurs lecture", "1", Rgba{255, 128, 128, 255}});
    EXPECT_EQ(cache_page_tiles(4, 2, 2, 1), four);
}

TEST(CachePage, ClearingDeletesExactlyTheCacheFiles) {
    ScratchDir dir;
    // Only names ending in the exact lower-case suffix after at least one other character are
    // cache files: 0…1, 0…ff and a.b go, while upper case, a bare suffix and a dot-only name stay.
    for (const char* name : {"0000000000000001.tvlcache", "00000000000000ff.tvlcache", "a.b.tvlcache",
                             "notes.txt", "x.TVLCACHE", ".tvlcache", "tvlcache"}) {
        put(dir.path() / name, "x");
    }
    std::filesystem::create_directory(dir.path() / "sub");
    // A cache save killed two hours ago left its temporary; one of a save
    // under way right now is kept.
    const std::string stale = replacing_temporary_name("0000000000000004.tvlcache", 123, 4);
    const std::string fresh = replacing_temporary_name("0000000000000005.tvlcache", 123, 5);
    put(dir.path() / stale, "x");
    put(dir.path() / fresh, "x");
    // Backdating by two hours makes the stale temporary old enough to be swept; the fresh one
    // keeps the current time and stays.
    std::filesystem::last_write_time(dir.path() / stale,
                                     std::filesystem::file_time_type::clock::now() - std::chrono::hours(2));
    AppState app;
    app.solve_cache = std::make_shared<SolveCache>(dir.path());
    // Counters are set before clearing so the test can see that removing files leaves them
    // untouched.
    app.solve_cache->hits = 5;
    app.solve_cache->read_errors = 1;
    clear_cache_from_help(app);
    // Three counts only the cache files; the stale temporary is also removed but not included in
    // the number.
    EXPECT_EQ(app.status_line.text, "🗑 Cache vidé : 3 fichiers supprimés");
    EXPECT_EQ(app.status_line.colour, kStatusOkColour);
    std::set<std::string> left;
    for (const auto& e : std::filesystem::directory_iterator(dir.path())) left.insert(e.path().filename().string());
    EXPECT_EQ(left, (std::set<std::string>{"notes.txt", "x.TVLCACHE", ".tvlcache", "tvlcache", "sub", fresh}));
    EXPECT_EQ(app.solve_cache->hits, 5u);  // counters kept
    EXPECT_EQ(app.solve_cache->read_errors, 1u);

    // An empty folder is no error.
    ScratchDir empty;
    // The return value is the number of files removed, zero for a folder with nothing in it.
    EXPECT_EQ(clear_cache_folder(empty.path()), 0u);
}

TEST(CachePage, EntriesThatAreNotFilesAreSkippedAndTheRestCleared) {
    // Whatever stands first in the listing, a folder, a link or a pipe named
    // like a cache file is kept and the cache files are all removed.
    ScratchDir dir;
    const auto folder = dir.path() / "cache";
    // A directory named like a cache file, holding a cache file, shows that clearing neither
    // removes it nor descends into it.
    std::filesystem::create_directories(folder / "zz.tvlcache");
    put(folder / "zz.tvlcache" / "inside.tvlcache", "x");
    put(dir.path() / "elsewhere.tvlcache", "x");
    // A file link whose target lies outside the folder: both the link and its target must survive.
    std::filesystem::create_symlink(dir.path() / "elsewhere.tvlcache", folder / "link.tvlcache");
    std::filesystem::create_directory_symlink(folder / "zz.tvlcache", folder / "dirlink.tvlcache");
    // The pipe is asserted because the rest of the test means little without it; it is kept like
    // the links and the directory.
    ASSERT_EQ(::mkfifo((folder / "pipe.tvlcache").c_str(), 0600), 0);
    const std::vector<std::string> files = {"0000000000000001.tvlcache", "00000000000000ff.tvlcache",
                                            "fffffffffffffff0.tvlcache"};
    for (const std::string& name : files) put(folder / name, "x");
    AppState app;
    app.solve_cache = std::make_shared<SolveCache>(folder);
    clear_cache_from_help(app);
    EXPECT_EQ(app.status_line.text, "🗑 Cache vidé : 3 fichiers supprimés");
    EXPECT_EQ(app.status_line.colour, kStatusOkColour);
    std::set<std::string> left;
    for (const auto& e : std::filesystem::directory_iterator(folder)) left.insert(e.path().filename().string());
    // Exactly the three hex-named regular files are gone, matching the count of three in the
    // status text.
    EXPECT_EQ(left, (std::set<std::string>{"zz.tvlcache", "link.tvlcache", "dirlink.tvlcache", "pipe.tvlcache"}));
    EXPECT_TRUE(std::filesystem::exists(folder / "zz.tvlcache" / "inside.tvlcache"));
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "elsewhere.tvlcache"));
}

TEST(CachePage, ARemovedFolderReportsTheSystemsError) {
    ScratchDir dir;
    AppState app;
    // The cache points at a subfolder that was never created, so the failure text follows the
    // fixed prefix in the error colour.
    app.solve_cache = std::make_shared<SolveCache>(dir.path() / "cache");
    clear_cache_from_help(app);
    EXPECT_EQ(app.status_line.text, "❌ Vidage impossible : No such file or directory");
    EXPECT_EQ(app.status_line.colour, kStatusErrorColour);

    // Without a cache there is no button, and nothing to clear.
    AppState none;
    clear_cache_from_help(none);
    // With no SolveCache the call does nothing, and the status text stays unset.
    EXPECT_FALSE(none.status_line.text);
}

TEST(CachePage, ClearingLeavesOtherProgramsTemporaries) {
    // Old enough to be swept were they ours; a cache temporary of ours beside
    // them goes.
    ScratchDir dir;
    const std::string ours = replacing_temporary_name("0000000000000004.tvlcache", 123, 4);
    // These names look like temporaries, one even built around a cache file name, yet they belong
    // to no save of ours and must survive at any age.
    const std::string theirs[] = {".thesis.docx.4242-0.tmp", ".0000000000000006.tvlcache.99-1.tmp"};
    put(dir.path() / ours, "x");
    for (const std::string& name : theirs) put(dir.path() / name, "x");
    const auto three_hours_ago = std::filesystem::file_time_type::clock::now() - std::chrono::hours(3);
    std::filesystem::last_write_time(dir.path() / ours, three_hours_ago);
    for (const std::string& name : theirs) std::filesystem::last_write_time(dir.path() / name, three_hours_ago);
    AppState app;
    app.solve_cache = std::make_shared<SolveCache>(dir.path());
    clear_cache_from_help(app);
    // Our own three-hour-old temporary is removed in the same pass that leaves the others.
    EXPECT_FALSE(std::filesystem::exists(dir.path() / ours));
    for (const std::string& name : theirs) EXPECT_TRUE(std::filesystem::exists(dir.path() / name)) << name;
}

}  // namespace
}  // namespace kestavo
