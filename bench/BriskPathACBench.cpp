// Brisk completion in the running host (Brisk.so from the program's Plugins/): a site that
// bench/briskpathac.sh generates (protected/briskc.php, a components folder of 10,000 entries, a
// controller whose last lines end in "'application.components." and "$this->") opened as a
// project and the controller open in a view and parsed. Two figures:
// - the path-alias handler's IsInContext and CollectItems at "application.components.", RUNS
//   times; the median is printed as "path_ms=... items=..." on the last line, for the script to
//   set beside find's listing of the same folder;
// - the behaviour handler's IsInContext and CollectItems at "$this->" 1,000 times, with the
//   plug-in's keeper holding 50,000 classes (two behaviours each), p50 and p99 against the target
//   (p99 under 20 ms).
// Exits 1 when a figure is missing or the behaviour target is missed.
//   build/bin/bench_briskpathac SITE [RUNS]

#include "Quillmere/TextDocument/tests/DocHost.h"

#include "Interface/Projectory/IPMComponent.h"
#include "Interface/Projectory/IProjectory.h"
#include "Interface/SDK/IApplication.h"
#include "Interface/SDK/IDocManager.h"
#include "Interface/SyntaxParser/IACManager.h"
#include "Interface/SyntaxParser/ICSACItemsGetter.h"
#include "Interface/SyntaxParser/ICodeStructure.h"
#include "Interface/SyntaxParser/IParser.h"
#include "Interface/SyntaxParser/IParserComponent.h"
#include "Interface/SyntaxParser/ISynxDocument.h"
#include "Plugins/Brisk/Components/BriskComponent.h"
#include "Win/CodePage.h"
#include "Win/Gui/App.h"

#include <QElapsedTimer>

#include "bench/BenchSupport.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace
{

std::string g_sSite;
int g_nRuns = 20;
std::string g_sLoadStart;
std::vector<double> g_aPathMs;
std::vector<double> g_aContextMs;
std::size_t g_nPathItems = 0;
std::vector<double> g_aBehaviorMs;
std::size_t g_nBehaviorItems = 0;
int g_yPath = -1, g_xPath = -1, g_yThis = -1, g_xThis = -1;

void FindPlaces(const std::string& sPath)
{
    std::ifstream in(sPath);
    std::string sLine;
    for (int y = 0; std::getline(in, sLine); ++y)
    {
        if (sLine.ends_with("'application.components."))
            g_xPath = static_cast<int>(sLine.size()), g_yPath = y;
        if (sLine.ends_with("$this->"))
            g_xThis = static_cast<int>(sLine.size()), g_yThis = y;
    }
}

void Measure()
{
    QM::SDK::IApplication& app = DocTest::Host();
    QM::Projectory::IProjectory* pProject = QM::Projectory::FindProjectory(&app);
    auto* pPlugin = dynamic_cast<CBriskComponent*>(app.GetPlugin(L"Brisk Plugin"));
    if (!pProject || !pPlugin)
    {
        std::printf("no project manager or no Brisk plug-in in the host\n");
        return;
    }
    pProject->OpenProject(Win::FromUtf8(g_sSite + "/site.qmpprj"));
    if (!pPlugin->GetDocManager().IsBriskProject())
    {
        std::printf("the site was not taken for a Brisk project\n");
        return;
    }
    const std::string sController = g_sSite + "/protected/controllers/SiteController.php";
    FindPlaces(sController);
    QM::SDK::IDocument* pHost = DocTest::Manager().OpenDocument(Win::FromUtf8(sController), nullptr, true);
    auto pParserComponent =
        std::dynamic_pointer_cast<QM::SyntaxParser::IParserComponent>(app.GetComponent(L"IParserComponent"));
    if (!pHost || !pParserComponent || g_yPath < 0 || g_yThis < 0)
    {
        std::printf("the controller did not open, or its places are missing\n");
        return;
    }
    auto pDocument = pParserComponent->GetSynxDocManager()->GetDocument(pHost);
    auto pParser = std::dynamic_pointer_cast<QM::SyntaxParser::IParser>(pDocument->GetComponent(L"IParser"));
    int nParsed = 0;
    boost::signals2::scoped_connection parsed =
        pDocument->sigParsed.connect([&](QM::SyntaxParser::ISynxDocument*) { ++nParsed; });
    if (!DocTest::PumpUntil([&] { return nParsed > 0 && !pParser->IsBackgroundPending(); }, 120000))
    {
        std::printf("the controller's parse did not end\n");
        return;
    }
    auto pManager = std::dynamic_pointer_cast<QM::SyntaxParser::IACManager>(pDocument->GetComponent(L"IACManager"));
    const std::shared_ptr<QM::SyntaxParser::IACHandler> pPaths = pManager ? pManager->FindHandler(L"CBriskPathACHandler") : nullptr;
    const std::shared_ptr<QM::SyntaxParser::IACHandler> pBehaviors =
        pManager ? pManager->FindHandler(L"CBriskBehaviorsAC") : nullptr;
    if (!pPaths || !pBehaviors)
    {
        std::printf("the controller has no Brisk completion handlers\n");
        return;
    }
    if (!pPaths->IsInContext(g_xPath, g_yPath))
    {
        std::printf("application.components. is not in the path handler's context\n");
        return;
    }
    QM::Bench::TimeCompletion<QM::SyntaxParser::TACItems>(*pPaths, g_xPath, g_yPath, g_nRuns, g_aPathMs, g_nPathItems);
    // The listing alone (the collecting hands out what it found).
    for (int i = 0; i < g_nRuns; ++i)
        g_aContextMs.push_back(QM::Bench::Milliseconds([&] { pPaths->IsInContext(g_xPath, g_yPath); }));

    // 50,000 classes with two behaviours each; the controller's own are two of the site's classes.
    Brisk::TBriskBehaviorMap byClass;
    for (int i = 0; i < 50000; ++i)
        byClass[L"BenchModel" + std::to_wstring(i)] = {{L"timestamp", L"StampBehavior"}, {L"trash", L"TrashBehavior"}};
    byClass[L"SiteController"] = {{L"timestamp", L"StampBehavior"}, {L"trash", L"TrashBehavior"}};
    pPlugin->GetDocManager().GetBehaviorsKeeper().Merge(byClass, {});
    // The members getter answers once the definition tables are read, at an idle moment.
    QM::SyntaxParser::ICSACItemsGetter* pGetter = pParserComponent->GetCodeStructure()->GetMembersGetter();
    const auto Ready = [&]
    {
        QM::SyntaxParser::CACItemList aItems;
        pGetter->CollectClassMembers(aItems, L"StampBehavior", 4, false);
        return !aItems.empty();
    };
    QElapsedTimer clock;
    clock.start();
    while (!Ready() && clock.elapsed() < 60000)
        Win::CApp::PumpMessages(20);
    QM::Bench::TimeCompletion<QM::SyntaxParser::TACItems>(*pBehaviors, g_xThis, g_yThis, 1000, g_aBehaviorMs,
                                                         g_nBehaviorItems);
    pPlugin->GetDocManager().GetBehaviorsKeeper().Clear();
    DocTest::CloseAllDocuments();
    pProject->CloseProject(false);
}

void BM_BriskCompletion(benchmark::State& state)
{
    DocTest::Host();
    g_sLoadStart = QM::Bench::LoadAverages();
    for (auto _ : state)
        Measure();
    state.SetLabel("IsInContext and CollectItems of the Brisk path and behaviour handlers");
}
BENCHMARK(BM_BriskCompletion)->Iterations(1)->Unit(benchmark::kMillisecond);

int g_nExit = 0;

void Report()
{
    const bool bMeasured = !g_aPathMs.empty() && !g_aBehaviorMs.empty();
    if (!QM::Bench::ReportPlaceTimes(g_sLoadStart, bMeasured,
                                     {{"$this-> with 50,000 classes in the keeper",
                                       "line " + std::to_string(g_yThis + 1), g_aBehaviorMs, g_nBehaviorItems}},
                                     20, true))
        g_nExit = 1;
    if (bMeasured)
        std::printf("path_ms=%.3f items=%zu context_ms=%.3f\n", QM::Bench::Percentile(g_aPathMs, 0.5), g_nPathItems,
                    QM::Bench::Percentile(g_aContextMs, 0.5));
    if (g_nPathItems == 0)
        g_nExit = 1;
    DocTest::StopHost();
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> aPlain;
    for (int i = 1; i < argc; ++i)
        if (std::string(argv[i]).rfind("--", 0) != 0)
            aPlain.push_back(argv[i]);
    if (aPlain.empty())
    {
        std::printf("usage: bench_briskpathac SITE [RUNS]\n");
        return 2;
    }
    g_sSite = aPlain[0];
    if (aPlain.size() > 1)
        g_nRuns = std::max(1, std::stoi(aPlain[1]));
    QM::Bench::RunOffscreen(argc, argv, &Report);
    return g_nExit;
}
