#include "Revisor/Components/VcsRunner.h"

#include "Interface/SDK/IOutputWnd.h"
#include "Logger/Logger.h"
#include "Polyglot/Polyglot.h"

#include "Win/CodePage.h"
#include "Win/Error.h"
#include "Win/File.h"
#include "Win/Folders.h"
#include "Win/Process.h"

#include <chrono>
#include <cwctype>

namespace QM::Revisor
{

namespace
{

constexpr int kToolLine = QM::SDK::IOutputWnd::kindPlain;
// The runner's own lines read as the tool's do, without a kind label before them.
constexpr int kNoteLine = QM::SDK::IOutputWnd::kindPlain;

void AddTrimmedLine(std::string_view line, std::vector<std::wstring>& aLines)
{
    // A carriage return without a line feed rewrote the line in the terminal: only what came
    // after the last one is the line as it ended.
    if (!line.empty() && line.back() == '\r')
        line.remove_suffix(1);
    if (const std::size_t nCr = line.rfind('\r'); nCr != std::string_view::npos)
        line.remove_prefix(nCr + 1);
    std::wstring sLine = Win::FromUtf8(std::string(line));
    std::size_t nFirst = 0;
    while (nFirst < sLine.size() && std::iswspace(sLine[nFirst]))
        ++nFirst;
    std::size_t nEnd = sLine.size();
    while (nEnd > nFirst && std::iswspace(sLine[nEnd - 1]))
        --nEnd;
    if (nEnd > nFirst)
        aLines.push_back(sLine.substr(nFirst, nEnd - nFirst));
}

} // namespace

void CutOutputLines(std::string& sPending, std::string_view chunk, bool bEnd, std::vector<std::wstring>& aLines)
{
    sPending.append(chunk);
    std::size_t nStart = 0;
    for (std::size_t nLf = sPending.find('\n'); nLf != std::string::npos; nLf = sPending.find('\n', nStart))
    {
        AddTrimmedLine(std::string_view(sPending).substr(nStart, nLf - nStart), aLines);
        nStart = nLf + 1;
    }
    sPending.erase(0, nStart);
    if (bEnd)
    {
        AddTrimmedLine(sPending, aLines);
        sPending.clear();
    }
}

CVcsRunner::CVcsRunner(FLines fnLines) : m_fnLines(std::move(fnLines)) {}

CVcsRunner::~CVcsRunner()
{
    Shutdown(kExitWaitMs);
}

void CVcsRunner::Queue(SVcsJob job)
{
    std::vector<std::wstring> aWaiting;
    {
        std::lock_guard lock(m_mutex);
        if (m_bStop)
            return;
        if (m_bRunning || !m_jobs.empty())
            aWaiting.push_back(QM::Polyglot::CPolyglot::LoadStr(L"waiting") + L": " + job.sName);
        m_jobs.push_back(std::move(job));
        if (!m_pThread)
        {
            m_pThread = std::make_unique<Win::CThread>([this](const Win::CStopFlag& stop) { Work(stop); return 0u; },
                                                       Win::EThreadPriority::Normal, "vcs runner");
            m_pThread->Resume();
        }
    }
    m_cv.notify_all();
    Emit(aWaiting, kNoteLine);
}

bool CVcsRunner::IsIdle()
{
    std::lock_guard lock(m_mutex);
    return !m_bRunning && m_jobs.empty();
}

void CVcsRunner::Shutdown(unsigned nWaitMs)
{
    std::unique_ptr<Win::CThread> pThread;
    {
        std::lock_guard lock(m_mutex);
        m_bStop = true;
        m_jobs.clear();
        m_killAt = std::chrono::steady_clock::now() + std::chrono::milliseconds(nWaitMs);
        pThread = std::move(m_pThread);
    }
    m_cv.notify_all();
    if (pThread)
        pThread->Join(0xFFFFFFFFu); // the worker kills its tool at m_killAt, so this ends
}

void CVcsRunner::Emit(std::vector<std::wstring>& aLines, int nKind)
{
    if (!aLines.empty() && m_fnLines)
        m_fnLines(aLines, nKind);
    aLines.clear();
}

void CVcsRunner::Work(const Win::CStopFlag& stop)
{
    for (;;)
    {
        SVcsJob job;
        {
            std::unique_lock lock(m_mutex);
            m_cv.wait(lock, [this] { return m_bStop || !m_jobs.empty(); });
            if (m_bStop)
                return;
            job = std::move(m_jobs.front());
            m_jobs.pop_front();
            m_bRunning = true;
        }
        RunOne(job, stop);
        std::lock_guard lock(m_mutex);
        m_bRunning = false;
    }
}

void CVcsRunner::RunOne(SVcsJob& job, const Win::CStopFlag&)
{
    std::vector<std::wstring> aLines{job.sText};
    Emit(aLines, kNoteLine);

    std::wstring sMessageFolder;
    struct SRemoveFolder
    {
        std::wstring& sFolder;
        ~SRemoveFolder()
        {
            if (sFolder.empty())
                return;
            try
            {
                Win::RemoveFolder(sFolder, true);
            }
            catch (const std::exception&)
            {
            }
        }
    } removeFolder{sMessageFolder};

    Win::SProcessOptions options;
    options.aArgs = job.aArgs;
    options.sWorkingFolder = job.sFolder;
    options.aEnvironment = job.aEnvironment;
    options.aEnvironment.emplace_back(L"GIT_TERMINAL_PROMPT", L"0");
    options.aEnvironment.emplace_back(L"GIT_PAGER", L"cat");
    options.bPipeStdout = true;
    options.bMergeStderr = true;
    options.bNewSession = true;

    Win::CProcess process;
    try
    {
        if (job.nMessageFileArg >= 0 && std::size_t(job.nMessageFileArg) < options.aArgs.size())
        {
            // The message goes to the tool as a file, so no character of it can become an option.
            sMessageFolder = Win::MakePrivateTempFolder(L"quillmere-vcs-");
            const std::wstring sFile = sMessageFolder + L"/message.txt";
            Win::WriteFileAtomic(sFile, Win::ToUtf8(job.sMessage));
            options.aArgs[std::size_t(job.nMessageFileArg)] = sFile;
        }
        process.Start(options);
    }
    catch (const std::exception& e)
    {
        aLines.push_back(job.sName + L": " + QM::Polyglot::CPolyglot::LoadStr(L"cannot start the tool") + L": " +
                         Win::FromUtf8(e.what()));
        Emit(aLines, kNoteLine);
        return;
    }

    auto killDue = [this]
    {
        std::lock_guard lock(m_mutex);
        return m_bStop && std::chrono::steady_clock::now() >= m_killAt;
    };
    bool bKilled = false;
    auto killIfDue = [&]
    {
        if (bKilled || !killDue())
            return;
        process.Kill();
        bKilled = true;
        QM::Log::CMessageWriter(__FILE__, __LINE__,
                                L"Version control: the program ends while \"" + job.sName +
                                    L"\" still runs; its process group was ended");
    };

    std::string sPending;
    for (;;)
    {
        std::string sChunk;
        const bool bMore = process.ReadOutput(&sChunk, nullptr, 50);
        CutOutputLines(sPending, sChunk, !bMore, aLines);
        Emit(aLines, kToolLine);
        if (!bMore)
            break;
        killIfDue();
    }
    while (!process.Wait(50))
        killIfDue();
    const int nStatus = process.GetExitCode();
    if (process.GetTermSignal() != 0 || nStatus != 0)
    {
        aLines.push_back(job.sName + L": " + QM::Polyglot::CPolyglot::LoadStr(L"exited with status") + L" " +
                         std::to_wstring(nStatus));
        Emit(aLines, kNoteLine);
    }
}

} // namespace QM::Revisor
