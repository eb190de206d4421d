#include "Lib/pluginkit/ConsoleProcess.h"

#include "Win/CodePage.h"
#include "Win/Error.h"
#include "Win/Process.h"
#include "Win/Thread.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstring>
#include <mutex>
#include <thread>

namespace QM::PluginKit
{

namespace
{

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// How long a stopped program has to end by itself before it is killed.
constexpr milliseconds kTermGrace{2000};
// How long the members of a killed group may take to go (they cannot refuse SIGKILL; a process in
// the middle of a disk wait may take a moment).
constexpr milliseconds kKillGrace{10000};
constexpr std::size_t kReadBlock = 64 * 1024;
// Reads in one go before the batch and the timers are looked at again.
constexpr int kReadsPerWake = 16;
// A read smaller than this is followed by a pause that lets the pipe fill.
constexpr std::size_t kFillBytes = 256 * 1024;
constexpr std::chrono::microseconds kFillPause{2000};

int MsUntil(Clock::time_point at, Clock::time_point now)
{
    if (at <= now)
        return 0;
    const auto ms = std::chrono::ceil<milliseconds>(at - now).count();
    return int(std::min<long long>(ms, 1 << 30));
}

} // namespace

struct SConsoleState
{
    std::mutex mutex;
    std::condition_variable ended;
    bool bActive = false;
    bool bStopRequested = false;
    std::thread::id reader;
    Win::CProcess* pProcess = nullptr; // while the reader reads it
    std::optional<SConsoleResult> result;
    std::unique_ptr<Win::CThread> pThread;

    void Begin(Win::CProcess* p)
    {
        std::lock_guard lock(mutex);
        bActive = true;
        bStopRequested = false;
        pProcess = p;
        result.reset();
    }
    void End(const SConsoleResult& r)
    {
        std::lock_guard lock(mutex);
        bActive = false;
        pProcess = nullptr;
        result = r;
        ended.notify_all();
    }
    bool StopRequested()
    {
        std::lock_guard lock(mutex);
        return bStopRequested;
    }
};

namespace
{

// Cuts the byte stream into lines and decodes each whole.
class CLineAssembler
{
public:
    void Feed(const char* p, std::size_t n, std::vector<std::wstring>& aOut)
    {
        while (n)
        {
            const char* pBreak = static_cast<const char*>(std::memchr(p, '\n', n));
            if (!pBreak)
            {
                m_sCarry.append(p, n);
                return;
            }
            std::string_view line(p, std::size_t(pBreak - p));
            if (!m_sCarry.empty())
            {
                m_sCarry.append(line);
                line = m_sCarry;
            }
            if (!line.empty() && line.back() == '\r')
                line.remove_suffix(1);
            aOut.push_back(Win::FromUtf8(line));
            m_sCarry.clear();
            n -= std::size_t(pBreak - p) + 1;
            p = pBreak + 1;
        }
    }
    // The last line when the output did not end with a line break.
    void Finish(std::vector<std::wstring>& aOut)
    {
        if (!m_sCarry.empty())
            aOut.push_back(Win::FromUtf8(m_sCarry));
        m_sCarry.clear();
    }

private:
    std::string m_sCarry;
};

SConsoleResult ReadToEnd(SConsoleState& state, Win::CProcess& process, const SConsoleOptions& options,
                         const ConsoleLineSink& sink)
{
    SConsoleResult result;
    result.nProcessGroup = process.GetPid();
    const milliseconds batch{options.nBatchMs};
    const Clock::time_point start = Clock::now();
    const bool bDeadline = options.nTimeoutMs != 0xFFFFFFFFu;
    const Clock::time_point deadline = bDeadline ? start + milliseconds(options.nTimeoutMs) : start;
    bool bTerminated = false; // SIGTERM went; SIGKILL follows at killAt
    Clock::time_point killAt = start;
    bool bKilled = false;
    bool bEnded = false;
    bool bExited = false;
    Clock::time_point lastBatch = start - batch;
    std::vector<std::wstring> aPending;
    CLineAssembler lines;
    std::string sBytes;

    const auto flush = [&](Clock::time_point now)
    {
        if (aPending.empty())
            return;
        if (sink)
            sink(std::move(aPending));
        aPending.clear();
        lastBatch = now;
    };
    const auto take = [&]
    {
        lines.Feed(sBytes.data(), sBytes.size(), aPending);
        sBytes.clear();
    };

    try
    {
        for (;;)
        {
            const Clock::time_point now = Clock::now();
            if (!bTerminated && !bExited)
            {
                if (state.StopRequested())
                    result.bStopped = true;
                else if (bDeadline && now >= deadline)
                    result.bTimedOut = true;
                if (result.bStopped || result.bTimedOut)
                {
                    process.SignalGroup(SIGTERM);
                    bTerminated = true;
                    killAt = now + kTermGrace;
                }
            }
            if (bTerminated && !bKilled && now >= killAt)
            {
                process.SignalGroup(SIGKILL);
                bKilled = true;
            }
            if (!aPending.empty() && now - lastBatch >= batch)
                flush(now);
            // A program that closed its output may still run: its end (or a stop) ends the run.
            if (bExited)
                break;

            int nWait = -1;
            const auto waitUntil = [&](Clock::time_point at)
            {
                const int ms = MsUntil(at, now);
                nWait = nWait < 0 ? ms : std::min(nWait, ms);
            };
            if (!aPending.empty())
                waitUntil(lastBatch + batch);
            if (!bTerminated && bDeadline)
                waitUntil(deadline);
            if (bTerminated && !bKilled)
                waitUntil(killAt);
            const Win::CProcess::SOutputEvents events =
                process.ReadOutputUntil(sBytes, nWait < 0 ? 0xFFFFFFFFu : unsigned(nWait), kReadsPerWake * kReadBlock);
            const std::size_t nTaken = sBytes.size();
            take();
            bEnded = events.bEnded;
            bExited = events.bExited;
            // A program that writes fast in small pieces would wake the reader for each: after a
            // small read the pipe is given a moment to fill, so that one read takes many lines.
            if (nTaken > 0 && nTaken < kFillBytes && !bEnded && !bExited && !state.StopRequested())
                std::this_thread::sleep_for(kFillPause);
        }
        if (!bEnded)
        {
            // What the program wrote before it ended is in the pipe now; whatever it left running in
            // the background may hold the pipe open, so reading stops once that is read.
            for (;;)
            {
                const Win::CProcess::SOutputEvents events = process.ReadOutputUntil(sBytes, 0, kReadBlock);
                if (sBytes.empty())
                    break;
                take();
                if (events.bEnded)
                    break;
            }
        }
        lines.Finish(aPending);
        flush(Clock::now());
    }
    catch (...)
    {
        process.SignalGroup(SIGKILL);
        process.Wait(0xFFFFFFFFu);
        throw;
    }

    process.Wait(0xFFFFFFFFu);
    result.nExitCode = process.GetExitCode();
    result.nSignal = process.GetTermSignal();
    if (bTerminated)
    {
        // The rest of a stopped group: the program may be gone while what it started still runs.
        const Clock::time_point giveUp = killAt + kKillGrace;
        while (process.GroupRuns())
        {
            const Clock::time_point now = Clock::now();
            if (!bKilled && now >= killAt)
            {
                process.SignalGroup(SIGKILL);
                bKilled = true;
            }
            if (now >= giveUp)
                break;
            std::this_thread::sleep_for(milliseconds(5));
        }
    }
    return result;
}

Win::SProcessOptions ProcessOptionsOf(const SConsoleOptions& options)
{
    Win::SProcessOptions o;
    o.aArgs = options.aArgs;
    o.sWorkingFolder = options.sWorkingFolder;
    o.aEnvironment = options.aEnvironment;
    o.bPipeStdout = true;
    o.bMergeStderr = true;
    return o;
}

} // namespace

CConsoleProcess::CConsoleProcess() : m_pState(std::make_shared<SConsoleState>()) {}

CConsoleProcess::~CConsoleProcess()
{
    Stop();
    if (m_pState->pThread)
        m_pState->pThread->Join(0xFFFFFFFFu);
}

void CConsoleProcess::Start(SConsoleOptions options, ConsoleLineSink sink,
                            std::function<void(const SConsoleResult&)> fnFinished)
{
    if (IsRunning())
        throw Win::CSystemError("A console program runs already", EBUSY);
    if (m_pState->pThread)
        m_pState->pThread->Join(0xFFFFFFFFu);
    m_pState->pThread.reset();

    auto pProcess = std::make_shared<Win::CProcess>();
    pProcess->Start(ProcessOptionsOf(options));
    m_pState->Begin(pProcess.get());
    std::shared_ptr<SConsoleState> pState = m_pState;
    try
    {
        m_pState->pThread = std::make_unique<Win::CThread>(
            [pState, pProcess, options = std::move(options), sink = std::move(sink),
             fnFinished = std::move(fnFinished)](const Win::CStopFlag&) -> unsigned
            {
                {
                    std::lock_guard lock(pState->mutex);
                    pState->reader = std::this_thread::get_id();
                }
                SConsoleResult result;
                try
                {
                    result = ReadToEnd(*pState, *pProcess, options, sink);
                }
                catch (...)
                {
                    // A sink that threw: the program is killed and collected already.
                    result.nProcessGroup = pProcess->GetPid();
                    result.nExitCode = pProcess->GetExitCode();
                    result.nSignal = pProcess->GetTermSignal();
                }
                if (fnFinished)
                {
                    try
                    {
                        fnFinished(result);
                    }
                    catch (...)
                    {
                    }
                }
                pState->End(result);
                return 0;
            },
            Win::EThreadPriority::Normal, "console program");
    }
    catch (...)
    {
        pProcess->Kill();
        pProcess->Wait(0xFFFFFFFFu);
        m_pState->End(SConsoleResult{});
        throw;
    }
    m_pState->pThread->Resume();
}

SConsoleResult CConsoleProcess::Run(SConsoleOptions options, ConsoleLineSink sink)
{
    if (IsRunning())
        throw Win::CSystemError("A console program runs already", EBUSY);
    Win::CProcess process;
    process.Start(ProcessOptionsOf(options));
    m_pState->Begin(&process);
    {
        std::lock_guard lock(m_pState->mutex);
        m_pState->reader = std::this_thread::get_id();
    }
    SConsoleResult result;
    try
    {
        result = ReadToEnd(*m_pState, process, options, sink);
    }
    catch (...)
    {
        result.nProcessGroup = process.GetPid();
        m_pState->End(result);
        throw;
    }
    m_pState->End(result);
    return result;
}

void CConsoleProcess::RequestStop()
{
    std::lock_guard lock(m_pState->mutex);
    if (!m_pState->bActive)
        return;
    m_pState->bStopRequested = true;
    if (m_pState->pProcess)
        m_pState->pProcess->Wake();
}

void CConsoleProcess::Stop()
{
    RequestStop();
    std::unique_lock lock(m_pState->mutex);
    // The reader itself (a sink that asks to stop) cannot wait for its own end.
    if (m_pState->reader == std::this_thread::get_id())
        return;
    m_pState->ended.wait(lock, [this] { return !m_pState->bActive; });
}

bool CConsoleProcess::IsRunning() const
{
    std::lock_guard lock(m_pState->mutex);
    return m_pState->bActive;
}

std::optional<SConsoleResult> CConsoleProcess::Wait()
{
    {
        std::unique_lock lock(m_pState->mutex);
        if (m_pState->reader == std::this_thread::get_id() && m_pState->bActive)
            return std::nullopt;
        m_pState->ended.wait(lock, [this] { return !m_pState->bActive; });
    }
    if (m_pState->pThread)
        m_pState->pThread->Join(0xFFFFFFFFu);
    std::lock_guard lock(m_pState->mutex);
    return m_pState->result;
}

std::optional<std::vector<std::wstring>> SplitCommandLine(std::wstring_view sLine)
{
    std::vector<std::wstring> aWords;
    std::wstring sWord;
    bool bInWord = false; // an empty quoted word is still a word
    std::size_t i = 0;
    const std::size_t n = sLine.size();
    while (i < n)
    {
        const wchar_t c = sLine[i];
        if (c == L' ' || c == L'\t')
        {
            if (bInWord)
                aWords.push_back(std::move(sWord));
            sWord.clear();
            bInWord = false;
            ++i;
            continue;
        }
        bInWord = true;
        if (c == L'\'')
        {
            const std::size_t close = sLine.find(L'\'', i + 1);
            if (close == std::wstring_view::npos)
                return std::nullopt;
            sWord.append(sLine.substr(i + 1, close - i - 1));
            i = close + 1;
        }
        else if (c == L'"')
        {
            ++i;
            for (;;)
            {
                if (i >= n)
                    return std::nullopt;
                const wchar_t d = sLine[i];
                if (d == L'"')
                {
                    ++i;
                    break;
                }
                if (d == L'\\' && i + 1 < n && (sLine[i + 1] == L'"' || sLine[i + 1] == L'\\'))
                {
                    sWord += sLine[i + 1];
                    i += 2;
                    continue;
                }
                sWord += d;
                ++i;
            }
        }
        else if (c == L'\\')
        {
            // A backslash ending the line has nothing to take and stands for itself.
            sWord += i + 1 < n ? sLine[i + 1] : L'\\';
            i += 2;
        }
        else
        {
            sWord += c;
            ++i;
        }
    }
    if (bInWord)
        aWords.push_back(std::move(sWord));
    return aWords;
}

std::wstring QuoteArgument(std::wstring_view sWord)
{
    if (!sWord.empty() && sWord.find_first_of(L" \t'\"\\") == std::wstring_view::npos)
        return std::wstring(sWord);
    // Inside single quotes nothing is special but the closing quote: a quote of the word closes,
    // adds an escaped quote and opens again.
    std::wstring s = L"'";
    for (const wchar_t c : sWord)
    {
        if (c == L'\'')
            s += L"'\\''";
        else
            s += c;
    }
    s += L'\'';
    return s;
}

} // namespace QM::PluginKit
