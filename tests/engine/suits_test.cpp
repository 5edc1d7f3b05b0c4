/*
 * Exercises the suit-relabelling helpers: the 24 suit permutations and their inverses, canonical
 * board forms, the grouping of next cards into interchangeable groups, and how ranges and combo
 * values move under a permutation. Boards come from text, or are filled field by field through
 * cards_board when a bad length must reach a helper without parsing. The second block checks
 * symmetric_card_groups against sorted_next_card_groups on every canonical flop and turn, and
 * shows that fixed cards split groups apart. Expected faults are read back as message strings
 * through fault_message.
 */
#include "engine/suits.h"

#include <algorithm>
#include <set>

#include <gtest/gtest.h>

#include "fault_expect.h"

namespace kestavo {
namespace {

// Dereferences the parse result unchecked, so every board text passed here must parse.
Board board(std::string_view text) { return *parse_board(text); }

// Fills a Board directly instead of parsing, so a board of any count up to five reaches the code
// under test. Slots past the given cards repeat the first card, or a default Card when none is
// given, and only count marks them unused.
Board cards_board(std::initializer_list<const char*> cards) {
    std::vector<Card> v;
    for (auto c : cards) v.push_back(*parse_card(c));
    Board b;
    for (std::size_t i = 0; i < v.size(); ++i) b.cards[i] = v[i];
    for (std::size_t i = v.size(); i < 5; ++i) b.cards[i] = v.empty() ? Card{} : v[0];
    b.count = static_cast<std::uint8_t>(v.size());
    return b;
}

// In lexicographic order each leading suit heads a block of 3! = 6 permutations, so index 6 is the
// first to start with 1: {1, 0, 2, 3}.
TEST(Suits, TwentyFourPermutationsInLexicographicOrder) {
    const auto& p = suit_permutations();
    EXPECT_EQ(p.front(), (SuitPermutation{0, 1, 2, 3}));
    EXPECT_EQ(p[1], (SuitPermutation{0, 1, 3, 2}));
    EXPECT_EQ(p[6], (SuitPermutation{1, 0, 2, 3}));
    EXPECT_EQ(p.back(), (SuitPermutation{3, 2, 1, 0}));
    EXPECT_TRUE(std::is_sorted(p.begin(), p.end()));
    EXPECT_EQ(std::set<SuitPermutation>(p.begin(), p.end()).size(), 24u);
    for (const auto& q : p) {
        EXPECT_EQ(compose_permutations(q, inverse_permutation(q)), kIdentityPermutation);
    }
}

TEST(Suits, CanonicalBoards) {
    struct Case { const char* board; const char* canonical; SuitPermutation perm; };
    // With suits c, d, h, s as 0 to 3, the entry at a suit's index is the suit it becomes. For
    // example, {1, 2, 0, 3} sends h to c and turns AhKhQh into Qc Kc Ac. The canonical text lists
    // cards from low rank to high.
    const Case cases[] = {
        {"AhKhQh", "Qc Kc Ac", {1, 2, 0, 3}},
        {"AhKsQd2c", "2c Qd Kh As", {0, 1, 3, 2}},
        {"AhKsQd2c7h", "2c 7d Qh Ks Ad", {0, 2, 1, 3}},
        {"2c2d2h", "2c 2d 2h", {0, 1, 2, 3}},
    };
    for (const auto& c : cases) {
        const auto canon = canonical_board(board(c.board));
        EXPECT_EQ(format_board(canon.board), c.canonical) << c.board;
        EXPECT_EQ(canon.permutation, c.perm) << c.board;
    }
    // Every relabelling of a board has the same canonical form.
    const Board b = board("Ts9s4d2h");
    const auto canon = canonical_board(b);
    // Each of the 24 relabellings of one two-suited turn, rebuilt with make_board, must land on
    // the same canonical board.
    for (const auto& p : suit_permutations()) {
        std::vector<Card> mapped;
        for (Card c : board_span(b)) mapped.push_back(permute_card(c, p));
        EXPECT_EQ(canonical_board(*make_board(mapped)).board, canon.board);
    }
    // A two-card board built without parsing makes canonical_board fault, with the length in the
    // message.
    EXPECT_EQ(fault_message([] { canonical_board(cards_board({"Ah", "Kd"})); }),
              "permutation préserve l'unicité: BadLength(2)");
}

TEST(Suits, NextCardGroupSizes) {
    struct Case { const char* board; std::size_t groups, singles, pairs, triples; };
    // Each group gathers the next cards whose extended boards share a canonical form, so singles +
    // 2 x pairs + 3 x triples covers every card off the board. On the monotone flop, 10 hearts
    // stay single and the other three suits of each of 13 ranks form triples: 10 + 3 x 13 = 49
    // cards in 23 groups.
    const Case cases[] = {
        {"AhKhQd2d", 35, 22, 13, 0},  // two-tone turn
        {"AhKsQd2c", 48, 48, 0, 0},   // four suits: nothing interchangeable
        {"AhKhQh", 23, 10, 0, 13},    // monotone flop
        {"AhKsQd", 49, 49, 0, 0},     // rainbow flop
        {"2c2d2h", 25, 13, 0, 12},    // trips
        {"AhKhQh2h", 22, 9, 0, 13},   // monotone turn
    };
    for (const auto& c : cases) {
        const Board b = board(c.board);
        const auto groups = sorted_next_card_groups(b);
        EXPECT_EQ(groups.size(), c.groups) << c.board;
        std::size_t singles = 0, pairs = 0, triples = 0;
        std::set<std::size_t> seen;
        for (const auto& g : groups) {
            singles += g.members.size() == 1;
            pairs += g.members.size() == 2;
            triples += g.members.size() == 3;
            for (const auto& [card, perm] : g.members) {
                // A card may belong to one group only.
                EXPECT_TRUE(seen.insert(card_index(card)).second);
                // The member's permutation maps its extended board onto the canonical one.
                std::vector<Card> mapped;
                for (Card x : board_span(b)) mapped.push_back(permute_card(x, perm));
                mapped.push_back(permute_card(card, perm));
                // Because the cards are sorted first, the test expects the canonical extended
                // board to hold its cards in card_index order.
                std::sort(mapped.begin(), mapped.end(), [](Card x, Card y) { return card_index(x) < card_index(y); });
                EXPECT_EQ(*make_board(mapped), g.canonical) << c.board;
            }
            // Members inside a group come in card_index order. Groups themselves are ordered by
            // their first members, as checked after the loop.
            EXPECT_TRUE(std::is_sorted(g.members.begin(), g.members.end(), [](const auto& x, const auto& y) {
                return card_index(x.first) < card_index(y.first);
            }));
        }
        EXPECT_EQ(singles, c.singles) << c.board;
        EXPECT_EQ(pairs, c.pairs) << c.board;
        EXPECT_EQ(triples, c.triples) << c.board;
        EXPECT_EQ(seen.size(), 52u - b.count) << c.board;  // every card off the board, once
        for (std::size_t i = 1; i < groups.size(); ++i)
            EXPECT_LT(card_index(groups[i - 1].members[0].first), card_index(groups[i].members[0].first));
    }
    // A river already has five cards, so one more makes six and next_card_groups faults. find is
    // used because the message holds more text around this part.
    EXPECT_NE(fault_message([] { next_card_groups(board("AhKsQd2c7h")); }).find("board + 1 carte unique: BadLength(6)"),
              std::string::npos);
}

TEST(Suits, SymmetricRanges) {
    // AA, KK and AKs weight every suit alike, and an empty range has nothing to break symmetry.
    // AhKh uses hearts only, and AhAs at 0.5 breaks the equal weight of the aces.
    EXPECT_TRUE(is_suit_symmetric(*parse_range("AA,KK,AKs")));
    EXPECT_TRUE(is_suit_symmetric(*parse_range("")));
    EXPECT_FALSE(is_suit_symmetric(*parse_range("AhKh")));
    EXPECT_FALSE(is_suit_symmetric(*parse_range("AA,AhAs:0.5")));
    // Raising one queen combo by 1e-7 still counts as symmetric, so the check tolerates at least
    // that difference.
    RangeWeights almost = *parse_range("QQ");
    almost[combo_index(*parse_hand("QhQd"))] += 1e-7f;
    EXPECT_TRUE(is_suit_symmetric(almost));
}

TEST(Suits, PermuteRangeAndItsInverse) {
    RangeWeights w = *parse_range("AhKh,QsJs:0.5,T9o:0.25,22");
    // A negative weight planted at combo 5 comes back as 0 after the round trip, while positive
    // weights return exactly, so permute_range keeps only positive weights.
    w[5] = -1.0f;
    for (const auto& p : suit_permutations()) {
        const RangeWeights back = permute_range(permute_range(w, p), inverse_permutation(p));
        for (std::size_t i = 0; i < kComboCount; ++i) EXPECT_EQ(back[i], w[i] > 0 ? w[i] : 0.0f) << i;
    }
    const RangeWeights moved = permute_range(*parse_range("AhKh"), {0, 1, 3, 2});  // h <-> s
    EXPECT_EQ(moved[combo_index(*parse_hand("AsKs"))], 1.0f);
    EXPECT_EQ(moved[combo_index(*parse_hand("AhKh"))], 0.0f);
}

TEST(Suits, PermuteComboValuesKeepsOrderAndValues) {
    const ComboValues v = {{combo_index(*parse_hand("AhKh")), 1.5}, {combo_index(*parse_hand("2c2d")), -3.0}};
    // {1, 0, 3, 2} swaps clubs with diamonds and hearts with spades. Each entry keeps its position
    // and value; only its combo index moves.
    const ComboValues m = permute_combo_values(v, {1, 0, 3, 2});
    ASSERT_EQ(m.size(), 2u);
    EXPECT_EQ(m[0], (std::pair<ComboIndex, double>{combo_index(*parse_hand("AsKs")), 1.5}));
    EXPECT_EQ(m[1], (std::pair<ComboIndex, double>{combo_index(*parse_hand("2d2c")), -3.0}));
    // There are 52 x 51 / 2 = 1326 combos, so 1326 is one past the last index and faults instead
    // of being mapped.
    EXPECT_EQ(fault_message([] { permute_combo_values({{1326, 0.0}}, kIdentityPermutation); }),
              "combo index hors plage : 1326");
}

}  // namespace
}  // namespace kestavo

namespace kestavo {
namespace {

// The orbits under the permutations that keep a board unchanged are the groups
// of equal canonical extended boards, on every flop and turn board: the
// grouping that the trees use agrees with the one the cache keys use.
TEST(Suits, SymmetricGroupsMatchCanonicalGroupsOnEveryBoard) {
    std::size_t boards = 0;
    // The nested indices enumerate every three- and four-card subset in increasing order. Letting
    // d reach 52 adds the three-card case once for each a, b, c.
    for (std::size_t a = 0; a < 52; ++a)
        for (std::size_t b = a + 1; b < 52; ++b)
            for (std::size_t c = b + 1; c < 52; ++c)
                for (std::size_t d = c + 1; d <= 52; ++d) {
                    // d == 52 stands for a three-card board.
                    std::vector<Card> cards = {*card_from_index(a), *card_from_index(b), *card_from_index(c)};
                    if (d < 52) cards.push_back(*card_from_index(d));
                    // Only boards in canonical form: every other one is a relabelling.
                    const Board board = *make_board(cards);
                    if (canonical_board(board).board != board) continue;
                    ++boards;
                    const auto expected = sorted_next_card_groups(board);
                    // No card is fixed and only the board is excluded, so the groups must match
                    // the canonical grouping group by group and member by member.
                    const auto got = symmetric_card_groups(cards, {}, board_mask(board));
                    ASSERT_EQ(got.size(), expected.size()) << format_board(board);
                    for (std::size_t g = 0; g < got.size(); ++g) {
                        ASSERT_EQ(got[g].size(), expected[g].members.size()) << format_board(board);
                        for (std::size_t m = 0; m < got[g].size(); ++m) {
                            EXPECT_EQ(got[g][m].first, expected[g].members[m].first);
                            // The permutation maps the representative onto the member and keeps the board.
                            EXPECT_EQ(permute_card(got[g][0].first, got[g][m].second), got[g][m].first);
                            std::uint64_t image = 0;
                            for (Card x : cards) image |= card_mask(permute_card(x, got[g][m].second));
                            // The union of the permuted board cards must equal the board's mask:
                            // the permutation keeps the board as a set, though it may swap cards
                            // within it.
                            EXPECT_EQ(image, board_mask(board));
                        }
                    }
                }
    // This is only a floor on how many canonical boards were visited, so an enumeration that
    // skipped most of them fails.
    EXPECT_GT(boards, 1700u);
}

TEST(Suits, FixedCardsSplitGroups) {
    // Flop 2c2d3c with turn 2h: swapping d and h keeps the four cards but
    // exchanges a flop card with the turn card, so 3d and 3h stay apart.
    const std::vector<Card> flop = {*parse_card("2c"), *parse_card("2d"), *parse_card("3c")};
    const std::vector<Card> turn = {*parse_card("2h")};
    // The excluded mask covers all four dealt cards, so none of them can appear as a member.
    std::uint64_t excluded = card_mask(turn[0]);
    for (Card c : flop) excluded |= card_mask(c);
    for (const auto& g : symmetric_card_groups(flop, turn, excluded)) {
        for (const auto& [card, perm] : g) {
            // Every member's permutation must leave the fixed turn card where it is.
            EXPECT_EQ(permute_card(turn[0], perm), turn[0]);
        }
        // Clubs and diamonds are pinned by the flop, hearts by the turn.
        EXPECT_EQ(g.size(), 1u);
    }
}

}  // namespace
}  // namespace kestavo
