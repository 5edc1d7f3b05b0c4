// Solves fixed spots and prints wall time, iterations, exploitability and the
// peak memory of the process that solved each (every spot runs in a child
// process of its own, so peaks do not mix).
//
//   bench_solver            all spots
//   bench_solver b d        only those spots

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

struct Spot {
    char id;
    const char* title;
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

const Spot kSpots[] = {
    {'a', "river, default spot", "AhKsQd2c7h", "AA,KK,AKs", "QQ,JJ,TT", 2000, true},
    {'b', "river, wide ranges, sizes 0.33/0.75/1.5", "Ts9d4h2c7s", kWideOop, kWideIp, 2000, true},
    {'c', "turn, one turn bet, one river size", "Ts9d4h2c", kMidOop, kMidIp, 300, false},
    {'d', "flop rainbow, one bet per street", "Ts9d4h", kMidOop, kMidIp, 200, false},
    {'e', "flop rainbow, one bet per street, wide", "Ts9d4h", kWideOop, kWideIp, 200, false},
};

Tree tree_for(const Spot& spot, const Board& b, bool grouping) {
    if (b.count == 5) {
        RiverTreeConfig c;
        c.bet_sizes = spot.id == 'a' ? std::vector<float>{1.0f} : std::vector<float>{0.33f, 0.75f, 1.5f};
        c.pot = 100;
        c.effective_stack = spot.id == 'a' ? 9750 : 400;
        return build_river_tree(c);
    }
    if (b.count == 4) {
        StreetTreeConfig c;
        c.turn_bets = {75};
        c.bet_sizes = {0.75f};
        c.pot = 100;
        c.effective_stack = 400;
        return build_turn_solver_tree(b, c, grouping);
    }
    FlopTreeConfig c;
    c.flop_bets = {66};
    c.turn_bets = {150};
    c.bet_sizes = {0.75f};
    c.pot = 100;
    c.effective_stack = 400;
    return build_flop_solver_tree(b, c, grouping);
}

int run_spot(const Spot& spot) {
    using Clock = std::chrono::steady_clock;
    const Board b = *parse_board(spot.board);
    const RangeWeights oop = *parse_range(spot.oop), ip = *parse_range(spot.ip);
    const bool grouping = is_suit_symmetric(oop) && is_suit_symmetric(ip);
    const auto t0 = Clock::now();
    Tree tree = tree_for(spot, b, grouping);
    const std::size_t nodes = tree.nodes.size();
    Solver s = create_solver(std::move(tree), b, oop, ip);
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
    const auto t3 = Clock::now();
    auto ms = [](auto a, auto z) { return std::chrono::duration<double, std::milli>(z - a).count(); };
    fmt::print("({}) {}\n    combos {} / {}, nodes {}, tables {}-bit, threads {}\n"
               "    build {:.1f} ms, solve {:.1f} ms for {} iterations, exploitability {:.4f} chips "
               "({:.4f}% of the pot){}\n",
               spot.id, spot.title, s.oop_combos.size(), s.ip_combos.size(), nodes, s.table_width == TableWidth::Wide ? 64 : s.table_width == TableWidth::Narrow ? 32 : 16,
               pool_thread_count(), ms(t0, t1), ms(t1, t2), s.iteration, e, 100.0 * e / 100.0,
               spot.to_target ? "" : fmt::format(" (measured in {:.1f} ms)", ms(t2, t3)));
    std::fflush(stdout);
    return 0;
}

}  // namespace

int main(int argc, char** argv) { return kestavo::bench::run_each_isolated(kSpots, argc, argv, run_spot); }
