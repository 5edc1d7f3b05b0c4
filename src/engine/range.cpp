/*
 * Turns the range notation into 1326 per-combo weights, and lists a range's live combos for the
 * solver and the equity code. parse_range splits the text on commas and trims each token before
 * handing it to apply_token. apply_token cuts off an optional ':' weight and then a '+', and reads
 * what is left as a class when it has 2 or 3 characters or as an exact hand when it has 4. Every
 * token writes into one shared array, so a later token overwrites the combos an earlier one set.
 * Both combo collectors go through for_each_live_combo, which keeps combos of positive weight that
 * share no card with the dead mask.
 */
#include "engine/range.h"

#include <utility>

#include "core/number.h"
#include "core/text.h"

namespace kestavo {

namespace {

// Builds an error that carries only its kind, for kinds whose equality and debug text need nothing
// else.
std::unexpected<RangeParseError> range_error(RangeParseError::Kind kind) {
    return std::unexpected(RangeParseError{.kind = kind});
}

// Assigns rather than accumulates, so the last token touching a combo decides its weight, and a
// weight of 0 removes combos set earlier.
void store_class(RangeWeights& weights, const HandClass& cls, float weight) {
    for (Hand h : class_combos(cls)) weights[combo_index(h)] = weight;
}

// The classes that a class with '+' stands for: pairs up to AA, or the low
// rank climbing up to just below the high one (A2s+ is A2s ... AKs).
std::vector<HandClass> plus_classes(const HandClass& cls) {
    std::vector<HandClass> out;
    if (cls.kind == HandClassKind::Pair) {
        // Pairs climb from the given rank to rank 12: TT+ yields TT, JJ, QQ, KK and AA.
        for (unsigned r = cls.high; r <= 12; ++r) out.push_back({HandClassKind::Pair, static_cast<std::uint8_t>(r), 0});
    } else {
        // The high rank and the suitedness stay fixed: A2s+ yields the twelve classes A2s to AKs,
        // and KQo+ yields only KQo.
        for (unsigned q = cls.low; q < cls.high; ++q) out.push_back({cls.kind, cls.high, static_cast<std::uint8_t>(q)});
    }
    return out;
}

// Applies one non-empty token to `weights`.
std::expected<void, RangeParseError> apply_token(std::string_view token, RangeWeights& weights) {
    float weight = 1.0f;
    std::string_view body = token;
    // rfind takes the last ':', so the weight is whatever follows it. The parse reads that text
    // trimmed, but a BadWeight error keeps it untrimmed.
    if (const auto colon = token.rfind(':'); colon != std::string_view::npos) {
        const std::string_view after = token.substr(colon + 1);
        const auto parsed = parse_f32(trim(after));
        if (!parsed) return std::unexpected(RangeParseError{.kind = RangeParseError::BadWeight, .text = std::string(after)});
        // Written as a negated range test so that a NaN weight is rejected along with values below
        // 0 or above 1.
        if (!(*parsed >= 0.0f && *parsed <= 1.0f)) {
            return std::unexpected(RangeParseError{.kind = RangeParseError::WeightOutOfRange, .weight = *parsed});
        }
        weight = *parsed;
        body = trim(token.substr(0, colon));
        if (body.empty()) return range_error(RangeParseError::EmptyToken);
    }

    // The '+' is looked for only after the weight is cut off, so the accepted order is A2s+:0.5.
    const bool plus = body.ends_with('+');
    if (plus) {
        body = trim(body.substr(0, body.size() - 1));
        if (body.empty()) return range_error(RangeParseError::EmptyToken);
    }

    // Length decides the reading: 2 or 3 characters are a class (AA, AKs) and 4 an exact hand
    // (AhKs). Any other length, such as AKQ2o, is a BadToken carrying the body without its '+' or
    // weight.
    const std::size_t length = char_count(body);
    if (length == 2 || length == 3) {
        const auto cls = parse_hand_class(body);
        if (!cls) return std::unexpected(RangeParseError{.kind = RangeParseError::BadClass, .class_error = cls.error()});
        if (!plus) {
            store_class(weights, *cls, weight);
        } else {
            for (const HandClass& c : plus_classes(*cls)) store_class(weights, c, weight);
        }
        return {};
    }
    if (length == 4) {
        const auto hand = parse_hand(body);
        if (!hand) return std::unexpected(RangeParseError{.kind = RangeParseError::BadHand, .hand_error = hand.error()});
        // The hand is parsed first, so a malformed hand followed by '+' reports BadHand, not
        // PlusOnCombo.
        if (plus) return range_error(RangeParseError::PlusOnCombo);
        weights[combo_index(*hand)] = weight;
        return {};
    }
    return std::unexpected(RangeParseError{.kind = RangeParseError::BadToken, .text = std::string(body)});
}

// Calls f(index, hand, mask) for every combo with weight above 0 and no card in `dead`.
template <class F>
void for_each_live_combo(const RangeWeights& weights, std::uint64_t dead, F&& f) {
    for_each_combo([&](ComboIndex i, Hand h) {
        // The negated test skips zero and NaN weights alike.
        if (!(weights[i] > 0.0f)) return;
        const std::uint64_t mask = combo_mask(h);
        if (mask & dead) return;
        f(i, h, mask);
    });
}

}  // namespace

bool operator==(const RangeParseError& a, const RangeParseError& b) {
    if (a.kind != b.kind) return false;
    // Only the field that belongs to the kind is compared; EmptyToken and PlusOnCombo compare
    // equal by kind alone.
    switch (a.kind) {
        case RangeParseError::BadToken:
        case RangeParseError::BadWeight: return a.text == b.text;
        case RangeParseError::BadClass: return a.class_error == b.class_error;
        case RangeParseError::BadHand: return a.hand_error == b.hand_error;
        case RangeParseError::BadCard: return a.card_error == b.card_error;
        case RangeParseError::WeightOutOfRange: return a.weight == b.weight;
        default: return true;
    }
}

std::string debug_string(const RangeParseError& e) {
    switch (e.kind) {
        case RangeParseError::EmptyToken: return "EmptyToken";
        case RangeParseError::BadToken: return "BadToken(" + debug_text(text_excerpt(e.text)) + ")";
        case RangeParseError::BadClass: return "BadClass(" + debug_string(e.class_error) + ")";
        case RangeParseError::BadHand: return "BadHand(" + debug_string(e.hand_error) + ")";
        case RangeParseError::BadCard: return "BadCard(" + debug_string(e.card_error) + ")";
        case RangeParseError::BadWeight: return "BadWeight(" + debug_text(text_excerpt(e.text)) + ")";
        case RangeParseError::WeightOutOfRange: return "WeightOutOfRange(" + format_float_debug(e.weight) + ")";
        case RangeParseError::PlusOnCombo: return "PlusOnCombo";
    }
    // Reached only for a kind value outside the enumerators.
    return "EmptyToken";
}

std::expected<RangeWeights, RangeParseError> parse_range(std::string_view text) {
    // Zero-initialised, so combos that no token names stay absent, and an empty or all-comma text
    // parses to an all-zero range.
    RangeWeights weights{};
    for (std::string_view piece : split(text, U',')) {
        const std::string_view token = trim(piece);
        if (token.empty()) continue;
        // The first failing token ends the parse, and the weights written by earlier tokens are
        // discarded.
        if (auto applied = apply_token(token, weights); !applied) return std::unexpected(std::move(applied.error()));
    }
    return weights;
}

RangeWeights class_weights_to_range(const std::unordered_map<HandClass, double>& weights) {
    RangeWeights out{};
    if (weights.empty()) return out;
    for_each_combo([&](ComboIndex i, Hand h) {
        const auto it = weights.find(combo_class(h));
        // Classes mapped to 0, a negative value or NaN leave their combos at 0; the double is
        // narrowed to float.
        if (it != weights.end() && it->second > 0.0) out[i] = static_cast<float>(it->second);
    });
    return out;
}

std::vector<SolverCombo> collect_solver_combos(const Board& board, const RangeWeights& weights,
                                               std::uint64_t dead) {
    const BoardRanks ranks = board_ranks(board);
    // Hand values are computed only on a five-card board; shorter boards store 0, since the
    // evaluator needs a complete board.
    const bool river = board.count == 5;
    std::vector<SolverCombo> out;
    for_each_live_combo(weights, dead, [&](ComboIndex i, Hand h, std::uint64_t mask) {
        const HandValue value = river ? evaluate_on(ranks, h.first, h.second) : 0;
        out.push_back({i, mask, static_cast<double>(weights[i]), value});
    });
    return out;
}

std::vector<EquityCombo> collect_equity_combos(const Board& board, const RangeWeights& weights,
                                               std::uint64_t dead) {
    const BoardRanks ranks = board_ranks(board);
    std::vector<EquityCombo> out;
    // kComboCount is the most a range can hold, so the vector never reallocates.
    out.reserve(kComboCount);
    for_each_live_combo(weights, dead, [&](ComboIndex i, Hand h, std::uint64_t mask) {
        out.push_back({mask, evaluate_on(ranks, h.first, h.second), weights[i]});
    });
    return out;
}

}  // namespace kestavo
