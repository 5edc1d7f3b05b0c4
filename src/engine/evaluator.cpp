#include "engine/evaluator.h"

#include <bit>

#include "core/fault.h"

namespace kestavo {

namespace {

constexpr std::uint32_t kRanks = 0x1FFF;

// Highest set rank of a 13-bit mask (0 for an empty mask, which seven
// distinct cards never give).
inline unsigned top_rank(std::uint32_t m) { return 31u - static_cast<unsigned>(std::countl_zero(m | 1u)); }

// Bit j set when positions j-4..j are all present, position 0 being the ace
// below the deuce and position r + 1 rank r: the straight's top rank is j - 1.
inline std::uint32_t straight_ends(std::uint32_t m) {
    const std::uint32_t x = (m << 1) | (m >> 12);
    return x & (x << 1) & (x << 2) & (x << 3) & (x << 4);
}

constexpr HandValue category(unsigned c) { return static_cast<HandValue>(c) << kHandCategoryShift; }

inline HandValue straight_value(unsigned cat, std::uint32_t ends) { return category(cat) | (top_rank(ends) - 1) << 20; }

inline unsigned popcount13(std::uint32_t m) {
    m = m - ((m >> 1) & 0x5555u);
    m = (m & 0x3333u) + ((m >> 2) & 0x3333u);
    m = (m + (m >> 4)) & 0x0F0Fu;
    return (m + (m >> 8)) & 0x1Fu;
}

// The value of a category whose rank fields are the ranks of `lead` (highest
// first), then those of `rest`, `fields` in all; `rest` has `drop` more ranks
// than are needed (0 to 2). The ranks are taken from the low end, each step clearing
// the lowest bit, so that no step waits on a bit scan of the one before.
inline HandValue fields_value(unsigned cat, std::uint32_t lead, std::uint32_t rest, unsigned fields, unsigned drop) {
    std::uint64_t m = (std::uint64_t{lead} << 16) | rest;
    const std::uint64_t once = m & (m - 1);
    m = drop >= 1 ? once : m;
    const std::uint64_t twice = m & (m - 1);
    m = drop >= 2 ? twice : m;
    m |= 0x1F00000000ull;  // five stops above the ranks: the scan never meets an empty mask
    std::uint32_t v = 0;
    for (unsigned k = 0; k < 5; ++k) {
        v |= (static_cast<std::uint32_t>(__builtin_ctzll(m)) & 15u) << (4 * k);
        m &= m - 1;
    }
    v &= (1u << (4 * fields)) - 1;
    return category(cat) | v << (24 - 4 * fields);
}

inline void check_river(unsigned count) {
    KV_ASSERT(count == 5, "evaluate exige un board river (5 cartes), reçu {}", count);
}

// evaluate_suit_ranks, inlined into the two evaluation entries.
[[gnu::always_inline]] inline HandValue value_of(std::uint64_t cards) {
    // Rank fields above 12 (lane bits 13-15) count as rank 0.
    const std::uint64_t high = (cards | (cards >> 1) | (cards >> 2)) >> 13;
    cards = (cards & 0x1FFF1FFF1FFF1FFFull) | (high & 0x0001000100010001ull);

    // Cards per suit, counted in each 16-bit lane at once (at most 7 a lane).
    std::uint64_t n = cards - ((cards >> 1) & 0x5555555555555555ull);
    n = (n & 0x3333333333333333ull) + ((n >> 2) & 0x3333333333333333ull);
    n = (n + (n >> 4)) & 0x0F0F0F0F0F0F0F0Full;
    n = (n + (n >> 8)) & 0x00FF00FF00FF00FFull;
    // A lane of 5 or more reaches 8 once 3 is added; seven cards hold one at most.
    const std::uint64_t flush = (n + 0x0003000300030003ull) & 0x0008000800080008ull;
    if (flush) [[unlikely]] {
        const unsigned lane = static_cast<unsigned>(std::countr_zero(flush)) - 3;
        const auto suit = static_cast<std::uint32_t>(cards >> lane) & kRanks;
        // Five cards of one suit leave too few for quads or a full house.
        if (const std::uint32_t ends = straight_ends(suit)) return straight_value(8, ends);
        return fields_value(5, 0, suit, 5, popcount13(suit) - 5);
    }

    const auto c = static_cast<std::uint32_t>(cards) & kRanks;
    const auto d = static_cast<std::uint32_t>(cards >> 16) & kRanks;
    const auto h = static_cast<std::uint32_t>(cards >> 32) & kRanks;
    const auto s = static_cast<std::uint32_t>(cards >> 48) & kRanks;
    const std::uint32_t any = c | d | h | s;
    const std::uint32_t cd = c & d;
    const std::uint32_t hs = h & s;
    const std::uint32_t trips = (cd & (h | s)) | (hs & (c | d));   // ranks held 3 or 4 times
    const std::uint32_t pairs = cd | hs | ((c | d) & (h | s));      // ranks held 2 to 4 times
    const std::uint32_t ends = straight_ends(any);

    if ((trips | ends) != 0) [[unlikely]] {
        if (const std::uint32_t quads = cd & hs) {
            const std::uint32_t rest = any & ~quads;
            return fields_value(7, quads, rest, 2, popcount13(rest) - 1);
        }
        if (trips) {
            const std::uint32_t t = 1u << top_rank(trips);
            if (const std::uint32_t second = pairs & ~t) return fields_value(6, t, second, 2, popcount13(second) - 1);
            if (!ends) return fields_value(3, t, any & ~t, 3, 2);
        }
        return straight_value(4, ends);
    }

    // Pairs and single cards only: high card, one pair or two pair, without a
    // branch. A third pair is left among the kickers.
    const std::uint32_t upper_pairs = pairs & (pairs - 1);       // without the lowest pair
    const unsigned three_pairs = (upper_pairs & (upper_pairs - 1)) != 0;
    const std::uint32_t lead = three_pairs ? upper_pairs : pairs;
    const unsigned cat = (pairs != 0) + (upper_pairs != 0);
    return fields_value(cat, lead, any & ~lead, 5 - cat, 2 - three_pairs);
}

}  // namespace

HandValue evaluate_suit_ranks(std::uint64_t cards) { return value_of(cards); }

HandValue evaluate(const Board& board, Card first, Card second) {
    check_river(board.count);
    std::uint64_t cards = suit_rank_bit(first) | suit_rank_bit(second);
    for (Card c : board.cards) cards |= suit_rank_bit(c);
    return value_of(cards);
}

BoardRanks board_ranks(const Board& board) {
    BoardRanks out;
    out.count = board.count;
    if (board.count == 5) {
        for (Card c : board.cards) out.cards |= suit_rank_bit(c);
    }
    return out;
}

HandValue evaluate_on(const BoardRanks& board, Card first, Card second) {
    check_river(board.count);
    return value_of(board.cards | suit_rank_bit(first) | suit_rank_bit(second));
}

}  // namespace kestavo
