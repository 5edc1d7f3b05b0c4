// The small drawing pieces every view shares: text in a size, weight and
// colour, framed groups, text fields over std::string, stat tiles, card
// slots, the toolbar's icon button, the entries of the position, chart-kind
// and player combo boxes, a range's status line, the modal backdrop, and the
// confirm and cancel buttons of the editing windows. Each draws into the
// current ImGui window and keeps no state.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include <imgui.h>

#include "app/status_line.h"
#include "engine/board.h"
#include "engine/charts.h"
#include "ui/fonts.h"
#include "ui/palette.h"

namespace kestavo {

// A length given in points, in pixels of the window's monitor.
inline float px(float points) { return points * font_content_scale(); }
inline ImVec2 px(float w, float h) { return ImVec2(px(w), px(h)); }

// ---- Text ----
// ImGui::TextUnformatted of a text of any length, in the current font and
// wrap position. ImGui draws one text with 16-bit vertex indices and, when
// it wraps, every character of it, seen or not: past 16,383 characters it
// would abort. A longer text is drawn in pieces, each from a new line.
void text_unformatted(std::string_view s);
// One line at `pt` points. Never a format string: user text is safe here.
void text(std::string_view s, float pt, bool bold, Rgba colour);
inline void text(std::string_view s, Rgba colour) { text(s, kBodyPt, false, colour); }
void text_strong(std::string_view s, Rgba colour);
void text_small(std::string_view s, Rgba colour);
void text_heading(std::string_view s, Rgba colour);
// text_unformatted wrapped at `wrap_pos_x` (window-local, as for
// ImGui::PushTextWrapPos; 0: the end of the content region), every glyph
// drawn whole wherever a line is cut: a line cut inside a word may start or
// end on a glyph whose ink reaches past the pen or the advance, and where
// the window clips too close for that (a child without padding), the text
// comes in from the clip's edges by the font's widest overhang.
void wrapped_unformatted(std::string_view s, float wrap_pos_x = 0.0f);
// Wrapped at `wrap_pos_x` (as for wrapped_unformatted; 0: the window's
// right edge), at `pt` points.
void text_wrapped(std::string_view s, float pt, Rgba colour, float wrap_pos_x = 0.0f, bool bold = false);
// The drawn size of a text.
ImVec2 text_size(std::string_view s, float pt, bool bold = false);
// Paints a text centred on a point, without taking layout space.
void paint_text_centred(ImDrawList* dl, ImVec2 centre, std::string_view s, float pt, bool bold, Rgba colour);
// A tooltip when the last item is hovered.
void tooltip_on_hover(std::string_view s);

// ---- Space ----
void vspace(float points);
// Horizontal space on the current line; the next item follows on it.
void hspace(float points);

// A rectangle on the screen, in pixels.
struct ScreenRect {
    ImVec2 min;
    ImVec2 max;
};

// ---- Framed groups ----
struct FrameStyle {
    Rgba fill;
    std::optional<Rgba> stroke;  // none: no outline
    float stroke_width = 1.0f;
    float rounding = 0.0f;
    float margin_left = 0, margin_right = 0, margin_top = 0, margin_bottom = 0;
};
// Contents between begin and end get the fill and outline drawn behind them.
// Nest freely; the group is one item of the enclosing layout.
void begin_framed_group(const FrameStyle& style);
// Returns the frame's rectangle (outline included).
ScreenRect end_framed_group();

// ---- Fields and buttons ----
// A one-line field of exactly `size` (points) editing `value` in place; any
// length. True when the text changed this frame.
bool text_field(const char* id, std::string& value, std::string_view hint, ImVec2 size_pt);
// A button with an emphasised label, at least `min_size_pt`; disabled
// buttons are drawn dimmed and never report a click.
bool strong_button(std::string_view label, ImVec2 min_size_pt, bool enabled = true, std::optional<Rgba> fill = {});
// "✓  Valider"-style confirm (strong, at least 180 × 32) and the 14 pt cancel.
bool confirm_button(std::string_view label, bool enabled);
bool cancel_button(std::string_view label = "Annuler");
bool plain_button(std::string_view label, float pt = kButtonPt, bool enabled = true);

// ---- Shared widgets ----
void show_stat_tile(std::string_view title, std::string_view value, Rgba colour);
void show_caption_value(std::string_view caption, std::string_view value, Rgba colour);
// A row of card slots; true when any slot was clicked.
bool show_card_chip(std::size_t slots, ImVec2 slot_size_pt, std::span<const Card> cards);
void show_section_separator();
bool icon_button(std::string_view glyph, std::string_view tooltip);
// Entries of an open combo box; true when the edited value changed.
bool show_position_choices(std::span<const Position> positions, Position& edited);
bool show_chart_kind_choices(PresetChartKind& edited);
bool show_player_choice_list(std::size_t n, std::size_t& edited);
void show_range_status(std::string_view range_text);
void show_modal_backdrop();
// The toolkit's busy indicator, a turning arc the height of a text line.
void spinner();

}  // namespace kestavo
