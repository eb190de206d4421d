// The "Locals" window at a stop whose frame holds an array of 100,000 elements (read by the
// real stop-report reader): shown into an empty window, then the next stop with one element
// changed merged into it, with the array closed and with it open. Each at most 200 ms.
//
//   build/bin/bench_locals [--benchmark_repetitions=5]
#include "bench/VariableWindowBench.h"

#include "Stepper/Components/Locals/LocalsTreeCtrl.h"

using namespace QM::Stepper;
using Fixture = QM::Bench::SFixture<CLocalsTreeCtrl>;

namespace
{

// Made on first use and freed while the application still lives.
Fixture* g_pFixture = nullptr;
Fixture& TheFixture()
{
    if (!g_pFixture)
        g_pFixture = new Fixture;
    return *g_pFixture;
}

void OpenRows(CLocalsTreeCtrl& locals)
{
    for (auto it = locals.GetShownVariables().begin(); it.node; it = tree<CPhpVariable>::next_sibling(it))
        if (it->m_sName == L"rows")
            locals.GetTreeCtrl().Expand(it, 2);
}

void BM_FirstStop(benchmark::State& state)
{
    QM::Bench::FirstStop(state, TheFixture());
}
BENCHMARK(BM_FirstStop)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_NextStopArrayClosed(benchmark::State& state)
{
    QM::Bench::NextStop<CLocalsTreeCtrl>(state, TheFixture(), {});
}
BENCHMARK(BM_NextStopArrayClosed)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_NextStopArrayOpen(benchmark::State& state)
{
    QM::Bench::NextStop<CLocalsTreeCtrl>(state, TheFixture(), OpenRows);
}
BENCHMARK(BM_NextStopArrayOpen)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char** argv)
{
    return QM::Bench::RunOffscreen(argc, argv, [] {
        delete g_pFixture;
        g_pFixture = nullptr;
    });
}
