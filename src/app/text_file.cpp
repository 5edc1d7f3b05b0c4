#include "app/text_file.h"

#include <algorithm>
#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/text.h"

namespace kestavo {

std::expected<std::string, std::string> read_text_file(const std::filesystem::path& path) {
    // Non-blocking open: opening a FIFO for reading would otherwise wait for a
    // writer before the type check below could refuse it.
    UniqueFd file{::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY)};
    if (file.fd < 0) return std::unexpected(os_error_text(errno));
    struct stat st{};
    if (::fstat(file.fd, &st) != 0) return std::unexpected(os_error_text(errno));
    if (S_ISDIR(st.st_mode)) return std::unexpected(std::string("c'est un dossier, pas un fichier"));
    if (!S_ISREG(st.st_mode)) return std::unexpected(std::string("ce n'est pas un fichier ordinaire"));
    const std::string too_big = "fichier trop volumineux (plus de 1 Mio)";
    if (static_cast<unsigned long long>(st.st_size) > kMaxTextFileBytes) return std::unexpected(too_big);

    // The size may change while reading: read at most one byte past the limit,
    // into a buffer sized for the file as it was (one byte more shows its end)
    // and grown only when it is longer now.
    std::string text;
    text.resize(static_cast<std::size_t>(st.st_size) + 1);
    std::size_t got = 0;
    while (got <= kMaxTextFileBytes) {
        if (got == text.size()) text.resize(std::min(2 * text.size(), kMaxTextFileBytes + 1));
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

}  // namespace kestavo
