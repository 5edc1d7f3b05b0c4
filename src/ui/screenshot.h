// Screenshots of the window, for tests and for checking a view by eye.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <vector>

#include "ui/png.h"

namespace kestavo {

struct RgbImage {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint8_t> rgb;  // rows top to bottom, 3 bytes per pixel

    const std::uint8_t* pixel(std::uint32_t x, std::uint32_t y) const {
        return rgb.data() + (static_cast<std::size_t>(y) * width + x) * 3;
    }
};

// The current OpenGL context's back buffer (what the last draw_frame drew,
// before it is presented), `width` × `height` pixels from the top-left.
RgbImage read_back_buffer(std::uint32_t width, std::uint32_t height);

// Writes `image` as a PNG file.
std::expected<void, PngWriteError> save_screenshot(const RgbImage& image, const std::filesystem::path& path);

}  // namespace kestavo
