/*
 * Checks the push/fold jam charts and the big-blind reader. One table pins which chart each stack
 * and seat gets, compared only by its opening hands. Every chart from 0 to 17 big blinds is also
 * run through the range parser. A table of blind-level texts fixes which forms yield a big blind
 * and which are refused.
 */
#include "app/pushfold_charts.h"

#include <gtest/gtest.h>

#include "app/blinds.h"
#include "engine/range.h"

namespace kestavo {
namespace {

// Each case pairs a stack in big blinds and a seat with the opening of its chart, or nullopt where
// no chart is given. The rows 6 and 7 and 17 and 18 sit on either side of a band edge for UTG.
TEST(PushFoldCharts, BandsFollowTheStack) {
    struct Case {
        std::uint32_t bb;
        Position pos;
        std::optional<std::string_view> starts;
    };
    const Case cases[] = {
        {0, Position::Utg, "22+, A2s+, K2s+, Q5s+"},
        {6, Position::Utg, "22+, A2s+, K2s+, Q5s+"},
        {7, Position::Utg, "22+, A2s+, KTs+"},
        {10, Position::Btn, "22+, A2s+, K5s+, Q7s+"},
        {11, Position::Btn, "22+, A2s+, K5s+, Q7s+"},
        {12, Position::Co, "33+, A8s+"},
        {13, Position::Sb, "22+, A2s+, K5s+, Q7s+, J8s+"},
        {14, Position::Utg, "77+, AQs+, AKo"},
        {17, Position::Utg, "77+, AQs+, AKo"},
        {18, Position::Utg, std::nullopt},
        {5, Position::Bb, std::nullopt},
        {5, Position::Hj, std::nullopt},
        {5, Position::Mp, std::nullopt},
        {5, Position::Utg1, std::nullopt},
    };
    for (const Case& c : cases) {
        const auto got = pushfold_jam_range(c.bb, c.pos);
        // ASSERT ends the whole test at the first mismatch, so *c.starts below is read only when a
        // chart was both expected and returned.
        ASSERT_EQ(got.has_value(), c.starts.has_value()) << c.bb << " " << position_label(c.pos);
        if (got) {
            // Only a prefix is compared, so the later hands of a chart can change without failing
            // this test.
            EXPECT_TRUE(got->starts_with(*c.starts)) << *got;
        }
    }
}

TEST(PushFoldCharts, EveryChartParses) {
    // 17 is the deepest stack with a chart in the band test. Seats without a chart give nullopt
    // and are skipped.
    for (std::uint32_t bb = 0; bb <= 17; ++bb) {
        for (Position p : kPositions) {
            if (const auto text = pushfold_jam_range(bb, p)) {
                EXPECT_TRUE(parse_range(*text).has_value()) << bb << " " << position_label(p);
            }
        }
    }
}

// Cases show the rules. Leading blanks, including no-break and ideographic spaces, are skipped.
// Digits must follow the slash at once, with an optional plus sign. The number must end at
// whitespace or the text's end, so "50/100x" and "10/20/40 x" are refused. 4294967296 is one past
// the uint32 range.
TEST(ParseBigBlind, ReadsTheNumberAfterTheFirstSlash) {
    struct Case {
        std::string_view text;
        std::optional<std::uint32_t> bb;
    };
    const Case cases[] = {
        {"200/400 ante 50", 400},
        {"  50/100", 100},
        {"50 / 100", std::nullopt},
        {"400", std::nullopt},
        {"50/+100", 100},
        {"0/0", 0},
        {"50/-100", std::nullopt},
        {"50/100x", std::nullopt},
        {"50/", std::nullopt},
        {"", std::nullopt},
        {"   ", std::nullopt},
        {"50/4294967296", std::nullopt},
        {"10/20/40 x", std::nullopt},
        {"\u00a050/100\u3000ante", 100},
    };
    for (const Case& c : cases) EXPECT_EQ(parse_big_blind(c.text), c.bb) << c.text;
}

}  // namespace
}  // namespace kestavo
