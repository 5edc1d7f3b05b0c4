// Equity: Monte Carlo trials per second (preflop, one opponent range, one
// core) and exact river equity of one combo against a full range.
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/equity.h"

namespace {

using namespace kestavo;

// Preflop, since the board is empty. The seed is raised after each call, so every call samples a
// new set of trials. Both the items processed and the trials/s rate count 100000 trials per call.
void BM_MonteCarloPreflopOneOpponent(benchmark::State& state) {
    const std::vector<RangeWeights> opp = {*parse_range("22+,A2s+,K9s+,QTs+,JTs,A9o+,KTo+,QJo")};
    const Hand hero = *parse_hand("AhKh");
    const std::uint64_t samples = 100000;
    std::uint64_t seed = 1;
    for (auto _ : state) benchmark::DoNotOptimize(monte_carlo_equity({}, hero, opp, samples, seed++));
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * samples));
    state.counters["trials/s"] = benchmark::Counter(static_cast<double>(state.iterations() * samples),
                                                    benchmark::Counter::kIsRate);
}
BENCHMARK(BM_MonteCarloPreflopOneOpponent)->Unit(benchmark::kMillisecond);

// All three opponents hold the same range. The seed is fixed, so every call repeats the same
// sampling. trials/s counts trials, not trials times opponents.
void BM_MonteCarloPreflopThreeOpponents(benchmark::State& state) {
    const RangeWeights r = *parse_range("22+,A2s+,K9s+,QTs+,JTs,A9o+,KTo+,QJo");
    const std::vector<RangeWeights> opp = {r, r, r};
    const Hand hero = *parse_hand("AhKh");
    const std::uint64_t samples = 100000;
    for (auto _ : state) benchmark::DoNotOptimize(monte_carlo_equity({}, hero, opp, samples, 0xC0FFEE));
    state.counters["trials/s"] = benchmark::Counter(static_cast<double>(state.iterations() * samples),
                                                    benchmark::Counter::kIsRate);
}
BENCHMARK(BM_MonteCarloPreflopThreeOpponents)->Unit(benchmark::kMillisecond);

// Against a range in which every combo weight is 1.0. The board, the hero and the range are built
// once, outside the timed loop.
void BM_RiverEquityFullRange(benchmark::State& state) {
    const Board board = *parse_board("AhKsQd2c7h");
    const Hand hero = *parse_hand("JcTc");
    RangeWeights all;
    all.fill(1.0f);
    for (auto _ : state) benchmark::DoNotOptimize(river_equity(board, hero, all));
}
BENCHMARK(BM_RiverEquityFullRange)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
