// The JavaScript semantic parser on wp-includes/js/jquery/jquery.js of Debian's wordpress package
// (which tools/common.sh unpacks): a whole pass and the pass after "(" is typed at the start of
// the file's middle line, each with the store into the structures keeper. The region streams
// are recorded from the real JavaScript lexer first, so only the semantic parser is measured.
//
//   build/bin/bench_semantic_js [--benchmark_repetitions=5]
// Targets: the whole pass at most 30 ms, the pass after a typed "(" at most 5 ms (counter p99_ms).
#include "bench/BenchSupport.h"
#include "bench/SemanticBenchKit.h"

#include "Lib/SynxBase/DefRegions.h"
#include "Lib/SynxBase/Reader.h"
#include "Synx/Components/Semantic/JSSemanticParser.h"
#include "Synx/Components/State/LanguageParsers.h"
#include "Synx/Components/SynxDocument/SynxDocument.h"
#include "Synx/Components/SynxDocument/SynxStructuresKeeper.h"
#include "Synx/Parser/ParserBase.h"

#include <algorithm>
#include <chrono>

using namespace QM::SyntaxParser;
using QM::Base::CTextPoint;

namespace
{

// A script's document with its JavaScript semantic parser, and the script's regions.
struct SScript
{
    CDefRegions regions;
    std::shared_ptr<CSynxDocument> pDocument = std::make_shared<CSynxDocument>();
    std::shared_ptr<CSimpleReader> pReader = std::make_shared<CSimpleReader>();
    std::shared_ptr<CParserBase> pParser;
    std::shared_ptr<CJSSemanticParser> pSemantic;
    std::wstring sText;
    std::vector<SStateRegion> aRegions;

    explicit SScript(const std::wstring& sText)
        : pParser(std::make_shared<CParserBase>(pReader, new CJSParser(&regions, false))),
          pSemantic(std::make_shared<CJSSemanticParser>(&regions, std::make_shared<CJSObjectItemsKeeper>(), false,
                                                        true)),
          sText(sText)
    {
        pReader->SetText(sText);
        aRegions = QM::Bench::RecordRegions(*pParser);
        pSemantic->SetReader(pReader);
        pDocument->AddComponent(pReader);
        pDocument->AddComponent(pSemantic);
        pDocument->InitComponents();
    }
    ~SScript() { pDocument->Close(); }

    double PassMs(const SChangedRange& change, const std::vector<SStateRegion>& aStream)
    {
        const auto t0 = std::chrono::steady_clock::now();
        if (pSemantic->OnParseBegin(change, pReader))
        {
            for (const SStateRegion& region : aStream)
                if (pSemantic->OnRegion(region))
                    break;
            pSemantic->OnParseEnd();
            pSemantic->OnParseDone();
        }
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    }
};

SScript* Fixture(benchmark::State& state)
{
    const std::filesystem::path path = QM::Bench::WordPressFile("wp-includes/js/jquery/jquery.js");
    if (path.empty())
    {
        state.SkipWithError("wp-includes/js/jquery/jquery.js of Debian's wordpress package is missing "
                            "(tools/common.sh unpacks it)");
        return nullptr;
    }
    static SScript s_script(QM::Bench::ReadText(path));
    return &s_script;
}

void BM_JsWholePassJquery(benchmark::State& state)
{
    SScript* p = Fixture(state);
    if (!p)
        return;
    std::vector<double> aMs;
    for (auto _ : state)
    {
        const double ms = p->PassMs(SChangedRange(), p->aRegions);
        aMs.push_back(ms);
        state.SetIterationTime(ms / 1000);
    }
    state.counters["p99_ms"] = QM::Bench::Percentile(aMs, 0.99);
    state.counters["median_ms"] = QM::Bench::Percentile(aMs, 0.5);
    state.counters["regions"] = static_cast<double>(p->aRegions.size());
}
BENCHMARK(BM_JsWholePassJquery)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(50);

void BM_JsAfterTypedParenthesis(benchmark::State& state)
{
    SScript* p = Fixture(state);
    if (!p)
        return;
    const std::wstring& sText = p->sText;
    std::size_t nOffset = 0;
    const CTextPoint at = QM::Bench::MiddleLineStart(sText, nOffset);
    const CTextPoint after(1, at.y);
    std::wstring sTyped = sText;
    sTyped.insert(nOffset, L"(");
    auto& keeper = static_cast<CSynxStructuresKeeper&>(*p->pDocument->GetStructuresKeeper());
    p->PassMs(SChangedRange(), p->aRegions);
    // The regions of the typed text, recorded once.
    p->pReader->SetText(sTyped);
    const std::vector<SStateRegion> aTyped = QM::Bench::RecordRegions(*p->pParser);
    std::vector<double> aMs;
    for (auto _ : state)
    {
        p->pReader->SetText(sTyped);
        keeper.OnTextInserted(at, after);
        const double ms = p->PassMs({at, after, L"(", SChangedRange::Inserted}, aTyped);
        aMs.push_back(ms);
        state.SetIterationTime(ms / 1000);
        // Undone again, outside the measure.
        keeper.OnTextDeleting(at, after);
        p->pReader->SetText(sText);
        p->PassMs(SChangedRange(), p->aRegions);
    }
    state.counters["p99_ms"] = QM::Bench::Percentile(aMs, 0.99);
    // How many regions the last such pass handled: the rest it found as the last pass left them.
    p->pReader->SetText(sTyped);
    keeper.OnTextInserted(at, after);
    p->PassMs({at, after, L"(", SChangedRange::Inserted}, aTyped);
    state.counters["handled"] = static_cast<double>(p->pSemantic->HandledRegions());
    keeper.OnTextDeleting(at, after);
    p->pReader->SetText(sText);
    p->PassMs(SChangedRange(), p->aRegions);
}
BENCHMARK(BM_JsAfterTypedParenthesis)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(50);

} // namespace

int main(int argc, char** argv)
{
    return QM::Bench::RunOffscreen(argc, argv);
}
