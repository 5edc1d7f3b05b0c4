#include "app/crash_log.h"

#include <cerrno>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <system_error>
#include <utility>

#include <cxxabi.h>
#include <execinfo.h>
#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

#include <fmt/format.h>

#include "app/folders.h"

namespace kestavo {

namespace {

constexpr int kMaxFrames = 64;

std::string current_thread_name() {
    char name[64] = {};
    if (pthread_getname_np(pthread_self(), name, sizeof name) != 0 || name[0] == '\0') return "<sans nom>";
    return name;
}

// "binary(mangled+0x1f) [0xaddr]" -> "demangled+0x1f (binary) [0xaddr]";
// anything else is kept as it is.
std::string readable_frame(std::string_view raw) {
    const std::size_t open = raw.find('(');
    const std::size_t plus = raw.find('+', open == std::string_view::npos ? 0 : open);
    const std::size_t close = raw.find(')', open == std::string_view::npos ? 0 : open);
    if (open == std::string_view::npos || plus == std::string_view::npos || close == std::string_view::npos ||
        !(open < plus && plus < close) || plus == open + 1) {
        return std::string(raw);
    }
    const std::string mangled(raw.substr(open + 1, plus - open - 1));
    int status = 0;
    std::unique_ptr<char, decltype(&std::free)> demangled(
        abi::__cxa_demangle(mangled.c_str(), nullptr, nullptr, &status), &std::free);
    const std::string symbol = status == 0 && demangled ? std::string(demangled.get()) : mangled;
    return fmt::format("{}{} ({}){}", symbol, raw.substr(plus, close - plus), raw.substr(0, open),
                       raw.substr(close + 1));
}

}  // namespace

std::string crash_record_text(const Fault& f, std::string_view thread_name, std::string_view backtrace) {
    std::string description =
        f.position ? fmt::format("thread '{}' at {}:", thread_name, format_source_position(*f.position))
                   : fmt::format("thread '{}' (position inconnue):", thread_name);
    if (!f.message.empty()) {
        description += '\n';
        description += f.message;
    }
    const std::string location =
        f.position ? fmt::format("Location {{ file: \"{}\", line: {}, col: {} }}", f.position->file,
                                 f.position->line, f.position->column)
                   : std::string("aucune");
    return fmt::format("panic: {}\n  location: {}\n  backtrace:\n{}\n----\n", description, location, backtrace);
}

std::string capture_backtrace() {
    try {
        void* frames[kMaxFrames];
        const int n = ::backtrace(frames, kMaxFrames);
        if (n <= 0) return "    <backtrace indisponible>";
        std::unique_ptr<char*, decltype(&std::free)> symbols(::backtrace_symbols(frames, n), &std::free);
        std::string out;
        for (int i = 0; i < n; ++i) {
            if (i > 0) out += '\n';
            out += fmt::format("  {:>3}: ", i);
            out += symbols ? readable_frame(symbols.get()[i]) : fmt::format("{}", frames[i]);
        }
        return out;
    } catch (...) {
        return "    <backtrace indisponible>";
    }
}

void write_crash_log(const Fault& f) noexcept {
    try {
        const std::filesystem::path dir = app_dir();
        std::error_code ec;
        std::filesystem::create_directories(dir, ec);
        const std::string record = crash_record_text(f, current_thread_name(), capture_backtrace());

        // O_APPEND with one write of the whole record: records of faults on
        // two threads at once never interleave.
        const std::filesystem::path path = dir / "crash.log";
        const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
        if (fd < 0) return;
        std::string_view rest = record;
        while (!rest.empty()) {
            const ssize_t n = ::write(fd, rest.data(), rest.size());
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            rest.remove_prefix(static_cast<std::size_t>(n));
        }
        ::close(fd);
    } catch (...) {
    }
}

FaultHook make_crash_log_hook(FaultHook previous) {
    return [previous = std::move(previous)](const Fault& f) {
        write_crash_log(f);
        if (previous) previous(f);
    };
}

void install_crash_log_hook() {
    static std::once_flag once;
    std::call_once(once, [] {
        FaultHook previous = install_fault_hook({});
        install_fault_hook(make_crash_log_hook(std::move(previous)));
    });
}

}  // namespace kestavo
