// The per-user folder <home>/torvanel and what lives in it: the personal
// scenarios (scenarios/*.spot), the solve cache (cache/) and crash.log.
#pragma once

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kestavo {

// USERPROFILE, else HOME, else the system's temporary folder. A variable that
// is empty or not valid UTF-8 counts as unset: an empty home would scatter
// the user's files into whatever the working folder happens to be.
std::filesystem::path home_dir();

// <home>/torvanel; not created here.
std::filesystem::path app_dir();

// Why the per-user folder must not be used, or nothing when it may. Under a
// home folder (USERPROFILE or HOME) it is the user's own and nothing is
// checked. Under the shared temporary folder anyone could have put something
// at its name first: the first call for a home decides (start-up asks first,
// through report_app_dir_refusal; any thread may ask), and this call only
// gives back the latest answer, never looking again. Deciding makes the
// folder there for its owner only when missing and closes an existing one of
// the user's to others. What others may have put in one that was open to
// their writing is set aside once it is closed, so that neither this run
// nor a later one (finding it closed) uses it: at the names the program uses
// there (cache, scenarios, crash.log), a link, anything of another user's or
// not of the kind the program keeps there; and in a cache or scenarios folder
// of the user's that was open to others' writing (closed too), each link and
// each entry of another user's. Set aside is renamed, in its own folder, to
// "{name}.écarté" (or "{name}.écarté-2" and on), a name the program never
// reads: nothing is deleted or followed. What cannot be set aside leaves
// its folder open as it was found (a later start-up then looks again). A
// link at the folder's name, anything there of another user's, or one of
// the user's that cannot be closed or whose planted things cannot be set
// aside (the system's reason) is refused: the program then runs without the cache, the personal
// scenarios and the crash log, and the reason given is shown to the user.
std::optional<std::string> app_dir_refusal();

// The same, asked right before the program makes the per-user folder or
// writes (or deletes) anything in it: under the shared temporary folder the
// folder is looked at again (one lstat), and when it is no longer what the
// latest answer was about (removed during the run, by a cleaner of the
// temporary folder say, or replaced by a link or by another user's folder)
// the answer is decided again, as at start-up: a missing folder is made
// again for its owner only, one of the user's own is taken up as at
// start-up, each given a cache folder when it has none (for the solve cache
// opened at start-up), anything else is refused. Nothing is decided again
// while nothing changed, nor ever after a refusal given when first asked:
// the program started without the folder, and runs without it to the end.
// Any thread may ask.
std::optional<std::string> app_dir_refusal_for_writing();

// What the user is shown of a refusal: "❌ " and the reason, in the status
// line's error colour (at start-up on the status line, then where the
// missing folder is felt: the scenario library, the help's cache page).
std::string app_dir_refusal_line(std::string_view refusal);

// <home>/torvanel/scenarios, created with its parents on every call (a
// failure is not reported: listing and saving then fail on their own), unless
// the per-user folder is refused (app_dir_refusal_for_writing).
std::filesystem::path scenarios_dir();

// <home>/torvanel/cache; created at start-up by its user (and again when the
// per-user folder under the temporary folder is taken up again during the
// run), not here.
std::filesystem::path cache_dir();

// <home>/torvanel/crash.log
std::filesystem::path crash_log_path();

struct ScenarioFile {
    std::string name;  // the file name without its last extension; "?" when not UTF-8
    std::filesystem::path path;
    std::string text;  // the whole content, read when the list was built
    friend bool operator==(const ScenarioFile&, const ScenarioFile&) = default;
};

// The regular files of the scenarios folder whose extension is exactly
// "spot", read whole, sorted by name byte by byte (equal names keep the
// listing's order). Files that cannot be read, are too large or are not
// UTF-8 are left out; a folder that cannot be listed, or a refused per-user
// folder, gives an empty list.
std::vector<ScenarioFile> list_scenario_files();

// A save that is killed (crash, power cut, the program stopped from outside)
// leaves its hidden temporary file behind. One older than this cannot belong
// to a save still running: a save takes well under a second.
inline constexpr std::chrono::hours kStaleTemporaryAge{1};

// The extensions of the files the program writes through
// write_file_replacing: spot files, cache files, exported images and tables.
inline constexpr std::string_view kOwnFileExtensions[] = {"spot", "tvlcache", "png", "bmp", "csv"};

// Removes the leftovers of killed saves in one folder: only files named as
// write_file_replacing names its temporaries, for a target with one of
// kOwnFileExtensions, and older than kStaleTemporaryAge. Returns how many
// went. Used at start-up and when the cache is emptied, and in a spot file's
// or an export's folder after writing there. Temporaries named as earlier
// versions named them (".{target}.{pid}-{serial}.tmp") are left: other
// programs use that shape too.
std::size_t sweep_stale_temporaries(const std::filesystem::path& folder);

// At start-up, before anything is saved: the cache and scenarios folders of
// the per-user folder (neither is created here), and in the per-user folder
// itself the crash log's stale temporaries (a program killed while it
// rewrote the log at its cap), nothing else. Spot files and exports the
// user writes in folders of their own choosing are swept when one is written
// there: the program keeps no list of those folders to go through at
// start-up. Nothing is swept in a refused per-user folder. Returns how many
// files went.
std::size_t sweep_stale_temporaries_at_startup();

}  // namespace kestavo
