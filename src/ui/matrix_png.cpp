/*
 * Checks the extension before painting, so an unsupported format is refused with no work done;
 * then paints the matrix and writes BMP or PNG.
 */
#include "ui/matrix_png.h"

#include "app/matrix_image.h"
#include "ui/png.h"

namespace kestavo {

std::expected<void, std::string> render_matrix_png(const std::filesystem::path& path, const StrategyMatrices& m,
                                                   bool is_ip, bool ip_facing_bet, std::uint32_t pot) {
    const std::optional<ImageFormat> format = image_format_of(path);
    if (!format) return std::unexpected(unsupported_image_text(path));
    const MatrixImage image = render_matrix_pixels(m, is_ip, ip_facing_bet, pot);
    if (*format == ImageFormat::Bmp) return write_bmp(path, image);
    // The PNG writer's error kind is dropped; only its detail text is returned.
    if (auto written = write_png_rgb(path, image.width, image.height, image.rgb); !written) {
        return std::unexpected(written.error().detail);
    }
    return {};
}

}  // namespace kestavo
