#pragma once
// Runs the version-control tools, one run at a time, on one worker thread. A run's merged output
// is read while the tool runs and handed on line by line (trimmed, blank lines dropped; a carriage
// return without a line feed is a progress update, and only the last one before the line feed is
// kept). The tool reads an empty standard input and has no controlling terminal, so a tool that
// would ask for a password fails and says so instead of waiting.

#include "Win/Thread.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace QM::Revisor
{

struct SVcsJob
{
    // "<back end> <operation>", for the waiting and exit lines.
    std::wstring sName;
    // The display form, shown before the run.
    std::wstring sText;
    std::vector<std::wstring> aArgs;
    std::wstring sFolder;
    std::vector<std::pair<std::wstring, std::wstring>> aEnvironment;
    // The commit message, written to a private file whose path goes into aArgs[nMessageFileArg].
    int nMessageFileArg = -1;
    std::wstring sMessage;
};

// Cuts a tool's output into lines: complete lines of pending and chunk go to aLines, the rest
// stays pending. bEnd: the output has ended, so the rest is a line too.
void CutOutputLines(std::string& sPending, std::string_view chunk, bool bEnd, std::vector<std::wstring>& aLines);

class CVcsRunner
{
public:
    // Lines go to fnLines in order, from the worker thread, a batch at a time (nKind as the
    // "Output" bar's AddLine takes it).
    using FLines = std::function<void(const std::vector<std::wstring>& aLines, int nKind)>;

    explicit CVcsRunner(FLines fnLines);
    // Waits for a running tool up to the bound, then ends its process group.
    ~CVcsRunner();
    CVcsRunner(const CVcsRunner&) = delete;
    CVcsRunner& operator=(const CVcsRunner&) = delete;

    // Queues the job behind those before it; a job that has to wait says so.
    void Queue(SVcsJob job);
    // No run under way and none waiting.
    bool IsIdle();
    // Ends the worker: waits up to nWaitMs for a running tool, then kills it (and logs it).
    void Shutdown(unsigned nWaitMs);

    static constexpr unsigned kExitWaitMs = 5000;

private:
    void Work(const Win::CStopFlag& stop);
    void RunOne(SVcsJob& job, const Win::CStopFlag& stop);
    void Emit(std::vector<std::wstring>& aLines, int nKind);

    FLines m_fnLines;
    std::mutex m_mutex;
    std::condition_variable m_cv;
    std::deque<SVcsJob> m_jobs;
    bool m_bRunning = false;
    bool m_bStop = false;
    // The deadline by which a running tool is killed once the worker is asked to stop.
    std::chrono::steady_clock::time_point m_killAt{};
    std::unique_ptr<Win::CThread> m_pThread;
};

} // namespace QM::Revisor
