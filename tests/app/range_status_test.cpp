/*
 * Tests the one-line status shown for a typed range: its combo count, its share of all combos
 * weighted by frequency, and a colour chosen by combo count. Empty text and parse errors give a
 * red warning. The combos helper builds ranges of an exact size to probe each colour edge.
 */
#include "app/range_status.h"

#include <gtest/gtest.h>

namespace kestavo {

// Found by argument-dependent lookup, this lets gtest print a RangeStatus in failure messages as
// its text and RGB values.
void PrintTo(const RangeStatus& s, std::ostream* os) {
    *os << s.text << " (" << int(s.colour.r) << "," << int(s.colour.g) << "," << int(s.colour.b) << ")";
}

namespace {

// n exact combos of weight 1: pairs first, then single hands.
std::string combos(int n) {
    // Each pair class adds 6 combos while at least 6 remain. For combos(50), 8 pairs take 48, the
    // offsuit loop is skipped since 2 < 12, and two singles finish the count.
    static const char* pairs[] = {"AA", "KK", "QQ", "JJ", "TT", "99", "88", "77", "66", "55", "44", "33", "22"};
    std::string out;
    int left = n;
    for (const char* p : pairs) {
        if (left < 6) break;
        out += std::string(out.empty() ? "" : ",") + p;
        left -= 6;
    }
    // Offsuit classes hold 12 combos each.
    static const char* offsuit[] = {"AKo", "AQo", "AJo", "ATo", "A9o", "A8o", "A7o", "A6o", "A5o", "A4o", "A3o",
                                    "A2o", "KQo", "KJo", "KTo", "K9o", "K8o", "K7o", "K6o", "K5o", "K4o", "K3o",
                                    "K2o", "QJo", "QTo", "Q9o", "Q8o", "Q7o", "Q6o", "Q5o", "Q4o", "Q3o", "Q2o"};
    for (const char* o : offsuit) {
        if (left < 12) break;
        out += std::string(",") + o;
        left -= 12;
    }
    // For the counts used in this file, fewer than 12 combos are left here. Each single is one
    // exact combo.
    static const char* singles[] = {"Js9h", "Js8h", "Js7h", "Js6h", "Js5h", "Js4h", "Js3h", "Js2h", "Ts8h", "Ts7h", "Ts6h"};
    for (int i = 0; i < left; ++i) out += std::string(",") + singles[i];
    return out;
}

TEST(RangeStatus, CountsCombosAndShareByWeight) {
    struct Case {
        std::string_view text;
        std::string_view shown;
        Rgba colour;
    };
    // The count ignores weight but the share does not. AA is 6 of 1326 combos, about 0.45%, shown
    // as 0.5%. AKo at 0.5 counts 12 combos but weighs 6, so it also shows 0.5%.
    const Case cases[] = {
        {"AA", "6 combos · 0.5%", {120, 200, 120, 255}},
        {"AKo:0.5", "12 combos · 0.5%", {120, 200, 120, 255}},
        {"   ", "⚠ vide", {220, 90, 90, 255}},
        {"", "⚠ vide", {220, 90, 90, 255}},
        {"AKx", "⚠ BadClass(BadSuitedness('x'))", {220, 90, 90, 255}},
    };
    for (const Case& c : cases) EXPECT_EQ(range_status(c.text), (RangeStatus{std::string(c.shown), c.colour})) << c.text;
}

TEST(RangeStatus, ColourBandsByComboCount) {
    // Green up to 50 combos, blue from 51 to 200, yellow from 201 to 400, and orange from 401.
    // Each edge is tried from both sides.
    const std::pair<int, Rgba> bands[] = {
        {50, {120, 200, 120, 255}}, {51, {100, 170, 230, 255}}, {200, {100, 170, 230, 255}},
        {201, {220, 200, 90, 255}}, {400, {220, 200, 90, 255}}, {401, {220, 140, 70, 255}},
    };
    for (const auto& [n, colour] : bands) {
        const RangeStatus s = range_status(combos(n));
        EXPECT_TRUE(s.text.starts_with(std::to_string(n) + " combos · ")) << s.text;
        EXPECT_EQ(s.colour, colour) << n;
    }
}

}  // namespace
}  // namespace kestavo
