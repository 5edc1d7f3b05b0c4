// Whole small text files on disk: the spot files, the personal scenarios and
// the exports. Reading takes only regular files of reasonable size, so a
// device, a pipe or a huge file picked by mistake can neither hang nor flood
// the program; writing goes to a temporary file in the same folder that is
// then renamed over the target, so a failed save never leaves half a file.
#pragma once

#include <cstddef>
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

#include "core/file.h"  // write_file_replacing

namespace kestavo {

inline constexpr std::size_t kMaxTextFileBytes = std::size_t{1} << 20;  // 1 MiB

// The whole content, which must be valid UTF-8. The error is the operating
// system's message or a French sentence naming what is wrong.
std::expected<std::string, std::string> read_text_file(const std::filesystem::path& path);

}  // namespace kestavo
