/*
 * Lets tests see and act on windows from outside, as the desktop or another program would, through
 * a separate X connection and from GTK's own state. OtherProgram finds a process's mapped windows
 * by _NET_WM_PID, reads their titles and pixels, moves keyboard focus, fakes keys with XTest, and
 * asks windows to close or destroys them, with requests about vanishing windows made while X
 * errors are ignored. GLibComplaints routes GLib's log into a shared, locked record while it
 * lives. DialogDriver becomes the modal host's wait callback: each call looks for the dialog,
 * waits for what the test looks for, acts once, then throws DialogHung when a step outlasts
 * kInputBound.
 */
#include "other_program.h"

#include <GLFW/glfw3.h>
#include <glib.h>
#include <unistd.h>

#include <algorithm>
#include <optional>
#include <thread>

#include "real_app.h"
#include "ui/file_dialog.h"

// Xlib last: its macros (None, Bool, Status ...) would clash with the
// headers above.
#define GLFW_EXPOSE_NATIVE_X11
#include <GLFW/glfw3native.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace kestavo::testing {

namespace {

Display* dpy(void* d) { return static_cast<Display*>(d); }

std::optional<long> window_pid(Display* d, ::Window w) {
    // Asked with only_if_exists, so when no client has ever named the atom, no window can carry
    // the property and the lookup stops early.
    const Atom pid_atom = XInternAtom(d, "_NET_WM_PID", True);
    if (pid_atom == None) return std::nullopt;
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char* data = nullptr;
    std::optional<long> pid;
    // Xlib hands back format-32 properties as an array of longs whatever their wire size, hence
    // the read through unsigned long; one item is requested.
    if (XGetWindowProperty(d, w, pid_atom, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after, &data) ==
            Success &&
        data && count == 1) {
        pid = static_cast<long>(*reinterpret_cast<unsigned long*>(data));
    }
    if (data) XFree(data);
    return pid;
}

bool is_viewable(Display* d, ::Window w) {
    XWindowAttributes attrs;
    // A window that cannot be queried counts as not viewable.
    return XGetWindowAttributes(d, w, &attrs) && attrs.map_state == IsViewable;
}

// Top-level windows (with a window manager, the client windows inside its
// frames) of `pid` that are mapped, `except` aside.
void collect_windows_of(Display* d, ::Window parent, long pid, ::Window except, std::vector<unsigned long>& out) {
    ::Window root_return, parent_return;
    ::Window* children = nullptr;
    // Descends only through windows without the pid: once a window of the process is found, its
    // own children are not searched, which keeps a top-level's subwindows out. Window-manager
    // frames carry no pid, so the client windows inside them are still reached.
    unsigned int n = 0;
    if (!XQueryTree(d, parent, &root_return, &parent_return, &children, &n)) return;
    for (unsigned int i = 0; i < n; ++i) {
        if (window_pid(d, children[i]) == pid) {
            if (children[i] != except && is_viewable(d, children[i])) out.push_back(children[i]);
        } else {
            collect_windows_of(d, children[i], pid, except, out);
        }
    }
    if (children) XFree(children);
}

// _NET_WM_NAME as it is stored (UTF-8); none when the window has none.
std::optional<std::string> read_net_wm_name(Display* d, ::Window w) {
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char* data = nullptr;
    std::optional<std::string> out;
    // Asked for as UTF8_STRING, up to 1024 longs; a property stored with another type is not
    // taken.
    const Atom net_wm_name = XInternAtom(d, "_NET_WM_NAME", False);
    const Atom utf8 = XInternAtom(d, "UTF8_STRING", False);
    if (XGetWindowProperty(d, w, net_wm_name, 0, 1024, False, utf8, &type, &format, &count, &after, &data) ==
            Success &&
        data && type == utf8) {
        out.emplace(reinterpret_cast<const char*>(data), count);
    }
    if (data) XFree(data);
    return out;
}

// The channel of `mask` in a pixel, as a byte.
std::uint8_t channel(unsigned long pixel, unsigned long mask) {
    // Example: the 565 red mask 0xF800 gives shift 11 and width 5, so the largest value 31 maps to
    // 31*255/31 = 255. An 8-bit mask passes the value through, and a wider one keeps its top 8
    // bits.
    if (mask == 0) return 0;
    int shift = 0;
    while (((mask >> shift) & 1) == 0) ++shift;
    unsigned long bits = mask >> shift;
    int width = 0;
    while (bits & 1) {
        ++width;
        bits >>= 1;
    }
    const unsigned long v = (pixel & mask) >> shift;
    if (width >= 8) return static_cast<std::uint8_t>(v >> (width - 8));
    return static_cast<std::uint8_t>(v * 255 / ((1ul << width) - 1));
}

// Returning 0 swallows the error.
int ignore_error(Display*, XErrorEvent*) { return 0; }

// Runs `ask` (requests about a window that may be gone) with the errors they
// cause kept from the process's handler: GTK's, once a dialog has opened,
// would stop the test.
template <class Ask>
auto without_errors(Display* d, Ask ask) {
    const XErrorHandler previous = XSetErrorHandler(ignore_error);
    auto answer = ask();
    // X errors arrive asynchronously; the sync makes every error caused by ask arrive while
    // ignore_error is still installed.
    XSync(d, False);
    XSetErrorHandler(previous);
    return answer;
}

}  // namespace

// A connection of its own to the default display, separate from GLFW's and GTK's. Every method
// returns an empty or false result when it could not be opened.
OtherProgram::OtherProgram() : display_(XOpenDisplay(nullptr)) {}

OtherProgram::~OtherProgram() {
    if (display_) XCloseDisplay(dpy(display_));
}

std::vector<unsigned long> OtherProgram::windows_of(long pid, unsigned long except) const {
    std::vector<unsigned long> out;
    if (!display_) return out;
    Display* d = dpy(display_);
    // Starts at the root, so both bare top-levels and client windows under a window manager's
    // frames are found.
    collect_windows_of(d, DefaultRootWindow(d), pid, except, out);
    return out;
}

std::string OtherProgram::title(unsigned long window) const {
    if (!display_) return {};
    Display* d = dpy(display_);
    return without_errors(d, [&] {
        std::string out;
        // Prefers the UTF-8 _NET_WM_NAME; when it is empty or absent, WM_NAME is read through
        // XFetchName instead.
        if (auto net = read_net_wm_name(d, window); net && !net->empty()) {
            out = std::move(*net);
        } else {
            char* name = nullptr;
            if (XFetchName(d, window, &name) && name) out = name;
            if (name) XFree(name);
        }
        return out;
    });
}

std::optional<std::string> OtherProgram::net_wm_name(unsigned long window) const {
    if (!display_) return std::nullopt;
    Display* d = dpy(display_);
    return without_errors(d, [&] { return read_net_wm_name(d, window); });
}

// Compound text decodes through the character type of this process, which
// must hold every character of the title (a UTF-8 one does).
std::optional<std::string> OtherProgram::wm_name(unsigned long window) const {
    if (!display_) return std::nullopt;
    Display* d = dpy(display_);
    return without_errors(d, [&]() -> std::optional<std::string> {
        XTextProperty property{};
        if (!XGetWMName(d, window, &property)) return std::nullopt;
        std::optional<std::string> out;
        char** list = nullptr;
        int count = 0;
        // Converts WM_NAME from whatever encoding it was stored in, and joins the returned pieces
        // into one string.
        if (Xutf8TextPropertyToTextList(d, &property, &list, &count) == Success) {
            out.emplace();
            for (int i = 0; i < count; ++i) *out += list[i];
        }
        if (list) XFreeStringList(list);
        if (property.value) XFree(property.value);
        return out;
    });
}

bool OtherProgram::viewable(unsigned long window) const {
    if (!display_) return false;
    return without_errors(dpy(display_), [&] { return is_viewable(dpy(display_), window); });
}

std::optional<RgbImage> OtherProgram::capture(unsigned long window) const {
    if (!display_) return std::nullopt;
    Display* d = dpy(display_);
    return without_errors(d, [&]() -> std::optional<RgbImage> {
        XWindowAttributes attrs;
        // An unmapped, unqueryable or empty window gives no image, as XGetImage needs a viewable
        // window.
        if (!XGetWindowAttributes(d, window, &attrs) || attrs.map_state != IsViewable || attrs.width <= 0 ||
            attrs.height <= 0) {
            return std::nullopt;
        }
        XImage* image = XGetImage(d, window, 0, 0, static_cast<unsigned>(attrs.width),
                                  static_cast<unsigned>(attrs.height), AllPlanes, ZPixmap);
        if (!image) return std::nullopt;
        RgbImage out;
        out.width = static_cast<std::uint32_t>(attrs.width);
        out.height = static_cast<std::uint32_t>(attrs.height);
        out.rgb.reserve(static_cast<std::size_t>(out.width) * out.height * 3);
        // Rows run top to bottom, three bytes per pixel in red, green, blue order, each converted
        // through the image's channel masks.
        for (int y = 0; y < attrs.height; ++y) {
            for (int x = 0; x < attrs.width; ++x) {
                const unsigned long p = XGetPixel(image, x, y);
                out.rgb.push_back(channel(p, image->red_mask));
                out.rgb.push_back(channel(p, image->green_mask));
                out.rgb.push_back(channel(p, image->blue_mask));
            }
        }
        XDestroyImage(image);
        return out;
    });
}

bool OtherProgram::has_focus(unsigned long window) const {
    if (!display_) return false;
    ::Window focus = 0;
    int revert = 0;
    // Compares the server's focus window exactly, so focus on a child window or on PointerRoot
    // does not count.
    XGetInputFocus(dpy(display_), &focus, &revert);
    return focus == window;
}

bool OtherProgram::give_keyboard(unsigned long window) const {
    if (!display_) return false;
    // The focus change may not take effect at once, so this polls until the server reports it;
    // false if that has not happened within kInputBound.
    XSetInputFocus(dpy(display_), window, RevertToParent, CurrentTime);
    XSync(dpy(display_), False);
    return wait_for_server([&] { return has_focus(window); }, kInputBound);
}

void OtherProgram::press_key_in(unsigned long window, unsigned long keysym, unsigned long modifier) const {
    if (!display_) return;
    // XTest key events go to whichever window has the focus, so the window is given the keyboard
    // first.
    give_keyboard(window);
    Display* d = dpy(display_);
    const KeyCode mod = modifier ? XKeysymToKeycode(d, static_cast<KeySym>(modifier)) : 0;
    const KeyCode code = XKeysymToKeycode(d, static_cast<KeySym>(keysym));
    // The modifier is pressed before and released after the key, as in a user's chord; a modifier
    // of 0 sends the key alone.
    if (mod) XTestFakeKeyEvent(d, mod, True, CurrentTime);
    XTestFakeKeyEvent(d, code, True, CurrentTime);
    XTestFakeKeyEvent(d, code, False, CurrentTime);
    if (mod) XTestFakeKeyEvent(d, mod, False, CurrentTime);
    XSync(d, False);
}

void OtherProgram::close_box(unsigned long window) const {
    if (!display_) return;
    Display* d = dpy(display_);
    XEvent ev{};
    // The WM_DELETE_WINDOW request a window manager sends when a title bar's close box is clicked,
    // sent straight to the window.
    ev.xclient.type = ClientMessage;
    ev.xclient.window = window;
    ev.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
    ev.xclient.format = 32;
    ev.xclient.data.l[0] = static_cast<long>(XInternAtom(d, "WM_DELETE_WINDOW", False));
    ev.xclient.data.l[1] = CurrentTime;
    XSendEvent(d, window, False, NoEventMask, &ev);
    XSync(d, False);
}

void OtherProgram::destroy(unsigned long window) const {
    if (!display_) return;
    // Destroyed over this connection, from outside the program that owns the window.
    XDestroyWindow(dpy(display_), window);
    XSync(dpy(display_), False);
}

bool wait_for_server(const std::function<bool()>& done, std::chrono::milliseconds bound) {
    // Polls every 5 ms and returns true at once when done() already holds. After the deadline,
    // done() is asked once more, so a condition met during the last sleep still counts.
    const auto end = std::chrono::steady_clock::now() + bound;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= end) return done();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

unsigned long x_window_of(const Window& window) { return glfwGetX11Window(window.handle()); }

// ---- GLib's complaints --------------------------------------------------------

namespace {

// Shared between the log handler and GLibComplaints; every field is read and written under the
// mutex.
struct Complaints {
    std::mutex mutex;
    bool recording = false;
    std::vector<std::string> ignored;
    std::vector<std::string> seen;
};

Complaints& complaints() {
    static Complaints c;
    return c;
}

void record_complaint(const gchar* domain, GLogLevelFlags level, const gchar* message, gpointer) {
    // Still printed: a failing test shows what GLib said.
    g_log_default_handler(domain, level, message, nullptr);
    // Only errors, criticals and warnings are recorded; anything else is just printed.
    if ((level & (G_LOG_LEVEL_ERROR | G_LOG_LEVEL_CRITICAL | G_LOG_LEVEL_WARNING)) == 0) return;
    const std::string_view d = domain ? domain : "";
    const std::string_view m = message ? message : "";
    if (d == "dconf") return;  // a machine without D-Bus
    Complaints& c = complaints();
    std::lock_guard lock(c.mutex);
    // Nothing is kept outside a GLibComplaints's lifetime, and a message containing any ignored
    // substring is dropped.
    if (!c.recording) return;
    for (const std::string& ignored : c.ignored)
        if (m.find(ignored) != std::string_view::npos) return;
    c.seen.push_back(std::string(d) + ": " + std::string(m));
}

}  // namespace

// Each instance starts a fresh record and replaces the ignore list before installing the handler,
// so no message lands in a previous test's state.
GLibComplaints::GLibComplaints(std::vector<std::string> ignored) {
    Complaints& c = complaints();
    {
        std::lock_guard lock(c.mutex);
        c.recording = true;
        c.ignored = std::move(ignored);
        c.seen.clear();
    }
    g_log_set_default_handler(record_complaint, nullptr);
}

GLibComplaints::~GLibComplaints() {
    // The default handler is restored first, then recording is switched off; seen is kept until
    // the next instance clears it.
    g_log_set_default_handler(g_log_default_handler, nullptr);
    Complaints& c = complaints();
    std::lock_guard lock(c.mutex);
    c.recording = false;
}

std::vector<std::string> GLibComplaints::seen() const {
    Complaints& c = complaints();
    std::lock_guard lock(c.mutex);
    return c.seen;
}

// Substrings of GTK messages when a window is destroyed under it, meant to be passed to
// GLibComplaints as ignored.
std::vector<std::string> gtk_words_on_a_window_destroyed_under_it() {
    return {"unexpectedly destroyed", "invalid (NULL) pointer instance", "g_signal_handler_disconnect: assertion",
            "gdk_frame_clock_end_updating", "has no handler with id"};
}

// Maps `window` through GDK's own X connection, so the request comes from the program's side;
// nothing is done when GDK has no X11 display.
void gtk_late_request_about(unsigned long window) {
    GdkDisplay* display = gdk_display_get_default();
    if (!display || !GDK_IS_X11_DISPLAY(display)) return;
    Display* d = GDK_DISPLAY_XDISPLAY(display);
    XMapWindow(d, window);
    XSync(d, False);
}

// ---- What GTK shows -----------------------------------------------------------

namespace {

void collect_texts(GtkWidget* widget, std::vector<std::string>& out) {
    // An unmapped widget and everything inside it are skipped, so only what is on screen is
    // collected.
    if (!gtk_widget_get_mapped(widget)) return;
    if (GTK_IS_LABEL(widget)) out.emplace_back(gtk_label_get_text(GTK_LABEL(widget)));
    if (GTK_IS_TREE_VIEW(widget)) {
        GList* columns = gtk_tree_view_get_columns(GTK_TREE_VIEW(widget));
        for (GList* c = columns; c; c = c->next) {
            GtkTreeViewColumn* column = GTK_TREE_VIEW_COLUMN(c->data);
            const gchar* title = gtk_tree_view_column_get_title(column);
            if (title && gtk_tree_view_column_get_visible(column)) out.emplace_back(title);
        }
        g_list_free(columns);
    }
    if (GTK_IS_CONTAINER(widget)) {
        // forall also visits a container's internal children, not only those added to it.
        gtk_container_forall(
            GTK_CONTAINER(widget),
            [](GtkWidget* child, gpointer texts) { collect_texts(child, *static_cast<std::vector<std::string>*>(texts)); },
            &out);
    }
}

}  // namespace

std::vector<std::string> gtk_texts_on_screen() {
    std::vector<std::string> out;
    // The list is ours to free; the windows in it are GTK's.
    GList* windows = gtk_window_list_toplevels();
    for (GList* w = windows; w; w = w->next) collect_texts(GTK_WIDGET(w->data), out);
    g_list_free(windows);
    return out;
}

// ---- The dialog driver --------------------------------------------------------

std::string_view act_name(DialogAct act) {
    switch (act) {
        case DialogAct::Escape: return "Escape";
        case DialogAct::CloseBox: return "close box";
        case DialogAct::Annuler: return "Annuler";
        case DialogAct::Return: return "Return";
        case DialogAct::AltR: return "Alt+R";
        case DialogAct::DestroyDialog: return "dialog destroyed from outside";
        case DialogAct::DestroyMainWindow: return "main window destroyed from outside";
    }
    // Reached only for a value outside the enumerators.
    return "?";
}

DialogDriver::DialogDriver(DialogAct act, DialogLook look_first)
    : act_(act), look_(std::move(look_first)), since_(std::chrono::steady_clock::now()) {
    // Swaps in an empty host to take the one installed, which is kept so the destructor can
    // restore it and so its wait and parent stay usable here.
    host_ = set_modal_host({});
    // The main window's X id, or 0 without a parent; it is left out when looking for the dialog.
    main_ = host_.parent ? glfwGetX11Window(host_.parent) : 0;
    // From here on, each wait of the modal loop calls act_on_dialog.
    set_modal_host(ModalHost{[this] { return act_on_dialog(); }, host_.parent});
}

DialogDriver::~DialogDriver() { set_modal_host(std::move(host_)); }

// True only once a dialog was found and is no longer viewable.
bool DialogDriver::dialog_gone() const { return dialog_ != 0 && !other_.viewable(dialog_); }

bool DialogDriver::act_on_dialog() {
    // Passes on whatever the replaced host's wait returns; without one, the loop is told to go on.
    const bool alive = !host_.wait || host_.wait();
    const auto now = std::chrono::steady_clock::now();
    // First phase: the first mapped window of this process other than the main window is taken as
    // the dialog and stays the dialog from then on. since_ restarts at each phase, so every phase
    // gets its own kInputBound.
    if (dialog_ == 0) {
        const auto shown = other_.windows_of(::getpid(), main_);
        if (shown.empty()) {
            if (now - since_ > kInputBound) throw DialogHung("no dialog came on screen");
            return alive;
        }
        dialog_ = shown.front();
        title_ = other_.title(dialog_);
        since_ = now;
    }
    if (!acted_) {
        // Second phase: the act waits until look_ accepts the dialog; with no look_, it acts at
        // once.
        if (look_ && !look_(dialog_)) {
            if (now - since_ > kInputBound) {
                throw DialogHung("the dialog \"" + title_ + "\" never showed what the test looked for");
            }
            return alive;
        }
        acted_ = true;
        since_ = now;
        // Done only once, since acted_ stops later calls from repeating it.
        switch (act_) {
            case DialogAct::Escape: other_.press_key_in(dialog_, XK_Escape); break;
            case DialogAct::CloseBox: other_.close_box(dialog_); break;
            case DialogAct::Annuler: cancel_file_dialog(); break;
            case DialogAct::Return: other_.press_key_in(dialog_, XK_Return); break;
            case DialogAct::AltR: other_.press_key_in(dialog_, XK_r, XK_Alt_L); break;
            case DialogAct::DestroyDialog: other_.destroy(dialog_); break;
            case DialogAct::DestroyMainWindow: other_.destroy(main_); break;
        }
        return alive;
    }
    // Third phase: the modal loop should end after the act, so still being called kInputBound
    // later means the dialog outlived it.
    if (now - since_ > kInputBound) {
        throw DialogHung("the dialog \"" + title_ + "\" was still open long after " + std::string(act_name(act_)));
    }
    return alive;
}

}  // namespace kestavo::testing
