// Emoji and other characters above U+FFFF.
//
// The ImGui build we link stores characters in 16 bits, so a character such as
// 📁 cannot reach the font atlas as itself. Each one the interface uses gets a
// stand-in in the Private Use Area, and the atlas holds the real glyph under
// that stand-in. Strings in code and state keep the real characters; only the
// text handed to ImGui is rewritten, through ui_text(), the one door for text
// into ImGui.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kestavo {

// Every character above U+FFFF that the interface's texts use, ascending.
std::span<const char32_t> interface_emoji();

// First Private Use Area code point of the stand-ins: emoji i of
// interface_emoji() is drawn as kEmojiStandInBase + i.
inline constexpr char32_t kEmojiStandInBase = 0xE000;

// The stand-in of `ch`, or none when `ch` is not one of interface_emoji().
std::optional<char32_t> emoji_stand_in(char32_t ch);

// Characters that draw nothing and must not show as a box: variation
// selectors, zero-width joiners and spaces, the byte order mark, skin tones.
bool is_invisible_modifier(char32_t ch);

// Appends `text` to `out` as ImGui must see it: interface emoji replaced by
// their stand-ins, invisible modifiers removed, invalid UTF-8 replaced by
// U+FFFD. Any other character is copied unchanged (ImGui draws characters
// above U+FFFF that have no stand-in as its fallback glyph).
void append_for_drawing(std::string_view text, std::string& out);
std::string for_drawing(std::string_view text);

// True when `text` reaches ImGui unchanged (the common case: no 4-byte
// sequence and no invisible modifier).
bool draws_unchanged(std::string_view text);

// `text` rewritten for ImGui, NUL-terminated. The pointer stays valid until
// the next begin_ui_text_frame(), which the event loop (and the test harness)
// calls before every frame. UI thread only.
const char* ui_text(std::string_view text);
void begin_ui_text_frame();

// A coverage bitmap (0 = empty, 255 = full) of one glyph, placed relative to
// the text baseline: `left` pixels right of the pen, `top` pixels above the
// baseline for its first row.
struct GlyphBitmap {
    int width = 0;
    int height = 0;
    int left = 0;
    int top = 0;
    float advance = 0;
    std::vector<std::uint8_t> coverage;  // width × height, rows top to bottom
};

// Rasterises emoji from the system's symbol fonts. The first font that holds a
// glyph for the character serves. Fonts that cannot be opened are skipped.
class EmojiRasterizer {
public:
    explicit EmojiRasterizer(std::span<const std::string> font_paths);
    ~EmojiRasterizer();
    EmojiRasterizer(const EmojiRasterizer&) = delete;
    EmojiRasterizer& operator=(const EmojiRasterizer&) = delete;

    // The glyph of `ch` for text whose line height (ascent + descent) is
    // `pixel_height` pixels; none when no font holds it.
    std::optional<GlyphBitmap> rasterize(char32_t ch, float pixel_height);

private:
    struct Impl;
    Impl* impl_;
};

// The fonts tried for emoji, in order.
std::span<const std::string> default_emoji_font_paths();

}  // namespace kestavo
