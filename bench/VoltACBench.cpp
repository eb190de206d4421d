// Volt completion in the running host (Raptorix.so from the program's Plugins/): the 20,000-line
// template of tools/data/volt_corpus.py open in a view and parsed, its Volt completion handler's
// CollectItems asked 1,000 times at a caret right after a filter bar ("{{ name|") and 1,000 times
// inside a statement tag ("{% for "), each case's 50th and 99th percentile printed against the
// target (p99 under 20 ms). No outside tool does this job. Exits 1 over the target.
//   build/bin/bench_volt_ac

#include "Quillmere/TextDocument/tests/DocHost.h"

#include "Interface/SDK/IDocManager.h"
#include "Interface/SyntaxParser/IACManager.h"
#include "Interface/SyntaxParser/IParser.h"
#include "Interface/SyntaxParser/IParserComponent.h"
#include "Interface/SyntaxParser/ISynxDocument.h"
#include "Lib/testing/TempFolder.h"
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
    explicit SCase(const char* sz) : szName(sz) {}
    const char* szName;
    int x = -1;
    int y = -1;
    std::vector<double> aMs;
    std::size_t nItems = 0;
};

SCase g_cases[] = {SCase("after a filter bar"), SCase("inside a statement tag")};
std::string g_sLoadStart;
bool g_bMeasured = false;

// The first place of each case in the template's text: right after a "|" inside "{{ ... }}" on
// one line, right after "{% for ".
void FindPlaces(const std::string& sPath)
{
    std::ifstream in(sPath);
    std::string sLine;
    for (int y = 0; std::getline(in, sLine); ++y)
    {
        const std::size_t nOpen = sLine.find("{{");
        const std::size_t nBar = nOpen == std::string::npos ? std::string::npos : sLine.find('|', nOpen);
        if (g_cases[0].y < 0 && nBar != std::string::npos && sLine.find("}}", nBar) != std::string::npos)
            g_cases[0].x = static_cast<int>(nBar) + 1, g_cases[0].y = y;
        const std::size_t nFor = sLine.find("{% for ");
        if (g_cases[1].y < 0 && nFor != std::string::npos)
            g_cases[1].x = static_cast<int>(nFor) + 7, g_cases[1].y = y;
    }
}

void Measure()
{
    QM::Testing::CTempFolder folder("qm_bench_volt_ac");
    const QM::Bench::SToolRun corpus =
        QM::Bench::RunTool({"python3", QM_SOURCE_ROOT "/tools/data/volt_corpus.py", folder.Path(), "--small", "0"}, {},
                           folder.Path() + "/corpus.out");
    const std::string sPath = folder.Path() + "/big.volt";
    if (!corpus.bOk)
    {
        std::printf("tools/data/volt_corpus.py did not write the template\n");
        return;
    }
    FindPlaces(sPath);
    QM::SDK::IDocument* pHost = DocTest::Manager().OpenDocument(Win::FromUtf8(sPath), nullptr, true);
    auto pParserComponent =
        std::dynamic_pointer_cast<QM::SyntaxParser::IParserComponent>(DocTest::Host().GetComponent(L"IParserComponent"));
    if (!pHost || !pParserComponent)
    {
        std::printf("the template did not open\n");
        return;
    }
    auto pDocument = pParserComponent->GetSynxDocManager()->GetDocument(pHost);
    auto pParser = std::dynamic_pointer_cast<QM::SyntaxParser::IParser>(pDocument->GetComponent(L"IParser"));
    int nParsed = 0;
    boost::signals2::scoped_connection parsed =
        pDocument->sigParsed.connect([&](QM::SyntaxParser::ISynxDocument*) { ++nParsed; });
    if (!DocTest::PumpUntil([&] { return nParsed > 0 && !pParser->IsBackgroundPending(); }, 120000))
    {
        std::printf("the template's parse did not end\n");
        return;
    }
    auto pManager = std::dynamic_pointer_cast<QM::SyntaxParser::IACManager>(pDocument->GetComponent(L"IACManager"));
    std::shared_ptr<QM::SyntaxParser::IACHandler> pHandler = pManager ? pManager->FindHandler(L"CVoltACHandler") : nullptr;
    if (!pHandler)
    {
        std::printf("the template has no Volt completion handler\n");
        return;
    }
    for (SCase& c : g_cases)
    {
        if (c.y < 0 || !pHandler->IsInContext(c.x, c.y))
        {
            std::printf("%s: no place in Volt code found\n", c.szName);
            return;
        }
        for (int i = 0; i < 1000; ++i)
        {
            QM::SyntaxParser::TACItems aItems;
            c.aMs.push_back(QM::Bench::Milliseconds([&] { pHandler->CollectItems(aItems, c.x, c.y); }));
            c.nItems = aItems.size();
        }
    }
    g_bMeasured = true;
    DocTest::Manager().CloseAll()->Close();
}

void BM_VoltCompletion(benchmark::State& state)
{
    DocTest::Host();
    g_sLoadStart = QM::Bench::LoadAverages();
    for (auto _ : state)
        Measure();
    state.SetLabel("CollectItems of the Volt handler, 1,000 times a case");
}
BENCHMARK(BM_VoltCompletion)->Iterations(1)->Unit(benchmark::kMillisecond);

int g_nExit = 0;

void Report()
{
    std::vector<QM::Bench::SPlaceTimes> aPlaces;
    for (const SCase& c : g_cases)
        aPlaces.push_back({c.szName, "line " + std::to_string(c.y + 1) + ", column " + std::to_string(c.x), c.aMs, c.nItems});
    if (!QM::Bench::ReportPlaceTimes(g_sLoadStart, g_bMeasured, aPlaces, 20, false))
        g_nExit = 1;
    DocTest::StopHost();
}

} // namespace

int main(int argc, char** argv)
{
    QM::Bench::RunOffscreen(argc, argv, &Report);
    return g_nExit;
}
