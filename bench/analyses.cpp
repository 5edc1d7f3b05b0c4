// One request per solver mode through the analyses the application runs, on
// the default spot (board AhKsQd2c7h cut to the mode's street, pot 100,
// sizing 1.0, effective stack 9750) with about 200 live combos a side. Prints
// the wall time, the iterations and both EVs of each request and the peak
// memory of the process that ran it (each request runs in a process of its
// own). The runout modes go through a solve cache in a temporary folder: the
// first request solves and saves, the second one reads the file.
//
//   bench_analyses                          every request, this build
//   bench_analyses a c                      only those
//   bench_analyses --runs 3 ...             each request three times (medians)
//   bench_analyses --baseline PROGRAM ...   also the previous engine's build of
//                                           this file, in turn, and the ratios
// (see bench/solver.cpp for building the previous engine).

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

// One request (and its cache hit), once, in this process: its text, then
//   figures first_ms second_ms iterations ev_oop ev_ip
// (second_ms -1 without a cache).
int run_request(const Request& r) {
    using Clock = std::chrono::steady_clock;
    auto ms = [](auto a, auto z) { return std::chrono::duration<double, std::milli>(z - a).count(); };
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
    double second_ms = -1;
    if (cache) {
        const auto t2 = Clock::now();
        const AnalysisOutcome second = run(r, cache);
        second_ms = ms(t2, Clock::now());
        fmt::print("cache: {} hits, {} misses, {} saves, {} read errors\n", cache->hits.load(), cache->misses.load(),
                   cache->saves.load(), cache->read_errors.load());
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    if (!first) {
        fmt::print("{}\n", first.error());
        return 1;
    }
    const StrategyMatrices& m = first->exploit ? *first->exploit : first->baseline;
    fmt::print("threads {}\n", pool_thread_count());
    fmt::print("figures {:.3f} {:.3f} {} {:.6f} {:.6f}\n", ms(t0, t1), second_ms, m.iterations, m.ev_oop, m.ev_ip);
    std::fflush(stdout);
    return 0;
}

void show(const char* who, const bench::Measured& m) {
    if (!m.ok || m.figures.size() < 5) {
        fmt::print("    {}: FAILED {}\n", who, m.output);
        return;
    }
    const auto& f = m.figures;
    fmt::print("    {}: {:8.1f} ms{}, {} iterations, EV OOP {:.3f}, EV IP {:.3f}, peak {:.1f} MB\n", who, f[0],
               f[1] >= 0 ? fmt::format(" (cache hit {:.1f} ms)", f[1]) : std::string(), f[2], f[3], f[4], m.peak_mb);
}

void summary(const std::vector<bench::Measured>& mine, const std::vector<bench::Measured>& theirs) {
    using bench::median_of;
    using bench::ratio_text;
    const double t = median_of(mine, 0), p = median_of(mine, -1);
    if (theirs.empty()) {
        if (mine.size() > 1) fmt::print("    median: {:.1f} ms, peak {:.1f} MB\n", t, p);
        return;
    }
    const double ot = median_of(theirs, 0), op = median_of(theirs, -1);
    fmt::print("    medians of {} runs each: {:.1f} / {:.1f} ms ({}), peak {:.1f} / {:.1f} MB ({})  "
               "[this build / previous engine (ratio)]\n",
               mine.size(), t, ot, ratio_text(t, ot), p, op, ratio_text(p, op));
    fmt::print("    median of the run-by-run ratios: time {:.2f}x, peak {:.2f}x\n",
               bench::median_pair_ratio(mine, theirs, 0), bench::median_pair_ratio(mine, theirs, -1));
}

}  // namespace

int main(int argc, char** argv) {
    const auto o = kestavo::bench::parse_options(argc, argv);
    if (!o.figures_of.empty()) {
        for (const auto& r : kRequests)
            if (r.id == o.figures_of[0]) return run_request(r);
        return 1;
    }
    return kestavo::bench::compare_items(kRequests, o, show, summary);
}
