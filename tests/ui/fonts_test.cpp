/*
 * Tests the font setup: choosing the first readable system font from a fixed list of candidates,
 * reading a whole file, and baking a regular and a bold font at each size into an ImGui atlas.
 * Each atlas test starts from a fresh ImGui context built around the fixture's own atlas. It calls
 * install_fonts first, and only then queries font() and its named shortcuts, which answer from
 * what that call registered. choose_system_font takes any callable from a path to optional bytes,
 * so the first test drives it with a reader over a list instead of the disk.
 */
#include "ui/fonts.h"

#include <gtest/gtest.h>

#include <imgui.h>

#include <cstdio>
#include <string>
#include <vector>

#include "core/text.h"
#include "ui/emoji.h"

namespace kestavo {
namespace {

TEST(SystemFont, TheFirstReadableCandidateIsRegisteredUnderItsName) {
    // Each row gives the files the reader can read, the name expected and the number of reads: the
    // chooser tries candidates in order and stops at the first success, so one read with all three
    // readable and three with none.
    const struct {
        std::vector<std::string> readable;
        const char* expected;  // nullptr: none
        int reads;             // files tried
    } cases[] = {
        {{"bahnschrift.ttf", "seguisb.ttf", "segoeui.ttf"}, "bahnschrift", 1},
        {{"seguisb.ttf", "segoeui.ttf"}, "segoe_ui_semibold", 2},
        {{"segoeui.ttf"}, "segoe_ui", 3},
        {{}, nullptr, 3},
    };
    for (const auto& c : cases) {
        int reads = 0;
        const auto chosen = choose_system_font([&](std::string_view path) -> std::optional<std::vector<std::uint8_t>> {
            ++reads;
            EXPECT_TRUE(path.starts_with("C:\\Windows\\Fonts\\")) << path;
            for (const auto& r : c.readable) {
                // The bytes returned are the file name itself, so a chosen font always carries
                // non-empty bytes.
                if (path.ends_with("\\" + r)) return std::vector<std::uint8_t>(r.begin(), r.end());
            }
            return std::nullopt;
        });
        EXPECT_EQ(reads, c.reads);
        if (!c.expected) {
            EXPECT_FALSE(chosen);
            continue;
        }
        ASSERT_TRUE(chosen);
        EXPECT_EQ(chosen->name, c.expected);
        EXPECT_FALSE(chosen->bytes.empty());
    }
}

// With the real reader on a host that lacks this folder, every candidate read fails and nothing is
// chosen.
TEST(SystemFont, TheWindowsFolderIsNotReadableHere) {
    EXPECT_FALSE(choose_system_font(read_whole_file));
}

TEST(SystemFont, ReadWholeFileReadsEveryByte) {
    const std::string path = ::testing::TempDir() + "kestavo_read_whole_file.bin";
    std::vector<std::uint8_t> bytes(200000);
    // Byte i holds i*7 cut to 8 bits (byte 37 holds 259 - 256 = 3), so neighbouring bytes differ
    // and a read off by one byte fails the comparison.
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 7);
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_TRUE(f);
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    EXPECT_EQ(read_whole_file(path), bytes);
    std::remove(path.c_str());
    // Once the file is gone the reader gives an empty optional, not empty bytes.
    EXPECT_FALSE(read_whole_file(path));
}

// Builds an atlas in a context of its own.
class AtlasTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The context uses the fixture's atlas, so install_fonts(atlas_) fills the atlas that
        // ImGui::GetIO().Fonts points to.
        context_ = ImGui::CreateContext(&atlas_);
        ImGui::SetCurrentContext(context_);
    }
    void TearDown() override { ImGui::DestroyContext(context_); }
    ImFontAtlas atlas_;
    ImGuiContext* context_ = nullptr;
};

TEST_F(AtlasTest, EveryBakedFontDrawsFrenchTextSymbolsAndEmoji) {
    const FontBuildReport report = install_fonts(atlas_, FontSetup{});
    EXPECT_TRUE(report.default_fonts_found);
    // One regular and one bold font per baked size, and every font receives each interface emoji.
    EXPECT_EQ(report.font_count, static_cast<int>(baked_text_sizes().size() * 2));
    EXPECT_EQ(report.emoji_glyphs, report.font_count * static_cast<int>(interface_emoji().size()));
    std::printf("atlas %d x %d, %d fonts, built in %.0f ms\n", report.atlas_width, report.atlas_height,
                report.font_count, report.milliseconds);

    std::u32string needed = utf8_decode("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"
                                        "àâäçéèêëîïôöùûüÿÀÂÄÇÉÈÊËÎÏÔÖÙÛÜ%.,;:!?'\"()[]{}+-*/=<>_$€");
    for (char32_t c : interface_symbols()) needed.push_back(c);
    for (float pt : baked_text_sizes()) {
        for (bool bold : {false, true}) {
            ImFont* f = font(pt, bold);
            ASSERT_NE(f, nullptr);
            EXPECT_NEAR(f->FontSize, pt, 0.26f);
            for (char32_t c : needed) {
                EXPECT_NE(f->FindGlyphNoFallback(static_cast<ImWchar>(c)), nullptr)
                    << "U+" << std::hex << static_cast<unsigned>(c) << " at " << pt << (bold ? " bold" : "");
            }
            for (char32_t e : interface_emoji()) {
                // emoji_stand_in must return a codepoint for every interface emoji, since its
                // optional is dereferenced.
                const ImFontGlyph* g = f->FindGlyphNoFallback(static_cast<ImWchar>(*emoji_stand_in(e)));
                ASSERT_NE(g, nullptr) << "U+" << std::hex << static_cast<unsigned>(e) << " at " << pt;
                // On the line like text: within the line's height, give or
                // take the overhang of a full-em glyph.
                EXPECT_GE(g->Y0, -0.2f * f->FontSize);
                // At 20 px, for example, the glyph box must lie between -4 and 24.
                EXPECT_LE(g->Y1, 1.2f * f->FontSize);
            }
            // Missing characters draw the replacement glyph, not a blank.
            ASSERT_NE(f->FallbackGlyph, nullptr);
            EXPECT_EQ(f->FallbackGlyph->Codepoint, 0xFFFDu);
        }
    }
}

TEST_F(AtlasTest, FontPicksTheBakedSizeAndWeight) {
    install_fonts(atlas_, FontSetup{});
    EXPECT_EQ(ImGui::GetIO().Fonts->Fonts[0], body_font());  // ImGui's default font
    EXPECT_NE(font(13.5f, false), font(13.5f, true));
    EXPECT_EQ(font(13.5f), body_font());
    EXPECT_EQ(font(13.5f, true), strong_font());
    EXPECT_FLOAT_EQ(heading_font()->FontSize, 22.0f);
    EXPECT_FLOAT_EQ(small_font()->FontSize, 11.5f);
    // The nearest baked size wins: 13.6 gives 13.5, the tie at 35 gives 36, and everything above
    // 36 gives 36.
    EXPECT_EQ(font(13.6f), font(13.5f));  // nearest
    EXPECT_EQ(font(35.0f), font(36.0f));  // ties go to the larger size
    EXPECT_EQ(font(200.0f), font(36.0f));
}

TEST_F(AtlasTest, AContentScaleBakesLargerPixels) {
    FontSetup setup;
    setup.content_scale = 2.0f;
    install_fonts(atlas_, setup);
    // With a content scale of 2 the 13.5 pt font bakes at 13.5 × 2 = 27 px.
    EXPECT_FLOAT_EQ(font(13.5f)->FontSize, 27.0f);
    EXPECT_FLOAT_EQ(font_content_scale(), 2.0f);
}

TEST_F(AtlasTest, ASystemFontComesFirstUnderItsNameWithTheDefaultsBehindIt) {
    FontSetup setup;
    // Any readable font file will do here; the registered name comes from SystemFont, not from the
    // bytes.
    auto mono = read_whole_file("/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf");
    ASSERT_TRUE(mono);
    setup.system_font = SystemFont{"bahnschrift", *mono};
    install_fonts(atlas_, setup);
    ImFont* f = body_font();
    EXPECT_STREQ(f->GetDebugName(), "bahnschrift");
    // Its own glyphs first (monospaced: 'i' as wide as 'W'), the defaults for what it lacks.
    EXPECT_FLOAT_EQ(f->FindGlyph('i')->AdvanceX, f->FindGlyph('W')->AdvanceX);
    EXPECT_NE(f->FindGlyphNoFallback(0x2699), nullptr);  // ⚙ from the symbol font
    EXPECT_NE(f->FindGlyphNoFallback(static_cast<ImWchar>(*emoji_stand_in(0x1F4C1))), nullptr);
}

TEST_F(AtlasTest, MissingFontFilesLeaveImGuisOwnFont) {
    FontSetup setup;
    setup.files = FontFiles{"/nonexistent/a.ttf", "/nonexistent/b.ttf", "/nonexistent/c.ttf", {}};
    const FontBuildReport report = install_fonts(atlas_, setup);
    EXPECT_FALSE(report.default_fonts_found);
    EXPECT_EQ(report.emoji_glyphs, 0);
    EXPECT_NE(body_font()->FindGlyphNoFallback('A'), nullptr);
}

}  // namespace
}  // namespace kestavo
