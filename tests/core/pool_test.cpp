/*
 * Tests the thread pool helpers. parallel_map gives one slot per index, combine_in_order folds
 * those slots in index order, and with_thread_limit caps the threads used inside its callable.
 * Results are compared bit for bit across thread limits and nesting. Faults or exceptions thrown
 * in tasks must reach the caller, and the fault hook is emptied and restored around those cases.
 */
#include "core/pool.h"

#include <atomic>
#include <cmath>
#include <stdexcept>
#include <thread>

#include <gtest/gtest.h>

#include "core/fault.h"

namespace kestavo {
namespace {

// A float-heavy task whose sum would change with the order of additions.
double task_value(std::size_t i) {
    double x = 0;
    for (std::size_t k = 1; k <= 2000; ++k) x += std::sin(static_cast<double>(i * k)) / static_cast<double>(k);
    // The i % 3 term puts the running sums near 1e8 and 2e8, where the small sine terms lose their
    // low bits, so adding the 500 values in another order would show in the result's bits.
    return x * 1e-3 + 1e8 * static_cast<double>(i % 3);
}

double parallel_sum(std::size_t n) {
    auto values = parallel_map<double>(n, task_value);
    return combine_in_order(values, 0.0, [](double acc, double v) { return acc + v; });
}

TEST(Pool, ResultsAreIdenticalWhateverTheThreadCount) {
    const double one = with_thread_limit(1, [] { return parallel_sum(500); });
    const double two = with_thread_limit(2, [] { return parallel_sum(500); });
    const double all = parallel_sum(500);
    // Comparing raw bit patterns makes even a last-bit difference fail.
    EXPECT_EQ(std::bit_cast<std::uint64_t>(one), std::bit_cast<std::uint64_t>(two));
    EXPECT_EQ(std::bit_cast<std::uint64_t>(one), std::bit_cast<std::uint64_t>(all));
    EXPECT_GE(pool_thread_count(), 1u);
    EXPECT_EQ(with_thread_limit(1, [] { return pool_thread_count(); }), 1u);
}

TEST(Pool, MapKeepsIndexOrderAndRunsEveryIndexOnce) {
    // There is one atomic counter per index, sized at construction because atomics cannot be moved
    // into a growing vector.
    std::vector<std::atomic<int>> hits(1000);
    auto out = parallel_map<std::size_t>(1000, [&](std::size_t i) {
        hits[i].fetch_add(1);
        return i * i;
    });
    ASSERT_EQ(out.size(), 1000u);
    for (std::size_t i = 0; i < 1000; ++i) {
        EXPECT_EQ(out[i], i * i);
        EXPECT_EQ(hits[i].load(), 1);
    }
    EXPECT_TRUE(parallel_map<int>(0, [](std::size_t) { return 1; }).empty());
}

TEST(Pool, NestedLoopsWork) {
    auto out = parallel_map<double>(8, [](std::size_t i) { return parallel_sum(10 + i); });
    // Inner maps started from pool tasks must finish and must match a run on one thread.
    for (std::size_t i = 0; i < 8; ++i) EXPECT_EQ(out[i], with_thread_limit(1, [&] { return parallel_sum(10 + i); }));
}

TEST(Pool, AFaultInATaskReachesTheCaller) {
    // With the empty hook in place, the test expects fault() to throw a Fault; the returned
    // previous hook is put back at the end.
    auto previous = install_fault_hook({});
    try {
        parallel_for(64, [](std::size_t i) {
            if (i == 37) fault("tâche en échec");
        });
        FAIL() << "no fault";
    } catch (const Fault& f) {
        EXPECT_EQ(f.message, "tâche en échec");
    }
    // An exception of another type reaches the caller with its own type.
    EXPECT_THROW(parallel_map<int>(3, [](std::size_t i) -> int {
                     if (i == 0) throw std::runtime_error("x");
                     return 1;
                 }),
                 std::runtime_error);
    // Single task path (run inline) fails the same way.
    EXPECT_THROW(parallel_for(1, [](std::size_t) { fault("seul"); }), Fault);
    install_fault_hook(previous);
}

TEST(Pool, LowestFailingIndexWinsWhenAllRun) {
    // Every task fails; whatever the order in which they ran, the caller sees
    // the failure of the lowest index that ran, and index 0 always runs first
    // on a single thread.
    auto previous = install_fault_hook({});
    try {
        // Each of the 16 tasks faults with its own index as its message.
        with_thread_limit(1, [] { parallel_for(16, [](std::size_t i) { fault(std::to_string(i)); }); });
        FAIL();
    } catch (const Fault& f) {
        EXPECT_EQ(f.message, "0");
    }
    install_fault_hook(previous);
}

}  // namespace
}  // namespace kestavo
