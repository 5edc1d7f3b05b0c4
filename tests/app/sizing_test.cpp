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
    EXPECT_EQ(parse_sizings("0.5," + std::string(20000, 'Z')).error(),
              "Sizing invalide : '" + std::string(40, 'Z') + "…' (ex : 0.75)");
    EXPECT_EQ(parse_sizings("-0." + std::string(20000, '0')).error(),
              "Sizing doit être > 0 : '-0." + std::string(37, '0') + "…'");
}

// "0.01,0.02,…": n distinct sizes (n < 100).
std::string sizes_text(std::size_t n) {
    std::string text;
    for (std::size_t i = 1; i <= n; ++i) text += fmt::format("0.{:02},", i);
    return text;
}

TEST(Sizing, AsManySizesAsABetNodeHolds) {
    // A bet node holds a check besides its bets, and the tree walks hold at
    // most 64 actions at a node: 63 sizes are the most a spot can take.
    const auto most = parse_sizings(sizes_text(63));
    ASSERT_TRUE(most.has_value()) << most.error();
    EXPECT_EQ(most->size(), 63u);
    // A repeated size is dropped before it is counted.
    EXPECT_TRUE(parse_sizings(sizes_text(63) + "0.63,0.010000001").has_value());

    const auto over = parse_sizings(sizes_text(64));
    ASSERT_FALSE(over.has_value());
    EXPECT_EQ(over.error(), "Trop de sizings : 64 (au plus 63)");
    // A bad piece is named before the count.
    EXPECT_EQ(parse_sizings(sizes_text(64) + "abc").error(), "Sizing invalide : 'abc' (ex : 0.75)");
}

}  // namespace
}  // namespace kestavo
