// Files on disk at the lowest level: descriptors that close themselves, the
// operating system's error texts, and whole files replaced in one step (a
// temporary file in the same folder renamed over the target), so that no
// reader ever meets half a file.
#pragma once

#include <chrono>
#include <cstddef>
#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace kestavo {

// The operating system's message for an errno value ("No such file or
// directory"), in English whatever the process's locale.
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
// the target, which keeps its permissions; the folder is flushed last, so
// that once this returns even a power cut leaves the new file, never the old
// one or none. Two writers of one target each leave a whole file; the last
// rename wins. On failure the temporary is removed and the target is
// untouched. The error is the operating system's message.
//
// When the target is a symbolic link (or a chain of them), the file it names
// is the one replaced, the temporary beside that file, and the link stays;
// a link to nothing yet makes the file it names. Links that never end in a
// file (a loop) are an error, and nothing is written.
//
// Once the rename is done the file is saved: every reader sees the new
// content. A failure to flush the folder after it is therefore no failure of
// the save; it is put on record through the fault hook (record_fault, the
// crash log in the application) and the save reports success.
//
// A process killed in the middle leaves its temporary behind (hidden, never
// read); remove_stale_temporaries clears those later.
std::expected<void, std::string> write_file_replacing(const std::filesystem::path& path,
                                                      std::string_view bytes);

// The longest file name, in bytes, that the file systems we write to accept.
inline constexpr std::size_t kMaxFileNameBytes = 255;

// A file name's extension with its dot: ".spot" for "a.b.spot"; "" when the
// name has no dot, or only a leading one (".profile").
std::string_view file_name_extension(std::string_view file_name);

// The temporary's name for the target's file name:
// ".{target}.{pid}-{serial}.kestavo-tmp", pid and serial in decimal. The
// ending is ours alone, so that no other program's file is ever taken for one
// of these. When the name would pass kMaxFileNameBytes, the target's part is
// cut short: its extension (when it has one of at most 16 bytes) is kept and
// the end of the rest goes, on a UTF-8 character boundary, so that any target
// name the system accepts gets a temporary it accepts too.
std::string replacing_temporary_name(std::string_view target_name, long pid, unsigned serial);

// The target's part of a temporary's name (cut short or whole), or nothing
// when `file_name` is not a name replacing_temporary_name can give for some
// target name write_file_replacing accepts, process id and serial: numbers
// written as it writes them (no sign, no leading zero), nothing more.
std::optional<std::string_view> replacing_temporary_target(std::string_view file_name);

bool is_replacing_temporary_name(std::string_view file_name);

// Removes the temporaries of write_file_replacing (by name, regular files
// only, links not followed) in `folder` whose target's name (as
// replacing_temporary_target gives it: perhaps cut short) `takes_target`
// accepts and whose last change is more than `max_age` ago: a temporary that
// old belongs to a save that was killed, since a live save renames or
// removes its own within moments. Everything else in the folder is left
// alone. Returns how many files were removed; errors (a missing folder, a
// file that cannot be removed) are skipped.
std::size_t remove_stale_temporaries(const std::filesystem::path& folder, std::chrono::seconds max_age,
                                     const std::function<bool(std::string_view target_name)>& takes_target);

// The same for the targets whose extension is one of `target_extensions`
// (without the dot; ASCII letter case aside).
std::size_t remove_stale_temporaries(const std::filesystem::path& folder, std::chrono::seconds max_age,
                                     std::span<const std::string_view> target_extensions);

// For tests: replaces the flush of a folder's entries (fsync on the folder's
// descriptor, returning 0 or -1 with errno set) and returns the one in place;
// nullptr puts the system's back.
using FolderSync = int (*)(int folder_fd);
FolderSync replace_folder_sync(FolderSync sync);

}  // namespace kestavo
