// Small drawing pieces the spot setup windows share beyond the common
// widgets: a separator with its spacing, titled collapsing sections, a fixed
// width combo box, a hover text on a whole group.
#pragma once

#include <imgui.h>

#include <optional>
#include <string_view>

#include "ui/widgets.h"

namespace kestavo {

// A horizontal line with `spacing` points of room shared above and below it.
void spaced_separator(float spacing);

// A collapsing section whose title is drawn strong in `colour` (plain when
// none). Its open state is the toolkit's, kept per title.
bool collapsing_section(std::string_view title, bool default_open, std::optional<Rgba> colour);

// Opens a combo box `width` points wide showing `preview`; when it returns
// true the entries follow and ImGui::EndCombo() must be called.
bool begin_fixed_combo(const char* id, std::string_view preview, float width,
                       std::optional<Rgba> preview_colour = {});

// A hover text on the rectangle of the last item (a whole group included),
// even while one of its children holds the pointer.
void tooltip_on_group_hover(std::string_view s);

// Continues the line with the next item's top at the line's top: the
// toolkit would otherwise push a text down to the baseline of a field drawn
// before it on the line.
void same_line_top(float spacing = -1.0f);

// Continues the line when an item `width` pixels wide still fits in the
// window, else starts a new line.
void same_line_if_fits(float width);

// The width of a plain button with this label.
float plain_button_width(std::string_view label, float pt = kButtonPt);

// A strong label, then its hover text.
void strong_label(std::string_view s, std::string_view hover = {});

}  // namespace kestavo
