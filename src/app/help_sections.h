// The help window's fifteen sections, and its live page about the solve
// cache: the counters' tiles and the clearing of the cache files.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "app/app_state.h"
#include "app/status_line.h"

namespace kestavo {

struct HelpSection {
    std::string_view title;
    std::string_view body;  // lines separated by line feeds; empty for the cache page
};

inline constexpr std::size_t kHelpSectionCount = 15;
inline constexpr std::size_t kCacheHelpSection = 13;  // "État du cache"

const std::array<HelpSection, kHelpSectionCount>& help_sections();

// A section's body as shown: where it names the scenarios folder, that
// folder's real path.
std::string help_section_text(std::size_t index, const std::filesystem::path& scenarios_folder);

// The scenarios folder's path, without creating it (drawing never touches
// the disk).
std::filesystem::path help_scenarios_folder();

// ---- The cache page -------------------------------------------------------

inline constexpr std::string_view kCachePageIntro =
    "Le cache mémorise sur disque les résultats des modes Turn rivers et Flop. Re-analyser un spot identique est "
    "alors instantané (lecture cache ~ms) au lieu de plusieurs secondes (calcul CFR complet).";
inline constexpr std::string_view kCacheUnavailable =
    "⚠ Cache non disponible — l'initialisation a échoué (permissions disque ?). Les solves restent fonctionnels "
    "mais sans mémorisation entre runs.";
inline constexpr std::string_view kClearCacheLabel = "🗑  Vider le cache";
inline constexpr std::string_view kClearCacheHover =
    "Supprime tous les fichiers .tvlcache du dossier. Les prochains solves recalculeront from scratch.";

struct CacheTile {
    std::string_view title;
    std::string value;
    Rgba colour;
    friend bool operator==(const CacheTile&, const CacheTile&) = default;
};

// Hits, misses and saves; read errors only once there has been one.
std::vector<CacheTile> cache_page_tiles(std::uint64_t hits, std::uint64_t misses, std::uint64_t saves,
                                        std::uint64_t read_errors);

// "Dossier de cache :" and, on the next line, the folder.
std::string cache_folder_text(const std::filesystem::path& folder);

// Deletes the folder's regular files whose extension is exactly "tvlcache",
// in listing order; other entries with that extension (folders, links, pipes)
// are skipped and not counted. The count, or the system's text of the first
// failure (listing, reading an entry, deleting), files deleted before it
// staying deleted.
std::expected<std::size_t, std::string> clear_cache_folder(const std::filesystem::path& folder);

// The cache page's button: clears the cache folder and says so on the status
// line ("🗑 Cache vidé : {} fichiers supprimés" or "❌ Vidage impossible : {}"),
// and removes the stale temporaries of killed saves there too. The counters
// are kept. Nothing without a cache.
void clear_cache_from_help(AppState& app);

}  // namespace kestavo
