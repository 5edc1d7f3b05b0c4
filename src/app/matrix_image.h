// The exported heat map of one player's matrix: a 496 x 496 image with no
// text, ranks marked by coloured strips along the top and left, each cell
// filled with one of six value bands and outlined in its class kind's colour.
// Pixels only; the image files are written by the drawing layer (PNG) or
// here (BMP).
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/status_line.h"
#include "app/strategy_matrices.h"

namespace kestavo {

inline constexpr std::uint32_t kMatrixImageSide = 496;

struct MatrixImage {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint8_t> rgb;  // rows top to bottom, R G B per pixel
    Rgba pixel(std::uint32_t x, std::uint32_t y) const;
};

// OOP: the root bet frequency (whatever node the screen shows), else the EV
// per class. IP: the call frequency facing a bet when `ip_facing_bet`, else
// the bet frequency after a check; else the EV. EVs are scaled by the pot.
MatrixImage render_matrix_pixels(const StrategyMatrices& m, bool is_ip, bool ip_facing_bet, std::uint32_t pot);

// A value's band: none or not finite (40,40,48); from 0.8 on (0,110,0) down
// to (100,30,30) at 0 and below.
Rgba matrix_band_colour(std::optional<double> value);
// The strip colour of rank index i (0 = A ... 12 = 2).
Rgba matrix_strip_colour(std::uint32_t i);

enum class ImageFormat : std::uint8_t { Png, Bmp };
// By the path's extension in any letter case; none for any other.
std::optional<ImageFormat> image_format_of(const std::filesystem::path& path);
// "Format d'image non pris en charge : « … » (png ou bmp)."
std::string unsupported_image_text(const std::filesystem::path& path);

// A 24-bit uncompressed BMP file of the image.
std::string encode_bmp(const MatrixImage& image);
// Written whole through a temporary file; the error is the system's text.
std::expected<void, std::string> write_bmp(const std::filesystem::path& path, const MatrixImage& image);

}  // namespace kestavo
