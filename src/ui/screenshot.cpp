/*
 * Reads the current OpenGL back buffer into a top-down RGB image and saves such images as PNG
 * through write_png_rgb.
 */
#include "ui/screenshot.h"

#include <algorithm>

#include <GL/gl.h>

namespace kestavo {

RgbImage read_back_buffer(std::uint32_t width, std::uint32_t height) {
    RgbImage image;
    image.width = width;
    image.height = height;
    image.rgb.resize(static_cast<std::size_t>(width) * height * 3);
    // A zero side gives an empty image without any GL call; saving it then fails as BadImage.
    if (image.rgb.empty()) return image;
    // Alignment 1 keeps rows at width * 3 bytes with no padding, matching the buffer's size.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, static_cast<GLsizei>(width), static_cast<GLsizei>(height), GL_RGB, GL_UNSIGNED_BYTE,
                 image.rgb.data());
    // OpenGL counts rows from the bottom.
    const std::size_t stride = static_cast<std::size_t>(width) * 3;
    // Swaps each row with its mirror; an odd middle row stays, e.g. height 5 swaps rows 0-4 and
    // 1-3.
    for (std::uint32_t y = 0; y < height / 2; ++y) {
        std::swap_ranges(image.rgb.begin() + static_cast<std::ptrdiff_t>(y * stride),
                         image.rgb.begin() + static_cast<std::ptrdiff_t>((y + 1) * stride),
                         image.rgb.begin() + static_cast<std::ptrdiff_t>((height - 1 - y) * stride));
    }
    return image;
}

std::expected<void, PngWriteError> save_screenshot(const RgbImage& image, const std::filesystem::path& path) {
    return write_png_rgb(path, image.width, image.height, image.rgb);
}

}  // namespace kestavo
