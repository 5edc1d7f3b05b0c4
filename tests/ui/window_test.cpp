#include "ui/window.h"

#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include <GLFW/glfw3.h>
#include <imgui.h>

#include <cfloat>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/text.h"
#include "other_program.h"
#include "png_read.h"
#include "ui/emoji.h"
#include "ui/file_dialog.h"
#include "ui/fonts.h"
#include "ui/screenshot.h"

// Xlib last: its macros (None, Bool, Status ...) would clash with the
// headers above.
#define GLFW_EXPOSE_NATIVE_X11
#include <GLFW/glfw3native.h>

namespace kestavo {
namespace {

constexpr const char* kSampleLine = "Réglages ✅ 📁 ♠ Œ 💾 🪨";

WindowOptions test_window(int width, int height) {
    WindowOptions o = kestavo_window_options();
    o.maximized = false;
    o.width = width;
    o.height = height;
    return o;
}

void install_test_fonts(float scale) {
    FontSetup setup;
    setup.content_scale = scale;
    install_fonts(*ImGui::GetIO().Fonts, setup);
}

std::string utf8_of(char32_t c) {
    std::string s;
    utf8_append(s, c);
    return s;
}

// Lit pixels (white text on black) of a rectangle, as a mask.
struct Mask {
    int w = 0, h = 0;
    std::vector<bool> on;
    int count() const { return static_cast<int>(std::count(on.begin(), on.end(), true)); }
};

Mask mask_of(const RgbImage& img, int x0, int y0, int w, int h) {
    Mask m{w, h, std::vector<bool>(static_cast<std::size_t>(w) * h, false)};
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const int px = x0 + x, py = y0 + y;
            if (px < 0 || py < 0 || px >= static_cast<int>(img.width) || py >= static_cast<int>(img.height)) continue;
            const std::uint8_t* p = img.pixel(static_cast<std::uint32_t>(px), static_cast<std::uint32_t>(py));
            m.on[static_cast<std::size_t>(y) * w + x] = p[0] + p[1] + p[2] > 3 * 96;
        }
    }
    return m;
}

int differing(const Mask& a, const Mask& b) {
    int n = 0;
    for (std::size_t i = 0; i < a.on.size() && i < b.on.size(); ++i) n += a.on[i] != b.on[i];
    return n;
}

// With the views' pictures, wherever the tests are run from.
std::filesystem::path screenshot_path(const std::string& name) {
    const std::filesystem::path dir = std::filesystem::path(KESTAVO_SOURCE_DIR) / "build" / "screenshots";
    std::filesystem::create_directories(dir);
    return dir / name;
}

TEST(RealWindow, EveryInterfaceSymbolAndEmojiDrawsItsOwnGlyph) {
    auto opened = Window::open(test_window(1280, 800));
    ASSERT_TRUE(opened) << debug_string(opened.error());
    Window& window = **opened;
    install_test_fonts(window.content_scale());

    // The whole list: symbols, emoji and every character of the sample line.
    std::vector<std::string> items;
    for (char32_t c : interface_symbols()) {
        if (c != 0xFFFD) items.push_back(utf8_of(c));
    }
    for (char32_t e : interface_emoji()) items.push_back(utf8_of(e));
    for (char32_t c : utf8_decode(kSampleLine)) {
        if (c != U' ') items.push_back(utf8_of(c));
    }

    struct Style {
        float pt;
        bool bold;
        const char* file;
    };
    for (const Style style : {Style{kBodyPt, false, "glyphs_body.png"}, Style{kHeadingPt, true, "glyphs_heading_bold.png"},
                              Style{36.0f, false, "glyphs_36.png"}}) {
        ImFont* f = font(style.pt, style.bold);
        const float size = f->FontSize;
        const int cell_w = static_cast<int>(size * 2.2f), cell_h = static_cast<int>(size * 1.6f);
        int fb_w = 0, fb_h = 0;
        glfwGetFramebufferSize(window.handle(), &fb_w, &fb_h);
        const int columns = fb_w / cell_w - 1;
        const auto cell_pos = [&](std::size_t i) {  // cell 0 holds the fallback glyph
            return ImVec2(static_cast<float>((i % columns) * cell_w + 4), static_cast<float>((i / columns) * cell_h + 4));
        };
        const float line_y = static_cast<float>(((items.size() + 1) / columns + 2) * cell_h);
        const std::string line = for_drawing(kSampleLine);

        window.draw_frame([&](FrameContext&) {
            ImDrawList* dl = ImGui::GetBackgroundDrawList();
            dl->AddRectFilled(ImVec2(0, 0), ImGui::GetIO().DisplaySize, IM_COL32(0, 0, 0, 255));
            dl->AddText(f, size, cell_pos(0), IM_COL32_WHITE, ui_text("\xEF\xBF\xBD"));
            for (std::size_t i = 0; i < items.size(); ++i) {
                dl->AddText(f, size, cell_pos(i + 1), IM_COL32_WHITE, ui_text(items[i]));
            }
            dl->AddText(f, size, ImVec2(4, line_y), IM_COL32_WHITE, ui_text(kSampleLine));
        });
        const RgbImage shot = read_back_buffer(static_cast<std::uint32_t>(fb_w), static_cast<std::uint32_t>(fb_h));
        window.present();
        ASSERT_TRUE(save_screenshot(shot, screenshot_path(style.file)).has_value());

        const auto cell_mask = [&](std::size_t i) {
            const ImVec2 p = cell_pos(i);
            return mask_of(shot, static_cast<int>(p.x) - 2, static_cast<int>(p.y) - 2, cell_w - 2, cell_h - 2);
        };
        const Mask fallback = cell_mask(0);
        ASSERT_GT(fallback.count(), 3);
        for (std::size_t i = 0; i < items.size(); ++i) {
            const Mask m = cell_mask(i + 1);
            EXPECT_GT(m.count(), 0) << debug_text(items[i]) << " drew nothing at " << style.pt;
            EXPECT_GT(differing(m, fallback), 3) << debug_text(items[i]) << " drew the missing-glyph box at " << style.pt;
        }

        // The sample line itself: every character covers a span of its own
        // with ink in it, and none is the fallback glyph.
        const char* begin = line.c_str();
        std::size_t pos = 0;
        while (pos < line.size()) {
            const DecodedChar d = utf8_decode_at(line, pos);
            const float x0 = f->CalcTextSizeA(size, FLT_MAX, 0, begin, begin + pos).x;
            const float x1 = f->CalcTextSizeA(size, FLT_MAX, 0, begin, begin + pos + d.size).x;
            pos += d.size;
            if (d.ch == U' ') continue;
            const Mask m = mask_of(shot, 4 + static_cast<int>(x0), static_cast<int>(line_y) - 2,
                                   static_cast<int>(x1 - x0) + 1, cell_h - 2);
            EXPECT_GT(m.count(), 0) << "U+" << std::hex << static_cast<unsigned>(d.ch) << " in the line";
            EXPECT_NE(f->FindGlyph(static_cast<ImWchar>(d.ch)), f->FallbackGlyph)
                << "U+" << std::hex << static_cast<unsigned>(d.ch) << " in the line";
        }
    }
}

TEST(RealWindow, ScreenshotsReadBackWhatWasDrawn) {
    auto opened = Window::open(test_window(320, 200));
    ASSERT_TRUE(opened) << debug_string(opened.error());
    Window& window = **opened;
    install_test_fonts(window.content_scale());
    window.draw_frame([](FrameContext&) {
        ImDrawList* dl = ImGui::GetBackgroundDrawList();
        dl->AddRectFilled(ImVec2(0, 0), ImVec2(320, 200), IM_COL32(0, 0, 0, 255));
        dl->AddRectFilled(ImVec2(10, 20), ImVec2(30, 40), IM_COL32(200, 40, 90, 255));
    });
    const RgbImage shot = read_back_buffer(320, 200);
    window.present();
    EXPECT_EQ(std::vector<int>(shot.pixel(15, 25), shot.pixel(15, 25) + 3), (std::vector<int>{200, 40, 90}));
    EXPECT_EQ(std::vector<int>(shot.pixel(15, 5), shot.pixel(15, 5) + 3), (std::vector<int>{0, 0, 0}));
    const auto path = screenshot_path("read_back.png");
    ASSERT_TRUE(save_screenshot(shot, path).has_value());
    const auto back = testing::read_png_rgb(path);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->rgb, shot.rgb);
}

TEST(RealWindowLoop, RunsTheCreatorThenFramesUntilTheWindowCloses) {
    int frames = 0;
    bool created = false;
    const int rc = run_event_loop(test_window(640, 400), [&](CreationContext& c) {
        created = true;
        EXPECT_GT(c.content_scale, 0.0f);
        install_test_fonts(c.content_scale);
        return FrameBody([&](FrameContext& ctx) {
            ++frames;
            ImGui::Begin(ui_text("📁  Fenêtre"));
            ImGui::TextUnformatted(ui_text("✅ prêt"));
            ImGui::End();
            // Repaint requests keep frames coming after the first burst.
            if (frames < 8) {
                ctx.request_repaint_after(std::chrono::milliseconds(5));
            } else {
                glfwSetWindowShouldClose(glfwGetCurrentContext(), GLFW_TRUE);
            }
        });
    });
    EXPECT_EQ(rc, 0);
    EXPECT_TRUE(created);
    EXPECT_EQ(frames, 8);
}

TEST(RealWindowLoop, WithoutADisplayItSaysSoInFrenchAndFails) {
    const char* display = std::getenv("DISPLAY");
    const std::string saved = display ? display : "";
    ::unsetenv("DISPLAY");
    ::testing::internal::CaptureStderr();
    bool created = false;
    const int rc = run_event_loop(test_window(640, 400), [&](CreationContext&) {
        created = true;
        return FrameBody{};
    });
    const std::string err = ::testing::internal::GetCapturedStderr();
    if (display) ::setenv("DISPLAY", saved.c_str(), 1);
    EXPECT_EQ(rc, 1);
    EXPECT_FALSE(created);
    EXPECT_THAT(err, ::testing::HasSubstr("Kestavo ne peut pas ouvrir sa fenêtre : aucun affichage graphique"));
}

// A window whose drawing passes 65,536 vertices needs OpenGL 3.2: a display
// that offers less is told at start-up, in French, and not met later by an
// abort that loses the user's work. Mesa is made to offer 3.1 at most; it
// reads that setting once per process, so the capped start runs in a fresh
// one.
TEST(RealWindowLoop, WithoutOpenGl32ItSaysSoInFrenchAndFails) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            ::setenv("MESA_GL_VERSION_OVERRIDE", "3.1", 1);
            bool created = false;
            const int rc = run_event_loop(test_window(640, 400), [&](CreationContext&) {
                created = true;
                glfwSetWindowShouldClose(glfwGetCurrentContext(), GLFW_TRUE);
                return FrameBody{};
            });
            std::exit(rc == 1 && !created ? 1 : 2);
        },
        ::testing::ExitedWithCode(1),
        "Kestavo ne peut pas ouvrir sa fen.*tre : OpenGL 3\\.2 n'est pas disponible sur cet affichage");

    // The same display offers 3.2 again: the window opens, with a renderer
    // that draws large windows in parts.
    auto opened = Window::open(test_window(320, 200));
    ASSERT_TRUE(opened) << debug_string(opened.error());
    EXPECT_TRUE(ImGui::GetIO().BackendFlags & ImGuiBackendFlags_RendererHasVtxOffset);
}

using testing::OtherProgram;

// The event loop on a small window that draws a few words in every frame
// and asks for the next one at once; `in_second_frame` runs in the second.
// Whatever it does, the loop ends: past 50 frames the window is closed.
struct LoopRun {
    int rc = -1;
    int frames = 0;
    std::string err;  // what went to standard error
};

LoopRun run_loop(const std::function<void()>& in_second_frame) {
    LoopRun run;
    ::testing::internal::CaptureStderr();
    run.rc = run_event_loop(test_window(640, 400), [&](CreationContext& c) {
        install_test_fonts(c.content_scale);
        return FrameBody([&](FrameContext& ctx) {
            ++run.frames;
            ImGui::Begin("Fenêtre");
            ImGui::TextUnformatted("prêt");
            ImGui::End();
            ctx.request_repaint_after(std::chrono::milliseconds(5));
            if (run.frames == 2) {
                in_second_frame();
            } else if (run.frames > 50) {
                glfwSetWindowShouldClose(glfwGetCurrentContext(), GLFW_TRUE);
            }
        });
    });
    run.err = ::testing::internal::GetCapturedStderr();
    return run;
}

// Another program destroys the window outright (`xdotool windowclose`) while
// a frame is being drawn: the loop ends as on a close, says why in French,
// and no frame runs after that one.
TEST(RealWindowLoop, AWindowDestroyedByAnotherProgramEndsTheLoopAsAClose) {
    const OtherProgram other;
    ASSERT_TRUE(other.connected());
    const LoopRun run = run_loop([&] { other.destroy(glfwGetX11Window(glfwGetCurrentContext())); });
    EXPECT_EQ(run.rc, 0);
    EXPECT_EQ(run.frames, 2);
    EXPECT_THAT(run.err, ::testing::HasSubstr("Kestavo s'arrête : sa fenêtre a été fermée de l'extérieur."));
}

// The window destroyed from outside while a native dialog is open over it:
// the dialog is cancelled at once (it does not wait for someone to dismiss
// it over nothing), a dialog asked for after that is not shown, and the
// loop ends as on a close.
TEST(RealWindowLoop, AWindowDestroyedUnderADialogCancelsItAndEndsAsAClose) {
    std::optional<std::optional<std::filesystem::path>> chosen, asked_after;
    bool acted = false, dialog_gone = false, shown_after = true;
    std::string hung;
    const LoopRun run = run_loop([&] {
        try {
            {
                testing::DialogDriver driver(testing::DialogAct::DestroyMainWindow);
                chosen = save_file_dialog({"Exporter", {"Image PNG", {"png"}}, "spot.png"});
                acted = driver.acted();
                dialog_gone = driver.dialog_gone();
            }
            testing::DialogDriver driver(testing::DialogAct::Escape);
            asked_after = open_file_dialog({"Charger un spot", {"Spot torvanel", {"spot"}}});
            shown_after = driver.acted();
        } catch (const testing::DialogHung& h) {
            hung = h.what();
        }
    });
    EXPECT_EQ(hung, "");
    EXPECT_EQ(run.rc, 0);
    EXPECT_EQ(run.frames, 2);
    EXPECT_THAT(run.err, ::testing::HasSubstr("Kestavo s'arrête : sa fenêtre a été fermée de l'extérieur."));
    EXPECT_TRUE(acted);
    EXPECT_TRUE(dialog_gone);
    ASSERT_TRUE(chosen.has_value());
    EXPECT_FALSE(chosen->has_value());
    ASSERT_TRUE(asked_after.has_value());
    EXPECT_FALSE(asked_after->has_value());
    EXPECT_FALSE(shown_after);
    EXPECT_FALSE(file_dialog_open());
}

// Draws until the window's pacing has nothing more due: the loop would now
// sleep until the next event.
void draw_until_idle(Window& window, const FrameBody& body) {
    while (window.wait_for_frame(std::chrono::milliseconds(200))) {
        if (window.draw_frame(body)) window.present();
    }
}


// Nothing is due, so the loop sleeps until an event: the destruction's own
// event wakes it, and the window is found gone then, not at some later input.
TEST(RealWindowGone, AnIdleWindowIsFoundGoneWhenItsDestructionWakesTheLoop) {
    const OtherProgram other;
    ASSERT_TRUE(other.connected());
    {
        auto opened = Window::open(test_window(640, 400));
        ASSERT_TRUE(opened) << debug_string(opened.error());
        Window& window = **opened;
        install_test_fonts(window.content_scale());
        int runs = 0;
        const FrameBody body = [&](FrameContext&) { ++runs; };
        draw_until_idle(window, body);
        ASSERT_GT(runs, 0);
        ASSERT_FALSE(window.pacer().wait_time(FramePacer::Clock::now()).has_value());
        EXPECT_FALSE(window.gone());

        other.destroy(testing::x_window_of(window));
        EXPECT_FALSE(window.wait_for_frame(std::chrono::seconds(60)));
        EXPECT_TRUE(window.gone());
        const int before = runs;
        EXPECT_FALSE(window.draw_frame(body));
        EXPECT_EQ(runs, before);
    }
}

// The window goes between the loop's check and the next frame: that frame
// reads the sizes of a window that is no more. It is skipped before ImGui
// starts it, and the body does not run.
TEST(RealWindowGone, AFrameStartedAfterTheWindowWentIsSkipped) {
    const OtherProgram other;
    ASSERT_TRUE(other.connected());
    {
        auto opened = Window::open(test_window(640, 400));
        ASSERT_TRUE(opened) << debug_string(opened.error());
        Window& window = **opened;
        install_test_fonts(window.content_scale());
        int runs = 0;
        const FrameBody body = [&](FrameContext&) { ++runs; };
        ASSERT_TRUE(window.draw_frame(body));
        window.present();
        const int imgui_frames = ImGui::GetFrameCount();

        other.destroy(testing::x_window_of(window));
        EXPECT_FALSE(window.draw_frame(body));
        EXPECT_EQ(runs, 1);
        EXPECT_EQ(ImGui::GetFrameCount(), imgui_frames);
        EXPECT_TRUE(window.gone());
        window.present();
    }
}

// The window goes while the body draws: the frame is not presented.
TEST(RealWindowGone, AWindowDestroyedWhileTheBodyRunsLeavesNoFrameToPresent) {
    const OtherProgram other;
    ASSERT_TRUE(other.connected());
    {
        auto opened = Window::open(test_window(640, 400));
        ASSERT_TRUE(opened) << debug_string(opened.error());
        Window& window = **opened;
        install_test_fonts(window.content_scale());
        EXPECT_FALSE(window.draw_frame([&](FrameContext&) {
            ImGui::Begin("Fenêtre");
            ImGui::TextUnformatted("prêt");
            ImGui::End();
            other.destroy(testing::x_window_of(window));
        }));
        EXPECT_TRUE(window.gone());
        window.present();
    }
}

// Xlib has one error handler for the whole process, and GTK sets its own
// when a file dialog first opens. Errors about the window still come to the
// watch; the others still go to the handler set before.
std::vector<XID> g_errors_seen;
int record_error(Display*, XErrorEvent* error) {
    g_errors_seen.push_back(error->resourceid);
    return 0;
}

TEST(RealWindowGone, ErrorsAboutOtherWindowsStillReachTheHandlerSetBefore) {
    const XErrorHandler original = XSetErrorHandler(nullptr);
    XSetErrorHandler(original);
    const OtherProgram other;
    ASSERT_TRUE(other.connected());
    // An id the server no longer knows, that nobody else can be given.
    Display* other_display = static_cast<Display*>(other.display());
    const ::Window dead = XCreateSimpleWindow(other_display, DefaultRootWindow(other_display), 0, 0, 1, 1, 0, 0, 0);
    XDestroyWindow(other_display, dead);
    XSync(other_display, False);
    g_errors_seen.clear();
    {
        auto opened = Window::open(test_window(640, 400));
        ASSERT_TRUE(opened) << debug_string(opened.error());
        Window& window = **opened;
        install_test_fonts(window.content_scale());
        draw_until_idle(window, FrameBody([](FrameContext&) {}));
        XSetErrorHandler(record_error);  // as GTK does

        other.destroy(testing::x_window_of(window));
        EXPECT_FALSE(window.wait_for_frame(std::chrono::seconds(60)));
        EXPECT_TRUE(window.gone());
        Display* own = glfwGetX11Display();
        XWindowAttributes attributes;
        EXPECT_EQ(XGetWindowAttributes(own, dead, &attributes), 0);
        EXPECT_EQ(g_errors_seen, std::vector<XID>{dead});
    }
    EXPECT_EQ(g_errors_seen, std::vector<XID>{dead});
    XSetErrorHandler(original);
}

}  // namespace
}  // namespace kestavo
