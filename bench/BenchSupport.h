#pragma once
// What the benchmarks share: percentiles of measured times, and a main that
// runs them with the offscreen toolkit and the layer's application object.

#include "Win/Gui/App.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace QM::Bench
{

inline double Percentile(std::vector<double> a, double p)
{
    std::sort(a.begin(), a.end());
    return a[std::min(a.size() - 1, static_cast<size_t>(p * static_cast<double>(a.size())))];
}

// fnAfter runs once the benchmarks are done, while the application still lives.
inline int RunOffscreen(int argc, char** argv, void (*fnAfter)() = nullptr)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    Win::CApp app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (fnAfter)
        fnAfter();
    return 0;
}

} // namespace QM::Bench
