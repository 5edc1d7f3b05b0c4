// Faults: broken invariants stop the current computation.
//
// fault() runs the installed hook (the crash log in the application) and then
// throws kestavo::Fault. Fault deliberately does not derive from std::exception
// so that no `catch (const std::exception&)` on the way swallows it; only the
// code that owns a job catches it.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <source_location>
#include <string>

#include <fmt/format.h>

namespace kestavo {

struct SourcePosition {
    std::string file;
    std::uint32_t line = 0;
    std::uint32_t column = 0;
};

struct Fault {
    std::string message;
    std::optional<SourcePosition> position;
};

// "file:line:column"
std::string format_source_position(const SourcePosition& pos);

using FaultHook = std::function<void(const Fault&)>;

// Installs `hook` process-wide and returns the previous one, so a new hook can
// keep and call the old one (chaining). An empty hook means "none".
FaultHook install_fault_hook(FaultHook hook);

// A hook that writes the fault to standard error.
void stderr_fault_hook(const Fault& f);

[[noreturn]] void fault(std::string message,
                        std::source_location where = std::source_location::current());

// Puts a trouble on record as fault() does (through the installed hook), then
// returns instead of throwing: for a failure that comes after the work it
// concerns is done, so that the caller goes on and reports the work as done.
// Each place that calls it reports one kind of trouble, and such a trouble
// tends to come back at every save for as long as its cause lasts: only the
// first from each place is put on record in a run, the repeats would only
// fill the log.
void record_fault(std::string message, std::source_location where = std::source_location::current()) noexcept;

// For tests: the next trouble from every place is put on record again.
void forget_recorded_troubles();

}  // namespace kestavo

// KV_ASSERT(cond, "texte {}", args...): faults with the formatted text when cond is false.
// Always on, in every build type.
#define KV_ASSERT(cond, ...)                                          \
    do {                                                              \
        if (!(cond)) [[unlikely]] {                                   \
            ::kestavo::fault(::fmt::format(__VA_ARGS__));             \
        }                                                             \
    } while (0)
