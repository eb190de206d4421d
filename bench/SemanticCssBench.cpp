// The CSS semantic parser's full pass, with the store into the structures keeper, after lexing:
// over wp-admin/css/common.css of Debian's wordpress package (which tools/common.sh unpacks), and
// over generated sheets of 10,000 and 20,000 rules, whose ratio shows whether a pass grows
// linearly with the number of rules (every rule block is a child of the root); and the pass after a
// blank typed (and taken away again) in the middle of common.css, which reads from the rule around
// it to the next rule that comes out as stored. The region streams are recorded from the real CSS
// lexer first, so only the semantic parser is measured.
//
//   build/bin/bench_semantic_css [--benchmark_repetitions=5]
// Targets: common.css at most 30 ms; 20,000 rules at most 2.2 times 10,000 (counter ratio).
#include "bench/BenchSupport.h"
#include "bench/SemanticBenchKit.h"

#include "Lib/SynxBase/DefRegions.h"
#include "Lib/SynxBase/Reader.h"
#include "Synx/Components/Semantic/CssSemanticParser.h"
#include "Synx/Components/State/LanguageParsers.h"
#include "Synx/Components/SynxDocument/SynxDocument.h"
#include "Synx/Components/SynxDocument/SynxStructuresKeeper.h"
#include "Synx/Parser/ParserBase.h"
#include "Win/CodePage.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

using namespace QM::SyntaxParser;

namespace
{

std::wstring Generated(int nRules)
{
    std::wstring s;
    for (int i = 0; i < nRules; ++i)
        s += L".rule" + std::to_wstring(i) + L" > a:hover, #id" + std::to_wstring(i % 97) +
             L" [href^='x'] {\n  color: red;\n  margin: 0 auto;\n}\n";
    return s;
}

// A style sheet's document with its CSS semantic parser, and the sheet's regions.
struct SSheet
{
    CDefRegions regions;
    std::shared_ptr<CSynxDocument> pDocument = std::make_shared<CSynxDocument>();
    std::shared_ptr<CSimpleReader> pReader = std::make_shared<CSimpleReader>();
    std::shared_ptr<CCSSSemanticParser> pParser = std::make_shared<CCSSSemanticParser>(&regions, true);
    std::vector<SStateRegion> aRegions;

    explicit SSheet(const std::wstring& sText)
    {
        pReader->SetText(sText);
        CParserBase parser(pReader, new CCSSParser(&regions, false));
        aRegions = QM::Bench::RecordRegions(parser);
        pDocument->AddComponent(pReader);
        pDocument->AddComponent(pParser);
        pDocument->InitComponents();
    }
    ~SSheet() { pDocument->Close(); }

    double PassMs() { return PassMs(SChangedRange()); }
    // A blank typed at the start of the middle region and taken away again: the text stays the
    // one the regions were recorded from, and the keeper has a change to re-read.
    double PartialPassMs()
    {
        auto& keeper = static_cast<CSynxStructuresKeeper&>(*pDocument->GetStructuresKeeper());
        SChangedRange change;
        change.m_ptFrom = aRegions[aRegions.size() / 2].m_ptStart;
        change.m_ptTo = QM::Base::CTextPoint(change.m_ptFrom.x + 1, change.m_ptFrom.y);
        change.m_sText = L" ";
        change.m_nMode = SChangedRange::Inserted;
        keeper.OnTextInserted(change.m_ptFrom, change.m_ptTo);
        keeper.OnTextDeleting(change.m_ptFrom, change.m_ptTo);
        return PassMs(change);
    }
    double PassMs(const SChangedRange& change)
    {
        const auto t0 = std::chrono::steady_clock::now();
        if (pParser->OnParseBegin(change, pReader))
        {
            for (const SStateRegion& region : aRegions)
                pParser->OnRegion(region);
            pParser->OnParseEnd();
            pParser->OnParseDone();
        }
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    }
};

void Measure(benchmark::State& state, SSheet& sheet, bool bPartial = false)
{
    std::vector<double> aMs;
    for (auto _ : state)
    {
        const double ms = bPartial ? sheet.PartialPassMs() : sheet.PassMs();
        aMs.push_back(ms);
        state.SetIterationTime(ms / 1000);
    }
    state.counters["p99_ms"] = QM::Bench::Percentile(aMs, 0.99);
    state.counters["median_ms"] = QM::Bench::Percentile(aMs, 0.5);
    state.counters["regions"] = static_cast<double>(sheet.aRegions.size());
}

// The sheet of common.css, one for every bench; null (and the bench told why) without it.
SSheet* CommonCss(benchmark::State& state)
{
    const std::filesystem::path path = QM::Bench::WordPressFile("wp-admin/css/common.css");
    if (path.empty())
    {
        state.SkipWithError("wp-admin/css/common.css of Debian's wordpress package is missing (tools/common.sh "
                            "unpacks it)");
        return nullptr;
    }
    static SSheet s_sheet(QM::Bench::ReadText(path));
    return &s_sheet;
}

void BM_CssFullPassCommonCss(benchmark::State& state)
{
    if (SSheet* pSheet = CommonCss(state))
        Measure(state, *pSheet);
}
BENCHMARK(BM_CssFullPassCommonCss)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);

void BM_CssPartialPassCommonCss(benchmark::State& state)
{
    if (SSheet* pSheet = CommonCss(state))
    {
        pSheet->PassMs(); // the stored tree a partial pass starts from
        Measure(state, *pSheet, true);
    }
}
BENCHMARK(BM_CssPartialPassCommonCss)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);

// The median pass of each generated sheet, and 20,000 rules over 10,000.
void BM_CssFullPassGrowth(benchmark::State& state)
{
    static SSheet s_small(Generated(10000));
    static SSheet s_large(Generated(20000));
    std::vector<double> aSmall, aLarge;
    for (auto _ : state)
    {
        aSmall.push_back(s_small.PassMs());
        const double ms = s_large.PassMs();
        aLarge.push_back(ms);
        state.SetIterationTime(ms / 1000);
    }
    const double small = QM::Bench::Percentile(aSmall, 0.5), large = QM::Bench::Percentile(aLarge, 0.5);
    state.counters["ms_10000"] = small;
    state.counters["ms_20000"] = large;
    state.counters["ratio"] = small > 0 ? large / small : 0;
}
BENCHMARK(BM_CssFullPassGrowth)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(8);

} // namespace

int main(int argc, char** argv)
{
    return QM::Bench::RunOffscreen(argc, argv);
}
