/*
 * Paints one player's strategy matrix into a fixed 496 × 496 RGB buffer and encodes it as BMP.
 * render_matrix_pixels sizes the buffer, then paints through Canvas in order: background, then the
 * 13 rank strips along the top and left, then each grid cell filled with its value band and
 * outlined in its kind's colour. Later fills overwrite earlier ones. encode_bmp reads the same
 * buffer back bottom row first.
 */
#include "app/matrix_image.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "core/fault.h"
#include "core/file.h"
#include "core/text.h"
#include "engine/class.h"

namespace kestavo {

namespace {

constexpr Rgba kBackground{18, 22, 28, 255};
constexpr Rgba kNoValue{40, 40, 48, 255};
// Cells start at 30 and repeat every 36 pixels with sides of 32, leaving 4-pixel gaps. The last
// column spans 462–493, inside the 496-pixel side.
constexpr std::uint32_t kStep = 36;       // cell pitch
constexpr std::uint32_t kCellOrigin = 30;
constexpr std::uint32_t kCellSide = 32;
// Strips start 6 past the cells so that a 20-wide strip sits centred on its 32-wide cell: 36–55
// within 30–61.
constexpr std::uint32_t kStripOrigin = 36;

struct Canvas {
    MatrixImage& img;
    void fill(std::uint32_t x0, std::uint32_t y0, std::uint32_t x1, std::uint32_t y1, Rgba c) {
        // Inclusive corners, always inside the image.
        KV_ASSERT(x1 < img.width && y1 < img.height, "dessin hors de l'image : ({}, {})", x1, y1);
        // Writes straight into img.rgb, which render_matrix_pixels sizes to width × height × 3
        // bytes before the first fill.
        for (std::uint32_t y = y0; y <= y1; ++y) {
            std::uint8_t* p = img.rgb.data() + (static_cast<std::size_t>(y) * img.width + x0) * 3;
            for (std::uint32_t x = x0; x <= x1; ++x, p += 3) {
                p[0] = c.r;
                p[1] = c.g;
                p[2] = c.b;
            }
        }
    }
};

Rgba kind_colour(HandClassKind kind) {
    switch (kind) {
        case HandClassKind::Pair: return Rgba{220, 200, 60, 255};
        case HandClassKind::Suited: return Rgba{60, 180, 220, 255};
        case HandClassKind::Offsuit: return Rgba{110, 110, 130, 255};
    }
    // Reached only for a value outside the three kinds.
    return kNoValue;
}

std::optional<double> lookup(const ClassMap& map, const HandClass& cls) {
    const auto it = map.find(cls);
    if (it == map.end()) return std::nullopt;
    return it->second;
}

// The frequency map decides alone when present, even empty; else the EV
// over the pot, clamped (NaN kept: a pot of 0 and an EV of 0 has no value).
std::optional<double> cell_value(const ClassMap* frequency, const ClassMap* ev, double pot, const HandClass& cls) {
    // An absent class in a present frequency map gives no value, even if the EV map has one.
    if (frequency) return lookup(*frequency, cls);
    if (!ev) return std::nullopt;
    const auto g = lookup(*ev, cls);
    if (!g || !std::isfinite(*g)) return std::nullopt;
    // 0 / 0 stays NaN through the comparisons below and is banded as no value. A positive EV over
    // a pot of 0 is infinite and clamps to 1.
    const double v = *g / pot;
    return v < 0.0 ? 0.0 : (v > 1.0 ? 1.0 : v);
}

void put_le16(std::string& out, std::uint16_t v) {
    out.push_back(static_cast<char>(v & 0xff));
    out.push_back(static_cast<char>(v >> 8));
}

void put_le32(std::string& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}

}  // namespace

Rgba MatrixImage::pixel(std::uint32_t x, std::uint32_t y) const {
    KV_ASSERT(x < width && y < height, "pixel hors de l'image : ({}, {})", x, y);
    // Same row-major layout that Canvas writes; alpha is always 255.
    const std::uint8_t* p = rgb.data() + (static_cast<std::size_t>(y) * width + x) * 3;
    return Rgba{p[0], p[1], p[2], 255};
}

Rgba matrix_band_colour(std::optional<double> value) {
    if (!value || !std::isfinite(*value)) return kNoValue;
    // Bands are tested from the top: 0.65 falls in the second, (40,150,40). Exactly 0, and
    // anything clamped up to 0, takes the last.
    const double v = std::clamp(*value, 0.0, 1.0);
    if (v >= 0.8) return Rgba{0, 110, 0, 255};
    if (v >= 0.6) return Rgba{40, 150, 40, 255};
    if (v >= 0.4) return Rgba{180, 160, 40, 255};
    if (v >= 0.2) return Rgba{200, 110, 30, 255};
    if (v > 0.0) return Rgba{150, 40, 40, 255};
    return Rgba{100, 30, 30, 255};
}

Rgba matrix_strip_colour(std::uint32_t i) {
    // The cast truncates rather than rounds: i = 6 gives t = 0.5 and (130, 100, 190), and i = 12
    // gives (170, 60, 160).
    const float t = static_cast<float>(i) / 12.0f;
    auto channel = [](float v) { return static_cast<std::uint8_t>(std::clamp(v, 0.0f, 255.0f)); };
    return Rgba{channel(90.0f + 80.0f * t), channel(140.0f - 80.0f * t), channel(220.0f - 60.0f * t), 255};
}

MatrixImage render_matrix_pixels(const StrategyMatrices& m, bool is_ip, bool ip_facing_bet, std::uint32_t pot) {
    MatrixImage img;
    img.width = kMatrixImageSide;
    img.height = kMatrixImageSide;
    img.rgb.resize(static_cast<std::size_t>(img.width) * img.height * 3);
    Canvas canvas{img};
    canvas.fill(0, 0, img.width - 1, img.height - 1, kBackground);

    for (std::uint32_t i = 0; i < kGridSize; ++i) {
        const Rgba c = matrix_strip_colour(i);
        const std::uint32_t a = kStripOrigin + kStep * i;
        canvas.fill(a, 6, a + 19, 21, c);  // column strip, 20 x 16
        canvas.fill(6, a, 21, a + 19, c);  // row strip, 16 x 20
    }

    auto ptr = [](const std::optional<ClassMap>& map) { return map ? &*map : nullptr; };
    const ClassMap* frequency =
        is_ip ? ptr(ip_facing_bet ? m.ip_call_vs_bet : m.ip_bet_after_check) : ptr(m.oop_bet);
    const ClassMap* ev = is_ip ? ptr(m.ip_ev) : ptr(m.oop_ev);
    const double pot_chips = static_cast<double>(pot);
    for (std::uint32_t r = 0; r < kGridSize; ++r) {
        for (std::uint32_t c = 0; c < kGridSize; ++c) {
            const HandClass cls = grid_class(r, c);
            const std::uint32_t x0 = kCellOrigin + kStep * c, y0 = kCellOrigin + kStep * r;
            const std::uint32_t x1 = x0 + kCellSide - 1, y1 = y0 + kCellSide - 1;
            // Filled first, then its four edges are overwritten by the outline, leaving a 30 × 30
            // interior in the band colour.
            canvas.fill(x0, y0, x1, y1, matrix_band_colour(cell_value(frequency, ev, pot_chips, cls)));
            const Rgba outline = kind_colour(cls.kind);
            canvas.fill(x0, y0, x1, y0, outline);
            canvas.fill(x0, y1, x1, y1, outline);
            canvas.fill(x0, y0, x0, y1, outline);
            canvas.fill(x1, y0, x1, y1, outline);
        }
    }
    return img;
}

std::optional<ImageFormat> image_format_of(const std::filesystem::path& path) {
    const std::string ext = path.extension().string();
    // The extension keeps its dot, so fewer than two characters means no extension or a bare dot.
    if (ext.size() < 2) return std::nullopt;
    std::string lower;
    // Lowercases ASCII letters only, so "chart.PNG" reads as png.
    for (char ch : std::string_view(ext).substr(1)) lower += (ch >= 'A' && ch <= 'Z') ? static_cast<char>(ch - 'A' + 'a') : ch;
    if (lower == "png") return ImageFormat::Png;
    if (lower == "bmp") return ImageFormat::Bmp;
    return std::nullopt;
}

std::string unsupported_image_text(const std::filesystem::path& path) {
    return fmt::format("Format d'image non pris en charge : « {} » (png ou bmp).",
                       utf8_sanitize(path.filename().string()));
}

std::string encode_bmp(const MatrixImage& image) {
    // Rows are padded to a multiple of 4 bytes: 496 × 3 = 1488 needs no padding, while a width of
    // 5 would take 15 + 1 = 16.
    const std::uint32_t row_bytes = (image.width * 3 + 3) / 4 * 4;
    const std::uint32_t pixel_bytes = row_bytes * image.height;
    constexpr std::uint32_t kHeaders = 14 + 40;
    std::string out;
    out.reserve(kHeaders + pixel_bytes);
    out += "BM";
    // For 496 × 496 this is 54 + 1488 × 496 = 738102 bytes.
    put_le32(out, kHeaders + pixel_bytes);
    put_le32(out, 0);
    put_le32(out, kHeaders);
    put_le32(out, 40);  // BITMAPINFOHEADER
    put_le32(out, image.width);
    put_le32(out, image.height);  // positive: rows bottom to top
    put_le16(out, 1);
    put_le16(out, 24);
    put_le32(out, 0);  // no compression
    put_le32(out, pixel_bytes);
    put_le32(out, 2835);  // 72 dpi
    put_le32(out, 2835);
    put_le32(out, 0);
    put_le32(out, 0);
    // Bottom row first, matching the positive height, with each pixel written as B, G, R.
    for (std::uint32_t y = image.height; y-- > 0;) {
        const std::uint8_t* p = image.rgb.data() + static_cast<std::size_t>(y) * image.width * 3;
        for (std::uint32_t x = 0; x < image.width; ++x, p += 3) {
            out.push_back(static_cast<char>(p[2]));
            out.push_back(static_cast<char>(p[1]));
            out.push_back(static_cast<char>(p[0]));
        }
        out.append(row_bytes - image.width * 3, '\0');
    }
    return out;
}

std::expected<void, std::string> write_bmp(const std::filesystem::path& path, const MatrixImage& image) {
    // The image is encoded whole in memory before anything is written.
    return write_file_replacing(path, encode_bmp(image));
}

}  // namespace kestavo
