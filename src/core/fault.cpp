#include "core/fault.h"

#include <cstdio>
#include <memory>
#include <mutex>
#include <set>
#include <tuple>
#include <utility>

namespace kestavo {

namespace {

std::mutex g_hook_mutex;
std::shared_ptr<const FaultHook> g_hook;

// A fault raised while the hook itself runs (on the same thread) must not
// re-enter the hook: it would recurse without end.
thread_local bool t_in_hook = false;

// The places whose trouble is on record already in this run.
std::mutex g_recorded_mutex;
std::set<std::tuple<std::string, std::uint32_t, std::uint32_t>> g_recorded_places;

}  // namespace

std::string format_source_position(const SourcePosition& pos) {
    return fmt::format("{}:{}:{}", pos.file, pos.line, pos.column);
}

FaultHook install_fault_hook(FaultHook hook) {
    auto next = hook ? std::make_shared<const FaultHook>(std::move(hook)) : nullptr;
    std::lock_guard lock(g_hook_mutex);
    auto previous = std::exchange(g_hook, std::move(next));
    return previous ? *previous : FaultHook{};
}

void stderr_fault_hook(const Fault& f) {
    std::string text = "kestavo: fault";
    if (f.position) text += " at " + format_source_position(*f.position);
    text += ": " + f.message + "\n";
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fflush(stderr);
}

namespace {

void run_hook(const Fault& f) {
    std::shared_ptr<const FaultHook> hook;
    {
        std::lock_guard lock(g_hook_mutex);
        hook = g_hook;
    }
    if (hook && *hook && !t_in_hook) {
        t_in_hook = true;
        try {
            (*hook)(f);
        } catch (...) {
            // A failing hook must not replace the fault being reported.
        }
        t_in_hook = false;
    }
}

Fault make_fault(std::string message, const std::source_location& where) {
    return Fault{std::move(message), SourcePosition{where.file_name(), where.line(), where.column()}};
}

}  // namespace

void fault(std::string message, std::source_location where) {
    Fault f = make_fault(std::move(message), where);
    run_hook(f);
    throw f;
}

void record_fault(std::string message, std::source_location where) noexcept {
    try {
        // Raised while the hook runs (the crash log's own save): the hook
        // will not run for it, so it is not on record either.
        if (t_in_hook) return;
        {
            std::lock_guard lock(g_recorded_mutex);
            if (!g_recorded_places.emplace(where.file_name(), where.line(), where.column()).second) return;
        }
        run_hook(make_fault(std::move(message), where));
    } catch (...) {
        // Nothing to record with: the work itself is done all the same.
    }
}

void forget_recorded_troubles() {
    std::lock_guard lock(g_recorded_mutex);
    g_recorded_places.clear();
}

}  // namespace kestavo
