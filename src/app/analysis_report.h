// The message of a successful analysis: the title, the solver's matrices or
// the Assistant's verdict, and how long it took.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "app/spot.h"
#include "app/strategy_matrices.h"
#include "core/fault.h"
#include "engine/board.h"

namespace kestavo {

enum class AssistantVerdict : std::uint8_t { Fold = 0, Call = 1, Raise = 2 };

inline constexpr std::array<std::string_view, 3> kAssistantVerdictLabels = {"FOLD", "CALL", "RAISE"};

// "FOLD", "CALL", "RAISE"; a value outside the enumeration faults.
inline std::string_view assistant_verdict_label(AssistantVerdict v) {
    const auto i = static_cast<std::size_t>(v);
    KV_ASSERT(i < kAssistantVerdictLabels.size(), "verdict hors plage : {}", i);
    return kAssistantVerdictLabels[i];
}

struct AssistantOutcome {
    std::string street_text;  // what the equity was computed over
    std::string combos_text;  // "{} combos modélisés" or "{} adversaires (multi-way Monte Carlo)"
    std::string explanation;
    double equity = 0;           // 0..1
    double required_equity = 0;  // what the pot odds ask for
    double ev_fold = 0;
    double ev_call = 0;   // chips
    double ev_raise = 0;  // chips, a pot-sized raise
    Hand hand{};
    AssistantVerdict verdict = AssistantVerdict::Fold;
};

struct AnalysisReport {
    std::string title;
    StrategyMatrices baseline;  // the empty record in an Assistant report
    std::optional<AssistantOutcome> assistant;
    std::optional<StrategyMatrices> exploit;  // present when exploits were on
    double elapsed_ms = 0;
    std::uint32_t pot = 0;
    Mode mode = Mode::River;
    // Each player's range on the solved board, per class: the matrices' share
    // bars are drawn from these, so that editing the spot after a solve never
    // changes what an old result shows. All 0 in an Assistant report.
    ClassWeights oop_weights{};
    ClassWeights ip_weights{};
};

// What an analysis job sends back: its report, or the French text the user
// sees instead.
using AnalysisMessage = std::expected<AnalysisReport, std::string>;

}  // namespace kestavo
