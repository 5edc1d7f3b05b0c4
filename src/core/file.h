// Files on disk at the lowest level: descriptors that close themselves, the
// operating system's error texts, and whole files replaced in one step (a
// temporary file in the same folder renamed over the target), so that no
// reader ever meets half a file.
#pragma once

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

namespace kestavo {

// The operating system's message for an errno value ("No such file or directory").
std::string os_error_text(int err);

// A POSIX file descriptor closed when the object goes; -1 holds nothing.
struct UniqueFd {
    int fd = -1;
    UniqueFd() = default;
    explicit UniqueFd(int f) : fd(f) {}
    UniqueFd(UniqueFd&& o) noexcept : fd(o.fd) { o.fd = -1; }
    UniqueFd& operator=(UniqueFd&& o) noexcept;
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;
    ~UniqueFd();
    // Closes now and reports close's own error (0 when it succeeded).
    int close_now();
};

// Replaces the file's content with `bytes` in one step: written to a uniquely
// named hidden temporary beside it, flushed to the disk, then renamed over
// the target, which keeps its permissions. Two writers of one target each
// leave a whole file; the last rename wins. On failure the temporary is
// removed and the target is untouched. The error is the operating system's
// message.
std::expected<void, std::string> write_file_replacing(const std::filesystem::path& path,
                                                      std::string_view bytes);

}  // namespace kestavo
