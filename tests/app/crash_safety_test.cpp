// A process saving spot files and cache files is killed at random moments,
// many times over: every file must then hold one whole version or be absent,
// every cache file must load, and the next start-up must clear the temporary
// files the killed saves left once they are old enough.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "app/folders.h"
#include "app/text_file.h"
#include "core/number.h"
#include "core/rng.h"
#include "save_loop.h"
#include "../support/scratch.h"

extern char** environ;

namespace kestavo {
namespace {

using namespace save_loop;

// The helper that forks savers on request (tests/app/helpers/save_loop.cpp),
// talked to through two pipes.
class SaveLoop {
public:
    explicit SaveLoop(const std::filesystem::path& app) {
        int to[2], from[2];
        if (::pipe2(to, O_CLOEXEC) != 0 || ::pipe2(from, O_CLOEXEC) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, to[0], STDIN_FILENO);
        posix_spawn_file_actions_adddup2(&actions, from[1], STDOUT_FILENO);
        const std::string app_arg = app.string();
        char* const argv[] = {const_cast<char*>(KESTAVO_SAVE_LOOP), const_cast<char*>(app_arg.c_str()), nullptr};
        const int spawned = ::posix_spawn(&pid_, KESTAVO_SAVE_LOOP, &actions, nullptr, argv, environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(to[0]);
        ::close(from[1]);
        to_ = to[1];
        from_ = from[0];
        if (spawned != 0) pid_ = -1;
    }
    ~SaveLoop() {
        if (to_ >= 0) ::close(to_);
        if (from_ >= 0) ::close(from_);
        if (pid_ > 0) ::waitpid(pid_, nullptr, 0);  // it ends at the end of its input
    }
    SaveLoop(const SaveLoop&) = delete;
    SaveLoop& operator=(const SaveLoop&) = delete;

    // A saver started for this run: its process id, or -1.
    pid_t start(unsigned run) {
        const std::string line = fmt::format("{}\n", run);
        if (pid_ <= 0 || ::write(to_, line.data(), line.size()) != static_cast<ssize_t>(line.size())) return -1;
        const auto pid = read_number();
        return pid ? static_cast<pid_t>(*pid) : -1;
    }
    // The saver's wait status once it has ended.
    std::optional<std::uint32_t> status() { return read_number(); }

private:
    std::optional<std::uint32_t> read_number() {
        std::string line;
        for (char c;;) {
            pollfd p{from_, POLLIN, 0};
            if (::poll(&p, 1, 60'000) != 1 || ::read(from_, &c, 1) != 1) return std::nullopt;
            if (c == '\n') break;
            line.push_back(c);
        }
        const auto v = parse_u32(line);
        return v ? std::optional<std::uint32_t>(*v) : std::nullopt;
    }

    pid_t pid_ = -1;
    int to_ = -1, from_ = -1;
};

std::string slurp(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary | std::ios::ate);
    std::string bytes(static_cast<std::size_t>(std::max<std::streamoff>(in.tellg(), 0)), '\0');
    in.seekg(0);
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return bytes;
}

// Another program's temporary, of the shape many programs use.
constexpr const char* kTheirs = ".thesis.docx.4242-0.tmp";

struct Figures {
    unsigned kills = 0;
    std::uint64_t files_checked = 0, cache_loads = 0, temporaries_seen = 0;
    std::map<std::string, std::uint64_t> last_version;  // per target
    std::map<std::string, std::string> checked_bytes;  // per cache file, its content last checked
    std::uint64_t new_versions = 0;  // completed saves seen: a target found with another version
    void saw(const std::string& target, std::uint64_t version) {
        const auto [it, inserted] = last_version.try_emplace(target, version);
        if (inserted || it->second != version) ++new_versions;
        it->second = version;
    }
};

// Each target absent or one whole version of this run or an earlier one;
// each cache file a hit with exactly that version's content; nothing else in
// the folders but temporaries of the writer.
void check_folders(const std::filesystem::path& app, unsigned run, Figures& figures) {
    const std::uint64_t newest = (static_cast<std::uint64_t>(run) + 1) * kVersionsPerRun;
    std::set<std::string> targets;
    for (int i = 0; i < kSpotTargets; ++i) {
        const std::string name = spot_name(i);
        targets.insert(name);
        const auto path = app / "scenarios" / name;
        if (!std::filesystem::exists(path)) continue;
        ++figures.files_checked;
        const auto text = read_text_file(path);
        ASSERT_TRUE(text.has_value()) << name << ": " << text.error();
        const auto spot = parse_spot_file(*text);
        ASSERT_TRUE(spot.has_value()) << name;
        const auto version = parse_u32(spot->pot);
        ASSERT_TRUE(version.has_value()) << name << " holds pot " << spot->pot;
        EXPECT_LT(*version, newest) << name;
        EXPECT_EQ(*text, format_spot_file(spot_version(*version))) << name << " is not one whole version";
        figures.saw(name, *version);
    }
    SolveCache cache(app / "cache");
    auto check_cache = [&](CacheKey key, auto load, auto version_of) {
        const auto path = cache_file_path(cache, key);
        targets.insert(path.filename().string());
        if (!std::filesystem::exists(path)) return;
        ++figures.files_checked;
        // The same bytes as at the previous check were checked then (decoding
        // large files is slow in a sanitized build).
        const std::string bytes = slurp(path);
        std::string& checked = figures.checked_bytes[path.filename().string()];
        if (bytes == checked) return;
        const std::uint64_t errors = cache.read_errors.load();
        const auto result = load(cache, key);
        ++figures.cache_loads;
        // A load is a hit or a counted read error; with whole files only, a hit.
        ASSERT_TRUE(result.has_value() || cache.read_errors.load() == errors + 1) << path;
        ASSERT_TRUE(result.has_value()) << path << " does not load";
        EXPECT_LT(result->iterations, newest);
        EXPECT_EQ(encode_cache_file(key, *result), encode_cache_file(key, version_of(result->iterations)))
            << path << " is not one whole version";
        EXPECT_EQ(bytes, encode_cache_file(key, *result));
        figures.saw(path.filename().string(), result->iterations);
        checked = bytes;
    };
    const Board turn_board = *parse_board("AhKsQd2c"), flop_board = *parse_board("AhKsQd");
    for (CacheKey key : kTurnKeys)
        check_cache(
            key, [&](SolveCache& c, CacheKey k) { return load_turn_rivers_result(c, k, turn_board); }, turn_version);
    for (CacheKey key : kFlopKeys)
        check_cache(key, [&](SolveCache& c, CacheKey k) { return load_flop_result(c, k, flop_board); }, flop_version);
    EXPECT_EQ(cache.read_errors.load(), 0u);
    for (const char* folder : {"scenarios", "cache"}) {
        for (const auto& entry : std::filesystem::directory_iterator(app / folder)) {
            const std::string name = entry.path().filename().string();
            if (targets.count(name) || name == kTheirs) continue;
            EXPECT_LE(name.size(), kMaxFileNameBytes) << name;
            EXPECT_TRUE(is_replacing_temporary_name(name)) << "unexpected file " << name;
        }
    }
}

std::vector<std::filesystem::path> temporaries_in(const std::filesystem::path& app) {
    std::vector<std::filesystem::path> found;
    for (const char* folder : {"scenarios", "cache"})
        for (const auto& entry : std::filesystem::directory_iterator(app / folder))
            if (is_replacing_temporary_name(entry.path().filename().string())) found.push_back(entry.path());
    return found;
}

void make_old(const std::filesystem::path& p, std::chrono::seconds age) {
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    const timespec then{now.tv_sec - static_cast<time_t>(age.count()), now.tv_nsec};
    const timespec times[2] = {then, then};
    ASSERT_EQ(::utimensat(AT_FDCWD, p.c_str(), times, 0), 0) << p;
}

TEST(CrashSafety, SavesKilledAtRandomMomentsLeaveWholeFilesAndOnlyTemporariesTheNextStartRemoves) {
    using namespace std::chrono_literals;
    constexpr unsigned kKills = 250;
    ScratchDir home;
    HomeGuard guard(home.path());
    const std::filesystem::path app = app_dir();
    ASSERT_TRUE(std::filesystem::create_directories(cache_dir()));
    scenarios_dir();

    // Another program's temporary in each folder, old enough to be swept were
    // it ours: it must outlive every sweep.
    for (const std::filesystem::path& folder : {cache_dir(), scenarios_dir()}) {
        put(folder / kTheirs, "pas à nous");
        make_old(folder / kTheirs, 3h);
    }

    const std::uint64_t seed = 22;
    Rng rng = Rng::from_seed(seed);
    Figures figures;
    SaveLoop saver(app);
    for (unsigned run = 0; run < kKills; ++run) {
        const pid_t pid = saver.start(run);
        ASSERT_GT(pid, 0) << "the save loop did not start";
        // A random moment, spread evenly in scale from 0.1 ms to 0.2 s: many
        // within the first save, some after many saves, whatever the pace of
        // the machine (a sanitized build saves several times slower).
        const double micros = std::exp(std::log(100.0) + rng.next_f64() * std::log(2000.0));
        std::this_thread::sleep_for(std::chrono::microseconds(static_cast<std::int64_t>(micros)));
        ASSERT_EQ(::kill(pid, SIGKILL), 0);
        const auto status = saver.status();
        ASSERT_TRUE(status.has_value());
        ASSERT_TRUE(WIFSIGNALED(*status) && WTERMSIG(*status) == SIGKILL)
            << "the save loop ended on its own, status " << *status;
        ++figures.kills;
        check_folders(app, run, figures);
        if (HasFatalFailure() || HasFailure()) return;
    }

    // The killed saves' temporaries: some made old, the rest just written.
    const auto left = temporaries_in(app);
    figures.temporaries_seen = left.size();
    std::set<std::filesystem::path> old, fresh;
    for (std::size_t i = 0; i < left.size(); ++i) {
        if (i % 3 == 2) {
            fresh.insert(left[i]);
            continue;
        }
        make_old(left[i], i % 3 == 0 ? 2h : kStaleTemporaryAge + 1s);
        old.insert(left[i]);
    }
    // A recent one is kept by the start-up sweep, as it may be a save still
    // running in another instance; every old one goes.
    EXPECT_EQ(sweep_stale_temporaries_at_startup(), old.size());
    const auto after = temporaries_in(app);
    EXPECT_EQ(std::set<std::filesystem::path>(after.begin(), after.end()), fresh);
    check_folders(app, kKills, figures);
    for (const std::filesystem::path& folder : {cache_dir(), scenarios_dir()})
        EXPECT_EQ(slurp(folder / kTheirs), "pas à nous") << folder;
    std::printf("kill test (seed %llu): %u kills, %llu files checked (%llu loads of new cache files, all hits), "
                "all whole, %llu new versions seen; %llu temporaries left by killed saves, %zu made old and "
                "removed at the next start, %zu recent kept\n",
                static_cast<unsigned long long>(seed), figures.kills,
                static_cast<unsigned long long>(figures.files_checked),
                static_cast<unsigned long long>(figures.cache_loads),
                static_cast<unsigned long long>(figures.new_versions),
                static_cast<unsigned long long>(figures.temporaries_seen), old.size(), fresh.size());
    EXPECT_GE(figures.kills, 200u);
    // The kills did land in the middle of saves.
    EXPECT_GT(figures.temporaries_seen, 0u);
}

}  // namespace
}  // namespace kestavo
