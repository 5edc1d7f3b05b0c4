// Small hand-made results for the tests of the results views and exports:
// a one-tree result with frequencies and action mixes, an averaged result
// with EVs per class, and reports around them.
#pragma once

#include <limits>
#include <string_view>

#include "app/analysis_report.h"
#include "engine/class.h"
#include "engine/range.h"

namespace kestavo::testing {

inline HandClass hc(std::string_view text) { return *parse_hand_class(text); }

inline constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
inline constexpr double kInf = std::numeric_limits<double>::infinity();

// A river result: OOP holds AA, KK, AKs; IP holds QQ, JJ, TT.
inline StrategyMatrices river_matrices() {
    StrategyMatrices m;
    m.oop_bet = ClassMap{{hc("AA"), 0.25}, {hc("KK"), 1.0}, {hc("AKs"), 0.0}};
    m.ip_bet_after_check = ClassMap{{hc("QQ"), 0.5}, {hc("JJ"), kNaN}, {hc("TT"), 0.0625}};
    m.ip_call_vs_bet = ClassMap{{hc("QQ"), 0.75}, {hc("JJ"), 0.0}, {hc("TT"), 0.125}};
    m.oop_call_vs_bet = ClassMap{{hc("AA"), 1.0}, {hc("KK"), 0.5}, {hc("AKs"), kInf}};
    m.oop_root_mix = NodeActionSummary{{"Check", "Bet 100%"},
                                       {0.55, 0.45},
                                       {{hc("AA"), {0.75, 0.25}}, {hc("KK"), {0.004, 0.996}}, {hc("AKs"), {1.0, 0.0}}}};
    m.ip_after_check_mix = NodeActionSummary{
        {"Check", "Bet 100%"}, {0.7, 0.3}, {{hc("QQ"), {0.5, 0.5}}, {hc("TT"), {0.9375, 0.0625}}}};
    m.ev_oop = 41.27;
    m.ev_ip = -3.1;
    m.iterations = 300;
    return m;
}

// A Turn rapide result: EVs per class only.
inline StrategyMatrices runout_matrices() {
    StrategyMatrices m;
    m.oop_ev = ClassMap{{hc("AA"), 85.5}, {hc("KK"), -12.25}, {hc("AKs"), 0.0}};
    m.ip_ev = ClassMap{{hc("QQ"), 20.0}, {hc("JJ"), kNaN}, {hc("TT"), -7.125}};
    m.ev_oop = 70.0;
    m.ev_ip = 30.0;
    m.iterations = 500;
    return m;
}

inline AnalysisReport solver_report(StrategyMatrices baseline, std::optional<StrategyMatrices> exploit = {},
                                    Mode mode = Mode::River) {
    AnalysisReport r;
    r.title = exploit ? "River — GTO + EXPLOITS (IP overfold +20%)" : "River — GTO";
    r.baseline = std::move(baseline);
    r.exploit = std::move(exploit);
    r.elapsed_ms = 12.4;
    r.pot = 100;
    r.mode = mode;
    const Board board = *parse_board("AhKsQd2c7h");
    r.oop_weights = class_range_weights(board, *parse_range("AA,KK,AKs"));
    r.ip_weights = class_range_weights(board, *parse_range("QQ,JJ,TT"));
    return r;
}

}  // namespace kestavo::testing
