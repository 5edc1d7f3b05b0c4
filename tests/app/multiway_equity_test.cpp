/*
 * Checks the multiway equity estimate and its cache. multiway_equity_key folds hand text, each
 * opponent's preflop action and the table format into one string. estimate_multiway_equity returns
 * the same result for the same inputs. refresh_multiway_equity stores the estimate in AppState and
 * reports whether it had to recompute.
 */
#include "app/multiway_equity.h"

#include <gtest/gtest.h>

#include "app/tournament_config.h"

namespace kestavo {
namespace {

using P = Position;
using A = PreflopAction;

// Co's first row is OpenRaise, so its later ThreeBet is ignored. Every seat entry ends with a
// comma.
TEST(MultiwayEquity, KeyHoldsHandSeatsActionsAndTableSize) {
    const std::vector<PreflopSequenceRow> rows = {{"2.5", false, true, A::OpenRaise, P::Co},
                                                  {"", false, true, A::Call, P::Bb},
                                                  {"9", false, true, A::ThreeBet, P::Co}};
    const std::vector<P> opponents = {P::Bb, P::Co, P::Sb};
    // The first row of a seat gives its action; a seat without one calls.
    EXPECT_EQ(multiway_equity_key("AhKh", opponents, rows, TableFormat::SixMax),
              "AhKh|Bb:Call,Co:OpenRaise,Sb:Call,|SixMax");
    EXPECT_NE(multiway_equity_key("AhKh", opponents, rows, TableFormat::NineMax),
              multiway_equity_key("AhKh", opponents, rows, TableFormat::SixMax));
    // The hand text goes into the key unchanged, leading blank included, and no opponents leaves
    // an empty middle field.
    EXPECT_EQ(multiway_equity_key(" AhKh", {}, rows, TableFormat::SixMax), " AhKh||SixMax");
}

TEST(MultiwayEquity, EstimateIsRepeatableAndCountsRanges) {
    const Hand aa = *parse_hand("AhAd");
    const std::vector<PreflopSequenceRow> rows = {{"", false, true, A::Call, P::Bb}};
    const auto one = estimate_multiway_equity(aa, std::vector<P>{P::Bb}, rows, TableFormat::SixMax);
    ASSERT_TRUE(one);
    EXPECT_EQ(one->opponents, 1u);
    EXPECT_GT(one->valid_trials, 7000u);
    EXPECT_GT(one->equity, 0.7);
    // A second call with the same inputs compares equal, so the estimate is repeatable.
    EXPECT_EQ(estimate_multiway_equity(aa, std::vector<P>{P::Bb}, rows, TableFormat::SixMax), one);
    const auto two = estimate_multiway_equity(aa, std::vector<P>{P::Co, P::Bb}, rows, TableFormat::SixMax);
    ASSERT_TRUE(two);
    EXPECT_EQ(two->opponents, 2u);
    EXPECT_LT(two->equity, one->equity);
    // With no opponents there is nothing to estimate and the result is nullopt.
    EXPECT_EQ(estimate_multiway_equity(aa, {}, rows, TableFormat::SixMax), std::nullopt);
}

TEST(MultiwayEquity, CacheRecomputesOnlyOnANewKey) {
    AppState app;
    PreflopOutcome outcome;
    outcome.hero = P::Btn;
    outcome.opponents = {P::Bb};
    app.spot.preflop_sequence = {{"", false, true, A::Call, P::Bb}};
    const Hand akh = *parse_hand("AhKh");
    EXPECT_TRUE(refresh_multiway_equity(app, outcome, akh));
    const auto first = app.multiway_equity;
    ASSERT_TRUE(first);
    // false means the key was unchanged and the stored estimate was kept.
    EXPECT_FALSE(refresh_multiway_equity(app, outcome, akh));

    app.spot.my_hand = "7c2d";
    EXPECT_TRUE(refresh_multiway_equity(app, outcome, *parse_hand("7c2d")));
    EXPECT_NE(app.multiway_equity, first);
    app.spot.my_hand = "AhKh";
    // The cache holds a single key, so returning to AhKh recomputes. Because the estimate is
    // repeatable, the result equals the first one.
    EXPECT_TRUE(refresh_multiway_equity(app, outcome, akh));
    EXPECT_EQ(app.multiway_equity, first);

    // A change of table size alone is a new key.
    app.spot.table_format = TableFormat::NineMax;
    EXPECT_TRUE(refresh_multiway_equity(app, outcome, akh));
    EXPECT_FALSE(refresh_multiway_equity(app, outcome, akh));
}

}  // namespace
}  // namespace kestavo
