// Emberline completion in the running host (Emberline.so from the program's Plugins/): a site that
// bench/ember_ac.sh generates (a 5,000-line controller, 2,000 model files, the framework's loader
// class) opened as a project, the controller open in a view and parsed, and the Emberline
// handler's IsInContext and CollectItems asked 1,000 times at each of "$this->", "$this->load->"
// and "$this->load->model('" on the controller's last lines; each case's 50th and 99th
// percentile printed against the target (p99 under 20 ms). Exits 1 over the target.
//   build/bin/bench_ember_ac SITE

#include "Quillmere/TextDocument/tests/DocHost.h"

#include "Interface/Projectory/IPMComponent.h"
#include "Interface/Projectory/IProjectory.h"
#include "Interface/SDK/IApplication.h"
#include "Interface/SDK/IDocManager.h"
#include "Interface/SyntaxParser/IACManager.h"
#include "Interface/SyntaxParser/IParser.h"
#include "Interface/SyntaxParser/IParserComponent.h"
#include "Interface/SyntaxParser/ISynxDocument.h"
#include "Plugins/Emberline/Components/AutoComplete/EMACHandler.h"
#include "Plugins/Emberline/EmberlineComponent.h"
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
    SCase(const char* szName, std::string sAfter) : szName(szName), sAfter(std::move(sAfter)) {}
    const char* szName;
    // The caret stands after the last occurrence of this text in the controller.
    std::string sAfter;
    int x = -1;
    int y = -1;
    int nMode = -2;
    std::vector<double> aMs;
    std::size_t nItems = 0;
};

SCase g_cases[] = {SCase("$this->", "$this->"), SCase("$this->load->", "$this->load->"),
                   SCase("$this->load->model('", "$this->load->model('")};
std::string g_sSite;
std::string g_sLoadStart;
bool g_bMeasured = false;

// The last line of the controller that ends with each case's text.
void FindPlaces(const std::string& sPath)
{
    std::ifstream in(sPath);
    std::string sLine;
    for (int y = 0; std::getline(in, sLine); ++y)
        for (SCase& c : g_cases)
            if (sLine.size() >= c.sAfter.size() && sLine.compare(sLine.size() - c.sAfter.size(), c.sAfter.size(), c.sAfter) == 0)
                c.x = static_cast<int>(sLine.size()), c.y = y;
}

void Measure()
{
    QM::SDK::IApplication& app = DocTest::Host();
    QM::Projectory::IProjectory* pProject = QM::Projectory::FindProjectory(&app);
    auto* pPlugin = dynamic_cast<CEMComponent*>(app.GetPlugin(L"Emberline Plugin"));
    if (!pProject || !pPlugin)
    {
        std::printf("no project manager or no Emberline plug-in in the host\n");
        return;
    }
    pProject->OpenProject(Win::FromUtf8(g_sSite + "/site.qmpprj"));
    if (!pPlugin->GetDocManager().IsSiteDetected())
    {
        std::printf("the site was not taken for an Emberline site\n");
        return;
    }
    const std::string sController = g_sSite + "/application/controllers/Big.php";
    FindPlaces(sController);
    QM::SDK::IDocument* pHost = DocTest::Manager().OpenDocument(Win::FromUtf8(sController), nullptr, true);
    auto pParserComponent =
        std::dynamic_pointer_cast<QM::SyntaxParser::IParserComponent>(app.GetComponent(L"IParserComponent"));
    if (!pHost || !pParserComponent)
    {
        std::printf("the controller did not open\n");
        return;
    }
    auto pDocument = pParserComponent->GetSynxDocManager()->GetDocument(pHost);
    auto pParser = std::dynamic_pointer_cast<QM::SyntaxParser::IParser>(pDocument->GetComponent(L"IParser"));
    int nParsed = 0;
    boost::signals2::scoped_connection parsed =
        pDocument->sigParsed.connect([&](QM::SyntaxParser::ISynxDocument*) { ++nParsed; });
    // The controller parsed, and the framework's loader class in the code model (the project's
    // parse runs beside).
    const CEMClassNameResolver& resolver = pPlugin->GetDocManager().GetClassNameResolver();
    if (!DocTest::PumpUntil([&] { return nParsed > 0 && !pParser->IsBackgroundPending() && !resolver.Resolve(L"loader").empty(); },
                            120000))
    {
        std::printf("the controller's parse or the project's did not end\n");
        return;
    }
    auto pManager = std::dynamic_pointer_cast<QM::SyntaxParser::IACManager>(pDocument->GetComponent(L"IACManager"));
    std::shared_ptr<QM::SyntaxParser::IACHandler> pHandler = pManager ? pManager->FindHandler(L"CEMACHandler") : nullptr;
    auto* pEmberline = dynamic_cast<CEMACHandler*>(pHandler.get());
    if (!pEmberline)
    {
        std::printf("the controller has no Emberline completion handler\n");
        return;
    }
    // The members getter answers once the definition tables are read, at an idle moment after a
    // document opened: idle work runs in a loop that waits for events, as the program's own does.
    const SCase& members = g_cases[1];
    const auto Listed = [&]
    {
        QM::SyntaxParser::TACItems aItems;
        if (pHandler->IsInContext(members.x, members.y))
            pHandler->CollectItems(aItems, members.x, members.y);
        return !aItems.empty();
    };
    QElapsedTimer clock;
    clock.start();
    while (!Listed() && clock.elapsed() < 60000)
        Win::CApp::PumpMessages(20);
    for (SCase& c : g_cases)
    {
        if (c.y < 0 || !pHandler->IsInContext(c.x, c.y))
        {
            std::printf("%s: no place found, or not in context\n", c.szName);
            return;
        }
        c.nMode = pEmberline->GetMode();
        QM::Bench::TimeCompletion<QM::SyntaxParser::TACItems>(*pHandler, c.x, c.y, 1000, c.aMs, c.nItems);
    }
    g_bMeasured = true;
    DocTest::CloseAllDocuments();
    pProject->CloseProject(false);
}

void BM_EmberlineCompletion(benchmark::State& state)
{
    DocTest::Host();
    g_sLoadStart = QM::Bench::LoadAverages();
    for (auto _ : state)
        Measure();
    state.SetLabel("IsInContext and CollectItems of the Emberline handler, 1,000 times a case");
}
BENCHMARK(BM_EmberlineCompletion)->Iterations(1)->Unit(benchmark::kMillisecond);

int g_nExit = 0;

void Report()
{
    std::vector<QM::Bench::SPlaceTimes> aPlaces;
    for (const SCase& c : g_cases)
        aPlaces.push_back({c.szName, "line " + std::to_string(c.y + 1) + ", mode " + std::to_string(c.nMode), c.aMs, c.nItems});
    if (!QM::Bench::ReportPlaceTimes(g_sLoadStart, g_bMeasured, aPlaces, 20, true))
        g_nExit = 1;
    DocTest::StopHost();
}

} // namespace

int main(int argc, char** argv)
{
    g_sSite = QM::Bench::LastPlainArgument(argc, argv);
    if (g_sSite.empty())
    {
        std::printf("usage: bench_ember_ac SITE\n");
        return 2;
    }
    QM::Bench::RunOffscreen(argc, argv, &Report);
    return g_nExit;
}
