// Whether the window system still holds the program's window. Another
// program can destroy the window outright (`xdotool windowclose`) instead of
// asking it to close. GLFW does not report that: its next reads of the
// window's size fail, and Xlib's default answer to the error is to end the
// process on the spot. While the window is watched, an X error about it is
// taken as the news that it is gone, and the event loop ends as on a close.
// Where GLFW does not draw on X11 nothing is watched and the window is never
// reported gone.
#pragma once

struct GLFWwindow;

namespace kestavo {

// From the window's creation on. One window at a time.
void watch_window_presence(GLFWwindow* window);
// True once the window is known to be gone: from an error seen so far, or,
// with `ask_now`, from asking the window system (one round trip).
bool window_gone(bool ask_now);
// Once GLFW has closed its connection to the display.
void end_window_watch();

// A window of ours that another toolkit made (a native dialog's, on GTK's own
// connection) and that another program may destroy under it: a BadWindow or
// BadDrawable error about it can then only come from a request the toolkit
// made late, and is not passed on (GTK's answer to an X error it did not
// expect is to end the program). The latest 256 such windows are kept.
void expect_window_may_vanish(unsigned long window);

}  // namespace kestavo
