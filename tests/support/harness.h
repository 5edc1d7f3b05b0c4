// A headless ImGui for tests: a context with the interface's fonts, a display
// size and frames drawn without a window or OpenGL. Widgets are found by the
// text they draw (or by a rectangle recorded right after them) and clicked,
// typed into and sent keys over the frames a user's input would span.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <imgui.h>

#include "ui/frame_pacer.h"
#include "ui/key_presses.h"
#include "ui/window.h"

namespace kestavo::testing {

struct Rect {
    ImVec2 min;
    ImVec2 max;
    ImVec2 center() const { return ImVec2((min.x + max.x) * 0.5f, (min.y + max.y) * 0.5f); }
};

// The rectangle of `label` as drawn in the current context's last rendered
// frame (blanks ignored, the part after "##" never drawn); none when it was
// not drawn. With several matches, the first drawn.
std::optional<Rect> find_drawn_text(std::string_view label);
// Every place `label` was drawn in the last frame, in drawing order.
std::vector<Rect> find_all_drawn_text(std::string_view label);
// As find_drawn_text, for a text that may be wrapped: it may go on over the
// lines drawn next below it, and the rectangle takes in all of them.
std::optional<Rect> find_drawn_wrapped_text(std::string_view label);
// Every place find_drawn_wrapped_text could give, in drawing order.
std::vector<Rect> find_all_drawn_wrapped_text(std::string_view label);
// As find_drawn_wrapped_text, where every glyph of it was drawn whole, none
// cut off by the area it was clipped to: the text reads whole, however it
// wraps. A glyph left out because it fell outside that area is not drawn at
// all, so such a text is not found either.
std::optional<Rect> find_whole_wrapped_text(std::string_view label);

class HeadlessUi {
public:
    explicit HeadlessUi(ImVec2 display_size = ImVec2(1600, 900));
    ~HeadlessUi();
    HeadlessUi(const HeadlessUi&) = delete;
    HeadlessUi& operator=(const HeadlessUi&) = delete;

    // The body every input helper draws with, frame after frame.
    void set_body(FrameBody body) { body_ = std::move(body); }

    // One frame: new frame, the body, render. (A window that sizes itself
    // is drawn from its second frame on, as in the program.)
    void frame();

    // Records the last drawn item's rectangle under `name`; call it in the
    // body right after the widget.
    static void remember(std::string_view name);
    std::optional<Rect> remembered(std::string_view name) const;

    // The rectangle of `label` as drawn in the last frame (blanks ignored, the
    // part after "##" never drawn); none when it was not drawn.
    std::optional<Rect> find_text(std::string_view label) const;
    // Every place `label` was drawn in the last frame, in drawing order.
    std::vector<Rect> find_all_text(std::string_view label) const;

    // A user's click at `pos`: pointer moved there, pressed, released, each
    // in its own frame.
    void click_at(ImVec2 pos);
    // Clicks the centre of the text `label` drawn in the last frame; false
    // when it was not drawn.
    bool click(std::string_view label);
    // Clicks the centre of a rectangle recorded with remember().
    bool click_remembered(std::string_view name);

    // Types `utf8` into the widget that has the keyboard, in one frame.
    void type_text(std::string_view utf8);
    // Presses and releases a key (GLFW key code), two frames.
    void press_key(int glfw_key, bool with_modifiers = false);

    FramePacer& pacer() { return pacer_; }
    KeyPresses& keys() { return keys_; }
    ImGuiContext* context() const { return context_; }

private:
    ImGuiContext* context_ = nullptr;
    FrameBody body_;
    FramePacer pacer_;
    KeyPresses keys_;
};

}  // namespace kestavo::testing
