// Mouse-wheel turns through the X server, for the real-window tests: the
// driver moves the pointer; these turn the wheel where it stands.
#pragma once

namespace kestavo::testing {

// `notches` turns of the wheel down (toward the end of a list); false when
// the display cannot be reached.
bool send_wheel_down(int notches);

}  // namespace kestavo::testing
