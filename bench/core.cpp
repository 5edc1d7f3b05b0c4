// Core helpers on hot paths: the generator (Monte Carlo equity) and the float
// reader (range weights).
#include <benchmark/benchmark.h>

#include "core/number.h"
#include "core/rng.h"

namespace {

void BM_RngNextU64(benchmark::State& state) {
    auto rng = kestavo::Rng::from_seed(1);
    for (auto _ : state) benchmark::DoNotOptimize(rng.next_u64());
}
BENCHMARK(BM_RngNextU64);

void BM_RngBelow52(benchmark::State& state) {
    auto rng = kestavo::Rng::from_seed(1);
    for (auto _ : state) benchmark::DoNotOptimize(rng.below(52));
}
BENCHMARK(BM_RngBelow52);

void BM_ParseF32(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(kestavo::parse_f32("0.75"));
}
BENCHMARK(BM_ParseF32);

void BM_FormatFloatDebug(benchmark::State& state) {
    double x = 0.1;
    for (auto _ : state) benchmark::DoNotOptimize(kestavo::format_float_debug(x));
}
BENCHMARK(BM_FormatFloatDebug);

}  // namespace

BENCHMARK_MAIN();
