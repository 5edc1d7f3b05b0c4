#include "ui/emoji.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>

#include "core/text.h"
#include "ui/fonts.h"

namespace kestavo {
namespace {

TEST(Emoji, EveryInterfaceEmojiHasItsOwnStandInInThePrivateUseArea) {
    std::set<char32_t> seen;
    for (char32_t e : interface_emoji()) {
        const auto s = emoji_stand_in(e);
        ASSERT_TRUE(s) << std::hex << static_cast<unsigned>(e);
        EXPECT_GE(*s, 0xE000u);
        EXPECT_LE(*s, 0xF8FFu);
        EXPECT_TRUE(seen.insert(*s).second);
    }
    EXPECT_EQ(seen.size(), 32u);
    EXPECT_FALSE(emoji_stand_in(U'A'));
    EXPECT_FALSE(emoji_stand_in(0x1F600));  // 😀 is not used by the interface
}

TEST(Emoji, TextForDrawingRewritesOnlyWhatImGuiCannotDraw) {
    const auto stand_in = [](char32_t e) {
        std::string s;
        utf8_append(s, *emoji_stand_in(e));
        return s;
    };
    const struct {
        std::string in;
        std::string out;
    } cases[] = {
        {"", ""},
        {"Réglages", "Réglages"},
        {"⚙  Réglages — Œuvre « test » ♠", "⚙  Réglages — Œuvre « test » ♠"},
        {"💾  Sauver", stand_in(0x1F4BE) + "  Sauver"},
        {"📁 📂🪨", stand_in(0x1F4C1) + " " + stand_in(0x1F4C2) + stand_in(0x1FAA8)},
        {"⚠\xEF\xB8\x8F attention", "⚠ attention"},        // U+FE0F removed
        {"a\xE2\x80\x8D" "b\xEF\xBB\xBF", "ab"},               // ZWJ and BOM removed
        {"😀", "😀"},                                          // unknown: ImGui's fallback glyph
        {"bad \xFF byte", "bad \xEF\xBF\xBD byte"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(for_drawing(c.in), c.out) << debug_text(c.in);
        // Where draws_unchanged holds, the rewrite must give back the very same bytes, as with
        // "Réglages".
        if (draws_unchanged(c.in)) {
            EXPECT_EQ(c.in, c.out) << debug_text(c.in);
        }
        // ui_text must give for_drawing's bytes behind a NUL-terminated pointer.
        EXPECT_STREQ(ui_text(c.in), c.out.c_str()) << debug_text(c.in);
    }
}

TEST(Emoji, UiTextPointersStayValidUntilTheNextFrame) {
    begin_ui_text_frame();
    std::vector<const char*> texts;
    std::vector<std::string> expected;
    for (int i = 0; i < 5000; ++i) {  // more than one arena block
        std::string s = "🎲 ligne " + std::to_string(i);
        texts.push_back(ui_text(s));
        expected.push_back(for_drawing(s));
    }
    // "Réglages" is 9 bytes in UTF-8 (é takes two), so the view ends before "!" and ui_text must
    // terminate it itself.
    const std::string_view not_terminated = std::string_view("Réglages!").substr(0, 9);
    const char* t = ui_text(not_terminated);
    EXPECT_STREQ(t, "Réglages");
    // Checked only after all 5000 calls, so a pointer lost when the arena grows shows up here.
    for (std::size_t i = 0; i < texts.size(); ++i) ASSERT_STREQ(texts[i], expected[i].c_str());
    begin_ui_text_frame();
}

TEST(Emoji, EveryInterfaceEmojiRasterisesAtEveryBakedSize) {
    EmojiRasterizer r(default_emoji_font_paths());
    for (char32_t e : interface_emoji()) {
        for (float pt : baked_text_sizes()) {
            const auto g = r.rasterize(e, pt);
            ASSERT_TRUE(g) << std::hex << static_cast<unsigned>(e) << " at " << pt;
            EXPECT_GT(g->width, 0);
            // At 13.5 pt the cap is static_cast<int>(16.875) + 2 = 18 pixels.
            EXPECT_LE(g->height, static_cast<int>(pt * 1.25f) + 2) << std::hex << static_cast<unsigned>(e);
            EXPECT_GE(g->advance, static_cast<float>(g->left + g->width));
            // Ink worth a twentieth of the glyph's box at least, in full pixels.
            double ink = 0;
            // Each coverage byte counts as a fraction of a full pixel; at 13.5 pt the threshold is
            // 0.05 × 182.25, about 9.1 pixels.
            for (std::uint8_t c : g->coverage) ink += c / 255.0;
            EXPECT_GT(ink, 0.05 * pt * pt) << std::hex << static_cast<unsigned>(e) << " at " << pt;
        }
    }
    EXPECT_FALSE(r.rasterize(U'\U000E0001', 13.5f));  // no font has a glyph for a tag character
}

TEST(Emoji, MissingFontsGiveNoGlyphInsteadOfFailing) {
    const std::string none[] = {"/nonexistent/font.ttf"};
    // The only font path does not exist.
    EmojiRasterizer r(none);
    EXPECT_FALSE(r.rasterize(0x1F4BE, 13.5f));
}

}  // namespace
}  // namespace kestavo
