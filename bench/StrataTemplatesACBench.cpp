// Strata template completion in the running host (Strata.so from the program's Plugins/): a
// legacy project that bench/strata_tplac.sh generates (10,000 modules, each with an actions file
// assigning template variables in its actions) opened as a project and parsed, one module's
// template open in a view with the caret after "$", and the template handler's IsInContext and
// CollectItems asked 1,000 times there and 1,000 times after "$po"; each case's 50th and 99th
// percentile printed against the target (p99 under 20 ms). Exits 1 over the target.
//   build/bin/bench_strata_tplac SITE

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
#include "Plugins/Strata/Components/StrataComponent.h"
#include "Win/CodePage.h"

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
    // The caret stands after the last occurrence of this text in the template.
    std::string sAfter;
    int x = -1;
    int y = -1;
    std::vector<double> aMs;
    std::size_t nItems = 0;
};

SCase g_cases[] = {SCase("$", "echo $"), SCase("$po", "echo $po")};
std::string g_sSite;
std::string g_sLoadStart;
bool g_bMeasured = false;
// The module whose template is opened: in the middle of the store.
const char* const kModule = "module05000";

void FindPlaces(const std::string& sPath)
{
    std::ifstream in(sPath);
    std::string sLine;
    for (int y = 0; std::getline(in, sLine); ++y)
        for (SCase& c : g_cases)
        {
            const std::size_t nAt = sLine.rfind(c.sAfter);
            if (nAt != std::string::npos && nAt + c.sAfter.size() == sLine.size())
                c.x = static_cast<int>(sLine.size()), c.y = y;
        }
}

void Measure()
{
    QM::SDK::IApplication& app = DocTest::Host();
    QM::Projectory::IProjectory* pProject = QM::Projectory::FindProjectory(&app);
    auto pParserComponent =
        std::dynamic_pointer_cast<QM::SyntaxParser::IParserComponent>(app.GetComponent(L"IParserComponent"));
    auto* pPlugin = dynamic_cast<CStrataComponent*>(app.GetPlugin(L"Strata Plugin"));
    if (!pProject || !pParserComponent || !pPlugin)
    {
        std::printf("no project manager, parser component or Strata plug-in in the host\n");
        return;
    }
    bool bParsed = false;
    boost::signals2::scoped_connection projectParsed =
        pParserComponent->GetCodeStructure()->sigProjectParsed.connect([&bParsed] { bParsed = true; });
    pProject->OpenProject(Win::FromUtf8(g_sSite + "/site.qmpprj"));
    if (!DocTest::PumpUntil([&] { return bParsed; }, 600000))
    {
        std::printf("the project's parse did not end\n");
        return;
    }
    if (pPlugin->GetDocManager().GetProjectKind() != 1)
    {
        std::printf("the site was not taken for a legacy Strata project\n");
        return;
    }
    const std::string sTemplate = g_sSite + "/apps/frontend/modules/" + kModule + "/templates/showSuccess.php";
    FindPlaces(sTemplate);
    QM::SDK::IDocument* pHost = DocTest::Manager().OpenDocument(Win::FromUtf8(sTemplate), nullptr, true);
    if (!pHost)
    {
        std::printf("the template did not open\n");
        return;
    }
    auto pDocument = pParserComponent->GetSynxDocManager()->GetDocument(pHost);
    auto pParser = pDocument ? std::dynamic_pointer_cast<QM::SyntaxParser::IParser>(pDocument->GetComponent(L"IParser")) : nullptr;
    if (!pParser || !DocTest::PumpUntil([&] { return !pParser->IsBackgroundPending(); }, 60000))
    {
        std::printf("the template's parse did not end\n");
        return;
    }
    auto pManager = std::dynamic_pointer_cast<QM::SyntaxParser::IACManager>(pDocument->GetComponent(L"IACManager"));
    std::shared_ptr<QM::SyntaxParser::IACHandler> pHandler =
        pManager ? pManager->FindHandler(L"CStrataTemplatesACHandler") : nullptr;
    if (!pHandler)
    {
        std::printf("the template has no Strata completion handler\n");
        return;
    }
    for (SCase& c : g_cases)
    {
        if (c.y < 0 || !pHandler->IsInContext(c.x, c.y))
        {
            std::printf("%s: no place found, or not in context\n", c.szName);
            return;
        }
        QM::Bench::TimeCompletion<QM::SyntaxParser::TACItems>(*pHandler, c.x, c.y, 1000, c.aMs, c.nItems);
    }
    g_bMeasured = true;
    DocTest::CloseAllDocuments();
    pProject->CloseProject(false);
}

void BM_StrataTemplateCompletion(benchmark::State& state)
{
    DocTest::Host();
    g_sLoadStart = QM::Bench::LoadAverages();
    for (auto _ : state)
        Measure();
    state.SetLabel("IsInContext and CollectItems of the Strata template handler, 1,000 times a case");
}
BENCHMARK(BM_StrataTemplateCompletion)->Iterations(1)->Unit(benchmark::kMillisecond);

int g_nExit = 0;

void Report()
{
    std::vector<QM::Bench::SPlaceTimes> aPlaces;
    for (const SCase& c : g_cases)
        aPlaces.push_back({c.szName, "line " + std::to_string(c.y + 1) + " of " + kModule + "'s template", c.aMs, c.nItems});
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
        std::printf("usage: bench_strata_tplac SITE\n");
        return 2;
    }
    QM::Bench::RunOffscreen(argc, argv, &Report);
    return g_nExit;
}
