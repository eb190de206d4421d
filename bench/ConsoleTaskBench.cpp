// A console task through the plug-in kit's console runner, as Strata's "Execute Task" runs it:
// bench/consoletask.sh runs it beside PHP writing to /dev/null.
//
//   bench_consoletask lines SCRIPT     the script's lines through a counting sink into the real
//                                      output window (offscreen), until the window holds them all
//   bench_consoletask count SCRIPT     the same through the counting sink alone (the runner's own
//                                      share of the time)
//   bench_consoletask idle SECONDS     the processor time of this program while the run's program
//                                      sleeps that long: printed as "idle: T ms, P % of a core"
//   bench_consoletask window LINES     the output window's own share: LINES lines of the task's
//                                      kind queued in pieces as the runner hands them over, until
//                                      the window holds them all; prints the processor time of the
//                                      window's thread

#include "Lib/pluginkit/ConsoleProcess.h"
#include "Quillmere/Output/OutputWindow.h"
#include "Win/CodePage.h"
#include "Win/Gui/App.h"
#include "Win/Gui/Wnd.h"

#include <sys/resource.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace
{

// The processor time of this program (RUSAGE_SELF) or of the calling thread (RUSAGE_THREAD).
double ProcessorMs(int nWho = RUSAGE_SELF)
{
    rusage usage{};
    getrusage(nWho, &usage);
    const auto ms = [](const timeval& t) { return double(t.tv_sec) * 1000.0 + double(t.tv_usec) / 1000.0; };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

// The real output window, offscreen in a window of its own; nullptr when it cannot be made.
COutputWindow* OpenOutputWindow(Win::CWnd& parent)
{
    if (!parent.Create(nullptr, 0, Win::RECT{0, 0, 900, 300}, Win::WS_OVERLAPPEDWINDOW | Win::WS_VISIBLE))
        return nullptr;
    auto* pOut = new COutputWindow;
    if (!pOut->Create(&parent))
    {
        pOut->Release();
        return nullptr;
    }
    pOut->Move(0, 0, 900, 300);
    return pOut;
}

int Lines(int argc, char** argv)
{
    Win::CApp app(argc, argv);
    Win::CWnd parent;
    COutputWindow* pOut = OpenOutputWindow(parent);
    if (!pOut)
        return 1;

    std::atomic<long> nLines{0};
    std::atomic<long long> nChars{0};
    std::atomic<bool> bDone{false};
    QM::PluginKit::SConsoleOptions options;
    options.aArgs = {L"/usr/bin/php", Win::FromUtf8(argv[2])};
    QM::PluginKit::CConsoleProcess process;
    process.Start(
        options,
        [&](std::vector<std::wstring>&& aLines)
        {
            nLines += long(aLines.size());
            for (const std::wstring& s : aLines)
                nChars += (long long)s.size();
            pOut->AddLinesAsync(std::move(aLines), -1);
        },
        [&](const QM::PluginKit::SConsoleResult&) { bDone = true; });
    // The window takes the lines on this thread as the program's loop would.
    while (!bDone || pOut->GetQueuedCount() > 0 || pOut->GetLineCount() < nLines.load())
        Win::CApp::PumpMessages(5);
    const auto result = process.Wait();
    std::fprintf(stderr, "%ld lines, %lld characters, exit code %d; the window's thread %.0f ms of processor time\n",
                 nLines.load(), nChars.load(), result ? result->nExitCode : -1, ProcessorMs(RUSAGE_THREAD));
    pOut->Release();
    parent.DestroyWindow();
    return result && result->nExitCode == 0 ? 0 : 1;
}

int Window(int argc, char** argv, long nLines)
{
    Win::CApp app(argc, argv);
    Win::CWnd parent;
    COutputWindow* pOut = OpenOutputWindow(parent);
    if (!pOut)
        return 1;
    // The task's lines, in pieces of what the runner reads in 50 ms at the task's pace, made on
    // another thread as the runner's reader makes them.
    constexpr long kPiece = 25000;
    const double dBefore = ProcessorMs(RUSAGE_THREAD);
    std::thread feeder(
        [&]
        {
            const std::wstring sTail(86, L'x');
            for (long i = 0; i < nLines; i += kPiece)
            {
                std::vector<std::wstring> aPiece;
                for (long j = i; j < std::min(nLines, i + kPiece); ++j)
                {
                    wchar_t buf[16];
                    std::swprintf(buf, 16, L"%07ld ", j);
                    aPiece.push_back(buf + sTail);
                }
                pOut->AddLinesAsync(std::move(aPiece), -1);
            }
        });
    while (pOut->GetLineCount() < nLines + 1)
        Win::CApp::PumpMessages(5);
    feeder.join();
    const double dShown = ProcessorMs(RUSAGE_THREAD) - dBefore;
    pOut->Release();
    parent.DestroyWindow();
    std::printf("window: %ld lines in %.0f ms of processor time, %.0f ms more to release them\n", nLines, dShown,
                ProcessorMs(RUSAGE_THREAD) - dBefore - dShown);
    return 0;
}

int Count(const char* pszScript)
{
    long nLines = 0;
    long long nChars = 0;
    QM::PluginKit::SConsoleOptions options;
    options.aArgs = {L"/usr/bin/php", Win::FromUtf8(pszScript)};
    QM::PluginKit::CConsoleProcess process;
    const QM::PluginKit::SConsoleResult result = process.Run(options,
                                                             [&](std::vector<std::wstring>&& aLines)
                                                             {
                                                                 nLines += long(aLines.size());
                                                                 for (const std::wstring& s : aLines)
                                                                     nChars += (long long)s.size();
                                                             });
    std::fprintf(stderr, "%ld lines, %lld characters, exit code %d\n", nLines, nChars, result.nExitCode);
    return result.nExitCode == 0 ? 0 : 1;
}

int Idle(int nSeconds)
{
    QM::PluginKit::SConsoleOptions options;
    options.aArgs = {L"/usr/bin/php", L"-r", L"echo \"start\\n\"; sleep(" + std::to_wstring(nSeconds) + L"); echo \"end\\n\";"};
    std::mutex mutex;
    std::condition_variable started;
    bool bStarted = false;
    QM::PluginKit::CConsoleProcess process;
    process.Start(options,
                  [&](std::vector<std::wstring>&&)
                  {
                      std::lock_guard lock(mutex);
                      bStarted = true;
                      started.notify_all();
                  });
    {
        std::unique_lock lock(mutex);
        started.wait(lock, [&] { return bStarted; });
    }
    // From the first line (the program is up and sleeping) to the end of the run.
    const double dBefore = ProcessorMs();
    const auto t0 = std::chrono::steady_clock::now();
    process.Wait();
    const double dWall = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    const double dUsed = ProcessorMs() - dBefore;
    std::printf("idle: %.1f ms of processor time in %.0f ms, %.3f %% of a core\n", dUsed, dWall, 100.0 * dUsed / dWall);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    // The output window is shown offscreen.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    if (argc == 3 && std::strcmp(argv[1], "lines") == 0)
        return Lines(argc, argv);
    if (argc == 3 && std::strcmp(argv[1], "count") == 0)
        return Count(argv[2]);
    if (argc == 3 && std::strcmp(argv[1], "window") == 0)
        return Window(argc, argv, std::max(1L, std::atol(argv[2])));
    if (argc == 3 && std::strcmp(argv[1], "idle") == 0)
        return Idle(std::max(1, std::atoi(argv[2])));
    std::fprintf(stderr, "usage: bench_consoletask lines SCRIPT | count SCRIPT | idle SECONDS | window LINES\n");
    return 2;
}
