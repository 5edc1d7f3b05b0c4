#include "core/file.h"

#include <atomic>
#include <cerrno>
#include <system_error>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fmt/format.h>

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

}  // namespace

std::string os_error_text(int err) { return std::error_code(err, std::generic_category()).message(); }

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

std::expected<void, std::string> write_file_replacing(const std::filesystem::path& path,
                                                      std::string_view bytes) {
    const std::filesystem::path folder = path.parent_path();
    const std::string base = path.filename().string();
    if (base.empty() || base == "." || base == "..") return std::unexpected(os_error_text(EISDIR));

    // A hidden temporary beside the target, so the rename stays on one file
    // system; O_EXCL keeps two writers from sharing one.
    std::filesystem::path temp;
    UniqueFd file;
    for (int attempt = 0; attempt < 100 && file.fd < 0; ++attempt) {
        temp = folder / fmt::format(".{}.{}-{}.tmp", base, static_cast<long>(::getpid()),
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
    return {};
}

}  // namespace kestavo
