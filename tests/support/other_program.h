// Another program on the test display: what a user, a window manager or a
// tool such as xdotool does to the program's windows (its native dialogs
// included), through the X server and never through the program itself.
// Also: GLib's complaints (criticals, warnings) while a test runs, and a
// driver that acts on a native dialog while its modal loop runs.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "ui/file_dialog.h"
#include "ui/screenshot.h"
#include "ui/window.h"

namespace kestavo::testing {

class OtherProgram {
public:
    OtherProgram();  // its own connection to the display
    ~OtherProgram();
    OtherProgram(const OtherProgram&) = delete;
    OtherProgram& operator=(const OtherProgram&) = delete;

    bool connected() const { return display_ != nullptr; }
    void* display() const { return display_; }  // the Xlib Display

    // The mapped top-level windows that process `pid` made (by _NET_WM_PID),
    // but `except`.
    std::vector<unsigned long> windows_of(long pid, unsigned long except = 0) const;
    std::string title(unsigned long window) const;
    // The title as window managers of the newer kind read it (_NET_WM_NAME,
    // UTF-8), and as the older ones do (WM_NAME, in whatever encoding the
    // program chose: Latin-1 or compound text), decoded to UTF-8; none when
    // the window has no such property or it cannot be decoded.
    std::optional<std::string> net_wm_name(unsigned long window) const;
    std::optional<std::string> wm_name(unsigned long window) const;
    bool viewable(unsigned long window) const;
    // What `window` shows on the screen; none when it cannot be read (not
    // viewable, or partly off the screen).
    std::optional<RgbImage> capture(unsigned long window) const;
    bool has_focus(unsigned long window) const;
    // Gives `window` the keyboard; true once the server says it has it.
    bool give_keyboard(unsigned long window) const;

    // Gives `window` the keyboard, then presses and releases `keysym` with
    // `modifier` (a keysym such as XK_Alt_L, or 0) held; returns once the
    // server has taken it all.
    void press_key_in(unsigned long window, unsigned long keysym, unsigned long modifier = 0) const;
    // Asks `window` to close (WM_DELETE_WINDOW), as a window manager's close
    // box does.
    void close_box(unsigned long window) const;
    // Destroys `window` outright, as `xdotool windowclose` does; returns
    // once the server has done it.
    void destroy(unsigned long window) const;

private:
    void* display_ = nullptr;
};

// Waits, polling the X server (which answers at once), until `done` holds;
// false when it still does not after `bound`.
bool wait_for_server(const std::function<bool()>& done, std::chrono::milliseconds bound);

// The X id of a GLFW window.
unsigned long x_window_of(const Window& window);

// GLib's criticals and warnings logged while it lives, each as
// "domain: message". Not the program's, and so left out: the dconf warnings
// of a machine without D-Bus, and `ignored` (texts a message contains).
class GLibComplaints {
public:
    explicit GLibComplaints(std::vector<std::string> ignored = {});
    ~GLibComplaints();
    GLibComplaints(const GLibComplaints&) = delete;
    GLibComplaints& operator=(const GLibComplaints&) = delete;
    std::vector<std::string> seen() const;
};

// What GTK itself logs when a dialog's window is destroyed under it (a bare
// gtk_dialog_run program logs them too): the outside's doing, not the
// program's. A widget handed back to GTK after it went would be the
// program's, and is not among them.
std::vector<std::string> gtk_words_on_a_window_destroyed_under_it();

// What GTK does now and then about a dialog's window that another program
// destroyed before GTK heard of it: one request about it on GTK's own
// connection to the display, its answer awaited.
void gtk_late_request_about(unsigned long window);

// The texts GTK shows in this process's windows: every label's, and the
// titles of every tree view's columns (a file chooser's "Nom", "Taille").
std::vector<std::string> gtk_texts_on_screen();

// What a driver does to the dialog once it is on screen.
enum class DialogAct {
    Escape,             // the Escape key, the dialog holding the keyboard
    CloseBox,           // the window manager's close box
    Annuler,            // cancel_file_dialog, as the program's own cancel
    Return,             // the Return key: the dialog's default answer
    AltR,               // Alt+R: the button whose mnemonic is R ("_Remplacer")
    DestroyDialog,      // the dialog's window destroyed from outside
    DestroyMainWindow,  // the program's main window destroyed from outside
};
std::string_view act_name(DialogAct act);

// A dialog still up long after the driver acted on it (or never shown):
// thrown out of the dialog's loop so that the test fails instead of hanging.
struct DialogHung : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Looks at the dialog on screen (its X window) on each turn of the dialog's
// loop, GTK having run in between; true once it has seen what it wanted.
using DialogLook = std::function<bool(unsigned long dialog)>;

// Wraps the modal host in place while it lives (the main window goes on
// redrawing its last frame meanwhile, as the program has it): the first
// dialog of this process that appears on screen is acted on once, as `act`
// says; with `look_first`, only once that is done looking. The host in place
// before is put back at the end.
class DialogDriver {
public:
    explicit DialogDriver(DialogAct act, DialogLook look_first = {});
    ~DialogDriver();
    DialogDriver(const DialogDriver&) = delete;
    DialogDriver& operator=(const DialogDriver&) = delete;

    bool acted() const { return acted_; }
    unsigned long dialog() const { return dialog_; }  // the X window acted on
    const std::string& title() const { return title_; }  // of the dialog acted on
    // The dialog acted on is no longer on screen.
    bool dialog_gone() const;

private:
    bool act_on_dialog();
    ModalHost host_;  // the one in place before
    DialogAct act_;
    DialogLook look_;
    OtherProgram other_;
    unsigned long main_ = 0;
    unsigned long dialog_ = 0;
    bool acted_ = false;
    std::string title_;
    std::chrono::steady_clock::time_point since_;
};

}  // namespace kestavo::testing
