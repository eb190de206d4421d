// The parser library's bars in the running host, offscreen.
// - Class view: the code model of Debian's wordpress package (from the library cache that qmindex
//   writes, qmindex --cache DIR FOLDER; DIR is QM_INDEX_CACHE, by default ~/.cache/quillmere/index:
//   the folder is run as a library folder is loaded, the cache taken where it is current) handed
//   to the code model in one hand-over, as a project run's result comes: the project's members
//   dropped, then WordPress's merged, with the "Class View" bar following every member. Timed:
//   the whole hand-over on the user-interface thread, at most 200 ms; then exactly one repaint
//   of the bar once it has passed. Counters: the rows the bar holds, the repaints, and own_ms
//   (the clock less the time other processes held the processor), and model_only_ms (the same
//   hand-over once without the bar's window).
// The run exits with 1 when a case is over its target.
//   build/bin/bench_bars   (QM_WORDPRESS names the package's folder when it is elsewhere)

#include "Quillmere/TextDocument/tests/DocHost.h"

#include "Interface/SDK/IDocBarManager.h"
#include "Interface/SDK/IMainFrame.h"
#include "Interface/SyntaxParser/ICodeStructure.h"
#include "Interface/SyntaxParser/IParserComponent.h"
#include "Lib/PhpMember/CodeStructureTree.h"
#include "Lib/SynxBase/DefRegions.h"
#include "Synx/Components/ClassView/BarTreeCtrl.h"
#include "Synx/Components/ParserComponent.h"
#include "Synx/Components/ParserComponent/CodeStructureCache.h"
#include "Synx/Components/ParserComponent/LocalCSKeeper.h"
#include "Synx/Components/ParserComponent/ParseWorkers.h"
#include "Synx/Components/ParserComponent/PhpCodeStructure.h"
#include "Synx/Components/ParserComponent/ProjectRunFiles.h"
#include "Win/CodePage.h"
#include "Win/File.h"
#include "Win/Gui/App.h"
#include "Win/Gui/Wnd.h"

#include "bench/BenchSupport.h"
#include "bench/WordPressRun.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

// The file browser's cases (FileBrowserBench.cpp) share this program.
namespace FileBrowserBench
{
void Report();
bool AnyOver();
} // namespace FileBrowserBench

namespace
{

using namespace QM::SyntaxParser;
using CTree = CCodeStructureTree<CPhpMember>;

constexpr double kClassViewTargetMs = 200;

std::vector<std::string> g_aOver;

CParserComponent& Parser()
{
    auto* pComponent = dynamic_cast<CParserComponent*>(DocTest::Host().GetComponent(L"IParserComponent").get());
    if (!pComponent)
        throw QM::Base::CCriticalError(L"the program runs without its parser library", __LINE__, __FILE__);
    return *pComponent;
}

// WordPress's members as a run leaves them in its keeper; read once.
struct SWordPress
{
    std::string sError;
    std::unique_ptr<CLocalCSKeeper> pKeeper;
};

SWordPress& WordPress()
{
    static SWordPress s_wordPress;
    static bool s_bTried = false;
    if (s_bTried)
        return s_wordPress;
    s_bTried = true;
    const std::filesystem::path folder = QM::Bench::WordPressFolder();
    if (folder.empty())
    {
        s_wordPress.sError = "no WordPress files (tools/common.sh unpacks them)";
        return s_wordPress;
    }
    SFolderRun run = QM::Bench::WordPressRun(folder);
    const FParseFile fnParse = QM::Bench::ParseThrough(Parser().GetSynxDocManager());
    s_wordPress.pKeeper = std::make_unique<CLocalCSKeeper>();
    Win::CApp::RunWhileResponsive([&](const Win::CStopFlag&)
                                  { RunFolder(run, *Parser().GetDefRegions(), fnParse, *s_wordPress.pKeeper); });
    DocTest::Pump(0);
    return s_wordPress;
}

// A copy of the keeper's PHP and JavaScript members, for one hand-over to take.
std::unique_ptr<CLocalCSKeeper> CopyOf(CLocalCSKeeper& from)
{
    auto pCopy = std::make_unique<CLocalCSKeeper>();
    for (const auto Get : {&ICodeStructureTrees::GetPhpTree, &ICodeStructureTrees::GetJsTree})
    {
        CTree& to = *((*pCopy).*Get)();
        to.InsertCopies(to.GetRoot(), ((from).*Get)()->GetRoot());
    }
    return pCopy;
}

// The bar's window, inside a window of the bench's own when the frame has not added it.
Win::CWnd& Holder()
{
    static Win::CWnd s_holder;
    return s_holder;
}

CBarTreeCtrl& ShownBar()
{
    Win::CWnd& s_holder = Holder();
    CBarTreeCtrl& bar = *Parser().GetClassView();
    if (!bar.IsWindow())
    {
        s_holder.Create(nullptr, 0, Win::RECT{0, 0, 300, 700}, Win::WS_OVERLAPPEDWINDOW);
        s_holder.ShowWindow(Win::SW_SHOW);
        bar.Create(&s_holder);
        bar.Move(0, 0, 300, 700);
    }
    else if (auto* pDocked = dynamic_cast<QM::SDK::IBar*>(bar.GetParent()))
        // Docked by the frame as a tab behind the "File" bar: brought forward, so that it paints.
        DocTest::Host().GetMainFrame()->GetDocBarManager()->ShowBar(pDocked, 1);
    return bar;
}

void BM_ClassViewTakesWordPressInOneHandOver(benchmark::State& state)
{
    SWordPress& wordPress = WordPress();
    if (!wordPress.pKeeper)
    {
        state.SkipWithError(wordPress.sError.c_str());
        return;
    }
    CPhpCodeStructure& model = *Parser().GetPhpComponents()->GetCodeStructure();
    CBarTreeCtrl& bar = ShownBar();
    // The groups open, as a user looking at the members keeps them.
    for (auto it = bar.Model().begin(); it.node; it = CBarTreeCtrl::TModel::next_sibling(it))
        bar.Control().Expand(it, 2);
    CPhpCodeStructure& handOver = model;
    const auto HandOver = [&](CLocalCSKeeper& result)
    {
        // What a run's result does to the code model on the user-interface thread.
        handOver.sigProjectMembersReplaced();
        handOver.ClearProjectMembers();
        MoveMembersInto(handOver, result);
    };
    // The first hand-over also brings the tree's scroll bar up, which paints the window once
    // more: it runs before the timed ones.
    HandOver(*CopyOf(*wordPress.pKeeper));
    DocTest::PumpUntil([&] { return !bar.IsRepaintPending(); }, 5000);
    DocTest::Pump(100);
    int nPaints = 0;
    boost::signals2::scoped_connection paint =
        bar.Control().GetWnd().sigPaint.connect([&](Win::CDC*, Win::RECT) { ++nPaints; });
    double dWorstMs = 0;
    double dWorstOwnMs = 0;
    int nWorstPaints = 1;
    std::size_t nRows = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        std::unique_ptr<CLocalCSKeeper> pResult = CopyOf(*wordPress.pKeeper);
        DocTest::PumpUntil([&] { return !bar.IsRepaintPending(); }, 5000);
        nPaints = 0;
        QM::Bench::CRunQueueWait wait;
        const double dWaitBefore = wait.Ms();
        state.ResumeTiming();
        const auto tStart = std::chrono::steady_clock::now();
        HandOver(*pResult);
        const double dMs =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - tStart).count();
        state.PauseTiming();
        const double dOwnMs = dMs - (wait.Ms() - dWaitBefore);
        const int nPaintsDuring = nPaints;
        DocTest::PumpUntil([&] { return !bar.IsRepaintPending(); }, 5000);
        DocTest::Pump(100);
        if (nPaintsDuring != 0 || nPaints != 1)
            nWorstPaints = nPaints + (nPaintsDuring != 0 ? 100 : 0);
        dWorstMs = std::max(dWorstMs, dMs);
        dWorstOwnMs = std::max(dWorstOwnMs, dOwnMs);
        nRows = 0;
        for (auto it = bar.Model().begin(); it.node; ++it)
            ++nRows;
        state.ResumeTiming();
    }
    // The same hand-over with the bar's window gone (the bar then shows nothing and does next
    // to nothing): what the code model's merge costs by itself.
    paint.disconnect();
    if (bar.GetParent() == &Holder())
    {
        Holder().DestroyWindow();
        std::unique_ptr<CLocalCSKeeper> pResult = CopyOf(*wordPress.pKeeper);
        const auto tStart = std::chrono::steady_clock::now();
        HandOver(*pResult);
        state.counters["model_only_ms"] =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - tStart).count();
    }
    state.counters["worst_ms"] = dWorstMs;
    state.counters["own_ms"] = dWorstOwnMs;
    state.counters["target_ms"] = kClassViewTargetMs;
    state.counters["rows"] = double(nRows);
    state.counters["repaints"] = double(nWorstPaints);
    if (dWorstMs > kClassViewTargetMs || nWorstPaints != 1)
        g_aOver.push_back("class view hand-over");
}
BENCHMARK(BM_ClassViewTakesWordPressInOneHandOver)->Iterations(5)->Unit(benchmark::kMillisecond);

void Report()
{
    FileBrowserBench::Report();
    for (const std::string& sCase : g_aOver)
        std::fprintf(stderr, "over its target: %s\n", sCase.c_str());
    // The program ends as the user's exit ends it, before the toolkit goes with the process.
    DocTest::CloseAllDocuments();
    DocTest::StopHost();
}

} // namespace

int main(int argc, char** argv)
{
    const int nResult = QM::Bench::RunOffscreen(argc, argv, &Report);
    return nResult != 0 ? nResult : (g_aOver.empty() && !FileBrowserBench::AnyOver() ? 0 : 1);
}
