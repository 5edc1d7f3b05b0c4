/*
 * Runs ImGui without a window for tests and reads back what each frame drew. Every HeadlessUi
 * makes its own context over one process-wide font atlas, and frame() makes that context current,
 * runs the body and renders. Text is found from the render output alone: each glyph quad's texture
 * corner is looked up in the atlas to learn its character, glyphs are grouped into runs by pen
 * position and line, and labels are matched against those runs. Rectangles recorded with
 * remember() live in a process-wide map that each fixture clears when it starts and when it ends.
 */
#include "harness.h"

#include <GLFW/glfw3.h>

#include <cfloat>
#include <cmath>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "core/text.h"
#include "ui/emoji.h"
#include "ui/fonts.h"

namespace kestavo::testing {

namespace {

// Building the atlas once per test process keeps each fixture cheap.
ImFontAtlas& shared_atlas() {
    // Made on first use and never freed, so it outlives every context that borrows it; a context
    // given an atlas at creation does not own it, so DestroyContext leaves it intact.
    static ImFontAtlas* atlas = [] {
        auto* a = new ImFontAtlas();
        FontSetup setup;
        setup.content_scale = 1.0f;
        install_fonts(*a, setup);
        return a;
    }();
    return *atlas;
}

// Process-wide rather than per fixture because remember() is static and runs inside the body;
// std::less<> lets lookups take a string_view without building a std::string.
std::map<std::string, Rect, std::less<>>& remembered_rects() {
    static std::map<std::string, Rect, std::less<>> rects;
    return rects;
}

// Identifies a glyph by the atlas coordinate of its top-left texel, ordered by u and then v, for
// use as a map key.
struct GlyphKey {
    float u, v;
    bool operator<(const GlyphKey& o) const { return u < o.u || (u == o.u && v < o.v); }
};

// One glyph as drawn: pen_x and line_y are the pen position the quad was laid out from (quad
// corner minus the glyph's offset), advance is how far the pen then moves and size is the font's
// size; together they tell whether the next glyph continues the same line.
struct DrawnGlyph {
    char32_t ch;
    Rect quad;
    float pen_x, line_y, advance, size;
    Rect clip;  // what the renderer lets through of the glyph's draw command
};

// The clip rectangle each vertex of `list` is drawn under.
std::vector<Rect> vertex_clips(const ImDrawList& list) {
    // Defaults to an unbounded rectangle, so a vertex that no command indexes counts as unclipped.
    // Each command's indices are offset by its VtxOffset, since with RendererHasVtxOffset a list's
    // indices are relative to each command's block of vertices; callback commands draw nothing and
    // are skipped.
    std::vector<Rect> clips(static_cast<std::size_t>(list.VtxBuffer.Size),
                            Rect{ImVec2(-FLT_MAX, -FLT_MAX), ImVec2(FLT_MAX, FLT_MAX)});
    for (const ImDrawCmd& cmd : list.CmdBuffer) {
        if (cmd.UserCallback != nullptr) continue;
        const Rect clip{ImVec2(cmd.ClipRect.x, cmd.ClipRect.y), ImVec2(cmd.ClipRect.z, cmd.ClipRect.w)};
        for (unsigned int e = 0; e < cmd.ElemCount; ++e) {
            const std::size_t v = cmd.VtxOffset + list.IdxBuffer[static_cast<int>(cmd.IdxOffset + e)];
            // A vertex used by several commands ends up with the clip of the last one.
            if (v < clips.size()) clips[v] = clip;
        }
    }
    return clips;
}

// Text drawn in the last frame, read back from its glyph quads.
std::vector<std::vector<DrawnGlyph>> drawn_runs() {
    // Every visible glyph of every loaded font, keyed by its top-left texture coordinate; emplace
    // keeps the first glyph when two share a coordinate.
    std::map<GlyphKey, std::pair<const ImFontGlyph*, const ImFont*>> by_uv;
    for (const ImFont* f : ImGui::GetIO().Fonts->Fonts) {
        for (const ImFontGlyph& g : f->Glyphs) {
            if (g.Visible) by_uv.emplace(GlyphKey{g.U0, g.V0}, std::make_pair(&g, f));
        }
    }
    std::vector<std::vector<DrawnGlyph>> runs;
    const ImDrawData* data = ImGui::GetDrawData();
    // When no frame has been rendered yet, or its draw data is not valid, there are no runs.
    if (!data || !data->Valid) return runs;
    for (int l = 0; l < data->CmdListsCount; ++l) {
        const ImDrawList& list = *data->CmdLists[l];
        const std::vector<Rect> clips = vertex_clips(list);
        std::vector<DrawnGlyph> run;
        const auto& vtx = list.VtxBuffer;
        // ImGui writes each glyph as four vertices, top-left first and bottom-right third. A
        // candidate is therefore a vertex whose uv is a glyph's (U0,V0), with the vertex two later
        // at that glyph's (U1,V1); any other vertex is stepped over one at a time.
        for (int i = 0; i + 3 < vtx.Size;) {
            const auto it = by_uv.find(GlyphKey{vtx[i].uv.x, vtx[i].uv.y});
            if (it == by_uv.end() || vtx[i + 2].uv.x != it->second.first->U1 ||
                vtx[i + 2].uv.y != it->second.first->V1) {
                ++i;
                continue;
            }
            const ImFontGlyph& g = *it->second.first;
            const float size = it->second.second->FontSize;
            DrawnGlyph d{static_cast<char32_t>(g.Codepoint), Rect{vtx[i].pos, vtx[i + 2].pos},
                         vtx[i].pos.x - g.X0, vtx[i].pos.y - g.Y0, g.AdvanceX, size,
                         clips[static_cast<std::size_t>(i)]};
            // A glyph starts a new run when its line differs from the previous glyph's by more
            // than half a pixel, when it sits more than half a pixel left of where the pen ended,
            // or when the gap exceeds twice the font size. With size 16 and the last glyph at pen
            // 100 with advance 8, a glyph at pen 108 has gap 0 and joins; one at pen 150 has gap
            // 42, above 32, and starts a new run.
            if (!run.empty()) {
                const DrawnGlyph& p = run.back();
                const float gap = d.pen_x - (p.pen_x + p.advance);
                if (std::fabs(d.line_y - p.line_y) > 0.5f || gap < -0.5f || gap > 2.0f * size) {
                    runs.push_back(std::move(run));
                    run.clear();
                }
            }
            run.push_back(d);
            i += 4;
        }
        // Runs never span draw lists: each list's last run is closed here.
        if (!run.empty()) runs.push_back(std::move(run));
    }
    return runs;
}

std::u32string visible_chars(std::string_view label) {
    const std::size_t hidden = label.find("##");
    if (hidden != std::string_view::npos) label = label.substr(0, hidden);
    std::u32string out;
    // Blanks are dropped because runs hold only glyphs the atlas marks visible, which is how a
    // label with spaces still matches its drawn glyphs.
    for (char32_t c : utf8_decode(for_drawing(label))) {
        if (!is_white_space(c)) out.push_back(c);
    }
    return out;
}

// Legacy io.KeyMap: press_key sets io.KeysDown at the GLFW code, and this table tells ImGui which
// index stands for each of its keys.
void set_key_map(ImGuiIO& io) {
    // The same key codes the GLFW backend feeds.
    const std::pair<ImGuiKey, int> map[] = {
        {ImGuiKey_Tab, GLFW_KEY_TAB},          {ImGuiKey_LeftArrow, GLFW_KEY_LEFT},
        {ImGuiKey_RightArrow, GLFW_KEY_RIGHT}, {ImGuiKey_UpArrow, GLFW_KEY_UP},
        {ImGuiKey_DownArrow, GLFW_KEY_DOWN},   {ImGuiKey_PageUp, GLFW_KEY_PAGE_UP},
        {ImGuiKey_PageDown, GLFW_KEY_PAGE_DOWN}, {ImGuiKey_Home, GLFW_KEY_HOME},
        {ImGuiKey_End, GLFW_KEY_END},          {ImGuiKey_Insert, GLFW_KEY_INSERT},
        {ImGuiKey_Delete, GLFW_KEY_DELETE},    {ImGuiKey_Backspace, GLFW_KEY_BACKSPACE},
        {ImGuiKey_Space, GLFW_KEY_SPACE},      {ImGuiKey_Enter, GLFW_KEY_ENTER},
        {ImGuiKey_Escape, GLFW_KEY_ESCAPE},    {ImGuiKey_KeyPadEnter, GLFW_KEY_KP_ENTER},
        {ImGuiKey_A, GLFW_KEY_A},              {ImGuiKey_C, GLFW_KEY_C},
        {ImGuiKey_V, GLFW_KEY_V},              {ImGuiKey_X, GLFW_KEY_X},
        {ImGuiKey_Y, GLFW_KEY_Y},              {ImGuiKey_Z, GLFW_KEY_Z},
    };
    for (const auto& [imgui_key, glfw_key] : map) io.KeyMap[imgui_key] = glfw_key;
}

}  // namespace

HeadlessUi::HeadlessUi(ImVec2 display_size) {
    // Each fixture gets its own context over the shared atlas; it becomes current here so the io
    // setup below applies to it.
    context_ = ImGui::CreateContext(&shared_atlas());
    ImGui::SetCurrentContext(context_);
    ImGuiIO& io = ImGui::GetIO();
    // No ini or log files, so no state is read from or left on disk between tests.
    io.IniFilename = nullptr;
    io.LogFilename = nullptr;
    io.DisplaySize = display_size;
    io.DeltaTime = 1.0f / 60.0f;
    // As the program's renderer does: a window's drawing may pass 65,536
    // vertices.
    io.BackendFlags |= ImGuiBackendFlags_RendererHasVtxOffset;
    set_key_map(io);
    // Drops rectangles a previous fixture remembered, so a lookup never finds a stale one.
    remembered_rects().clear();
}

HeadlessUi::~HeadlessUi() {
    ImGui::DestroyContext(context_);
    remembered_rects().clear();
}

void HeadlessUi::frame() {
    // Made current first, because another fixture's context may have become current since this
    // one's last frame.
    ImGui::SetCurrentContext(context_);
    ImGui::GetIO().DeltaTime = 1.0f / 60.0f;
    keys_.begin_frame();
    begin_ui_text_frame();
    ImGui::NewFrame();
    FrameContext ctx(pacer_, keys_);
    // With no body set, an empty frame is still rendered.
    if (body_) body_(ctx);
    ImGui::Render();
}

void HeadlessUi::remember(std::string_view name) {
    // Takes the rectangle of the last item submitted, so this must be called right after that
    // widget in the body; a later call under the same name overwrites it.
    remembered_rects()[std::string(name)] = Rect{ImGui::GetItemRectMin(), ImGui::GetItemRectMax()};
}

std::optional<Rect> HeadlessUi::remembered(std::string_view name) const {
    const auto& rects = remembered_rects();
    const auto it = rects.find(name);
    if (it == rects.end()) return std::nullopt;
    return it->second;
}

std::vector<Rect> HeadlessUi::find_all_text(std::string_view label) const { return find_all_drawn_text(label); }

std::optional<Rect> HeadlessUi::find_text(std::string_view label) const { return find_drawn_text(label); }

std::optional<Rect> find_drawn_text(std::string_view label) {
    const std::vector<Rect> found = find_all_drawn_text(label);
    if (found.empty()) return std::nullopt;
    return found.front();
}

namespace {

// Half a pixel of slack, so a glyph lying on the clip edge up to rounding still counts as inside.
bool inside(const Rect& quad, const Rect& clip) {
    constexpr float kSlack = 0.5f;
    return quad.min.x >= clip.min.x - kSlack && quad.min.y >= clip.min.y - kSlack && quad.max.x <= clip.max.x + kSlack &&
           quad.max.y <= clip.max.y + kSlack;
}

// Where `label` is found in each of `runs`, in order; with `whole`, only
// where no glyph of it is cut by its clip rectangle.
std::vector<Rect> find_in_runs(const std::vector<std::vector<DrawnGlyph>>& runs, std::string_view label,
                               bool whole = false) {
    std::vector<Rect> found;
    const std::u32string wanted = visible_chars(label);
    // A label with no visible characters gives nothing rather than matching at every position.
    if (wanted.empty()) return found;
    for (const auto& run : runs) {
        // Every start position is tried, so overlapping occurrences each give a rectangle: "aa" in
        // a run "aaa" is found at starts 0 and 1.
        for (std::size_t start = 0; start + wanted.size() <= run.size(); ++start) {
            bool match = true;
            for (std::size_t k = 0; k < wanted.size() && match; ++k) {
                match = run[start + k].ch == wanted[k] && (!whole || inside(run[start + k].quad, run[start + k].clip));
            }
            if (!match) continue;
            // The result is the union of the matched glyphs' quads, which for wrapped text spans
            // every line it covers.
            Rect r = run[start].quad;
            for (std::size_t k = 1; k < wanted.size(); ++k) {
                const Rect& q = run[start + k].quad;
                r.min = ImVec2(std::fmin(r.min.x, q.min.x), std::fmin(r.min.y, q.min.y));
                r.max = ImVec2(std::fmax(r.max.x, q.max.x), std::fmax(r.max.y, q.max.y));
            }
            found.push_back(r);
        }
    }
    return found;
}

// Each run joined with those drawn right after it on lower lines: a
// wrapped text's lines come one after another, each below the last.
std::vector<std::vector<DrawnGlyph>> wrapped_runs() {
    std::vector<std::vector<DrawnGlyph>> joined;
    for (auto& run : drawn_runs()) {
        // A run whose first glyph lies below the last glyph of the group before it is appended to
        // that group; a run on the same line or higher starts a new group. Chains continue, so
        // three lines drawn in turn make one group.
        if (!joined.empty() && run.front().line_y > joined.back().back().line_y + 0.5f) {
            joined.back().insert(joined.back().end(), run.begin(), run.end());
        } else {
            joined.push_back(std::move(run));
        }
    }
    return joined;
}

}  // namespace

std::vector<Rect> find_all_drawn_text(std::string_view label) { return find_in_runs(drawn_runs(), label); }

std::vector<Rect> find_all_drawn_wrapped_text(std::string_view label) { return find_in_runs(wrapped_runs(), label); }

std::optional<Rect> find_drawn_wrapped_text(std::string_view label) {
    const std::vector<Rect> found = find_all_drawn_wrapped_text(label);
    if (found.empty()) return std::nullopt;
    return found.front();
}

std::optional<Rect> find_whole_wrapped_text(std::string_view label) {
    const std::vector<Rect> found = find_in_runs(wrapped_runs(), label, /*whole=*/true);
    if (found.empty()) return std::nullopt;
    return found.front();
}

void HeadlessUi::click_at(ImVec2 pos) {
    ImGuiIO& io = ImGui::GetIO();
    io.MousePos = pos;
    // The pointer moves with the button up first so ImGui sees the hover; the press and the
    // release then come in later frames, each as its own change of state.
    io.MouseDown[0] = false;
    frame();
    io.MouseDown[0] = true;
    frame();
    io.MouseDown[0] = false;
    frame();
}

bool HeadlessUi::click(std::string_view label) {
    // Searches the last rendered frame, so the label must already have been drawn before the
    // click.
    const auto r = find_text(label);
    if (!r) return false;
    click_at(r->center());
    return true;
}

bool HeadlessUi::click_remembered(std::string_view name) {
    const auto r = remembered(name);
    if (!r) return false;
    click_at(r->center());
    return true;
}

void HeadlessUi::type_text(std::string_view utf8) {
    // Copied into a std::string because a string_view need not end in a null.
    ImGui::GetIO().AddInputCharactersUTF8(std::string(utf8).c_str());
    frame();
}

void HeadlessUi::press_key(int glfw_key, bool with_modifiers) {
    ImGuiIO& io = ImGui::GetIO();
    Key k;
    // keys_ hears only keys that key_from_glfw can map, while ImGui gets every key.
    if (key_from_glfw(glfw_key, k)) keys_.record(k, with_modifiers);
    // The modifier reaches ImGui as Ctrl. KeysDown is indexed by the GLFW code, which set_key_map
    // tied to ImGui's keys; the key is down for one frame and up in the next.
    io.KeyCtrl = with_modifiers;
    io.KeysDown[glfw_key] = true;
    frame();
    io.KeysDown[glfw_key] = false;
    io.KeyCtrl = false;
    frame();
}

}  // namespace kestavo::testing
