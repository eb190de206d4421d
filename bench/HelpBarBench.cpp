// From the main frame's loaded signal to every help provider searchable and the "Index" bar
// filled: the running host's help manager starts its loader with a real index bar (what the
// component does when the frame has loaded), and the round ends once the eight built-in
// providers have been handed over and their rows added. Also the longest the user-interface
// thread is held while one provider's rows are added (target under 30 ms). bench/helpindex.sh
// runs it beside xmllint over the same files.
//   build/bin/bench_helpbar

#include "Quillmere/TextDocument/tests/DocHost.h"

#include "HelpLens/Components/DynHelpSearchCtrl.h"
#include "HelpLens/Components/HelpLensManager.h"
#include "Quillmere/App/QuillmereApp.h"

#include "bench/BenchSupport.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace
{

using Clock = std::chrono::steady_clock;

std::vector<double> g_rounds;
std::vector<double> g_holds;

// The bar as the component makes it, timing each hand-over's rows.
class CTimedBar : public QM::DynHelp::CDynHelpSearchCtrl
{
public:
    void AddHelpSource(const std::shared_ptr<QM::DynHelp::IHelpLensHandler>& pProvider) override
    {
        const auto start = Clock::now();
        CDynHelpSearchCtrl::AddHelpSource(pProvider);
        dLongest = std::max(dLongest, std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    double dLongest = 0;
};

void BM_FrameLoadedToIndexBarFilled(benchmark::State& state)
{
    CQuillmereApp& app = DocTest::Host();
    for (auto _ : state)
    {
        Win::CWnd frame;
        frame.Create(nullptr, 0, Win::RECT{0, 0, 300, 700}, Win::WS_POPUP | Win::WS_VISIBLE);
        CTimedBar bar;
        bar.Create(&frame);
        bar.Move(0, 0, 300, 700);
        QM::DynHelp::CHelpLensManager manager(&app);
        const auto& aAll = manager.GetProviders();
        const auto start = Clock::now();
        manager.Start(&app, &bar, nullptr);
        while (bar.GetSources().size() < aAll.size() ||
               !std::all_of(aAll.begin(), aAll.end(), [&](const auto& p) { return manager.IsSearchable(p.get()); }))
            DocTest::Pump(0);
        const double dMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        state.SetIterationTime(dMs / 1000.0);
        g_rounds.push_back(dMs);
        g_holds.push_back(bar.dLongest);
        state.counters["rows"] = double(bar.GetEntries().size());
        while (manager.IsLoading())
            DocTest::Pump(1);
    }
}
BENCHMARK(BM_FrameLoadedToIndexBarFilled)->Iterations(9)->UseManualTime()->Unit(benchmark::kMillisecond);

void Report()
{
    if (!g_rounds.empty())
        std::printf("frame loaded to all providers searchable and the index bar filled: median %.1f ms of %zu; "
                    "longest hold adding one provider's rows: median %.2f ms, worst %.2f ms (target under 30)\n",
                    QM::Bench::Median(g_rounds), g_rounds.size(), QM::Bench::Median(g_holds),
                    *std::max_element(g_holds.begin(), g_holds.end()));
    DocTest::StopHost();
}

} // namespace

int main(int argc, char** argv)
{
    return QM::Bench::RunOffscreen(argc, argv, &Report);
}
