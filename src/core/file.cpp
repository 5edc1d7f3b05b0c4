#include "core/file.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cstring>
#include <ctime>
#include <system_error>
#include <utility>

#include <dirent.h>
#include <fcntl.h>
#include <locale.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fmt/format.h>

#include "core/fault.h"

namespace kestavo {

namespace {

bool write_all(int fd, std::string_view bytes, int& err) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            err = errno;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

std::atomic<unsigned> g_temp_counter{0};

int system_folder_sync(int fd) { return ::fsync(fd); }

std::atomic<FolderSync> g_folder_sync{&system_folder_sync};

constexpr std::string_view kTemporaryEnding = ".kestavo-tmp";
// A longer extension is cut with the rest of the name: no kind of file we
// write has one anywhere near this long.
constexpr std::size_t kMaxKeptExtensionBytes = 16;

// Flushes a folder's entries (a rename in it) to the disk. A folder that
// cannot be opened for reading, or a file system that cannot flush folders
// (EINVAL, ENOTSUP), gives no error: the file itself is already on the disk
// and nothing more can be done. Any other failure is the disk's; its errno
// is returned.
int sync_folder(const std::filesystem::path& folder) {
    const std::filesystem::path dir = folder.empty() ? std::filesystem::path(".") : folder;
    UniqueFd fd{::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
    if (fd.fd < 0) return 0;
    if (g_folder_sync.load()(fd.fd) != 0 && errno != EINVAL && errno != ENOTSUP) return errno;
    return 0;
}

// Decimal digits as the writer prints them: no sign, no leading zero, within
// the type.
template <class T>
bool is_printed_number(std::string_view digits, T max) {
    if (digits.empty() || (digits.size() > 1 && digits[0] == '0')) return false;
    for (char c : digits)
        if (c < '0' || c > '9') return false;
    unsigned long long v = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), v);
    return ec == std::errc{} && end == digits.data() + digits.size() && v <= static_cast<unsigned long long>(max);
}

char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool ascii_iequal(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (ascii_lower(a[i]) != ascii_lower(b[i])) return false;
    return true;
}

// Follows the links that `path` names, one after another, to the name the
// save must really replace: a user who saves onto a link (into a synced
// folder, say) means the file it points to, and replacing the link itself
// would leave that file with its old content. A link's relative text is
// read from the link's own folder. A name that is not there (yet) ends the
// walk: a dangling link gets the file it names made. Only the last part of
// the name is followed here; links among the folders are the system's to
// follow. Past kMaxLinkHops links the walk stops as the system would on a
// loop.
constexpr int kMaxLinkHops = 40;

std::expected<std::filesystem::path, int> follow_links(const std::filesystem::path& path) {
    std::filesystem::path at = path;
    for (int hop = 0; hop <= kMaxLinkHops; ++hop) {
        struct stat st{};
        if (::lstat(at.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return at;
        std::string text(st.st_size > 0 ? static_cast<std::size_t>(st.st_size) + 1 : PATH_MAX, '\0');
        const ssize_t n = ::readlink(at.c_str(), text.data(), text.size());
        if (n < 0) return std::unexpected(errno);
        // A link that grew between the two calls: read it again.
        if (static_cast<std::size_t>(n) >= text.size()) continue;
        text.resize(static_cast<std::size_t>(n));
        const std::filesystem::path target(text);
        at = target.is_absolute() ? target : at.parent_path() / target;
    }
    return std::unexpected(ELOOP);
}

}  // namespace

std::string_view file_name_extension(std::string_view file_name) {
    const std::size_t dot = file_name.rfind('.');
    return dot == std::string_view::npos || dot == 0 ? std::string_view() : file_name.substr(dot);
}

std::string replacing_temporary_name(std::string_view target_name, long pid, unsigned serial) {
    const std::string tail = fmt::format(".{}-{}{}", pid, serial, kTemporaryEnding);
    const std::size_t room = kMaxFileNameBytes - std::min(kMaxFileNameBytes, 1 + tail.size());
    if (target_name.size() <= room) return fmt::format(".{}{}", target_name, tail);
    // Too long with our additions: keep the extension, which tells the sweep
    // what kind of file this replaces, and cut the end of the rest, never
    // inside a character.
    std::string_view ext = file_name_extension(target_name);
    if (ext.size() > kMaxKeptExtensionBytes) ext = {};
    const std::string_view rest = target_name.substr(0, target_name.size() - ext.size());
    std::size_t cut = room - ext.size();
    while (cut > 0 && (static_cast<unsigned char>(rest[cut]) & 0xC0) == 0x80) --cut;
    return fmt::format(".{}{}{}", rest.substr(0, cut), ext, tail);
}

std::optional<std::string_view> replacing_temporary_target(std::string_view name) {
    if (name.size() > kMaxFileNameBytes || name.size() < 1 + kTemporaryEnding.size() || name.front() != '.' ||
        !name.ends_with(kTemporaryEnding))
        return std::nullopt;
    std::string_view rest = name.substr(1, name.size() - 1 - kTemporaryEnding.size());  // {target}.{pid}-{serial}
    const std::size_t dash = rest.rfind('-');
    if (dash == std::string_view::npos || !is_printed_number(rest.substr(dash + 1), UINT_MAX)) return std::nullopt;
    rest = rest.substr(0, dash);
    const std::size_t dot = rest.rfind('.');
    if (dot == std::string_view::npos) return std::nullopt;
    const std::string_view pid = rest.substr(dot + 1), target = rest.substr(0, dot);
    // Process ids are positive; the writer refuses these target names.
    if (!is_printed_number(pid, LONG_MAX) || pid == "0") return std::nullopt;
    if (target.empty() || target == "." || target == ".." || target.find('/') != std::string_view::npos)
        return std::nullopt;
    return target;
}

bool is_replacing_temporary_name(std::string_view name) { return replacing_temporary_target(name).has_value(); }

std::size_t remove_stale_temporaries(const std::filesystem::path& folder, std::chrono::seconds max_age,
                                     const std::function<bool(std::string_view target_name)>& takes_target) {
    const int dir_fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir_fd < 0) return 0;
    DIR* dir = ::fdopendir(dir_fd);
    if (dir == nullptr) {
        ::close(dir_fd);
        return 0;
    }
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    const auto now_ns = std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
    std::size_t removed = 0;
    while (const dirent* entry = ::readdir(dir)) {
        const auto target = replacing_temporary_target(entry->d_name);
        if (!target || !takes_target(*target)) continue;
        struct stat st{};
        if (::fstatat(dir_fd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)) continue;
        const auto changed = std::chrono::seconds(st.st_mtim.tv_sec) + std::chrono::nanoseconds(st.st_mtim.tv_nsec);
        if (now_ns - changed <= max_age) continue;
        if (::unlinkat(dir_fd, entry->d_name, 0) == 0) ++removed;
    }
    ::closedir(dir);
    return removed;
}

std::size_t remove_stale_temporaries(const std::filesystem::path& folder, std::chrono::seconds max_age,
                                     std::span<const std::string_view> target_extensions) {
    return remove_stale_temporaries(folder, max_age, [&](std::string_view target) {
        const std::string_view ext = file_name_extension(target);
        return !ext.empty() && std::any_of(target_extensions.begin(), target_extensions.end(),
                                           [&](std::string_view e) { return ascii_iequal(ext.substr(1), e); });
    });
}

FolderSync replace_folder_sync(FolderSync sync) {
    return g_folder_sync.exchange(sync != nullptr ? sync : &system_folder_sync);
}

// Always the system's English text: the process takes the desktop's message
// language for the native dialogs, and strerror and std::error_code follow it.
std::string os_error_text(int err) {
    static const locale_t c_locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    if (!c_locale) return std::error_code(err, std::generic_category()).message();
    return strerror_l(err, c_locale);
}

UniqueFd& UniqueFd::operator=(UniqueFd&& o) noexcept {
    if (this != &o) {
        close_now();
        fd = std::exchange(o.fd, -1);
    }
    return *this;
}

UniqueFd::~UniqueFd() { close_now(); }

int UniqueFd::close_now() {
    const int f = std::exchange(fd, -1);
    if (f < 0) return 0;
    return ::close(f) == 0 ? 0 : errno;
}

std::expected<void, std::string> write_file_replacing(const std::filesystem::path& chosen,
                                                      std::string_view bytes) {
    const auto followed = follow_links(chosen);
    if (!followed) return std::unexpected(os_error_text(followed.error()));
    const std::filesystem::path& path = *followed;
    const std::filesystem::path folder = path.parent_path();
    const std::string base = path.filename().string();
    if (base.empty() || base == "." || base == "..") return std::unexpected(os_error_text(EISDIR));

    // A hidden temporary beside the target, so the rename stays on one file
    // system; O_EXCL keeps two writers from sharing one.
    std::filesystem::path temp;
    UniqueFd file;
    for (int attempt = 0; attempt < 100 && file.fd < 0; ++attempt) {
        temp = folder / replacing_temporary_name(base, static_cast<long>(::getpid()),
                                                 g_temp_counter.fetch_add(1, std::memory_order_relaxed));
        file.fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (file.fd < 0 && errno != EEXIST) return std::unexpected(os_error_text(errno));
    }
    if (file.fd < 0) return std::unexpected(os_error_text(EEXIST));

    // A file that is replaced keeps its permissions.
    struct stat old{};
    if (::stat(path.c_str(), &old) == 0 && S_ISREG(old.st_mode)) ::fchmod(file.fd, old.st_mode & 07777);

    int err = 0;
    bool ok = write_all(file.fd, bytes, err);
    if (ok && ::fsync(file.fd) != 0) {
        err = errno;
        ok = false;
    }
    if (ok) {
        err = file.close_now();
        ok = err == 0;
    }
    if (ok && ::rename(temp.c_str(), path.c_str()) != 0) {
        err = errno;
        ok = false;
    }
    if (!ok) {
        ::unlink(temp.c_str());
        return std::unexpected(os_error_text(err));
    }
    // The new file is in place; until its folder is on the disk, a power cut
    // could still bring back the old file, or none.
    if (const int sync_err = sync_folder(folder); sync_err != 0) {
        // The save itself is done: every reader already sees the new file.
        // What is lost is only the certainty that it outlives a power cut.
        record_fault(fmt::format("dossier non synchronisé après l'enregistrement de {} : {}", path.string(),
                                 os_error_text(sync_err)));
    }
    return {};
}

}  // namespace kestavo
