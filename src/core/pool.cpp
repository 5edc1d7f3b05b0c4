/*
 * Reports the calling arena's concurrency, never less than one thread.
 */
#include "core/pool.h"

#include <oneapi/tbb/task_arena.h>

namespace kestavo {

std::size_t pool_thread_count() {
    const int n = tbb::this_task_arena::max_concurrency();
    return n > 0 ? static_cast<std::size_t>(n) : 1;
}

}  // namespace kestavo
