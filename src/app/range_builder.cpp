#include "app/range_builder.h"

#include <algorithm>
#include <vector>

#include "engine/range.h"

namespace kestavo {

std::set<HandClass> range_to_class_grid(std::string_view range_text) {
    std::set<HandClass> out;
    const auto weights = parse_range(range_text);
    if (!weights) return out;
    for (const HandClass& cls : grid_classes()) {
        for (const Hand& h : class_combos(cls)) {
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
        if (a.kind != b.kind) return a.kind < b.kind;
        if (a.high != b.high) return a.high > b.high;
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
    builder.selected = range_to_class_grid(range_text);
    builder.target = target;
}

}  // namespace kestavo
