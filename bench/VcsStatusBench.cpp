// The version-control runner in the running program (offscreen) against the tool run directly:
// `git status --porcelain` in a large working copy, its every line shown in the "Output" bar,
// against the same command writing to /dev/null. Prints the median of each (RUNS, in turns), the
// ratio (target: at most 1.2) and the longest time the user-interface thread was held while the
// lines arrived (target: under 30 ms).
//   build/bin/bench_vcs_status WORKING-COPY [RUNS]

#include "Interface/SDK/IOutputWnd.h"
#include "Quillmere/DocBars/OutputBar.h"
#include "Quillmere/tests/RunningHost.h"
#include "Revisor/Components/RevisorComponent.h"
#include "Win/CodePage.h"
#include "Win/Gui/App.h"
#include "Win/Process.h"

#include "bench/BenchSupport.h"
#include "bench/UiHold.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

using QM::Bench::Median;

int main(int argc, char** argv)
{
    if (argc < 2)
    {
        std::fprintf(stderr, "usage: bench_vcs_status WORKING-COPY [RUNS]\n");
        return 2;
    }
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    const std::wstring sCopy = Win::FromUtf8(argv[1]);
    const int nRuns = argc > 2 ? std::max(1, std::atoi(argv[2])) : 7;
    Win::CApp app(argc, argv);
    HostTest::CRunningHost host("qm_bench_vcs");
    CQuillmereApp& program = host.Get();
    auto* pFace = dynamic_cast<QM::Revisor::IRevisor*>(program.GetComponent(L"IRevisor").get());
    auto* pBar = dynamic_cast<COutputBar*>(program.GetMainFrame()->GetOutputBar());
    if (!pFace || !pBar || !pBar->GetOutputWnd())
    {
        std::fprintf(stderr, "the program has no version-control component or no Output bar\n");
        return 1;
    }
    QM::Revisor::CCommandsManager& manager = static_cast<QM::Revisor::CRevisorComponent*>(pFace)->Manager();
    manager.ShowOutputBar();
    QM::Revisor::CVcsRunner& runner = manager.GetRunner();
    QM::SDK::IOutputWnd* pWnd = pBar->GetOutputWnd();
    const std::optional<std::wstring> git = Win::FindProgram(L"git");
    if (!git)
        return 1;

    // The lines git prints, counted once.
    Win::SProcessOptions count;
    count.aArgs = {*git, L"status", L"--porcelain"};
    count.sWorkingFolder = sCopy;
    const Win::SProcessResult listed = Win::RunProcess(count);
    const long nLines = long(std::count(listed.sOut.begin(), listed.sOut.end(), '\n'));

    std::vector<double> aDirect, aRunner;
    QM::Bench::CUiHoldMeter hold;
    for (int i = 0; i < nRuns; ++i)
    {
        Win::SProcessOptions direct;
        direct.aArgs = {L"/bin/sh", L"-c", L"exec \"$0\" status --porcelain > /dev/null", *git};
        direct.sWorkingFolder = sCopy;
        aDirect.push_back(QM::Bench::Milliseconds([&] { Win::RunProcess(direct); }));

        pWnd->Clear();
        Win::CApp::PumpMessages();
        const int nBefore = pWnd->GetLineCount();
        QM::Revisor::SVcsJob job;
        job.sName = L"GIT status";
        job.sText = L"\"" + *git + L"\" status --porcelain";
        job.aArgs = {*git, L"status", L"--porcelain"};
        job.sFolder = sCopy;
        const auto start = std::chrono::steady_clock::now();
        hold.Start();
        runner.Queue(std::move(job));
        // The command's own line, then every line of git's. The thread waits for its messages
        // as the program's loop does: a loop that polls instead would take the processor from
        // the tool it waits for.
        while (pWnd->GetLineCount() - nBefore < nLines + 1 || !runner.IsIdle())
        {
            if (std::chrono::steady_clock::now() - start > std::chrono::seconds(60))
            {
                std::fprintf(stderr, "the lines did not all arrive: %d of %ld in the window\n",
                             pWnd->GetLineCount() - nBefore, nLines + 1);
                return 1;
            }
            Win::CApp::PumpMessages(2);
        }
        hold.Stop();
        aRunner.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    const double dDirect = Median(aDirect), dRunner = Median(aRunner);
    std::printf("git status --porcelain: %ld lines\n", nLines);
    std::printf("direct to /dev/null: %.1f ms (median of %d)\n", dDirect, nRuns);
    std::printf("runner to the Output bar: %.1f ms (median of %d)\n", dRunner, nRuns);
    std::printf("ratio: %.2f (target at most 1.2)\n", dRunner / dDirect);
    std::printf("longest user-interface hold: %.1f ms (target under 30)\n", hold.Longest());
    host.Stop();
    return dRunner / dDirect <= 1.2 && hold.Longest() < 30 ? 0 : 1;
}
