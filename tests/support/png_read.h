// Reads a PNG back for tests (the program itself only writes them).
#pragma once

#include <png.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <vector>

#include "ui/screenshot.h"

namespace kestavo::testing {

// Reads a PNG file into an RgbImage through libpng's simplified API: the header sets the size, the
// pixels are converted to packed 8-bit RGB into a buffer sized by PNG_IMAGE_SIZE, and any open or
// decode failure returns none.
inline std::optional<RgbImage> read_png_rgb(const std::filesystem::path& path) {
    png_image img{};
    img.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&img, path.c_str())) return std::nullopt;
    img.format = PNG_FORMAT_RGB;
    RgbImage out;
    out.width = img.width;
    out.height = img.height;
    out.rgb.resize(PNG_IMAGE_SIZE(img));
    if (!png_image_finish_read(&img, nullptr, out.rgb.data(), 0, nullptr)) {
        png_image_free(&img);
        return std::nullopt;
    }
    return out;
}

}  // namespace kestavo::testing
