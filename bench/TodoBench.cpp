// The TODO handler's rebuild of its list from the parser's stored regions, what runs once per
// pause in typing, on wp-includes/post.php of Debian's wordpress package (which tools/common.sh
// unpacks): the file is lexed once by the real PHP lexer, then every iteration replays the cache
// to the handler.
//
//   build/bin/bench_todo [--benchmark_repetitions=5]
// Target: at most 5 ms a rebuild (counter p99_ms).
#include "bench/BenchSupport.h"

#include "Lib/SynxBase/DefRegions.h"
#include "Lib/SynxBase/Reader.h"
#include "Synx/Components/State/LanguageParsers.h"
#include "Synx/Components/SynxDocument/SynxDocument.h"
#include "Synx/Components/SynxDocument/TodoHandlers.h"
#include "Synx/Parser/ParserBase.h"
#include "Win/CodePage.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

using namespace QM::SyntaxParser;

namespace
{

struct SFixture
{
    CDefRegions regions;
    std::shared_ptr<CSynxDocument> pDocument = std::make_shared<CSynxDocument>();
    std::shared_ptr<CSimpleReader> pReader = std::make_shared<CSimpleReader>();
    std::shared_ptr<CParserBase> pParser;
    std::shared_ptr<CPhpTodoHandler> pTodo = std::make_shared<CPhpTodoHandler>(&regions, nullptr);
    bool bReady = false;

    SFixture()
    {
        const std::filesystem::path path = QM::Bench::WordPressFile("wp-includes/post.php");
        if (path.empty())
            return;
        std::ifstream in(path, std::ios::binary);
        std::wstring sText = Win::FromUtf8(std::string(std::istreambuf_iterator<char>(in), {}));
        std::erase(sText, L'\r');
        pReader->SetText(sText);
        pParser = std::make_shared<CParserBase>(pReader, new CXmlPhpParser(&regions, false));
        pDocument->AddComponent(pReader);
        pDocument->AddComponent(pParser);
        pDocument->AddComponent(pTodo);
        pDocument->InitComponents();
        pParser->Parse(true);
        bReady = true;
    }
    ~SFixture() { pDocument->Close(); }
};

void BM_TodoRebuildFromCache(benchmark::State& state)
{
    static SFixture f;
    if (!f.bReady)
    {
        state.SkipWithError(
            "wp-includes/post.php of Debian's wordpress package is missing (tools/common.sh unpacks it)");
        return;
    }
    std::vector<double> aMs;
    for (auto _ : state)
    {
        const auto t0 = std::chrono::steady_clock::now();
        f.pTodo->Rebuild();
        const double ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        aMs.push_back(ms);
        state.SetIterationTime(ms / 1000);
    }
    state.counters["p99_ms"] = QM::Bench::Percentile(aMs, 0.99);
    state.counters["marks"] = static_cast<double>(f.pTodo->GetTodoList().size());
}
BENCHMARK(BM_TodoRebuildFromCache)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(200);

} // namespace

int main(int argc, char** argv)
{
    return QM::Bench::RunOffscreen(argc, argv);
}
