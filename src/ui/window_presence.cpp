#include "ui/window_presence.h"

#ifdef KESTAVO_GLFW_X11

#include <algorithm>
#include <atomic>
#include <vector>

#include <GLFW/glfw3.h>
#define GLFW_EXPOSE_NATIVE_X11
#define GLFW_EXPOSE_NATIVE_GLX
#include <GLFW/glfw3native.h>
#include <X11/Xlib.h>

namespace kestavo {

namespace {

// The GLX protocol's error numbers, counted from the extension's first error.
constexpr int kGlxBadDrawable = 2;
constexpr int kGlxBadWindow = 12;

struct Watch {
    Display* display = nullptr;
    ::Window window = 0;
    // The window's OpenGL drawable, an X resource of its own that goes with
    // the window; GLX reports its errors with the codes that follow its
    // first one.
    XID drawable = 0;
    int glx_opcode = -1;
    int glx_first_error = -1;
    std::atomic<bool> gone{false};
    // The handler that was there before ours: every error that is not about
    // the window is still its business.
    XErrorHandler previous = nullptr;
    // Dialogs' windows another program may destroy under their toolkit.
    std::vector<XID> may_vanish;
};

Watch& watch() {
    static Watch w;
    return w;
}

bool about_the_window(const Watch& w, const XErrorEvent& error) {
    if (w.window == 0) return false;
    if (error.resourceid == w.window) {
        return error.error_code == BadWindow || error.error_code == BadDrawable;
    }
    if (error.resourceid == w.drawable && w.drawable != 0 && error.request_code == w.glx_opcode) {
        return error.error_code == w.glx_first_error + kGlxBadWindow ||
               error.error_code == w.glx_first_error + kGlxBadDrawable;
    }
    return false;
}

bool about_a_vanished_dialog(const Watch& w, const XErrorEvent& error) {
    return (error.error_code == BadWindow || error.error_code == BadDrawable) &&
           std::find(w.may_vanish.begin(), w.may_vanish.end(), error.resourceid) != w.may_vanish.end();
}

int on_x_error(Display* display, XErrorEvent* error) {
    Watch& w = watch();
    if (display == w.display && about_the_window(w, *error)) {
        w.gone = true;
        return 0;
    }
    if (display != w.display && about_a_vanished_dialog(w, *error)) return 0;
    return w.previous ? w.previous(display, error) : 0;
}

// The handler is one for the whole process, and others set theirs without
// passing errors on (GLFW around some of its calls, GTK when a file dialog
// first opens): ours is put back in front of whichever came since.
void take_x_errors() {
    const XErrorHandler before = XSetErrorHandler(on_x_error);
    if (before != on_x_error) watch().previous = before;
}

}  // namespace

void watch_window_presence(GLFWwindow* window) {
    Watch& w = watch();
    w.display = glfwGetX11Display();
    w.window = window ? glfwGetX11Window(window) : 0;
    w.drawable = window ? glfwGetGLXWindow(window) : 0;
    int first_event = 0;
    if (!w.display || !XQueryExtension(w.display, "GLX", &w.glx_opcode, &first_event, &w.glx_first_error)) {
        w.glx_opcode = w.glx_first_error = -1;
    }
    w.gone = false;
    if (w.display && w.window) take_x_errors();
}

bool window_gone(bool ask_now) {
    Watch& w = watch();
    if (w.gone || !ask_now || !w.display || !w.window) return w.gone;
    take_x_errors();
    XWindowAttributes attributes;
    XGetWindowAttributes(w.display, w.window, &attributes);
    return w.gone;
}

void end_window_watch() {
    Watch& w = watch();
    if (w.previous) {
        const XErrorHandler current = XSetErrorHandler(w.previous);
        // Someone came after us: theirs stays.
        if (current != on_x_error) XSetErrorHandler(current);
    }
    w.display = nullptr;
    w.window = 0;
    w.drawable = 0;
    w.previous = nullptr;
}

void expect_window_may_vanish(unsigned long window) {
    Watch& w = watch();
    // A dialog or two per save, export or load: a long session's worth
    // stays small, and the oldest (long gone) make room.
    constexpr std::size_t kKept = 256;
    if (w.may_vanish.size() >= kKept) w.may_vanish.erase(w.may_vanish.begin());
    w.may_vanish.push_back(window);
    // Ours must be the handler in front when the error comes.
    if (w.display && w.window) take_x_errors();
}

}  // namespace kestavo

#else

namespace kestavo {

void watch_window_presence(GLFWwindow*) {}
bool window_gone(bool) { return false; }
void end_window_watch() {}
void expect_window_may_vanish(unsigned long) {}

}  // namespace kestavo

#endif
