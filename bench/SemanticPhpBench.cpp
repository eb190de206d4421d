// The PHP semantic consumers (semantic parser, array and arrow collectors, doc-comment reader,
// bracket pairs, whose stored pairs the semantic parser's partial passes resume by) on the PHP files of Debian's wordpress package, which tools/common.sh unpacks: their
// throughput over every file after lexing (compare bench_phplex's for the lexer), a whole pass
// over the largest file, and the pass after "(" is typed in its middle, each with the store into
// the structures keeper. The region streams are recorded from the real lexer first, so only the
// consumers are measured.
//
//   build/bin/bench_semantic_php [--benchmark_repetitions=5]
// Targets on the largest file: whole pass at most 50 ms, the pass after a typed "(" at most 5 ms
// (counter p99_ms).
#include "bench/BenchSupport.h"
#include "bench/SemanticBenchKit.h"

#include "Lib/SynxBase/DefRegions.h"
#include "Lib/SynxBase/Reader.h"
#include "Synx/Components/Semantic/BracketSemanticParser.h"
#include "Synx/Components/Semantic/PhpDocSemanticParser.h"
#include "Synx/Components/Semantic/PhpSemanticParser.h"
#include "Synx/Components/Semantic/PhpUsageParsers.h"
#include "Synx/Components/State/LanguageParsers.h"
#include "Synx/Components/SynxDocument/SynxDocument.h"
#include "Synx/Parser/ParserBase.h"
#include "Win/CodePage.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

using namespace QM::SyntaxParser;
using QM::Base::CTextPoint;

namespace
{

namespace fs = std::filesystem;

// One PHP document with the consumers a view's document has, fed recorded regions.
struct SDocument
{
    std::shared_ptr<CSynxDocument> pDocument = std::make_shared<CSynxDocument>();
    std::shared_ptr<CSimpleReader> pReader = std::make_shared<CSimpleReader>();
    std::shared_ptr<CParserBase> pParser;
    std::shared_ptr<CPhpSemanticParser> pPhp;
    std::vector<IStateRegionHandler*> aConsumers;
    std::vector<SStateRegion> aRegions;
    std::wstring sText;
    std::size_t nBytes = 0;

    SDocument(CDefRegions& regions, const std::wstring& sText)
        : pParser(std::make_shared<CParserBase>(pReader, new CXmlPhpParser(&regions, false))),
          pPhp(std::make_shared<CPhpSemanticParser>(&regions, false))
    {
        pReader->SetText(sText);
        this->sText = sText;
        nBytes = Win::ToUtf8(sText).size();
        aRegions = QM::Bench::RecordRegions(*pParser);

        auto pArrays = std::make_shared<CPhpArraysSemanticParser>(&regions);
        auto pArrow = std::make_shared<CPhpArrowSemanticParser>(&regions, nullptr);
        auto pDoc = std::make_shared<CPhpDocSemanticParser>(&regions);
        auto pBrackets = std::make_shared<CPhpBracketSemanticParser>(&regions, L"PHP");
        pPhp->SetReader(pReader);
        pDocument->AddComponent(pReader);
        pDocument->AddComponent(pParser);
        pDocument->AddComponent(pPhp);
        pDocument->AddComponent(pArrow);
        pDocument->AddComponent(pArrays);
        pDocument->AddComponent(pDoc);
        pDocument->AddComponent(pBrackets);
        pDocument->InitComponents();
        // Measured by hand below, not through the parser's own passes.
        for (IStateRegionHandler* p : std::initializer_list<IStateRegionHandler*>{pArrow.get(), pArrays.get(),
                                                                                  pDoc.get(), pBrackets.get()})
            pParser->RemoveBackgroundConsumer(p);
        aConsumers = {pPhp.get(), pArrow.get(), pArrays.get(), pDoc.get(), pBrackets.get()};
    }
    ~SDocument() { pDocument->Close(); }

    // One pass as the cache delivers it: consumer by consumer, then "done" to those that took part.
    void Pass(const SChangedRange& change, const std::vector<SStateRegion>& aStream)
    {
        std::vector<IStateRegionHandler*> aTook;
        for (IStateRegionHandler* p : aConsumers)
        {
            if (!p->OnParseBegin(change, pReader))
                continue;
            aTook.push_back(p);
            for (const SStateRegion& region : aStream)
                if (p->OnRegion(region))
                    break;
            p->OnParseEnd();
        }
        for (IStateRegionHandler* p : aTook)
            p->OnParseDone();
    }
};

struct SFixture
{
    CDefRegions regions;
    std::vector<fs::path> aFiles;
    std::unique_ptr<SDocument> pLargest;

    SFixture()
    {
        const fs::path folder = QM::Bench::WordPressFolder();
        if (folder.empty())
            return;
        for (auto it = fs::recursive_directory_iterator(folder); it != fs::recursive_directory_iterator(); ++it)
            if (it->path().extension() == ".php" && fs::is_regular_file(it->path()))
                aFiles.push_back(it->path());
        std::sort(aFiles.begin(), aFiles.end());
        fs::path largest;
        for (const fs::path& path : aFiles)
            if (largest.empty() || fs::file_size(path) > fs::file_size(largest))
                largest = path;
        if (!largest.empty())
            pLargest = std::make_unique<SDocument>(regions, QM::Bench::ReadText(largest));
    }
};

SFixture& Fixture()
{
    static SFixture s_fixture;
    return s_fixture;
}

double Ms(std::chrono::steady_clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

constexpr const char* kMissing = "Debian's wordpress package is missing (tools/common.sh unpacks it)";

void BM_PhpConsumersAllFiles(benchmark::State& state)
{
    SFixture& f = Fixture();
    if (!f.pLargest)
    {
        state.SkipWithError(kMissing);
        return;
    }
    // One document at a time (all of them would hold every file's regions at once); only the
    // consumers' passes are timed.
    std::size_t nBytes = 0;
    for (auto _ : state)
    {
        double ms = 0;
        for (const fs::path& path : f.aFiles)
        {
            SDocument document(f.regions, QM::Bench::ReadText(path));
            const auto t0 = std::chrono::steady_clock::now();
            document.Pass(SChangedRange(), document.aRegions);
            ms += Ms(std::chrono::steady_clock::now() - t0);
            nBytes += document.nBytes;
        }
        state.SetIterationTime(ms / 1000);
    }
    state.SetBytesProcessed(static_cast<int64_t>(nBytes));
    state.counters["files"] = static_cast<double>(f.aFiles.size());
}
BENCHMARK(BM_PhpConsumersAllFiles)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_PhpConsumersLargestFileWholePass(benchmark::State& state)
{
    SFixture& f = Fixture();
    if (!f.pLargest)
    {
        state.SkipWithError(kMissing);
        return;
    }
    std::vector<double> aMs;
    for (auto _ : state)
    {
        const auto t0 = std::chrono::steady_clock::now();
        f.pLargest->Pass(SChangedRange(), f.pLargest->aRegions);
        const double ms = Ms(std::chrono::steady_clock::now() - t0);
        aMs.push_back(ms);
        state.SetIterationTime(ms / 1000);
    }
    state.counters["p99_ms"] = QM::Bench::Percentile(aMs, 0.99);
    state.counters["kB"] = static_cast<double>(f.pLargest->nBytes) / 1024;
}
BENCHMARK(BM_PhpConsumersLargestFileWholePass)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(50);

void BM_PhpConsumersAfterTypedParenthesis(benchmark::State& state)
{
    SFixture& f = Fixture();
    if (!f.pLargest)
    {
        state.SkipWithError(kMissing);
        return;
    }
    SDocument& d = *f.pLargest;
    const std::wstring sText = d.sText;
    std::size_t nOffset = 0;
    const CTextPoint at = QM::Bench::MiddleLineStart(sText, nOffset);
    const CTextPoint after(1, at.y);
    std::wstring sTyped = sText;
    sTyped.insert(nOffset, L"(");
    auto& keeper = static_cast<CSynxStructuresKeeper&>(*d.pDocument->GetStructuresKeeper());
    d.Pass(SChangedRange(), d.aRegions);
    // The regions of the typed text, recorded once.
    d.pReader->SetText(sTyped);
    const std::vector<SStateRegion> aTyped = QM::Bench::RecordRegions(*d.pParser);
    std::vector<double> aMs;
    for (auto _ : state)
    {
        d.pReader->SetText(sTyped);
        keeper.OnTextInserted(at, after);
        const SChangedRange typed{at, after, L"(", SChangedRange::Inserted};
        const auto t0 = std::chrono::steady_clock::now();
        d.Pass(typed, aTyped);
        const double ms = Ms(std::chrono::steady_clock::now() - t0);
        aMs.push_back(ms);
        state.SetIterationTime(ms / 1000);
        // Undone again, outside the measure.
        keeper.OnTextDeleting(at, after);
        d.pReader->SetText(sText);
        d.Pass(SChangedRange(), d.aRegions);
    }
    state.counters["p99_ms"] = QM::Bench::Percentile(aMs, 0.99);
}
BENCHMARK(BM_PhpConsumersAfterTypedParenthesis)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(50);

} // namespace

int main(int argc, char** argv)
{
    return QM::Bench::RunOffscreen(argc, argv);
}
