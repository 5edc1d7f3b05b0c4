#include "app/class_detail.h"

#include <gtest/gtest.h>

#include "../support/results_fixture.h"

namespace kestavo {
namespace {

using testing::hc;

constexpr Rgba kDim{96, 104, 124, 255};
constexpr Rgba kGreen{46, 178, 94, 255};
constexpr Rgba kBlue{62, 142, 214, 255};

TEST(ClassDetail, MixChipsAboveHalfAPercentThenCallAndEv) {
    const ClassDetailLine aa = class_detail_line("GTO", testing::river_matrices(), hc("AA"));
    EXPECT_EQ(aa.caption, "GTO :");
    EXPECT_TRUE(aa.has_any);
    const std::vector<DetailChip> want = {
        {"Check", "75%", kDim}, {"Bet 100%", "25%", kGreen}, {"Call vs bet", "100%", kBlue}};
    EXPECT_EQ(aa.oop, want);
    // AA is in no IP map: "IP" stands alone.
    EXPECT_TRUE(aa.ip.empty());

    // 0.004 is too small to show, 0.996 rounds to 100%; an infinite call is absent.
    const ClassDetailLine kk = class_detail_line("GTO", testing::river_matrices(), hc("KK"));
    EXPECT_EQ(kk.oop, (std::vector<DetailChip>{{"Bet 100%", "100%", kGreen}, {"Call vs bet", "50%", kBlue}}));
}

TEST(ClassDetail, MixThresholdAndEvSign) {
    NodeActionSummary mix{{"Check", "Bet 50%", "Bet 100%"}, {}, {{hc("AA"), {0.004, 0.006, 0.99}}}};
    const auto chips = class_action_mix_chips(&mix, hc("AA"));
    ASSERT_TRUE(chips);
    EXPECT_EQ(*chips, (std::vector<DetailChip>{{"Bet 50%", "1%", kGreen}, {"Bet 100%", "99%", Rgba{214, 164, 64, 255}}}));
    // All below the threshold: shown, with no chip.
    mix.per_class[hc("AA")] = {0.001, 0.002, 0.003};
    EXPECT_EQ(class_action_mix_chips(&mix, hc("AA")), std::vector<DetailChip>{});
    // Not shown: no summary, no entry, nothing finite.
    EXPECT_FALSE(class_action_mix_chips(nullptr, hc("AA")));
    EXPECT_FALSE(class_action_mix_chips(&mix, hc("KK")));
    mix.per_class[hc("AA")] = {testing::kNaN, testing::kNaN};
    EXPECT_FALSE(class_action_mix_chips(&mix, hc("AA")));

    // Without a mix the bet frequency stands in; EV 0 is "+0.00" in green.
    StrategyMatrices m = testing::runout_matrices();
    m.oop_bet = ClassMap{{hc("AKs"), 0.5}};
    const ClassDetailLine aks = class_detail_line("Exploit", m, hc("AKs"));
    EXPECT_EQ(aks.caption, "Exploit :");
    EXPECT_EQ(aks.oop, (std::vector<DetailChip>{{"Bet", "50%", kGreen}, {"EV", "+0.00", kGreen}}));
    EXPECT_EQ(class_detail_line("GTO", m, hc("KK")).oop,
              (std::vector<DetailChip>{{"EV", "-12.25", Rgba{202, 56, 64, 255}}}));
}

TEST(ClassDetail, ClassOutsideEveryRange) {
    const ClassDetailLine line = class_detail_line("GTO", testing::river_matrices(), hc("72o"));
    EXPECT_FALSE(line.has_any);
    EXPECT_TRUE(line.oop.empty());
    EXPECT_TRUE(line.ip.empty());
    // JJ's only values are NaN and 0: the 0 counts.
    EXPECT_TRUE(class_detail_line("GTO", testing::river_matrices(), hc("JJ")).has_any);
    EXPECT_EQ(selected_class_title(hc("AKs")), "🔎 AKs");
}

}  // namespace
}  // namespace kestavo
