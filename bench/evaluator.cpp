// The seven-card evaluator on random river boards and hole cards, one core.
// items_per_second is the number of evaluations per second.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <vector>

#include "core/rng.h"
#include "engine/board.h"
#include "engine/evaluator.h"
#include "engine/range.h"

namespace {

using namespace kestavo;

// One seven-card deal: five board cards and the two hole cards evaluated with them.
struct Deal {
    Board board;
    Card first;
    Card second;
};

// Distinct seven-card deals, drawn once so that the timing holds only evaluations.
std::vector<Deal> random_deals(std::size_t n) {
    // A fixed seed, so every run times the same deals.
    auto rng = Rng::from_seed(0x5EED);
    auto deck = full_deck();
    std::vector<Deal> deals(n);
    for (auto& d : deals) {
        // A partial Fisher–Yates shuffle: each step swaps a random card from positions k..51 into
        // position k, so the first seven cards are distinct. The deck carries over from the
        // previous deal.
        for (std::size_t k = 0; k < 7; ++k) {
            const auto j = k + static_cast<std::size_t>(rng.below(52 - k));
            std::swap(deck[k], deck[j]);
        }
        d.board = *make_board(std::span<const Card>(deck.data(), 5));
        d.first = deck[5];
        d.second = deck[6];
    }
    return deals;
}

void BM_EvaluateRandomSeven(benchmark::State& state) {
    // 1 << 16 = 65536 deals, a power of two, so the mask below wraps the index. With any other
    // count the wrap would skip deals or read past the end.
    const auto deals = random_deals(1 << 16);
    std::size_t i = 0;
    for (auto _ : state) {
        const Deal& d = deals[i];
        benchmark::DoNotOptimize(evaluate(d.board, d.first, d.second));
        // For example, (65535 + 1) & 65535 = 0.
        i = (i + 1) & (deals.size() - 1);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}
BENCHMARK(BM_EvaluateRandomSeven);

void BM_CollectEquityCombos(benchmark::State& state) {
    const Board board = *parse_board("AhKd7c4s2h");
    RangeWeights all{};
    all.fill(1.0f);
    for (auto _ : state) benchmark::DoNotOptimize(collect_equity_combos(board, all, board_mask(board)));
}
BENCHMARK(BM_CollectEquityCombos);

void BM_ParseRange(benchmark::State& state) {
    // The text has spaces after the commas and a weighted combo, AhKh:0.5.
    for (auto _ : state) benchmark::DoNotOptimize(parse_range("22+, A2s+, K9s+, QTs+, JTs, ATo+, KJo+, AhKh:0.5"));
}
BENCHMARK(BM_ParseRange);

}  // namespace

BENCHMARK_MAIN();
