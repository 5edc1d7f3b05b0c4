// The real program's window under the test display, driven like a user
// would: real X input events (moves, clicks, wheel turns, key presses,
// typing) reach the window through the X server. Text is found where the
// last frame drew it. Screenshots go to build/screenshots/<name>.png.
//
// No step trusts the machine's speed: every input is sent, the X server is
// made to take it (XSync), and the step returns only once the program has
// seen it as the program sees it (the pointer where it was sent, the button
// or key down then up, the wheel turned), each part drawn in a frame of its
// own. A key is held only until the program has seen it go down, and the
// server's key repeat is off while a RealApp lives, so no key ever repeats.
// The bounds of those waits only turn a hang into a failure: they end as soon
// as the input has been seen.
#pragma once

#include <chrono>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include <imgui.h>

#include "app/app_state.h"
#include "harness.h"
#include "other_program.h"
#include "ui/screenshot.h"
#include "ui/window.h"

namespace kestavo::testing {

using namespace std::chrono_literals;

// How long one input may take to reach the program before the step fails:
// far beyond what a loaded machine needs (tens of milliseconds), since the
// wait ends as soon as the input arrives.
inline constexpr std::chrono::milliseconds kInputBound = 60s;

// A point as a click target: the pointer must be within a pixel of it.
inline Rect around(ImVec2 p) { return Rect{ImVec2(p.x - 1, p.y - 1), ImVec2(p.x + 1, p.y + 1)}; }

struct RealAppOptions {
    int width = 1600;
    int height = 900;
    // The per-user folder (cache, scenarios) goes to a fresh temporary
    // folder: tests never touch the real home.
    bool private_home = true;
};

// Thrown by what needs the program when its window could not open: the test
// fails with the reason instead of crashing.
struct NotOpened : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class RealApp {
public:
    explicit RealApp(RealAppOptions options = {});
    ~RealApp();
    RealApp(const RealApp&) = delete;
    RealApp& operator=(const RealApp&) = delete;

    // Whether the window, the program's state and the input connection all
    // opened; when not, why (the constructor also reports it as a failure).
    bool opened() const { return app_ != nullptr && other_.connected(); }
    const std::string& open_failure() const { return failure_; }

    AppState& state();
    // Closes the program as its window's close button does: the state goes,
    // and with it every job's receiver. The jobs are waited for when the
    // fixture ends; nothing may be drawn or asked of the state after this.
    void close();
    Window& window();
    // The private home folder (empty without one).
    const std::filesystem::path& home() const { return home_; }

    // Waits for input or a due repaint, at most `max_wait`, and draws a
    // frame when the program's pacing says so; true when one was drawn.
    bool step(std::chrono::milliseconds max_wait = 10ms);
    // Steps for `duration`, as the program runs on its own meanwhile.
    void run_for(std::chrono::milliseconds duration);
    // Steps until `done()` holds or the time is up; returns done().
    bool run_until(const std::function<bool()>& done, std::chrono::milliseconds timeout = 10s);
    // Draws one frame now, whatever the pacing, after the events that
    // arrived meanwhile.
    void draw();
    // Draws `count` frames that way: what a window laid out from its last
    // frame's sizes needs to settle.
    void draw_frames(int count);

    // Where `label` was drawn in the last frame.
    std::optional<Rect> find_text(std::string_view label) const;
    bool shows(std::string_view label) const { return find_text(label).has_value(); }
    bool wait_for_text(std::string_view label, std::chrono::milliseconds timeout = 10s);
    bool wait_until_gone(std::string_view label, std::chrono::milliseconds timeout = 10s);
    // Where `locate` finds its target in the last frame once it stays put
    // over two frames (a window that fits its contents, text above it that
    // just changed or a wheel turn still being applied move it); none when
    // it is not drawn within `appear`.
    std::optional<Rect> settled(const std::function<std::optional<Rect>()>& locate,
                                std::chrono::milliseconds appear = 10s);
    std::optional<Rect> settled(std::string_view label, std::chrono::milliseconds appear = 10s);

    // Real pointer and keyboard input (window coordinates, in points). Each
    // returns once the program has seen the whole input, and fails the test
    // when it never does.
    void move_to(ImVec2 pos);
    void click_at(ImVec2 pos);
    // Clicks the centre of `label` as drawn (waiting up to `appear` for it
    // to be drawn, then for it to stay put over two frames); false when it
    // never was. The click counts only when the label was under the pointer
    // in the frame that saw the button go down; a click that landed
    // elsewhere because the label moved meanwhile is made again, and only
    // that one.
    bool click(std::string_view label, std::chrono::milliseconds appear = 10s);
    // The same with the target found by `locate` in the last frame.
    bool click(const std::function<std::optional<Rect>()>& locate, std::string_view what,
               std::chrono::milliseconds appear = 10s);
    // Turns the mouse wheel over `pos`: positive notches scroll down. The
    // notches reach the program together, as a quick flick of the wheel.
    void scroll_at(ImVec2 pos, int notches);
    // Presses and releases one key (an X keysym such as XK_Escape), with
    // Control held when `control` is set.
    void press_key(unsigned long keysym, bool control = false);
    // `times` presses of one key, one after the other.
    void tap(unsigned long keysym, int times);
    // Types ASCII text, with Shift where the character needs it.
    void type(std::string_view ascii);
    // Pastes `utf8` where the keyboard is, as a user would: the text goes to
    // the clipboard, then Control+V is pressed.
    void paste(std::string_view utf8);

    // Draws a frame and keeps it as build/screenshots/<name>.png.
    RgbImage screenshot(std::string_view name);

private:
    // Reads the window's events, waiting for them, until `seen()` holds
    // (no frame is drawn meanwhile). False past `bound`.
    bool poll_until(const std::function<bool()>& seen, std::chrono::milliseconds bound = kInputBound);
    // Sends one key or button change and waits until the program has it.
    bool key(unsigned long keysym, bool down);
    bool button(bool down);
    void keep_focus();
    void fail(std::string_view what);
    bool ready() const { return window_ && other_.connected(); }

    RealAppOptions options_;
    std::filesystem::path home_;
    std::optional<std::string> saved_home_, saved_userprofile_;
    std::unique_ptr<Window> window_;
    std::unique_ptr<AppState> app_;
    FrameBody body_;
    OtherProgram other_;  // the test's connection: the input it sends, what it asks the server
    unsigned long xid_ = 0;    // the window's X id
    std::string failure_;
};

// A window of `width` × `height` points, not maximized, with one empty frame
// presented: what a native dialog opens over.
std::expected<std::unique_ptr<Window>, WindowError> open_small_window(int width, int height);

// build/screenshots/<name>.png in the source tree; the folder is created.
std::filesystem::path screenshot_file(std::string_view name);

// Runs the real program as a child process with HOME at `home`: its X
// window is found by its process id, input goes to it through the X server,
// and it is closed as a window manager would close it.
class ChildProgram {
public:
    // With `stderr_file`, the program's standard error goes to that file.
    ChildProgram(const std::filesystem::path& program, const std::filesystem::path& home,
                 const std::filesystem::path& stderr_file = {});
    ~ChildProgram();
    ChildProgram(const ChildProgram&) = delete;
    ChildProgram& operator=(const ChildProgram&) = delete;

    // Waits for the program's window to be mapped; false when it never was,
    // at once when the program ended first. Why, then: why_no_window().
    bool wait_for_window(std::chrono::milliseconds timeout = 60s);
    const std::string& why_no_window() const { return why_no_window_; }
    // Puts the pointer over the window and the keyboard on it; returns once
    // the X server says both are there.
    bool move_pointer_over_window();
    // Presses and releases a key: the server has taken both when it returns
    // (the program reads them on its own time).
    void press_key(unsigned long keysym);
    // Asks the window to close (WM_DELETE_WINDOW).
    void request_close();
    // Destroys the window outright, as `xdotool windowclose` does; returns
    // once the X server has done it.
    void destroy_window();
    // What the program wrote to standard error so far (with a stderr file).
    std::string stderr_text() const;
    // Waits for the process to end; its exit code (128 + the signal when a
    // signal ended it), or none when it did not end in time.
    std::optional<int> wait_exit(std::chrono::milliseconds timeout);
    int pid() const { return pid_; }

private:
    int pid_ = -1;
    OtherProgram other_;  // the test's connection: input, and what it does to the window
    unsigned long window_ = 0;
    std::filesystem::path stderr_file_;
    std::string why_no_window_;
};

}  // namespace kestavo::testing
