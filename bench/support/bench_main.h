// The registration and main the benchmarks share.
#pragma once

#include <benchmark/benchmark.h>

namespace bench {

// Once on SQLite (postgres:0) and once on PostgreSQL (postgres:1), three timed runs each.
inline void OnBothDatabases(benchmark::internal::Benchmark* b) {
    b->Arg(0)->Arg(1)->ArgName("postgres")->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
}

// Runs the benchmarks between `before` and `after`.
template <class Before, class After> int RunBetween(int argc, char** argv, Before before, After after) {
    benchmark::Initialize(&argc, argv);
    before();
    benchmark::RunSpecifiedBenchmarks();
    after();
    benchmark::Shutdown();
    return 0;
}

} // namespace bench
