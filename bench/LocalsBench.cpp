// The "Locals" window at a stop whose frame holds an array of 100,000 elements (read by the
// real stop-report reader): shown into an empty window, then the next stop with one element
// changed merged into it, with the array closed and with it open. Each at most 200 ms.
//
//   build/bin/bench_locals [--benchmark_repetitions=5]
#include "bench/BenchSupport.h"

#include "Stepper/Components/Locals/LocalsTreeCtrl.h"
#include "Stepper/Components/VarsParser/VariablesSaxParser.h"
#include "Stepper/Components/VarsParser/tests/ReportBuilder.h"

#include "Win/CodePage.h"

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>

using namespace QM::Stepper;

namespace
{

constexpr int kElements = 100000;

SStopReport ReadStop(CVariablesSaxParser& reader, int nChanged)
{
    using StepperTest::SVar;
    std::vector<SVar> aElements;
    aElements.reserve(kElements);
    for (int i = 0; i < kElements; ++i)
        aElements.push_back(SVar{"[" + std::to_string(i) + "]", "STRING",
                                 i == nChanged ? "changed" : "element " + std::to_string(i), std::to_string(i + 10)});
    std::vector<SVar> aVars{SVar{"rows", "ARRAY", "array(100000)", "1", std::move(aElements)},
                            SVar{"count", "LONG", "100000", "2"}, SVar{"title", "STRING", "Report", "3"}};
    SStopReport report;
    reader.ParseStopReport(Win::FromUtf8(StepperTest::ReportText("/var/www/site/report.php", 40,
                                                                  {{"MAIN", "/var/www/site/report.php", 40, true, aVars}})),
                           report);
    reader.ParseFrameVariables(0, report);
    return report;
}

struct SFixture
{
    CVariablesSaxParser reader;
    SStopReport first = ReadStop(reader, -1);
    SStopReport second = ReadStop(reader, 54321);
    Win::CWnd frame;
    std::unique_ptr<CLocalsTreeCtrl> pLocals;

    ~SFixture()
    {
        pLocals.reset();
        frame.DestroyWindow();
    }

    SFixture()
    {
        frame.Create(nullptr, 0, Win::RECT{0, 0, 900, 300}, Win::WS_POPUP | Win::WS_VISIBLE);
        Fresh();
    }
    void Fresh()
    {
        pLocals = std::make_unique<CLocalsTreeCtrl>(&reader);
        pLocals->Create(&frame);
        pLocals->Move(0, 0, 900, 300);
    }
    const CVariableTree& Vars(const SStopReport& r) const { return r.m_aFrames[0].m_variables; }
};

// Made on first use and freed while the application still lives.
SFixture* g_pFixture = nullptr;
SFixture& Fixture()
{
    if (!g_pFixture)
        g_pFixture = new SFixture;
    return *g_pFixture;
}

void Report(benchmark::State& state, std::vector<double>& aMs)
{
    state.counters["max_ms"] = *std::max_element(aMs.begin(), aMs.end());
    state.counters["median_ms"] = QM::Bench::Percentile(aMs, 0.5);
}

double Ms(std::chrono::steady_clock::time_point t0)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

void BM_FirstStop(benchmark::State& state)
{
    SFixture& f = Fixture();
    std::vector<double> aMs;
    for (auto _ : state)
    {
        state.PauseTiming();
        f.Fresh();
        state.ResumeTiming();
        const auto t0 = std::chrono::steady_clock::now();
        f.pLocals->ShowVariables(&f.Vars(f.first));
        aMs.push_back(Ms(t0));
    }
    Report(state, aMs);
}
BENCHMARK(BM_FirstStop)->Unit(benchmark::kMillisecond)->Iterations(5);

void NextStop(benchmark::State& state, bool bOpen)
{
    SFixture& f = Fixture();
    std::vector<double> aMs;
    for (auto _ : state)
    {
        state.PauseTiming();
        f.Fresh();
        f.pLocals->ShowVariables(&f.Vars(f.first));
        if (bOpen)
        {
            CVariableTreeCtrl& ctrl = f.pLocals->GetTreeCtrl();
            for (auto it = f.pLocals->GetShownVariables().begin(); it.node; it = tree<CPhpVariable>::next_sibling(it))
                if (it->m_sName == L"rows")
                    ctrl.Expand(it, 2);
            f.pLocals->GetTreeCtrl().Redraw();
        }
        state.ResumeTiming();
        const auto t0 = std::chrono::steady_clock::now();
        f.pLocals->ShowVariables(&f.Vars(f.second));
        aMs.push_back(Ms(t0));
    }
    Report(state, aMs);
}

void BM_NextStopArrayClosed(benchmark::State& state)
{
    NextStop(state, false);
}
BENCHMARK(BM_NextStopArrayClosed)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_NextStopArrayOpen(benchmark::State& state)
{
    NextStop(state, true);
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
