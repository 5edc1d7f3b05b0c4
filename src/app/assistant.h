// The Assistant: with my two cards, this board, this pot and this bet to call,
// should I fold, call or raise? Equity against the opponent's range (or
// against up to three opponents), the equity the pot odds require, the value
// of a call and of a pot-sized raise, a verdict and its French explanation.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/analysis_report.h"
#include "engine/board.h"
#include "engine/range.h"

namespace kestavo {

// The spot's texts as typed, and the extra opponents' ranges that are not
// blank (opponent 2, then opponent 3).
struct AssistantRequest {
    std::string my_hand;
    std::string ip;  // the opponent's range
    std::string pot;
    std::string to_call;
    std::string board;
    std::vector<std::string> extra_ranges;
};

struct AssistantEquity {
    double equity = 0;
    std::string street_text;
};

// Exact over every runout of a flop or turn, one river evaluation on the
// river, 1500 seeded random boards preflop. Errors name a board of an
// unsupported size or an opponent range with nothing live.
std::expected<AssistantEquity, std::string> assistant_equity(Hand hand, const std::optional<Board>& board,
                                                             const RangeWeights& villain);

struct AssistantDecision {
    double required_equity = 0;
    double ev_call = 0;
    double ev_raise = 0;
    AssistantVerdict verdict = AssistantVerdict::Fold;
};

// The pot odds and the verdict for a pot (before the bet), a bet to call and
// an equity.
AssistantDecision assistant_decision(std::uint32_t pot, std::uint32_t to_call, double equity);

std::string assistant_verdict_text(std::string_view street_text, double equity, double required_equity,
                                   double ev_call, double ev_raise, AssistantVerdict verdict,
                                   std::uint32_t to_call);

// "Adversaire {} : {}" with the extra range's number (index + 2) and the
// error's debug form.
std::string opponent_line(std::size_t index, const RangeParseError& error);

// "préflop"
std::string preflop_street_label();

// The whole Assistant analysis: its report, or the first failure's text.
std::expected<AnalysisReport, std::string> analyse_assistant(const AssistantRequest& request);

}  // namespace kestavo
