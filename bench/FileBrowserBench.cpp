// The "File" bar's update after a parse, in the running host, on the largest PHP file of
// Debian's wordpress package (wp-includes/formatting.php; tools/common.sh unpacks the package):
// the file open in a view, an edit typed into it and the document parsed (not timed), then the
// bar's update from the document's records timed (the merge of its record copies, the entries
// of new records inserted and sorted). Two edits, each typed and taken back in turn:
// - a character at the end of a line inside a function's body, as typing mostly is;
// - a line break at the start of a line inside the file's first function, which moves every
//   record after it: nearly the whole outline is new.
// Each is timed 100 times; the counters are the 50th and 99th percentile, and own_p99_ms the
// clock less the time other processes held the processor. Target: p99 at most 30 ms; the run
// exits with 1 when a case is over it. The typed character is timed once more with every group
// closed, as the bar first shows a file: the update then reads no more than each group's first
// record (target: p99 at most 2 ms).
//   build/bin/bench_bars [--benchmark_filter=FileBrowser]

#include "Quillmere/TextDocument/tests/DocHost.h"

#include "Interface/Editor/IDocBuffer.h"
#include "Interface/Editor/IViewEdit.h"
#include "Interface/SDK/IDocManager.h"
#include "Interface/SDK/IDocument.h"
#include "Interface/SDK/IMainFrame.h"
#include "Interface/SDK/IView.h"
#include "Interface/SyntaxParser/ISynxDocument.h"
#include "Kit/MDIFrameWnd.h"
#include "Synx/Components/FileBrowser/FileBrowserCtrl.h"
#include "Synx/Components/ParserComponent.h"
#include "Win/CodePage.h"

#include "bench/BenchSupport.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace FileBrowserBench
{

using namespace QM::SyntaxParser;

constexpr double kTargetMs = 30;
constexpr double kClosedTargetMs = 2;
constexpr int kEdits = 100;
std::vector<std::string> g_aOver;

// The package's largest PHP file; empty without the package.
std::filesystem::path LargestPhpFile()
{
    namespace fs = std::filesystem;
    const fs::path folder = QM::Bench::WordPressFolder();
    fs::path largest;
    std::uintmax_t nLargest = 0;
    std::error_code ec;
    if (folder.empty())
        return largest;
    for (auto it = fs::recursive_directory_iterator(folder, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec))
        if (it->path().extension() == ".php" && fs::is_regular_file(it->path(), ec) && it->file_size(ec) > nLargest)
        {
            nLargest = it->file_size(ec);
            largest = it->path();
        }
    return largest;
}

struct SFixture
{
    QM::SDK::IDocument* pHost = nullptr;
    std::shared_ptr<ISynxDocument> pDocument;
    QM::Editor::IDocBuffer* pBuffer = nullptr;
    // A bar of the bench's own over the program's documents: it hears of no parse of the file
    // (it follows only documents and views made after it), so that its update is what is timed.
    std::unique_ptr<CFileBrowserCtrl> pBar;
    std::vector<std::wstring> aLines;
    std::size_t nEntries = 0;
    std::string sFile;

    SFixture()
    {
        const std::filesystem::path path = LargestPhpFile();
        if (path.empty())
            return;
        sFile = path.filename().string();
        std::ifstream in(path);
        for (std::string s; std::getline(in, s);)
            aLines.push_back(Win::FromUtf8(s));
        auto* pComponent =
            dynamic_cast<CParserComponent*>(DocTest::Host().GetComponent(L"IParserComponent").get());
        if (!pComponent)
            return;
        pHost = DocTest::Manager().OpenDocument(Win::FromUtf8(path.string()), nullptr, true);
        auto* pStd = dynamic_cast<QM::SDK::IStandartDocument*>(pHost);
        if (!pStd || !pStd->GetActiveView())
            return;
        pBuffer = pStd->GetActiveView()->GetViewEdit()->GetDocBuffer();
        pDocument = pComponent->GetSynxDocManager()->GetDocument(pHost);
        if (!pDocument)
            return;
        pDocument->Parse(true);
        DocTest::Pump(200);
        pBar = std::make_unique<CFileBrowserCtrl>(pComponent->GetDefRegions());
        pBar->Init(&DocTest::Host(), pComponent);
        // Shown, as a bar that keeps an outline is, in the main frame's window.
        if (!pBar->Create(DocTest::Host().GetMainFrame()->GetFrameWnd()))
            return;
        pBar->Move(0, 0, 300, 600);
        DocTest::Pump(50);
        pBar->Rebuild();
        // The groups open, as a user looking at the file's functions keeps them: the bar makes
        // entries only below what is open.
        using TItems = CFileBrowserCtrl::TItems;
        for (TItems::iterator heading = pBar->Items().begin(); heading.node; heading = TItems::next_sibling(heading))
            for (TItems::iterator group = TItems::first_child(heading); group.node; group = TItems::next_sibling(group))
                pBar->Control().Expand(group, 2);
        for (auto it = pBar->Items().begin(); it.node; ++it)
            ++nEntries;
    }
    ~SFixture()
    {
        pBar.reset();
        DocTest::CloseAllDocuments();
    }
    bool Ready() const { return pBar && pBuffer && nEntries > 100; }

    // The first line inside the body of the first function declared at the file's top level.
    int FirstBodyLine() const
    {
        for (std::size_t i = 0; i + 1 < aLines.size(); ++i)
            if (aLines[i].rfind(L"function ", 0) == 0)
                return int(i) + 1;
        return 1;
    }
    void Insert(int x, int y, const std::wstring& s)
    {
        QM::Editor::CTextIterator at = pBuffer->Begin();
        at.SetPos(x, y);
        pBuffer->InsertText(at, s);
    }
    void Delete(int x1, int y1, int x2, int y2)
    {
        QM::Editor::CTextIterator from = pBuffer->Begin();
        from.SetPos(x1, y1);
        QM::Editor::CTextIterator to = pBuffer->Begin();
        to.SetPos(x2, y2);
        pBuffer->DeleteText(from, to);
    }
};

std::unique_ptr<SFixture> g_pFixture;

SFixture& Fixture()
{
    if (!g_pFixture)
        g_pFixture = std::make_unique<SFixture>();
    return *g_pFixture;
}

// Edits with fnEdit(n) (the n-th edit), parses, and times the bar's update after each.
void TimeUpdates(benchmark::State& state, const char* szCase, const std::function<void(int)>& fnEdit,
                 double nTargetMs = kTargetMs)
{
    SFixture& f = Fixture();
    if (!f.Ready())
    {
        state.SkipWithError("the largest PHP file of Debian's wordpress package is missing (tools/common.sh "
                            "unpacks it)");
        return;
    }
    std::vector<double> aMs, aOwnMs;
    QM::Bench::CRunQueueWait wait;
    for (auto _ : state)
    {
        for (int n = 0; n < kEdits; ++n)
        {
            fnEdit(n);
            f.pDocument->Parse(false);
            const double waited = wait.Ms();
            const auto t0 = std::chrono::steady_clock::now();
            f.pBar->Update();
            const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
            aMs.push_back(ms);
            aOwnMs.push_back(ms - (wait.Ms() - waited));
        }
    }
    std::size_t nEntries = 0;
    for (auto it = f.pBar->Items().begin(); it.node; ++it)
        ++nEntries;
    state.counters["p50_ms"] = QM::Bench::Percentile(aMs, 0.5);
    state.counters["p99_ms"] = QM::Bench::Percentile(aMs, 0.99);
    state.counters["own_p99_ms"] = QM::Bench::Percentile(aOwnMs, 0.99);
    state.counters["entries"] = static_cast<double>(nEntries);
    if (QM::Bench::Percentile(aMs, 0.99) > nTargetMs)
        g_aOver.push_back(szCase);
}

void BM_FileBrowserUpdateAfterATypedCharacter(benchmark::State& state)
{
    SFixture& f = Fixture();
    const int y = f.FirstBodyLine();
    const int x = y < int(f.aLines.size()) ? int(f.aLines[std::size_t(y)].size()) : 0;
    TimeUpdates(state, "a typed character",
                [&](int n)
                {
                    if (n % 2 == 0)
                        f.Insert(x, y, L" ");
                    else
                        f.Delete(x, y, x + 1, y);
                });
}
BENCHMARK(BM_FileBrowserUpdateAfterATypedCharacter)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_FileBrowserUpdateAfterATypedCharacterWithEveryGroupClosed(benchmark::State& state)
{
    SFixture& f = Fixture();
    if (f.Ready())
    {
        // Closed, then made again (a rebuild opens what was open): the groups show only that they
        // have records.
        using TItems = CFileBrowserCtrl::TItems;
        for (TItems::iterator heading = f.pBar->Items().begin(); heading.node;
             heading = TItems::next_sibling(heading))
            for (TItems::iterator group = TItems::first_child(heading); group.node;
                 group = TItems::next_sibling(group))
                f.pBar->Control().Expand(group, 1);
        f.pBar->Rebuild();
    }
    const int y = f.FirstBodyLine();
    const int x = y < int(f.aLines.size()) ? int(f.aLines[std::size_t(y)].size()) : 0;
    TimeUpdates(
        state, "a typed character, every group closed",
        [&](int n)
        {
            if (n % 2 == 0)
                f.Insert(x, y, L" ");
            else
                f.Delete(x, y, x + 1, y);
        },
        kClosedTargetMs);
}

void BM_FileBrowserUpdateAfterANewLineMovingEveryRecord(benchmark::State& state)
{
    SFixture& f = Fixture();
    const int y = f.FirstBodyLine();
    TimeUpdates(state, "a new line moving every record",
                [&](int n)
                {
                    if (n % 2 == 0)
                        f.Insert(0, y, L"\n");
                    else
                        f.Delete(0, y, 0, y + 1);
                });
}
BENCHMARK(BM_FileBrowserUpdateAfterANewLineMovingEveryRecord)->Iterations(1)->Unit(benchmark::kMillisecond);
// Last: it closes the groups the others keep open.
BENCHMARK(BM_FileBrowserUpdateAfterATypedCharacterWithEveryGroupClosed)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

void Report()
{
    std::printf("file: %s, %zu entries in the bar; target (p99): %g ms an update\n", Fixture().sFile.c_str(),
                Fixture().nEntries, kTargetMs);
    for (const std::string& sCase : g_aOver)
        std::printf("over its target: %s\n", sCase.c_str());
    std::fflush(stdout);
    // While the application lives: the bar and the documents go before the host.
    g_pFixture.reset();
}

bool AnyOver()
{
    return !g_aOver.empty();
}

} // namespace FileBrowserBench
