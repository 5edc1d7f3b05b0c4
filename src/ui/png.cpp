/*
 * Encodes an 8-bit RGB image to PNG bytes in memory with libpng, then hands them to
 * write_file_replacing. libpng errors reach on_png_error, which stores the message in the shared
 * EncodeState and longjmps back to encode's setjmp. The write callback appends to the same state's
 * byte string. write_png_rgb checks the image size first and tags each failing stage with its
 * error kind.
 */
#include "ui/png.h"

#include <png.h>

#include <csetjmp>
#include <string_view>

#include <fmt/format.h>

#include "core/file.h"

namespace kestavo {

namespace {

// Given to libpng as both the error pointer and the io pointer: the encoded bytes and the last
// error message.
struct EncodeState {
    std::string bytes;
    std::string message;
};

void on_png_error(png_structp png, png_const_charp message) {
    auto* state = static_cast<EncodeState*>(png_get_error_ptr(png));
    if (state) state->message = message ? message : "libpng";
    // png_longjmp does not return; control resumes at encode's setjmp with a nonzero value.
    png_longjmp(png, 1);
}

// Warnings are ignored, so they neither print nor stop the encoding.
void on_png_warning(png_structp, png_const_charp) {}

void on_png_write(png_structp png, png_bytep data, png_size_t length) {
    auto* state = static_cast<EncodeState*>(png_get_io_ptr(png));
    state->bytes.append(reinterpret_cast<const char*>(data), length);
}

void on_png_flush(png_structp) {}

// Encodes into memory: the file is then written whole by the one writer that
// replaces files safely. Kept free of C++ objects with destructors between
// setjmp and the calls that may longjmp.
bool encode(std::uint32_t width, std::uint32_t height, const std::uint8_t* rgb, EncodeState& state) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &state, on_png_error, on_png_warning);
    if (!png) {
        state.message = "png_create_write_struct";
        return false;
    }
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        state.message = "png_create_info_struct";
        return false;
    }
    // Nonzero only after an error longjmp; both structs are freed there, and state.message already
    // holds libpng's text.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, &state, on_png_write, on_png_flush);
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // Rows are tightly packed at 3 bytes per pixel; e.g. width 496 gives 1488 bytes per row.
    const std::size_t stride = static_cast<std::size_t>(width) * 3;
    for (std::uint32_t y = 0; y < height; ++y) {
        png_write_row(png, const_cast<png_bytep>(rgb + stride * y));
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

std::string debug_string(const PngWriteError& e) {
    // This default covers any kind value outside the switch's cases.
    const char* kind = "Encode";
    switch (e.kind) {
        case PngWriteError::Kind::BadImage: kind = "BadImage"; break;
        case PngWriteError::Kind::Encode: kind = "Encode"; break;
        case PngWriteError::Kind::Write: kind = "Write"; break;
    }
    return fmt::format("{}({})", kind, e.detail);
}

std::expected<void, PngWriteError> write_png_rgb(const std::filesystem::path& path,
                                                 std::uint32_t width, std::uint32_t height,
                                                 std::span<const std::uint8_t> rgb) {
    using Kind = PngWriteError::Kind;
    // PNG dimensions are limited to 2^31 - 1; an empty image is not a PNG.
    constexpr std::uint32_t kMaxSide = 0x7fffffffu;
    // For example, 496 x 496 needs exactly 738048 bytes. The product is taken in 64 bits, so large
    // sides do not wrap.
    if (width == 0 || height == 0 || width > kMaxSide || height > kMaxSide ||
        rgb.size() != static_cast<std::uint64_t>(width) * height * 3) {
        return std::unexpected(PngWriteError{
            Kind::BadImage, fmt::format("{} x {} pixels, {} bytes", width, height, rgb.size())});
    }
    EncodeState state;
    if (!encode(width, height, rgb.data(), state)) return std::unexpected(PngWriteError{Kind::Encode, state.message});
    if (auto written = write_file_replacing(path, state.bytes); !written) {
        return std::unexpected(PngWriteError{Kind::Write, std::move(written.error())});
    }
    return {};
}

}  // namespace kestavo
