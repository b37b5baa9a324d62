// The main of the console benchmarks that fill memory side by side: the heap grows as the
// console's does.
#include <benchmark/benchmark.h>

#include "platform/thread.h"

int main(int argc, char** argv) {
    platform::growHeapsInLargeSteps();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
