// crash.log: one record appended per fault, on whatever thread it happens,
// written by the fault hook that start-up installs before anything else; a
// trouble recorded without stopping (record_fault: a save whose folder could
// not be flushed) gets a record of the same form.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "core/fault.h"

namespace kestavo {

// "panic: {}\n  location: {}\n  backtrace:\n{}\n----\n" with the description
// (the faulting thread's name, the source position, then the message on the
// following line or lines), the structured position (or "aucune") and the
// backtrace lines.
std::string crash_record_text(const Fault& fault, std::string_view thread_name, std::string_view backtrace);

// The current thread's backtrace, one frame per line; a short note where none
// can be captured. Never throws.
std::string capture_backtrace();

// The most crash.log ever holds, in bytes.
inline constexpr std::size_t kCrashLogCap = 1'048'576;

// Appends the record of `fault` to <home>/torvanel/crash.log, creating the
// folder and the file when missing (nothing when the per-user folder is
// refused, app_dir_refusal). A record that would take the log past
// kCrashLogCap first drops its oldest whole records, as few as make room
// (the file is then replaced in one step, never left half written); a
// record larger than the cap on its own is cut to fit. Records written from
// several threads at once go one after another. Every error is swallowed: a
// crash record that cannot be written is lost, nothing more.
void write_crash_log(const Fault& fault) noexcept;

// A hook that writes the crash record, then calls `previous` (when set).
FaultHook make_crash_log_hook(FaultHook previous);

// Installs the crash-log hook in front of the hook in place, once per
// process; later calls do nothing. Meant for start-up, before any other
// thread exists.
void install_crash_log_hook();

}  // namespace kestavo
