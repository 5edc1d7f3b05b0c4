// When the event loop draws: on input (and a few frames after it, so that a
// click's release and a key's release are drawn too) and when a repaint that
// a frame asked for falls due. Otherwise the loop sleeps.
#pragma once

#include <chrono>
#include <optional>

namespace kestavo {

class FramePacer {
public:
    using Clock = std::chrono::steady_clock;

    // Frames drawn for one burst of input, the first included.
    static constexpr int kFramesAfterInput = 3;

    // The window draws its first frames without waiting for input.
    FramePacer() : frames_left_(kFramesAfterInput) {}

    // Called once events have been gathered: whether to draw a frame now.
    // A requested repaint that has fallen due is spent by this frame; one
    // that has not stays armed whatever input comes meanwhile.
    bool should_draw(bool had_input, Clock::time_point now);

    // Asks for a frame `delay` from `now` at the latest; the earliest request
    // wins.
    void request_repaint_after(Clock::duration delay, Clock::time_point now);

    // How long the loop may sleep waiting for events: none means until the
    // next event, zero means not at all.
    std::optional<Clock::duration> wait_time(Clock::time_point now) const;

    std::optional<Clock::time_point> deadline() const { return deadline_; }

private:
    int frames_left_;
    std::optional<Clock::time_point> deadline_;
};

}  // namespace kestavo
