// The project's parse of Debian's WordPress through the code model, with the project manager of
// the tests and the real parsers: workers parse a few files into each keeper, and the keepers
// reach the code structure as hand-overs on the user-interface thread, each of them timed:
// the file-list merge of every keeper (in file order), then the run's result replacing the
// project members with the whole of WordPress at once, and the run's end. The user-interface
// thread never waits for a parse: it only runs hand-overs between its messages, so the longest
// hand-over is the longest stall the parse causes. Reports the longest and the p99 hand-over
// (target: 100 ms at most) and, for the record, the close that writes the project cache.
//
//   bench_codemodel [--benchmark_repetitions=N]     (QM_WORDPRESS names another copy)
#include "BenchSupport.h"

#include "Interface/SDK/IMainFrame.h"
#include "Lib/PhpMember/CodeStructureTree.h"
#include "Lib/testing/FakeApplication.h"
#include "Lib/testing/FakeProjectory.h"
#include "Lib/testing/TempUserData.h"
#include "Synx/Components/ParserComponent.h"
#include "Synx/Components/ParserComponent/LocalCSKeeper.h"
#include "Synx/Components/ParserComponent/PhpCodeStructure.h"
#include "Synx/Indexer/Indexer.h"
#include "Win/CodePage.h"

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace
{

using QM::SyntaxParser::CLocalCSKeeper;
using CClock = std::chrono::steady_clock;

double MsSince(CClock::time_point tStart)
{
    return std::chrono::duration<double, std::milli>(CClock::now() - tStart).count();
}

void BM_ProjectRunHandOvers(benchmark::State& state)
{
    const std::filesystem::path folder = QM::Bench::WordPressFolder();
    if (folder.empty())
    {
        state.SkipWithError("no WordPress files (tools/common.sh unpacks them)");
        return;
    }
    const std::vector<std::wstring> aFiles = QM::SyntaxParser::Index::ProjectRunFilesOf(Win::FromUtf8(folder.string()));
    const unsigned nWorkers = std::max(1u, std::thread::hardware_concurrency());
    std::vector<double> aHandOvers;
    double dReplace = 0;
    double dClose = 0;
    for (auto _ : state)
    {
        // The project cache goes to a folder of its own, not into the package's.
        QM::Testing::CTempFolder project("qm_bench_codemodel");
        QM::Testing::CFakeApplication app;
        auto pPM = std::make_shared<QM::Testing::CFakePMComponent<>>();
        app.AddComponent(pPM);
        QM::Testing::CFakeProjectory& projectory = pPM->m_project;
        projectory.m_sFolder = project.W();
        for (const std::wstring& sFile : aFiles)
            projectory.Add(projectory.Root(), sFile, QM::Projectory::kProjectFileNode);
        QM::SyntaxParser::CParserComponent component;
        QM::SyntaxParser::ISynxDocumentManager& manager = *component.GetSynxDocManager();
        QM::SyntaxParser::CPhpCodeStructure model;
        model.Init(&app, &component);
        projectory.OpenProject(project.W() + L"/site.qmpprj");
        const unsigned nRun = model.GetRunTag();

        QM::SyntaxParser::Index::ParseInChunks(manager, aFiles, nWorkers,
                                               [&](std::unique_ptr<CLocalCSKeeper> pKeeper, std::size_t)
                                               {
                                                   const CClock::time_point t = CClock::now();
                                                   model.OnFilesParsed(*pKeeper, nRun);
                                                   aHandOvers.push_back(MsSince(t));
                                               });
        // The run's result: the whole project in one keeper, as the run hands it over.
        CLocalCSKeeper whole;
        whole.m_aFiles = aFiles;
        for (auto [pTo, pFrom] : {std::pair{whole.GetPhpTree(), model.GetPhpTree()},
                                  std::pair{whole.GetJsTree(), model.GetJsTree()},
                                  std::pair{whole.GetCssTree(), model.GetCssTree()}})
            pTo->InsertCopies(pTo->GetRoot(), pFrom->GetRoot());
        CClock::time_point t = CClock::now();
        model.OnRunResult(whole, nRun);
        dReplace = std::max(dReplace, MsSince(t));
        aHandOvers.push_back(MsSince(t));
        t = CClock::now();
        model.OnRunDone(nRun);
        aHandOvers.push_back(MsSince(t));

        t = CClock::now();
        projectory.CloseProject(false);
        dClose = std::max(dClose, MsSince(t));
    }
    double dLongest = 0;
    for (double d : aHandOvers)
        dLongest = std::max(dLongest, d);
    state.counters["files"] = double(aFiles.size());
    state.counters["workers"] = nWorkers;
    state.counters["handovers"] = double(aHandOvers.size()) / double(state.iterations());
    state.counters["longest_ms"] = dLongest;
    state.counters["p99_ms"] = aHandOvers.empty() ? 0 : QM::Bench::Percentile(aHandOvers, 0.99);
    state.counters["replace_ms"] = dReplace;
    state.counters["close_ms"] = dClose;
}
BENCHMARK(BM_ProjectRunHandOvers)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    // The code model's data folder (library caches) stays out of the user's.
    QM::Testing::CTempFolder data("qm_bench_codemodel_data");
    QM::Testing::UseUserDataFolder(data.Path());
    return QM::Bench::RunOffscreen(argc, argv);
}
