// The process-wide task pool (oneTBB's work-stealing scheduler, sized to the
// processor count).
//
// Results never depend on scheduling: parallel_map collects by index and the
// caller combines in index order on its own thread. A fault (or any exception)
// thrown by a task reaches the caller: once a task has failed the tasks not yet
// started are skipped, and the failure of the lowest index is rethrown.
#pragma once

#include <atomic>
#include <cstddef>
#include <exception>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include <oneapi/tbb/blocked_range.h>
#include <oneapi/tbb/parallel_for.h>
#include <oneapi/tbb/partitioner.h>
#include <oneapi/tbb/task_arena.h>

namespace kestavo {

// Number of worker threads available to the calling context.
std::size_t pool_thread_count();

// Runs body(i) for every i in [0, n), in parallel. Each index is its own task.
template <class Body>
void parallel_for(std::size_t n, Body&& body) {
    if (n == 0) return;
    if (n == 1) {
        body(std::size_t{0});
        return;
    }
    std::mutex m;
    std::optional<std::size_t> failed_index;
    std::exception_ptr failure;
    std::atomic<bool> any_failed{false};
    tbb::parallel_for(
        tbb::blocked_range<std::size_t>(0, n, 1),
        [&](const tbb::blocked_range<std::size_t>& r) {
            for (std::size_t i = r.begin(); i != r.end(); ++i) {
                if (any_failed.load(std::memory_order_relaxed)) return;
                try {
                    body(i);
                } catch (...) {
                    std::lock_guard lock(m);
                    if (!failed_index || i < *failed_index) {
                        failed_index = i;
                        failure = std::current_exception();
                    }
                    any_failed.store(true, std::memory_order_relaxed);
                }
            }
        },
        tbb::auto_partitioner());
    if (failure) std::rethrow_exception(failure);
}

// Runs f(i) for every i in [0, n) in parallel; result i is f(i).
template <class T, class F>
std::vector<T> parallel_map(std::size_t n, F&& f) {
    std::vector<std::optional<T>> slots(n);
    parallel_for(n, [&](std::size_t i) { slots[i].emplace(f(i)); });
    std::vector<T> out;
    out.reserve(n);
    for (auto& s : slots) out.push_back(std::move(*s));
    return out;
}

// Folds values in index order: combine(combine(init, v0), v1)...
template <class T, class Acc, class Combine>
Acc combine_in_order(const std::vector<T>& values, Acc init, Combine&& combine) {
    for (const auto& v : values) init = combine(std::move(init), v);
    return init;
}

// Runs f() with at most `threads` workers for everything it starts (tests, and
// callers that must not take the whole machine).
template <class F>
auto with_thread_limit(std::size_t threads, F&& f) -> decltype(f()) {
    tbb::task_arena arena(static_cast<int>(threads == 0 ? 1 : threads));
    return arena.execute(std::forward<F>(f));
}

}  // namespace kestavo
