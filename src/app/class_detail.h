// The detail of the selected hand class under the matrices: for one solve,
// every number the result holds for the class, as caption-and-value chips per
// player (the class's action mix at the first decision, or its bet frequency,
// then its call frequency facing a bet and its EV). Non-finite values count
// as absent.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/status_line.h"
#include "app/strategy_matrices.h"
#include "engine/class.h"

namespace kestavo {

struct DetailChip {
    std::string caption;
    std::string value;
    Rgba colour;
    friend bool operator==(const DetailChip&, const DetailChip&) = default;
};

// The class's mix at a node: one chip per action above 0.005 (labelled
// with the action, coloured by its index). None when the mix does not count
// as shown: no summary, no entry for the class, or no finite frequency.
std::optional<std::vector<DetailChip>> class_action_mix_chips(const NodeActionSummary* mix, const HandClass& cls);

struct ClassDetailLine {
    std::string caption;   // "GTO :" or "Exploit :"
    bool has_any = false;  // a finite value in one of the six maps
    std::vector<DetailChip> oop;
    std::vector<DetailChip> ip;
};
ClassDetailLine class_detail_line(std::string_view caption, const StrategyMatrices& m, const HandClass& cls);

// "🔎 AKs"
std::string selected_class_title(const HandClass& cls);

}  // namespace kestavo
