// Key presses the frame acts on (Enter, Escape, the mode digits), recorded as
// they happen, so that a key pressed and released between two frames is still
// seen by the next frame.
#pragma once

#include <cstdint>

namespace kestavo {

enum class Key : std::uint8_t { Enter, Escape, Digit1, Digit2, Digit3 };
inline constexpr int kKeyCount = 5;

// The Key of a GLFW key code (main and keypad keys alike), or none.
bool key_from_glfw(int glfw_key, Key& out);

class KeyPresses {
public:
    // A press, from the key callback. `with_modifiers`: Shift, Ctrl, Alt or
    // Super was held.
    void record(Key key, bool with_modifiers);

    // Called before each frame: the presses recorded since the previous frame
    // become this frame's; those the previous frame did not consume are
    // dropped.
    void begin_frame();

    // True when `key` was pressed without modifiers before this frame; the
    // press is used up.
    bool consume(Key key);

private:
    std::uint8_t pending_ = 0;  // bit per Key, plain presses since the last frame
    std::uint8_t current_ = 0;  // this frame's, not yet consumed
};

}  // namespace kestavo
