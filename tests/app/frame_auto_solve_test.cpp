// Auto-solve waits for the spot to rest, then analyses it; a frame is always
// asked for the pending deadline.
#include "app/frame.h"

#include <chrono>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "app/analysis_job.h"

namespace kestavo {
namespace {

using namespace std::chrono_literals;

struct FakeHost {
    FrameClock::time_point now{};
    std::vector<std::chrono::milliseconds> repaints;
    FrameHost host() {
        FrameHost h;
        h.now = [this] { return now; };
        h.request_repaint_after = [this](std::chrono::milliseconds ms) { repaints.push_back(ms); };
        return h;
    }
};

void wait_for_result(AppState& app) {
    for (int i = 0; i < 120'000 && poll_analysis(app); ++i) std::this_thread::sleep_for(1ms);
    ASSERT_FALSE(app.analysis_busy);
}

TEST(AutoSolve, ASecondEditBeforeTheFirstDeadlineStillGetsItsFrame) {
    AppState app;
    FakeHost clock;
    const FrameHost host = clock.host();
    set_mode(app.spot, Mode::TurnRivers);
    run_auto_solve(app, host);
    EXPECT_EQ(clock.repaints, std::vector<std::chrono::milliseconds>{280ms});

    clock.now += 100ms;
    set_mode(app.spot, Mode::TurnUnified);
    run_auto_solve(app, host);  // a new deadline 280 ms from here
    ASSERT_EQ(clock.repaints.size(), 2u);
    EXPECT_EQ(clock.repaints[1], 280ms);

    // The frame the first request draws: nothing is due yet, but a frame is
    // asked for the rest of the wait.
    clock.now += 180ms;
    clock.repaints.clear();
    run_auto_solve(app, host);
    EXPECT_FALSE(app.analysis_busy);
    EXPECT_EQ(clock.repaints, std::vector<std::chrono::milliseconds>{100ms});

    clock.now += 100ms;
    run_auto_solve(app, host);
    EXPECT_TRUE(app.analysis_busy);
    EXPECT_FALSE(app.auto_solve_deadline);
    app.spot.mode = Mode::River;  // nothing more to wait for
    wait_for_result(app);
}

}  // namespace
}  // namespace kestavo
