// The visual range builder's state and the conversions between a range text
// and the set of hand classes the builder edits.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <set>
#include <string>
#include <string_view>

#include "engine/class.h"

namespace kestavo {

struct RangeBuilderState {
    std::set<HandClass> selected;
    // 0: the OOP range, 1: the IP range, 2: no builder open.
    std::uint8_t target = 2;
};

inline constexpr std::uint8_t kBuilderClosed = 2;

// The classes with at least one combo of weight above 0; an unreadable range
// gives the empty set.
std::set<HandClass> range_to_class_grid(std::string_view range_text);

// Pairs, then suited, then offsuit classes; each kind by high rank from A
// down, then low rank from high to low; joined by "," without blanks:
// "AA,KK,AKs,AKo". An empty selection gives "".
std::string class_selection_text(const std::set<HandClass>& selected);

// Opens the builder on a range text, replacing an open builder's selection.
void open_range_builder(RangeBuilderState& builder, std::uint8_t target, std::string_view range_text);

// ---- What the builder window offers ----

// A quick fill: its button, its hover text and the range it selects.
struct RangeBuilderPreset {
    std::string_view label;  // "Top 5%"
    std::string_view hover;  // "Sélectionne les ~5% meilleures mains"
    std::string_view range;
};
std::span<const RangeBuilderPreset> range_builder_presets();

// All 169 classes.
std::set<HandClass> all_hand_classes();

// Adds the class, or removes it when it is in.
void toggle_hand_class(std::set<HandClass>& selected, const HandClass& cls);

// 6 per pair, 4 per suited class, 12 per offsuit class.
std::size_t class_selection_combos(const std::set<HandClass>& selected);

// "{} classes sélectionnées — {} combos · {:.1}%".
std::string range_builder_count_line(const std::set<HandClass>& selected);

}  // namespace kestavo
