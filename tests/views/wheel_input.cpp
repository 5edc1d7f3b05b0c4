#include "wheel_input.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace kestavo::testing {

bool send_wheel_down(int notches) {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) return false;
    // Button 5 is the wheel turned toward the user.
    for (int i = 0; i < notches; ++i) {
        XTestFakeButtonEvent(display, 5, True, CurrentTime);
        XTestFakeButtonEvent(display, 5, False, CurrentTime);
    }
    XFlush(display);
    XCloseDisplay(display);
    return true;
}

}  // namespace kestavo::testing
