/*
 * Maps GLFW key codes onto the five Keys and keeps presses as one bit per Key. Presses gather in a
 * pending mask, begin_frame moves that mask into the frame's own, and consume reads and clears one
 * bit.
 */
#include "ui/key_presses.h"

#include <GLFW/glfw3.h>

namespace kestavo {

namespace {
// Key values 0 to 4 fit in a uint8_t mask; e.g. Digit2 (2) gives 0b100.
constexpr std::uint8_t bit(Key k) { return static_cast<std::uint8_t>(1u << static_cast<unsigned>(k)); }
}  // namespace

bool key_from_glfw(int glfw_key, Key& out) {
    switch (glfw_key) {
        case GLFW_KEY_ENTER:
        case GLFW_KEY_KP_ENTER: out = Key::Enter; return true;
        case GLFW_KEY_ESCAPE: out = Key::Escape; return true;
        case GLFW_KEY_1:
        case GLFW_KEY_KP_1: out = Key::Digit1; return true;
        case GLFW_KEY_2:
        case GLFW_KEY_KP_2: out = Key::Digit2; return true;
        case GLFW_KEY_3:
        case GLFW_KEY_KP_3: out = Key::Digit3; return true;
        default: return false;
    }
}

void KeyPresses::record(Key key, bool with_modifiers) {
    // A press with modifiers leaves no trace at all.
    if (!with_modifiers) pending_ |= bit(key);
}

void KeyPresses::begin_frame() {
    current_ = pending_;
    pending_ = 0;
}

bool KeyPresses::consume(Key key) {
    const bool pressed = (current_ & bit(key)) != 0;
    current_ &= static_cast<std::uint8_t>(~bit(key));
    return pressed;
}

}  // namespace kestavo
