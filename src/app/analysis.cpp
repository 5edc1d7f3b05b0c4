/*
 * Builds a spot's exploit profile and its labels, its signature string, the chip-limit refusal and
 * the validity pre-check. spot_exploit_profile turns the four toggles into optional leaks, and the
 * three active_exploit_labels overloads pass spot to profile to four optionals, ending in one
 * label string that spot_signature adds as its last field. spot_is_valid repeats the parsing
 * checks of each mode and uses chip_limit_refusal and river_sizings_refusal for the limits.
 */
#include "app/analysis.h"

#include <fmt/format.h>

#include "app/sizing.h"
#include "core/number.h"
#include "core/text.h"
#include "engine/board.h"
#include "engine/range.h"
#include "engine/tree.h"

namespace kestavo {

namespace {

// A disabled toggle gives no value even when its value field is set.
std::optional<double> toggle_value(const ExploitToggle& t) {
    return t.enabled ? std::optional<double>(t.value) : std::nullopt;
}

}  // namespace

std::string active_exploit_labels(std::optional<double> ip_overfold, std::optional<double> ip_overcall,
                                  std::optional<double> oop_overfold, std::optional<double> oop_donkbet) {
    std::string out;
    auto add = [&out](std::string_view name, const std::optional<double>& v) {
        if (!v) return;
        if (!out.empty()) out += ", ";
        // The value is a fraction shown as a percent with no decimals: 0.2 gives "IP overfold
        // +20%".
        out += fmt::format("{} +{}%", name, format_fixed(*v * 100.0, 0));
    };
    add("IP overfold", ip_overfold);
    add("IP overcall", ip_overcall);
    add("OOP overfold", oop_overfold);
    add("OOP donkbet", oop_donkbet);
    return out;
}

std::string active_exploit_labels(const std::optional<ExploitProfile>& p) {
    if (!p) return {};
    return active_exploit_labels(p->ip_overfold, p->ip_overcall, p->oop_overfold, p->oop_donkbet);
}

std::string active_exploit_labels(const SpotSettings& s) { return active_exploit_labels(spot_exploit_profile(s)); }

std::optional<ExploitProfile> spot_exploit_profile(const SpotSettings& s) {
    ExploitProfile p;
    p.ip_overfold = toggle_value(s.exp_ip_overfold);
    p.ip_overcall = toggle_value(s.exp_ip_overcall);
    p.oop_overfold = toggle_value(s.exp_oop_overfold);
    p.oop_donkbet = toggle_value(s.exp_oop_donkbet);
    // With all four toggles off the result is no profile at all, not an empty one.
    if (!p.ip_overfold && !p.ip_overcall && !p.oop_overfold && !p.oop_donkbet) return std::nullopt;
    return p;
}

std::string spot_signature(const SpotSettings& s) {
    // The fields are the raw texts, so a change in spacing inside any field also changes the
    // signature.
    return fmt::format("{}|{}|{}|{}|{}|{}|{}|{}|{}|{}|{}|{}", mode_variant_name(s.mode), s.board, s.oop, s.ip,
                       s.pot, s.sizing, s.effective_stack, s.my_hand, s.to_call, s.opponent2_range,
                       s.opponent3_range, active_exploit_labels(s));
}

std::optional<std::string> chip_limit_refusal(std::uint32_t pot, std::uint32_t effective_stack) {
    const std::uint64_t largest = largest_reachable_pot(pot, effective_stack);
    // largest_reachable_pot gives 64 bits, so the sum is compared without wrapping; a pot exactly
    // equal to kMaxReachablePot still passes.
    if (largest <= kMaxReachablePot) return std::nullopt;
    return fmt::format("Pot et stack trop grands : pot + 2 × stack effective = {} chips, au plus {}", largest,
                       kMaxReachablePot);
}

bool spot_is_valid(const SpotSettings& s) {
    if (s.mode == Mode::Preflop) return false;
    // The stack must parse in every mode, Assistant included, before any other field is read.
    const auto stack = parse_u32(s.effective_stack);
    if (!stack) return false;
    if (s.mode == Mode::Assistant) {
        // A blank board asks the preflop question, which the Assistant answers
        // like a flop, turn or river; one or two cards do not make a board.
        const bool board_ok = trim(s.board).empty() || parse_board(s.board).has_value();
        return parse_hand(s.my_hand).has_value() && board_ok && parse_range(s.ip).has_value() &&
               parse_u32(s.pot).has_value() && parse_u32(s.to_call).has_value();
    }
    const auto board = parse_board(s.board);
    // A pot that does not parse counts as 0 and so fails the pot >= 1 test below.
    const std::uint32_t pot = parse_u32(s.pot).value_or(0);
    if (!(board.has_value() && board->count == required_board_cards(s.mode) && parse_range(s.oop).has_value() &&
          parse_range(s.ip).has_value() && pot >= 1 && !chip_limit_refusal(pot, *stack)))
        return false;
    const auto sizings = parse_sizings(s.sizing);
    // Only River limits the number of sizes; the other modes accept any list parse_sizings
    // accepts.
    return sizings.has_value() && (s.mode != Mode::River || !river_sizings_refusal(sizings->size()));
}

}  // namespace kestavo
