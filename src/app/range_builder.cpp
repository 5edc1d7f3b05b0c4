/*
 * Converts between range texts and the set of 169 hand classes the visual builder edits. A text is
 * parsed into combo weights, and a class is kept when any of its combos carries weight. The
 * selection is written back as a sorted, comma-joined class list. The rest supplies the builder
 * window's quick-fill presets, the toggle on a grid cell, and the combo count with its share of
 * all 1326 combos.
 */
#include "app/range_builder.h"

#include <algorithm>
#include <vector>

#include <fmt/format.h>

#include "core/number.h"

#include "engine/range.h"

namespace kestavo {

std::set<HandClass> range_to_class_grid(std::string_view range_text) {
    std::set<HandClass> out;
    const auto weights = parse_range(range_text);
    // A text that does not parse gives the empty set, not an error.
    if (!weights) return out;
    for (const HandClass& cls : grid_classes()) {
        for (const Hand& h : class_combos(cls)) {
            // One weighted combo is enough to keep the whole class, so partial classes become full
            // ones in the grid.
            if ((*weights)[combo_index(h)] > 0.0f) {
                out.insert(cls);
                break;
            }
        }
    }
    return out;
}

std::string class_selection_text(const std::set<HandClass>& selected) {
    std::vector<HandClass> sorted(selected.begin(), selected.end());
    std::sort(sorted.begin(), sorted.end(), [](const HandClass& a, const HandClass& b) {
        // Kind order follows the HandClassKind enumerators' values, which this ordering needs to
        // be pair, suited, then offsuit.
        if (a.kind != b.kind) return a.kind < b.kind;
        if (a.high != b.high) return a.high > b.high;
        // Two pairs with the same high rank are the same class, so neither comes first.
        if (a.kind == HandClassKind::Pair) return false;
        return a.low > b.low;
    });
    std::string out;
    for (const HandClass& cls : sorted) {
        if (!out.empty()) out += ',';
        out += format_hand_class(cls);
    }
    return out;
}

void open_range_builder(RangeBuilderState& builder, std::uint8_t target, std::string_view range_text) {
    // The whole selection is replaced, even when the builder is already open on another side.
    builder.selected = range_to_class_grid(range_text);
    builder.target = target;
}

namespace {

// Range texts use the range parser's syntax, so the blanks after commas are accepted the same way
// the jam charts' are.
constexpr RangeBuilderPreset kPresets[] = {
    {"Top 5%", "Sélectionne les ~5% meilleures mains", "TT,JJ,QQ,KK,AA, AKs, AQs, AKo"},
    {"Top 10%", "Sélectionne les ~10% meilleures mains",
     "77,88,99,TT,JJ,QQ,KK,AA, ATs,AJs,AQs,AKs, KQs, AJo,AQo,AKo, KQo"},
    {"Top 20%", "Sélectionne les ~20% meilleures mains",
     "22,33,44,55,66,77,88,99,TT,JJ,QQ,KK,AA, A2s,A3s,A4s,A5s,A6s,A7s,A8s,A9s,ATs,AJs,AQs,AKs, K9s,KTs,KJs,KQs, "
     "Q9s,QTs,QJs, J9s,JTs, T9s, 98s, ATo,AJo,AQo,AKo, KJo,KQo, QJo"},
    {"Top 30%", "Sélectionne les ~30% meilleures mains",
     "22,33,44,55,66,77,88,99,TT,JJ,QQ,KK,AA, A2s,A3s,A4s,A5s,A6s,A7s,A8s,A9s,ATs,AJs,AQs,AKs, "
     "K7s,K8s,K9s,KTs,KJs,KQs, Q8s,Q9s,QTs,QJs, J8s,J9s,JTs, T8s,T9s, 98s, 87s, 76s, 65s, "
     "A8o,A9o,ATo,AJo,AQo,AKo, KTo,KJo,KQo, QTo,QJo, JTo, T9o"},
};

std::size_t class_combo_count(const HandClass& cls) {
    switch (cls.kind) {
        case HandClassKind::Pair: return 6;
        case HandClassKind::Suited: return 4;
        case HandClassKind::Offsuit: return 12;
    }
    return 0;
}

}  // namespace

std::span<const RangeBuilderPreset> range_builder_presets() { return kPresets; }

std::set<HandClass> all_hand_classes() {
    const auto grid = grid_classes();
    return std::set<HandClass>(grid.begin(), grid.end());
}

void toggle_hand_class(std::set<HandClass>& selected, const HandClass& cls) {
    // erase returns 0 only when the class was absent, so that case inserts it.
    if (selected.erase(cls) == 0) selected.insert(cls);
}

std::size_t class_selection_combos(const std::set<HandClass>& selected) {
    std::size_t combos = 0;
    for (const HandClass& cls : selected) combos += class_combo_count(cls);
    return combos;
}

std::string range_builder_count_line(const std::set<HandClass>& selected) {
    const std::size_t combos = class_selection_combos(selected);
    // The share has one decimal. Example: 334 combos give 25.2%.
    return fmt::format("{} classes sélectionnées — {} combos · {}%", selected.size(), combos,
                       format_fixed(static_cast<double>(combos) / 1326.0 * 100.0, 1));
}

}  // namespace kestavo
