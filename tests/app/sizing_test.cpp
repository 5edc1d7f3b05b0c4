#include "app/sizing.h"

#include <string>
#include <vector>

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

}  // namespace
}  // namespace kestavo
