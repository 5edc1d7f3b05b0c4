// The seven-card evaluator: the best five-card hand of a river board and two
// hole cards, as one number where larger is stronger and equal values tie.
//
// HandValue = category << 24 | r1 << 20 | r2 << 16 | r3 << 12 | r4 << 8 | r5 << 4
//   8 straight flush   r1 = top rank (the wheel's is 3)
//   7 four of a kind   quads rank, highest other rank
//   6 full house       highest trips rank, highest other rank held at least twice
//   5 flush            five highest ranks of the flush suit
//   4 straight         top rank
//   3 three of a kind  its rank, two highest other ranks
//   2 two pair         high pair, second pair, highest remaining rank
//   1 one pair         its rank, three highest other ranks
//   0 high card        five highest ranks
// Unused rank fields are 0.
//
// A direct computation over bit masks: no tables, no allocation, no division.
#pragma once

#include <cstdint>

#include "engine/board.h"

namespace kestavo {

using HandValue = std::uint32_t;

inline constexpr unsigned kHandCategoryShift = 24;
constexpr unsigned hand_category(HandValue v) { return v >> kHandCategoryShift; }

// The board must hold exactly five cards (else a fault: "evaluate exige un
// board river (5 cartes), reçu {}"); the seven cards are assumed distinct. The
// order of the cards does not matter.
HandValue evaluate(const Board& board, Card first, Card second);

// Cards as four rank masks, one per suit, 16 bits apart: suit s holds rank r
// at bit 16 * s + r. A rank field above 12 lands on bits 13-15 of its suit,
// which the evaluation reads as rank 0.
constexpr std::uint64_t suit_rank_bit(Card c) { return std::uint64_t{1} << (c.bits & 0x3Fu); }

// The value of the seven cards whose suit_rank_bits are OR-ed in `cards`.
HandValue evaluate_suit_ranks(std::uint64_t cards);

// The board's part of many evaluations on one board, computed once.
struct BoardRanks {
    std::uint64_t cards = 0;  // suit_rank_bit of the counted cards
    std::uint8_t count = 0;
};

// Reads the cards of a five-card board; any other board gives ranks that
// evaluate_on refuses.
BoardRanks board_ranks(const Board& board);
// evaluate() of the board that `board` was made from, with the same fault
// unless that board held five cards.
HandValue evaluate_on(const BoardRanks& board, Card first, Card second);

}  // namespace kestavo
