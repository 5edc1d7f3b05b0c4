#include "app/crash_log.h"

#include <cerrno>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <system_error>
#include <utility>

#include <cxxabi.h>
#include <execinfo.h>
#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fmt/format.h>

#include "app/folders.h"
#include "core/file.h"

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

constexpr std::string_view kRecordEnd = "\n----\n";

// Crash records are written one at a time in the process: a record that
// makes room rewrites the file, and an append in the middle would be lost.
std::mutex g_log_mutex;
// Set while this thread writes the log: a trouble raised by that writing
// (the folder flush of the rewritten file) must not come back into it.
thread_local bool t_writing_log = false;

// A record too long for the log on its own keeps its beginning (what
// happened, where), cut between whole characters and closed as records are.
void cut_to_fit(std::string& record) {
    if (record.size() <= kCrashLogCap) return;
    std::size_t cut = kCrashLogCap - kRecordEnd.size();
    while (cut > 0 && (static_cast<unsigned char>(record[cut]) & 0xC0) == 0x80) --cut;
    record.resize(cut);
    record += kRecordEnd;
}

bool write_all(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

// The bytes of the file from `offset` to its end (`size`), or nothing.
std::optional<std::string> read_from(int fd, std::size_t offset, std::size_t size) {
    std::string out(size - offset, '\0');
    std::size_t got = 0;
    while (got < out.size()) {
        const ssize_t n = ::pread(fd, out.data() + got, out.size() - got, static_cast<off_t>(offset + got));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return std::nullopt;
        got += static_cast<std::size_t>(n);
    }
    return out;
}

// Appends `record` to the log at `path`, keeping it within the cap. Called
// with the log's lock held.
void append_within_cap(const std::filesystem::path& path, std::string record) {
    cut_to_fit(record);
    UniqueFd fd{::open(path.c_str(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC, 0666)};
    if (fd.fd < 0) return;
    struct stat st{};
    if (::fstat(fd.fd, &st) != 0) return;
    const auto size = static_cast<std::size_t>(st.st_size);
    if (size + record.size() <= kCrashLogCap) {
        // One write of the whole record: another program appending to the
        // same log never splits it.
        write_all(fd.fd, record);
        return;
    }
    // The oldest records make room: the newest are kept from the first
    // record that starts far enough into the file, a record starting just
    // after the closing line of the one before. Only that end of the file
    // is read.
    const std::size_t must_drop = size + record.size() - kCrashLogCap;
    const std::size_t from = must_drop >= kRecordEnd.size() ? must_drop - kRecordEnd.size() : 0;
    const std::optional<std::string> tail = read_from(fd.fd, from, size);
    if (!tail) return;
    const std::size_t end = tail->find(kRecordEnd);
    std::string kept = end == std::string::npos ? std::string() : tail->substr(end + kRecordEnd.size());
    kept += record;
    fd.close_now();
    (void)write_file_replacing(path, kept);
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

namespace {

void write_crash_record(const Fault& f) {
    // A per-user folder that is not the user's own takes no record.
    if (app_dir_refusal_for_writing()) return;
    const std::filesystem::path dir = app_dir();
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    std::string record = crash_record_text(f, current_thread_name(), capture_backtrace());
    std::lock_guard lock(g_log_mutex);
    append_within_cap(dir / "crash.log", std::move(record));
}

}  // namespace

void write_crash_log(const Fault& f) noexcept {
    if (t_writing_log) return;
    t_writing_log = true;
    try {
        write_crash_record(f);
    } catch (...) {
    }
    t_writing_log = false;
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
