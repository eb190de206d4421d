// The project's own run over Debian's WordPress through the code model, as the program makes it
// when a project opens, with the tests' project manager, the host's thread manager and the real
// parsers: the run parses on its workers and hands its results to the user-interface thread by
// posted calls. A ticker that posts itself again at each turn measures how long the
// user-interface thread is away between two turns of its queue, which is the time each hand-over
// (and each document's notice beside them) holds it. Reports the longest and the p99 of these
// stalls (target: 100 ms at most), the run's wall-clock time and, for the record, the close that
// writes the project cache.
//
//   bench_codemodel [--benchmark_repetitions=N]     (QM_WORDPRESS names another copy)
#include "BenchSupport.h"

#include "Interface/SDK/IMainFrame.h"
#include "Lib/testing/FakeApplication.h"
#include "Lib/testing/FakeProjectory.h"
#include "Lib/testing/TempUserData.h"
#include "Quillmere/Threads/ThreadManager.h"
#include "Synx/Components/ParserComponent.h"
#include "Synx/Components/ParserComponent/ParseWorkers.h"
#include "Synx/Components/ParserComponent/PhpCodeStructure.h"
#include "Synx/Indexer/Indexer.h"
#include "Win/CodePage.h"
#include "Win/File.h"
#include "Win/Gui/Wnd.h"

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{

using CClock = std::chrono::steady_clock;

double MsSince(CClock::time_point tStart)
{
    return std::chrono::duration<double, std::milli>(CClock::now() - tStart).count();
}

// Counts the time between the user-interface thread's turns while it runs.
class CStallTicker
{
public:
    void Start()
    {
        m_bOn = true;
        m_tLast = CClock::now();
        Post();
    }
    void Stop() { m_bOn = false; }
    const std::vector<double>& Gaps() const { return m_aGaps; }

private:
    void Post()
    {
        Win::PostToUIThread(
            [this]
            {
                m_aGaps.push_back(MsSince(m_tLast));
                m_tLast = CClock::now();
                if (m_bOn)
                    Post();
            });
    }

    bool m_bOn = false;
    CClock::time_point m_tLast;
    std::vector<double> m_aGaps;
};

void BM_ProjectRunStalls(benchmark::State& state)
{
    const std::filesystem::path folder = QM::Bench::WordPressFolder();
    if (folder.empty())
    {
        state.SkipWithError("no WordPress files (tools/common.sh unpacks them)");
        return;
    }
    const std::vector<std::wstring> aFiles = QM::SyntaxParser::CollectFolderFiles(
        Win::FromUtf8(folder.string()), [](const std::wstring& sFile) { return Win::IsFile(sFile); }, nullptr);
    std::vector<double> aGaps;
    double dRun = 0;
    double dClose = 0;
    for (auto _ : state)
    {
        // The project cache goes to a folder of its own, not into the package's.
        QM::Testing::CTempFolder project("qm_bench_codemodel");
        QM::SDK::CThreadManager threads;
        QM::Testing::CFakeApplication app;
        app.m_pThreadManager = &threads;
        auto pPM = std::make_shared<QM::Testing::CFakePMComponent<>>();
        app.AddComponent(pPM);
        QM::Testing::CFakeProjectory& projectory = pPM->m_project;
        projectory.m_sFolder = project.W();
        for (const std::wstring& sFile : aFiles)
            projectory.Add(projectory.Root(), sFile, QM::Projectory::kProjectFileNode);
        QM::SyntaxParser::CParserComponent component;
        QM::SyntaxParser::Index::StartFileDocumentManager(component);
        QM::SyntaxParser::CPhpCodeStructure model;
        model.Init(&app, &component);

        CStallTicker ticker;
        ticker.Start();
        const CClock::time_point tOpen = CClock::now();
        projectory.OpenProject(project.W() + L"/site.qmpprj");
        while (model.IsRunActive() || threads.GetThreadCount() != 0)
            Win::CApp::PumpMessages(5);
        dRun = std::max(dRun, MsSince(tOpen));
        ticker.Stop();
        Win::CApp::PumpMessages(20);
        aGaps.insert(aGaps.end(), ticker.Gaps().begin(), ticker.Gaps().end());

        const CClock::time_point tClose = CClock::now();
        projectory.CloseProject(false);
        dClose = std::max(dClose, MsSince(tClose));
    }
    double dLongest = 0;
    for (double d : aGaps)
        dLongest = std::max(dLongest, d);
    state.counters["files"] = double(aFiles.size());
    state.counters["workers"] = QM::SyntaxParser::DefaultParseWorkers();
    state.counters["run_ms"] = dRun;
    state.counters["longest_stall_ms"] = dLongest;
    state.counters["p99_stall_ms"] = aGaps.empty() ? 0 : QM::Bench::Percentile(aGaps, 0.99);
    state.counters["close_ms"] = dClose;
}
BENCHMARK(BM_ProjectRunStalls)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    // The code model's data folder (library caches) stays out of the user's.
    QM::Testing::CTempFolder data("qm_bench_codemodel_data");
    QM::Testing::UseUserDataFolder(data.Path());
    return QM::Bench::RunOffscreen(argc, argv);
}
