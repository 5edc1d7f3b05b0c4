// Suit isomorphism: poker does not rank suits, so spots that differ only by a
// relabelling of suits have the same solution up to that relabelling. The
// turn and flop solvers solve one representative card per class of next
// cards, and the solve cache keys its entries by a board's canonical form.
#pragma once

#include <array>
#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/board.h"
#include "engine/range.h"

namespace kestavo {

// Entry s is the new suit of suit s (0-3 = c, d, h, s).
using SuitPermutation = std::array<std::uint8_t, 4>;

inline constexpr SuitPermutation kIdentityPermutation = {0, 1, 2, 3};

// A list of (combo, value in chips) pairs.
using ComboValues = std::vector<std::pair<ComboIndex, double>>;

// The 24 permutations in lexicographic order, the identity first.
const std::array<SuitPermutation, 24>& suit_permutations();

constexpr Card permute_card(Card c, const SuitPermutation& p) { return card_of(card_rank(c), p[card_suit(c)]); }
// Both cards mapped, the higher card index first (faults if they coincide,
// which a true permutation cannot do).
Hand permute_hand(Hand h, const SuitPermutation& p);
ComboIndex permute_combo(ComboIndex i, const SuitPermutation& p);
// q with q[p[s]] = s.
SuitPermutation inverse_permutation(const SuitPermutation& p);
// (a then b): the permutation that applies a, then b.
SuitPermutation compose_permutations(const SuitPermutation& a, const SuitPermutation& b);

// The board's cards sorted ascending by index and packed 6 bits each, the
// smallest index in the most significant position.
std::uint32_t canonical_key(const Board& board);

struct CanonicalBoard {
    Board board;                  // the mapped cards, ascending by card index
    SuitPermutation permutation;  // the permutation that produced it
};

// The relabelling with the smallest canonical key; the earliest permutation
// wins a tie, so a board already in canonical form keeps the identity.
// Boards of 3 to 5 cards (faults otherwise).
CanonicalBoard canonical_board(const Board& board);

// One next card and the permutation that maps its extended board onto the
// group's canonical board.
using RunoutMember = std::pair<Card, SuitPermutation>;

// The next cards of a board of 2 to 4 cards, grouped by the canonical form of
// the extended board. Members are in deck order. The map's order is not
// meaningful: see sorted_next_card_groups.
std::unordered_map<Board, std::vector<RunoutMember>> next_card_groups(const Board& board);

struct RunoutGroup {
    Board canonical;
    std::vector<RunoutMember> members;
};
// next_card_groups in a fixed order: by the first member's card index, so that
// sums over groups never depend on hash order.
std::vector<RunoutGroup> sorted_next_card_groups(const Board& board);

// The cards outside `excluded` grouped by the suit permutations that map the
// cards of `fixed_set` onto themselves (as a set) and fix every card of
// `fixed_cards`: exactly the relabellings that leave everything dealt before
// unchanged, so merging the members of a group is exact. Groups come by their
// lowest card, which is the representative and the first member; each member
// carries a permutation of that kind mapping the representative onto it (the
// identity for the representative).
std::vector<std::vector<RunoutMember>> symmetric_card_groups(std::span<const Card> fixed_set,
                                                            std::span<const Card> fixed_cards,
                                                            std::uint64_t excluded);

// True when the range is unchanged (within 1e-6 per weight) by every suit
// relabelling.
bool is_suit_symmetric(const RangeWeights& weights);

// Each weight above 0 moved to its suit-mapped combo; weights of 0 or below
// (and NaN) are dropped.
RangeWeights permute_range(const RangeWeights& weights, const SuitPermutation& p);

// Same length and order, each index replaced by its mapped combo's index.
ComboValues permute_combo_values(const ComboValues& values, const SuitPermutation& p);

}  // namespace kestavo
