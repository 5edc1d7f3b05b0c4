// Tree building: time and node counts of flop trees (one flop bet, one turn
// bet, one river size) on rainbow, two-tone and monotone flops.
#include <benchmark/benchmark.h>

#include "engine/tree.h"

namespace {

using namespace kestavo;

void BM_FlopTree(benchmark::State& state, const char* flop, bool grouping) {
    FlopTreeConfig cfg;
    cfg.flop_bets = {50};
    cfg.turn_bets = {100};
    cfg.bet_sizes = {1.0f};
    cfg.pot = 100;
    cfg.effective_stack = 1000;
    const Board board = *parse_board(flop);
    std::size_t nodes = 0, decisions = 0;
    for (auto _ : state) {
        const Tree t = build_flop_solver_tree(board, cfg, grouping);
        nodes = t.nodes.size();
        benchmark::DoNotOptimize(t.root);
        decisions = 0;
        for (const auto& n : t.nodes) decisions += std::holds_alternative<DecisionNode>(n.kind);
    }
    state.counters["nodes"] = static_cast<double>(nodes);
    state.counters["decisions"] = static_cast<double>(decisions);
}
BENCHMARK_CAPTURE(BM_FlopTree, rainbow_AhKsQd, "AhKsQd", true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FlopTree, two_tone_AhKhQd, "AhKhQd", true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FlopTree, monotone_AhKhQh, "AhKhQh", true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FlopTree, monotone_ungrouped, "AhKhQh", false)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
