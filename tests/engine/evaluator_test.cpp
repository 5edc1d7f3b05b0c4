/*
 * Checks the seven-card hand evaluator against hand-worked values, against a step-by-step
 * reference evaluator on random and crowded deals, and against known category counts over all
 * C(52,7) = 133,784,560 seven-card sets. value packs a category and up to five ranks in the layout
 * the tests expect from HandValue, so results compare as plain integers. Further tests cover
 * board-size faults, the prepared BoardRanks path, order independence and inputs the evaluator
 * accepts without checking.
 */
#include "engine/evaluator.h"

#include <algorithm>
#include <array>
#include <bit>
#include <chrono>
#include <vector>

#include <gtest/gtest.h>

#include "core/pool.h"
#include "core/rng.h"
#include "fault_expect.h"

namespace kestavo {
namespace {

constexpr HandValue value(unsigned cat, unsigned r1 = 0, unsigned r2 = 0, unsigned r3 = 0, unsigned r4 = 0,
                          unsigned r5 = 0) {
    // Category sits in bits 24 and up, then ranks in four-bit fields from bit 20 down to bit 4;
    // value(4, Five) is 4 << 24 | 3 << 20, a five-high straight. Unused fields stay 0.
    return cat << 24 | r1 << 20 | r2 << 16 | r3 << 12 | r4 << 8 | r5 << 4;
}

// Seven cards written together: a five-card board, then the two hole cards.
HandValue eval7(std::string_view seven) {
    // Characters 0 to 9 are the board, 10 to 11 and 12 to 13 the hole cards; the parses are
    // dereferenced unchecked.
    const Board board = *parse_board(seven.substr(0, 10));
    return evaluate(board, *parse_card(seven.substr(10, 2)), *parse_card(seven.substr(12, 2)));
}

// Rank numbers 0 to 12, from the deuce to the ace, as card_rank reports them.
enum : unsigned { Two, Three, Four, Five, Six, Seven, Eight, Nine, Ten, Jack, Queen, King, Ace };

// The step-by-step definition, with rank counters and one rank mask per suit.
HandValue reference_evaluate(const std::array<Card, 7>& cards) {
    // count holds how many cards share each rank; each suit_mask has one bit per rank present in
    // that suit.
    int count[13] = {};
    std::uint32_t suit_mask[4] = {};
    for (Card c : cards) {
        ++count[card_rank(c)];
        suit_mask[card_suit(c)] |= 1u << card_rank(c);
    }
    auto straight_top = [](std::uint32_t m) -> int {
        // Scans five-bit windows from ace-high down to six-high, so the highest straight wins;
        // failing that, bits 0 to 3 plus bit 12 form A-2-3-4-5, reported with top 3 (Five).
        for (int top = 12; top >= 4; --top) {
            if (((m >> (top - 4)) & 0x1F) == 0x1F) return top;
        }
        if ((m & 0x100F) == 0x100F) return 3;
        return -1;
    };
    auto pack = [](unsigned cat, std::vector<int> ranks) {
        HandValue v = cat << 24;
        // Puts the category and each listed rank into value's fields, the first rank in bits 20 to
        // 23.
        for (std::size_t k = 0; k < ranks.size(); ++k) v |= static_cast<HandValue>(ranks[k]) << (20 - 4 * k);
        return v;
    };
    // The highest ranks with count in [lo, hi], skipping `skip`, at most n of them.
    auto highest = [&](int lo, int hi, std::vector<int> skip, std::size_t n) {
        std::vector<int> out;
        // Walks from the ace downward, so the result is in descending order and at most n long.
        for (int r = 12; r >= 0 && out.size() < n; --r) {
            if (count[r] >= lo && count[r] <= hi && std::find(skip.begin(), skip.end(), r) == skip.end()) {
                out.push_back(r);
            }
        }
        return out;
    };
    int flush_suit = -1;
    // Seven cards can hold five of only one suit, so the first suit found is the only flush suit.
    for (int s = 0; s < 4; ++s) {
        if (std::popcount(suit_mask[s]) >= 5) {
            flush_suit = s;
            break;
        }
    }
    if (flush_suit >= 0) {
        // A straight flush is sought among the flush suit's ranks alone, which is why
        // Ah2h3h4h5h6d9c gives the wheel and not the plain six-high straight.
        const int top = straight_top(suit_mask[flush_suit]);
        if (top >= 0) return pack(8, {top});
    }
    // The quads kicker is the best other rank whatever its count, so trips beside quads give a
    // king kicker.
    if (auto q = highest(4, 4, {}, 1); !q.empty()) return pack(7, {q[0], highest(1, 4, q, 1)[0]});
    if (auto t = highest(3, 3, {}, 1); !t.empty()) {
        // Counts 2 to 3 let a second set of trips serve as the pair of a full house.
        if (auto p = highest(2, 3, t, 1); !p.empty()) return pack(6, {t[0], p[0]});
    }
    if (flush_suit >= 0) {
        std::vector<int> ranks;
        // A flush takes the five highest ranks of its suit, even when all seven cards share it.
        for (int r = 12; r >= 0 && ranks.size() < 5; --r) {
            if (suit_mask[flush_suit] >> r & 1) ranks.push_back(r);
        }
        return pack(5, ranks);
    }
    const std::uint32_t all = suit_mask[0] | suit_mask[1] | suit_mask[2] | suit_mask[3];
    if (const int top = straight_top(all); top >= 0) return pack(4, {top});
    // No pair can exist here, since trips with a pair already returned a full house, so two single
    // kickers remain.
    if (auto t = highest(3, 3, {}, 1); !t.empty()) {
        auto kick = highest(1, 4, t, 2);
        return pack(3, {t[0], kick[0], kick[1]});
    }
    // With three pairs the kicker search accepts counts 1 to 4 and skips only the top two pairs,
    // so the third pair's rank can be the kicker.
    if (auto p = highest(2, 2, {}, 2); p.size() == 2) return pack(2, {p[0], p[1], highest(1, 4, p, 1)[0]});
    if (auto p = highest(2, 2, {}, 1); !p.empty()) {
        auto kick = highest(1, 4, p, 3);
        return pack(1, {p[0], kick[0], kick[1], kick[2]});
    }
    // High card: the five highest ranks, all singletons by now.
    return pack(0, highest(1, 4, {}, 5));
}

TEST(Evaluate, Examples) {
    EXPECT_EQ(eval7("AhAsAdKsQd2c3h"), value(3, Ace, King, Queen));
    EXPECT_EQ(eval7("AhAsKdKc2h2cQd"), value(2, Ace, King, Queen));
    EXPECT_EQ(eval7("Ah2d3c4s5h9dJc"), value(4, Five));
    EXPECT_EQ(eval7("AhKdQcJsTh2d3c"), value(4, Ace));
    EXPECT_EQ(eval7("2c5d9hJsKd3c7h"), value(0, King, Jack, Nine, Seven, Five));
    EXPECT_EQ(eval7("2c5d9hJsKd3c9c"), value(1, Nine, King, Jack, Five));
}

TEST(Evaluate, EdgeCases) {
    // Cases where the order of category checks or the choice of kicker decides the value.
    EXPECT_EQ(eval7("AhKhQhJhTh2c3d"), value(8, Ace));                       // royal flush
    EXPECT_EQ(eval7("Ah2h3h4h5h6d9c"), value(8, Five));                      // steel wheel over a plain 6-high straight
    EXPECT_EQ(eval7("Ah2h3h4h5h6hKc"), value(8, Six));                       // six-high straight flush
    EXPECT_EQ(eval7("4c5d6h7s8c9dKh"), value(4, Nine));                      // six-card straight
    EXPECT_EQ(eval7("2h5h7h9hJhKhAh"), value(5, Ace, King, Jack, Nine, Seven));  // seven of one suit
    EXPECT_EQ(eval7("AhAsAdAcKsKdKh"), value(7, Ace, King));                 // quads with trips
    EXPECT_EQ(eval7("AhAsAdKcKsKd2h"), value(6, Ace, King));                 // two sets of trips
    EXPECT_EQ(eval7("AhAsAdKcKsQdQh"), value(6, Ace, King));                 // trips and two pairs
    EXPECT_EQ(eval7("AhAs9d9c5s5dKh"), value(2, Ace, Nine, King));           // three pairs, king kicker
    EXPECT_EQ(eval7("AhAs9d9c5s5d2h"), value(2, Ace, Nine, Five));           // the third pair is the kicker
    EXPECT_EQ(eval7("2h5h7h9hJh8c6d"), value(5, Jack, Nine, Seven, Five, Two));  // flush over a straight
    EXPECT_EQ(eval7("9c9d9h9s2c3d4h"), value(7, Nine, Four));
    EXPECT_EQ(eval7("2c2d2h3s3c4d4h"), value(6, Two, Four));                 // the best pair goes with the trips
    EXPECT_EQ(eval7("7c7d7hKsQc4d2h"), value(3, Seven, King, Queen));
    EXPECT_EQ(eval7("7c7d7h8s9cTdJh"), value(4, Jack));                      // a straight beats trips
    EXPECT_EQ(eval7("7c7d7h7s9cTdJh"), value(7, Seven, Jack));               // quads beat a straight
    EXPECT_EQ(eval7("7c7d7h8s8cTd9h"), value(6, Seven, Eight));              // sevens full of eights
    EXPECT_EQ(eval7("TcJcQcKcAc9c8c"), value(8, Ace));
    EXPECT_EQ(eval7("8c9cTcJcQc2d2h"), value(8, Queen));
}

TEST(Evaluate, OrderOfCardsDoesNotMatter) {
    auto rng = Rng::from_seed(11);
    auto deck = full_deck();
    for (int n = 0; n < 2000; ++n) {
        // Each deal takes seven cards from a shuffled deck; reshuffling those seven moves cards
        // between board and hole, and the value must not change.
        rng.shuffle(deck);
        std::array<Card, 7> seven;
        std::copy_n(deck.begin(), 7, seven.begin());
        const HandValue first = evaluate(*make_board(std::span<const Card>(seven.data(), 5)), seven[5], seven[6]);
        for (int k = 0; k < 5; ++k) {
            rng.shuffle(std::span<Card>(seven));
            EXPECT_EQ(evaluate(*make_board(std::span<const Card>(seven.data(), 5)), seven[5], seven[6]), first);
        }
    }
}

TEST(Evaluate, AgreesWithTheStepByStepDefinition) {
    auto rng = Rng::from_seed(2024);
    auto deck = full_deck();
    std::array<int, 9> seen{};
    for (int n = 0; n < 300000; ++n) {
        std::array<Card, 7> seven;
        for (std::size_t k = 0; k < 7; ++k) {
            // A partial Fisher-Yates draw: position k swaps with a random position from k to 51,
            // giving seven distinct cards; the deck carries over between rounds and each draw
            // stays uniform.
            std::swap(deck[k], deck[k + static_cast<std::size_t>(rng.below(52 - k))]);
            seven[k] = deck[k];
        }
        const Board board = *make_board(std::span<const Card>(seven.data(), 5));
        const HandValue v = evaluate(board, seven[5], seven[6]);
        ASSERT_EQ(v, reference_evaluate(seven)) << format_board(board) << " " << format_card(seven[5])
                                                << format_card(seven[6]);
        ++seen[hand_category(v)];
    }
    // Every category 0 to 8 must occur at least once, so no category goes untested.
    for (unsigned cat = 0; cat < 9; ++cat) EXPECT_GT(seen[cat], 0) << cat;
}

TEST(Evaluate, AgreesWithTheDefinitionOnCrowdedHands) {
    // Few ranks or few suits: quads, full houses, flushes and straight flushes.
    auto rng = Rng::from_seed(99);
    for (int n = 0; n < 200000; ++n) {
        const unsigned lo_rank = static_cast<unsigned>(rng.below(13));
        // 2 to 7 consecutive ranks, wrapping past the ace so sets like K A 2 3 occur, each in 1 to
        // 4 suits.
        const unsigned span = 2 + static_cast<unsigned>(rng.below(6));
        const unsigned suits = 1 + static_cast<unsigned>(rng.below(4));
        std::vector<Card> pool;
        for (unsigned r = 0; r < span; ++r) {
            for (unsigned s = 0; s < suits; ++s) pool.push_back(card_of((lo_rank + r) % 13, s));
        }
        // Pools under seven cards, such as 2 ranks by 3 suits, cannot deal a hand and are skipped.
        if (pool.size() < 7) continue;
        rng.shuffle(pool);
        std::array<Card, 7> seven;
        std::copy_n(pool.begin(), 7, seven.begin());
        const Board board = *make_board(std::span<const Card>(seven.data(), 5));
        ASSERT_EQ(evaluate(board, seven[5], seven[6]), reference_evaluate(seven))
            << format_board(board) << " " << format_card(seven[5]) << format_card(seven[6]);
    }
}

TEST(Evaluate, ExhaustiveCategoryCounts) {
    using Counts = std::array<std::uint64_t, 9>;
    const auto start = std::chrono::steady_clock::now();
    // One task per pair of lowest cards (a < b); the other five cards are higher.
    const auto per_task = parallel_map<Counts>(kComboCount, [](std::size_t i) {
        // One task per two-card combo; combo_cards lists the higher card index first, so a < b,
        // and the loops take c to g above b, reaching each seven-card set exactly once through its
        // two lowest cards.
        const Hand low = combo_cards(i);
        const unsigned a = static_cast<unsigned>(card_index(low.second));
        const unsigned b = static_cast<unsigned>(card_index(low.first));
        Counts counts{};
        // The five lowest cards form the board and the two highest the hole cards; card order does
        // not change the value.
        Board board;
        board.count = 5;
        board.cards[0] = *card_from_index(a);
        board.cards[1] = *card_from_index(b);
        for (unsigned c = b + 1; c < 52; ++c) {
            board.cards[2] = *card_from_index(c);
            for (unsigned d = c + 1; d < 52; ++d) {
                board.cards[3] = *card_from_index(d);
                for (unsigned e = d + 1; e < 52; ++e) {
                    board.cards[4] = *card_from_index(e);
                    for (unsigned f = e + 1; f < 52; ++f) {
                        const Card first = *card_from_index(f);
                        for (unsigned g = f + 1; g < 52; ++g) {
                            ++counts[hand_category(evaluate(board, first, *card_from_index(g)))];
                        }
                    }
                }
            }
        }
        return counts;
    });
    // combine_in_order adds the per-task arrays category by category.
    const Counts total = combine_in_order(per_task, Counts{}, [](Counts acc, const Counts& c) {
        for (std::size_t k = 0; k < acc.size(); ++k) acc[k] += c[k];
        return acc;
    });
    // Expected counts for categories 0 (high card) to 8 (straight flush), in order.
    const Counts expected = {23294460, 58627800, 31433400, 6461620, 6180020, 4047644, 3473184, 224848, 41584};
    EXPECT_EQ(total, expected);
    std::uint64_t sum = 0;
    for (auto n : total) sum += n;
    // The counts must add to C(52,7), every seven-card set once.
    EXPECT_EQ(sum, 133784560u);
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    // Timing is printed for information only and not checked.
    std::printf("133,784,560 hands in %lld ms on %zu threads\n", static_cast<long long>(ms.count()),
                pool_thread_count());
}

TEST(Evaluate, BoardOfAnotherCountFaults) {
    // evaluate requires count 5: four and seven both fault, and the message reports the count
    // received.
    const Board turn = *parse_board("AhKdQc2s");
    EXPECT_EQ(fault_message([&] { evaluate(turn, *parse_card("3c"), *parse_card("4c")); }),
              "evaluate exige un board river (5 cartes), reçu 4");
    Board odd = *parse_board("AhKdQc2s3s");
    odd.count = 7;
    EXPECT_EQ(fault_message([&] { evaluate(odd, *parse_card("3c"), *parse_card("4c")); }),
              "evaluate exige un board river (5 cartes), reçu 7");
    // board_ranks keeps the count, so the prepared path faults the same way.
    EXPECT_EQ(fault_message([&] { evaluate_on(board_ranks(turn), *parse_card("3c"), *parse_card("4c")); }),
              "evaluate exige un board river (5 cartes), reçu 4");
}

TEST(Evaluate, PreparedBoardGivesTheSameValues) {
    const Board board = *parse_board("Ah7d7c2s9h");
    const BoardRanks ranks = board_ranks(board);
    for_each_combo([&](ComboIndex, Hand h) {
        // Combos sharing a card with the board are skipped by their bit masks; every other combo
        // must match on both paths.
        if (combo_mask(h) & board_mask(board)) return;
        EXPECT_EQ(evaluate_on(ranks, h.first, h.second), evaluate(board, h.first, h.second));
    });
}

TEST(Evaluate, DuplicateCardsAreNotDetected) {
    // Callers never pass them; the evaluation still ends with some value.
    Board same;
    // Seven copies of Ah still give a value, and only its category is pinned, at 0.
    same.count = 5;
    same.cards.fill(*parse_card("Ah"));
    EXPECT_EQ(hand_category(evaluate(same, *parse_card("Ah"), *parse_card("Ah"))), 0u);
    // These calls only need to return; their values are not checked.
    same.cards[1] = *parse_card("Ad");
    (void)evaluate(same, *parse_card("Ac"), *parse_card("As"));
    (void)evaluate(same, *parse_card("Kc"), *parse_card("Ks"));
}

TEST(Evaluate, RankFieldAbove12CountsAsRank0) {
    const Board board = *parse_board("AhKdQc7s9h");
    // The card byte holds the rank in its low four bits and the suit above them; rank field 14
    // must evaluate like the 2d.
    const Card odd_deuce{static_cast<std::uint8_t>(14 | 1 << 4)};  // rank field 14, diamonds
    EXPECT_EQ(evaluate(board, odd_deuce, *parse_card("2c")), evaluate(board, *parse_card("2d"), *parse_card("2c")));
}

}  // namespace
}  // namespace kestavo
