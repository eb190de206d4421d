// The CSS semantic parser's full pass, with the store into the structures keeper, after lexing:
// over wp-admin/css/common.css of Debian's wordpress package (which tools/common.sh unpacks), and
// over generated sheets of 10,000 and 20,000 rules, whose ratio shows whether a pass grows
// linearly with the number of rules (every rule block is a child of the root). The region
// streams are recorded from the real CSS lexer first, so only the semantic parser is measured.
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

    double PassMs()
    {
        const auto t0 = std::chrono::steady_clock::now();
        if (pParser->OnParseBegin(SChangedRange(), pReader))
        {
            for (const SStateRegion& region : aRegions)
                pParser->OnRegion(region);
            pParser->OnParseEnd();
            pParser->OnParseDone();
        }
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    }
};

void Measure(benchmark::State& state, SSheet& sheet)
{
    std::vector<double> aMs;
    for (auto _ : state)
    {
        const double ms = sheet.PassMs();
        aMs.push_back(ms);
        state.SetIterationTime(ms / 1000);
    }
    state.counters["p99_ms"] = QM::Bench::Percentile(aMs, 0.99);
    state.counters["median_ms"] = QM::Bench::Percentile(aMs, 0.5);
    state.counters["regions"] = static_cast<double>(sheet.aRegions.size());
}

void BM_CssFullPassCommonCss(benchmark::State& state)
{
    const std::filesystem::path path = QM::Bench::WordPressFile("wp-admin/css/common.css");
    if (path.empty())
    {
        state.SkipWithError("wp-admin/css/common.css of Debian's wordpress package is missing (tools/common.sh "
                            "unpacks it)");
        return;
    }
    static SSheet s_sheet(QM::Bench::ReadText(path));
    Measure(state, s_sheet);
}
BENCHMARK(BM_CssFullPassCommonCss)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);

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
