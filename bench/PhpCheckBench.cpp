// The code analyzer's checks in the running program (offscreen), for bench/phpcheck.sh, which
// runs php -n -l beside it on the same files:
//   bench_phpcheck files LIST [THREADS] [RUNS]   every file of LIST (one path a line) checked as
//       the project check checks it, in THREADS threads (1: as the run does it); prints the files
//       checked and the median seconds.
//   bench_phpcheck reopen FOLDER [RUNS]          FOLDER/site.qmpprj opened cold (a new project
//       file: every file parsed and checked) and opened again with nothing changed (the report
//       read, nothing checked): the median time from the code model's parse to the end of the
//       check of each.
//   bench_phpcheck large FILE [RUNS]             the check of FILE open in the editor, from the end
//       of its countdown until its last batch of findings is in the errors manager (and until the
//       check's end, which empties its private document after that), and the longest stretch the
//       user-interface thread was held meanwhile; then the findings listed (their number and a
//       digest of their places, codes and texts, the same in every run, so that builds can be
//       compared), written one a line to the file QM_BENCH_FINDINGS names, if set.

#include "Common/TimerController.h"
#include "Inspecta/Components/CAComponent.h"
#include "Inspecta/Components/CADocManager.h"
#include "Inspecta/Components/CADocParser.h"
#include "Inspecta/Components/CAErrorsManager.h"
#include "Inspecta/Components/CAProjectHandler.h"
#include "Interface/Projectory/IPMComponent.h"
#include "Interface/Projectory/IProjectory.h"
#include "Interface/SDK/IDocManager.h"
#include "Interface/SyntaxParser/ICodeStructure.h"
#include "Interface/SyntaxParser/IParserComponent.h"
#include "Quillmere/App/QuillmereApp.h"
#include "Quillmere/Frame/MainFrame.h"
#include "Win/CodePage.h"
#include "Win/File.h"
#include "Win/Gui/App.h"

#include "bench/BenchSupport.h"
#include "bench/UiHold.h"

#include <QElapsedTimer>

#include <boost/signals2/connection.hpp>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using QM::Bench::Median;
using Clock = std::chrono::steady_clock;

namespace
{

double SecondsSince(Clock::time_point t)
{
    return std::chrono::duration<double>(Clock::now() - t).count();
}

// Pumps the program's messages until the condition holds; false after the time-out.
template <class F> bool PumpUntil(F&& fnDone, int nSeconds)
{
    const auto deadline = Clock::now() + std::chrono::seconds(nSeconds);
    while (!fnDone())
    {
        if (Clock::now() > deadline)
            return false;
        Win::CApp::PumpMessages(2);
    }
    return true;
}

std::vector<std::wstring> ReadList(const char* szList)
{
    std::vector<std::wstring> a;
    std::ifstream in(szList);
    for (std::string s; std::getline(in, s);)
        if (!s.empty())
            a.push_back(Win::FromUtf8(s));
    return a;
}

int CheckFiles(QM::Inspecta::CCAProjectHandler& handler, const std::vector<std::wstring>& aFiles, int nThreads,
               int nRuns)
{
    std::vector<double> aSeconds;
    int nChecked = 0;
    for (int nRun = 0; nRun < nRuns; ++nRun)
    {
        std::vector<int> aChecked(std::size_t(nThreads), 0);
        const auto start = Clock::now();
        // Each thread takes every nThreads-th file, so that large and small files spread evenly.
        const auto Work = [&](int nFirst)
        {
            std::vector<QM::Inspecta::SCAError> aFound;
            for (std::size_t i = std::size_t(nFirst); i < aFiles.size(); i += std::size_t(nThreads))
                try
                {
                    if (handler.CheckFile(aFiles[i], aFound))
                        ++aChecked[std::size_t(nFirst)];
                }
                catch (const std::exception& e)
                {
                    std::fprintf(stderr, "%s: %s\n", Win::ToUtf8(aFiles[i]).c_str(), e.what());
                }
        };
        if (nThreads == 1)
            Work(0);
        else
        {
            std::vector<std::thread> aThreads;
            for (int t = 0; t < nThreads; ++t)
                aThreads.emplace_back(Work, t);
            for (std::thread& t : aThreads)
                t.join();
        }
        aSeconds.push_back(SecondsSince(start));
        nChecked = 0;
        for (int n : aChecked)
            nChecked += n;
    }
    std::printf("checked %d files in %.3f s (median of %d, %d thread%s)\n", nChecked, Median(aSeconds), nRuns,
                nThreads, nThreads == 1 ? "" : "s");
    return 0;
}

int Reopen(CQuillmereApp& program, QM::Inspecta::CCAProjectHandler& handler, const std::string& sFolder, int nRuns)
{
    QM::Projectory::IProjectory* pProject = QM::Projectory::FindProjectory(&program);
    auto pParser =
        std::dynamic_pointer_cast<QM::SyntaxParser::IParserComponent>(program.GetComponent(L"IParserComponent"));
    QM::SyntaxParser::ICodeStructure* pModel = pParser ? pParser->GetCodeStructure() : nullptr;
    if (!pProject || !pModel)
    {
        std::fprintf(stderr, "the program has no project manager or code model\n");
        return 1;
    }
    Clock::time_point parsed;
    // Ahead of the check's own slot: the time starts when the parse has ended.
    boost::signals2::scoped_connection c =
        pModel->sigProjectParsed.connect([&] { parsed = Clock::now(); }, boost::signals2::at_front);
    const std::wstring sProject = Win::FromUtf8(sFolder + "/site.qmpprj");
    const auto Open = [&]() -> double
    {
        const int nRuns = handler.GetRunsEnded();
        pProject->OpenProject(sProject);
        if (!PumpUntil([&] { return handler.GetRunsEnded() > nRuns && !handler.IsRunning(); }, 600))
            return -1;
        const double d = SecondsSince(parsed);
        pProject->CloseProject(false);
        Win::CApp::PumpMessages(20);
        return d;
    };
    std::vector<double> aCold, aWarm;
    int nColdChecked = 0, nWarmChecked = 0;
    for (int i = 0; i < nRuns; ++i)
    {
        // A new project file knows no files: everything is parsed and checked.
        Win::WriteFileAtomic(sProject, "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\r\n<project name=\"site\">"
                                       "<settings></settings></project>");
        int nMade = handler.GetDocumentsMade();
        aCold.push_back(Open());
        nColdChecked = handler.GetDocumentsMade() - nMade;
        nMade = handler.GetDocumentsMade();
        aWarm.push_back(Open());
        nWarmChecked = handler.GetDocumentsMade() - nMade;
        if (aCold.back() < 0 || aWarm.back() < 0)
        {
            std::fprintf(stderr, "a project's check did not end\n");
            return 1;
        }
    }
    const double dCold = Median(aCold), dWarm = Median(aWarm);
    std::printf("cold opening: %.3f s from the parse to the check's end, %d files checked (median of %d)\n", dCold,
                nColdChecked, nRuns);
    std::printf("opened again, nothing changed: %.4f s, %d files checked (median of %d)\n", dWarm, nWarmChecked,
                nRuns);
    std::printf("ratio again / cold: %.4f (target below 0.1)\n", dWarm / dCold);
    return 0;
}

int Large(CQuillmereApp& program, QM::Inspecta::CCAComponent& component, const std::wstring& sFile, int nRuns)
{
    QM::SDK::IDocument* pDoc = program.GetDocManager()->OpenAndShowDocument(sFile, nullptr);
    std::shared_ptr<QM::Inspecta::CCADocParser> pDriver = pDoc ? component.DocManager().FindDriver(pDoc) : nullptr;
    auto* pTimers = dynamic_cast<QM::Base::CTimerController*>(program.GetMainFrame()->GetTimerController());
    if (!pDriver || !pDriver->CanCheck() || !pTimers)
    {
        std::fprintf(stderr, "the file opened without a check\n");
        return 1;
    }
    // The check the opening starts, and the code model's tables, come first.
    if (!PumpUntil([&] { return pDriver->GetCheckCount() >= 1 && !pDriver->IsBusy(); }, 600))
    {
        std::fprintf(stderr, "the first check did not end\n");
        return 1;
    }
    QM::Bench::CUiHoldMeter hold;
    // The countdown's end itself (the lines noted on this thread) apart from what follows.
    double dExpiry = 0;
    std::vector<double> aSeconds, aToEnd;
    std::vector<QM::Inspecta::SCAError> aFirstFound;
    Clock::time_point lastBatch;
    const std::wstring sPath = pDriver->GetFilePath();
    boost::signals2::scoped_connection added = component.ErrorsManager().sigErrorsAdded.connect(
        [&](const std::wstring& sFile, const std::vector<QM::Inspecta::SCAError>&)
        {
            if (sFile == sPath)
                lastBatch = Clock::now();
        });
    for (int i = 0; i < nRuns; ++i)
    {
        const int nBefore = pDriver->GetCheckCount();
        const Win::UINT_PTR nId = pTimers->GetTimerId(pDriver.get());
        if (nId == 0)
            pTimers->AddTimer(pDriver.get());
        const auto start = Clock::now();
        lastBatch = start;
        hold.Start();
        QElapsedTimer expiry;
        expiry.start();
        pTimers->OnTimer(pTimers->GetTimerId(pDriver.get()));
        dExpiry = std::max(dExpiry, expiry.nsecsElapsed() / 1e6);
        // The findings are posted before the check's end is handed back.
        if (!PumpUntil([&] { return pDriver->GetCheckCount() > nBefore; }, 600))
        {
            std::fprintf(stderr, "the check did not end\n");
            return 1;
        }
        hold.Stop();
        aToEnd.push_back(SecondsSince(start));
        aSeconds.push_back(std::chrono::duration<double>(lastBatch - start).count());
        std::vector<QM::Inspecta::SCAError> aFound;
        component.ErrorsManager().GetFileErrors(sPath, aFound);
        if (i == 0)
            aFirstFound = aFound;
        else if (aFound != aFirstFound)
        {
            std::fprintf(stderr, "run %d listed other findings than the first run\n", i + 1);
            return 1;
        }
    }
    // FNV-1a over each finding's numbers and text, in the order listed.
    std::uint64_t nDigest = 14695981039346656037ull;
    const auto Mix = [&](const std::string& s)
    {
        for (const unsigned char c : s)
            nDigest = (nDigest ^ c) * 1099511628211ull;
    };
    std::string sLines;
    for (const QM::Inspecta::SCAError& e : aFirstFound)
    {
        const std::string sLine = std::to_string(e.nStartLine + 1) + ":" + std::to_string(e.nStartColumn + 1) + "-" +
                                  std::to_string(e.nEndLine + 1) + ":" + std::to_string(e.nEndColumn + 1) + " " +
                                  std::to_string(e.nCode) + " " + std::to_string(e.nKind) + " " +
                                  Win::ToUtf8(QM::Inspecta::CCAErrorsManager::GetErrorText(e)) + "\n";
        Mix(sLine);
        sLines += sLine;
    }
    if (const char* szOut = std::getenv("QM_BENCH_FINDINGS"))
        std::ofstream(szOut, std::ios::binary) << sLines;
    std::printf("check of the open document: %.3f s until its findings are listed, %.3f s until its end (median of "
                "%d)\n",
                Median(aSeconds), Median(aToEnd), nRuns);
    std::printf("longest user-interface hold: %.1f ms (target under 50); the countdown's end alone (the text "
                "taken): %.1f ms\n",
                std::max(dExpiry, hold.Longest()), dExpiry);
    std::printf("findings listed: %zu, digest %016llx (the same in every run)\n", aFirstFound.size(),
                static_cast<unsigned long long>(nDigest));
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3)
    {
        std::fprintf(stderr, "usage: bench_phpcheck files LIST [THREADS] [RUNS] | reopen FOLDER [RUNS] | large FILE [RUNS]\n");
        return 2;
    }
    const std::string sMode = argv[1];
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // A data folder and desktop folders of the run's own, never the user's.
    const std::filesystem::path data =
        std::filesystem::temp_directory_path() / ("qm_bench_phpcheck." + std::to_string(getpid()));
    std::filesystem::create_directories(data);
    setenv("QM_USER_DATA", data.c_str(), 1);
    setenv("QM_REGISTRY_FILE", (data / "registry.db").c_str(), 1);
    setenv("XDG_DATA_HOME", (data / "xdg-data").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (data / "xdg-config").c_str(), 1);
    int nResult = 1;
    {
        Win::CApp app(argc, argv);
        char szName[] = "quillmere";
        char* aArgv[] = {szName, nullptr};
        auto pProgram = std::make_unique<CQuillmereApp>(1, aArgv);
        if (!pProgram->InitInstance())
        {
            std::fprintf(stderr, "the program did not start\n");
            return 1;
        }
        auto* pComponent =
            dynamic_cast<QM::Inspecta::CCAComponent*>(pProgram->GetComponent(L"ICAComponent").get());
        if (!pComponent)
            std::fprintf(stderr, "the program has no code analyzer\n");
        else if (sMode == "files")
            nResult = CheckFiles(pComponent->ProjectHandler(), ReadList(argv[2]), argc > 3 ? std::max(1, std::atoi(argv[3])) : 1,
                                 argc > 4 ? std::max(1, std::atoi(argv[4])) : 5);
        else if (sMode == "reopen")
            nResult = Reopen(*pProgram, pComponent->ProjectHandler(), argv[2], argc > 3 ? std::max(1, std::atoi(argv[3])) : 5);
        else if (sMode == "large")
            nResult = Large(*pProgram, *pComponent, Win::FromUtf8(argv[2]), argc > 3 ? std::max(1, std::atoi(argv[3])) : 5);
        std::printf("build: %s\n", QM::Bench::BuildKind());
        if (auto* pFrame = dynamic_cast<CMainFrame*>(pProgram->GetMainFrame()))
            pFrame->CanCloseFrame();
        pProgram->ExitInstance();
        pProgram.reset();
    }
    std::error_code ec;
    std::filesystem::remove_all(data, ec);
    return nResult;
}
