#include "real_app.h"

#include <GLFW/glfw3.h>
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <thread>
#include <unordered_map>
#include <vector>

#include "app/startup.h"
#include "core/channel.h"
#include "views/main_window.h"
#include "scratch.h"

// Xlib last: its macros (None, Bool, Status ...) would clash with the
// headers above.
#define GLFW_EXPOSE_NATIVE_X11
#include <GLFW/glfw3native.h>
#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

extern char** environ;

namespace kestavo::testing {

namespace {

Display* dpy(void* d) { return static_cast<Display*>(d); }

std::optional<std::string> env(const char* name) {
    if (const char* v = std::getenv(name)) return std::string(v);
    return std::nullopt;
}

void restore_env(const char* name, const std::optional<std::string>& value) {
    if (value) {
        ::setenv(name, value->c_str(), 1);
    } else {
        ::unsetenv(name);
    }
}

// Sends one key change and waits until the X server has taken it: the
// events it makes are then on their way to the window.
void fake_key(Display* d, KeyCode code, bool down) {
    XTestFakeKeyEvent(d, code, down ? True : False, CurrentTime);
    XSync(d, False);
}

// True when the unshifted key of `keysym` does not produce it.
bool needs_shift(Display* d, unsigned long keysym) {
    const KeyCode code = XKeysymToKeycode(d, static_cast<KeySym>(keysym));
    return XkbKeycodeToKeysym(d, code, 0, 0) != static_cast<KeySym>(keysym);
}

// The GLFW key of an X key code (GLFW's scancodes are X key codes), or
// GLFW_KEY_UNKNOWN.
int glfw_key_of(KeyCode code) {
    static const std::unordered_map<int, int> keys = [] {
        std::unordered_map<int, int> m;
        for (int k = GLFW_KEY_SPACE; k <= GLFW_KEY_LAST; ++k) {
            const int scancode = glfwGetKeyScancode(k);
            if (scancode > 0) m.emplace(scancode, k);
        }
        return m;
    }();
    const auto it = keys.find(code);
    return it == keys.end() ? GLFW_KEY_UNKNOWN : it->second;
}

}  // namespace

std::expected<std::unique_ptr<Window>, WindowError> open_small_window(int width, int height) {
    WindowOptions options = kestavo_window_options();
    options.maximized = false;
    options.width = width;
    options.height = height;
    auto window = Window::open(options);
    if (window) {
        (*window)->draw_frame({});
        (*window)->present();
    }
    return window;
}

std::filesystem::path screenshot_file(std::string_view name) {
    const std::filesystem::path dir = std::filesystem::path(KESTAVO_SOURCE_DIR) / "build" / "screenshots";
    std::filesystem::create_directories(dir);
    return dir / (std::string(name) + ".png");
}

RealApp::RealApp(RealAppOptions options) : options_(options) {
    if (options_.private_home) {
        home_ = make_scratch_folder("kestavo-real");
        saved_home_ = env("HOME");
        saved_userprofile_ = env("USERPROFILE");
        ::unsetenv("USERPROFILE");
        ::setenv("HOME", home_.c_str(), 1);
    }
    WindowOptions wo = kestavo_window_options();
    wo.maximized = false;
    wo.width = options_.width;
    wo.height = options_.height;
    auto opened = Window::open(wo);
    if (!opened) {
        fail("the program's window did not open: " + debug_string(opened.error()));
        return;
    }
    window_ = std::move(*opened);
    if (!other_.connected()) {
        fail("the test's own connection to the display did not open");
        return;
    }
    // A key the program is slow to read must not repeat meanwhile.
    XAutoRepeatOff(dpy(other_.display()));
    XSync(dpy(other_.display()), False);
    xid_ = glfwGetX11Window(window_->handle());
    install_look(window_->content_scale());
    app_ = std::make_unique<AppState>(make_app_state());
    body_ = [this](FrameContext& ctx) { update_frame(*app_, ctx); };
    // Mapped before it can take the keyboard, then focused: keys go to it.
    if (!wait_for_server([&] { return other_.viewable(xid_); }, kInputBound)) {
        fail("the program's window was never mapped");
        return;
    }
    keep_focus();
    // A window that sizes itself is drawn from its second frame on.
    draw_frames(3);
}

RealApp::~RealApp() {
    if (other_.connected()) {
        // No key or button left down for the next test, and the server's
        // key repeat back as it was.
        Display* d = dpy(other_.display());
        XTestFakeButtonEvent(d, 1, False, CurrentTime);
        for (const KeySym sym : {XK_Control_L, XK_Shift_L}) XTestFakeKeyEvent(d, XKeysymToKeycode(d, sym), False, CurrentTime);
        XAutoRepeatOn(d);
        XSync(d, False);
    }
    close();
    EXPECT_TRUE(wait_for_job_threads(std::chrono::seconds(60))) << "a job did not stop";
    window_.reset();
    if (options_.private_home) {
        restore_env("HOME", saved_home_);
        restore_env("USERPROFILE", saved_userprofile_);
        std::error_code ec;
        std::filesystem::remove_all(home_, ec);
    }
}

void RealApp::fail(std::string_view what) {
    if (failure_.empty()) failure_ = what;
    ADD_FAILURE() << what;
}

AppState& RealApp::state() {
    if (!app_) throw NotOpened(failure_.empty() ? "the program is closed" : failure_);
    return *app_;
}

Window& RealApp::window() {
    if (!window_) throw NotOpened(failure_);
    return *window_;
}

void RealApp::close() {
    body_ = nullptr;
    app_.reset();  // drops the jobs' receivers: they stop at their next check
}

bool RealApp::step(std::chrono::milliseconds max_wait) {
    if (!window_) return false;
    if (!window_->wait_for_frame(max_wait)) return false;
    window_->draw_frame(body_);
    window_->present();
    return true;
}

void RealApp::run_for(std::chrono::milliseconds duration) {
    const auto end = std::chrono::steady_clock::now() + duration;
    while (std::chrono::steady_clock::now() < end) {
        step(std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now()) + 1ms);
    }
}

bool RealApp::run_until(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= end || !window_) return done();
        step(20ms);
    }
    return true;
}

void RealApp::draw() {
    if (!window_) return;
    glfwPollEvents();
    window_->draw_frame(body_);
    window_->present();
}

void RealApp::draw_frames(int count) {
    for (int i = 0; i < count; ++i) draw();
}

std::optional<Rect> RealApp::find_text(std::string_view label) const { return find_drawn_text(label); }

bool RealApp::wait_for_text(std::string_view label, std::chrono::milliseconds timeout) {
    return run_until([&] { return shows(label); }, timeout);
}

bool RealApp::wait_until_gone(std::string_view label, std::chrono::milliseconds timeout) {
    return run_until([&] { return !shows(label); }, timeout);
}

bool RealApp::poll_until(const std::function<bool()>& seen, std::chrono::milliseconds bound) {
    // The window's own events only: its pacing is left alone, so the frames
    // it asked for are still drawn by the next step.
    const auto end = std::chrono::steady_clock::now() + bound;
    while (!seen()) {
        if (std::chrono::steady_clock::now() >= end) return seen();
        glfwWaitEventsTimeout(0.02);
    }
    return true;
}

void RealApp::keep_focus() {
    if (!ready() || other_.has_focus(xid_)) return;
    if (!other_.give_keyboard(xid_)) fail("the program's window never took the keyboard");
}

bool RealApp::key(unsigned long keysym, bool down) {
    Display* d = dpy(other_.display());
    const KeyCode code = XKeysymToKeycode(d, static_cast<KeySym>(keysym));
    const int glfw_key = glfw_key_of(code);
    if (code == 0 || glfw_key == GLFW_KEY_UNKNOWN) {
        fail("no key of the test display makes keysym " + std::to_string(keysym));
        return false;
    }
    fake_key(d, code, down);
    const int want = down ? GLFW_PRESS : GLFW_RELEASE;
    if (!poll_until([&] { return glfwGetKey(window_->handle(), glfw_key) == want; })) {
        fail("the program never saw keysym " + std::to_string(keysym) + (down ? " go down" : " come up"));
        return false;
    }
    return true;
}

bool RealApp::button(bool down) {
    XTestFakeButtonEvent(dpy(other_.display()), 1, down ? True : False, CurrentTime);
    XSync(dpy(other_.display()), False);
    const int want = down ? GLFW_PRESS : GLFW_RELEASE;
    if (!poll_until([&] { return glfwGetMouseButton(window_->handle(), GLFW_MOUSE_BUTTON_LEFT) == want; })) {
        fail(down ? "the program never saw the button go down" : "the program never saw the button come up");
        return false;
    }
    return true;
}

void RealApp::move_to(ImVec2 pos) {
    if (!ready()) return;
    int wx = 0, wy = 0;
    glfwGetWindowPos(window_->handle(), &wx, &wy);
    // ImGui works in window points; X in pixels of the screen.
    const float scale = window_->content_scale();
    const int x = static_cast<int>(pos.x * scale + 0.5f), y = static_cast<int>(pos.y * scale + 0.5f);
    XTestFakeMotionEvent(dpy(other_.display()), -1, wx + x, wy + y, CurrentTime);
    XSync(dpy(other_.display()), False);
    // The frame reads the pointer from the server: the first one drawn after
    // the move has it, unless the window lost the pointer and the keyboard.
    const ImVec2 want(static_cast<float>(x) / scale, static_cast<float>(y) / scale);
    const auto there = [&] {
        const ImVec2 at = ImGui::GetIO().MousePos;
        return std::fabs(at.x - want.x) <= 0.5f && std::fabs(at.y - want.y) <= 0.5f;
    };
    const auto end = std::chrono::steady_clock::now() + kInputBound;
    draw();
    while (!there()) {
        if (std::chrono::steady_clock::now() >= end) {
            fail("the program never saw the pointer at the point it was moved to");
            return;
        }
        keep_focus();
        glfwWaitEventsTimeout(0.02);
        draw();
    }
}

void RealApp::click_at(ImVec2 pos) {
    if (!ready()) return;
    move_to(pos);
    // The press in a frame of its own, then the release in the next: what a
    // button needs to be clicked.
    if (!button(true)) return;
    draw();
    if (!button(false)) return;
    draw();
    // What the click changed, drawn.
    draw();
}

bool RealApp::click(std::string_view label, std::chrono::milliseconds appear) {
    return click([this, label] { return find_text(label); }, label, appear);
}

std::optional<Rect> RealApp::settled(const std::function<std::optional<Rect>()>& locate,
                                     std::chrono::milliseconds appear) {
    const auto same = [](const Rect& a, const Rect& b) {
        return a.min.x == b.min.x && a.min.y == b.min.y && a.max.x == b.max.x && a.max.y == b.max.y;
    };
    const auto end = std::chrono::steady_clock::now() + appear;
    while (true) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        if (!run_until([&] { return locate().has_value(); }, std::max(left, 0ms))) return std::nullopt;
        std::optional<Rect> at = locate();
        for (int i = 0; i < 50 && at; ++i) {
            draw();
            const std::optional<Rect> now = locate();
            if (now && same(*now, *at)) return now;
            at = now;
        }
        // Gone again, or never still: looked for anew while time is left.
        if (std::chrono::steady_clock::now() >= end) return at;
    }
}

std::optional<Rect> RealApp::settled(std::string_view label, std::chrono::milliseconds appear) {
    return settled([this, label] { return find_text(label); }, appear);
}

bool RealApp::click(const std::function<std::optional<Rect>()>& locate, std::string_view what,
                    std::chrono::milliseconds appear) {
    if (!ready()) return false;
    const auto contains = [](const Rect& r, ImVec2 p) {
        return p.x >= r.min.x && p.x <= r.max.x && p.y >= r.min.y && p.y <= r.max.y;
    };
    for (int attempt = 0; attempt < 5; ++attempt) {
        const std::optional<Rect> at = settled(locate, appear);
        if (!at) return false;
        move_to(at->center());
        if (!button(true)) return false;
        draw();
        // Where the target was in the very frame that saw the press: what
        // the press met.
        const std::optional<Rect> pressed_on = locate();
        const bool hit = pressed_on && contains(*pressed_on, ImGui::GetIO().MousePos);
        if (!button(false)) return false;
        draw();
        draw();
        if (hit) return true;
        // The target moved between the frame that located it and the press:
        // the press met something else or nothing, and is made again where
        // the target is now.
    }
    fail("the click on \"" + std::string(what) + "\" never landed on it: it kept moving");
    return false;
}

void RealApp::scroll_at(ImVec2 pos, int notches) {
    if (!ready() || notches == 0) return;
    move_to(pos);
    // X reports the wheel as buttons 4 (up) and 5 (down), one press a notch;
    // the program adds them up until its next frame.
    const unsigned wheel_button = notches < 0 ? 4 : 5;
    const int count = notches < 0 ? -notches : notches;
    const float want = ImGui::GetIO().MouseWheel - static_cast<float>(notches);
    for (int i = 0; i < count; ++i) {
        XTestFakeButtonEvent(dpy(other_.display()), wheel_button, True, CurrentTime);
        XTestFakeButtonEvent(dpy(other_.display()), wheel_button, False, CurrentTime);
    }
    XSync(dpy(other_.display()), False);
    if (!poll_until([&] { return ImGui::GetIO().MouseWheel == want; })) {
        fail("the program never saw the whole wheel turn");
        return;
    }
    // The frame that scrolls, then one laid out from the scrolled position.
    draw_frames(2);
}

void RealApp::press_key(unsigned long keysym, bool control) {
    if (!ready()) return;
    keep_focus();
    if (control && !key(XK_Control_L, true)) return;
    // The key down in a frame of its own, then up in the next: held across
    // one frame only, so nothing repeats it.
    if (key(keysym, true)) {
        draw();
        key(keysym, false);
    }
    if (control) key(XK_Control_L, false);
    draw();
    // What the key changed, drawn.
    draw();
}

void RealApp::tap(unsigned long keysym, int times) {
    for (int i = 0; i < times; ++i) press_key(keysym);
}

void RealApp::type(std::string_view ascii) {
    if (!ready()) return;
    keep_focus();
    Display* d = dpy(other_.display());
    for (char c : ascii) {
        const unsigned long sym = static_cast<unsigned char>(c);
        const bool shift = needs_shift(d, sym);
        if (shift && !key(XK_Shift_L, true)) return;
        // The character is queued as the key goes down; the frame after the
        // release types it.
        const bool typed = key(sym, true) && key(sym, false);
        if (shift) key(XK_Shift_L, false);
        if (!typed) return;
        draw();
    }
    draw();
}

void RealApp::paste(std::string_view utf8) {
    if (!ready()) return;
    glfwSetClipboardString(window_->handle(), std::string(utf8).c_str());
    press_key(XK_v, true);
}

RgbImage RealApp::screenshot(std::string_view name) {
    RgbImage shot;
    if (!window_) return shot;
    int fb_w = 0, fb_h = 0;
    glfwPollEvents();
    window_->draw_frame(body_);
    glfwGetFramebufferSize(window_->handle(), &fb_w, &fb_h);
    shot = read_back_buffer(static_cast<std::uint32_t>(fb_w), static_cast<std::uint32_t>(fb_h));
    window_->present();
    const auto saved = save_screenshot(shot, screenshot_file(name));
    EXPECT_TRUE(saved.has_value()) << "screenshot " << name;
    return shot;
}

// ---- ChildProgram ----------------------------------------------------------

ChildProgram::ChildProgram(const std::filesystem::path& program, const std::filesystem::path& home,
                           const std::filesystem::path& stderr_file)
    : stderr_file_(stderr_file) {
    std::vector<std::string> env_strings;
    for (char** e = environ; *e; ++e) {
        const std::string_view entry(*e);
        if (entry.starts_with("HOME=") || entry.starts_with("USERPROFILE=")) continue;
        env_strings.emplace_back(entry);
    }
    env_strings.push_back("HOME=" + home.string());
    std::vector<char*> envp;
    for (auto& s : env_strings) envp.push_back(s.data());
    envp.push_back(nullptr);
    std::string path = program.string();
    char* argv[] = {path.data(), nullptr};
    if (!other_.connected()) {
        ADD_FAILURE() << "the test's own connection to the display did not open";
        return;
    }
    // Keys the program reads late must not repeat meanwhile.
    XAutoRepeatOff(dpy(other_.display()));
    XSync(dpy(other_.display()), False);
    pid_t pid = -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!stderr_file_.empty()) {
        posix_spawn_file_actions_addopen(&actions, 2, stderr_file_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    }
    const int spawned = posix_spawn(&pid, path.c_str(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        ADD_FAILURE() << "cannot start " << path;
        return;
    }
    pid_ = pid;
}

ChildProgram::~ChildProgram() {
    if (pid_ > 0) {
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) == 0) {
            ::kill(pid_, SIGKILL);
            waitpid(pid_, &status, 0);
        }
    }
    if (other_.connected()) XAutoRepeatOn(dpy(other_.display()));
}

bool ChildProgram::wait_for_window(std::chrono::milliseconds timeout) {
    if (!other_.connected() || pid_ <= 0) {
        why_no_window_ = "the program did not start";
        return false;
    }
    bool ended = false;
    const bool found = wait_for_server(
        [&] {
            const auto windows = other_.windows_of(pid_);
            window_ = windows.empty() ? 0 : windows.front();
            if (window_ != 0) return true;
            // A program that could not open its window ends: no use waiting.
            int status = 0;
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                ended = true;
                why_no_window_ = WIFEXITED(status) ? "the program ended with code " + std::to_string(WEXITSTATUS(status))
                                                   : "the program was ended by signal " + std::to_string(WTERMSIG(status));
                return true;
            }
            return false;
        },
        timeout);
    if (ended) {
        if (!stderr_file_.empty()) why_no_window_ += " and said: " + stderr_text();
        return false;
    }
    if (!found) why_no_window_ = "no window within " + std::to_string(timeout.count()) + " ms";
    return found;
}

bool ChildProgram::move_pointer_over_window() {
    if (!other_.connected() || !window_) return false;
    Display* d = dpy(other_.display());
    int x = 0, y = 0;
    ::Window child;
    XTranslateCoordinates(d, window_, DefaultRootWindow(d), 0, 0, &x, &y, &child);
    XTestFakeMotionEvent(d, -1, x + 400, y + 400, CurrentTime);
    XSync(d, False);
    if (!other_.give_keyboard(window_)) return false;
    return wait_for_server(
        [&] {
            ::Window root, in;
            int rx, ry, wx, wy;
            unsigned mask;
            return XQueryPointer(d, window_, &root, &in, &rx, &ry, &wx, &wy, &mask) && wx >= 0 && wy >= 0;
        },
        kInputBound);
}

void ChildProgram::press_key(unsigned long keysym) {
    if (!other_.connected()) return;
    Display* d = dpy(other_.display());
    const KeyCode code = XKeysymToKeycode(d, static_cast<KeySym>(keysym));
    fake_key(d, code, true);
    fake_key(d, code, false);
}

void ChildProgram::request_close() {
    if (window_) other_.close_box(window_);
}

void ChildProgram::destroy_window() {
    if (!window_) {
        ADD_FAILURE() << "no window to destroy";
        return;
    }
    other_.destroy(window_);
}

std::string ChildProgram::stderr_text() const {
    std::ifstream in(stderr_file_, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::optional<int> ChildProgram::wait_exit(std::chrono::milliseconds timeout) {
    if (pid_ <= 0) return std::nullopt;
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < end) {
        int status = 0;
        const pid_t r = waitpid(pid_, &status, WNOHANG);
        if (r == pid_) {
            pid_ = -1;
            if (WIFEXITED(status)) return WEXITSTATUS(status);
            return 128 + WTERMSIG(status);
        }
        std::this_thread::sleep_for(20ms);
    }
    return std::nullopt;
}

}  // namespace kestavo::testing
