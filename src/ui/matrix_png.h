// The export's heat-map image files: one player's matrix painted into its
// 496 x 496 image and written as PNG (or BMP, by the file's extension).
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>

#include "app/strategy_matrices.h"

namespace kestavo {

// The format follows the extension in any letter case: "png" or "bmp";
// any other is refused. The file is written whole under a temporary name
// and renamed, so a failure leaves no half image. The error is the system's
// text for file errors, the encoder's otherwise.
std::expected<void, std::string> render_matrix_png(const std::filesystem::path& path, const StrategyMatrices& m,
                                                   bool is_ip, bool ip_facing_bet, std::uint32_t pot);

}  // namespace kestavo
