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

#include <QAbstractEventDispatcher>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <optional>
#include <vector>

namespace
{

using Clock = std::chrono::steady_clock;

std::vector<double> g_rounds;
std::vector<double> g_holds;

// The bar as the component makes it, timing each hand-over's rows; after each it asks whether
// the round is over, so that the round ends where the bar was filled, not after what the loop
// ran next (a repaint of the list).
class CTimedBar : public QM::DynHelp::CDynHelpSearchCtrl
{
public:
    void AddHelpSource(const std::shared_ptr<QM::DynHelp::IHelpLensHandler>& pProvider) override
    {
        const auto start = Clock::now();
        CDynHelpSearchCtrl::AddHelpSource(pProvider);
        const auto end = Clock::now();
        dLongest = std::max(dLongest, std::chrono::duration<double, std::milli>(end - start).count());
        if (fnAfter)
            fnAfter(end);
    }
    double dLongest = 0;
    std::function<void(Clock::time_point)> fnAfter;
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
        // The bar as the user has it in front: its boxes and list made, as its first paint makes them.
        bar.MakeChildren();
        QM::DynHelp::CHelpLensManager manager(&app);
        const auto& aAll = manager.GetProviders();
        // Filled: every provider searchable and in the bar, and the list told of every row.
        auto Filled = [&]
        {
            return bar.GetSources().size() == aAll.size() &&
                   std::all_of(aAll.begin(), aAll.end(), [&](const auto& p) { return manager.IsSearchable(p.get()); }) &&
                   bar.GetList().GetItemCount() == int(bar.GetEntries().size());
        };
        std::optional<Clock::time_point> filled;
        bar.fnAfter = [&](Clock::time_point at)
        {
            if (!filled && Filled())
                filled = at;
        };
        // The loop as the program runs it: asleep until a hand-over is posted, not polling (a
        // pass that finds nothing to do would sleep half a millisecond past it). The timer only
        // makes sure a missed wake-up cannot stall the round.
        QTimer watch;
        watch.start(20);
        const auto start = Clock::now();
        manager.Start(&app, &bar, nullptr);
        while (!filled)
        {
            QAbstractEventDispatcher::instance()->processEvents(QEventLoop::WaitForMoreEvents);
            if (!filled && Filled())
                filled = Clock::now();
        }
        const double dMs = std::chrono::duration<double, std::milli>(*filled - start).count();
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
