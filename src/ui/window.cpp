#include "ui/window.h"

#include <array>
#include <cmath>
#include <utility>
#include <cstdio>
#include <thread>
#include <vector>

#include <GLFW/glfw3.h>
#include <imgui.h>
#include <imgui_impl_glfw.h>
#include <imgui_impl_opengl3.h>

#include <fmt/format.h>

#include "core/fault.h"
#include "core/text.h"
#include "ui/emoji.h"
#include "ui/file_dialog.h"
#include "ui/window_presence.h"

namespace kestavo {

namespace {

// GLFW reports errors through a callback; the last one explains a failure.
std::string& last_glfw_error() {
    static std::string text;
    return text;
}

void on_glfw_error(int code, const char* description) {
    last_glfw_error() = fmt::format("{} (0x{:x})", description ? description : "?", code);
}

bool any_modifier(int mods) {
    return (mods & (GLFW_MOD_SHIFT | GLFW_MOD_CONTROL | GLFW_MOD_ALT | GLFW_MOD_SUPER)) != 0;
}

// Clear colour behind the panels, seen only while the window is resized.
constexpr float kClear[4] = {0.063f, 0.075f, 0.11f, 1.0f};

// ImGui's OpenGL 3 renderer draws a window of more than 65,536 vertices (its
// indices are 16-bit) in parts, each with a vertex offset; that takes
// glDrawElementsBaseVertex, OpenGL 3.2. The shaders' language version goes
// with it.
constexpr int kGlMajor = 3;
constexpr int kGlMinor = 2;
constexpr const char* kGlslVersion = "#version 150";

// The window with an OpenGL 3.2 context or later: a core profile first (the
// only 3.2 some drivers offer), then any profile (drivers that offer 3.2 only
// as a compatibility profile). Null when neither can be had.
GLFWwindow* create_gl32_window(const WindowOptions& options) {
    for (const bool core : {true, false}) {
        glfwDefaultWindowHints();
        glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, kGlMajor);
        glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, kGlMinor);
        glfwWindowHint(GLFW_OPENGL_PROFILE, core ? GLFW_OPENGL_CORE_PROFILE : GLFW_OPENGL_ANY_PROFILE);
        glfwWindowHint(GLFW_OPENGL_FORWARD_COMPAT, core ? GLFW_TRUE : GLFW_FALSE);
        glfwWindowHint(GLFW_SCALE_TO_MONITOR, GLFW_TRUE);
        glfwWindowHint(GLFW_MAXIMIZED, options.maximized ? GLFW_TRUE : GLFW_FALSE);
        // Shown once watched (Window::open).
        glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);
        glfwWindowHintString(GLFW_X11_CLASS_NAME, options.app_id.c_str());
        glfwWindowHintString(GLFW_X11_INSTANCE_NAME, options.app_id.c_str());
        if (GLFWwindow* w = glfwCreateWindow(options.width, options.height, options.title.c_str(), nullptr, nullptr)) {
            return w;
        }
    }
    return nullptr;
}

}  // namespace

struct Window::Impl {
    bool renderer_ready = false;
    bool had_input = false;
    // Keys pressed since the last frame: a key released again before the
    // frame is kept down for that frame, so ImGui sees the press too.
    std::vector<int> pressed_since_frame;
    std::vector<int> release_before_next_frame;

    // A copy of the last frame's drawing, shown again while a native dialog
    // blocks the frame loop, so the window never looks frozen.
    std::vector<std::unique_ptr<ImDrawList>> last_lists;
    std::vector<ImDrawList*> last_list_ptrs;
    ImDrawData last_data;
    bool have_last = false;
};

WindowOptions kestavo_window_options() {
    WindowOptions o;
    o.title = "Kestavo";
    o.width = 1600;
    o.height = 900;
    o.min_width = 900;
    o.min_height = 540;
    o.maximized = true;
    o.app_id = "torvanel";
    return o;
}

bool FrameContext::keyboard_focused() const { return ImGui::GetIO().WantTextInput; }

std::string debug_string(const WindowError& e) {
    return fmt::format("{}({})", e.kind == WindowError::Kind::NoDisplay ? "NoDisplay" : "NoOpenGl3",
                       debug_text(e.detail));
}

std::string window_error_message(const WindowError& e) {
    if (e.kind == WindowError::Kind::NoDisplay) {
        return fmt::format("Kestavo ne peut pas ouvrir sa fenêtre : aucun affichage graphique "
                           "n'est disponible ({}).",
                           e.detail);
    }
    return fmt::format("Kestavo ne peut pas ouvrir sa fenêtre : OpenGL 3.2 n'est pas disponible "
                       "sur cet affichage ({}).",
                       e.detail);
}

std::expected<std::unique_ptr<Window>, WindowError> Window::open(const WindowOptions& options) {
    glfwSetErrorCallback(on_glfw_error);
    last_glfw_error().clear();
    if (!glfwInit()) {
        return std::unexpected(WindowError{WindowError::Kind::NoDisplay, last_glfw_error()});
    }
    GLFWwindow* w = create_gl32_window(options);
    if (!w) {
        WindowError err{WindowError::Kind::NoOpenGl3, last_glfw_error()};
        glfwTerminate();
        return std::unexpected(std::move(err));
    }

    std::unique_ptr<Window> win(new Window);
    win->window_ = w;
    win->impl_ = std::make_unique<Impl>();
    // Another program may destroy the window as soon as it appears: it is
    // watched before it is shown.
    watch_window_presence(w);
    if (options.visible) glfwShowWindow(w);
    float xs = 1.0f, ys = 1.0f;
    glfwGetWindowContentScale(w, &xs, &ys);
    win->content_scale_ = (xs > 0.0f && std::isfinite(xs)) ? xs : 1.0f;
    glfwSetWindowSizeLimits(w, static_cast<int>(options.min_width * win->content_scale_),
                            static_cast<int>(options.min_height * win->content_scale_), GLFW_DONT_CARE,
                            GLFW_DONT_CARE);
    glfwMakeContextCurrent(w);
    glfwSwapInterval(1);
    glfwSetWindowUserPointer(w, win.get());

    // Installed before ImGui's, which calls them first and then updates its own state.
    glfwSetKeyCallback(w, [](GLFWwindow* gw, int key, int, int action, int mods) {
        auto* self = static_cast<Window*>(glfwGetWindowUserPointer(gw));
        self->impl_->had_input = true;
        if (action != GLFW_PRESS) return;
        self->impl_->pressed_since_frame.push_back(key);
        Key k;
        if (key_from_glfw(key, k)) self->keys_.record(k, any_modifier(mods));
    });
    glfwSetCharCallback(w, [](GLFWwindow* gw, unsigned) {
        static_cast<Window*>(glfwGetWindowUserPointer(gw))->impl_->had_input = true;
    });
    glfwSetMouseButtonCallback(w, [](GLFWwindow* gw, int, int, int) {
        static_cast<Window*>(glfwGetWindowUserPointer(gw))->impl_->had_input = true;
    });
    glfwSetScrollCallback(w, [](GLFWwindow* gw, double, double) {
        static_cast<Window*>(glfwGetWindowUserPointer(gw))->impl_->had_input = true;
    });
    glfwSetWindowFocusCallback(w, [](GLFWwindow* gw, int) {
        static_cast<Window*>(glfwGetWindowUserPointer(gw))->impl_->had_input = true;
    });
    glfwSetCursorEnterCallback(w, [](GLFWwindow* gw, int) {
        static_cast<Window*>(glfwGetWindowUserPointer(gw))->impl_->had_input = true;
    });
    // ImGui does not listen to these; they are ours alone.
    glfwSetCursorPosCallback(w, [](GLFWwindow* gw, double, double) {
        static_cast<Window*>(glfwGetWindowUserPointer(gw))->impl_->had_input = true;
    });
    glfwSetFramebufferSizeCallback(w, [](GLFWwindow* gw, int, int) {
        static_cast<Window*>(glfwGetWindowUserPointer(gw))->impl_->had_input = true;
    });
    glfwSetWindowRefreshCallback(w, [](GLFWwindow* gw) {
        static_cast<Window*>(glfwGetWindowUserPointer(gw))->impl_->had_input = true;
    });

    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    // Nothing of the interface outlasts a run.
    io.IniFilename = nullptr;
    io.LogFilename = nullptr;
    ImGui_ImplGlfw_InitForOpenGL(w, true);
    win->impl_->renderer_ready = ImGui_ImplOpenGL3_Init(kGlslVersion);
    // Without vertex offsets one window's drawing past 65,536 vertices aborts
    // the program: better to say so now than to lose the user's work later.
    if (!win->impl_->renderer_ready || (io.BackendFlags & ImGuiBackendFlags_RendererHasVtxOffset) == 0) {
        const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
        return std::unexpected(WindowError{WindowError::Kind::NoOpenGl3,
                                           fmt::format("OpenGL {}", version ? version : "?")});
    }

    Window* raw = win.get();
    // A dialog open when the window is destroyed from outside ends at once:
    // the program then ends as on a close.
    set_modal_host(ModalHost{[raw] { return raw->redraw_last_frame(); }, w});
    return win;
}

Window::~Window() {
    set_modal_host({});
    if (impl_->renderer_ready) ImGui_ImplOpenGL3_Shutdown();
    ImGui_ImplGlfw_Shutdown();
    impl_->last_lists.clear();
    ImGui::DestroyContext();
    if (window_) glfwDestroyWindow(window_);
    glfwTerminate();
    end_window_watch();
}

bool Window::close_requested() const { return glfwWindowShouldClose(window_) != 0; }

bool Window::gone() const { return window_gone(false); }

bool Window::wait_for_frame(std::optional<std::chrono::steady_clock::duration> max_wait) {
    auto wait = pacer_.wait_time(FramePacer::Clock::now());
    if (max_wait && (!wait || *wait > *max_wait)) wait = *max_wait;
    if (!wait) {
        glfwWaitEvents();
    } else if (*wait <= FramePacer::Clock::duration::zero()) {
        glfwPollEvents();
    } else {
        glfwWaitEventsTimeout(std::chrono::duration<double>(*wait).count());
    }
    const bool input = std::exchange(impl_->had_input, false);
    // GLFW says nothing of a window destroyed by another program; whatever
    // woke the loop (that destruction included), the window is checked.
    if (window_gone(true)) return false;
    return pacer_.should_draw(input, FramePacer::Clock::now());
}

bool Window::draw_frame(const FrameBody& body) {
    if (gone()) return false;
    ImGuiIO& io = ImGui::GetIO();
    for (int key : impl_->release_before_next_frame) {
        if (key >= 0 && key < IM_ARRAYSIZE(io.KeysDown) && glfwGetKey(window_, key) != GLFW_PRESS) {
            io.KeysDown[key] = false;
        }
    }
    impl_->release_before_next_frame.clear();
    for (int key : impl_->pressed_since_frame) {
        if (key >= 0 && key < IM_ARRAYSIZE(io.KeysDown) && !io.KeysDown[key]) {
            io.KeysDown[key] = true;
            impl_->release_before_next_frame.push_back(key);
        }
    }
    impl_->pressed_since_frame.clear();
    keys_.begin_frame();

    ImGui_ImplOpenGL3_NewFrame();
    ImGui_ImplGlfw_NewFrame();
    // The sizes of a window destroyed meanwhile read as garbage, and ImGui
    // stops the program on a size below zero: no frame then.
    if (gone() || !(io.DisplaySize.x >= 0.0f && io.DisplaySize.y >= 0.0f)) return false;
    begin_ui_text_frame();
    ImGui::NewFrame();
    FrameContext ctx(pacer_, keys_);
    if (body) body(ctx);
    // The text cursor of a focused field blinks.
    if (io.WantTextInput) ctx.request_repaint_after(std::chrono::milliseconds(530));
    ImGui::Render();

    int fb_w = 0, fb_h = 0;
    glfwGetFramebufferSize(window_, &fb_w, &fb_h);
    // Gone while the body ran: nothing left to draw into.
    if (gone()) return false;
    glViewport(0, 0, fb_w, fb_h);
    glClearColor(kClear[0], kClear[1], kClear[2], kClear[3]);
    glClear(GL_COLOR_BUFFER_BIT);
    ImDrawData* data = ImGui::GetDrawData();
    ImGui_ImplOpenGL3_RenderDrawData(data);
    keep_last_frame(data);
    return true;
}

void Window::present() {
    if (!gone()) glfwSwapBuffers(window_);
}

void Window::keep_last_frame(const ImDrawData* data) {
    Impl& m = *impl_;
    m.have_last = data && data->Valid;
    if (!m.have_last) return;
    while (m.last_lists.size() < static_cast<std::size_t>(data->CmdListsCount)) {
        m.last_lists.push_back(std::make_unique<ImDrawList>(ImGui::GetDrawListSharedData()));
    }
    m.last_list_ptrs.clear();
    for (int i = 0; i < data->CmdListsCount; ++i) {
        ImDrawList& copy = *m.last_lists[static_cast<std::size_t>(i)];
        const ImDrawList& src = *data->CmdLists[i];
        copy.CmdBuffer = src.CmdBuffer;
        copy.IdxBuffer = src.IdxBuffer;
        copy.VtxBuffer = src.VtxBuffer;
        copy.Flags = src.Flags;
        m.last_list_ptrs.push_back(&copy);
    }
    m.last_data = *data;
    m.last_data.CmdLists = m.last_list_ptrs.data();
}

bool Window::redraw_last_frame() {
    Impl& m = *impl_;
    // Input meant for the main window while a dialog is up must not act once
    // it closes: ImGui's callbacks are taken out while the events are read.
    glfwSetMouseButtonCallback(window_, nullptr);
    glfwSetScrollCallback(window_, nullptr);
    glfwSetKeyCallback(window_, nullptr);
    glfwSetCharCallback(window_, nullptr);
    glfwPollEvents();
    glfwSetMouseButtonCallback(window_, ImGui_ImplGlfw_MouseButtonCallback);
    glfwSetScrollCallback(window_, ImGui_ImplGlfw_ScrollCallback);
    glfwSetKeyCallback(window_, ImGui_ImplGlfw_KeyCallback);
    glfwSetCharCallback(window_, ImGui_ImplGlfw_CharCallback);
    m.had_input = false;
    ++modal_redraws_;
    if (window_gone(true)) return false;

    int fb_w = 0, fb_h = 0;
    glfwGetFramebufferSize(window_, &fb_w, &fb_h);
    glViewport(0, 0, fb_w, fb_h);
    glClearColor(kClear[0], kClear[1], kClear[2], kClear[3]);
    glClear(GL_COLOR_BUFFER_BIT);
    if (m.have_last) ImGui_ImplOpenGL3_RenderDrawData(&m.last_data);
    glfwSwapBuffers(window_);
    return true;
}

int run_event_loop(const WindowOptions& options, const AppCreator& creator) {
    auto opened = Window::open(options);
    if (!opened) {
        const std::string message = window_error_message(opened.error()) + "\n";
        std::fwrite(message.data(), 1, message.size(), stderr);
        return 1;
    }
    Window& window = **opened;
    CreationContext creation{window.content_scale()};
    FrameBody body = creator ? creator(creation) : FrameBody{};
    while (!window.close_requested() && !window.gone()) {
        if (!window.wait_for_frame()) continue;
        if (window.draw_frame(body)) window.present();
    }
    // Nothing is lost with the window (files are saved whole): the program
    // ends as on a close, and says why.
    if (window.gone()) std::fputs("Kestavo s'arrête : sa fenêtre a été fermée de l'extérieur.\n", stderr);
    return 0;
}

}  // namespace kestavo
