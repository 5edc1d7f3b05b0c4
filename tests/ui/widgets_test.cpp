#include "ui/widgets.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <map>
#include <string>
#include <utility>

#include <fmt/format.h>

#include "harness.h"
#include "ui/fonts.h"

namespace kestavo::testing {
namespace {

// Every glyph drawn in the last frame, in drawing order, read back from the
// quads' texture coordinates (blanks draw no quad).
std::u32string drawn_glyphs() {
    std::map<std::pair<float, float>, const ImFontGlyph*> by_uv;
    for (const ImFont* f : ImGui::GetIO().Fonts->Fonts) {
        for (const ImFontGlyph& g : f->Glyphs) {
            if (g.Visible) by_uv.emplace(std::pair{g.U0, g.V0}, &g);
        }
    }
    std::u32string out;
    const ImDrawData* data = ImGui::GetDrawData();
    if (!data || !data->Valid) return out;
    for (int l = 0; l < data->CmdListsCount; ++l) {
        const auto& vtx = data->CmdLists[l]->VtxBuffer;
        for (int i = 0; i + 3 < vtx.Size;) {
            const auto it = by_uv.find(std::pair{vtx[i].uv.x, vtx[i].uv.y});
            if (it == by_uv.end() || vtx[i + 2].uv.x != it->second->U1 || vtx[i + 2].uv.y != it->second->V1) {
                ++i;
                continue;
            }
            out.push_back(static_cast<char32_t>(it->second->Codepoint));
            i += 4;
        }
    }
    return out;
}

// Each piece repeated its number of times, one after the other.
std::string text_of(std::initializer_list<std::pair<std::string_view, std::size_t>> pieces) {
    std::string out;
    for (const auto& [s, n] : pieces) {
        for (std::size_t i = 0; i < n; ++i) out += s;
    }
    return out;
}

// A wrapped text longer than one piece is cut between whole characters: a
// character of two or three bytes that straddles the piece's length in bytes
// is drawn as itself, never as two broken halves (each a replacement glyph).
TEST(LongText, AWrappedTextIsCutBetweenWholeCharacters) {
    struct Case {
        std::string text;
        std::u32string glyphs;
    };
    const Case cases[] = {
        // 4,201 characters in 8,401 bytes: byte 4,096 is the second half of
        // an "é".
        {text_of({{"a", 1}, {"é", 4200}}), U"a" + std::u32string(4200, U'é')},
        // 4,200 characters in 12,600 bytes: byte 4,096 is inside a "♠".
        {text_of({{"♠", 4200}}), std::u32string(4200, U'♠')},
        // The 4,096th character is an "é" whose second byte is the 4,097th:
        // the cut falls between it and the "♠".
        {text_of({{"x", 4095}, {"é♠", 1}, {"é", 2000}}), std::u32string(4095, U'x') + U"é♠" + std::u32string(2000, U'é')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.size());
        HeadlessUi ui{ImVec2(1600, 1200)};
        ui.set_body([&](FrameContext&) {
            ImGui::SetNextWindowPos(ImVec2(0, 0));
            ImGui::SetNextWindowSize(ImVec2(1600, 1200));
            ImGui::Begin("##long", nullptr, ImGuiWindowFlags_NoDecoration);
            text_wrapped(c.text, kBodyPt, Rgba{230, 230, 230, 255});
            ImGui::End();
        });
        ui.frame();
        const std::u32string drawn = drawn_glyphs();
        EXPECT_EQ(drawn.size(), c.glyphs.size());
        EXPECT_EQ(drawn.find(U'\uFFFD'), std::u32string::npos);
        EXPECT_TRUE(drawn == c.glyphs) << "first difference at glyph "
                                       << std::mismatch(drawn.begin(), drawn.end(), c.glyphs.begin(), c.glyphs.end())
                                                  .first -
                                              drawn.begin();
    }
}

// A text with no blank (a folder's path) wrapped in a child without padding,
// as the help's pages and the scenario library's list are: the clip is at the
// text's very edges. The child is as wide as the text up to `last`, so a wrap
// by advances alone would end a line on `last` and start the next on `first`:
// glyphs whose ink passes their advance (at a line's end) or starts before
// their pen (at a line's start). Every glyph still reads whole.
TEST(WrappedText, EveryGlyphIsDrawnWholeWhereverALineIsCut) {
    struct Case {
        const char* what;
        float pt;
        std::string_view last, first;
        bool bold = false;
    };
    const Case cases[] = {
        {"help text, a line ending on t", 13.0f, "t", "a"},
        {"help text, a line ending on k", 13.0f, "k", "a"},
        {"help text, a line starting on T", 13.0f, "a", "T"},
        {"help text, a line starting on j", 13.0f, "a", "j"},
        {"body text, both at one cut", kBodyPt, "L", "J"},
        {"small text", kSmallPt, "r", "j"},
        {"bold text", 14.0f, "k", "Y", true},
    };
    HeadlessUi ui;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ImFont& f = *font(c.pt, c.bold);
        const ImFontGlyph* last = f.FindGlyphNoFallback(static_cast<ImWchar>(c.last[0]));
        const ImFontGlyph* first = f.FindGlyphNoFallback(static_cast<ImWchar>(c.first[0]));
        ASSERT_TRUE(last && first);
        // What the row is about: ink past the advance, or before the pen.
        ASSERT_TRUE(last->X1 > last->AdvanceX || first->X0 < 0);
        const std::string line = fmt::format("/home/{}{}", std::string(12, 'o'), c.last);
        const std::string path = fmt::format("{}{}/torvanel/scenarios/", line, c.first);
        const float width = text_size(line, c.pt, c.bold).x;
        ui.set_body([&](FrameContext&) {
            ImGui::SetNextWindowPos(ImVec2(40, 40));
            ImGui::SetNextWindowSize(ImVec2(600, 400));
            ImGui::Begin("##page", nullptr, ImGuiWindowFlags_NoDecoration);
            ImGui::BeginChild("##text", ImVec2(width, 300), false);
            text_wrapped(path, c.pt, Rgba{230, 230, 230, 255}, 0.0f, c.bold);
            ImGui::EndChild();
            ImGui::End();
        });
        ui.frame();
        ui.frame();
        ASSERT_TRUE(find_drawn_wrapped_text(path));
        EXPECT_TRUE(find_whole_wrapped_text(path));
    }
}

}  // namespace
}  // namespace kestavo::testing
