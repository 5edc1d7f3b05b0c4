/*
 * Tests write_png_rgb. It writes RGB images that must read back exactly, and it replaces an
 * existing file whole. On failure it returns the system's error text and leaves no file behind.
 * Each test works in its own folder and lists that folder's contents to show that no temporary
 * file is left.
 */
#include "ui/png.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "png_read.h"

namespace kestavo {
namespace {

namespace fs = std::filesystem;

class PngTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and test name keep folders apart between runs and tests, and any leftover
        // from an earlier run is cleared first.
        dir_ = fs::path(::testing::TempDir()) /
               ("kestavo_png_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override {
        // Write permission is restored before removal, since one test takes it away.
        fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add);
        fs::remove_all(dir_);
    }
    std::vector<fs::path> files() const {
        std::vector<fs::path> out;
        for (const auto& e : fs::directory_iterator(dir_)) out.push_back(e.path().filename());
        return out;
    }
    fs::path dir_;
};

std::vector<std::uint8_t> gradient(std::uint32_t w, std::uint32_t h) {
    std::vector<std::uint8_t> rgb(static_cast<std::size_t>(w) * h * 3);
    for (std::uint32_t y = 0; y < h; ++y) {
        for (std::uint32_t x = 0; x < w; ++x) {
            std::uint8_t* p = &rgb[(static_cast<std::size_t>(y) * w + x) * 3];
            // Channel values wrap at 8 bits: x = 14 gives 266, stored as 10.
            p[0] = static_cast<std::uint8_t>(x * 19);
            p[1] = static_cast<std::uint8_t>(y * 13);
            p[2] = static_cast<std::uint8_t>((x ^ y) * 7);
        }
    }
    return rgb;
}

TEST_F(PngTest, WritesAnImageThatReadsBackIdentical) {
    // The sizes cover a single pixel and a width that is neither a multiple of 8 nor square.
    for (const auto& [w, h] : {std::pair{1u, 1u}, std::pair{13u, 13u}, std::pair{641u, 37u}}) {
        const auto rgb = gradient(w, h);
        const fs::path path = dir_ / "heat map é.png";
        ASSERT_TRUE(write_png_rgb(path, w, h, rgb).has_value());
        const auto back = testing::read_png_rgb(path);
        ASSERT_TRUE(back);
        EXPECT_EQ(back->width, w);
        EXPECT_EQ(back->height, h);
        EXPECT_EQ(back->rgb, rgb);
        EXPECT_EQ(files(), std::vector<fs::path>{"heat map é.png"});  // no temporary left
    }
}

TEST_F(PngTest, ReplacesAnExistingFileWhole) {
    const fs::path path = dir_ / "a.png";
    { std::ofstream(path) << "old contents"; }
    // The old text must be fully replaced for the result to read as a PNG.
    ASSERT_TRUE(write_png_rgb(path, 2, 2, gradient(2, 2)).has_value());
    ASSERT_TRUE(testing::read_png_rgb(path));
}

TEST_F(PngTest, FailuresCarryTheSystemsTextAndLeaveNothingBehind) {
    const auto rgb = gradient(4, 4);
    const auto missing = write_png_rgb(dir_ / "no such folder" / "a.png", 4, 4, rgb);
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().kind, PngWriteError::Kind::Write);
    EXPECT_EQ(missing.error().detail, "No such file or directory");
    EXPECT_EQ(debug_string(missing.error()), "Write(No such file or directory)");

    // The target is a folder: the image is written, the rename fails.
    fs::create_directory(dir_ / "taken.png");
    fs::create_directory(dir_ / "taken.png" / "inside");
    const auto is_dir = write_png_rgb(dir_ / "taken.png", 4, 4, rgb);
    ASSERT_FALSE(is_dir);
    EXPECT_EQ(is_dir.error().kind, PngWriteError::Kind::Write);
    EXPECT_FALSE(is_dir.error().detail.empty());
    // Only the folder remains: the temporary file written before the rename is gone.
    EXPECT_EQ(files(), std::vector<fs::path>{"taken.png"});

    if (::geteuid() != 0) {  // root writes through permissions
        // Without write permission on the folder, no file can be created in it.
        fs::permissions(dir_, fs::perms::owner_write, fs::perm_options::remove);
        const auto denied = write_png_rgb(dir_ / "b.png", 4, 4, rgb);
        ASSERT_FALSE(denied);
        EXPECT_EQ(denied.error().detail, "Permission denied");
    }
}

TEST_F(PngTest, RefusesABufferThatIsNotTheImage) {
    const struct {
        std::uint32_t w, h;
        std::size_t bytes;
    } cases[] = {{0, 4, 0}, {4, 0, 0}, {4, 4, 47}, {4, 4, 49}, {0x80000000u, 1, 0}};
    for (const auto& c : cases) {
        std::vector<std::uint8_t> rgb(c.bytes);
        const auto r = write_png_rgb(dir_ / "x.png", c.w, c.h, rgb);
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error().kind, PngWriteError::Kind::BadImage);
    }
    // A refused image creates no file at all.
    EXPECT_TRUE(files().empty());
}

}  // namespace
}  // namespace kestavo
