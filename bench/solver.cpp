// Solves fixed spots and prints, for each, the time to build the tree and the
// solver, the solve time, the iterations, the exploitability, the table width
// and the peak memory of the process that solved it (every spot runs in a
// process of its own, so peaks do not mix).
//
//   bench_solver                          all spots, this build
//   bench_solver b d                      only those spots
//   bench_solver --runs 3 ...             each spot three times (medians)
//   bench_solver --width 16 ...           tables of that width (64, 32, 16)
//   bench_solver --baseline PROGRAM ...   also the previous engine, in turn
//                                         with this build, and the ratios
//
// The previous engine is this same file built against the earlier sources:
//   git archive COMMIT | tar -x -C DIR; cp bench/*.cpp bench/*.h DIR/bench/
//   (cd DIR && scripts/build bench_solver)
//   bench_solver --baseline DIR/build/release/bench_solver --runs 3

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "isolated.h"

#include "core/pool.h"
#include "engine/best_response.h"
#include "engine/cfr.h"
#include "engine/suits.h"

namespace {

using namespace kestavo;

enum class Kind { River, Turn, Flop, TrainerFlop };

struct Spot {
    char id;
    const char* title;
    Kind kind;
    const char* board;
    const char* oop;
    const char* ip;
    std::uint64_t iterations;  // fixed count, or the cap of a solve to 0.01 chips
    bool to_target;
};

// Ranges are part of the benchmark: keep them as they are so that figures can
// be compared over time.
const char* kWideOop = "22+,A2s+,K2s+,Q4s+,J6s+,T6s+,96s+,85s+,74s+,63s+,53s+,43s,A2o+,K7o+,Q8o+,J8o+,T8o+,98o";
const char* kWideIp = "22+,A2s+,K2s+,Q2s+,J5s+,T6s+,96s+,85s+,75s+,64s+,54s,A2o+,K5o+,Q8o+,J8o+,T8o+,97o+,87o";
const char* kMidOop = "55+,A2s+,K9s+,QTs+,JTs,T9s,98s,87s,A9o+,KTo+,QJo";
const char* kMidIp = "22+,A7s+,K9s+,Q9s+,J9s+,T8s+,97s+,86s+,76s,65s,ATo+,KJo+";
// The postflop trainer's two ranges.
const char* kTrainerOop = "22+,A2s+,K8s+,Q9s+,J9s+,T8s+,97s+,86s+,76s,65s,A8o+,KTo+,QTo+,JTo";
const char* kTrainerIp = "22+,A2s+,K9s+,Q9s+,J9s+,T9s,98s,87s,76s,A9o+,KJo+,QJo";

const Spot kSpots[] = {
    {'a', "river, default spot", Kind::River, "AhKsQd2c7h", "AA,KK,AKs", "QQ,JJ,TT", 2000, true},
    {'b', "river, wide ranges, sizes 0.33/0.75/1.5", Kind::River, "Ts9d4h2c7s", kWideOop, kWideIp, 2000, true},
    {'c', "turn, one turn bet, one river size", Kind::Turn, "Ts9d4h2c", kMidOop, kMidIp, 300, false},
    {'d', "flop rainbow, one bet per street", Kind::Flop, "Ts9d4h", kMidOop, kMidIp, 200, false},
    {'e', "flop rainbow, one bet per street, wide", Kind::Flop, "Ts9d4h", kWideOop, kWideIp, 200, false},
    {'f', "the trainer's flop question: trainer ranges, bets of 75 chips then 0.75 pot, 80 iterations",
     Kind::TrainerFlop, "Ts9d4h", kTrainerOop, kTrainerIp, 80, false},
};

Tree tree_for(const Spot& spot, const Board& b, bool grouping) {
    switch (spot.kind) {
        case Kind::River: {
            RiverTreeConfig c;
            c.bet_sizes = spot.id == 'a' ? std::vector<float>{1.0f} : std::vector<float>{0.33f, 0.75f, 1.5f};
            c.pot = 100;
            c.effective_stack = spot.id == 'a' ? 9750 : 400;
            return build_river_tree(c);
        }
        case Kind::Turn: {
            StreetTreeConfig c;
            c.turn_bets = {75};
            c.bet_sizes = {0.75f};
            c.pot = 100;
            c.effective_stack = 400;
            return build_turn_solver_tree(b, c, grouping);
        }
        case Kind::Flop: {
            FlopTreeConfig c;
            c.flop_bets = {66};
            c.turn_bets = {150};
            c.bet_sizes = {0.75f};
            c.pot = 100;
            c.effective_stack = 400;
            return build_flop_solver_tree(b, c, grouping);
        }
        case Kind::TrainerFlop: {
            FlopTreeConfig c;
            c.flop_bets = {75};
            c.turn_bets = {75};
            c.bet_sizes = {0.75f};
            c.pot = 100;
            c.effective_stack = 1000;
            return build_flop_solver_tree(b, c, grouping);
        }
    }
    return {};
}

// The bench builds against this engine and the previous one, whose solver has
// no table_width and no 16-bit tables.
template <class S>
int table_bits(const S& s) {
    if constexpr (requires { s.table_width; }) {
        switch (s.table_width) {
            case TableWidth::Wide: return 64;
            case TableWidth::Narrow: return 32;
            case TableWidth::Auto: return 0;
            default: return 16;
        }
    } else {
        return s.wide_tables ? 64 : 32;
    }
}

template <class E>
bool width_from_bits(int bits, E& out) {
    if (bits == 0) out = E::Auto;
    else if (bits == 64) out = E::Wide;
    else if (bits == 32) out = E::Narrow;
    else if constexpr (requires { E::Compact; }) {
        if (bits != 16) return false;
        out = E::Compact;
    } else {
        return false;
    }
    return true;
}

// One spot, once, in this process: its text, then
//   figures build_ms solve_ms iterations exploitability table_bits nodes
int run_spot(const Spot& spot, int bits) {
    using Clock = std::chrono::steady_clock;
    TableWidth width = TableWidth::Auto;
    if (!width_from_bits(bits, width)) {
        fmt::print("    no {}-bit tables in this engine\n", bits);
        return 2;
    }
    const Board b = *parse_board(spot.board);
    const RangeWeights oop = *parse_range(spot.oop), ip = *parse_range(spot.ip);
    const bool grouping = is_suit_symmetric(oop) && is_suit_symmetric(ip);
    const auto t0 = Clock::now();
    Tree tree = tree_for(spot, b, grouping);
    const std::size_t nodes = tree.nodes.size();
    Solver s = create_solver(std::move(tree), b, oop, ip, width);
    const auto t1 = Clock::now();
    double e = 0;
    if (spot.to_target) {
        // The river analysis' loop: batches of 100, stop at 0.01 chips.
        std::uint64_t done = 0;
        do {
            for (std::uint64_t k = 0; k < 100 && done < spot.iterations; ++k, ++done) cfr_iteration(s);
            e = exploitability(s);
        } while (!(e <= 0.01) && done < spot.iterations);
    } else {
        for (std::uint64_t k = 0; k < spot.iterations; ++k) cfr_iteration(s);
    }
    const auto t2 = Clock::now();
    if (!spot.to_target) e = exploitability(s);
    auto ms = [](auto a, auto z) { return std::chrono::duration<double, std::milli>(z - a).count(); };
    fmt::print("combos {} / {}, nodes {}, threads {}\n", s.oop_combos.size(), s.ip_combos.size(), nodes,
               pool_thread_count());
    fmt::print("figures {:.3f} {:.3f} {} {:.6f} {} {}\n", ms(t0, t1), ms(t1, t2), s.iteration, e, table_bits(s), nodes);
    std::fflush(stdout);
    return 0;
}

void show(const char* who, const bench::Measured& m) {
    if (!m.ok || m.figures.size() < 6) {
        fmt::print("    {}: FAILED {}\n", who, m.output);
        return;
    }
    const auto& f = m.figures;
    fmt::print("    {}: build {:7.1f} ms, solve {:8.1f} ms, {} iterations, exploitability {:.4f} chips, "
               "{}-bit tables, peak {:.1f} MB\n",
               who, f[0], f[1], f[2], f[3], f[4], m.peak_mb);
}

void summary(const std::vector<bench::Measured>& mine, const std::vector<bench::Measured>& theirs) {
    using bench::median_of;
    using bench::ratio_text;
    if (!mine.empty() && mine.front().ok) fmt::print("    {}", mine.front().output);
    const double b = median_of(mine, 0), s = median_of(mine, 1), p = median_of(mine, -1);
    if (theirs.empty()) {
        if (mine.size() > 1) fmt::print("    median: build {:.1f} ms, solve {:.1f} ms, peak {:.1f} MB\n", b, s, p);
        return;
    }
    const double ob = median_of(theirs, 0), os = median_of(theirs, 1), op = median_of(theirs, -1);
    fmt::print("    medians of {} runs each: build {:.1f} / {:.1f} ms ({}), solve {:.1f} / {:.1f} ms ({}), "
               "peak {:.1f} / {:.1f} MB ({})  [this build / previous engine (ratio)]\n",
               mine.size(), b, ob, ratio_text(b, ob), s, os, ratio_text(s, os), p, op, ratio_text(p, op));
    fmt::print("    median of the run-by-run ratios: build {:.2f}x, solve {:.2f}x, peak {:.2f}x\n",
               bench::median_pair_ratio(mine, theirs, 0), bench::median_pair_ratio(mine, theirs, 1),
               bench::median_pair_ratio(mine, theirs, -1));
}

}  // namespace

int main(int argc, char** argv) {
    const auto o = kestavo::bench::parse_options(argc, argv);
    int bits = 0;
    for (std::size_t i = 0; i + 1 < o.passed.size(); i += 2)
        if (o.passed[i] == "--width") bits = static_cast<int>(kestavo::parse_f64(o.passed[i + 1]).value_or(-1));
    if (!o.figures_of.empty()) {
        for (const auto& spot : kSpots)
            if (spot.id == o.figures_of[0]) return run_spot(spot, bits);
        return 1;
    }
    return kestavo::bench::compare_items(kSpots, o, show, summary);
}
