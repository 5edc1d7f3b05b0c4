// One request per solver mode through the analyses the application runs, on
// the default spot (board AhKsQd2c7h cut to the mode's street, pot 100,
// sizing 1.0, effective stack 9750) with about 200 live combos a side. Prints
// the wall time, the iterations and both EVs of each request and the peak
// memory of the process that ran it (each request runs in a child process of
// its own). The runout modes go through a solve cache in a temporary folder:
// the first request solves and saves, the second one reads the file.
//
//   bench_analyses            every request
//   bench_analyses a c        only those

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <fmt/format.h>

#include "isolated.h"

#include "app/bridges.h"
#include "core/pool.h"

namespace {

using namespace kestavo;

// The ranges of the solver and runout benchmarks: keep them as they are so
// that figures can be compared over time.
const char* kMidOop = "55+,A2s+,K9s+,QTs+,JTs,T9s,98s,87s,A9o+,KTo+,QJo";
const char* kMidIp = "22+,A7s+,K9s+,Q9s+,J9s+,T8s+,97s+,86s+,76s,65s,ATo+,KJo+";

enum class Kind { River, TurnUnified, FlopUnified, TurnRivers, Flop };

struct Request {
    char id;
    const char* title;
    Kind kind;
    const char* board;
    bool exploit;
};

const Request kRequests[] = {
    {'a', "River", Kind::River, "AhKsQd2c7h", false},
    {'b', "Turn unifié", Kind::TurnUnified, "AhKsQd2c", false},
    {'c', "Flop unifié", Kind::FlopUnified, "AhKsQd", false},
    {'d', "Turn rapide (solve, then cache hit)", Kind::TurnRivers, "AhKsQd2c", false},
    {'e', "Flop rapide (solve, then cache hit)", Kind::Flop, "AhKsQd", false},
    {'f', "River, IP overfold 0.2", Kind::River, "AhKsQd2c7h", true},
    {'g', "Turn unifié, IP overfold 0.2", Kind::TurnUnified, "AhKsQd2c", true},
    {'h', "Flop unifié, IP overfold 0.2", Kind::FlopUnified, "AhKsQd", true},
    {'i', "Turn rapide, IP overfold 0.2 (solve, then cache hit)", Kind::TurnRivers, "AhKsQd2c", true},
    {'j', "Flop rapide, IP overfold 0.2 (solve, then cache hit)", Kind::Flop, "AhKsQd", true},
};

AnalysisOutcome run(const Request& r, const std::shared_ptr<SolveCache>& cache) {
    const Board b = *parse_board(r.board);
    const RangeWeights oop = *parse_range(kMidOop), ip = *parse_range(kMidIp);
    std::optional<ExploitProfile> profile;
    if (r.exploit) {
        profile.emplace();
        profile->ip_overfold = 0.2;
    }
    switch (r.kind) {
        case Kind::River: return analyse_river(b, oop, ip, 100, {1.0f}, 9750, profile);
        case Kind::TurnUnified: return analyse_turn_unified(b, oop, ip, 100, 1.0f, 9750, profile);
        case Kind::FlopUnified: return analyse_flop_unified(b, oop, ip, 100, 1.0f, 9750, profile);
        case Kind::TurnRivers: return analyse_turn_rivers(b, oop, ip, 100, 1.0f, 9750, profile, cache);
        case Kind::Flop: return analyse_flop(b, oop, ip, 100, 1.0f, 9750, profile, cache);
    }
    return std::unexpected(std::string("?"));
}

void print_outcome(const AnalysisOutcome& out, double ms, const char* what) {
    if (!out) {
        fmt::print("    {}: {:.1f} ms, {}\n", what, ms, out.error());
        return;
    }
    const StrategyMatrices& m = out->exploit ? *out->exploit : out->baseline;
    fmt::print("    {}: {:.1f} ms, {} iterations, EV OOP {:.3f}, EV IP {:.3f}\n", what, ms, m.iterations, m.ev_oop,
               m.ev_ip);
}

int run_request(const Request& r) {
    using Clock = std::chrono::steady_clock;
    auto ms = [](auto a, auto z) { return std::chrono::duration<double, std::milli>(z - a).count(); };
    fmt::print("({}) {}, threads {}\n", r.id, r.title, pool_thread_count());
    std::shared_ptr<SolveCache> cache;
    std::filesystem::path dir;
    if (r.kind == Kind::TurnRivers || r.kind == Kind::Flop) {
        std::string pattern = (std::filesystem::temp_directory_path() / "kestavo-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) return 1;
        dir = pattern;
        cache = open_solve_cache(dir);
    }
    const auto t0 = Clock::now();
    const AnalysisOutcome first = run(r, cache);
    const auto t1 = Clock::now();
    print_outcome(first, ms(t0, t1), cache ? "first request" : "request");
    if (cache) {
        const auto t2 = Clock::now();
        const AnalysisOutcome second = run(r, cache);
        const auto t3 = Clock::now();
        print_outcome(second, ms(t2, t3), "second request");
        fmt::print("    cache: {} hits, {} misses, {} saves, {} read errors\n", cache->hits.load(),
                   cache->misses.load(), cache->saves.load(), cache->read_errors.load());
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    std::fflush(stdout);
    return first ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) { return kestavo::bench::run_each_isolated(kRequests, argc, argv, run_request); }
