/*
 * Tests cards, hands and boards. It covers the bit layout of a card and its 0–51 index, the
 * parsers for card, hand and board text and their error kinds, make_hand and make_board, and the
 * 1326 combo indices. It also checks that board equality and hashing look only at the counted
 * cards. Results pass through outcome, which turns a value or an error into one text, so each
 * table row is one input and its expected form. The last test feeds random mixes of valid and
 * broken UTF-8 to the parsers.
 */
#include "engine/board.h"

#include <set>
#include <string>
#include <unordered_set>
#include <vector>

#include <gtest/gtest.h>

#include "core/rng.h"
#include "fault_expect.h"

namespace kestavo {
namespace {

// Dereferences the parse result, so it is only used with valid card text.
Card C(std::string_view text) { return *parse_card(text); }

// A result as one text: the value's display form, or "err " and the error's debug form.
template <class T, class E, class Show>
std::string outcome(const std::expected<T, E>& r, Show show) {
    // The value is shown with show and the error with debug_string; for example, parse_card("Xh")
    // gives "err BadRank".
    return r ? show(*r) : "err " + debug_string(r.error());
}

TEST(Card, LayoutIndexAndMask) {
    const Card ah = card_of(12, 2);
    // The rank sits in the low four bits and the suit from bit 4 up.
    EXPECT_EQ(ah.bits, 12 | 2 << 4);
    EXPECT_EQ(card_rank(ah), 12u);
    EXPECT_EQ(card_suit(ah), 2u);
    // The index is rank × 4 + suit: the ace is rank 12 and hearts are suit 2, so 12 × 4 + 2 = 50.
    EXPECT_EQ(card_index(ah), 50u);
    EXPECT_EQ(card_mask(ah), std::uint64_t{1} << 50);
    EXPECT_EQ(card_index(C("2c")), 0u);
    EXPECT_EQ(card_index(C("2d")), 1u);
    EXPECT_EQ(card_index(C("3c")), 4u);
    EXPECT_EQ(card_index(C("As")), 51u);
    for (std::size_t i = 0; i < 52; ++i) {
        const auto c = card_from_index(i);
        ASSERT_TRUE(c.has_value());
        EXPECT_EQ(card_index(*c), i);
        EXPECT_EQ(card_rank(*c), i / 4);
        EXPECT_EQ(card_suit(*c), i % 4);
    }
    // Indices from 52 up give no card.
    EXPECT_FALSE(card_from_index(52).has_value());
    EXPECT_FALSE(card_from_index(1000).has_value());
}

TEST(Card, RankFieldAbove12CountsAsRank0) {
    // A rank field of 13 counts as rank 0, so with suit 2 the card has index 2 and shows as 2h;
    // Card{15} likewise shows as 2c.
    const Card odd{static_cast<std::uint8_t>(13 | 2 << 4)};
    EXPECT_EQ(card_rank(odd), 0u);
    EXPECT_EQ(card_index(odd), 2u);
    EXPECT_EQ(format_card(odd), "2h");
    EXPECT_EQ(format_card(Card{15}), "2c");
}

TEST(Card, Tables) {
    std::string ranks(kRankChars.begin(), kRankChars.end());
    EXPECT_EQ(ranks, "23456789TJQKA");
    for (std::size_t r = 0; r < 13; ++r) EXPECT_EQ(kRankTexts[r], std::string(1, kRankChars[r]));
    EXPECT_EQ(std::string(kSuitLetters.begin(), kSuitLetters.end()), "cdhs");
    EXPECT_EQ(kSuitSymbols[0], "♣");
    EXPECT_EQ(kSuitSymbols[1], "♦");
    EXPECT_EQ(kSuitSymbols[2], "♥");
    EXPECT_EQ(kSuitSymbols[3], "♠");
}

TEST(ParseCard, Table) {
    struct Case {
        std::string_view text;
        std::string expected;
    };
    // Length is counted in characters, not bytes. "A♠" is four bytes but two characters, so it
    // fails on the suit, while the truncated "\xE2\x99" is one character and fails on length. Rank
    // and suit letters match in either case.
    const Case cases[] = {
        {"Ah", "Ah"}, {"ah", "Ah"}, {"AH", "Ah"}, {"aH", "Ah"}, {"Tc", "Tc"}, {"tC", "Tc"},
        {"2d", "2d"}, {"9s", "9s"}, {"jS", "Js"}, {"qd", "Qd"}, {"kh", "Kh"},
        {"", "err BadLength"}, {"A", "err BadLength"}, {"Ahx", "err BadLength"}, {" Ah", "err BadLength"},
        {"Xh", "err BadRank"}, {"1h", "err BadRank"}, {"10", "err BadRank"}, {"XX", "err BadRank"},
        {"AX", "err BadSuit"}, {"A♠", "err BadSuit"}, {"♠h", "err BadRank"}, {"Ah\n", "err BadLength"},
        {"\xFFh", "err BadRank"}, {"A\xFF", "err BadSuit"}, {"\xE2\x99", "err BadLength"},
        {"A\xE2\x99", "err BadSuit"}, {std::string_view("A\0", 2), "err BadSuit"},
    };
    for (const auto& c : cases) EXPECT_EQ(outcome(parse_card(c.text), format_card), c.expected) << c.text;
}

TEST(ParseHand, Table) {
    struct Case {
        std::string_view text;
        std::string expected;
    };
    // A hand puts the higher card index first: 2d is index 1 and 2c index 0, so 2c2d becomes 2d2c.
    // Four characters split into two cards of two, so "Ah K" fails on the rank of " K".
    const Case cases[] = {
        {"AhKs", "AhKs"}, {"KsAh", "AhKs"}, {"2c2d", "2d2c"}, {"ahks", "AhKs"}, {"AsAh", "AsAh"},
        {"", "err BadLength"}, {"AhK", "err BadLength"}, {"AhKsQ", "err BadLength"}, {"Ah Ks", "err BadLength"},
        {"AhAh", "err Duplicate"}, {"ahAH", "err Duplicate"},
        {"AhKx", "err BadCard(BadSuit)"}, {"XhKs", "err BadCard(BadRank)"}, {"AxKx", "err BadCard(BadSuit)"},
        {"AhXx", "err BadCard(BadRank)"}, {"A♠K♠", "err BadCard(BadSuit)"}, {"Ah K", "err BadCard(BadRank)"},
    };
    for (const auto& c : cases) EXPECT_EQ(outcome(parse_hand(c.text), format_combo), c.expected) << c.text;
    const Hand h = *parse_hand("KsAh");
    EXPECT_EQ(h.first, C("Ah"));
    EXPECT_EQ(h.second, C("Ks"));
}

TEST(ParseBoard, Table) {
    struct Case {
        std::string_view text;
        std::string expected;
    };
    // A board takes three to five cards in typed order. Every card is parsed before repeats are
    // looked for, so "AhAhZz" is a bad card rather than a duplicate. The duplicate reported is the
    // first card that appears again, as 2c in "2c3c2c3c".
    const Case cases[] = {
        {"AhKsQd", "Ah Ks Qd"}, {"2c3c4c5c", "2c 3c 4c 5c"}, {"AhKdTc9s2h", "Ah Kd Tc 9s 2h"},
        {"ahkdtc", "Ah Kd Tc"}, {"QdKsAh", "Qd Ks Ah"},
        {"", "err BadLength"}, {"AhKs", "err BadLength"}, {"AhKsQ", "err BadLength"},
        {"AhKsQdJcTc9c", "err BadLength"}, {"AhKsQdJcT", "err BadLength"},
        {"Ah Ks Qd", "err BadCard(BadRank)"}, {"AhKsAh", "err Duplicate(Card(Ah))"},
        {"AhKsQdKs", "err Duplicate(Card(Ks))"}, {"2c3c2c3c", "err Duplicate(Card(2c))"},
        {"ZzAhAh", "err BadCard(BadRank)"}, {"AhAhZz", "err BadCard(BadRank)"}, {"AhKs♠h", "err BadCard(BadRank)"},
        {"AhKsQ♠", "err BadCard(BadSuit)"}, {"AhKx7c", "err BadCard(BadSuit)"},
    };
    for (const auto& c : cases) EXPECT_EQ(outcome(parse_board(c.text), format_board), c.expected) << c.text;
}

TEST(ParseBoard, KeepsTypedOrderAndFillsUnusedSlotsWithTheFirstCard) {
    const Board b = *parse_board("QdKsAh");
    EXPECT_EQ(b.count, 3);
    EXPECT_EQ(b.cards[0], C("Qd"));
    EXPECT_EQ(b.cards[1], C("Ks"));
    EXPECT_EQ(b.cards[2], C("Ah"));
    // Slots 3 and 4 hold copies of the first card, Qd.
    EXPECT_EQ(b.cards[3], C("Qd"));
    EXPECT_EQ(b.cards[4], C("Qd"));
}

TEST(MakeHand, OrdersAndRefusesDuplicates) {
    EXPECT_EQ(*make_hand(C("Ks"), C("Ah")), (Hand{C("Ah"), C("Ks")}));
    EXPECT_EQ(*make_hand(C("2c"), C("2d")), (Hand{C("2d"), C("2c")}));
    const auto dup = make_hand(C("Ah"), C("Ah"));
    ASSERT_FALSE(dup.has_value());
    EXPECT_EQ(dup.error(), DuplicateCard{C("Ah")});
    EXPECT_EQ(debug_string(dup.error()), "DuplicateCard(Card(Ah))");
}

TEST(MakeBoard, Table) {
    const std::vector<Card> three = {C("Ah"), C("Kd"), C("7c")};
    EXPECT_EQ(format_board(*make_board(three)), "Ah Kd 7c");
    const auto b = *make_board(three);
    // make_board fills the unused slots the same way.
    EXPECT_EQ(b.cards[3], C("Ah"));
    EXPECT_EQ(b.cards[4], C("Ah"));
    EXPECT_EQ(format_board(*make_board(std::vector<Card>{C("2c"), C("3d"), C("4h"), C("5s"), C("6c")})),
              "2c 3d 4h 5s 6c");

    auto err = [](std::vector<Card> cards) { return debug_string(make_board(cards).error()); };
    EXPECT_EQ(err({}), "BadLength(0)");
    EXPECT_EQ(err({C("Ah"), C("Kd")}), "BadLength(2)");
    EXPECT_EQ(err({C("Ah"), C("Kd"), C("Qs"), C("Js"), C("Ts"), C("9s")}), "BadLength(6)");
    EXPECT_EQ(err({C("Ah"), C("Kd"), C("Ah")}), "DuplicateCard(Card(Ah))");
    // The card reported is the earliest one that appears again, not the first repeat met: Ah in Ah
    // Kd Kd Ah, but Kd in 2c Kd Kd Ah.
    EXPECT_EQ(err({C("Ah"), C("Kd"), C("Kd"), C("Ah")}), "DuplicateCard(Card(Ah))");
    EXPECT_EQ(err({C("2c"), C("Kd"), C("Kd"), C("Ah")}), "DuplicateCard(Card(Kd))");
    EXPECT_EQ(make_board(std::vector<Card>{C("Ah"), C("Kd")}).error(), (BoardError{BoardError::BadLength, 2}));
}

TEST(ComboIndex, FirstAndLastCombos) {
    // The shown indices fit hi × (hi − 1) / 2 + lo over the two card indices. For example, 2h2d is
    // 2 × 1 / 2 + 1 = 2, and AsAh is 51 × 50 / 2 + 50 = 1325.
    EXPECT_EQ(format_combo(combo_cards(0)), "2d2c");
    EXPECT_EQ(format_combo(combo_cards(1)), "2h2c");
    EXPECT_EQ(format_combo(combo_cards(2)), "2h2d");
    EXPECT_EQ(format_combo(combo_cards(3)), "2s2c");
    EXPECT_EQ(format_combo(combo_cards(1325)), "AsAh");
    EXPECT_EQ(combo_index(*parse_hand("AsAh")), 1325u);
    EXPECT_EQ(combo_index(*parse_hand("2c2d")), 0u);
}

TEST(ComboIndex, RoundTripOverAll1326) {
    std::set<std::pair<std::size_t, std::size_t>> seen;
    for (ComboIndex i = 0; i < kComboCount; ++i) {
        const Hand h = combo_cards(i);
        // combo_cards puts the higher card index first, and all 1326 pairs come out distinct.
        ASSERT_GT(card_index(h.first), card_index(h.second)) << i;
        EXPECT_EQ(combo_index(h), i);
        seen.insert({card_index(h.first), card_index(h.second)});
    }
    EXPECT_EQ(seen.size(), kComboCount);
}

TEST(ComboIndex, ForEachComboWalksTheIndicesInOrder) {
    ComboIndex expected = 0;
    for_each_combo([&](ComboIndex i, Hand h) {
        EXPECT_EQ(i, expected);
        EXPECT_EQ(h, combo_cards(i));
        ++expected;
    });
    EXPECT_EQ(expected, kComboCount);
}

TEST(ComboIndex, OutOfRangeFaults) {
    // An index of 1326 or more faults, with the index in the message.
    EXPECT_EQ(fault_message([] { combo_cards(1326); }), "combo index hors plage : 1326");
    EXPECT_EQ(fault_message([] { combo_cards(99999); }), "combo index hors plage : 99999");
}

TEST(Deck, FullDeckInIndexOrder) {
    const auto deck = full_deck();
    ASSERT_EQ(deck.size(), 52u);
    std::set<std::uint8_t> distinct;
    for (std::size_t i = 0; i < deck.size(); ++i) {
        EXPECT_EQ(card_index(deck[i]), i);
        distinct.insert(deck[i].bits);
    }
    EXPECT_EQ(distinct.size(), 52u);
    EXPECT_EQ(format_card(deck[0]), "2c");
    EXPECT_EQ(format_card(deck[51]), "As");
}

TEST(Board, ContainsCardsMaskAndFormat) {
    const Board b = *parse_board("AhKdTc");
    EXPECT_TRUE(board_contains(b, C("Kd")));
    EXPECT_FALSE(board_contains(b, C("Ks")));
    // Slots past the count are not part of the board.
    Board two = b;
    two.count = 2;
    // Tc sits in slot 2, past a count of 2, so it is not on the board.
    EXPECT_FALSE(board_contains(two, C("Tc")));
    EXPECT_EQ(board_cards(b), (std::vector<Card>{C("Ah"), C("Kd"), C("Tc")}));
    EXPECT_EQ(board_mask(b), card_mask(C("Ah")) | card_mask(C("Kd")) | card_mask(C("Tc")));
    EXPECT_EQ(format_board(b), "Ah Kd Tc");
    // An empty board formats to nothing and has no cards and no mask bits.
    EXPECT_EQ(format_board(Board{}), "");
    EXPECT_TRUE(board_cards(Board{}).empty());
    EXPECT_EQ(board_mask(Board{}), 0u);
}

TEST(Board, CountAbove5Faults) {
    Board bad = *parse_board("AhKdTc");
    bad.count = 6;
    // A count above 5 faults in each of these calls.
    EXPECT_NE(fault_message([&] { board_contains(bad, C("Ah")); }), "");
    EXPECT_NE(fault_message([&] { board_cards(bad); }), "");
    EXPECT_NE(fault_message([&] { format_board(bad); }), "");
}

TEST(Board, EqualityAndHashSeeOnlyTheCountedCards) {
    Board a = *parse_board("AhKdTc");
    Board b = a;
    b.cards[3] = C("2c");
    b.cards[4] = C("3c");
    EXPECT_EQ(a, b);
    EXPECT_EQ(std::hash<Board>{}(a), std::hash<Board>{}(b));
    // The same cards in another order make a different board.
    EXPECT_FALSE(a == *parse_board("KdAhTc"));  // order counts
    Board shorter = a;
    shorter.count = 2;
    EXPECT_FALSE(a == shorter);
    std::unordered_set<Board> set{a, b, *parse_board("KdAhTc"), shorter};
    // a and b differ only past the count, so the four inserts leave three entries.
    EXPECT_EQ(set.size(), 3u);
}

TEST(Format, CardComboBoard) {
    EXPECT_EQ(format_card(C("Ah")), "Ah");
    EXPECT_EQ(format_card(C("tc")), "Tc");
    EXPECT_EQ(format_combo(*parse_hand("KsAh")), "AhKs");
    EXPECT_EQ(format_board(*parse_board("AhKd7c")), "Ah Kd 7c");
}

TEST(DebugForms, ErrorsAndCards) {
    EXPECT_EQ(debug_string(C("Ah")), "Card(Ah)");
    EXPECT_EQ(debug_string(CardParseError::BadLength), "BadLength");
    EXPECT_EQ(debug_string(CardParseError::BadRank), "BadRank");
    EXPECT_EQ(debug_string(CardParseError::BadSuit), "BadSuit");
    EXPECT_EQ(debug_string(HandParseError{HandParseError::BadLength}), "BadLength");
    EXPECT_EQ(debug_string(HandParseError{HandParseError::BadCard, CardParseError::BadSuit}), "BadCard(BadSuit)");
    EXPECT_EQ(debug_string(HandParseError{HandParseError::Duplicate}), "Duplicate");
    EXPECT_EQ(debug_string(BoardParseError{BoardParseError::BadLength}), "BadLength");
    EXPECT_EQ(debug_string(BoardParseError{.kind = BoardParseError::Duplicate, .card = C("Ah")}), "Duplicate(Card(Ah))");
    EXPECT_EQ(debug_string(BoardError{BoardError::BadLength, 2}), "BadLength(2)");
    EXPECT_EQ(debug_string(BoardError{.kind = BoardError::DuplicateCard, .card = C("Ah")}), "DuplicateCard(Card(Ah))");
}

TEST(Parsers, NeverFaultWhateverTheBytes) {
    // Pieces that are valid, invalid or truncated UTF-8, plus card letters.
    const std::string_view pieces[] = {"A", "h", "K", "s", "2", "c", "T", " ", "\xFF", "\xC3", "\xE2\x99",
                                       "♠", "é", "\x80", std::string_view("\0", 1), "x", "+", ":", ",", "\xF0\x9F\x82\xA1"};
    // Builds 20000 strings of up to 11 pieces from a fixed seed, so any failing text can be
    // reproduced. Only a fault would fail this test.
    auto rng = Rng::from_seed(7);
    for (int n = 0; n < 20000; ++n) {
        std::string text;
        const auto len = rng.below(12);
        for (std::uint64_t k = 0; k < len; ++k) text += pieces[rng.below(std::size(pieces))];
        (void)parse_card(text);
        (void)parse_hand(text);
        (void)parse_board(text);
    }
}

}  // namespace
}  // namespace kestavo
