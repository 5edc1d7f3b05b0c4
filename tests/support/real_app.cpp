#include "real_app.h"

#include <GLFW/glfw3.h>
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <thread>
#include <vector>

#include "app/startup.h"
#include "core/channel.h"
#include "views/main_window.h"

// Xlib last: its macros (None, Bool, Status ...) would clash with the
// headers above.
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

void fake_key(Display* d, unsigned long keysym, bool down) {
    const KeyCode code = XKeysymToKeycode(d, static_cast<KeySym>(keysym));
    XTestFakeKeyEvent(d, code, down ? True : False, CurrentTime);
    XFlush(d);
}

// True when the unshifted key of `keysym` does not produce it.
bool needs_shift(Display* d, unsigned long keysym) {
    const KeyCode code = XKeysymToKeycode(d, static_cast<KeySym>(keysym));
    return XkbKeycodeToKeysym(d, code, 0, 0) != static_cast<KeySym>(keysym);
}

}  // namespace

std::filesystem::path screenshot_file(std::string_view name) {
    const std::filesystem::path dir = std::filesystem::path(KESTAVO_SOURCE_DIR) / "build" / "screenshots";
    std::filesystem::create_directories(dir);
    return dir / (std::string(name) + ".png");
}

RealApp::RealApp(RealAppOptions options) : options_(options) {
    if (options_.private_home) {
        std::string pattern = (std::filesystem::temp_directory_path() / "kestavo-real-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) ADD_FAILURE() << "mkdtemp failed";
        home_ = pattern;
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
        ADD_FAILURE() << "window: " << debug_string(opened.error());
        return;
    }
    window_ = std::move(*opened);
    install_look(window_->content_scale());
    app_ = std::make_unique<AppState>(make_app_state());
    body_ = [this](FrameContext& ctx) { update_frame(*app_, ctx); };
    display_ = XOpenDisplay(nullptr);
    if (!display_) ADD_FAILURE() << "XOpenDisplay failed";
    glfwFocusWindow(window_->handle());
    // The window is mapped and has drawn its first frames.
    run_for(200ms);
}

RealApp::~RealApp() {
    if (display_) {
        // No key or button left down for the next test.
        XTestFakeButtonEvent(dpy(display_), 1, False, CurrentTime);
        XFlush(dpy(display_));
        XCloseDisplay(dpy(display_));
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
        if (std::chrono::steady_clock::now() >= end) return done();
        step(20ms);
    }
    return true;
}

void RealApp::draw() {
    if (!window_) return;
    window_->draw_frame(body_);
    window_->present();
}

std::optional<Rect> RealApp::find_text(std::string_view label) const { return find_drawn_text(label); }

bool RealApp::wait_for_text(std::string_view label, std::chrono::milliseconds timeout) {
    return run_until([&] { return shows(label); }, timeout);
}

bool RealApp::wait_until_gone(std::string_view label, std::chrono::milliseconds timeout) {
    return run_until([&] { return !shows(label); }, timeout);
}

void RealApp::pump_input() { run_for(40ms); }

void RealApp::move_to(ImVec2 pos) {
    int wx = 0, wy = 0;
    glfwGetWindowPos(window_->handle(), &wx, &wy);
    // ImGui works in window points; X in pixels of the screen.
    const float scale = window_->content_scale();
    XTestFakeMotionEvent(dpy(display_), -1, wx + static_cast<int>(pos.x * scale + 0.5f),
                         wy + static_cast<int>(pos.y * scale + 0.5f), CurrentTime);
    XFlush(dpy(display_));
    pump_input();
}

void RealApp::click_at(ImVec2 pos) {
    move_to(pos);
    XTestFakeButtonEvent(dpy(display_), 1, True, CurrentTime);
    XFlush(dpy(display_));
    pump_input();
    XTestFakeButtonEvent(dpy(display_), 1, False, CurrentTime);
    XFlush(dpy(display_));
    run_for(80ms);
}

void RealApp::scroll_at(ImVec2 pos, int notches) {
    move_to(pos);
    // X reports the wheel as buttons 4 (up) and 5 (down), one press a notch.
    const unsigned button = notches < 0 ? 4 : 5;
    for (int i = 0; i < (notches < 0 ? -notches : notches); ++i) {
        XTestFakeButtonEvent(dpy(display_), button, True, CurrentTime);
        XTestFakeButtonEvent(dpy(display_), button, False, CurrentTime);
    }
    XFlush(dpy(display_));
    run_for(80ms);
}

bool RealApp::click(std::string_view label) {
    if (!wait_for_text(label, 5s)) return false;
    // A window that fits its contents, text above the label that just
    // changed, or a wheel turn whose events reach the program late on a
    // loaded machine, can still move it: click where it stays put over two
    // frames, each drawn after the input that arrived meanwhile.
    std::optional<Rect> at = find_text(label);
    for (int i = 0; i < 20; ++i) {
        run_for(20ms);
        draw();
        const std::optional<Rect> now = find_text(label);
        if (!now) return false;
        const bool still = now->min.x == at->min.x && now->min.y == at->min.y && now->max.x == at->max.x &&
                           now->max.y == at->max.y;
        at = now;
        if (still) break;
    }
    click_at(at->center());
    return true;
}

void RealApp::press_key(unsigned long keysym, bool control) {
    if (control) fake_key(dpy(display_), XK_Control_L, true);
    fake_key(dpy(display_), keysym, true);
    pump_input();
    fake_key(dpy(display_), keysym, false);
    if (control) fake_key(dpy(display_), XK_Control_L, false);
    run_for(80ms);
}

void RealApp::type(std::string_view ascii) {
    Display* d = dpy(display_);
    for (char c : ascii) {
        const unsigned long sym = static_cast<unsigned char>(c);
        const bool shift = needs_shift(d, sym);
        if (shift) fake_key(d, XK_Shift_L, true);
        fake_key(d, sym, true);
        fake_key(d, sym, false);
        if (shift) fake_key(d, XK_Shift_L, false);
        run_for(15ms);
    }
    run_for(60ms);
}

void RealApp::paste(std::string_view utf8) {
    glfwSetClipboardString(window_->handle(), std::string(utf8).c_str());
    press_key(XK_v, true);
}

RgbImage RealApp::screenshot(std::string_view name) {
    RgbImage shot;
    if (!window_) return shot;
    int fb_w = 0, fb_h = 0;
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
    display_ = XOpenDisplay(nullptr);
}

ChildProgram::~ChildProgram() {
    if (pid_ > 0) {
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) == 0) {
            ::kill(pid_, SIGKILL);
            waitpid(pid_, &status, 0);
        }
    }
    if (display_) XCloseDisplay(dpy(display_));
}

namespace {

std::optional<long> window_pid(Display* d, ::Window w) {
    const Atom pid_atom = XInternAtom(d, "_NET_WM_PID", True);
    if (pid_atom == None) return std::nullopt;
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char* data = nullptr;
    std::optional<long> pid;
    if (XGetWindowProperty(d, w, pid_atom, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after, &data) ==
            Success &&
        data && count == 1) {
        pid = static_cast<long>(*reinterpret_cast<unsigned long*>(data));
    }
    if (data) XFree(data);
    return pid;
}

::Window find_window_of(Display* d, ::Window root, long pid) {
    ::Window parent_return, root_return;
    ::Window* children = nullptr;
    unsigned int n = 0;
    if (!XQueryTree(d, root, &root_return, &parent_return, &children, &n)) return 0;
    ::Window found = 0;
    for (unsigned int i = 0; i < n && !found; ++i) {
        XWindowAttributes attrs;
        if (window_pid(d, children[i]) == pid && XGetWindowAttributes(d, children[i], &attrs) &&
            attrs.map_state == IsViewable) {
            found = children[i];
        } else {
            found = find_window_of(d, children[i], pid);
        }
    }
    if (children) XFree(children);
    return found;
}

}  // namespace

bool ChildProgram::wait_for_window(std::chrono::milliseconds timeout) {
    if (!display_ || pid_ <= 0) return false;
    const auto end = std::chrono::steady_clock::now() + timeout;
    Display* d = dpy(display_);
    while (std::chrono::steady_clock::now() < end) {
        window_ = find_window_of(d, DefaultRootWindow(d), pid_);
        if (window_) return true;
        std::this_thread::sleep_for(50ms);
    }
    return false;
}

void ChildProgram::move_pointer_over_window() {
    Display* d = dpy(display_);
    int x = 0, y = 0;
    ::Window child;
    XTranslateCoordinates(d, window_, DefaultRootWindow(d), 0, 0, &x, &y, &child);
    XTestFakeMotionEvent(d, -1, x + 400, y + 400, CurrentTime);
    XSetInputFocus(d, window_, RevertToParent, CurrentTime);
    XFlush(d);
    std::this_thread::sleep_for(100ms);
}

void ChildProgram::press_key(unsigned long keysym) {
    Display* d = dpy(display_);
    fake_key(d, keysym, true);
    std::this_thread::sleep_for(60ms);
    fake_key(d, keysym, false);
    std::this_thread::sleep_for(120ms);
}

void ChildProgram::request_close() {
    Display* d = dpy(display_);
    XEvent ev{};
    ev.xclient.type = ClientMessage;
    ev.xclient.window = window_;
    ev.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
    ev.xclient.format = 32;
    ev.xclient.data.l[0] = static_cast<long>(XInternAtom(d, "WM_DELETE_WINDOW", False));
    ev.xclient.data.l[1] = CurrentTime;
    XSendEvent(d, window_, False, NoEventMask, &ev);
    XFlush(d);
}

void ChildProgram::destroy_window() {
    if (!display_ || !window_) {
        ADD_FAILURE() << "no window to destroy";
        return;
    }
    Display* d = dpy(display_);
    XDestroyWindow(d, window_);
    XSync(d, False);
}

std::string ChildProgram::stderr_text() const {
    std::ifstream in(stderr_file_, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::optional<int> ChildProgram::wait_exit(std::chrono::milliseconds timeout) {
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
