#include "ui/emoji.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "core/text.h"

namespace kestavo {

namespace {

// Collected from every text the interface shows (status markers, window
// titles, buttons, headings, scenario names and categories, help pages).
// Ascending, so that look-up is a binary search and stand-ins are stable.
constexpr std::array<char32_t, 32> kInterfaceEmoji = {
    0x1F0CF,  // 🃏
    0x1F30A,  // 🌊
    0x1F393,  // 🎓
    0x1F3A8,  // 🎨
    0x1F3AF,  // 🎯
    0x1F3B2,  // 🎲
    0x1F3C6,  // 🏆
    0x1F41F,  // 🐟
    0x1F464,  // 👤
    0x1F465,  // 👥
    0x1F479,  // 👹
    0x1F4A1,  // 💡
    0x1F4A5,  // 💥
    0x1F4BE,  // 💾
    0x1F4C1,  // 📁
    0x1F4C2,  // 📂
    0x1F4C8,  // 📈
    0x1F4CA,  // 📊
    0x1F4DA,  // 📚
    0x1F4DC,  // 📜
    0x1F4DD,  // 📝
    0x1F4E6,  // 📦
    0x1F4F7,  // 📷
    0x1F50E,  // 🔎
    0x1F512,  // 🔒
    0x1F513,  // 🔓
    0x1F52B,  // 🔫
    0x1F558,  // 🕘
    0x1F5D1,  // 🗑
    0x1F7E2,  // 🟢
    0x1F9EE,  // 🧮
    0x1FAA8,  // 🪨
};
static_assert(std::is_sorted(kInterfaceEmoji.begin(), kInterfaceEmoji.end()));
static_assert(kEmojiStandInBase + kInterfaceEmoji.size() <= 0xF8FF, "stand-ins stay in the Private Use Area");

// Text handed to ImGui lives until the next frame starts. Blocks are kept
// from frame to frame, so a steady interface allocates nothing.
class FrameTextArena {
public:
    char* allocate(std::size_t n) {
        while (current_ < blocks_.size()) {
            Block& b = blocks_[current_];
            if (b.capacity - b.used >= n) {
                char* p = b.data.get() + b.used;
                b.used += n;
                return p;
            }
            ++current_;
        }
        const std::size_t capacity = std::max<std::size_t>(n, kBlockSize);
        blocks_.push_back(Block{std::make_unique<char[]>(capacity), capacity, n});
        current_ = blocks_.size() - 1;
        return blocks_.back().data.get();
    }
    void reset() {
        for (Block& b : blocks_) b.used = 0;
        current_ = 0;
    }

private:
    static constexpr std::size_t kBlockSize = 64 * 1024;
    struct Block {
        std::unique_ptr<char[]> data;
        std::size_t capacity = 0;
        std::size_t used = 0;
    };
    std::vector<Block> blocks_;
    std::size_t current_ = 0;
};

FrameTextArena& frame_arena() {
    static FrameTextArena arena;
    return arena;
}

// Scratch for rewriting one text; reused so that rewriting allocates only
// while texts keep growing.
std::string& scratch() {
    static std::string s;
    return s;
}

}  // namespace

std::span<const char32_t> interface_emoji() { return kInterfaceEmoji; }

std::optional<char32_t> emoji_stand_in(char32_t ch) {
    const auto it = std::lower_bound(kInterfaceEmoji.begin(), kInterfaceEmoji.end(), ch);
    if (it == kInterfaceEmoji.end() || *it != ch) return std::nullopt;
    return kEmojiStandInBase + static_cast<char32_t>(it - kInterfaceEmoji.begin());
}

bool is_invisible_modifier(char32_t ch) {
    return (ch >= 0xFE00 && ch <= 0xFE0F)      // variation selectors
           || (ch >= 0x200B && ch <= 0x200D)   // zero-width space, non-joiner, joiner
           || ch == 0x2060                     // word joiner
           || ch == 0xFEFF                     // byte order mark
           || (ch >= 0x1F3FB && ch <= 0x1F3FF) // skin tones
           || (ch >= 0xE0100 && ch <= 0xE01EF);  // variation selectors supplement
}

bool draws_unchanged(std::string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto b = static_cast<unsigned char>(text[i]);
        if (b < 0xE2) continue;
        // Lead bytes of the sequences that may need rewriting: any 4-byte
        // sequence, U+2xxx (E2: zero-width and word joiners) and U+Fxxx (EF:
        // variation selectors, byte order mark). Anything else invalid too.
        if (b >= 0xF0 || b == 0xE2 || b == 0xEF) {
            const DecodedChar d = utf8_decode_at(text, i);
            if (d.ch == kReplacementChar || d.ch > 0xFFFF || is_invisible_modifier(d.ch)) return false;
            i += d.size - 1;
        }
    }
    return is_valid_utf8(text);
}

void append_for_drawing(std::string_view text, std::string& out) {
    std::size_t i = 0;
    while (i < text.size()) {
        const auto b = static_cast<unsigned char>(text[i]);
        if (b < 0x80) {
            out.push_back(static_cast<char>(b));
            ++i;
            continue;
        }
        const DecodedChar d = utf8_decode_at(text, i);
        i += d.size;
        if (is_invisible_modifier(d.ch)) continue;
        if (d.ch > 0xFFFF) {
            if (const auto stand_in = emoji_stand_in(d.ch)) {
                utf8_append(out, *stand_in);
                continue;
            }
        }
        utf8_append(out, d.ch);
    }
}

std::string for_drawing(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    append_for_drawing(text, out);
    return out;
}

const char* ui_text(std::string_view text) {
    std::string_view drawn = text;
    if (!draws_unchanged(text)) {
        std::string& s = scratch();
        s.clear();
        append_for_drawing(text, s);
        drawn = s;
    }
    char* p = frame_arena().allocate(drawn.size() + 1);
    std::copy(drawn.begin(), drawn.end(), p);
    p[drawn.size()] = '\0';
    return p;
}

void begin_ui_text_frame() { frame_arena().reset(); }

std::span<const std::string> default_emoji_font_paths() {
    // Symbola draws almost every emoji as an outline in the text colour; Noto
    // Sans Symbols 2 adds the newer ones (🟢, 🪨); Noto Color Emoji is the last
    // resort (🧮), reduced to its shape.
    static const std::array<std::string, 3> paths = {
        "/usr/share/fonts/truetype/ancient-scripts/Symbola_hint.ttf",
        "/usr/share/fonts/truetype/noto/NotoSansSymbols2-Regular.ttf",
        "/usr/share/fonts/truetype/noto/NotoColorEmoji.ttf",
    };
    return paths;
}

struct EmojiRasterizer::Impl {
    FT_Library library = nullptr;
    std::vector<FT_Face> faces;

    ~Impl() {
        for (FT_Face f : faces) FT_Done_Face(f);
        if (library) FT_Done_FreeType(library);
    }

    static std::optional<GlyphBitmap> outline_glyph(FT_Face face, FT_UInt index, float pixel_height) {
        // One em per line height: emoji are drawn to fill the em square, so
        // they come out as tall as capitals with their descent, whatever the
        // font's own line metrics.
        if (FT_Set_Char_Size(face, 0, static_cast<FT_F26Dot6>(std::lround(pixel_height * 64.0f)), 72, 72) != 0) {
            return std::nullopt;
        }
        if (FT_Load_Glyph(face, index, FT_LOAD_RENDER | FT_LOAD_NO_BITMAP) != 0) return std::nullopt;
        const FT_GlyphSlot slot = face->glyph;
        const FT_Bitmap& bm = slot->bitmap;
        if (bm.pixel_mode != FT_PIXEL_MODE_GRAY) return std::nullopt;
        GlyphBitmap g;
        g.width = static_cast<int>(bm.width);
        g.height = static_cast<int>(bm.rows);
        g.left = slot->bitmap_left;
        g.top = slot->bitmap_top;
        g.advance = static_cast<float>(slot->advance.x) / 64.0f;
        g.coverage.resize(static_cast<std::size_t>(g.width) * g.height);
        for (int y = 0; y < g.height; ++y) {
            const unsigned char* row = bm.buffer + static_cast<std::ptrdiff_t>(y) * bm.pitch;
            std::copy(row, row + g.width, g.coverage.begin() + static_cast<std::ptrdiff_t>(y) * g.width);
        }
        return g;
    }

    // Colour fonts hold fixed-size bitmaps only: take the strike, scale it to
    // the size an outline emoji would have and keep its shape as coverage.
    static std::optional<GlyphBitmap> colour_glyph(FT_Face face, FT_UInt index, float pixel_height) {
        if (face->num_fixed_sizes < 1 || FT_Select_Size(face, 0) != 0) return std::nullopt;
        if (FT_Load_Glyph(face, index, FT_LOAD_COLOR) != 0) return std::nullopt;
        const FT_GlyphSlot slot = face->glyph;
        const FT_Bitmap& bm = slot->bitmap;
        if (bm.pixel_mode != FT_PIXEL_MODE_BGRA || bm.width == 0 || bm.rows == 0) return std::nullopt;
        const float strike_ppem = static_cast<float>(face->size->metrics.y_ppem);
        // The same em as outline emoji: one per line height.
        const float scale = pixel_height / std::max(1.0f, strike_ppem);
        const int sw = static_cast<int>(bm.width), sh = static_cast<int>(bm.rows);
        GlyphBitmap g;
        g.width = std::max(1, static_cast<int>(std::lround(sw * scale)));
        g.height = std::max(1, static_cast<int>(std::lround(sh * scale)));
        g.left = static_cast<int>(std::lround(slot->bitmap_left * scale));
        g.top = static_cast<int>(std::lround(slot->bitmap_top * scale));
        g.advance = static_cast<float>(slot->advance.x) / 64.0f * scale;
        g.coverage.assign(static_cast<std::size_t>(g.width) * g.height, 0);
        // Box filter: every source pixel adds its alpha to the target pixel
        // its centre falls in.
        std::vector<std::uint32_t> sum(g.coverage.size(), 0), count(g.coverage.size(), 0);
        for (int y = 0; y < sh; ++y) {
            const unsigned char* row = bm.buffer + static_cast<std::ptrdiff_t>(y) * bm.pitch;
            const int ty = std::min(g.height - 1, static_cast<int>((y + 0.5f) * g.height / sh));
            for (int x = 0; x < sw; ++x) {
                const int tx = std::min(g.width - 1, static_cast<int>((x + 0.5f) * g.width / sw));
                const std::size_t t = static_cast<std::size_t>(ty) * g.width + tx;
                sum[t] += row[x * 4 + 3];
                ++count[t];
            }
        }
        for (std::size_t t = 0; t < g.coverage.size(); ++t) {
            g.coverage[t] = count[t] ? static_cast<std::uint8_t>(sum[t] / count[t]) : 0;
        }
        return g;
    }
};

EmojiRasterizer::EmojiRasterizer(std::span<const std::string> font_paths) : impl_(new Impl) {
    if (FT_Init_FreeType(&impl_->library) != 0) {
        impl_->library = nullptr;
        return;
    }
    for (const std::string& path : font_paths) {
        FT_Face face = nullptr;
        if (FT_New_Face(impl_->library, path.c_str(), 0, &face) == 0) impl_->faces.push_back(face);
    }
}

EmojiRasterizer::~EmojiRasterizer() { delete impl_; }

std::optional<GlyphBitmap> EmojiRasterizer::rasterize(char32_t ch, float pixel_height) {
    if (pixel_height <= 0.0f) return std::nullopt;
    for (FT_Face face : impl_->faces) {
        const FT_UInt index = FT_Get_Char_Index(face, ch);
        if (index == 0) continue;
        auto g = FT_IS_SCALABLE(face) ? Impl::outline_glyph(face, index, pixel_height)
                                      : Impl::colour_glyph(face, index, pixel_height);
        if (g && g->width > 0 && g->height > 0) {
            g->advance = std::max(g->advance, static_cast<float>(g->left + g->width));
            return g;
        }
    }
    return std::nullopt;
}

}  // namespace kestavo
