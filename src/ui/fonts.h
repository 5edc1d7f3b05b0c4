// The interface's fonts: the system font rule, the sizes the views use, the
// glyph ranges (French text and the interface's symbols and emoji) and the
// look-up of a baked font by size and weight.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

struct ImFont;
struct ImFontAtlas;

namespace kestavo {

// ---- The system font -------------------------------------------------------

struct SystemFontCandidate {
    std::string_view name;  // the name it is registered under
    std::string_view path;
};

// bahnschrift, then Segoe UI Semibold, then Segoe UI, from the Windows fonts
// folder.
std::span<const SystemFontCandidate> system_font_candidates();

struct SystemFont {
    std::string name;
    std::vector<std::uint8_t> bytes;
};

// Reads a whole file; none when it cannot be read.
using ReadWholeFile = std::function<std::optional<std::vector<std::uint8_t>>(std::string_view path)>;

std::optional<std::vector<std::uint8_t>> read_whole_file(std::string_view path);

// The first candidate that can be read; the later ones are not tried. None
// when no candidate can be read: the default fonts serve alone.
std::optional<SystemFont> choose_system_font(const ReadWholeFile& read);

// ---- Sizes -----------------------------------------------------------------

// Text styles, in points.
inline constexpr float kBodyPt = 13.5f;
inline constexpr float kHeadingPt = 22.0f;
inline constexpr float kSmallPt = 11.5f;
inline constexpr float kButtonPt = 13.5f;

// Every size baked into the atlas, ascending: the styles above and the fixed
// sizes the views draw at.
std::span<const float> baked_text_sizes();

// Characters below U+10000 that the interface's texts use beyond plain
// French letters (symbols, arrows, suits, punctuation). Each must have a
// glyph in every baked font.
std::span<const char32_t> interface_symbols();

// The ranges baked for text at `size_pt` (pairs of first and last code
// point, then 0), in ImGui's format: whole blocks of symbols for the small,
// body and heading styles, French and the interface's symbols otherwise.
const std::uint16_t* text_glyph_ranges(float size_pt);

// ---- Building and choosing -------------------------------------------------

struct FontFiles {
    std::string regular;  // the default proportional font
    std::string bold;
    std::string symbols;  // merged behind both for symbols the text fonts lack
    std::vector<std::string> emoji;  // tried in order for characters above U+FFFF
};

// DejaVu Sans (regular, bold) with Symbola behind them; Symbola, Noto Sans
// Symbols 2 and Noto Color Emoji for emoji.
FontFiles default_font_files();

struct FontSetup {
    float content_scale = 1.0f;  // pixels per point
    std::optional<SystemFont> system_font;
    FontFiles files = default_font_files();
};

struct FontBuildReport {
    double milliseconds = 0;  // reading the files, rasterising, packing
    int atlas_width = 0;
    int atlas_height = 0;
    int font_count = 0;
    int emoji_glyphs = 0;  // stand-in glyphs placed in the atlas (all fonts)
    bool default_fonts_found = true;  // false: ImGui's built-in font serves
};

// Replaces the atlas's fonts with the interface's: every baked size in a
// regular and a bold weight (the system font first when there is one, the
// default fonts behind it), emoji stand-ins in each, and builds the atlas
// (texture pixels included; uploading them is the renderer's job). The body
// size, regular, becomes the atlas's first font, which ImGui uses by default.
FontBuildReport install_fonts(ImFontAtlas& atlas, const FontSetup& setup);

// The baked font nearest to `size_pt` in the given weight (install_fonts
// must have run). UI thread only.
ImFont* font(float size_pt, bool bold = false);
inline ImFont* body_font() { return font(kBodyPt); }
inline ImFont* strong_font() { return font(kBodyPt, true); }
inline ImFont* heading_font() { return font(kHeadingPt); }
inline ImFont* small_font() { return font(kSmallPt); }

// The pixels per point the fonts were baked for.
float font_content_scale();

// How far the ink of a font's glyphs reaches past where the text flow puts
// them: before the pen (left) and beyond the advance (right), the widest over
// every glyph of the font, in the font's pixels (whole ones: glyphs are
// placed on whole pixels). A line cut inside a word can start or end on any
// glyph.
struct InkOverhang {
    float left = 0;
    float right = 0;
};
InkOverhang ink_overhang(const ImFont& f);

}  // namespace kestavo
