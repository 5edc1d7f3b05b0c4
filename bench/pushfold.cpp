// Multi-way push/fold: wall time of one full solve (six players, the pusher
// against five callers) on the whole task pool and on one thread, one all-in
// showdown, and the ICM it calls for every outcome.
#include <benchmark/benchmark.h>

#include <vector>

#include "core/pool.h"
#include "engine/icm.h"
#include "engine/pushfold.h"

namespace {

using namespace kestavo;

// Player 0 pushes and players 1 to 5 are the callers. Three places are paid.
const std::vector<double> kStacks = {3200, 4100, 2600, 5200, 1800, 3100};
const std::vector<double> kPayouts = {50, 30, 20};
const std::vector<std::size_t> kCallers = {1, 2, 3, 4, 5};

// state.range(0) is the thread limit applied for the solve. The iterations counter is overwritten
// on each loop, so it shows the last solve's count.
void BM_SolveSixPlayersFiveCallers(benchmark::State& state) {
    const auto threads = static_cast<std::size_t>(state.range(0));
    for (auto _ : state) {
        auto r = with_thread_limit(threads, [] { return solve_pushfold_multiway(kStacks, 0, kCallers, 450, kPayouts); });
        benchmark::DoNotOptimize(r);
        state.counters["iterations"] = static_cast<double>(r.iterations);
    }
}
// Two runs: the whole pool, then one thread. The work spreads over several threads, so real time
// rather than the main thread's processor time is measured. Each run is one single solve.
BENCHMARK(BM_SolveSixPlayersFiveCallers)
    ->Arg(static_cast<int>(pool_thread_count()))
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

// One amount per opponent range, in the same order. The ranges and the hero are built once,
// outside the timing.
void BM_AllinThreeCallers(benchmark::State& state) {
    const std::vector<RangeWeights> opp = {*parse_range("22+,A2s+,K9s+,QTs+,A9o+,KTo+"), *parse_range("55+,A8s+,ATo+"),
                                           *parse_range("TT+,AQs+,AKo")};
    const std::vector<double> amounts = {2600, 3200, 1800};
    const Hand hero = *parse_hand("KhQh");
    for (auto _ : state) benchmark::DoNotOptimize(pushfold_allin_equity(hero, opp, 3200, amounts, 450));
}
BENCHMARK(BM_AllinThreeCallers)->Unit(benchmark::kMicrosecond);

// ICM of the six stacks above with three places paid.
void BM_IcmSixPlayers(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(icm_equities(kStacks, kPayouts));
}
BENCHMARK(BM_IcmSixPlayers)->Unit(benchmark::kMicrosecond);

void BM_Icm32PlayersThreePaid(benchmark::State& state) {
    std::vector<double> stacks(32);
    // Stacks rise by 137 from 1000 up to 1000 + 137 × 31 = 5247.
    for (std::size_t i = 0; i < stacks.size(); ++i) stacks[i] = 1000.0 + 137.0 * static_cast<double>(i);
    for (auto _ : state) benchmark::DoNotOptimize(icm_equities(stacks, kPayouts));
}
BENCHMARK(BM_Icm32PlayersThreePaid)->Unit(benchmark::kMicrosecond);

void BM_Icm16PlayersAllPaid(benchmark::State& state) {
    std::vector<double> stacks(16), payouts(16);
    for (std::size_t i = 0; i < 16; ++i) {
        stacks[i] = 1000.0 + 137.0 * static_cast<double>(i);
        // Every place is paid, from 100 down to 100 − 6 × 15 = 10.
        payouts[i] = 100.0 - 6.0 * static_cast<double>(i);
    }
    for (auto _ : state) benchmark::DoNotOptimize(icm_equities(stacks, payouts));
}
BENCHMARK(BM_Icm16PlayersAllPaid)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
