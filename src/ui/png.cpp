#include "ui/png.h"

#include <png.h>

#include <atomic>
#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <system_error>
#include <unistd.h>

#include <fmt/format.h>

namespace kestavo {

namespace {

std::string os_error_text(int err) { return std::system_category().message(err); }

struct EncodeState {
    std::string message;
};

void on_png_error(png_structp png, png_const_charp message) {
    auto* state = static_cast<EncodeState*>(png_get_error_ptr(png));
    if (state) state->message = message ? message : "libpng";
    png_longjmp(png, 1);
}

void on_png_warning(png_structp, png_const_charp) {}

std::filesystem::path temporary_sibling(const std::filesystem::path& path) {
    static std::atomic<unsigned> counter{0};
    std::filesystem::path tmp = path;
    tmp += fmt::format(".tmp-{}-{}", static_cast<long>(::getpid()), counter.fetch_add(1));
    return tmp;
}

// Encodes into an open file. Kept free of C++ objects with destructors
// between setjmp and the calls that may longjmp.
bool encode(std::FILE* file, std::uint32_t width, std::uint32_t height, const std::uint8_t* rgb,
            EncodeState& state) {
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
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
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
    const char* kind = "Encode";
    switch (e.kind) {
        case PngWriteError::Kind::BadImage: kind = "BadImage"; break;
        case PngWriteError::Kind::Create: kind = "Create"; break;
        case PngWriteError::Kind::Encode: kind = "Encode"; break;
        case PngWriteError::Kind::Write: kind = "Write"; break;
        case PngWriteError::Kind::Rename: kind = "Rename"; break;
    }
    return fmt::format("{}({})", kind, e.detail);
}

std::expected<void, PngWriteError> write_png_rgb(const std::filesystem::path& path,
                                                 std::uint32_t width, std::uint32_t height,
                                                 std::span<const std::uint8_t> rgb) {
    using Kind = PngWriteError::Kind;
    // PNG dimensions are limited to 2^31 - 1; an empty image is not a PNG.
    constexpr std::uint32_t kMaxSide = 0x7fffffffu;
    if (width == 0 || height == 0 || width > kMaxSide || height > kMaxSide ||
        rgb.size() != static_cast<std::uint64_t>(width) * height * 3) {
        return std::unexpected(PngWriteError{
            Kind::BadImage, fmt::format("{} x {} pixels, {} bytes", width, height, rgb.size())});
    }
    const std::filesystem::path tmp = temporary_sibling(path);
    std::FILE* file = std::fopen(tmp.c_str(), "wb");
    if (!file) return std::unexpected(PngWriteError{Kind::Create, os_error_text(errno)});

    EncodeState state;
    errno = 0;
    const bool encoded = encode(file, width, height, rgb.data(), state);
    const int write_errno = errno;
    const bool flushed = encoded && std::fflush(file) == 0 && ::fsync(::fileno(file)) == 0;
    const int flush_errno = errno;
    const bool closed = std::fclose(file) == 0;
    const int close_errno = errno;
    std::error_code ignored;
    if (!encoded) {
        std::filesystem::remove(tmp, ignored);
        // libpng reports a failed fwrite as its own error; the system's text says more.
        if (write_errno != 0) return std::unexpected(PngWriteError{Kind::Write, os_error_text(write_errno)});
        return std::unexpected(PngWriteError{Kind::Encode, state.message});
    }
    if (!flushed || !closed) {
        std::filesystem::remove(tmp, ignored);
        return std::unexpected(PngWriteError{Kind::Write, os_error_text(!flushed ? flush_errno : close_errno)});
    }
    if (std::rename(tmp.c_str(), path.c_str()) != 0) {
        const int err = errno;
        std::filesystem::remove(tmp, ignored);
        return std::unexpected(PngWriteError{Kind::Rename, os_error_text(err)});
    }
    return {};
}

}  // namespace kestavo
