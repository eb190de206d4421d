// The bracket parser on jQuery (wp-includes/js/jquery/jquery.js of Debian's wordpress package,
// which tools/common.sh unpacks): its share of a whole pass, and its pass after ")" is typed in
// the middle of the file, each with the store into the structures keeper. The region streams are
// recorded from the real JavaScript lexer first, so only the bracket parser is measured.
//
//   build/bin/bench_semantic [--benchmark_repetitions=5]
// Targets: whole pass at most 10 ms, the pass after a typed ")" at most 1 ms (counter p99_ms).
#include "bench/BenchSupport.h"

#include "Lib/SynxBase/DefRegions.h"
#include "Lib/SynxBase/Reader.h"
#include "Synx/Components/Semantic/BracketSemanticParser.h"
#include "Synx/Components/State/LanguageParsers.h"
#include "Synx/Components/SynxDocument/SynxDocument.h"
#include "Synx/Parser/ParserBase.h"
#include "Win/CodePage.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>

using namespace QM::SyntaxParser;
using QM::Base::CTextPoint;

namespace
{

std::filesystem::path JQuery()
{
    namespace fs = std::filesystem;
    std::vector<fs::path> aFolders;
    if (const char* sz = std::getenv("QM_WORDPRESS"))
        aFolders.emplace_back(sz);
    aFolders.emplace_back("/usr/share/wordpress");
    if (const char* sz = std::getenv("HOME"))
        aFolders.push_back(fs::path(sz) / ".cache/quillmere/wordpress/usr/share/wordpress");
    for (const fs::path& folder : aFolders)
        if (fs::is_regular_file(folder / "wp-includes/js/jquery/jquery.js"))
            return folder / "wp-includes/js/jquery/jquery.js";
    return {};
}

std::wstring ReadText(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::wstring s = Win::FromUtf8(std::string(std::istreambuf_iterator<char>(in), {}));
    std::erase(s, L'\r');
    return s;
}

// Keeps every region of a pass.
class CRecorder : public IStateRegionHandler
{
public:
    bool OnParseBegin(const SChangedRange&, std::shared_ptr<IReader>) override
    {
        m_aRegions.clear();
        return true;
    }
    void OnParseEnd() override {}
    void OnParseDone() override {}
    bool OnRegion(const SStateRegion& region) override
    {
        m_aRegions.push_back(region);
        return false;
    }
    std::wstring GetHandlerName() override { return L"CRecorder"; }

    std::vector<SStateRegion> m_aRegions;
};

std::vector<SStateRegion> Lex(CDefRegions& regions, const std::shared_ptr<CSimpleReader>& pReader)
{
    CParserBase parser(pReader, new CJSParser(&regions, false));
    CRecorder recorder;
    parser.AddBackgroundConsumer(&recorder);
    parser.Parse(true);
    parser.RemoveBackgroundConsumer(&recorder);
    return recorder.m_aRegions;
}

struct SFixture
{
    CDefRegions regions;
    std::shared_ptr<CSynxDocument> pDocument = std::make_shared<CSynxDocument>();
    std::shared_ptr<CSimpleReader> pReader = std::make_shared<CSimpleReader>();
    std::shared_ptr<CSimpleReader> pTypedReader = std::make_shared<CSimpleReader>();
    std::shared_ptr<CJSBracketSemanticParser> pParser = std::make_shared<CJSBracketSemanticParser>(&regions, L"JS");
    std::vector<SStateRegion> aRegions;
    std::vector<SStateRegion> aTypedRegions;
    CTextPoint at;
    bool bReady = false;

    SFixture()
    {
        const std::filesystem::path path = JQuery();
        if (path.empty())
            return;
        std::wstring sText = ReadText(path);
        pReader->SetText(sText);
        aRegions = Lex(regions, pReader);
        // ")" at the start of the middle line, inside a function body.
        at = CTextPoint(0, static_cast<int>(std::count(sText.begin(), sText.end(), L'\n') / 2));
        std::size_t nOffset = 0;
        for (int y = 0; y < at.y; ++y)
            nOffset = sText.find(L'\n', nOffset) + 1;
        sText.insert(nOffset, L")");
        pTypedReader->SetText(sText);
        aTypedRegions = Lex(regions, pTypedReader);
        pDocument->AddComponent(pReader);
        pDocument->AddComponent(pParser);
        pDocument->InitComponents();
        bReady = true;
    }
    ~SFixture() { pDocument->Close(); }

    ISynxStructuresKeeper& Keeper() { return *pDocument->GetStructuresKeeper(); }

    void Pass(const SChangedRange& change, const std::shared_ptr<CSimpleReader>& pText,
              const std::vector<SStateRegion>& aStream)
    {
        if (!pParser->OnParseBegin(change, pText))
            return;
        for (const SStateRegion& region : aStream)
            pParser->OnRegion(region);
        pParser->OnParseEnd();
        pParser->OnParseDone();
    }
    // What the script's semantic parser does at the end of its pass: the pending changes are
    // consumed.
    void ConsumePending()
    {
        CSemanticTree tree;
        tree.append_top(SSemanticTreeNode(L"--JS--", nullptr, 0, 0, 0, 0));
        Keeper().SetSemanticTree(L"JS", tree);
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

void BM_BracketsWholePass(benchmark::State& state)
{
    SFixture& f = Fixture();
    if (!f.bReady)
    {
        state.SkipWithError("jquery.js of Debian's wordpress package is missing (tools/common.sh unpacks it)");
        return;
    }
    std::vector<double> aMs;
    for (auto _ : state)
    {
        const auto t0 = std::chrono::steady_clock::now();
        f.Pass(SChangedRange(), f.pReader, f.aRegions);
        const double ms = Ms(std::chrono::steady_clock::now() - t0);
        aMs.push_back(ms);
        state.SetIterationTime(ms / 1000);
    }
    state.counters["p99_ms"] = QM::Bench::Percentile(aMs, 0.99);
    state.counters["regions"] = static_cast<double>(f.aRegions.size());
}
BENCHMARK(BM_BracketsWholePass)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(50);

void BM_BracketsAfterTypedCloser(benchmark::State& state)
{
    SFixture& f = Fixture();
    if (!f.bReady)
    {
        state.SkipWithError("jquery.js of Debian's wordpress package is missing (tools/common.sh unpacks it)");
        return;
    }
    const CTextPoint after(f.at.x + 1, f.at.y);
    auto& keeper = static_cast<CSynxStructuresKeeper&>(f.Keeper());
    f.Pass(SChangedRange(), f.pReader, f.aRegions);
    f.ConsumePending();
    std::vector<double> aMs;
    int nPartial = 0;
    for (auto _ : state)
    {
        keeper.OnTextInserted(f.at, after);
        const SChangedRange typed{f.at, after, L")", SChangedRange::Inserted};
        const auto t0 = std::chrono::steady_clock::now();
        f.Pass(typed, f.pTypedReader, f.aTypedRegions);
        const double ms = Ms(std::chrono::steady_clock::now() - t0);
        aMs.push_back(ms);
        state.SetIterationTime(ms / 1000);
        nPartial += f.pParser->WasFullPass() ? 0 : 1;
        // Undone again, outside the measure.
        f.ConsumePending();
        keeper.OnTextDeleting(f.at, after);
        f.Pass({f.at, after, L")", SChangedRange::Deleted}, f.pReader, f.aRegions);
        f.ConsumePending();
    }
    state.counters["p99_ms"] = QM::Bench::Percentile(aMs, 0.99);
    state.counters["partial"] = nPartial;
}
BENCHMARK(BM_BracketsAfterTypedCloser)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(200);

} // namespace

int main(int argc, char** argv)
{
    return QM::Bench::RunOffscreen(argc, argv);
}
