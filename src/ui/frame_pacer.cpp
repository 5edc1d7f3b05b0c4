/*
 * Decides on each loop pass whether to draw: input refills a count of frames to draw, and one
 * repaint deadline, kept at the earliest request, forces a frame when it is reached.
 */
#include "ui/frame_pacer.h"

#include <algorithm>

namespace kestavo {

bool FramePacer::should_draw(bool had_input, Clock::time_point now) {
    if (had_input) frames_left_ = kFramesAfterInput;
    // The deadline is tested and spent even while input frames remain, so that burst's frame
    // serves it.
    const bool due = deadline_ && now >= *deadline_;
    if (due) deadline_.reset();
    if (frames_left_ > 0) {
        --frames_left_;
        return true;
    }
    return due;
}

void FramePacer::request_repaint_after(Clock::duration delay, Clock::time_point now) {
    const Clock::time_point at = now + std::max(delay, Clock::duration::zero());
    if (!deadline_ || at < *deadline_) deadline_ = at;
}

std::optional<FramePacer::Clock::duration> FramePacer::wait_time(Clock::time_point now) const {
    if (frames_left_ > 0) return Clock::duration::zero();
    if (!deadline_) return std::nullopt;
    return std::max(*deadline_ - now, Clock::duration::zero());
}

}  // namespace kestavo
