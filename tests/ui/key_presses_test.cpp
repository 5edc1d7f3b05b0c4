#include "ui/key_presses.h"

#include <gtest/gtest.h>

#include <GLFW/glfw3.h>

namespace kestavo {
namespace {

TEST(KeyPresses, APressIsSeenByTheNextFrameOnly) {
    KeyPresses k;
    k.record(Key::Escape, false);
    k.record(Key::Digit2, true);  // with a modifier: not a shortcut
    EXPECT_FALSE(k.consume(Key::Escape));  // not before the frame begins
    k.begin_frame();
    EXPECT_FALSE(k.consume(Key::Digit2));
    EXPECT_TRUE(k.consume(Key::Escape));
    EXPECT_FALSE(k.consume(Key::Escape));  // used up
    k.record(Key::Enter, false);
    k.begin_frame();
    k.begin_frame();  // the frame that saw it did not consume it: dropped
    EXPECT_FALSE(k.consume(Key::Enter));
}

TEST(KeyPresses, MapsMainAndKeypadKeys) {
    const struct {
        int glfw;
        bool mapped;
        Key key;
    } cases[] = {
        {GLFW_KEY_ENTER, true, Key::Enter},   {GLFW_KEY_KP_ENTER, true, Key::Enter},
        {GLFW_KEY_ESCAPE, true, Key::Escape}, {GLFW_KEY_1, true, Key::Digit1},
        {GLFW_KEY_KP_2, true, Key::Digit2},   {GLFW_KEY_3, true, Key::Digit3},
        {GLFW_KEY_4, false, Key::Enter},      {GLFW_KEY_A, false, Key::Enter},
    };
    for (const auto& c : cases) {
        Key k = Key::Enter;
        EXPECT_EQ(key_from_glfw(c.glfw, k), c.mapped) << c.glfw;
        if (c.mapped) {
            EXPECT_EQ(k, c.key) << c.glfw;
        }
    }
}

}  // namespace
}  // namespace kestavo
