#include "ui/fonts.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>

#include <imgui.h>

#include "core/fault.h"
#include "ui/emoji.h"

namespace kestavo {

namespace {

constexpr std::array<SystemFontCandidate, 3> kSystemFonts = {{
    {"bahnschrift", "C:\\Windows\\Fonts\\bahnschrift.ttf"},
    {"segoe_ui_semibold", "C:\\Windows\\Fonts\\seguisb.ttf"},
    {"segoe_ui", "C:\\Windows\\Fonts\\segoeui.ttf"},
}};

// Small, heading and body styles, and every fixed size the views draw at:
// card titles 10, tile titles 10.5, captions 11, caption values 12.5, grid
// heads 13, buttons and list titles 14, tabs 15, icon buttons 17, the logo 18,
// card ranks 19, tile values 21, board cards 24, verdicts 26, the trainer's
// hand 34, the recommended action 36.
constexpr std::array<float, 21> kBakedSizes = {9.5f, 10.0f, 10.5f, 11.0f, 11.5f, 12.0f, 12.5f,
                                               13.0f, 13.5f, 14.0f, 15.0f, 16.0f, 17.0f, 18.0f,
                                               19.0f, 21.0f, 22.0f, 24.0f, 26.0f, 34.0f, 36.0f};
static_assert(std::is_sorted(kBakedSizes.begin(), kBakedSizes.end()));

constexpr char32_t kInterfaceSymbols[] = {
    0x00AB, 0x00B1, 0x00B2, 0x00B7, 0x00BB, 0x00D7, 0x00F7,          // « ± ² · » × ÷
    0x0152, 0x0153,                                                  // Œ œ
    0x0394, 0x03A3, 0x03C3,                                          // Δ Σ σ
    0x2013, 0x2014, 0x2022, 0x2026,                                  // – — • …
    0x2139,                                                          // ℹ
    0x2190, 0x2192, 0x2193, 0x21BA, 0x21BB,                          // ← → ↓ ↺ ↻
    0x2212, 0x221E, 0x2248, 0x2260, 0x2264, 0x2265,                  // − ∞ ≈ ≠ ≤ ≥
    0x23EA, 0x23EE, 0x23F3,                                          // ⏪ ⏮ ⏳
    0x25B6, 0x25C0, 0x25C6, 0x25CF,                                  // ▶ ◀ ◆ ●
    0x2605, 0x2606, 0x2660, 0x2663, 0x2665, 0x2666,                  // ★ ☆ ♠ ♣ ♥ ♦
    0x2696, 0x2699, 0x26A0, 0x26A1,                                  // ⚖ ⚙ ⚠ ⚡
    0x2705, 0x270E, 0x2713, 0x2717, 0x274C, 0x2753, 0x279C,          // ✅ ✎ ✓ ✗ ❌ ❓ ➜
    0x27F2, 0x27F3, 0x2B50,                                          // ⟲ ⟳ ⭐
    0xFFFD,                                                          // �
};

// Pairs of first and last code point. The text styles (small, body, heading)
// get whole blocks, so that a view may reach for a neighbour of a symbol it
// uses (arrows, box drawing, shapes); the other sizes, which draw short fixed
// texts, get French and the interface's own symbols only: 21 sizes in two
// weights would otherwise triple the atlas and its build time.
#define KESTAVO_FRENCH_RANGES                                                  \
    0x0020, 0x00FF,     /* Basic Latin, Latin-1 */                             \
        0x0100, 0x017F, /* Latin Extended-A: œ Œ and Western Europe */         \
        0x2010, 0x2027, /* dashes, quotes, bullet, ellipsis */                 \
        0x2030, 0x203A, /* per mille, single guillemets */                     \
        0x20AC, 0x20AC, /* € */                                                \
        0xFFFD, 0xFFFD  /* the fallback glyph */

constexpr std::uint16_t kFullRanges[] = {
    KESTAVO_FRENCH_RANGES,
    0x0391, 0x03C9,  // Greek letters (Δ, Σ)
    0x2122, 0x2122,  // ™
    0x2139, 0x2139,  // ℹ
    0x2190, 0x21FF,  // arrows
    0x2200, 0x22FF,  // mathematical operators
    0x23E9, 0x23F3,  // media buttons, hourglass
    0x2500, 0x257F,  // box drawing
    0x2580, 0x259F,  // blocks
    0x25A0, 0x25FF,  // geometric shapes
    0x2600, 0x2606,  // weather, stars
    0x2660, 0x2667,  // suits
    0x2690, 0x26A1,  // flags, scales, gear, warning, high voltage
    0x2705, 0x2705,  // ✅
    0x270E, 0x270E,  // ✎
    0x2713, 0x2718,  // check marks and crosses
    0x274C, 0x274C,  // ❌
    0x2753, 0x2755,  // ❓ ❔ ❕
    0x2794, 0x27BF,  // heavy arrows
    0x27F0, 0x27FF,  // circle arrows, long arrows
    0x2B50, 0x2B50,  // ⭐
    0,
};

constexpr std::uint16_t kCompactRanges[] = {
    KESTAVO_FRENCH_RANGES,
    0x0394, 0x0394, 0x03A3, 0x03A3, 0x03C3, 0x03C3,  // Δ Σ σ
    0x2139, 0x2139,                                  // ℹ
    0x2190, 0x2190, 0x2192, 0x2193, 0x21BA, 0x21BB,  // ← → ↓ ↺ ↻
    0x2212, 0x2212, 0x221E, 0x221E, 0x2248, 0x2248,  // − ∞ ≈
    0x2260, 0x2260, 0x2264, 0x2265,                  // ≠ ≤ ≥
    0x23EA, 0x23EA, 0x23EE, 0x23EE, 0x23F3, 0x23F3,  // ⏪ ⏮ ⏳
    0x25B6, 0x25B6, 0x25C0, 0x25C0, 0x25C6, 0x25C6, 0x25CF, 0x25CF,  // ▶ ◀ ◆ ●
    0x2605, 0x2606, 0x2660, 0x2667,                  // ★ ☆ suits
    0x2696, 0x2696, 0x2699, 0x2699, 0x26A0, 0x26A1,  // ⚖ ⚙ ⚠ ⚡
    0x2705, 0x2705, 0x270E, 0x270E, 0x2713, 0x2713, 0x2717, 0x2717,  // ✅ ✎ ✓ ✗
    0x274C, 0x274C, 0x2753, 0x2753, 0x279C, 0x279C,  // ❌ ❓ ➜
    0x27F2, 0x27F3, 0x2B50, 0x2B50,                  // ⟲ ⟳ ⭐
    0,
};
#undef KESTAVO_FRENCH_RANGES

bool has_full_ranges(float pt) { return pt == kSmallPt || pt == kBodyPt || pt == kHeadingPt; }

struct BakedFont {
    float size_pt;
    bool bold;
    ImFont* font;
    InkOverhang ink{};  // measured once the atlas is built
};

struct FontTable {
    float content_scale = 1.0f;
    std::vector<BakedFont> fonts;
    std::vector<std::vector<std::uint8_t>> files;
};

// One table per atlas: tests build atlases of their own beside the shared one.
std::map<const ImFontAtlas*, FontTable>& font_tables() {
    static std::map<const ImFontAtlas*, FontTable> tables;
    return tables;
}

InkOverhang measure_ink_overhang(const ImFont& f) {
    InkOverhang ink;
    for (const ImFontGlyph& g : f.Glyphs) {
        if (!g.Visible) continue;
        ink.left = std::max(ink.left, -g.X0);
        ink.right = std::max(ink.right, g.X1 - g.AdvanceX);
    }
    ink.left = std::ceil(ink.left);
    ink.right = std::ceil(ink.right);
    return ink;
}

const FontTable& current_font_table() {
    const auto& tables = font_tables();
    const auto it = tables.find(ImGui::GetIO().Fonts);
    KV_ASSERT(it != tables.end() && !it->second.fonts.empty(), "polices non installées");
    return it->second;
}

// The atlas keeps pointers to the font bytes until it is built.
struct LoadedFile {
    std::vector<std::uint8_t> bytes;
};

std::optional<LoadedFile> load(const std::string& path) {
    auto bytes = read_whole_file(path);
    if (!bytes || bytes->empty()) return std::nullopt;
    return LoadedFile{std::move(*bytes)};
}

// Symbola's em is smaller than DejaVu Sans's at the same line height
// (0.789 against 0.859): scaled up so its symbols match the letters around them.
constexpr float kSymbolScale = 0.859f / 0.789f;

void add_source(ImFontAtlas& atlas, std::vector<std::uint8_t>& bytes, const char* name, float pixels,
                bool merge, ImFont* into, const std::uint16_t* ranges) {
    ImFontConfig cfg;
    // ImGui copies font data it does not own: 42 copies of the 3 MB symbol
    // font cost 130 MB and half a second. It is handed over as owned (no
    // copy) and marked as not owned once added, so the atlas never frees
    // bytes that the font table keeps.
    cfg.FontDataOwnedByAtlas = true;
    cfg.MergeMode = merge;
    cfg.DstFont = into;
    // Oversampling triples the atlas for 42 fonts; snapping to whole pixels
    // keeps text sharp without it.
    cfg.OversampleH = 1;
    cfg.OversampleV = 1;
    cfg.PixelSnapH = true;
    std::snprintf(cfg.Name, sizeof cfg.Name, "%s", name);
    atlas.AddFontFromMemoryTTF(bytes.data(), static_cast<int>(bytes.size()), pixels, &cfg,
                               reinterpret_cast<const ImWchar*>(ranges));
    atlas.ConfigData.back().FontDataOwnedByAtlas = false;
}

}  // namespace

std::span<const SystemFontCandidate> system_font_candidates() { return kSystemFonts; }

std::optional<std::vector<std::uint8_t>> read_whole_file(std::string_view path) {
    std::FILE* f = std::fopen(std::string(path).c_str(), "rb");
    if (!f) return std::nullopt;
    std::vector<std::uint8_t> bytes;
    std::uint8_t buf[64 * 1024];
    bool ok = true;
    for (;;) {
        const std::size_t n = std::fread(buf, 1, sizeof buf, f);
        bytes.insert(bytes.end(), buf, buf + n);
        if (n < sizeof buf) {
            ok = std::ferror(f) == 0;
            break;
        }
    }
    std::fclose(f);
    if (!ok) return std::nullopt;
    return bytes;
}

std::optional<SystemFont> choose_system_font(const ReadWholeFile& read) {
    for (const SystemFontCandidate& c : kSystemFonts) {
        if (auto bytes = read(c.path)) return SystemFont{std::string(c.name), std::move(*bytes)};
    }
    return std::nullopt;
}

std::span<const float> baked_text_sizes() { return kBakedSizes; }

std::span<const char32_t> interface_symbols() { return kInterfaceSymbols; }

const std::uint16_t* text_glyph_ranges(float size_pt) {
    return has_full_ranges(size_pt) ? kFullRanges : kCompactRanges;
}

FontFiles default_font_files() {
    const auto emoji = default_emoji_font_paths();
    return FontFiles{
        "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
        "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
        "/usr/share/fonts/truetype/ancient-scripts/Symbola_hint.ttf",
        std::vector<std::string>(emoji.begin(), emoji.end()),
    };
}

FontBuildReport install_fonts(ImFontAtlas& atlas, const FontSetup& setup) {
    const auto start = std::chrono::steady_clock::now();
    KV_ASSERT(setup.content_scale > 0.0f && std::isfinite(setup.content_scale),
              "échelle d'affichage invalide : {}", setup.content_scale);
    FontBuildReport report;
    FontTable& table = font_tables()[&atlas];
    table.fonts.clear();
    table.content_scale = setup.content_scale;
    atlas.Clear();
    // Rows above a power of two would be wasted texture memory.
    atlas.Flags |= ImFontAtlasFlags_NoPowerOfTwoHeight;

    std::optional<LoadedFile> regular = load(setup.files.regular);
    std::optional<LoadedFile> bold = load(setup.files.bold);
    std::optional<LoadedFile> symbols = load(setup.files.symbols);
    std::vector<std::uint8_t> system_bytes;
    if (setup.system_font) system_bytes = setup.system_font->bytes;
    if (!bold && regular) bold = regular;
    report.default_fonts_found = regular.has_value();

    EmojiRasterizer rasterizer(setup.files.emoji);
    struct PendingGlyph {
        int rect_id;
        std::shared_ptr<const GlyphBitmap> bitmap;
    };
    std::vector<PendingGlyph> pending;
    std::map<int, std::shared_ptr<const GlyphBitmap>> raster_cache;  // key: emoji index × 1000 + size index

    const auto emoji = interface_emoji();
    // The body size first: ImGui draws with the atlas's first font by default.
    std::vector<std::size_t> order;
    for (std::size_t si = 0; si < kBakedSizes.size(); ++si) {
        if (kBakedSizes[si] == kBodyPt) order.insert(order.begin(), si);
        else order.push_back(si);
    }
    for (const std::size_t si : order) {
        const float pt = kBakedSizes[si];
        const float pixels = std::round(pt * setup.content_scale * 2.0f) / 2.0f;
        const std::uint16_t* ranges = text_glyph_ranges(pt);
        for (const bool is_bold : {false, true}) {
            ImFont* f = nullptr;
            if (!system_bytes.empty()) {
                add_source(atlas, system_bytes, setup.system_font->name.c_str(), pixels, false, nullptr, ranges);
                f = atlas.Fonts.back();
            }
            std::optional<LoadedFile>& text = is_bold ? bold : regular;
            if (text) {
                add_source(atlas, text->bytes, is_bold ? "DejaVu Sans Bold" : "DejaVu Sans", pixels, f != nullptr, f,
                           ranges);
                if (!f) f = atlas.Fonts.back();
            }
            if (!f) {
                ImFontConfig cfg;
                cfg.SizePixels = pixels;
                cfg.GlyphRanges = reinterpret_cast<const ImWchar*>(ranges);
                f = atlas.AddFontDefault(&cfg);
            }
            if (symbols) add_source(atlas, symbols->bytes, "Symbola", pixels * kSymbolScale, true, f, ranges);
            table.fonts.push_back(BakedFont{pt, is_bold, f});

            for (std::size_t ei = 0; ei < emoji.size(); ++ei) {
                auto& cached = raster_cache[static_cast<int>(ei * 1000 + si)];
                if (!cached) {
                    auto g = rasterizer.rasterize(emoji[ei], pixels);
                    if (!g) continue;
                    cached = std::make_shared<const GlyphBitmap>(std::move(*g));
                }
                // Offsets are relative to the baseline here; they are moved
                // below the font's ascent once the atlas knows it.
                const int id = atlas.AddCustomRectFontGlyph(
                    f, static_cast<ImWchar>(kEmojiStandInBase + ei), cached->width, cached->height,
                    std::round(cached->advance), ImVec2(static_cast<float>(cached->left), static_cast<float>(-cached->top)));
                pending.push_back(PendingGlyph{id, cached});
            }
        }
    }

    const bool built = atlas.Build();
    KV_ASSERT(built, "construction de l'atlas de polices impossible");

    unsigned char* pixels = nullptr;
    int width = 0, height = 0;
    atlas.GetTexDataAsAlpha8(&pixels, &width, &height);
    for (const PendingGlyph& p : pending) {
        const ImFontAtlasCustomRect* r = atlas.GetCustomRectByIndex(p.rect_id);
        KV_ASSERT(r && r->IsPacked(), "glyphe emoji non placé dans l'atlas");
        const GlyphBitmap& g = *p.bitmap;
        for (int y = 0; y < g.height; ++y) {
            std::copy_n(g.coverage.data() + static_cast<std::size_t>(y) * g.width, g.width,
                        pixels + static_cast<std::size_t>(r->Y + y) * width + r->X);
        }
    }
    // Stand-in glyphs were placed relative to the baseline; text glyphs are
    // relative to the top of the line, the baseline being at the ascent.
    for (const BakedFont& b : table.fonts) {
        const float ascent = std::round(b.font->Ascent);
        for (std::size_t ei = 0; ei < emoji.size(); ++ei) {
            auto* g = const_cast<ImFontGlyph*>(
                b.font->FindGlyphNoFallback(static_cast<ImWchar>(kEmojiStandInBase + ei)));
            if (!g) continue;
            g->Y0 += ascent;
            g->Y1 += ascent;
            ++report.emoji_glyphs;
        }
    }
    for (BakedFont& b : table.fonts) b.ink = measure_ink_overhang(*b.font);
    // The atlas keeps pointing at the font bytes (and their registered
    // names); they live as long as the table.
    table.files.clear();
    for (auto* file : {&regular, &bold, &symbols}) {
        if (*file) table.files.push_back(std::move((*file)->bytes));
    }
    if (!system_bytes.empty()) table.files.push_back(std::move(system_bytes));

    report.atlas_width = width;
    report.atlas_height = height;
    report.font_count = static_cast<int>(table.fonts.size());
    report.milliseconds =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    return report;
}

ImFont* font(float size_pt, bool bold) {
    const FontTable& table = current_font_table();
    const BakedFont* best = nullptr;
    float best_gap = 0;
    for (const BakedFont& b : table.fonts) {
        if (b.bold != bold) continue;
        const float gap = std::fabs(b.size_pt - size_pt);
        // Ties go to the larger size: text stays readable.
        if (!best || gap < best_gap || (gap == best_gap && b.size_pt > best->size_pt)) {
            best = &b;
            best_gap = gap;
        }
    }
    return best->font;
}

float font_content_scale() { return current_font_table().content_scale; }

InkOverhang ink_overhang(const ImFont& f) {
    const auto& tables = font_tables();
    if (const auto it = tables.find(f.ContainerAtlas); it != tables.end()) {
        for (const BakedFont& b : it->second.fonts) {
            if (b.font == &f) return b.ink;
        }
    }
    return measure_ink_overhang(f);
}

}  // namespace kestavo
