// Tortel completion in the running host (Tortel.so from the program's Plugins/): a project that
// bench/tortel_ac.sh generates (a 5,000-line controller, 2,000 further controllers each declaring
// its helpers, so that the helper store holds 2,000 groups, a model with behaviours, a view)
// opened as a project, the controller and the view open in views and parsed, and the handlers'
// IsInContext and CollectItems asked 1,000 times at each place: "$this->", "$this->Email->",
// "$this->Post->" and "$this->Html->" on the controller's last lines and "$this->Html->" in the
// view. Each place's 50th and 99th percentile printed against the target (p99 under 20 ms).
// Exits 1 over the target.
//   build/bin/bench_tortel_ac PROJECT

#include "Quillmere/TextDocument/tests/DocHost.h"

#include "Interface/Projectory/IPMComponent.h"
#include "Interface/Projectory/IProjectory.h"
#include "Interface/SDK/IApplication.h"
#include "Interface/SDK/IDocManager.h"
#include "Interface/SyntaxParser/IACManager.h"
#include "Interface/SyntaxParser/ICodeStructure.h"
#include "Interface/SyntaxParser/IParser.h"
#include "Interface/SyntaxParser/IParserComponent.h"
#include "Interface/SyntaxParser/ISynxDocument.h"
#include "Plugins/Tortel/TortelComponent.h"
#include "Win/CodePage.h"
#include "Win/Gui/App.h"

#include <QElapsedTimer>

#include "bench/BenchSupport.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace
{

struct SCase
{
    SCase(const char* szName, const char* szFile, const wchar_t* szHandler, std::string sAfter)
        : szName(szName), szFile(szFile), szHandler(szHandler), sAfter(std::move(sAfter))
    {
    }
    const char* szName;
    const char* szFile;
    const wchar_t* szHandler;
    // The caret stands after this text on the last line that ends in it.
    std::string sAfter;
    int x = -1;
    int y = -1;
    std::vector<double> aMs;
    std::size_t nItems = 0;
};

const char* const kController = "app/Controller/BigController.php";
const char* const kView = "app/View/Big/index.ctp";

SCase g_cases[] = {
    SCase("$this->", kController, L"CTortelComponentsACHandler", "$this->"),
    SCase("$this->Email->", kController, L"CTortelComponentsACHandler", "$this->Email->"),
    SCase("$this->Post->", kController, L"CTortelComponentsACHandler", "$this->Post->"),
    SCase("$this->Html->", kController, L"CTortelComponentsACHandler", "$this->Html->"),
    SCase("view $this->Html->", kView, L"CTortelViewHelpersACHandler", "$this->Html->"),
};
std::string g_sProject;
std::string g_sLoadStart;
bool g_bMeasured = false;

void FindPlace(SCase& c)
{
    std::ifstream in(g_sProject + "/" + c.szFile);
    std::string sLine;
    for (int y = 0; std::getline(in, sLine); ++y)
    {
        // The line ends in the text, or (in the view) the text stands before " ?>".
        const std::size_t n = sLine.rfind(c.sAfter);
        const std::string sRest = n == std::string::npos ? std::string() : sLine.substr(n + c.sAfter.size());
        if (n != std::string::npos && (sRest.empty() || sRest == " ?>") && (n == 0 || sLine[n - 1] == ' '))
            c.x = static_cast<int>(n + c.sAfter.size()), c.y = y;
    }
}

std::shared_ptr<QM::SyntaxParser::IACHandler> OpenWithHandler(QM::SyntaxParser::IParserComponent& parser, const SCase& c)
{
    QM::SDK::IDocument* pHost = DocTest::Manager().OpenDocument(Win::FromUtf8(g_sProject + "/" + c.szFile), nullptr, true);
    if (!pHost)
        return nullptr;
    auto pDocument = parser.GetSynxDocManager()->GetDocument(pHost);
    auto pParser = std::dynamic_pointer_cast<QM::SyntaxParser::IParser>(pDocument->GetComponent(L"IParser"));
    auto pManager = std::dynamic_pointer_cast<QM::SyntaxParser::IACManager>(pDocument->GetComponent(L"IACManager"));
    std::shared_ptr<QM::SyntaxParser::IACHandler> pHandler = pManager ? pManager->FindHandler(c.szHandler) : nullptr;
    if (!pHandler)
        return nullptr;
    // The file parsed and the handler answering with the entries it should (the code model's
    // tables are read at an idle moment after a document opened).
    QElapsedTimer clock;
    clock.start();
    const auto Listed = [&]
    {
        QM::SyntaxParser::TACItems aItems;
        if (!pParser->IsBackgroundPending() && pHandler->IsInContext(c.x, c.y))
            pHandler->CollectItems(aItems, c.x, c.y);
        return !aItems.empty();
    };
    while (!Listed() && clock.elapsed() < 120000)
        Win::CApp::PumpMessages(20);
    return pHandler;
}

void Measure()
{
    QM::SDK::IApplication& app = DocTest::Host();
    QM::Projectory::IProjectory* pProject = QM::Projectory::FindProjectory(&app);
    auto* pPlugin = dynamic_cast<CTortelComponent*>(app.GetPlugin(L"Tortel Plugin"));
    auto pParser = std::dynamic_pointer_cast<QM::SyntaxParser::IParserComponent>(app.GetComponent(L"IParserComponent"));
    if (!pProject || !pPlugin || !pParser)
    {
        std::printf("no project manager, parser or Tortel plug-in in the host\n");
        return;
    }
    bool bParsed = false;
    boost::signals2::scoped_connection parsed =
        pParser->GetCodeStructure()->sigProjectParsed.connect([&bParsed] { bParsed = true; });
    pProject->OpenProject(Win::FromUtf8(g_sProject + "/site.qmpprj"));
    if (!pPlugin->GetDocManager().IsFrameworkProject() || !DocTest::PumpUntil([&] { return bParsed; }, 300000))
    {
        std::printf("the project was not taken for a Tortel project, or its run did not end\n");
        return;
    }
    std::printf("helper store: %zu groups\n", pPlugin->GetDocManager().GetHelperStore().CopyAll().size());
    for (SCase& c : g_cases)
        FindPlace(c);
    for (SCase& c : g_cases)
    {
        const std::shared_ptr<QM::SyntaxParser::IACHandler> pHandler = OpenWithHandler(*pParser, c);
        if (c.y < 0 || !pHandler || !pHandler->IsInContext(c.x, c.y))
        {
            std::printf("%s: no place found, no handler, or not in context\n", c.szName);
            return;
        }
        QM::Bench::TimeCompletion<QM::SyntaxParser::TACItems>(*pHandler, c.x, c.y, 1000, c.aMs, c.nItems);
    }
    g_bMeasured = true;
    DocTest::CloseAllDocuments();
    pProject->CloseProject(false);
}

void BM_TortelCompletion(benchmark::State& state)
{
    DocTest::Host();
    g_sLoadStart = QM::Bench::LoadAverages();
    for (auto _ : state)
        Measure();
    state.SetLabel("IsInContext and CollectItems of the Tortel handlers, 1,000 times a place");
}
BENCHMARK(BM_TortelCompletion)->Iterations(1)->Unit(benchmark::kMillisecond);

int g_nExit = 0;

void Report()
{
    std::vector<QM::Bench::SPlaceTimes> aPlaces;
    for (const SCase& c : g_cases)
        aPlaces.push_back({c.szName, std::string(c.szFile) + " line " + std::to_string(c.y + 1), c.aMs, c.nItems});
    if (!QM::Bench::ReportPlaceTimes(g_sLoadStart, g_bMeasured, aPlaces, 20, true))
        g_nExit = 1;
    DocTest::StopHost();
}

} // namespace

int main(int argc, char** argv)
{
    g_sProject = QM::Bench::LastPlainArgument(argc, argv);
    if (g_sProject.empty())
    {
        std::printf("usage: bench_tortel_ac PROJECT\n");
        return 2;
    }
    QM::Bench::RunOffscreen(argc, argv, &Report);
    return g_nExit;
}
