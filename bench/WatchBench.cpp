// The "Watch" window at a stop whose frame holds an array of 100,000 elements (read by the real
// stop-report reader) that one watch follows: the first stop shown into a window with the watch
// added, then the next stop with one element changed, with the watch closed and open. Each at
// most 500 ms: the stop merged into the window's copy of the variables and the watch evaluated.
//
//   build/bin/bench_watch [--benchmark_repetitions=5]
#include "bench/VariableWindowBench.h"

#include "Stepper/Components/Watch/WatchCtrl.h"

using namespace QM::Stepper;
using Fixture = QM::Bench::SFixture<CWatchCtrl>;

namespace
{

Fixture* g_pFixture = nullptr;
Fixture& TheFixture()
{
    if (!g_pFixture)
        g_pFixture = new Fixture([](CWatchCtrl& watch) { watch.AddWatch(L"rows"); });
    return *g_pFixture;
}

void OpenWatch(CWatchCtrl& watch)
{
    watch.GetTreeCtrl().Expand(watch.GetWatchList()->begin(), 2);
}

void BM_FirstStop(benchmark::State& state)
{
    QM::Bench::FirstStop(state, TheFixture());
}
BENCHMARK(BM_FirstStop)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_NextStopWatchClosed(benchmark::State& state)
{
    QM::Bench::NextStop<CWatchCtrl>(state, TheFixture(), {});
}
BENCHMARK(BM_NextStopWatchClosed)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_NextStopWatchOpen(benchmark::State& state)
{
    QM::Bench::NextStop<CWatchCtrl>(state, TheFixture(), OpenWatch);
}
BENCHMARK(BM_NextStopWatchOpen)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char** argv)
{
    return QM::Bench::RunOffscreen(argc, argv, [] {
        delete g_pFixture;
        g_pFixture = nullptr;
    });
}
