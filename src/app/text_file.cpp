#include "app/text_file.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <system_error>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fmt/format.h>

#include "core/text.h"

namespace kestavo {

namespace {

std::string os_error_text(int err) { return std::error_code(err, std::generic_category()).message(); }

// Closes the descriptor on every path out.
struct Fd {
    int fd = -1;
    ~Fd() {
        if (fd >= 0) ::close(fd);
    }
};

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

std::expected<std::string, std::string> read_text_file(const std::filesystem::path& path) {
    // Non-blocking open: opening a FIFO for reading would otherwise wait for a
    // writer before the type check below could refuse it.
    Fd file{::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY)};
    if (file.fd < 0) return std::unexpected(os_error_text(errno));
    struct stat st{};
    if (::fstat(file.fd, &st) != 0) return std::unexpected(os_error_text(errno));
    if (S_ISDIR(st.st_mode)) return std::unexpected(std::string("c'est un dossier, pas un fichier"));
    if (!S_ISREG(st.st_mode)) return std::unexpected(std::string("ce n'est pas un fichier ordinaire"));
    const std::string too_big = "fichier trop volumineux (plus de 1 Mio)";
    if (static_cast<unsigned long long>(st.st_size) > kMaxTextFileBytes) return std::unexpected(too_big);

    // The size may change while reading: read at most one byte past the limit.
    std::string text;
    text.resize(kMaxTextFileBytes + 1);
    std::size_t got = 0;
    while (got < text.size()) {
        const ssize_t n = ::read(file.fd, text.data() + got, text.size() - got);
        if (n < 0) {
            if (errno == EINTR || errno == EAGAIN) continue;
            return std::unexpected(os_error_text(errno));
        }
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    if (got > kMaxTextFileBytes) return std::unexpected(too_big);
    text.resize(got);
    if (!is_valid_utf8(text)) return std::unexpected(std::string("le contenu n'est pas du texte UTF-8 valide"));
    return text;
}

std::expected<void, std::string> write_file_replacing(const std::filesystem::path& path,
                                                      std::string_view bytes) {
    const std::filesystem::path folder = path.parent_path();
    const std::string base = path.filename().string();
    if (base.empty() || base == "." || base == "..") return std::unexpected(os_error_text(EISDIR));

    // A hidden temporary beside the target, so the rename stays on one file
    // system; O_EXCL keeps two writers from sharing one.
    std::filesystem::path temp;
    Fd file;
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
        const int fd = std::exchange(file.fd, -1);
        if (::close(fd) != 0) {
            err = errno;
            ok = false;
        }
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
