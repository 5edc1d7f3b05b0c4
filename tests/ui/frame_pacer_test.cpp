#include "ui/frame_pacer.h"

#include <gtest/gtest.h>

namespace kestavo {
namespace {

using Clock = FramePacer::Clock;
using std::chrono::milliseconds;

TEST(FramePacer, DrawsFirstFramesThenSleepsUntilInput) {
    FramePacer p;
    const auto t = Clock::time_point{} + milliseconds(1000);
    for (int i = 0; i < FramePacer::kFramesAfterInput; ++i) {
        EXPECT_EQ(p.wait_time(t), Clock::duration::zero());
        EXPECT_TRUE(p.should_draw(false, t));
    }
    EXPECT_FALSE(p.wait_time(t).has_value());  // sleep until an event
    EXPECT_FALSE(p.should_draw(false, t));
    EXPECT_TRUE(p.should_draw(true, t));  // input, then two more frames for its release
    EXPECT_TRUE(p.should_draw(false, t));
    EXPECT_TRUE(p.should_draw(false, t));
    EXPECT_FALSE(p.should_draw(false, t));
}

TEST(FramePacer, RepaintRequestsWakeAtTheEarliestAndSurviveEarlierFrames) {
    FramePacer p;
    const auto t0 = Clock::time_point{} + milliseconds(1000);
    while (p.should_draw(false, t0)) {
    }
    p.request_repaint_after(milliseconds(280), t0);
    p.request_repaint_after(milliseconds(500), t0);  // later: the earlier one stands
    EXPECT_EQ(p.wait_time(t0), Clock::duration(milliseconds(280)));

    // Input at +100 ms draws frames but leaves the pending repaint armed.
    const auto t1 = t0 + milliseconds(100);
    EXPECT_TRUE(p.should_draw(true, t1));
    while (p.should_draw(false, t1)) {
    }
    EXPECT_EQ(p.wait_time(t1), Clock::duration(milliseconds(180)));
    EXPECT_FALSE(p.should_draw(false, t0 + milliseconds(279)));
    EXPECT_TRUE(p.should_draw(false, t0 + milliseconds(280)));
    EXPECT_FALSE(p.deadline().has_value());
    EXPECT_FALSE(p.should_draw(false, t0 + milliseconds(281)));

    p.request_repaint_after(milliseconds(50), t1);  // already past: no sleep
    EXPECT_EQ(p.wait_time(t1 + milliseconds(60)), Clock::duration::zero());
}

}  // namespace
}  // namespace kestavo
