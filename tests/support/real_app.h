// The real program's window under the test display, driven like a user
// would: real X input events (moves, clicks, key presses, typing) reach the
// window through the X server, and frames are drawn only when the program's
// own pacing asks for them. Text is found where the last frame drew it.
// Screenshots go to build/screenshots/<name>.png.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <imgui.h>

#include "app/app_state.h"
#include "harness.h"
#include "ui/screenshot.h"
#include "ui/window.h"

namespace kestavo::testing {

using namespace std::chrono_literals;

struct RealAppOptions {
    int width = 1600;
    int height = 900;
    // The per-user folder (cache, scenarios) goes to a fresh temporary
    // folder: tests never touch the real home.
    bool private_home = true;
};

class RealApp {
public:
    explicit RealApp(RealAppOptions options = {});
    ~RealApp();
    RealApp(const RealApp&) = delete;
    RealApp& operator=(const RealApp&) = delete;

    AppState& state() { return *app_; }
    // Closes the program as its window's close button does: the state goes,
    // and with it every job's receiver. The jobs are waited for when the
    // fixture ends; nothing may be drawn or asked of the state after this.
    void close();
    Window& window() { return *window_; }
    // The private home folder (empty without one).
    const std::filesystem::path& home() const { return home_; }

    // Waits for input or a due repaint, at most `max_wait`, and draws a
    // frame when the program's pacing says so; true when one was drawn.
    bool step(std::chrono::milliseconds max_wait = 10ms);
    // Steps for `duration`.
    void run_for(std::chrono::milliseconds duration);
    // Steps until `done()` holds or the time is up; returns done().
    bool run_until(const std::function<bool()>& done, std::chrono::milliseconds timeout = 10s);
    // Draws one frame now, whatever the pacing.
    void draw();

    // Where `label` was drawn in the last frame.
    std::optional<Rect> find_text(std::string_view label) const;
    bool shows(std::string_view label) const { return find_text(label).has_value(); }
    bool wait_for_text(std::string_view label, std::chrono::milliseconds timeout = 10s);
    bool wait_until_gone(std::string_view label, std::chrono::milliseconds timeout = 10s);

    // Real pointer and keyboard input (window coordinates, in pixels).
    void move_to(ImVec2 pos);
    void click_at(ImVec2 pos);
    // Clicks the centre of `label` as drawn in the last frame (waiting up to
    // a few seconds for it to appear); false when it never did.
    bool click(std::string_view label);
    // Turns the mouse wheel over `pos`: positive notches scroll down.
    void scroll_at(ImVec2 pos, int notches);
    // Presses and releases one key (an X keysym such as XK_Escape), with
    // Control held when `control` is set.
    void press_key(unsigned long keysym, bool control = false);
    // Types ASCII text, with Shift where the character needs it.
    void type(std::string_view ascii);
    // Pastes `utf8` where the keyboard is, as a user would: the text goes to
    // the clipboard, then Control+V is pressed.
    void paste(std::string_view utf8);

    // Draws a frame and keeps it as build/screenshots/<name>.png.
    RgbImage screenshot(std::string_view name);

private:
    void pump_input();

    RealAppOptions options_;
    std::filesystem::path home_;
    std::optional<std::string> saved_home_, saved_userprofile_;
    std::unique_ptr<Window> window_;
    std::unique_ptr<AppState> app_;
    FrameBody body_;
    void* display_ = nullptr;  // the X connection input is sent through
};

// build/screenshots/<name>.png in the source tree; the folder is created.
std::filesystem::path screenshot_file(std::string_view name);

// Runs the real program as a child process with HOME at `home`: its X
// window is found by title, input goes to it through the X server, and it is
// closed as a window manager would close it.
class ChildProgram {
public:
    // With `stderr_file`, the program's standard error goes to that file.
    ChildProgram(const std::filesystem::path& program, const std::filesystem::path& home,
                 const std::filesystem::path& stderr_file = {});
    ~ChildProgram();
    ChildProgram(const ChildProgram&) = delete;
    ChildProgram& operator=(const ChildProgram&) = delete;

    // Waits for the program's window to be mapped.
    bool wait_for_window(std::chrono::milliseconds timeout = 20s);
    void move_pointer_over_window();
    void press_key(unsigned long keysym);
    // Asks the window to close (WM_DELETE_WINDOW).
    void request_close();
    // Destroys the window outright, as `xdotool windowclose` does; returns
    // once the X server has done it.
    void destroy_window();
    // What the program wrote to standard error so far (with a stderr file).
    std::string stderr_text() const;
    // Waits for the process to end; its exit code, or none when it did not
    // end in time (it is then killed).
    std::optional<int> wait_exit(std::chrono::milliseconds timeout);
    int pid() const { return pid_; }

private:
    int pid_ = -1;
    void* display_ = nullptr;
    unsigned long window_ = 0;
    std::filesystem::path stderr_file_;
};

}  // namespace kestavo::testing
