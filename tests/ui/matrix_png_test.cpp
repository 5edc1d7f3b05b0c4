/*
 * Tests writing the strategy matrix as an image file. The pixels must match render_matrix_pixels,
 * and the extension selects PNG or BMP. Each case checks that only the requested file is left in
 * the folder.
 */
#include "ui/matrix_png.h"

#include <gtest/gtest.h>

#include "../support/scratch.h"
#include "app/matrix_image.h"
#include "png_read.h"
#include "results_fixture.h"

namespace kestavo {
namespace {

using testing::hc;

// Counts regular files only.
std::size_t file_count(const std::filesystem::path& dir) {
    std::size_t n = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir)) n += e.is_regular_file() ? 1 : 0;
    return n;
}

TEST(MatrixPng, ThePngHoldsTheImagesPixels) {
    ScratchDir dir;
    const StrategyMatrices m = testing::river_matrices();
    // An upper-case extension is still taken as PNG.
    ASSERT_TRUE(render_matrix_png(dir.path() / "m_ip.PNG", m, true, true, 100));
    const auto img = testing::read_png_rgb(dir.path() / "m_ip.PNG");
    ASSERT_TRUE(img);
    ASSERT_EQ(img->width, 496u);
    ASSERT_EQ(img->height, 496u);
    EXPECT_EQ(img->rgb, render_matrix_pixels(m, true, true, 100).rgb);
    auto at = [&](std::uint32_t x, std::uint32_t y) {
        const std::uint8_t* p = img->pixel(x, y);
        return Rgba{p[0], p[1], p[2], 255};
    };
    EXPECT_EQ(at(0, 0), (Rgba{18, 22, 28, 255}));
    EXPECT_EQ(at(30, 30), (Rgba{220, 200, 60, 255}));
    EXPECT_EQ(at(31, 31), matrix_band_colour(std::nullopt));  // AA is not in IP's range
    EXPECT_EQ(file_count(dir.path()), 1u);
}

TEST(MatrixPng, BmpByItsExtensionAndOtherFormatsRefused) {
    ScratchDir dir;
    const StrategyMatrices m = testing::river_matrices();
    ASSERT_TRUE(render_matrix_png(dir.path() / "m.bmp", m, false, false, 100));
    // A 54-byte header plus 496 rows of 496 × 3 = 1,488 bytes; 1,488 is a multiple of 4, so the
    // rows need no padding.
    EXPECT_EQ(std::filesystem::file_size(dir.path() / "m.bmp"), 54u + 496u * 496u * 3u);
    const auto jpg = render_matrix_png(dir.path() / "m.jpg", m, false, false, 100);
    ASSERT_FALSE(jpg);
    EXPECT_EQ(jpg.error(), "Format d'image non pris en charge : « m.jpg » (png ou bmp).");
    const auto missing = render_matrix_png(dir.path() / "absent" / "m.png", m, false, false, 100);
    ASSERT_FALSE(missing);
    // A missing folder reports the system's own error text.
    EXPECT_EQ(missing.error(), "No such file or directory");
    EXPECT_EQ(file_count(dir.path()), 1u);
}

}  // namespace
}  // namespace kestavo
