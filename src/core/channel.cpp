/*
 * Counts detached job threads across the process and turns the exception being handled into text.
 * The counter lives in one JobThreads object that is never freed. Starts and finishes change it
 * under its mutex, and the finish that brings it to zero wakes wait_for_job_threads.
 */
#include "core/channel.h"

#include <condition_variable>
#include <exception>
#include <mutex>

namespace kestavo {

namespace {

struct JobThreads {
    std::mutex m;
    std::condition_variable none_left;
    std::size_t running = 0;
};

// Never destroyed: job threads may still finish while the process exits.
JobThreads& job_threads() {
    static auto* j = new JobThreads();
    return *j;
}

}  // namespace

namespace detail {

void job_thread_started() {
    JobThreads& j = job_threads();
    std::lock_guard lock(j.m);
    ++j.running;
}

void job_thread_finished() {
    JobThreads& j = job_threads();
    std::lock_guard lock(j.m);
    if (--j.running == 0) j.none_left.notify_all();
}

}  // namespace detail

std::size_t running_job_threads() {
    JobThreads& j = job_threads();
    std::lock_guard lock(j.m);
    return j.running;
}

bool wait_for_job_threads(std::chrono::milliseconds timeout) {
    JobThreads& j = job_threads();
    std::unique_lock lock(j.m);
    // The predicate returns true at once when no thread runs, and it rides out spurious wakeups.
    return j.none_left.wait_for(lock, timeout, [&] { return j.running == 0; });
}

std::string describe_current_exception() {
    try {
        // Rethrows the exception being handled, so this must be called inside a catch block; with
        // no exception active, throw; calls std::terminate.
        throw;
    } catch (const Fault& f) {
        return f.message;
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "exception inconnue";
    }
}

}  // namespace kestavo
