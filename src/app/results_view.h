// What the results panel shows of a report, without drawing it: the metric
// tiles of the solver and Assistant views, the verdict, the heading over the
// matrices, which node selectors the strategy header offers, and what a click
// on a matrix cell does to the selected class.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/analysis_report.h"
#include "app/status_line.h"
#include "engine/class.h"

namespace kestavo {

struct StatTileContent {
    std::string title;
    std::string value;
    Rgba colour;
    friend bool operator==(const StatTileContent&, const StatTileContent&) = default;
};

// Five tiles: the two EVs, pot, iterations and time; with an exploit result
// the OOP EVs of both solves and their difference instead of the two EVs,
// and the iterations of both solves summed.
std::vector<StatTileContent> solver_metric_tiles(const AnalysisReport& report);

// Six tiles: equity, the pot-odds threshold, the three EVs and the pot.
std::vector<StatTileContent> assistant_metric_tiles(const AssistantOutcome& outcome, const AnalysisReport& report);

// "FOLD" red, "CALL" blue, "RAISE" green.
Rgba verdict_colour(AssistantVerdict verdict);
// "▶ CALL"
std::string recommended_action_text(AssistantVerdict verdict);
// The hand as two glued cards, the higher one first: "AhKh".
std::string assistant_hand_text(const AssistantOutcome& outcome);
// "Temps de calcul : 42 ms"
std::string elapsed_text(double elapsed_ms);

// The heading over the matrices of a result without exploit.
std::string_view matrices_heading(const StrategyMatrices& baseline);

// A player's node selector is offered when the baseline, or the exploit
// result when there is one, holds that player's call-versus-bet map.
struct FacingBetFlags {
    bool oop = false;
    bool ip = false;
    friend bool operator==(const FacingBetFlags&, const FacingBetFlags&) = default;
};
FacingBetFlags facing_bet_flags(const AnalysisReport& report);

// A cell clicked this frame (none: no click): the same class again clears
// the selection, another class replaces it. Pairs compare by rank.
void apply_class_click(std::optional<HandClass>& selected, const std::optional<HandClass>& clicked);

}  // namespace kestavo
