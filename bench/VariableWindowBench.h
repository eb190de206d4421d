#pragma once
// What the benchmarks of the debugger's variable windows (Locals and Watch) share: a stop whose
// frame holds an array of 100,000 elements, read by the real stop-report reader, a window of
// either kind over it in an offscreen frame, and the figures they print.

#include "bench/BenchSupport.h"

#include "Stepper/Components/VarsParser/VariablesSaxParser.h"
#include "Stepper/Components/VarsParser/tests/ReportBuilder.h"

#include "Win/CodePage.h"
#include "Win/Gui/Wnd.h"

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <string>

namespace QM::Bench
{

using namespace QM::Stepper;

constexpr int kElements = 100000;

inline SStopReport ReadStop(CVariablesSaxParser& reader, int nChanged)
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

// TWindow: the window class, made with the reader; fnReady prepares a fresh one.
template <class TWindow> struct SFixture
{
    CVariablesSaxParser reader;
    SStopReport first = ReadStop(reader, -1);
    SStopReport second = ReadStop(reader, 54321);
    Win::CWnd frame;
    std::unique_ptr<TWindow> pWindow;
    std::function<void(TWindow&)> fnReady;

    ~SFixture()
    {
        pWindow.reset();
        frame.DestroyWindow();
    }

    explicit SFixture(std::function<void(TWindow&)> fnWindowReady = {}) : fnReady(std::move(fnWindowReady))
    {
        frame.Create(nullptr, 0, Win::RECT{0, 0, 900, 300}, Win::WS_POPUP | Win::WS_VISIBLE);
        Fresh();
    }
    void Fresh()
    {
        pWindow = std::make_unique<TWindow>(&reader);
        pWindow->Create(&frame);
        pWindow->Move(0, 0, 900, 300);
        if (fnReady)
            fnReady(*pWindow);
    }
    const CVariableTree& Vars(const SStopReport& r) const { return r.m_aFrames[0].m_variables; }
};

inline void Report(benchmark::State& state, std::vector<double>& aMs)
{
    state.counters["max_ms"] = *std::max_element(aMs.begin(), aMs.end());
    state.counters["median_ms"] = QM::Bench::Percentile(aMs, 0.5);
}

inline double Ms(std::chrono::steady_clock::time_point t0)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

// The first stop shown into a fresh window, timed.
template <class TWindow> void FirstStop(benchmark::State& state, SFixture<TWindow>& f)
{
    std::vector<double> aMs;
    for (auto _ : state)
    {
        state.PauseTiming();
        f.Fresh();
        state.ResumeTiming();
        const auto t0 = std::chrono::steady_clock::now();
        f.pWindow->ShowVariables(&f.Vars(f.first));
        aMs.push_back(Ms(t0));
    }
    Report(state, aMs);
}

// The next stop, one element changed, merged into a window that shows the first; fnOpen, when
// given, opens the array's row before the timing starts.
template <class TWindow>
void NextStop(benchmark::State& state, SFixture<TWindow>& f, const std::function<void(TWindow&)>& fnOpen)
{
    std::vector<double> aMs;
    for (auto _ : state)
    {
        state.PauseTiming();
        f.Fresh();
        f.pWindow->ShowVariables(&f.Vars(f.first));
        if (fnOpen)
        {
            fnOpen(*f.pWindow);
            f.pWindow->GetTreeCtrl().Redraw();
        }
        state.ResumeTiming();
        const auto t0 = std::chrono::steady_clock::now();
        f.pWindow->ShowVariables(&f.Vars(f.second));
        aMs.push_back(Ms(t0));
    }
    Report(state, aMs);
}

} // namespace QM::Bench
