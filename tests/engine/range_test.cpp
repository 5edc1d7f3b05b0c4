/*
 * Tests how range text becomes per-combo weights, the printed form of parse errors, the conversion
 * of class weight maps into ranges, and the gathering of live combos for the solver and for
 * equity. The small helpers at the top parse names without checking and read weights back through
 * combo_index, so a test can check a whole class at once. parse_range returns either weights or a
 * RangeParseError, and most error tests compare its debug_string form. The collect_* functions
 * take a board, weights and a dead-card mask, and the tests check their results in combo index
 * order.
 */
#include "engine/range.h"

#include <cmath>
#include <limits>
#include <string>
#include <unordered_map>

#include <gtest/gtest.h>

#include "core/rng.h"
#include "fault_expect.h"

namespace kestavo {
namespace {

// Dereferences the parse result with no check, so it is only called with class names the test
// knows are valid.
HandClass cls(std::string_view name) { return *parse_hand_class(name); }

// Each true comparison adds 1. A full class adds 6 for a pair, 4 for suited and 12 for offsuit,
// which is where the expected counts below come from.
std::size_t count_nonzero(const RangeWeights& w) {
    std::size_t n = 0;
    for (float x : w) n += x != 0.0f;
    return n;
}

float weight_of(const RangeWeights& w, std::string_view hand) { return w[combo_index(*parse_hand(hand))]; }

// Every combo of the class has weight `expected`.
void expect_class(const RangeWeights& w, std::string_view name, float expected) {
    // The class name and the formatted combo are streamed so a failure names the combo that is
    // wrong.
    for (Hand h : class_combos(cls(name))) EXPECT_EQ(w[combo_index(h)], expected) << name << " " << format_combo(h);
}

// Turns a parse into "ok" or the error's debug form so the table below compares plain strings.
// Text that parses when it should not gives "ok", which matches no expected error, so the case
// fails.
std::string error_of(std::string_view text) {
    const auto r = parse_range(text);
    return r ? "ok" : debug_string(r.error());
}

TEST(ParseRange, Errors) {
    struct Case {
        std::string_view text;
        std::string expected;
    };
    // The cases show the parse order. The text is split at commas and each token is trimmed. The
    // weight after the last colon is read and range-checked before the token itself: "AKs:0.5:1.7"
    // reports the weight, while "AKs:0.5:0.7" reports the token "AKs:0.5". Tokens are checked left
    // to right and the first bad one is reported. A bare token is read as a class, as a hand or as
    // a bad token according to its length in characters. A value like 1e39 overflows float and is
    // reported as inf.
    const Case cases[] = {
        {"AA,:0.5", "EmptyToken"},
        {":0.5", "EmptyToken"},
        {" : 0.5", "EmptyToken"},
        {"+", "EmptyToken"},
        {" + ", "EmptyToken"},
        {"+:0.5", "EmptyToken"},
        {"AKs:1.5", "WeightOutOfRange(1.5)"},
        {"AKs:-0.1", "WeightOutOfRange(-0.1)"},
        {"AKs:nan", "WeightOutOfRange(NaN)"},
        {"AKs:NaN", "WeightOutOfRange(NaN)"},
        {"AKs:inf", "WeightOutOfRange(inf)"},
        {"AKs:-Infinity", "WeightOutOfRange(-inf)"},
        {"AKs:2", "WeightOutOfRange(2.0)"},
        {"AKs:1e39", "WeightOutOfRange(inf)"},
        {"AKs: abc", "BadWeight(\" abc\")"},
        {"AKs:abc ", "BadWeight(\"abc\")"},  // the token is trimmed before the split
        {"AKs:0,5", "BadToken(\"5\")"},     // the comma splits the weight
        {"AA:5.", "WeightOutOfRange(5.0)"},
        {"AK s +", "BadHand(BadCard(BadSuit))"},
        {":", "BadWeight(\"\")"},
        {"AA:", "BadWeight(\"\")"},
        {":abc", "BadWeight(\"abc\")"},
        {"AA:0.5x", "BadWeight(\"0.5x\")"},
        {"AA:.", "BadWeight(\".\")"},
        {"AA:1,5", "BadToken(\"5\")"},
        {"AA: 0x1", "BadWeight(\" 0x1\")"},
        {"AA:\"q\"", "BadWeight(\"\\\"q\\\"\")"},
        {"AKs:0.5:0.7", "BadToken(\"AKs:0.5\")"},
        {"AKs:0.5:1.7", "WeightOutOfRange(1.7)"},
        {"AK", "BadClass(MissingSuffix)"},
        {"AAs", "BadClass(PairWithSuffix)"},
        {"AKx", "BadClass(BadSuitedness('x'))"},
        {"XKs", "BadClass(BadRank('X'))"},
        {"AKQ", "BadClass(BadSuitedness('Q'))"},
        {"A", "BadToken(\"A\")"},
        {"AKQJ2", "BadToken(\"AKQJ2\")"},
        {"AKQ2o", "BadToken(\"AKQ2o\")"},
        {"AA AKs", "BadToken(\"AA AKs\")"},
        {"AA++", "BadClass(PairWithSuffix)"},
        {"AhKs+", "PlusOnCombo"},
        {"AhKs+:0.5", "PlusOnCombo"},
        {"AhAh+", "BadHand(Duplicate)"},
        {"AhKx", "BadHand(BadCard(BadSuit))"},
        {"AhKx+", "BadHand(BadCard(BadSuit))"},
        {"Xh2c", "BadHand(BadCard(BadRank))"},
        {"A♠K♠", "BadHand(BadCard(BadSuit))"},
        {"A♠", "BadClass(BadRank('♠'))"},
        {"AA, KK, QQ, JJx, AK", "BadClass(PairWithSuffix)"},
        {"AA, AK, QQ:2", "BadClass(MissingSuffix)"},
        {"AA, AKs:x, AK", "BadWeight(\"x\")"},
        {"AK+", "BadClass(MissingSuffix)"},
        {"\xFF\xFE", "BadClass(BadRank('\xEF\xBF\xBD'))"},
        {"AA\t\tKK", "BadToken(\"AA\\t\\tKK\")"},
    };
    // The input text is streamed so a failing case can be found in the table.
    for (const auto& c : cases) EXPECT_EQ(error_of(c.text), c.expected) << c.text;
}

// The debug form cuts a token longer than forty characters to its first forty and adds an
// ellipsis. A token of exactly forty is printed whole with no ellipsis, as the second check shows.
TEST(ParseRange, ALongTokenIsQuotedByItsFirstFortyCharacters) {
    const std::string forty(40, 'Z');
    const std::string pasted(20000, 'Z');
    EXPECT_EQ(error_of(pasted), "BadToken(\"" + forty + "…\")");
    EXPECT_EQ(error_of("AA," + forty), "BadToken(\"" + forty + "\")");
    // Weight text is cut the same way as token text.
    EXPECT_EQ(error_of("AKs:" + pasted), "BadWeight(\"" + forty + "…\")");
    // The error itself keeps the whole token.
    EXPECT_EQ(parse_range(pasted).error().text, pasted);
}

// Checks the structured fields of the error and not just its printed form.
TEST(ParseRange, ErrorPayloads) {
    const auto e = parse_range("AKs:1.5").error();
    EXPECT_EQ(e.kind, RangeParseError::WeightOutOfRange);
    EXPECT_EQ(e.weight, 1.5f);
    // Built with designated initializers, so every field not named must equal its default for the
    // equality to hold.
    EXPECT_EQ(parse_range("AKs: abc").error(), (RangeParseError{.kind = RangeParseError::BadWeight, .text = " abc"}));
    EXPECT_EQ(parse_range("AhAh").error(),
              (RangeParseError{.kind = RangeParseError::BadHand, .hand_error = {HandParseError::Duplicate}}));
    EXPECT_EQ(parse_range("AKx").error(),
              (RangeParseError{.kind = RangeParseError::BadClass,
                               .class_error = {HandClassParseError::BadSuitedness, U'x'}}));
}

TEST(ParseRange, WeightsAreReadAsFloats) {
    // Read straight from the text as a 32-bit float: just above 1 rounds to 1.
    const auto w = parse_range("AKs:1.00000001");
    ASSERT_TRUE(w.has_value());
    expect_class(*w, "AKs", 1.0f);
    // Exact float equality: the stored weight must be the same float that the literal 0.1f gives.
    expect_class(*parse_range("AA:0.1"), "AA", 0.1f);
    // Together with the checks below: spaces around the weight, a leading '+', an exponent and a
    // missing leading digit are all accepted.
    expect_class(*parse_range("AA: 0.25 "), "AA", 0.25f);
    expect_class(*parse_range("AA:+5e-1"), "AA", 0.5f);
    expect_class(*parse_range("AA:1E0"), "AA", 1.0f);
    expect_class(*parse_range("AA:.5"), "AA", 0.5f);
}

TEST(ParseRange, SimpleTokens) {
    auto aa = *parse_range("AA");
    // A pair class has 6 combos.
    EXPECT_EQ(count_nonzero(aa), 6u);
    expect_class(aa, "AA", 1.0f);
    expect_class(*parse_range("AA:0.5"), "AA", 0.5f);
    // Empty tokens between commas are skipped and blanks are trimmed, which leaves AA and KK: 6 +
    // 6 = 12.
    auto spaced = *parse_range(" AA ,, KK , ");
    EXPECT_EQ(count_nonzero(spaced), 12u);
    expect_class(spaced, "KK", 1.0f);
    // Class names are read without regard to case.
    expect_class(*parse_range("aks"), "AKs", 1.0f);
    EXPECT_EQ(count_nonzero(*parse_range("aks")), 4u);
    EXPECT_EQ(count_nonzero(*parse_range("AKo")), 12u);
    auto exact = *parse_range("AhKs:0.3");
    EXPECT_EQ(count_nonzero(exact), 1u);
    EXPECT_EQ(weight_of(exact, "AhKs"), 0.3f);
    // Cards in either order name the same combo.
    EXPECT_EQ(weight_of(*parse_range("KsAh"), "AhKs"), 1.0f);
    // Unicode white space around tokens and weights.
    auto unicode = *parse_range("\u00A0AA\u3000,\u2003KK :\u20020.5");
    expect_class(unicode, "AA", 1.0f);
    expect_class(unicode, "KK", 0.5f);
}

TEST(ParseRange, PlusRanges) {
    auto pairs = *parse_range("22+");
    // 22+ covers the 13 pairs from 22 up to AA: 13 × 6 = 78.
    EXPECT_EQ(count_nonzero(pairs), 78u);
    auto jj = *parse_range("JJ+");
    // JJ+ covers JJ, QQ, KK and AA: 4 × 6 = 24.
    EXPECT_EQ(count_nonzero(jj), 24u);
    for (auto n : {"JJ", "QQ", "KK", "AA"}) expect_class(jj, n, 1.0f);
    expect_class(jj, "TT", 0.0f);
    auto a2s = *parse_range("A2s+");
    // A2s+ raises the kicker up to K: 12 classes × 4 = 48.
    EXPECT_EQ(count_nonzero(a2s), 48u);
    expect_class(a2s, "A2s", 1.0f);
    expect_class(a2s, "AKs", 1.0f);
    auto k9o = *parse_range("K9o+:0.5");
    // K9o+ covers K9o, KTo, KJo and KQo: 4 × 12 = 48, each at weight 0.5.
    EXPECT_EQ(count_nonzero(k9o), 48u);
    for (auto n : {"K9o", "KTo", "KJo", "KQo"}) expect_class(k9o, n, 0.5f);
    // A '+' on the top kicker or on AA adds nothing beyond the class itself.
    EXPECT_EQ(count_nonzero(*parse_range("KQs+")), 4u);
    EXPECT_EQ(count_nonzero(*parse_range("AKo+")), 12u);
    EXPECT_EQ(count_nonzero(*parse_range("AA+")), 6u);
}

TEST(ParseRange, LaterTokensOverride) {
    // Tokens are applied in order, so a later token overwrites the weights an earlier one set.
    auto w = *parse_range("AKs, AhKh:0.5");
    EXPECT_EQ(weight_of(w, "AhKh"), 0.5f);
    EXPECT_EQ(weight_of(w, "AsKs"), 1.0f);
    // A weight of 0 clears what an earlier token set.
    EXPECT_EQ(count_nonzero(*parse_range("AA, AA:0")), 0u);
    auto back = *parse_range("AhKh:0.5, AKs");
    EXPECT_EQ(weight_of(back, "AhKh"), 1.0f);
}

TEST(ParseRange, EmptyOrBlankIsAllZero) {
    // Blank or comma-only input succeeds with all weights zero. Only a token that carries a weight
    // or a '+' with nothing before it is an EmptyToken error.
    for (auto text : {"", " ", ",", " , ,", "\u3000"}) {
        const auto w = parse_range(text);
        ASSERT_TRUE(w.has_value()) << text;
        EXPECT_EQ(count_nonzero(*w), 0u);
    }
}

// Random joins of up to 13 pieces, including broken UTF-8 sequences and a NUL byte. A success must
// hold only weights in [0, 1], and a failure must still format. The fixed seed keeps the run
// reproducible.
TEST(ParseRange, NeverFaultsWhateverTheBytes) {
    const std::string_view pieces[] = {"A", "K", "s", "o", "h", "2", "T", " ", ",", ":", "+", "0.5", "1", "-",
                                       "e", "nan", "\xFF", "\xE2\x99", "♠", "\u3000", std::string_view("\0", 1)};
    auto rng = Rng::from_seed(3);
    for (int n = 0; n < 20000; ++n) {
        std::string text;
        const auto len = rng.below(14);
        for (std::uint64_t k = 0; k < len; ++k) text += pieces[rng.below(std::size(pieces))];
        const auto r = parse_range(text);
        if (r) {
            // ASSERT stops at the first weight outside [0, 1] and streams the text that produced
            // it.
            for (float x : *r) ASSERT_TRUE(x >= 0.0f && x <= 1.0f) << text;
        } else {
            (void)debug_string(r.error());
        }
    }
}

// Weights print with at least one decimal (2.0), NaN and inf are spelled out, and quotes and
// backslashes inside text are escaped.
TEST(DebugForms, RangeParseError) {
    using E = RangeParseError;
    EXPECT_EQ(debug_string(E{.kind = E::EmptyToken}), "EmptyToken");
    EXPECT_EQ(debug_string(E{.kind = E::BadToken, .text = "AKQ2o"}), "BadToken(\"AKQ2o\")");
    EXPECT_EQ(debug_string(E{.kind = E::BadClass, .class_error = {HandClassParseError::BadRank, U'X'}}),
              "BadClass(BadRank('X'))");
    EXPECT_EQ(debug_string(E{.kind = E::BadClass, .class_error = {HandClassParseError::MissingSuffix}}),
              "BadClass(MissingSuffix)");
    EXPECT_EQ(debug_string(E{.kind = E::BadHand, .hand_error = {HandParseError::Duplicate}}), "BadHand(Duplicate)");
    EXPECT_EQ(debug_string(E{.kind = E::BadHand, .hand_error = {HandParseError::BadCard, CardParseError::BadSuit}}),
              "BadHand(BadCard(BadSuit))");
    EXPECT_EQ(debug_string(E{.kind = E::BadCard, .card_error = CardParseError::BadRank}), "BadCard(BadRank)");
    EXPECT_EQ(debug_string(E{.kind = E::BadWeight, .text = "a\"b\\"}), "BadWeight(\"a\\\"b\\\\\")");
    EXPECT_EQ(debug_string(E{.kind = E::WeightOutOfRange, .weight = 1.5f}), "WeightOutOfRange(1.5)");
    EXPECT_EQ(debug_string(E{.kind = E::WeightOutOfRange, .weight = 2.0f}), "WeightOutOfRange(2.0)");
    EXPECT_EQ(debug_string(E{.kind = E::WeightOutOfRange, .weight = -0.1f}), "WeightOutOfRange(-0.1)");
    EXPECT_EQ(debug_string(E{.kind = E::WeightOutOfRange, .weight = std::numeric_limits<float>::infinity()}),
              "WeightOutOfRange(inf)");
    EXPECT_EQ(debug_string(E{.kind = E::WeightOutOfRange, .weight = std::nanf("")}), "WeightOutOfRange(NaN)");
    EXPECT_EQ(debug_string(E{.kind = E::PlusOnCombo}), "PlusOnCombo");
}

TEST(ClassWeightsToRange, StoresPositiveWeightsOnly) {
    // An empty map gives all-zero weights.
    EXPECT_EQ(count_nonzero(class_weights_to_range({})), 0u);
    std::unordered_map<HandClass, double> map;
    map[cls("AKs")] = 0.25;
    map[cls("QQ")] = 1.0;
    // The pair is built directly rather than parsed, and its weight must still land on the JJ
    // combos, as the JJ check below shows.
    map[HandClass{HandClassKind::Pair, 9, 9}] = 0.5;  // JJ with its rank as low
    // A zero weight, a negative weight and a NaN weight are all left out of the range.
    map[cls("72o")] = 0.0;
    map[cls("T9s")] = -1.0;
    map[cls("32o")] = std::nan("");
    map[cls("A5s")] = 0.1;  // narrowed to a 32-bit float
    const auto w = class_weights_to_range(map);
    expect_class(w, "AKs", 0.25f);
    expect_class(w, "QQ", 1.0f);
    expect_class(w, "JJ", 0.5f);
    expect_class(w, "A5s", 0.1f);
    // The counts are AKs 4 + QQ 6 + JJ 6 + A5s 4 = 20 nonzero combos.
    EXPECT_EQ(count_nonzero(w), 4u + 6u + 6u + 4u);
}

TEST(CollectSolverCombos, FiltersByWeightAndDeadCardsInIndexOrder) {
    const Board river = *parse_board("AhKd7c4s2h");
    auto weights = *parse_range("AA, KK:0.5, 72o, 3c3d:0.25");
    // The board mask is passed as the dead cards, so any combo holding a board card is dropped.
    const auto combos = collect_solver_combos(river, weights, board_mask(river));
    // AA and KK: 3 live each (Ah, Kd on the board); 72o: 7d/7h/7s with 2c/2d/2s, not suited: 7; 3c3d.
    ASSERT_EQ(combos.size(), 3u + 3u + 7u + 1u);
    for (std::size_t k = 0; k < combos.size(); ++k) {
        const auto& c = combos[k];
        if (k > 0) {
            // Combos must come out in strictly increasing index order, with no repeats.
            EXPECT_LT(combos[k - 1].combo, c.combo);
        }
        const Hand h = combo_cards(c.combo);
        EXPECT_EQ(c.mask, combo_mask(h));
        EXPECT_EQ(c.mask & board_mask(river), 0u);
        // The float weight is widened to double, so it must match exactly.
        EXPECT_EQ(c.weight, static_cast<double>(weights[c.combo]));
        // On a river each combo carries its evaluate() hand value.
        EXPECT_EQ(c.value, evaluate(river, h.first, h.second));
    }
    // Among these combos AsAd has the highest index and 3c3d the lowest, which pins the ends of
    // the list.
    EXPECT_EQ(combos.back().combo, combo_index(*parse_hand("AsAd")));
    EXPECT_EQ(combos.front().combo, combo_index(*parse_hand("3c3d")));
    EXPECT_EQ(combos.front().weight, 0.25);
}

TEST(CollectSolverCombos, ShortBoardsLeaveValuesAtZero) {
    const Board turn = *parse_board("AhKd7c4s");
    const auto all = *parse_range("22+, A2s+, K2o+");
    for (const Board& b : {turn, *parse_board("AhKd7c")}) {
        // On a flop or a turn the collector still returns combos but leaves every value at 0 and
        // does no evaluation.
        const auto combos = collect_solver_combos(b, all, board_mask(b));
        ASSERT_FALSE(combos.empty());
        for (const auto& c : combos) EXPECT_EQ(c.value, 0u);
    }
    // Without dead cards, combos that touch the board stay.
    EXPECT_EQ(collect_solver_combos(turn, *parse_range("AA"), 0).size(), 6u);
    EXPECT_EQ(collect_solver_combos(turn, *parse_range("AA"), board_mask(turn)).size(), 3u);
}

TEST(CollectEquityCombos, SameFilterWithValues) {
    const Board river = *parse_board("Qs9s5d3c2h");
    RangeWeights all{};
    // Every one of the combo weights is set to 0.5.
    all.fill(0.5f);
    // The dead mask adds Ac to the five board cards, which leaves 46 live cards.
    const std::uint64_t dead = board_mask(river) | card_mask(*parse_card("Ac"));
    const auto combos = collect_equity_combos(river, all, dead);
    EXPECT_EQ(combos.size(), 46u * 45u / 2u);  // 52 - 5 board - 1 dead
    // The result reserves room for every possible combo, not just the live ones.
    EXPECT_GE(combos.capacity(), kComboCount);
    const auto solver = collect_solver_combos(river, all, dead);
    ASSERT_EQ(solver.size(), combos.size());
    // Index by index the equity list must match the solver list on mask and value, while its
    // weight stays float.
    for (std::size_t k = 0; k < combos.size(); ++k) {
        EXPECT_EQ(combos[k].mask, solver[k].mask);
        EXPECT_EQ(combos[k].value, solver[k].value);
        EXPECT_EQ(combos[k].weight, 0.5f);
    }
}

TEST(CollectEquityCombos, NeedsARiver) {
    const Board turn = *parse_board("AhKd7c4s");
    // fault_message returns the text of the fault the lambda raises: a turn board with a live
    // combo to evaluate faults.
    EXPECT_EQ(fault_message([&] { collect_equity_combos(turn, *parse_range("QQ"), board_mask(turn)); }),
              "evaluate exige un board river (5 cartes), reçu 4");
    // The check belongs to the evaluation: a range with no live combo evaluates nothing.
    EXPECT_TRUE(collect_equity_combos(turn, RangeWeights{}, 0).empty());
}

}  // namespace
}  // namespace kestavo
