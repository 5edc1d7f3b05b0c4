// The program's one window: GLFW, an OpenGL 3.2 context and Dear ImGui, and
// the event loop that draws it only when needed.
#pragma once

#include <chrono>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "ui/frame_pacer.h"
#include "ui/key_presses.h"

struct GLFWwindow;
struct ImDrawData;

namespace kestavo {

struct WindowOptions {
    std::string title;
    int width = 0;   // restored size, in points
    int height = 0;
    int min_width = 0;
    int min_height = 0;
    bool maximized = false;
    std::string app_id;  // X11 class and instance name
    bool visible = true;
};

// "Kestavo", 1600 × 900 restored, at least 900 × 540, maximized, "torvanel".
WindowOptions kestavo_window_options();

// What the frame body may ask of the loop while it draws.
class FrameContext {
public:
    FrameContext(FramePacer& pacer, KeyPresses& keys) : pacer_(pacer), keys_(keys) {}

    // Draw another frame `ms` milliseconds from now at the latest.
    void request_repaint_after(std::chrono::milliseconds ms) {
        pacer_.request_repaint_after(ms, FramePacer::Clock::now());
    }
    // A press of `key` made without modifiers since the previous frame; the
    // press is used up.
    bool consume_key(Key key) { return keys_.consume(key); }
    // Some widget has the keyboard (typing into a text field).
    bool keyboard_focused() const;

private:
    FramePacer& pacer_;
    KeyPresses& keys_;
};

// The per-frame body: draws the whole interface with ImGui calls.
using FrameBody = std::function<void(FrameContext&)>;

// What the creator gets once the window and ImGui exist.
struct CreationContext {
    float content_scale = 1.0f;  // pixels per point of the window's monitor
};

// Runs once, before the first frame: installs fonts and theme, builds the
// application and returns its frame body.
using AppCreator = std::function<FrameBody(CreationContext&)>;

struct WindowError {
    enum class Kind { NoDisplay, NoOpenGl3 };
    Kind kind = Kind::NoDisplay;
    std::string detail;  // GLFW's description, or the OpenGL version found
};

std::string debug_string(const WindowError& e);
// The French message shown to the user on standard error.
std::string window_error_message(const WindowError& e);

// An open window with ImGui and its renderer ready. One at a time.
class Window {
public:
    static std::expected<std::unique_ptr<Window>, WindowError> open(const WindowOptions& options);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    GLFWwindow* handle() const { return window_; }
    float content_scale() const { return content_scale_; }
    bool close_requested() const;
    // The window was destroyed by another program: nothing more can be drawn.
    bool gone() const;

    // Waits for events (or not, as the pacer says) and gathers them; true
    // when a frame must be drawn now, never once the window is gone.
    // `max_wait` bounds the wait (a test driving the window gets control
    // back even when nothing is due).
    bool wait_for_frame(std::optional<std::chrono::steady_clock::duration> max_wait = std::nullopt);

    // Draws one frame into the back buffer: ImGui frame, body, render. The
    // caller then presents it (present()), after reading pixels if it wants.
    // False when there is no frame to present: the window is gone (found
    // before the body ran, or while it ran), or its size reads below zero
    // (the body did not run).
    bool draw_frame(const FrameBody& body);
    void present();

    // Makes the next frames draw at once (fonts changed, for instance).
    void request_frames() { pacer_.should_draw(true, FramePacer::Clock::now()); }

    FramePacer& pacer() { return pacer_; }
    KeyPresses& keys() { return keys_; }

    // Shows the last frame again and answers the window system, without
    // running the frame body or passing input on: what the window does while
    // a native dialog blocks the frame loop. False once the window is gone
    // (nothing drawn then).
    bool redraw_last_frame();
    int modal_redraws() const { return modal_redraws_; }

    struct Impl;

private:
    Window() = default;
    void keep_last_frame(const ImDrawData* data);
    int modal_redraws_ = 0;
    GLFWwindow* window_ = nullptr;
    float content_scale_ = 1.0f;
    FramePacer pacer_;
    KeyPresses keys_;
    std::unique_ptr<Impl> impl_;
};

// Opens the window, runs `creator`, then draws frames until the user closes
// the window or another program destroys it. Returns the process exit code:
// 0 when closed by the user, and when destroyed (then said on standard
// error); otherwise the reason is written to standard error and the code
// is 1.
int run_event_loop(const WindowOptions& options, const AppCreator& creator);

}  // namespace kestavo
