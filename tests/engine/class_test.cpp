/*
 * Checks the 169 starting-hand classes: how the 13 by 13 grid maps rows and columns to pairs,
 * suited and offsuit classes, the order in which class_combos lists each class's card pairs, that
 * combos and classes match one to one, and how classes parse, print, compare and hash. The helpers
 * cls and combos_text turn text into classes and combo lists into one space-separated string, so
 * most expectations read as hand names.
 */
#include "engine/class.h"

#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <gtest/gtest.h>

#include "fault_expect.h"

namespace kestavo {
namespace {

// Dereferences the parse result without checking it, so it is only called with names the tables
// below show to parse.
HandClass cls(std::string_view name) { return *parse_hand_class(name); }

std::string combos_text(const HandClass& c) {
    std::string out;
    // Joins the combos in class_combos order with single spaces; a class with no combos gives an
    // empty string.
    for (Hand h : class_combos(c)) {
        if (!out.empty()) out += ' ';
        out += format_combo(h);
    }
    return out;
}

TEST(Grid, Orientation) {
    // Row and column index 0 is the ace and 12 the deuce; cells above the diagonal (row < column)
    // are suited, cells below are offsuit, and the diagonal holds the pairs.
    EXPECT_EQ(format_hand_class(grid_class(0, 0)), "AA");
    EXPECT_EQ(format_hand_class(grid_class(0, 1)), "AKs");  // row A, column K
    EXPECT_EQ(format_hand_class(grid_class(1, 0)), "AKo");  // row K, column A
    EXPECT_EQ(format_hand_class(grid_class(0, 12)), "A2s");
    EXPECT_EQ(format_hand_class(grid_class(12, 0)), "A2o");
    EXPECT_EQ(format_hand_class(grid_class(12, 12)), "22");
    EXPECT_EQ(format_hand_class(grid_class(4, 4)), "TT");
    EXPECT_EQ(format_hand_class(grid_class(3, 7)), "J7s");
    EXPECT_EQ(format_hand_class(grid_class(7, 3)), "J7o");
    // grid_cell inverts grid_class: AKs goes back to row 0, column 1.
    EXPECT_EQ(grid_cell(cls("AKs")), (GridCell{0, 1}));
    EXPECT_EQ(grid_cell(cls("AKo")), (GridCell{1, 0}));
    EXPECT_EQ(grid_cell(cls("22")), (GridCell{12, 12}));
}

TEST(Grid, EveryClassOnceInRowOrder) {
    const auto all = grid_classes();
    std::unordered_set<HandClass> distinct(all.begin(), all.end());
    // grid_classes lists cells row by row, so index r * kGridSize + c is cell (r, c), and no class
    // appears twice.
    EXPECT_EQ(distinct.size(), kClassCount);
    std::size_t pairs = 0, suited = 0, offsuit = 0, combos = 0;
    for (std::size_t r = 0; r < kGridSize; ++r) {
        for (std::size_t c = 0; c < kGridSize; ++c) {
            const HandClass k = all[r * kGridSize + c];
            EXPECT_EQ(k, grid_class(r, c));
            EXPECT_EQ(grid_cell(k), (GridCell{r, c}));
            pairs += k.kind == HandClassKind::Pair;
            suited += k.kind == HandClassKind::Suited;
            offsuit += k.kind == HandClassKind::Offsuit;
            if (k.kind != HandClassKind::Pair) {
                // Non-pair classes keep the higher rank in high.
                EXPECT_GT(k.high, k.low);
            }
            combos += class_combos(k).size();
        }
    }
    // 13 pairs plus 78 suited plus 78 offsuit fill the grid; with 6, 4 and 12 combos each that is
    // 78 + 312 + 936 = 1326 combos, the total checked as kComboCount.
    EXPECT_EQ(pairs, 13u);
    EXPECT_EQ(suited, 78u);
    EXPECT_EQ(offsuit, 78u);
    EXPECT_EQ(combos, kComboCount);
}

TEST(ClassCombos, OrderOfEachKind) {
    // Suits order c, d, h, s. Pairs run the lower suit in the outer loop (AdAc, AhAc, AsAc, then
    // AhAd); suited classes give one combo per suit; offsuit classes fix the high card's suit
    // first and skip the matching suit for the low card.
    EXPECT_EQ(combos_text(cls("AA")), "AdAc AhAc AsAc AhAd AsAd AsAh");
    EXPECT_EQ(combos_text(cls("AKs")), "AcKc AdKd AhKh AsKs");
    EXPECT_EQ(combos_text(cls("AKo")), "AcKd AcKh AcKs AdKc AdKh AdKs AhKc AhKd AhKs AsKc AsKd AsKh");
    // Should low exceed high, the cards still come higher card first.
    EXPECT_EQ(combos_text(HandClass{HandClassKind::Suited, 11, 12}), "AcKc AdKd AhKh AsKs");
}

TEST(ClassCombos, EveryComboBelongsToExactlyOneClass) {
    std::set<ComboIndex> seen;
    for (const HandClass& k : grid_classes()) {
        for (Hand h : class_combos(k)) {
            // Each combo lists the card with the larger card_index first, and every combo_index is
            // new, so no combo falls in two classes.
            EXPECT_GT(card_index(h.first), card_index(h.second));
            EXPECT_TRUE(seen.insert(combo_index(h)).second);
            EXPECT_EQ(combo_class(h), k);
        }
    }
    // Reaching kComboCount distinct indices shows the classes together cover every combo.
    EXPECT_EQ(seen.size(), kComboCount);
}

TEST(ClassCombos, EqualRanksFault) {
    // Suited and offsuit classes with equal ranks fault instead of listing combos; the message is
    // compared exactly as the check writes it.
    EXPECT_EQ(fault_message([] { class_combos(HandClass{HandClassKind::Suited, 5, 5}); }), "hi != lo");
    EXPECT_EQ(fault_message([] { class_combos(HandClass{HandClassKind::Offsuit, 12, 12}); }), "hi != lo");
}

TEST(ComboClass, KindAndRanks) {
    // Ranks run from 0 for the deuce to 12 for the ace, so AsAh has high 12.
    const HandClass aa = combo_class(*parse_hand("AsAh"));
    EXPECT_EQ(aa.kind, HandClassKind::Pair);
    EXPECT_EQ(aa.high, 12);
    EXPECT_EQ(aa.low, 12);  // the rank again; still equal to the parser's AA
    EXPECT_EQ(aa, cls("AA"));
    EXPECT_EQ(combo_class(*parse_hand("AhKh")), cls("AKs"));
    EXPECT_EQ(combo_class(*parse_hand("Kh2c")), cls("K2o"));
}

TEST(HandClass, PairsIgnoreLowInEqualityAndHash) {
    // The parser leaves low at 0 for pairs while combo_class repeats the rank; equality, ordering
    // and hash all ignore low for pairs, so both forms land on one key.
    const HandClass parsed{HandClassKind::Pair, 10, 0};
    const HandClass from_combo{HandClassKind::Pair, 10, 10};
    EXPECT_EQ(parsed, from_combo);
    EXPECT_EQ(std::hash<HandClass>{}(parsed), std::hash<HandClass>{}(from_combo));
    EXPECT_FALSE((HandClass{HandClassKind::Suited, 10, 3}) == (HandClass{HandClassKind::Suited, 10, 4}));
    EXPECT_FALSE((HandClass{HandClassKind::Suited, 10, 3}) == (HandClass{HandClassKind::Offsuit, 10, 3}));
    EXPECT_FALSE((HandClass{HandClassKind::Pair, 10, 0}) == (HandClass{HandClassKind::Pair, 9, 0}));

    // Three elements but two keys: the two QQ forms collapse into one, and the pair with high 9
    // stays distinct.
    std::set<HandClass> ordered{parsed, from_combo, HandClass{HandClassKind::Pair, 9, 0}};
    EXPECT_EQ(ordered.size(), 2u);
    // With equal kind and high, ordering falls to low.
    EXPECT_TRUE((HandClass{HandClassKind::Suited, 10, 3}) < (HandClass{HandClassKind::Suited, 10, 4}));

    std::unordered_map<HandClass, double> map;
    map[parsed] = 0.5;
    // The second write adds to the first entry: 0.5 + 0.25 = 0.75, read back through a QsQd combo.
    map[from_combo] += 0.25;
    ASSERT_EQ(map.size(), 1u);
    EXPECT_EQ(map.at(combo_class(*parse_hand("QsQd"))), 0.75);
}

TEST(FormatHandClass, Names) {
    EXPECT_EQ(format_hand_class(HandClass{HandClassKind::Pair, 10, 0}), "QQ");
    EXPECT_EQ(format_hand_class(HandClass{HandClassKind::Suited, 12, 11}), "AKs");
    EXPECT_EQ(format_hand_class(HandClass{HandClassKind::Offsuit, 12, 11}), "AKo");
    // Rank 8 prints as T and rank 0 as 2.
    EXPECT_EQ(format_hand_class(HandClass{HandClassKind::Offsuit, 8, 0}), "T2o");
}

TEST(ParseHandClass, Table) {
    struct Case {
        std::string_view text;
        std::string expected;
    };
    // Parsing ignores case and puts the higher rank first (KAs gives AKs, 29o gives 92o); length,
    // counted in characters as the ♠K case shows, is checked before anything else, and a pair with
    // any third character is PairWithSuffix even when that character is not a valid suffix.
    const Case cases[] = {
        {"AA", "AA"}, {"aa", "AA"}, {"AKs", "AKs"}, {"aks", "AKs"}, {"AKS", "AKs"}, {"KAs", "AKs"},
        {"AKo", "AKo"}, {"AKO", "AKo"}, {"29o", "92o"}, {"tt", "TT"}, {"T9s", "T9s"},
        {"", "err BadLength"}, {"A", "err BadLength"}, {"AKsx", "err BadLength"},
        {"AK", "err MissingSuffix"}, {"AAs", "err PairWithSuffix"}, {"AAx", "err PairWithSuffix"},
        {"AKx", "err BadSuitedness('x')"}, {"AKQ", "err BadSuitedness('Q')"}, {"AK ", "err BadSuitedness(' ')"},
        {"XKs", "err BadRank('X')"}, {"AXs", "err BadRank('X')"}, {"1A", "err BadRank('1')"},
        {"♠K", "err BadRank('♠')"}, {"AK\n", "err BadSuitedness('\\n')"}, {"A'", "err BadRank('\\'')"},
        {"\xFF" "A", "err BadRank('\xEF\xBF\xBD')"},
    };
    for (const auto& c : cases) {
        const auto r = parse_hand_class(c.text);
        // Successes print through format_hand_class and failures through debug_string, so one
        // string column holds both.
        EXPECT_EQ(r ? format_hand_class(*r) : "err " + debug_string(r.error()), c.expected) << c.text;
    }
    EXPECT_EQ(cls("AA").low, 0);
    // The error carries the offending character as a char32_t.
    EXPECT_EQ(parse_hand_class("AKx").error(), (HandClassParseError{HandClassParseError::BadSuitedness, U'x'}));
}

TEST(DebugForms, HandClassParseError) {
    // Errors without a character print bare; BadRank and BadSuitedness add the character in single
    // quotes.
    EXPECT_EQ(debug_string(HandClassParseError{HandClassParseError::BadLength}), "BadLength");
    EXPECT_EQ(debug_string(HandClassParseError{HandClassParseError::BadRank, U'X'}), "BadRank('X')");
    EXPECT_EQ(debug_string(HandClassParseError{HandClassParseError::BadSuitedness, U'x'}), "BadSuitedness('x')");
    EXPECT_EQ(debug_string(HandClassParseError{HandClassParseError::PairWithSuffix}), "PairWithSuffix");
    EXPECT_EQ(debug_string(HandClassParseError{HandClassParseError::MissingSuffix}), "MissingSuffix");
}

}  // namespace
}  // namespace kestavo
