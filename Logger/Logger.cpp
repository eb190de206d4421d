// The scope objects of the log, the depth stack, the switches and the profiler.

#include "Logger/Logger.h"

#include "FuncStack.h"
#include "LogFile.h"
#include "Logger/LoggerTesting.h"

#include "Win/Append.h"
#include "Win/CodePage.h"
#include "Win/Sync.h"

#include <mutex>
#include <string_view>
#include <utility>
#include <vector>

using QM::Log::Detail::AppendToLog;
using QM::Log::Detail::ELogFile;
using QM::Log::Detail::EStack;

namespace
{

// Plain atomics, constant-initialised: usable before and after every static
// constructor and destructor of the process.
std::atomic<int> g_nLogSwitch{0};
std::atomic<int> g_nWriteLevel{0};
std::atomic<int> g_nProfileCounter{0};

bool IsLogOn()
{
    return g_nLogSwitch.load(std::memory_order_relaxed) != 0;
}

// The depth stack of CStackWriter: one list for the process, starting with "Root".
struct SDepthStack
{
    std::mutex m_lock;
    std::vector<std::pair<std::string, std::uint64_t>> m_aEntries{{"Root", 0}};
};

// Never destroyed, for writers that run while the process ends.
SDepthStack& DepthStack()
{
    static SDepthStack* const pStack = new SDepthStack;
    return *pStack;
}

// n tabs, [source TAB], line ":" TAB, text.
void WriteMessageLine(int nIndent, std::string_view source, int nLine, std::string_view text) noexcept
{
    try
    {
        std::string sLine(std::size_t(nIndent > 0 ? nIndent : 0), '\t');
        if (!source.empty())
        {
            sLine += source;
            sLine += '\t';
        }
        sLine += std::to_string(nLine);
        sLine += ":\t";
        sLine += text;
        sLine += '\n';
        AppendToLog(ELogFile::Main, sLine);
    }
    catch (...)
    {
    }
}

} // namespace

namespace QM::Log
{

std::atomic<int> CLogIt::m_nLogIt{0};

CFuncStackWriter::CFuncStackWriter(const std::string& sName)
{
    Detail::PushName(EStack::Func, sName);
}

CFuncStackWriter::~CFuncStackWriter()
{
    Detail::PopName(EStack::Func);
}

CPushMessageToFuncLog::CPushMessageToFuncLog(const std::string& sName)
{
    Detail::PushName(EStack::Func, sName);
}

CPopMessageToFuncLog::CPopMessageToFuncLog()
{
    Detail::PopName(EStack::Func);
}

CDrivenFuncStackWriter::CDrivenFuncStackWriter(const std::string& sName)
{
    if (IsLogOn())
        Detail::PushName(EStack::Func, sName);
}

CDrivenFuncStackWriter::~CDrivenFuncStackWriter()
{
    if (IsLogOn())
        Detail::PopName(EStack::Func);
}

CSpecialFuncStackWriter::CSpecialFuncStackWriter(const std::string& sName)
{
    Detail::PushName(EStack::Special, sName);
}

CSpecialFuncStackWriter::~CSpecialFuncStackWriter()
{
    Detail::PopName(EStack::Special);
}

CFuncStackUnwind::CFuncStackUnwind()
{
    Detail::DumpStacks(EStack::Func);
}

CFuncStackUnwind1::CFuncStackUnwind1()
{
    Detail::DumpStacks(EStack::Func);
}

CSpecialFuncStackUnwind::CSpecialFuncStackUnwind()
{
    Detail::DumpStacks(EStack::Special);
}

void CSpecialFuncStackUnwind::DumpForCrash() noexcept
{
    const int nFd = Detail::OpenLog(ELogFile::Main);
    if (nFd < 0)
        return;
    Detail::DumpStacksForCrash(EStack::Special, nFd);
    Win::CloseDescriptor(nFd);
}

void CSpecialFuncStackUnwind::DumpForCrash(int nFd) noexcept
{
    Detail::DumpStacksForCrash(EStack::Special, nFd);
}

CMessageWriter::CMessageWriter(const std::string& sSource, int nLine, const std::string& sText)
{
    WriteMessageLine(0, sSource, nLine, sText);
}

CMessageWriter::CMessageWriter(const std::string& sSource, int nLine, const std::wstring& sText)
{
    try
    {
        WriteMessageLine(0, sSource, nLine, Win::ToUtf8(sText));
    }
    catch (...)
    {
    }
}

CExceptionWriter::CExceptionWriter(const std::string& sSource, int nLine, const std::string& sText)
{
    try
    {
        std::string sReport = "!!!!!!!!!!!!Exception!!!!!!!!!!!!!!!!!!!!!!!!!\n";
        sReport += sSource;
        sReport += '\t';
        sReport += std::to_string(nLine);
        sReport += ":\t";
        sReport += sText;
        sReport += '\n';
        {
            SDepthStack& depth = DepthStack();
            std::lock_guard guard(depth.m_lock);
            // Empty only after more leaves than entries took "Root" away too.
            if (!depth.m_aEntries.empty())
            {
                sReport += "Last Stack Function";
                sReport += depth.m_aEntries.back().first;
                sReport += '\n';
            }
        }
        sReport += std::string(46, '!');
        sReport += '\n';
        AppendToLog(ELogFile::Main, sReport);
    }
    catch (...)
    {
    }
}

CStackWriter::CStackWriter(const std::string& sSource, int nLine, const std::string& sFunction, int nLevel)
    : m_nLevel(nLevel)
{
    try
    {
        int nIndent;
        {
            // Only read while profiling; nothing ever writes it out.
            const std::uint64_t nTick =
                g_nProfileCounter.load(std::memory_order_relaxed) > 0 ? Win::GetTickCount64() : 0;
            SDepthStack& depth = DepthStack();
            std::lock_guard guard(depth.m_lock);
            depth.m_aEntries.emplace_back(sFunction, nTick);
            nIndent = int(depth.m_aEntries.size()) - 1;
        }
        if (g_nWriteLevel.load(std::memory_order_relaxed) >= m_nLevel)
            WriteMessageLine(nIndent, sSource, nLine, sFunction);
    }
    catch (...)
    {
    }
}

CStackWriter::~CStackWriter()
{
    try
    {
        const bool bWrite = g_nWriteLevel.load(std::memory_order_relaxed) >= m_nLevel;
        std::string sText;
        int nIndent = 0;
        {
            SDepthStack& depth = DepthStack();
            std::lock_guard guard(depth.m_lock);
            if (depth.m_aEntries.empty())
                return; // more leaves than entries: nothing is left to name
            if (bWrite)
            {
                sText = depth.m_aEntries.back().first + " Leave";
                nIndent = int(depth.m_aEntries.size()) - 1;
            }
            depth.m_aEntries.pop_back();
        }
        if (bWrite)
            WriteMessageLine(nIndent, {}, 0, sText);
    }
    catch (...)
    {
    }
}

CDrivenFuncCollectorWriter::CDrivenFuncCollectorWriter(const std::string& sText)
{
    if (!IsLogOn())
        return;
    try
    {
        AppendToLog(ELogFile::Main, sText + "\n");
    }
    catch (...)
    {
    }
}

CDrivenFuncCollectorWriter::~CDrivenFuncCollectorWriter() = default;

CSpecialMessageWriter::CSpecialMessageWriter(const std::wstring& sText)
{
    try
    {
        // ToUtf8 writes '?' for what UTF-8 cannot hold (a lone surrogate).
        AppendToLog(ELogFile::Special, Win::ToUtf8(sText) + "\n");
    }
    catch (...)
    {
    }
}

CTurnOnLog::CTurnOnLog()
{
    g_nLogSwitch.store(1, std::memory_order_relaxed);
}

CTurnOffLog::CTurnOffLog()
{
    g_nLogSwitch.store(0, std::memory_order_relaxed);
}

CSetLogWriteLevel::CSetLogWriteLevel(int nLevel)
    : m_nOldLevel(g_nWriteLevel.exchange(nLevel, std::memory_order_relaxed))
{
}

CSetLogWriteLevel::~CSetLogWriteLevel()
{
    g_nWriteLevel.store(m_nOldLevel, std::memory_order_relaxed);
}

CEnableProfileStack::CEnableProfileStack()
{
    g_nProfileCounter.fetch_add(1, std::memory_order_relaxed);
}

CEnableProfileStack::~CEnableProfileStack()
{
    // A copy is destroyed without having counted itself in: never below 0.
    int nCount = g_nProfileCounter.load(std::memory_order_relaxed);
    while (nCount > 0 &&
           !g_nProfileCounter.compare_exchange_weak(nCount, nCount - 1, std::memory_order_relaxed))
    {
    }
}

} // namespace QM::Log

CProfiler::CProfiler(const std::string& sSource, int nLine, const std::string& sText)
    : m_nStartTick(Win::GetTickCount64()), m_sSource(sSource), m_nLine(nLine), m_sText(sText)
{
}

CProfiler::CProfiler(const CProfiler& other) = default;

CProfiler& CProfiler::operator=(const CProfiler& other) = default;

CProfiler::~CProfiler()
{
    // Measuring the end of the scope is all it does; the result is not reported.
    (void)Win::GetTickCount64();
}

int CProfiler::GetProfileTime(const std::string&, int, const std::string&) const
{
    return int(Win::GetTickCount64() - m_nStartTick);
}

namespace QM::Log::Testing
{

int GetLogSwitch()
{
    return g_nLogSwitch.load();
}

int GetWriteLevel()
{
    return g_nWriteLevel.load();
}

int GetProfileCounter()
{
    return g_nProfileCounter.load();
}

} // namespace QM::Log::Testing
