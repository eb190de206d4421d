// The preview's class finder on the WordPress-sized page (bench/PreviewRounds.h: the front page
// linking Debian's block-library sheet and the theme sheet) in the running host, both sheets
// opened by the finder and parsed by the real parser:
// - a rescan of both sheets followed by the page's class collection, against
//   grep -oE '\.[A-Za-z_][-A-Za-z0-9_]*' over the same two files, the wall time of the process,
//   measured in the same run (target: at most 0.5 of grep's time);
// - the collection alone, which every completion of a class attribute runs (target: under 2 ms).
//   build/bin/bench_classfinder

#include "bench/PreviewRounds.h"

#include "Interface/SyntaxParser/IParserComponent.h"
#include "Interface/SyntaxParser/ISynxDocument.h"
#include "PagePeek/components/ClassFinder/ClassFinder.h"
#include "Win/CodePage.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

namespace
{

using namespace PreviewBench;

std::vector<double> g_scan, g_collect, g_grep;
std::string g_sLoadStart;
int g_nClasses = 0;
std::size_t g_nGrepLines = 0;

std::shared_ptr<QM::SyntaxParser::ISynxDocument> ParserDocument(QM::SDK::IDocument* pDocument)
{
    auto pParser = std::dynamic_pointer_cast<QM::SyntaxParser::IParserComponent>(
        DocTest::Host().GetComponent(L"IParserComponent"));
    return pParser->GetSynxDocManager()->GetDocument(pDocument);
}

QM::SDK::IDocument* OpenDocumentOf(const std::wstring& sPath)
{
    for (QM::SDK::IDocument* p : DocTest::Manager().GetDocuments())
        if (p && p->GetPathName() == sPath)
            return p;
    return nullptr;
}

void Measure()
{
    const std::wstring sFolder = Site().folder.W();
    QM::SDK::IDocument* pPage = DocTest::Manager().OpenDocument(Site().sHtml, nullptr, true);
    pPage->Activate();
    auto* pFinder = BrowserImpl()->GetClassFinderImpl();
    const std::wstring sBlocks = sFolder + L"/block-library.css", sTheme = sFolder + L"/theme.css";
    if (!DocTest::PumpUntil([&] { return OpenDocumentOf(sBlocks) && OpenDocumentOf(sTheme); }, 60000))
    {
        std::printf("the page's sheets were not opened\n");
        return;
    }
    auto pBlocks = ParserDocument(OpenDocumentOf(sBlocks));
    auto pTheme = ParserDocument(OpenDocumentOf(sTheme));
    DocTest::PumpUntil([&] { pFinder->CollectClasses(pPage); return pFinder->GetResultCount() == 2; }, 60000);
    DocTest::Pump(500);
    const std::string sOut = Win::ToUtf8(sFolder) + "/grep.out";
    const std::vector<std::string> aGrep{"grep", "-oE", "\\.[A-Za-z_][-A-Za-z0-9_]*", Win::ToUtf8(sBlocks),
                                         Win::ToUtf8(sTheme)};
    for (int i = 0; i < 40; ++i)
    {
        g_scan.push_back(QM::Bench::Milliseconds(
            [&]
            {
                pFinder->ScanDocument(pBlocks.get());
                pFinder->ScanDocument(pTheme.get());
                pFinder->CollectClasses(pPage);
            }));
        g_collect.push_back(QM::Bench::Milliseconds([&] { pFinder->CollectClasses(pPage); }));
        const QM::Bench::SToolRun run = QM::Bench::RunTool(aGrep, {}, sOut);
        if (run.bOk)
            g_grep.push_back(run.fSeconds * 1000);
    }
    g_nClasses = pFinder->GetClassNameCount();
    std::ifstream in(sOut);
    std::string sLine;
    while (std::getline(in, sLine))
        ++g_nGrepLines;
}

void BM_ClassFinder(benchmark::State& state)
{
    DocTest::Host();
    Site();
    g_sLoadStart = QM::Bench::LoadAverages();
    for (auto _ : state)
        Measure();
    state.SetLabel("scan of both sheets and the page's collection, 40 rounds");
}
BENCHMARK(BM_ClassFinder)->Iterations(1)->Unit(benchmark::kMillisecond);

void Report()
{
    if (g_scan.empty() || g_grep.empty())
    {
        std::printf("nothing measured\n");
        return;
    }
    std::printf("build: %s; load at the start %s, at the end %s\n", QM::Bench::BuildKind(), g_sLoadStart.c_str(),
                QM::Bench::LoadAverages().c_str());
    const double dScan = QM::Bench::Median(g_scan), dGrep = QM::Bench::Median(g_grep);
    std::printf("%d class names collected (grep finds %zu dotted names): scan of both sheets and the collection "
                "median %.3f ms, grep's process %.3f ms; ratio %.3f (target <= 0.5)\n",
                g_nClasses, g_nGrepLines, dScan, dGrep, dScan / dGrep);
    std::printf("the collection alone: median %.3f ms, max %.3f ms (target < 2 ms)\n", QM::Bench::Median(g_collect),
                *std::max_element(g_collect.begin(), g_collect.end()));
    DocTest::StopHost();
}

} // namespace

int main(int argc, char** argv)
{
    setenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu --disable-dev-shm-usage", 0);
    return QM::Bench::RunOffscreen(argc, argv, &Report);
}
