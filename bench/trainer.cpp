// The training window's postflop solves: the trainer job on five fixed boards
// per street, with the time to build the tree and the solver, the iterations,
// and the peak memory of the process that ran each street; then how soon an
// abandoned flop job ends after its receiver is dropped.
//
//   bench_trainer            everything
//   bench_trainer f s        only those items

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include <fmt/format.h>

#include "isolated.h"

#include "app/strategy_matrices.h"
#include "app/training.h"
#include "core/channel.h"
#include "core/pool.h"
#include "engine/cfr.h"
#include "engine/suits.h"
#include "engine/tree.h"

namespace {

using namespace kestavo;
using Clock = std::chrono::steady_clock;

double ms_between(Clock::time_point a, Clock::time_point z) {
    return std::chrono::duration<double, std::milli>(z - a).count();
}

struct Item {
    char id;
    const char* title;
    std::uint8_t street;
    std::vector<const char*> boards;
};

// Keep the boards as they are so that figures can be compared over time.
const Item kItems[] = {
    {'f', "flop, 80 iterations", kStreetFlop, {"Ts9d4h", "AhKsQd", "7c7d2h", "Jh8h3h", "Kc6d5c"}},
    {'t', "turn, 250 iterations", kStreetTurn, {"Ts9d4h2c", "AhKsQd7s", "7c7d2h2s", "Jh8h3hQc", "Kc6d5c9h"}},
    {'r', "river, 400 iterations", kStreetRiver,
     {"Ts9d4h2c7s", "AhKsQd7s3c", "7c7d2h2sAd", "Jh8h3hQc4h", "Kc6d5c9hTd"}},
    {'s', "abandoned flop job: time from the receiver's drop to the job's end", kStreetFlop, {"Ts9d4h"}},
    {'p', "five flop questions skipped 600 ms apart: time until every job ended", kStreetFlop,
     {"Ts9d4h", "AhKsQd", "7c7d2h", "Jh8h3h", "Kc6d5c"}},
};

// The job's own steps, timed one by one (the same calls as run_trainer_job).
int run_street(const Item& item) {
    const auto& [oop, ip] = trainer_default_ranges();
    const bool grouping = is_suit_symmetric(oop) && is_suit_symmetric(ip);
    fmt::print("({}) {}, {} pool threads\n", item.id, item.title, pool_thread_count());
    double total_ms = 0;
    for (const char* text : item.boards) {
        const Board b = *parse_board(text);
        const auto t0 = Clock::now();
        auto [tree, iterations] = build_trainer_tree(b, item.street, grouping);
        const std::size_t nodes = tree.nodes.size();
        const auto t1 = Clock::now();
        Solver s = create_solver(std::move(tree), b, oop, ip);
        const auto t2 = Clock::now();
        for (std::uint64_t i = 0; i < iterations; ++i) cfr_iteration(s);
        const auto t3 = Clock::now();
        const ClassMap bets = class_strategy_map(s, oop, s.tree.root);
        const auto aa = bets.find(*parse_hand_class("AA"));
        const double one = ms_between(t0, t3);
        total_ms += one;
        fmt::print("    {:<10} nodes {:>7}, combos {}/{}, tree {:7.1f} ms, solver {:7.1f} ms, iterations {:8.1f} ms "
                   "({:6.2f} ms each), job {:8.1f} ms, AA bets {:.3f}\n",
                   text, nodes, s.oop_combos.size(), s.ip_combos.size(), ms_between(t0, t1), ms_between(t1, t2),
                   ms_between(t2, t3), ms_between(t2, t3) / static_cast<double>(iterations), one,
                   aa == bets.end() ? -1.0 : aa->second);
        std::fflush(stdout);
    }
    fmt::print("    mean job {:.1f} ms over {} boards\n", total_ms / static_cast<double>(item.boards.size()),
               item.boards.size());
    return 0;
}

// Launches the real job, drops its receiver after a delay, and times the end
// of its thread.
int run_stop(const Item& item) {
    const Board b = *parse_board(item.boards.front());
    fmt::print("({}) {}\n", item.id, item.title);
    for (const int delay_ms : {100, 400, 800, 1500, 2500}) {
        Clock::time_point dropped;
        {
            const Receiver<double> rx =
                launch_trainer_job(TrainerJobInput{b, kStreetFlop, *parse_hand_class("AKs")});
            std::this_thread::sleep_for(std::chrono::milliseconds(delay_ms));
            dropped = Clock::now();
        }
        if (!wait_for_job_threads(std::chrono::seconds(60))) return 1;
        fmt::print("    dropped after {:>5} ms: the job ended {:6.1f} ms later\n", delay_ms,
                   ms_between(dropped, Clock::now()));
        std::fflush(stdout);
    }
    return 0;
}

// "Question suivante" clicked again and again on flop questions: each new
// question drops the previous one's job.
int run_skips(const Item& item) {
    fmt::print("({}) {}\n", item.id, item.title);
    const auto start = Clock::now();
    {
        std::optional<Receiver<double>> current;
        for (const char* text : item.boards) {
            current.reset();
            current.emplace(launch_trainer_job(TrainerJobInput{*parse_board(text), kStreetFlop, *parse_hand_class("AKs")}));
            std::this_thread::sleep_for(std::chrono::milliseconds(600));
        }
    }
    const auto dropped = Clock::now();
    if (!wait_for_job_threads(std::chrono::seconds(120))) return 1;
    fmt::print("    all dropped {:.0f} ms after the first start; every job ended {:.1f} ms later\n",
               ms_between(start, dropped), ms_between(dropped, Clock::now()));
    std::fflush(stdout);
    return 0;
}

int run_item(const Item& item) {
    if (item.id == 's') return run_stop(item);
    if (item.id == 'p') return run_skips(item);
    return run_street(item);
}

}  // namespace

int main(int argc, char** argv) { return kestavo::bench::run_each_isolated(kItems, argc, argv, run_item); }
