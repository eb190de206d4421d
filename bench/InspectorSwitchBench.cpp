// What switching to the inspector costs, through the inspector every page's frame has, on the
// WordPress-sized page of the preview's benchmark, in the running host with the real engine
// offscreen:
// - the first switch to the inspector (the engine started for the inspector's browser, the page
//   built, the panes filled) until the page has laid out, against the preview's first switch to
//   the same page (the engine started too) until its page has laid out. Each first switch runs
//   in a process of its own (this program started again), the two kinds taking turns, once the
//   program's start-up work is done (QM_INSPECTOR_SWITCH_AT_ONCE=1: 20 ms after the page
//   opened, as earlier figures were taken); target: at most 1.5 s and at most 1.3 times the
//   preview's (QM_INSPECTOR_SWITCH_PAIRS=N: N pairs instead of 5; each pair's ratio is printed
//   too, its median less moved by the machine's drift than the medians' ratio);
// - back to code (Alt+Left), one character typed, Alt+Right to the inspector (the refill that
//   waited while it was hidden done now) until the rebuilt page has laid out, against the same
//   edit followed by the preview's round of bench_preview_refresh in the same run; target: a
//   median at most 0.9 of that round.
//   build/bin/bench_inspector_switch

#include "bench/PreviewRounds.h"

#include "PagePeek/HandlerManagement/PreviewDocument.h"
#include "PagePeek/components/Inspector/ContentManagment/Content/HTMLDOMContent.h"
#include "PagePeek/components/Inspector/ContentManagment/Ui/ViewContentManager.h"
#include "PagePeek/components/Inspector/ContentManagment/Ui/ViewContentManagerStorage.h"
#include "PagePeek/components/Inspector/Inspector.h"
#include "PagePeek/components/Ui/ViewStorage/ViewStorageBrowser.h"

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

namespace
{

using namespace PreviewBench;
using namespace QM::PagePeek;

const char* const kChild = "QM_INSPECTOR_SWITCH_FIRST";

std::vector<double> g_firstInspector, g_firstPreview, g_inspectorRound, g_previewRound;
// Each pair's inspector figure over its preview's: the machine's speed drifts between pairs (the
// preview's own median moved by a fifth between runs minutes apart), much less within one.
std::vector<double> g_pairRatios;

CInspector* InspectorOf(CFrameStorage* pFrame)
{
    return pFrame && pFrame->GetPreviewDocument() ? pFrame->GetPreviewDocument()->GetInspectorImpl() : nullptr;
}

// The inspector's page holds the page's elements and the source pane's content its tree.
bool Built(CInspector* pInspector)
{
    CHTMLDOMContent* pDom = pInspector->GetViewContentManagerStorage()->GetHTMLDOMManager()->GetDOMContent();
    return pDom && pDom->GetContentNodeTree()->begin() && pDom->GetContentNodeTree()->begin()->first_child;
}

CWebBrowserView* InspectorBrowser(CFrameStorage* pFrame)
{
    return dynamic_cast<CWebBrowserView*>(pFrame->GetBrowserViewStorage()->GetBrowser());
}

// The window thread's processor time so far, in milliseconds.
double ThreadMs()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

// A user switches some time after the page opened, when the program's start-up work is done:
// its workers' (the help index, the parser's caches) and the work that waits for the loop to be
// idle (the code model's tables), which the test pump never runs but the inspector's first
// waits for its page did, so that the inspector's figure carried it and the preview's did not.
// The program's own loop runs until a turn of 100 ms costs the window's thread under 3 ms.
void SettleHost()
{
    for (int i = 0; i < 100; ++i)
    {
        const double dBefore = ThreadMs();
        Win::CApp::PumpMessages(100);
        if (ThreadMs() - dBefore < 3)
            return;
    }
}

// In a process of its own: the first switch of one kind, printed for the parent.
int FirstSwitchChild(const std::string& sKind)
{
    DocTest::Host();
    Site();
    QM::SDK::IDocument* pDocument = DocTest::Manager().OpenDocument(Site().sHtml, nullptr, true);
    pDocument->Activate();
    DocTest::Pump(20);
    if (!std::getenv("QM_INSPECTOR_SWITCH_AT_ONCE"))
        SettleHost();
    CFrameStorage* pFrame = CurrentStorage();
    double dMs = -1;
    if (sKind == "inspector")
    {
        CInspector* pInspector = InspectorOf(pFrame);
        const auto start = Clock::now();
        pFrame->SwitchToGroup(2);
        CWebBrowserView* pBrowser = InspectorBrowser(pFrame);
        if (WaitFor([&] { return Built(pInspector) && Settled(pBrowser); }, 60000))
        {
            Answer(pBrowser, L"String(document.body.offsetHeight)");
            dMs = Ms(start, Clock::now());
        }
    }
    else
    {
        const auto start = Clock::now();
        pFrame->SwitchToGroup(1);
        auto* pGroup = dynamic_cast<CGroupViewStoragePreview*>(pFrame->GetPreviewGroupStorage());
        auto* pBrowser = dynamic_cast<CWebBrowserView*>(pGroup->GetBrowserStorage()->GetBrowser());
        if (WaitFor([&] { return Settled(pBrowser) && pBrowser->GetLocationUrl().find(L"front") != std::wstring::npos; },
                    60000))
        {
            Answer(pBrowser, L"String(document.body.offsetHeight)");
            dMs = Ms(start, Clock::now());
        }
    }
    std::printf("first-switch %s %.3f\n", sKind.c_str(), dMs);
    std::fflush(stdout);
    DocTest::Manager().CloseAll()->Close();
    DocTest::Pump(0);
    DocTest::StopHost();
    return 0;
}

// The child's figure; negative when it gave none.
double RunChild(const char* szKind)
{
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kChild), QString::fromLatin1(szKind));
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(), QStringList{});
    if (!child.waitForFinished(120000))
    {
        child.kill();
        child.waitForFinished();
        return -1;
    }
    const QString sOut = QString::fromLocal8Bit(child.readAllStandardOutput());
    const QString sTag = QStringLiteral("first-switch ") + QString::fromLatin1(szKind) + QStringLiteral(" ");
    const qsizetype n = sOut.indexOf(sTag);
    if (n < 0)
        return -1;
    return sOut.mid(n + sTag.size()).section(QLatin1Char('\n'), 0, 0).toDouble();
}

// The pairs of first switches (QM_INSPECTOR_SWITCH_PAIRS, 5 unless given).
int SwitchPairs()
{
    const char* sz = std::getenv("QM_INSPECTOR_SWITCH_PAIRS");
    const int n = sz ? std::atoi(sz) : 0;
    return n > 0 ? n : 5;
}

void BM_FirstSwitch(benchmark::State& state)
{
    for (auto _ : state)
        for (int i = 0, nPairs = SwitchPairs(); i < nPairs; ++i)
        {
            // Turns: neither kind always runs on the machine the other has just warmed.
            const bool bInspectorFirst = i % 2 == 0;
            double aPair[2] = {-1, -1};
            for (const char* szKind : {bInspectorFirst ? "inspector" : "preview", bInspectorFirst ? "preview" : "inspector"})
            {
                const bool bInspector = std::string(szKind) == "inspector";
                const double d = RunChild(szKind);
                aPair[bInspector ? 0 : 1] = d;
                if (d > 0)
                    (bInspector ? g_firstInspector : g_firstPreview).push_back(d);
            }
            if (aPair[0] > 0 && aPair[1] > 0)
                g_pairRatios.push_back(aPair[0] / aPair[1]);
        }
    state.SetLabel("first switch, a process each");
}
BENCHMARK(BM_FirstSwitch)->Iterations(1)->Unit(benchmark::kMillisecond);

// Rounds of Alt+Left, a character typed in code mode, Alt+Right to the inspector until its
// rebuilt page has laid out.
void InspectorRounds(int nRounds)
{
    QM::SDK::IDocument* pDocument = DocTest::Manager().OpenDocument(Site().sHtml, nullptr, true);
    pDocument->Activate();
    DocTest::Pump(20);
    CFrameStorage* pFrame = CurrentStorage();
    CInspector* pInspector = InspectorOf(pFrame);
    pFrame->SwitchToGroup(2);
    CWebBrowserView* pBrowser = InspectorBrowser(pFrame);
    WaitFor([&] { return Built(pInspector) && Settled(pBrowser); }, 60000);
    Answer(pBrowser, L"String(document.body.offsetHeight)");
    for (int i = 0; i < nRounds; ++i)
    {
        pFrame->SwitchToGroup(0);
        DocTest::Type(DocTest::ViewOf(DocTest::Doc(pDocument)), " ");
        // The parse of the edit reaches the hidden inspector, which keeps the refill pending.
        WaitFor([&] { return pFrame->GetRefreshFlag() == 1; });
        const auto start = Clock::now();
        pFrame->SwitchToGroup(2);
        WaitFor([&] { return pFrame->GetRefreshFlag() == 0 && Built(pInspector) && Settled(pBrowser); });
        Answer(pBrowser, L"String(document.body.offsetHeight)");
        g_inspectorRound.push_back(Ms(start, Clock::now()));
    }
    pDocument->Save();
    DocTest::Manager().CloseAll()->Close();
    DocTest::Pump(0);
}

void BM_EditThenInspector(benchmark::State& state)
{
    DocTest::Host();
    Site();
    for (auto _ : state)
    {
        InspectorRounds(15);
        Rounds(Site().sHtml, 15, &g_previewRound, nullptr, nullptr);
    }
    state.SetLabel("edit, then the inspector");
}
BENCHMARK(BM_EditThenInspector)->Iterations(1)->Unit(benchmark::kMillisecond);

void Report()
{
    if (!g_firstInspector.empty() && !g_firstPreview.empty())
    {
        const double dInspector = QM::Bench::Percentile(g_firstInspector, 0.5);
        const double dPreview = QM::Bench::Percentile(g_firstPreview, 0.5);
        std::printf("first switch to the inspector (%s): median %.1f ms over %zu processes (target <= 1500 ms)\n",
                    std::getenv("QM_INSPECTOR_SWITCH_AT_ONCE") ? "20 ms after the page opened"
                                                                : "once the start-up work is done",
                    dInspector, g_firstInspector.size());
        std::printf("first switch to the preview: median %.1f ms over %zu processes; ratio %.2f (target <= 1.3)\n",
                    dPreview, g_firstPreview.size(), dInspector / dPreview);
    }
    if (!g_pairRatios.empty())
        std::printf("each pair's inspector over its preview: median %.2f (quartiles %.2f-%.2f) over %zu pairs\n",
                    QM::Bench::Percentile(g_pairRatios, 0.5), QM::Bench::Percentile(g_pairRatios, 0.25),
                    QM::Bench::Percentile(g_pairRatios, 0.75), g_pairRatios.size());
    if (!g_inspectorRound.empty() && !g_previewRound.empty())
    {
        // The first preview round pays for its renderer's start.
        g_previewRound.erase(g_previewRound.begin());
        const double dInspector = QM::Bench::Percentile(g_inspectorRound, 0.5);
        const double dPreview = QM::Bench::Percentile(g_previewRound, 0.5);
        std::printf("edit, then back to the inspector: median %.1f ms over %zu rounds\n", dInspector,
                    g_inspectorRound.size());
        std::printf("the same edit, then the preview's round: median %.1f ms; ratio %.2f (target <= 0.9)\n", dPreview,
                    dInspector / dPreview);
    }
    DocTest::StopHost();
}

} // namespace

int main(int argc, char** argv)
{
    setenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu --disable-dev-shm-usage", 0);
    if (const char* szKind = std::getenv(kChild))
    {
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        Win::CApp app(argc, argv);
        return FirstSwitchChild(szKind);
    }
    return QM::Bench::RunOffscreen(argc, argv, &Report);
}
