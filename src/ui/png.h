// PNG files of 8-bit RGB images (exported heat maps, screenshots).
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <span>
#include <string>

namespace kestavo {

struct PngWriteError {
    enum class Kind { BadImage, Encode, Write };
    Kind kind = Kind::Encode;
    std::string detail;  // the operating system's text for file errors, libpng's otherwise
};

std::string debug_string(const PngWriteError& e);

// Writes `rgb` (width × height pixels, 3 bytes each, rows top to bottom) to
// `path`, replacing it in one step (write_file_replacing): an existing file is
// either replaced by the complete image or left as it was.
std::expected<void, PngWriteError> write_png_rgb(const std::filesystem::path& path,
                                                 std::uint32_t width, std::uint32_t height,
                                                 std::span<const std::uint8_t> rgb);

}  // namespace kestavo
