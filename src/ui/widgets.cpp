/*
 * Implements the drawing helpers that the views share, each drawing into the current ImGui window.
 * The text helpers push a font and colour, draw, and pop them in reverse order, and long text goes
 * out in pieces through text_unformatted. A framed group splits the window's draw list into two
 * channels: its contents go to channel 1, and the frame, whose size is known only at the end, is
 * painted on channel 0 behind them. Open frames live in a program-wide deque, so
 * begin_framed_group and end_framed_group must pair, innermost first. The text fields grow a
 * std::string through ImGui's resize callback; the remaining widgets combine ImGui items with
 * direct draw-list painting.
 */
#include "ui/widgets.h"

#include <imgui_internal.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <vector>

#include "app/range_status.h"
#include "core/text.h"
#include "ui/emoji.h"
#include "ui/fonts.h"

namespace kestavo {

namespace {

// Holds what end_framed_group needs from its matching begin: the style to paint, the draw list and
// splitter whose channel 0 receives the frame, and the screen position of the frame's top-left
// corner.
struct OpenFrame {
    FrameStyle style;
    ImDrawList* dl = nullptr;
    ImDrawListSplitter splitter;
    ImVec2 start;
};

// Frames open in the current frame, innermost last. A deque never moves an
// open frame: a splitter copied on a vector's growth would free the channels
// its original still draws into.
std::deque<OpenFrame>& open_frames() {
    static std::deque<OpenFrame> frames;
    return frames;
}

// ImGui calls this when the edited text outgrows its buffer. The string is resized to the text
// length, and ImGui is handed the string's data pointer, which may have moved. Other events are
// ignored.
int resize_string(ImGuiInputTextCallbackData* data) {
    if (data->EventFlag == ImGuiInputTextFlags_CallbackResize) {
        auto* s = static_cast<std::string*>(data->UserData);
        s->resize(static_cast<std::size_t>(data->BufTextLen));
        data->Buf = s->data();
    }
    return 0;
}

// These are the suit colours on card chips: diamonds and hearts (indices 1 and 2 in
// show_card_chip's table) use kRed, and the others use kWhite.
constexpr Rgba kRed{230, 80, 80, 255};
constexpr Rgba kWhite{230, 230, 230, 255};

// Four vertices a character stay well within one draw command's 65,536.
constexpr std::size_t kTextPieceChars = 4096;

}  // namespace

// The loop runs at least once, so an empty text still takes one line. Each piece is a separate
// ImGui item and so starts on its own line. A text of 4096 bytes or fewer is drawn in one call,
// without char_prefix.
void text_unformatted(std::string_view s) {
    do {
        // No more characters than bytes: a short text needs no count.
        const std::string_view piece = s.size() <= kTextPieceChars ? s : char_prefix(s, kTextPieceChars);
        ImGui::TextUnformatted(ui_text(piece));
        s.remove_prefix(piece.size());
    } while (!s.empty());
}

// The pushes and pops mirror each other, so the caller's font and colour stacks come back
// unchanged.
void text(std::string_view s, float pt, bool bold, Rgba colour) {
    ImGui::PushFont(font(pt, bold));
    ImGui::PushStyleColor(ImGuiCol_Text, im_vec4(colour));
    text_unformatted(s);
    ImGui::PopStyleColor();
    ImGui::PopFont();
}

// These are fixed sizes: strong is the bold body size, while small and heading are regular weight.
void text_strong(std::string_view s, Rgba colour) { text(s, kBodyPt, true, colour); }
void text_small(std::string_view s, Rgba colour) { text(s, kSmallPt, false, colour); }
void text_heading(std::string_view s, Rgba colour) { text(s, kHeadingPt, false, colour); }

void wrapped_unformatted(std::string_view s, float wrap_pos_x) {
    ImGuiWindow* window = ImGui::GetCurrentWindow();
    const ImFont& f = *ImGui::GetFont();
    // This is the ratio of the drawn size to the font's baked size, used to scale the ink
    // overhangs measured on the baked font.
    const float scale = ImGui::GetFontSize() / f.FontSize;
    const InkOverhang ink = ink_overhang(f);
    const float clip_min = window->DrawList->GetClipRectMin().x;
    const float clip_max = window->DrawList->GetClipRectMax().x;
    const ImVec2 pos = window->DC.CursorPos;
    // Text is drawn from the pen position rounded down, each glyph on whole
    // pixels from there.
    const float indent = std::max(0.0f, std::ceil(clip_min + ink.left * scale - std::floor(pos.x)));
    // The right edge in screen space is whichever is nearer: the requested wrap position, or the
    // clip edge pulled in by the font's right overhang.
    const float wrap_end =
        std::min(pos.x + ImGui::CalcWrapWidthForPos(pos, wrap_pos_x), clip_max - ink.right * scale);
    if (indent > 0.0f) {
        ImGui::SetCursorPosX(ImGui::GetCursorPosX() + indent);
        // Every line of the text, pieces included, starts from there.
        ImGui::BeginGroup();
    }
    // Back to window-local; never 0 (the content region's end) nor below
    // (no wrapping): a column too narrow for one glyph gets one a line.
    ImGui::PushTextWrapPos(std::max(wrap_end - window->Pos.x + window->Scroll.x, 1.0f));
    text_unformatted(s);
    ImGui::PopTextWrapPos();
    // The group is closed under the same test that opened it, which keeps ImGui's group stack
    // balanced.
    if (indent > 0.0f) ImGui::EndGroup();
}

void text_wrapped(std::string_view s, float pt, Rgba colour, float wrap_pos_x, bool bold) {
    ImGui::PushFont(font(pt, bold));
    ImGui::PushStyleColor(ImGuiCol_Text, im_vec4(colour));
    wrapped_unformatted(s, wrap_pos_x);
    ImGui::PopStyleColor();
    ImGui::PopFont();
}

// The text is measured at the font's own FontSize without wrapping, the same way
// paint_text_centred measures it.
ImVec2 text_size(std::string_view s, float pt, bool bold) {
    ImFont* f = font(pt, bold);
    const char* t = ui_text(s);
    return f->CalcTextSizeA(f->FontSize, FLT_MAX, 0.0f, t);
}

// Centring subtracts half the measured size: a 40 × 20 text centred on (100, 50) starts at (80,
// 40). It draws straight into `dl`, so no item is added and the cursor does not move.
void paint_text_centred(ImDrawList* dl, ImVec2 centre, std::string_view s, float pt, bool bold, Rgba colour) {
    ImFont* f = font(pt, bold);
    const char* t = ui_text(s);
    const ImVec2 size = f->CalcTextSizeA(f->FontSize, FLT_MAX, 0.0f, t);
    dl->AddText(f, f->FontSize, ImVec2(centre.x - size.x * 0.5f, centre.y - size.y * 0.5f), im_col(colour), t);
}

// The text goes through "%s", so a % inside it is printed rather than read as a format.
void tooltip_on_hover(std::string_view s) {
    if (ImGui::IsItemHovered()) ImGui::SetTooltip("%s", ui_text(s));
}

void vspace(float points) {
    // N points of space between two items, on top of the item spacing that
    // separates them anyway (a Dummy of N would add the spacing twice).
    const float gap = px(points);
    const float spacing = ImGui::GetStyle().ItemSpacing.y;
    // Dummy cannot take a negative height, hence the two branches; both leave spacing plus gap
    // between the items. With spacing 7, 10 points becomes a 3-pixel Dummy followed by its own 7
    // of spacing, while 4 points moves the cursor down by 4.
    if (gap >= spacing) {
        ImGui::Dummy(ImVec2(0.0f, gap - spacing));
    } else {
        ImGui::SetCursorPosY(ImGui::GetCursorPosY() + gap);
    }
}

// A zero-height item of the requested width, followed by SameLine with no spacing, so the next
// item starts right after it.
void hspace(float points) {
    ImGui::Dummy(ImVec2(px(points), 0.0f));
    ImGui::SameLine(0.0f, 0.0f);
}

void begin_framed_group(const FrameStyle& style) {
    auto& frames = open_frames();
    frames.emplace_back();
    OpenFrame& f = frames.back();
    f.style = style;
    f.dl = ImGui::GetWindowDrawList();
    // Channel 1 takes everything drawn until end_framed_group. Channel 0 stays empty until then
    // and is merged first, so the frame ends up behind the contents.
    f.splitter.Split(f.dl, 2);
    f.splitter.SetCurrentChannel(f.dl, 1);
    f.start = ImGui::GetCursorScreenPos();
    // The outer group starts at the frame's corner and the inner one at the top-left margins, so
    // the outer group's extent covers the margins as well as the contents.
    ImGui::BeginGroup();
    ImGui::SetCursorScreenPos(ImVec2(f.start.x + px(style.margin_left), f.start.y + px(style.margin_top)));
    ImGui::BeginGroup();
}

ScreenRect end_framed_group() {
    auto& frames = open_frames();
    IM_ASSERT(!frames.empty());
    // This takes the most recent frame, so the ends must come in reverse order of the begins.
    OpenFrame& f = frames.back();
    ImGui::EndGroup();
    // The inner group's rectangle ends at the contents' bottom-right corner, which is where the
    // right and bottom margins are added.
    const ImVec2 inner_max = ImGui::GetItemRectMax();
    // Extends the outer group over the right and bottom margins.
    ImGui::SetCursorScreenPos(ImVec2(inner_max.x + px(f.style.margin_right), inner_max.y + px(f.style.margin_bottom)));
    ImGui::Dummy(ImVec2(0.0f, 0.0f));
    ImGui::EndGroup();
    const ScreenRect r{f.start, ImGui::GetItemRectMax()};
    // Painting happens on channel 0 so the fill and outline land behind the contents already in
    // channel 1. They use the outer group's rectangle and the same rounding.
    f.splitter.SetCurrentChannel(f.dl, 0);
    const float rounding = px(f.style.rounding);
    f.dl->AddRectFilled(r.min, r.max, im_col(f.style.fill), rounding);
    if (f.style.stroke) f.dl->AddRect(r.min, r.max, im_col(*f.style.stroke), rounding, 0, px(f.style.stroke_width));
    f.splitter.Merge(f.dl);
    // The frame is popped only after Merge, because `f` refers to the deque element.
    frames.pop_back();
    return r;
}

bool text_field(const char* id, std::string& value, std::string_view hint, ImVec2 size_pt) {
    const float height = px(size_pt.y);
    // This centres the font vertically in the requested height: 32 points at scale 1 with a
    // 14-pixel font gives (32 − 14) / 2 = 9 pixels above and below. A height below the font size
    // gives no padding.
    const float pad_y = std::max(0.0f, (height - ImGui::GetFontSize()) * 0.5f);
    ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(ImGui::GetStyle().FramePadding.x, pad_y));
    ImGui::SetNextItemWidth(px(size_pt.x));
    // The size passed is capacity + 1, counting the terminating null that std::string keeps after
    // its characters. Longer input goes through resize_string.
    const bool changed =
        ImGui::InputTextWithHint(id, ui_text(hint), value.data(), value.capacity() + 1,
                                 ImGuiInputTextFlags_CallbackResize, resize_string, &value);
    ImGui::PopStyleVar();
    return changed;
}

bool strong_button(std::string_view label, ImVec2 min_size_pt, bool enabled, std::optional<Rgba> fill) {
    ImGui::PushFont(strong_font());
    const char* t = ui_text(label);
    // The label is measured with any text after "##" hidden, as Button shows it.
    const ImVec2 ts = ImGui::CalcTextSize(t, nullptr, true);
    const ImVec2 pad = ImGui::GetStyle().FramePadding;
    // Each axis takes the larger of the minimum and the label plus padding on both sides. For
    // example, a 120-pixel label with padding 14 gives 148, which is raised to 180 when that is
    // the minimum at scale 1.
    const ImVec2 size(std::max(px(min_size_pt.x), ts.x + pad.x * 2.0f), std::max(px(min_size_pt.y), ts.y + pad.y * 2.0f));
    if (fill) ImGui::PushStyleColor(ImGuiCol_Button, im_vec4(*fill));
    if (!enabled) ImGui::BeginDisabled();
    const bool clicked = ImGui::Button(t, size);
    if (!enabled) ImGui::EndDisabled();
    if (fill) ImGui::PopStyleColor();
    ImGui::PopFont();
    return clicked && enabled;
}

bool confirm_button(std::string_view label, bool enabled) { return strong_button(label, ImVec2(180, 32), enabled); }

bool cancel_button(std::string_view label) { return plain_button(label, 14.0f); }

bool plain_button(std::string_view label, float pt, bool enabled) {
    ImGui::PushFont(font(pt));
    if (!enabled) ImGui::BeginDisabled();
    const bool clicked = ImGui::Button(ui_text(label));
    if (!enabled) ImGui::EndDisabled();
    ImGui::PopFont();
    return clicked && enabled;
}

void show_stat_tile(std::string_view title, std::string_view value, Rgba colour) {
    // This is a card-coloured frame with a 1-point outline, rounding 8, margins of 13 on the sides
    // and 8 above and below. Inside, a muted uppercase title sits 2 points above a bold value.
    begin_framed_group(FrameStyle{UiPalette::card_fill, UiPalette::card_stroke, 1.0f, 8.0f, 13, 13, 8, 8});
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(ImGui::GetStyle().ItemSpacing.x, px(2)));
    text(to_upper(title), 10.5f, false, UiPalette::text_muted);
    text(value, 21.0f, true, colour);
    ImGui::PopStyleVar();
    end_framed_group();
    // A 6-point Dummy trails the tile on its line, so it is the last item the caller sees.
    ImGui::SameLine(0.0f, 0.0f);
    ImGui::Dummy(px(6, 0));
}

void show_caption_value(std::string_view caption, std::string_view value, Rgba colour) {
    // Only the horizontal spacing changes, to put caption and value 5 points apart on one line.
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(px(5), ImGui::GetStyle().ItemSpacing.y));
    text(caption, 11.0f, false, UiPalette::text_muted);
    ImGui::SameLine();
    text(value, 12.5f, true, colour);
    ImGui::PopStyleVar();
}

// Each slot is an InvisibleButton that takes the input and is then painted with draw-list calls.
// Slots with an index below cards.size() show that card, the rest show an empty "+" slot, and
// cards beyond `slots` are not drawn.
bool show_card_chip(std::size_t slots, ImVec2 slot_size_pt, std::span<const Card> cards) {
    bool clicked = false;
    const ImVec2 size = px(slot_size_pt.x, slot_size_pt.y);
    const float rounding = px(6);
    ImDrawList* dl = ImGui::GetWindowDrawList();
    // Each slot is followed by 6 points beyond the usual item spacing, as
    // the last one is (its trailing space below, then the caller's spacing).
    const float gap = ImGui::GetStyle().ItemSpacing.x + px(6);
    for (std::size_t i = 0; i < slots; ++i) {
        if (i > 0) ImGui::SameLine(0.0f, gap);
        // The index gives every "slot" button its own ID.
        ImGui::PushID(static_cast<int>(i));
        if (ImGui::InvisibleButton("slot", size)) clicked = true;
        ImGui::PopID();
        const ImVec2 a = ImGui::GetItemRectMin(), b = ImGui::GetItemRectMax();
        const ImVec2 c((a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f);
        const bool hovered = ImGui::IsItemHovered();
        if (i < cards.size()) {
            dl->AddRectFilled(a, b, im_col(UiPalette::chip_fill), rounding);
            if (hovered) {
                // The hovered outline is 2 pixels wide and inset by 1, and the plain one is 1
                // pixel wide and inset by 0.5, so each stays inside the slot.
                dl->AddRect(ImVec2(a.x + 1, a.y + 1), ImVec2(b.x - 1, b.y - 1), im_col(UiPalette::highlight_teal), rounding, 0,
                            px(2));
            } else {
                dl->AddRect(ImVec2(a.x + 0.5f, a.y + 0.5f), ImVec2(b.x - 0.5f, b.y - 0.5f), im_col(rgb(70, 80, 108)),
                            rounding, 0, px(1));
            }
            // The first byte of format_card's text is drawn above the centre, and the suit symbol
            // chosen by card_suit is drawn below it.
            const std::string card = format_card(cards[i]);
            paint_text_centred(dl, ImVec2(c.x, c.y - px(9)), card.substr(0, 1), 19.0f, false, UiPalette::text_bright);
            static constexpr std::string_view kSuits[] = {"♣", "♦", "♥", "♠"};
            const unsigned suit = card_suit(cards[i]);
            paint_text_centred(dl, ImVec2(c.x, c.y + px(11)), kSuits[suit], 18.0f, false,
                               suit == 1 || suit == 2 ? kRed : kWhite);
        } else {
            dl->AddRectFilled(a, b, im_col(rgb(13, 16, 24)), rounding);
            dl->AddRect(ImVec2(a.x + 0.5f, a.y + 0.5f), ImVec2(b.x - 0.5f, b.y - 0.5f),
                        im_col(hovered ? UiPalette::action_fill : UiPalette::card_stroke), rounding, 0, px(1));
            paint_text_centred(dl, c, "+", 22.0f, false, UiPalette::text_dim);
        }
    }
    // As with stat tiles, a 6-point Dummy follows the last slot on its line.
    ImGui::SameLine(0.0f, 0.0f);
    ImGui::Dummy(px(6, 0));
    return clicked;
}

void show_section_separator() {
    // A 1-point bar, 34 points tall, sits between two 4-point spacers, all joined with zero
    // spacing, so the separator is 9 points wide. The bar is painted over the middle Dummy's
    // rectangle.
    ImGui::Dummy(px(4, 34));
    ImGui::SameLine(0.0f, 0.0f);
    ImGui::Dummy(px(1, 34));
    ImGui::GetWindowDrawList()->AddRectFilled(ImGui::GetItemRectMin(), ImGui::GetItemRectMax(),
                                              im_col(UiPalette::card_stroke));
    ImGui::SameLine(0.0f, 0.0f);
    ImGui::Dummy(px(4, 34));
}

bool icon_button(std::string_view glyph, std::string_view tooltip) {
    // All three button states are transparent and the border is removed, so only the 17-point
    // glyph shows. The three colours are popped together.
    ImGui::PushStyleColor(ImGuiCol_Button, ImVec4(0, 0, 0, 0));
    ImGui::PushStyleColor(ImGuiCol_ButtonHovered, ImVec4(0, 0, 0, 0));
    ImGui::PushStyleColor(ImGuiCol_ButtonActive, ImVec4(0, 0, 0, 0));
    ImGui::PushStyleVar(ImGuiStyleVar_FrameBorderSize, 0.0f);
    ImGui::PushFont(font(17.0f));
    const bool clicked = ImGui::Button(ui_text(glyph));
    ImGui::PopFont();
    ImGui::PopStyleVar();
    ImGui::PopStyleColor(3);
    // This runs after the pops, so the button is still the last item that tooltip_on_hover checks.
    tooltip_on_hover(tooltip);
    return clicked;
}

bool show_position_choices(std::span<const Position> positions, Position& edited) {
    bool changed = false;
    for (Position p : positions) {
        // An entry is highlighted when it matches `edited`. Clicking the entry that is already
        // chosen reports no change.
        if (ImGui::Selectable(ui_text(position_label(p)), p == edited) && p != edited) {
            edited = p;
            changed = true;
        }
    }
    return changed;
}

bool show_chart_kind_choices(PresetChartKind& edited) {
    bool changed = false;
    for (PresetChartKind k : kPresetChartKinds) {
        if (ImGui::Selectable(ui_text(preset_chart_kind_label(k)), k == edited) && k != edited) {
            edited = k;
            changed = true;
        }
    }
    return changed;
}

bool show_player_choice_list(std::size_t n, std::size_t& edited) {
    bool changed = false;
    for (std::size_t i = 0; i < n; ++i) {
        // Labels count from 1, so index 0 shows as "Joueur 1".
        const std::string label = "Joueur " + std::to_string(i + 1);
        if (ImGui::Selectable(ui_text(label), i == edited) && i != edited) {
            edited = i;
            changed = true;
        }
    }
    return changed;
}

void show_range_status(std::string_view range_text) {
    // Both the text and its colour come from range_status.
    const RangeStatus s = range_status(range_text);
    text_small(s.text, s.colour);
}

void show_modal_backdrop() {
    // This window covers the whole main viewport with no rounding, border or padding, filled with
    // black at alpha 150/255, matching the theme's ModalWindowDimBg. The three style variables
    // pushed here are popped together at the end.
    const ImGuiViewport* vp = ImGui::GetMainViewport();
    ImGui::SetNextWindowPos(vp->Pos);
    ImGui::SetNextWindowSize(vp->Size);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 0.0f);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
    ImGui::PushStyleColor(ImGuiCol_WindowBg, ImVec4(0, 0, 0, 150.0f / 255.0f));
    // Clicks on it stop here, and it never rises above the window it dims.
    ImGui::Begin("##kestavo_modal_backdrop", nullptr,
                 ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings |
                     ImGuiWindowFlags_NoBringToFrontOnFocus | ImGuiWindowFlags_NoFocusOnAppearing |
                     ImGuiWindowFlags_NoNav);
    // It is raised only on the frame it appears. NoBringToFrontOnFocus keeps later clicks from
    // raising it again.
    if (ImGui::IsWindowAppearing()) ImGui::BringWindowToDisplayFront(ImGui::GetCurrentWindow());
    ImGui::End();
    ImGui::PopStyleColor();
    ImGui::PopStyleVar(3);
}

void spinner() {
    // A square Dummy one text line high reserves the space, and the arc is drawn over its
    // rectangle.
    const float size = ImGui::GetTextLineHeight();
    ImGui::Dummy(ImVec2(size, size));
    const ImVec2 a = ImGui::GetItemRectMin();
    const ImVec2 centre(a.x + size * 0.5f, a.y + size * 0.5f);
    const float radius = size * 0.5f - px(1.5f);
    // The start angle advances 6 radians per second on ImGui's clock. The arc spans 4.2 radians in
    // 24 segments, and its radius leaves 1.5 points for the 2-point stroke.
    const float start = static_cast<float>(ImGui::GetTime()) * 6.0f;
    ImDrawList* dl = ImGui::GetWindowDrawList();
    dl->PathArcTo(centre, radius, start, start + 4.2f, 24);
    dl->PathStroke(ImGui::GetColorU32(ImGuiCol_Text), 0, px(2.0f));
}

}  // namespace kestavo
