#include "QMStepper/QmPhpDebugger/DebuggerImpl/DebugSession.h"

#include "QMStepper/QmPhpDebugger/DebuggerImpl/XmlParser.h"

#include "Lib/dbgchannel/Handshake.h"
#include "Lib/dbgchannel/Messages.h"
#include "Lib/dbgchannel/XmlText.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <mutex>

#include <climits>
#include <cstdint>
#include <ctime>
#include <pthread.h>
#include <unistd.h>

namespace QM::Stepper::Engine
{

namespace
{

// Set in a child process that fork made; the session looks at it before it touches the connection.
std::atomic<bool> g_bForked{false};

void OnForkChild()
{
    g_bForked.store(true, std::memory_order_relaxed);
}

std::string LowerAscii(std::string s)
{
    for (char& c : s)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return s;
}

std::string CommandWord(const std::string& sMessage)
{
    CXmlDocument document;
    document.Load(sMessage, false);
    return document.GetNodeText("/root/@command");
}

// The leading decimal digits of a setting, as strtol reads them; 0 without any.
int LeadingNumber(const std::string& sText)
{
    const long n = std::strtol(sText.c_str(), nullptr, 10);
    return n < 0 || n > INT_MAX ? 0 : int(n);
}

std::string RealPath(const std::string& sFile)
{
    char* pszReal = ::realpath(sFile.c_str(), nullptr);
    if (!pszReal)
        return sFile;
    std::string sReal(pszReal);
    std::free(pszReal);
    return sReal;
}

} // namespace

// --- CBreakpointSet ---

void CBreakpointSet::Load(const std::string& sMessage)
{
    Clear();
    CXmlDocument document;
    document.Load(sMessage, false);
    for (const std::string& sMarkup : document.GetNodeStrings("/root/bp", false))
    {
        CXmlDocument breakpoint;
        breakpoint.Load(sMarkup, false);
        const std::string sFile = QM::DbgChannel::UnescapeFileName(breakpoint.GetNodeText("/bp/@filename"));
        const std::string sLine = breakpoint.GetNodeText("/bp/@line");
        Add(sFile, int(std::strtol(sLine.c_str(), nullptr, 10)));
    }
}

void CBreakpointSet::Add(const std::string& sFile, int nLine)
{
    m_files[RealPath(sFile)].push_back(nLine);
    // Line numbers past any real file's length never match; they are not worth the memory.
    if (nLine >= 0 && nLine < (1 << 24))
    {
        if (std::size_t(nLine) >= m_lines.size())
            m_lines.resize(std::size_t(nLine) + 1);
        m_lines[std::size_t(nLine)] = true;
    }
}

bool CBreakpointSet::Has(const std::string& sRealFile, int nLine) const
{
    const auto it = m_files.find(sRealFile);
    return it != m_files.end() && std::find(it->second.begin(), it->second.end(), nLine) != it->second.end();
}

void CBreakpointSet::Clear()
{
    m_files.clear();
    m_lines.clear();
}

// --- CDebugSession ---

CDebugSession::CDebugSession(IStateGetter& getter) : m_getter(getter), m_stepOver(getter)
{
    static std::once_flag s_atFork;
    std::call_once(s_atFork, [] { ::pthread_atfork(nullptr, nullptr, &OnForkChild); });
}

CDebugSession::~CDebugSession() = default;

bool CDebugSession::ForkedAway()
{
    if (!g_bForked.load(std::memory_order_relaxed))
        return false;
    g_bForked.store(false, std::memory_order_relaxed);
    if (m_bConnected && ::getpid() != m_nPid)
    {
        Drop(true);
        return true;
    }
    return false;
}

void CDebugSession::RequestStart()
{
    if (++m_nRequestDepth > 1)
        return;
    ForkedAway();
    m_nTimeLimit = kRequestTimeLimit;
    m_bEnding = false;
    // A script that an opcode cache keeps was compiled once for every later request. Where a
    // debugged request can compile its own, the cache's copies carry no statement events, so
    // that undebugged requests run them as fast as without the engine, and a debugged one skips
    // its statements that cannot stop; elsewhere they carry them only if every compile writes them.
    const bool bCacheAside = m_getter.IsOpcodeCacheActive() && m_getter.MaySetOpcodeCacheAside();
    if (m_getter.IsOpcodeCacheActive() && !bCacheAside)
        m_getter.EnableExtendedInfo();
    Connect(LeadingNumber(m_getter.GetPortSetting()));
    if (m_bConnected)
    {
        if (bCacheAside)
            m_getter.SetOpcodeCacheAside();
        m_getter.EnableExtendedInfo();
        Arm();
        StartWatcher();
    }
}

void CDebugSession::StartWatcher()
{
    // Without the thread the script still stops at breakpoints and steps; only requests while it
    // runs would go unseen.
    m_watcher.Start(m_communicator.Descriptor(), [this] { m_getter.Interrupt(); });
}

void CDebugSession::LogSilence(int nPort)
{
    if (m_bSilenceLogged)
        return;
    m_getter.LogError("Quillmere PHP Debugger: nothing at port " + std::to_string(nPort) + " answered within " +
                      std::to_string(kFirstAnswerTimeoutMs) +
                      " ms, so requests run without the debugger while it stays silent");
    m_bSilenceLogged = true;
}

void CDebugSession::Connect(int nPort)
{
    if (m_bConnected)
    {
        // The connection kept from an earlier request.
        if (m_communicator.Send(QM::DbgChannel::BuildVersion()) >= 1)
        {
            ProcessCommand(m_communicator.Receive());
            return;
        }
        m_communicator.Close();
        m_bConnected = false;
    }
    const std::string sKey = m_getter.GetKeySetting();
    const auto key = QM::DbgChannel::ParseKey(sKey);
    if (!key)
    {
        if (!m_bKeyLogged)
            m_getter.LogError(sKey.empty()
                                  ? "Quillmere PHP Debugger: no qmkey is set, so the debugger does not connect to the IDE"
                                  : "Quillmere PHP Debugger: qmkey is not a key of 64 hex digits, so the debugger does "
                                    "not connect to the IDE");
        m_bKeyLogged = true;
        return;
    }
    m_communicator.SetPort(nPort);
    if (const int nError = m_communicator.Open(false); nError != 0)
    {
        m_communicator.Close();
        if (nError == ETIMEDOUT)
            LogSilence(nPort);
        return;
    }
    // A program that holds the port without answering may not hold up every request.
    const QM::DbgChannel::EHandshake eHandshake = m_communicator.Authenticate(*key, kFirstAnswerTimeoutMs);
    if (eHandshake != QM::DbgChannel::EHandshake::Passed)
    {
        // The goodbye went out and the connection is closed: this request runs undebugged.
        if (eHandshake == QM::DbgChannel::EHandshake::Silent)
            LogSilence(nPort);
        return;
    }
    m_bConnected = true;
    m_nPid = int(::getpid());
    ProcessCommand(m_communicator.Receive());
}

void CDebugSession::ProcessCommand(const std::string& sMessage)
{
    if (!m_bConnected)
        return;
    try
    {
        const std::string sWord = LowerAscii(CommandWord(sMessage));
        if (sWord == "stepinto")
        {
            LoadBreakpoints(sMessage);
            m_pMode = &m_stepInto;
        }
        else if (sWord == "stepover")
        {
            LoadBreakpoints(sMessage);
            m_stepOver.Arm(m_nLastLine);
            m_pMode = &m_stepOver;
        }
        else if (sWord == "continue")
        {
            LoadBreakpoints(sMessage);
            m_pMode = &m_continue;
        }
        else if (sWord == "breakrequest")
            m_pMode = &m_stepInto;
        else if (sWord == "stoprequest")
        {
            // PHP's own time-limit error ends the script at its next jump or call.
            m_nTimeLimit = 1;
            m_bEnding = true;
            m_getter.EndScript(m_nTimeLimit);
        }
        else
            return;
        // The mode, the breakpoints or both are new: every statement may have to stop again.
        m_getter.ResumeStatements();
    }
    catch (...)
    {
        EndSession();
    }
}

void CDebugSession::PollRequests()
{
    std::string sPending;
    while (m_communicator.CanReceive() > 0)
    {
        const std::string sMessage = m_communicator.Receive();
        if (sMessage.empty())
        {
            EndSession();
            return;
        }
        try
        {
            const std::string sWord = CommandWord(sMessage);
            if (sWord == "breakrequest" || sWord == "stoprequest")
                sPending = sMessage;
        }
        catch (const CXmlError&)
        {
        }
    }
    if (!sPending.empty())
        ProcessCommand(sPending);
}

std::string CDebugSession::WaitCommand()
{
    for (;;)
    {
        std::string sMessage = m_communicator.Receive();
        if (sMessage.empty())
            return sMessage;
        try
        {
            const std::string sWord = CommandWord(sMessage);
            if (sWord == "stoprequest" || sWord == "stepinto" || sWord == "stepover" || sWord == "continue")
                return sMessage;
        }
        catch (const CXmlError&)
        {
        }
    }
}

std::string CDebugSession::BuildStopReport()
{
    return QM::DbgChannel::BuildStopReport(m_getter.GetFileName(), m_getter.GetLineNumber(), m_getter.GetVariables());
}

void CDebugSession::Arm()
{
    if (!m_bEnding)
        m_getter.SetTimeout(m_nTimeLimit);
}

void CDebugSession::OnInterrupt(int nLine)
{
    if (!m_bConnected || ForkedAway())
        return;
    const unsigned nSeen = m_watcher.Take();
    if (m_bEnding)
    {
        // Also ends what runs after the time-limit error (shutdown functions, destructors).
        m_getter.EndScript(m_nTimeLimit);
        return;
    }
    if (nSeen & CChannelWatcher::kTick)
        Arm();
    if (!(nSeen & CChannelWatcher::kData))
        return;
    const CStepperCommand* pMode = m_pMode;
    try
    {
        PollRequests();
    }
    catch (...)
    {
        EndSession();
    }
    // A break request stops at the first new line from the one running now.
    if (m_bConnected && m_pMode != pMode)
        m_nLastLine = nLine;
}

void CDebugSession::OnNewLine(int nLine, bool bNewPass)
{
    if (!m_bConnected || ForkedAway())
        return;
    if (m_bEnding)
    {
        m_getter.EndScript(m_nTimeLimit);
        return;
    }
    try
    {
        if (m_pMode == &m_stepOver && !bNewPass && m_stepOver.IsRestOfLine(nLine))
            return;
        const bool bStop = IsBreakpointAt(nLine) || m_pMode->ShouldBreak(nLine);
        if (!bStop)
            return;
        m_pMode->Reset();
        // A report the channel refused (past its frame cap) would leave both ends waiting.
        if (m_communicator.Send(BuildStopReport()) < 1)
        {
            EndSession();
            return;
        }
        const std::string sCommand = WaitCommand();
        if (sCommand.empty())
        {
            EndSession();
            return;
        }
        ProcessCommand(sCommand);
        Arm();
    }
    catch (...)
    {
        EndSession();
    }
}

bool CDebugSession::IsBreakpointAt(int nLine)
{
    if (!m_breakpoints.HasLine(nLine))
        return false;
    const std::string& sFile = m_getter.GetRealFileName();
    if (&sFile != m_pCheckedFile)
    {
        m_pCheckedFile = &sFile;
        m_bCheckedFileHas = m_breakpoints.HasFile(sFile);
    }
    return m_bCheckedFileHas && m_breakpoints.Has(sFile, nLine);
}

void CDebugSession::OnFunctionBegin()
{
    if (m_bConnected)
        m_pMode->OnFunctionBegin();
}

void CDebugSession::OnFunctionEnd()
{
    if (m_bConnected)
        m_pMode->OnFunctionEnd();
}

void CDebugSession::ResetSteps()
{
    m_pMode = &m_continue;
    m_stepOver.Reset();
    m_nLastLine = 0;
    m_pCheckedFile = nullptr; // the state getter forgets its paths with the request
}

void CDebugSession::RequestEnd()
{
    if (--m_nRequestDepth > 0)
        return;
    m_nRequestDepth = 0;
    ForkedAway();
    // The connection is kept for the next request, and its watcher with it.
    m_watcher.Pause();
    m_getter.RestoreCompilerOptions();
    ResetSteps();
    m_getter.ResumeStatements();
    if (m_bConnected)
        m_communicator.Send(QM::DbgChannel::BuildEndScript());
    m_getter.RequestEnded();
}

void CDebugSession::EndSession()
{
    if (!m_bConnected)
        return;
    m_communicator.Send(QM::DbgChannel::BuildGoodbye());
    Drop();
}

void CDebugSession::Drop(bool bForked)
{
    if (bForked)
        m_watcher.Abandon();
    else
        m_watcher.Stop();
    m_communicator.Close();
    m_bConnected = false;
    ResetSteps();
    m_breakpoints.Clear();
}

} // namespace QM::Stepper::Engine
