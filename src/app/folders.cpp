#include "app/folders.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <map>
#include <mutex>
#include <optional>
#include <string_view>
#include <system_error>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fmt/format.h>

#include "app/text_file.h"
#include "core/file.h"
#include "core/text.h"

namespace kestavo {

namespace {

std::optional<std::string> env_folder(const char* name) {
    const char* v = std::getenv(name);
    if (v == nullptr) return std::nullopt;
    const std::string_view text(v);
    if (text.empty() || !is_valid_utf8(text)) return std::nullopt;
    return std::string(text);
}

struct Home {
    std::filesystem::path path;
    bool shared = false;  // the system's temporary folder, open to every user
};

Home find_home() {
    if (auto v = env_folder("USERPROFILE")) return {*v};
    if (auto v = env_folder("HOME")) return {*v};
    std::error_code ec;
    std::filesystem::path temp = std::filesystem::temp_directory_path(ec);
    if (ec || temp.empty()) return {"/tmp", true};
    return {temp, true};
}

}  // namespace

std::filesystem::path home_dir() { return find_home().path; }

std::filesystem::path app_dir() { return home_dir() / "torvanel"; }

namespace {

constexpr std::string_view kCacheFolderName = "cache";
constexpr std::string_view kScenariosFolderName = "scenarios";
constexpr std::string_view kCrashLogName = "crash.log";

std::string refusal_text(const std::filesystem::path& dir, std::string_view reason) {
    return fmt::format("Dossier {} ignoré : {}. Cache et scénarios perso désactivés.", dir.string(), reason);
}

// What is at the per-user folder's name, as lstat sees it: enough to tell
// whether it is still the very thing an answer was given about.
struct Look {
    bool exists = false;
    dev_t dev = 0;
    ino_t ino = 0;
    mode_t mode = 0;
    uid_t uid = 0;
    friend bool operator==(const Look&, const Look&) = default;
};

Look look_of(const struct stat& st) { return {true, st.st_dev, st.st_ino, st.st_mode, st.st_uid}; }

Look look_at(const std::filesystem::path& dir) {
    struct stat st{};
    if (::lstat(dir.c_str(), &st) != 0) return {};
    return look_of(st);
}

// Sets aside (`set_aside`, false with errno set on failure) each link and
// each entry of another user's in the folder `fd`; the system's reason when
// one cannot be.
template <class SetAside>
std::optional<std::string> set_aside_entries(int fd, const SetAside& set_aside) {
    // All names first: a renamed entry could come up again in the listing.
    std::vector<std::string> planted;
    const int listing_fd = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (listing_fd < 0) return os_error_text(errno);
    DIR* listing = ::fdopendir(listing_fd);
    if (listing == nullptr) {
        const int err = errno;
        ::close(listing_fd);
        return os_error_text(err);
    }
    for (;;) {
        errno = 0;
        const dirent* entry = ::readdir(listing);
        if (entry == nullptr) break;
        const std::string_view entry_name(entry->d_name);
        if (entry_name == "." || entry_name == "..") continue;
        struct stat st{};
        if (::fstatat(fd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
            // Gone since it was listed: nothing to set aside.
            if (errno == ENOENT) continue;
            break;
        }
        if (S_ISLNK(st.st_mode) || st.st_uid != ::geteuid()) planted.emplace_back(entry_name);
    }
    const int listing_error = errno;
    ::closedir(listing);
    if (listing_error != 0) return os_error_text(listing_error);
    for (const std::string& name : planted) {
        if (!set_aside(fd, name)) return os_error_text(errno);
    }
    return std::nullopt;
}

// What others may have put in the per-user folder (`dir_fd`) while it was open
// to them (mode `was`), set aside now that it is closed, so that neither this
// run nor a later one, finding the folder closed, uses it. At the names the
// program uses there, when others could write in the folder: a link, anything
// of another user's, anything not of the kind the program keeps there. In a
// cache or scenarios folder of the user's own that was open to others' writing
// (they could reach it through the per-user folder, open to them, even when
// they could not write there): it is closed the same way, and every link or
// entry of another user's in it is set aside; only its own entries, as the
// program lists and loads nothing deeper. A folder that was closed to others'
// writing is left as it is, as is what is at those names in a per-user folder
// others could not write in: the user put it there. Set aside means renamed in
// its own folder (a rename never follows a link, and nothing is lost: a link
// the user made is still there) to "{name}.écarté", or "{name}.écarté-2" and
// on when taken: no listing, load, clearing or sweep of the program takes such
// a name. Gives the system's reason when something cannot be set aside or
// looked at: the folder must not be used then.
std::optional<std::string> set_aside_planted(int dir_fd, mode_t was) {
    const uid_t me = ::geteuid();
    // False, with errno set, when the rename fails. Nobody else can take a
    // name in a closed folder between the look and the rename.
    const auto set_aside = [](int fd, const std::string& name) {
        constexpr std::string_view kMark = ".écarté";
        for (unsigned n = 1;; ++n) {
            const std::string mark = n == 1 ? std::string(kMark) : fmt::format("{}-{}", kMark, n);
            // A name already near the longest the system takes is cut short:
            // a planted name must not be able to stop its own setting aside.
            const std::string aside = name.substr(0, kMaxFileNameBytes - mark.size()) + mark;
            struct stat st{};
            if (::fstatat(fd, aside.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) continue;
            if (errno != ENOENT) return false;
            return ::renameat(fd, name.c_str(), fd, aside.c_str()) == 0;
        }
    };
    for (const std::string_view kept : {kCacheFolderName, kScenariosFolderName, kCrashLogName}) {
        const std::string name(kept);
        const bool folder = kept != kCrashLogName;
        struct stat st{};
        if (::fstatat(dir_fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno == ENOENT) continue;
            return os_error_text(errno);
        }
        UniqueFd sub;
        if (folder && S_ISDIR(st.st_mode) && st.st_uid == me) {
            sub = UniqueFd{::openat(dir_fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC)};
            if (sub.fd < 0 || ::fstat(sub.fd, &st) != 0) return os_error_text(errno);
        }
        const bool ours = st.st_uid == me && (folder ? S_ISDIR(st.st_mode) : S_ISREG(st.st_mode));
        if (!ours) {
            if ((was & 022) != 0 && !set_aside(dir_fd, name)) return os_error_text(errno);
            continue;
        }
        if (!folder || (st.st_mode & 022) == 0) continue;
        if (::fchmod(sub.fd, st.st_mode & 0700) != 0) return os_error_text(errno);
        if (auto failure = set_aside_entries(sub.fd, set_aside)) {
            // Left open, as found: a later start-up, finding it closed,
            // would take what is still in it for the user's own.
            ::fchmod(sub.fd, st.st_mode & 07777);
            return failure;
        }
    }
    return std::nullopt;
}

struct Decision {
    std::optional<std::string> refusal;
    Look look;  // what the answer is about
};

// Looks at <home>/torvanel under the shared temporary folder, makes it when
// missing and closes one of the user's own to others; says why it must not
// be used, if it must not.
Decision decide_app_dir(const std::filesystem::path& dir) {
    // mkdir never goes through a link at that name.
    ::mkdir(dir.c_str(), 0700);
    struct stat st{};
    // Nothing there and nothing made (no temporary folder): every use of the
    // folder then fails on its own, as anywhere else.
    if (::lstat(dir.c_str(), &st) != 0) return {};
    if (S_ISLNK(st.st_mode)) return {refusal_text(dir, "c'est un lien symbolique"), look_of(st)};
    constexpr std::string_view kNotOurs = "il appartient à un autre utilisateur";
    if (st.st_uid != ::geteuid()) return {refusal_text(dir, kNotOurs), look_of(st)};
    if (!S_ISDIR(st.st_mode) || (st.st_mode & 077) == 0) return {std::nullopt, look_of(st)};
    // Ours, made open to all by an earlier version: closed now, on the
    // folder itself (never through a link put there meanwhile). One that
    // cannot be closed stays open to whoever may have put things in it.
    const UniqueFd fd{::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC)};
    if (fd.fd < 0) return {refusal_text(dir, os_error_text(errno)), look_of(st)};
    struct stat opened{};
    if (::fstat(fd.fd, &opened) != 0) return {refusal_text(dir, os_error_text(errno)), look_of(st)};
    // Swapped for another user's folder since the look above.
    if (opened.st_uid != ::geteuid()) return {refusal_text(dir, kNotOurs), look_of(opened)};
    const mode_t was = opened.st_mode;
    if (::fchmod(fd.fd, was & 0700) != 0 || ::fstat(fd.fd, &opened) != 0) {
        return {refusal_text(dir, os_error_text(errno)), look_of(opened)};
    }
    // Closed: what others put there while it was open can be set aside
    // without anyone putting more meanwhile.
    if (auto failure = set_aside_planted(fd.fd, was)) {
        // Left open, as found: a later start-up, finding it closed, would
        // take what could not be set aside for the user's own; finding it
        // open, it looks again.
        ::fchmod(fd.fd, was & 07777);
        ::fstat(fd.fd, &opened);
        return {refusal_text(dir, *failure), look_of(opened)};
    }
    return {std::nullopt, look_of(opened)};
}

// The answer for each home the per-user folder was asked about, and whether
// it holds for the whole run. The crash-log hook and the solve cache's jobs
// ask from any thread.
struct Answer {
    Decision decision;
    // Refused when first asked, at start-up: the program runs without the
    // folder to the end (no cache was opened, no scenario listed, the user
    // was told why); it never takes the folder up halfway through.
    bool for_the_run = false;
};
std::mutex g_answers_mutex;
std::map<std::filesystem::path, Answer> g_answers;

// The answer for `home`, decided when it is asked for the first time.
// Called with the lock held.
Answer& answer_for(const std::filesystem::path& home) {
    auto it = g_answers.find(home);
    if (it == g_answers.end()) {
        Decision first = decide_app_dir(home / "torvanel");
        const bool refused = first.refusal.has_value();
        it = g_answers.emplace(home, Answer{std::move(first), refused}).first;
    }
    return it->second;
}

}  // namespace

std::optional<std::string> app_dir_refusal() {
    const Home home = find_home();
    if (!home.shared) return std::nullopt;
    std::lock_guard lock(g_answers_mutex);
    return answer_for(home.path).decision.refusal;
}

std::optional<std::string> app_dir_refusal_for_writing() {
    const Home home = find_home();
    if (!home.shared) return std::nullopt;
    const std::filesystem::path dir = home.path / "torvanel";
    std::lock_guard lock(g_answers_mutex);
    Answer& answer = answer_for(home.path);
    if (!answer.for_the_run && look_at(dir) != answer.decision.look) {
        // Gone, or something else there now (a cleaner of the temporary
        // folder took it; someone put a link or a folder of theirs at its
        // name): the answer given about what was there no longer holds.
        answer.decision = decide_app_dir(dir);
        // The solve cache opened at start-up keeps its files there.
        if (!answer.decision.refusal) ::mkdir((dir / kCacheFolderName).c_str(), 0700);
    }
    return answer.decision.refusal;
}

std::string app_dir_refusal_line(std::string_view refusal) { return fmt::format("❌ {}", refusal); }

namespace {

std::filesystem::path scenarios_path() { return app_dir() / kScenariosFolderName; }

}  // namespace

std::filesystem::path scenarios_dir() {
    std::filesystem::path dir = scenarios_path();
    if (app_dir_refusal_for_writing()) return dir;
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    return dir;
}

std::filesystem::path cache_dir() { return app_dir() / kCacheFolderName; }

std::filesystem::path crash_log_path() { return app_dir() / kCrashLogName; }

std::vector<ScenarioFile> list_scenario_files() {
    std::vector<ScenarioFile> files;
    const std::filesystem::path dir = scenarios_dir();
    if (app_dir_refusal()) return files;
    std::error_code ec;
    std::filesystem::directory_iterator it(dir, ec);
    if (ec) return files;
    for (const std::filesystem::directory_iterator end; it != end; it.increment(ec)) {
        if (ec) break;
        const std::filesystem::directory_entry& entry = *it;
        const std::string file_name = entry.path().filename().native();
        if (file_name.empty()) continue;
        const std::string_view ext = file_name_extension(file_name);
        if (ext != ".spot") continue;
        std::error_code status_ec;
        if (!entry.is_regular_file(status_ec) || status_ec) continue;
        auto text = read_text_file(entry.path());
        if (!text) continue;
        const std::string_view stem = std::string_view(file_name).substr(0, file_name.size() - ext.size());
        files.push_back(ScenarioFile{is_valid_utf8(stem) ? std::string(stem) : std::string("?"), entry.path(),
                                     std::move(*text)});
    }
    std::stable_sort(files.begin(), files.end(),
                     [](const ScenarioFile& a, const ScenarioFile& b) { return a.name < b.name; });
    return files;
}

std::size_t sweep_stale_temporaries(const std::filesystem::path& folder) {
    return remove_stale_temporaries(folder, kStaleTemporaryAge, kOwnFileExtensions);
}

std::size_t sweep_stale_temporaries_at_startup() {
    if (app_dir_refusal()) return 0;
    // A crash log rewritten at its cap when the program was killed; nothing
    // else there is ours to take, and a crash log's temporary is ours only
    // there.
    const std::size_t crash_log = remove_stale_temporaries(
        app_dir(), kStaleTemporaryAge, [](std::string_view target) { return target == kCrashLogName; });
    return crash_log + sweep_stale_temporaries(cache_dir()) + sweep_stale_temporaries(scenarios_path());
}

}  // namespace kestavo
