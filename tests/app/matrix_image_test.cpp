/*
 * Checks the PNG/BMP matrix renderer and BMP encoder on the river and runout fixtures.
 * render_matrix_pixels(matrices, second flag, third flag, pot) draws a 496×496 RGB image: 13×13
 * cells, each 32 px wide on a 36 px pitch from 30, framed by a 1 px outline, with colour strips
 * above and left. Cells are filled by value band rather than by a continuous ramp. image_format_of
 * picks the output format from the file extension, and encode_bmp/write_bmp turn the pixels into a
 * 24-bit bottom-up BMP.
 */
#include "app/matrix_image.h"

#include <gtest/gtest.h>

#include "../support/results_fixture.h"
#include "../support/scratch.h"
#include "app/text_file.h"

namespace kestavo {
namespace {

using testing::hc;

// Expected colours for the image background, for cells without a value, and for the outline of
// pair cells.
constexpr Rgba kBackground{18, 22, 28, 255};
constexpr Rgba kNoValue{40, 40, 48, 255};
constexpr Rgba kPairOutline{220, 200, 60, 255};

// The centre pixel of the cell at row r, column c (rank index 0 = A).
Rgba cell_centre(const MatrixImage& img, std::uint32_t r, std::uint32_t c) {
    // The cell at column c starts at 30 + 36c and spans 32 px, so +16 lands on its centre. Column
    // 12 ends at 30 + 432 + 31 = 493, leaving a 2 px margin in the 496 px image.
    return img.pixel(30 + 36 * c + 16, 30 + 36 * r + 16);
}

Rgba centre_of(const MatrixImage& img, const HandClass& cls) {
    const GridCell g = grid_cell(cls);
    return cell_centre(img, static_cast<std::uint32_t>(g.row), static_cast<std::uint32_t>(g.col));
}

TEST(MatrixImage, LayoutBackgroundStripsAndOutlines) {
    const MatrixImage img = render_matrix_pixels(testing::river_matrices(), false, false, 100);
    ASSERT_EQ(img.width, 496u);
    ASSERT_EQ(img.height, 496u);
    // Rows carry no padding: 496 * 3 = 1488 bytes per row, and 1488 * 496 = 738048.
    EXPECT_EQ(img.rgb.size(), 738048u);
    EXPECT_EQ(img.pixel(0, 0), kBackground);
    EXPECT_EQ(img.pixel(495, 495), kBackground);
    // The outline is 1 px, so (31,31) is already inside AA's band fill, and x = 62 falls in the 4
    // px gap before AKs at 66.
    EXPECT_EQ(img.pixel(30, 30), kPairOutline);
    EXPECT_EQ(img.pixel(31, 31), matrix_band_colour(0.25));  // AA's band
    EXPECT_EQ(img.pixel(62, 40), kBackground);               // between AA and AKs
    EXPECT_EQ(img.pixel(66, 30), (Rgba{60, 180, 220, 255}));  // AKs: suited outline
    EXPECT_EQ(img.pixel(30, 66), (Rgba{110, 110, 130, 255})); // AKo: offsuit outline
    EXPECT_EQ(img.pixel(493, 493), kPairOutline);             // 22's last pixel

    // Strips: column i at x 36+36i..55+36i, y 6..21; row i mirrored.
    const struct {
        std::uint32_t i;
        Rgba colour;
    } strips[] = {{0, {90, 140, 220, 255}}, {1, {96, 133, 215, 255}}, {7, {136, 93, 185, 255}},
                  {12, {170, 60, 160, 255}}};
    for (const auto& s : strips) {
        EXPECT_EQ(matrix_strip_colour(s.i), s.colour);
        // The strip for index i starts 6 px into its cell (30 + 36i + 6) and is 20 px wide, which
        // centres it on the 32 px cell. (a + 20) and (a - 1) are the first background pixels on
        // either side.
        const std::uint32_t a = 36 + 36 * s.i;
        for (const auto& [x, y] : {std::pair{a, 6u}, {a + 19, 21u}, {6u, a}, {21u, a + 19}}) {
            EXPECT_EQ(img.pixel(x, y), s.colour) << s.i << " " << x << "," << y;
        }
        EXPECT_EQ(img.pixel(a + 20, 6), kBackground);
        EXPECT_EQ(img.pixel(6, a - 1), kBackground);
    }
}

// Bands are closed at their lower edge. Exactly 0 falls with the negatives, while 1e-9 starts the
// next band. 0.8 is top band but 0.7999 is not, and anything above 1 stays top.
TEST(MatrixImage, BandEdges) {
    const struct {
        std::optional<double> v;
        Rgba want;
    } cases[] = {
        {std::nullopt, kNoValue},          {testing::kNaN, kNoValue},        {-0.5, {100, 30, 30, 255}},
        {0.0, {100, 30, 30, 255}},         {1e-9, {150, 40, 40, 255}},       {0.2, {200, 110, 30, 255}},
        {0.4, {180, 160, 40, 255}},        {0.6, {40, 150, 40, 255}},        {0.8, {0, 110, 0, 255}},
        {0.7999, {40, 150, 40, 255}},      {3.0, {0, 110, 0, 255}},
    };
    // value_or(-99) only labels a failing nullopt case in the message.
    for (const auto& c : cases) EXPECT_EQ(matrix_band_colour(c.v), c.want) << c.v.value_or(-99);
}

TEST(MatrixImage, WhichMapEachPlayerShows) {
    const StrategyMatrices m = testing::river_matrices();
    // OOP: always the root bet map.
    const MatrixImage oop = render_matrix_pixels(m, false, true, 100);
    EXPECT_EQ(centre_of(oop, hc("KK")), matrix_band_colour(1.0));
    EXPECT_EQ(centre_of(oop, hc("AKs")), matrix_band_colour(0.0));
    EXPECT_EQ(centre_of(oop, hc("72o")), kNoValue);
    // IP after a check, then facing a bet.
    EXPECT_EQ(centre_of(render_matrix_pixels(m, true, false, 100), hc("QQ")), matrix_band_colour(0.5));
    EXPECT_EQ(centre_of(render_matrix_pixels(m, true, true, 100), hc("QQ")), matrix_band_colour(0.75));
    // An empty frequency map still wins over EVs.
    StrategyMatrices empty = testing::runout_matrices();
    empty.oop_bet = ClassMap{};
    // The runout fixture carries EVs, yet an empty oop_bet map still selects the frequency view,
    // so AA shows no value instead of its EV.
    EXPECT_EQ(centre_of(render_matrix_pixels(empty, false, false, 100), hc("AA")), kNoValue);
}

// With a pot of 0, a positive EV divides to +inf and lands in the top band, and a negative one
// lands in the bottom band. Only 0 / 0 gives NaN and the no-value fill.
TEST(MatrixImage, EvOverThePotAndAPotOfZero) {
    const StrategyMatrices m = testing::runout_matrices();
    const MatrixImage img = render_matrix_pixels(m, false, false, 100);
    EXPECT_EQ(centre_of(img, hc("AA")), (Rgba{0, 110, 0, 255}));    // 85.5 of 100
    EXPECT_EQ(centre_of(img, hc("KK")), (Rgba{100, 30, 30, 255}));  // negative
    const MatrixImage no_pot = render_matrix_pixels(m, false, false, 0);
    EXPECT_EQ(centre_of(no_pot, hc("AA")), (Rgba{0, 110, 0, 255}));
    EXPECT_EQ(centre_of(no_pot, hc("KK")), (Rgba{100, 30, 30, 255}));
    EXPECT_EQ(centre_of(no_pot, hc("AKs")), kNoValue);  // 0 / 0
    EXPECT_EQ(centre_of(render_matrix_pixels(m, true, false, 100), hc("JJ")), kNoValue);
}

// Matching ignores case. A name with no dot, or with nothing after the dot, has no format.
TEST(MatrixImage, FormatByExtensionInAnyCase) {
    EXPECT_EQ(image_format_of("a/b.png"), ImageFormat::Png);
    EXPECT_EQ(image_format_of("b.PnG"), ImageFormat::Png);
    EXPECT_EQ(image_format_of("b.BMP"), ImageFormat::Bmp);
    EXPECT_FALSE(image_format_of("b.jpg"));
    EXPECT_FALSE(image_format_of("png"));
    EXPECT_FALSE(image_format_of("b."));
}

TEST(MatrixImage, BmpFileHeaderAndBottomUpRows) {
    const MatrixImage img = render_matrix_pixels(testing::river_matrices(), false, false, 100);
    const std::string bmp = encode_bmp(img);
    ASSERT_EQ(bmp.size(), 54u + 738048u);
    EXPECT_EQ(bmp.substr(0, 2), "BM");
    // Reads four bytes little-endian, the byte order of the BMP header fields.
    auto u32 = [&](std::size_t at) {
        return static_cast<std::uint32_t>(static_cast<unsigned char>(bmp[at])) |
               static_cast<std::uint32_t>(static_cast<unsigned char>(bmp[at + 1])) << 8 |
               static_cast<std::uint32_t>(static_cast<unsigned char>(bmp[at + 2])) << 16 |
               static_cast<std::uint32_t>(static_cast<unsigned char>(bmp[at + 3])) << 24;
    };
    // Offset 2 holds the file size, 10 the pixel data offset, 18 and 22 the width and height, and
    // 28 the bits per pixel.
    EXPECT_EQ(u32(2), bmp.size());
    EXPECT_EQ(u32(10), 54u);
    EXPECT_EQ(u32(18), 496u);
    EXPECT_EQ(u32(22), 496u);
    EXPECT_EQ(bmp[28], 24);
    // Pixel (30,30) sits in the last stored row but 30, as B G R.
    const std::size_t at = 54 + (495 - 30) * 1488 + 30 * 3;
    EXPECT_EQ(static_cast<unsigned char>(bmp[at]), 60);
    EXPECT_EQ(static_cast<unsigned char>(bmp[at + 1]), 200);
    EXPECT_EQ(static_cast<unsigned char>(bmp[at + 2]), 220);

    ScratchDir dir;
    ASSERT_TRUE(write_bmp(dir.path() / "m.bmp", img));
    EXPECT_EQ(std::filesystem::file_size(dir.path() / "m.bmp"), bmp.size());
    // Writing into a directory that does not exist fails, and error() carries the system message
    // text.
    const auto missing = write_bmp(dir.path() / "absent" / "m.bmp", img);
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error(), "No such file or directory");
}

}  // namespace
}  // namespace kestavo
