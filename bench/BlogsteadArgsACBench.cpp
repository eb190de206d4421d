// Blogstead's function-argument completion in the running host (Blogstead.so from the program's
// Plugins/, with the generated wpac.xml): a site written to a temporary folder and opened as a
// project, a theme file of 2,000 template-tag calls with ten caret places after them open in a
// view and parsed, and the plug-in's handler asked as the completion manager asks it (IsInContext,
// then CollectItems) 1,000 times at each place: option names after the quote and after an "&",
// an option's values, a one-word function's words in either quotes, a name of another function,
// and a place after a closing quote that gets nothing. Prints the 50th and 99th percentile of each
// place against the target (p99 under 20 ms) and exits 1 when a place misses it.
//   build/bin/bench_argsac

#include "Quillmere/TextDocument/tests/DocHost.h"

#include "Interface/Projectory/IPMComponent.h"
#include "Interface/Projectory/IProjectory.h"
#include "Interface/SDK/IApplication.h"
#include "Interface/SDK/IDocManager.h"
#include "Interface/SyntaxParser/IACManager.h"
#include "Interface/SyntaxParser/IParser.h"
#include "Interface/SyntaxParser/IParserComponent.h"
#include "Interface/SyntaxParser/ISynxDocument.h"
#include "Lib/testing/TempFolder.h"
#include "Plugins/Blogstead/Components/BXFuncArgs.h"
#include "Win/CodePage.h"

#include "bench/BenchSupport.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

namespace
{

struct SPlace
{
    const char* szName;
    // The line, its caret at the "|".
    const char* szLine;
};

const std::vector<SPlace> kPlaces = {
    {"the names after the quote", "<?php wp_list_pages('|'); ?>"},
    {"the names after an \"&\"", "<?php wp_list_pages('depth=1&title_li=&|'); ?>"},
    {"sort_column's values", "<?php wp_list_pages('depth=2&sort_column=|'); ?>"},
    {"orderby's values", "<?php wp_list_categories('orderby=|&hide_empty=0'); ?>"},
    {"bloginfo's words", "<?php bloginfo('|'); ?>"},
    {"get_bloginfo's words in double quotes", "<?php echo get_bloginfo(\"|\"); ?>"},
    {"wp_get_archives' names", "<?php wp_get_archives('type=monthly&|'); ?>"},
    {"wp_tag_cloud's names, a word begun", "<?php wp_tag_cloud('smallest=8&lar|'); ?>"},
    {"a value begun", "<?php wp_list_pages('sort_column=menu|'); ?>"},
    {"after the closing quote", "<?php wp_list_pages('depth=1'|); ?>"},
};

std::string g_sLoadStart;
std::vector<QM::Bench::SPlaceTimes> g_aTimes;

void Measure()
{
    QM::SDK::IApplication& app = DocTest::Host();
    QM::Projectory::IProjectory* pProject = QM::Projectory::FindProjectory(&app);
    if (!pProject || !app.GetPlugin(L"Blogstead Plugin"))
    {
        std::printf("no project manager or no Blogstead plug-in in the host\n");
        return;
    }
    QM::Testing::CTempFolder site("qm_bench_argsac");
    site.Write("wp-content/index.php", "<?php\n");
    site.Write("site.qmpprj", "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\r\n<project name=\"site\"><settings></settings></project>");
    std::string sText = "<html><body>\n";
    for (int i = 0; i < 2000; ++i)
        sText += "<li><?php wp_list_pages('depth=" + std::to_string(i % 5) + "&sort_column=menu_order&title_li='); ?></li>\n";
    std::vector<std::pair<int, int>> aCarets;
    int y = 2001;
    for (const SPlace& place : kPlaces)
    {
        std::string sLine = place.szLine;
        const std::size_t nAt = sLine.find('|');
        sLine.erase(nAt, 1);
        aCarets.emplace_back(static_cast<int>(nAt), y++);
        sText += sLine + "\n";
    }
    const std::string sTheme = site.Write("wp-content/themes/bench/index.php", sText);
    pProject->OpenProject(site.W() + L"/site.qmpprj");
    QM::SDK::IDocument* pHost = DocTest::Manager().OpenDocument(Win::FromUtf8(sTheme), nullptr, true);
    auto pParserComponent =
        std::dynamic_pointer_cast<QM::SyntaxParser::IParserComponent>(app.GetComponent(L"IParserComponent"));
    auto pDocument = pHost && pParserComponent ? pParserComponent->GetSynxDocManager()->GetDocument(pHost) : nullptr;
    const auto aParsers = pDocument ? pDocument->GetComponents(L"CBXFuncArgsParser") : decltype(pDocument->GetComponents(L""))();
    auto pArgs = aParsers.empty() ? nullptr : std::dynamic_pointer_cast<Blogstead::CBXFuncArgsParser>(aParsers.front());
    if (!pArgs)
    {
        std::printf("the theme file did not open with the plug-in's argument parser\n");
        return;
    }
    if (!DocTest::PumpUntil([&] { return pArgs->GetCalls().size() == 2000 + kPlaces.size(); }, 120000))
    {
        std::printf("the theme file's pass did not record its calls\n");
        return;
    }
    auto pManager = std::dynamic_pointer_cast<QM::SyntaxParser::IACManager>(pDocument->GetComponent(L"IACManager"));
    const std::shared_ptr<QM::SyntaxParser::IACHandler> pHandler =
        pManager ? pManager->FindHandler(L"CBXFuncArgsACHandler") : nullptr;
    if (!pHandler)
    {
        std::printf("the theme file has no argument completion\n");
        return;
    }
    for (std::size_t n = 0; n < kPlaces.size(); ++n)
    {
        QM::Bench::SPlaceTimes times;
        times.sName = kPlaces[n].szName;
        times.sWhere = "line " + std::to_string(aCarets[n].second + 1) + ", column " + std::to_string(aCarets[n].first + 1);
        QM::Bench::TimeCompletion<QM::SyntaxParser::TACItems>(*pHandler, aCarets[n].first, aCarets[n].second, 1000,
                                                             times.aMs, times.nItems);
        g_aTimes.push_back(std::move(times));
    }
    DocTest::CloseAllDocuments();
    pProject->CloseProject(false);
}

void BM_BlogsteadArgumentCompletion(benchmark::State& state)
{
    DocTest::Host();
    g_sLoadStart = QM::Bench::LoadAverages();
    for (auto _ : state)
        Measure();
    state.SetLabel("IsInContext and CollectItems of the Blogstead argument completion");
}
BENCHMARK(BM_BlogsteadArgumentCompletion)->Iterations(1)->Unit(benchmark::kMillisecond);

int g_nExit = 0;

void Report()
{
    // Every place but the last lists something.
    bool bListed = g_aTimes.size() == kPlaces.size();
    for (std::size_t n = 0; bListed && n + 1 < g_aTimes.size(); ++n)
        bListed = g_aTimes[n].nItems > 0;
    if (!QM::Bench::ReportPlaceTimes(g_sLoadStart, !g_aTimes.empty(), g_aTimes, 20, false) || !bListed)
        g_nExit = 1;
    DocTest::StopHost();
}

} // namespace

int main(int argc, char** argv)
{
    QM::Bench::RunOffscreen(argc, argv, &Report);
    return g_nExit;
}
