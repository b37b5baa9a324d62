// The main of the benchmarks that drive Qt windows.
#pragma once

#include <QApplication>
#include <benchmark/benchmark.h>
#include <stdlib.h>

namespace bench {

// Runs the benchmarks offscreen under a QApplication, with `global` pointing at a fresh Setting.
template <class Setting> int RunOffscreenWith(int argc, char** argv, Setting*& global) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    Setting setting;
    global = &setting;
    benchmark::RunSpecifiedBenchmarks();
    global = nullptr;
    benchmark::Shutdown();
    return 0;
}

} // namespace bench
