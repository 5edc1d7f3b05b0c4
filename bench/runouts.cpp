// Turn rapide and Flop rapide solves of fixed spots, with and without an
// exploit profile: prints the wall time of each solve, the iterations run and
// both EVs.
//
//   bench_runouts            all spots
//   bench_runouts a c        only those spots
#include <chrono>
#include <cstdio>
#include <string>

#include <fmt/format.h>

#include "core/pool.h"
#include "engine/runouts.h"

namespace {

using namespace kestavo;

// The ranges of the solver benchmark (about 200 live combos a side): keep
// them as they are so that figures can be compared over time.
const char* kMidOop = "55+,A2s+,K9s+,QTs+,JTs,T9s,98s,87s,A9o+,KTo+,QJo";
const char* kMidIp = "22+,A7s+,K9s+,Q9s+,J9s+,T8s+,97s+,86s+,76s,65s,ATo+,KJo+";

struct Spot {
    char id;
    const char* title;
    const char* board;
    bool exploit;
};

const Spot kSpots[] = {
    {'a', "Turn rapide, rainbow turn, one river size, limits 0.05 / 500 / 100", "Ts9d4h2c", false},
    {'b', "Flop rapide, rainbow flop, one river size, limits 0.1 / 200 / 50", "Ts9d4h", false},
    {'c', "(a) with IP overfold 0.2 and OOP donk bet 0.1", "Ts9d4h2c", true},
    {'d', "(b) with IP overfold 0.2 and OOP donk bet 0.1", "Ts9d4h", true},
};

RiverTreeConfig config_for(const Board& b) {
    RiverTreeConfig c;
    c.bet_sizes = {0.75f};
    c.pot = 100;
    c.effective_stack = 400;
    const bool turn = b.count == 4;
    c.target_exploitability = turn ? 0.05 : 0.1;
    c.max_iterations = turn ? 500 : 200;
    c.check_every = turn ? 100 : 50;
    return c;
}

void run_spot(const Spot& spot) {
    using Clock = std::chrono::steady_clock;
    const Board b = *parse_board(spot.board);
    const RangeWeights oop = *parse_range(kMidOop), ip = *parse_range(kMidIp);
    const RiverTreeConfig config = config_for(b);
    ExploitProfile profile;
    profile.ip_overfold = 0.2;
    profile.oop_donkbet = 0.1;
    const auto t0 = Clock::now();
    std::uint64_t iterations = 0;
    double ev_oop = 0, ev_ip = 0;
    std::size_t runouts = 0;
    if (b.count == 4) {
        auto r = spot.exploit ? solve_turn_rivers_exploit(b, oop, ip, config, profile)
                              : solve_turn_rivers(b, oop, ip, config);
        if (!r) {
            fmt::print("({}) {}\n", spot.id, error_text(r.error()));
            return;
        }
        iterations = r->iterations;
        ev_oop = r->ev_oop;
        ev_ip = r->ev_ip;
        runouts = r->runouts.size();
    } else {
        auto r = spot.exploit ? solve_flop_exploit(b, oop, ip, config, profile) : solve_flop(b, oop, ip, config);
        if (!r) {
            fmt::print("({}) {}\n", spot.id, error_text(r.error()));
            return;
        }
        iterations = r->iterations;
        ev_oop = r->ev_oop;
        ev_ip = r->ev_ip;
        runouts = r->runouts.size();
    }
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
    fmt::print("({}) {}\n    board {}, threads {}: {:.1f} ms, {} runouts, {} iterations, EV OOP {:.3f}, EV IP {:.3f}\n",
               spot.id, spot.title, spot.board, pool_thread_count(), ms, runouts, iterations, ev_oop, ev_ip);
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    std::string wanted;
    for (int i = 1; i < argc; ++i) wanted += argv[i];
    // Start the pool's workers before timing anything.
    parallel_for(pool_thread_count() * 4, [](std::size_t) {});
    for (const Spot& spot : kSpots) {
        if (!wanted.empty() && wanted.find(spot.id) == std::string::npos) continue;
        run_spot(spot);
    }
    return 0;
}
