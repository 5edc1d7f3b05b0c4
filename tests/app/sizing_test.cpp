/*
 * Checks parse_sizings, which turns a comma list of pot fractions into floats or into the message
 * for the first bad piece. Empty pieces are skipped, order is kept, and a near-repeat collapses
 * into the earlier size. It also checks river_sizings_refusal, which caps how many sizes a river
 * bet node may take.
 */
#include "app/sizing.h"

#include <string>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

namespace kestavo {
namespace {

TEST(Sizing, ParsesPotFractions) {
    struct Case {
        std::string_view text;
        std::vector<float> sizes;
    };
    // Blank pieces and trailing commas vanish. "1.0,0.5" keeps its order unsorted, and 0.5000001
    // is dropped as a repeat of 0.5. No-break spaces and tabs are trimmed, and a sign with an
    // exponent is read.
    const Case cases[] = {
        {"1.0", {1.0f}},
        {"0.5, 1.0", {0.5f, 1.0f}},
        {"0.5,,1.0,", {0.5f, 1.0f}},
        {"1.0,0.5", {1.0f, 0.5f}},
        {"0.5,0.5000001", {0.5f}},
        {"\u00a00.33 ,\t0.75,1.5 ", {0.33f, 0.75f, 1.5f}},
        {"+2e-1", {0.2f}},
    };
    for (const Case& c : cases) {
        const auto r = parse_sizings(c.text);
        ASSERT_TRUE(r.has_value()) << c.text << ": " << r.error();
        EXPECT_EQ(*r, c.sizes) << c.text;
    }
}

TEST(Sizing, TheFirstBadPieceDecidesTheMessage) {
    struct Case {
        std::string_view text;
        std::string_view error;
    };
    // "0,75" splits at the comma, so its first piece "0" is refused as not above zero. In "0.5,
    // 50%, -1" the message names 50% because it comes before -1. Infinity, NaN and 1e39, which is
    // beyond float range, are refused as invalid.
    const Case cases[] = {
        {"", "Renseigne au moins un sizing (ex : 0.75 ou 0.33,0.75,1.5)"},
        {" , ", "Renseigne au moins un sizing (ex : 0.75 ou 0.33,0.75,1.5)"},
        {"abc", "Sizing invalide : 'abc' (ex : 0.75)"},
        {"0,75", "Sizing doit être > 0 : '0'"},
        {"0.5,-1", "Sizing doit être > 0 : '-1'"},
        {" 0 ", "Sizing doit être > 0 : '0'"},
        {"0.5, 50%, -1", "Sizing invalide : '50%' (ex : 0.75)"},
        {"inf", "Sizing invalide : 'inf' (ex : 0.75)"},
        {"NaN", "Sizing invalide : 'NaN' (ex : 0.75)"},
        {"1e39", "Sizing invalide : '1e39' (ex : 0.75)"},
    };
    for (const Case& c : cases) {
        const auto r = parse_sizings(c.text);
        ASSERT_FALSE(r.has_value()) << c.text;
        EXPECT_EQ(r.error(), c.error) << c.text;
    }
}

TEST(Sizing, ALongPieceIsQuotedByItsFirstFortyCharacters) {
    // Pieces longer than 40 characters are quoted by their first 40 and an ellipsis. "-0." plus 37
    // zeros makes 40 characters, and the value reads as zero, so it gets the not-above-zero
    // message.
    EXPECT_EQ(parse_sizings("0.5," + std::string(20000, 'Z')).error(),
              "Sizing invalide : '" + std::string(40, 'Z') + "…' (ex : 0.75)");
    EXPECT_EQ(parse_sizings("-0." + std::string(20000, '0')).error(),
              "Sizing doit être > 0 : '-0." + std::string(37, '0') + "…'");
}

// "0.01,0.02,…": n distinct sizes (n < 100).
std::string sizes_text(std::size_t n) {
    std::string text;
    // {:02} gives "0.01," through "0.99,", and the trailing comma makes an empty piece that is
    // skipped. At 100 the text would be "0.100", hence n < 100.
    for (std::size_t i = 1; i <= n; ++i) text += fmt::format("0.{:02},", i);
    return text;
}

TEST(Sizing, AListOfAnyLengthParses) {
    // How many sizes a mode can bet is the mode's to say, not the list's.
    const auto many = parse_sizings(sizes_text(99));
    ASSERT_TRUE(many.has_value()) << many.error();
    ASSERT_EQ(many->size(), 99u);
    EXPECT_EQ(many->front(), 0.01f);
    EXPECT_EQ(many->back(), 0.99f);
    // A bad piece is named wherever it comes.
    EXPECT_EQ(parse_sizings(sizes_text(64) + "abc").error(), "Sizing invalide : 'abc' (ex : 0.75)");
}

TEST(Sizing, RiverTakesAsManySizesAsABetNodeHolds) {
    // A bet node holds a check besides its bets, and the tree walks hold at
    // most 64 actions at a node.
    EXPECT_EQ(river_sizings_refusal(1), std::nullopt);
    EXPECT_EQ(river_sizings_refusal(63), std::nullopt);
    EXPECT_EQ(river_sizings_refusal(64), "Trop de sizings : 64 (au plus 63)");
    EXPECT_EQ(river_sizings_refusal(1000), "Trop de sizings : 1000 (au plus 63)");
}

}  // namespace
}  // namespace kestavo
