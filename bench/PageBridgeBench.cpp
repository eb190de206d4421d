// What the page bridge costs on a WordPress-sized page (bench/WordPressPage.h) in the real
// engine offscreen: rebuilding the page's body element by element (its elements, attributes and
// texts as queued commands, sent with one read), the engine's layout after it, and one flushed
// read of a single value. The round trips of each build are printed: a build is one round trip,
// the layout read a second.
//   build-release/bin/bench_pagebridge

#include "bench/BenchSupport.h"
#include "bench/WordPressPage.h"

#include "Web/PageBridge.h"
#include "Web/WebView.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{

using Clock = std::chrono::steady_clock;
using Web::CPageBridge;
using Web::SPageValue;

std::vector<double> g_build, g_queue, g_layout, g_read;
std::uint64_t g_nCommands = 0, g_nTrips = 0;
std::size_t g_nElements = 0;

class CView : public Web::CWebView
{
public:
    void OnLoadFinished(bool) override { ++nFinished; }
    int nFinished = 0;
};

CView* View()
{
    static CView* s_pView = []
    {
        auto* pView = new CView;
        pView->Create(nullptr, 0, Win::RECT{0, 0, 1200, 900}, Win::WS_POPUP | Win::WS_VISIBLE);
        const std::wstring sPath = Web::WriteUniqueTempFile(L"front-", L".html", QM::Bench::FrontPage(""));
        pView->Navigate(L"file://" + sPath, true);
        QElapsedTimer timer;
        timer.start();
        while (pView->nFinished == 0 && timer.elapsed() < 20000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return pView;
    }();
    return s_pView;
}

double Ms(Clock::time_point a, Clock::time_point b)
{
    return std::chrono::duration<double, std::milli>(b - a).count();
}

// Queues the node and its subtree under the parent; counts the elements.
void Queue(CPageBridge& bridge, const SPageValue& node, CPageBridge::Handle hParent, std::size_t& nElements)
{
    if (node[L"t"].AsInt() == 3)
    {
        bridge.Queue(L"append", {hParent, bridge.CreateTextNode(node[L"v"].AsString())});
        return;
    }
    const CPageBridge::Handle h = bridge.Create(node[L"n"].AsString());
    ++nElements;
    for (const SPageValue& attribute : node[L"a"].a)
        if (attribute.a.size() == 2)
            bridge.Queue(L"attr", {h, attribute.a[0].AsString(), attribute.a[1].AsString()});
    for (const SPageValue& child : node[L"c"].a)
        Queue(bridge, child, h, nElements);
    bridge.Queue(L"append", {hParent, h});
}

void BM_RebuildPage(benchmark::State& state)
{
    CPageBridge& bridge = View()->GetPageBridge();
    bridge.SetTimeout(20000);
    const SPageValue body = bridge.Read(L"tree", {bridge.Read(L"root", {std::wstring(L"body")}).AsInt()});
    for (auto _ : state)
    {
        bridge.Write(L"<!DOCTYPE html><html><head></head><body></body></html>");
        const CPageBridge::Handle hBody = bridge.Read(L"root", {std::wstring(L"body")}).AsInt();
        const std::uint64_t nTripsBefore = bridge.GetRoundTrips();
        const std::uint64_t nCommandsBefore = bridge.GetCommandsSent();
        std::size_t nElements = 0;
        const Clock::time_point start = Clock::now();
        for (const SPageValue& child : body[L"c"].a)
            Queue(bridge, child, hBody, nElements);
        const Clock::time_point queued = Clock::now();
        // A read that needs no layout: the batch applied.
        bridge.Read(L"echo", {1LL});
        const Clock::time_point built = Clock::now();
        g_queue.push_back(Ms(start, queued));
        bridge.Read(L"get", {hBody, std::wstring(L"offsetHeight")});
        const Clock::time_point laidOut = Clock::now();
        g_build.push_back(Ms(start, built));
        g_layout.push_back(Ms(built, laidOut));
        g_nTrips = bridge.GetRoundTrips() - nTripsBefore;
        g_nCommands = bridge.GetCommandsSent() - nCommandsBefore;
        g_nElements = nElements;
    }
}
BENCHMARK(BM_RebuildPage)->Iterations(15)->Unit(benchmark::kMillisecond);

void BM_FlushedRead(benchmark::State& state)
{
    CPageBridge& bridge = View()->GetPageBridge();
    const CPageBridge::Handle hBody = bridge.Read(L"root", {std::wstring(L"body")}).AsInt();
    for (auto _ : state)
    {
        const Clock::time_point start = Clock::now();
        bridge.Read(L"get", {hBody, std::wstring(L"className")});
        g_read.push_back(Ms(start, Clock::now()));
    }
}
BENCHMARK(BM_FlushedRead)->Iterations(300)->Unit(benchmark::kMicrosecond);

void Report()
{
    std::printf("page build: %zu elements, %llu queued commands, %llu round trips (the build's read and the layout read)\n",
                g_nElements, (unsigned long long)g_nCommands, (unsigned long long)g_nTrips);
    std::printf("build from one batch: median %.1f ms (of which queueing it, with the bridge's facts: %.1f ms); "
                "layout after it: median %.1f ms\n",
                QM::Bench::Percentile(g_build, 0.5), QM::Bench::Percentile(g_queue, 0.5),
                QM::Bench::Percentile(g_layout, 0.5));
    std::printf("one flushed read: median %.3f ms, 95th percentile %.3f ms\n", QM::Bench::Percentile(g_read, 0.5),
                QM::Bench::Percentile(g_read, 0.95));
}

} // namespace

int main(int argc, char** argv)
{
    setenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu --disable-dev-shm-usage", 0);
    if (::geteuid() == 0)
        setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 0);
    return QM::Bench::RunOffscreen(argc, argv, &Report);
}
