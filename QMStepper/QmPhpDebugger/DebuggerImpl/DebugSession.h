#pragma once
// The engine's debugging logic: the one session of the PHP process, which PHP's hooks drive on
// the served request. It decides whether the script stops at a statement, sends the stop report
// and obeys the IDE's commands, over the message channel. Plain C++ with POSIX calls; everything
// of PHP lies behind IStateGetter.

#include "QMStepper/QmPhpDebugger/DebuggerImpl/ChannelWatcher.h"
#include "QMStepper/QmPhpDebugger/DebuggerImpl/Communicator.h"
#include "QMStepper/QmPhpDebugger/DebuggerImpl/StateGetter.h"

#include <climits>
#include <string>
#include <unordered_map>
#include <vector>

namespace QM::Stepper::Engine
{

// The IDE's breakpoints. Files are compared by their real paths, case-sensitively as Linux names
// them; a name that does not resolve is kept as sent.
class CBreakpointSet
{
public:
    // Replaces the set with the breakpoints of a command message; CXmlError for one that is not XML.
    void Load(const std::string& sMessage);
    void Add(const std::string& sFile, int nLine);
    // Whether any file has a breakpoint on the line: the cheap test before the file is asked for.
    bool HasLine(int nLine) const { return nLine >= 0 && std::size_t(nLine) < m_lines.size() && m_lines[std::size_t(nLine)]; }
    bool Has(const std::string& sRealFile, int nLine) const;
    bool HasFile(const std::string& sRealFile) const { return m_files.count(sRealFile) != 0; }
    void Clear();
    bool IsEmpty() const { return m_files.empty(); }

private:
    std::unordered_map<std::string, std::vector<int>> m_files;
    std::vector<bool> m_lines; // by line number: a breakpoint in some file
};

class CStepperCommand
{
public:
    virtual ~CStepperCommand() = default;
    // At a new line (nLine) that no breakpoint stops at.
    virtual bool ShouldBreak(int nLine) = 0;
    virtual void OnFunctionBegin() {}
    virtual void OnFunctionEnd() {}
    // Forget what was counted; called at every stop.
    virtual void Reset() {}
};

class CCommandContinue : public CStepperCommand
{
public:
    bool ShouldBreak(int) override { return false; }
};

class CCommandStepInto : public CCommandContinue
{
public:
    bool ShouldBreak(int) override { return true; }
};

// Stops at the next new line that runs no deeper than the line it was given at. The depth is the
// executor's frame chain, which runs through the frames that resumed a fiber, so switches between
// fibers (which pass no call hook) count right: stepping over a resume does not stop inside the
// fiber, and stepping over a suspend stops where the resumer goes on. Back from a call made on
// the line it was given at, the rest of that line's statements ("echo f($x), "\n";" is two) are
// the same step, a breakpoint on that line included: it stops at another line of that depth or
// in a caller.
class CCommandStepOver : public CStepperCommand
{
public:
    explicit CCommandStepOver(IStateGetter& getter) : m_getter(getter) {}
    bool ShouldBreak(int) override { return m_nDepth == INT_MAX || m_getter.GetCallDepth() <= m_nDepth; }
    // Whether a statement on the line is still the step's own line.
    bool IsRestOfLine(int nLine) const
    {
        return m_nDepth != INT_MAX && nLine == m_nLine && m_getter.GetCallDepth() == m_nDepth;
    }
    void Reset() override { m_nDepth = INT_MAX; }
    // Counts from the current depth and the line it stopped at (any line stops while no PHP code
    // runs).
    void Arm(int nLine)
    {
        const int n = m_getter.GetCallDepth();
        m_nDepth = n > 0 ? n : INT_MAX;
        m_nLine = nLine;
    }

private:
    IStateGetter& m_getter;
    int m_nDepth = INT_MAX;
    int m_nLine = -1;
};

class CDebugSession
{
public:
    explicit CDebugSession(IStateGetter& getter);
    ~CDebugSession();
    CDebugSession(const CDebugSession&) = delete;
    CDebugSession& operator=(const CDebugSession&) = delete;

    void RequestStart();
    void RequestEnd();
    // Before each statement that reaches the engine, with its line. Runs for every such statement
    // of a debugged script, so the common case (the line of the last statement, or a new line that
    // cannot stop) stays here.
    void OnStatement(int nLine)
    {
        if (nLine == m_nLastLine)
            return;
        m_nLastLine = nLine;
        const bool bNewPass = m_bNewPass;
        m_bNewPass = false;
        if (m_pMode == &m_continue && !m_bEnding && !m_breakpoints.HasLine(nLine))
            return;
        OnNewLine(nLine, bNewPass);
    }
    // Whether the statement running now, on this line, marks its pass (MarkPass on the state
    // getter): a breakpoint's line, in every mode, so that the line's next pass (a loop's, or a
    // call's in another frame) stops at the breakpoint again, also while stepping, and also when
    // nothing that ran between reached the engine.
    bool MarksPass(int nLine) { return m_bConnected && !m_bEnding && IsBreakpointAt(nLine); }
    // Whether the statement running now, on this line, can stay silent until the next command:
    // running on, with no breakpoint on its line of its file. The engine then takes its statement
    // event out of the compiled code; ResumeStatements on the state getter brings every one back.
    bool MaySkipStatement(int nLine)
    {
        return !m_bConnected || (m_pMode == &m_continue && !m_bEnding && !IsBreakpointAt(nLine));
    }
    // Statements ran that did not reach the engine (skipped ones, all on lines that cannot stop):
    // the next statement that reaches it is on a new line.
    // Also said when the statement is a new pass of a marked one: then it is no rest of the line a
    // step over was given at.
    void ForgetLastLine()
    {
        m_nLastLine = -1;
        m_bNewPass = true;
    }
    // At PHP's interrupt, which the channel watcher asks for, on the executing thread; nLine is
    // the line running now. Takes the IDE's requests and re-arms the time limit.
    void OnInterrupt(int nLine);
    void OnFunctionBegin();
    void OnFunctionEnd();

    bool IsConnected() const { return m_bConnected; }

    static constexpr int kRequestTimeLimit = 900;

private:
    void OnNewLine(int nLine, bool bNewPass);
    // Whether a breakpoint is set on the line of the running file. The file is looked up only for
    // lines that hold a breakpoint in some file, and once until the running file changes.
    bool IsBreakpointAt(int nLine);
    void LoadBreakpoints(const std::string& sMessage)
    {
        m_pCheckedFile = nullptr;
        m_breakpoints.Load(sMessage);
    }
    void Connect(int nPort);
    // Logs, once for the process, that nothing at the port answered in time.
    void LogSilence(int nPort);
    void ProcessCommand(const std::string& sMessage);
    void PollRequests();
    std::string WaitCommand();
    std::string BuildStopReport();
    void EndSession();
    // Forgets the connection without a word: a forked child's copy belongs to its parent.
    void Drop(bool bForked = false);
    void ResetSteps();
    void Arm();
    void StartWatcher();
    // True when this process is a child forked while connected (the connection is then dropped).
    bool ForkedAway();

    IStateGetter& m_getter;
    CCommunicatorImpl m_communicator;
    CBreakpointSet m_breakpoints;
    CCommandContinue m_continue;
    CCommandStepInto m_stepInto;
    CCommandStepOver m_stepOver;
    CStepperCommand* m_pMode = &m_continue;
    // The real path of the file last looked up (the state getter's own string, kept until the
    // request ends) and whether it holds any breakpoint.
    const std::string* m_pCheckedFile = nullptr;
    bool m_bCheckedFileHas = false;

    int m_nRequestDepth = 0;
    bool m_bConnected = false;
    int m_nLastLine = 0;
    bool m_bNewPass = false; // ForgetLastLine was said since the last statement
    int m_nTimeLimit = kRequestTimeLimit;
    bool m_bEnding = false; // a stop request is ending the script
    int m_nPid = 0;         // the process that made the connection
    bool m_bKeyLogged = false;
    bool m_bSilenceLogged = false; // a silent port is logged once per process
    CChannelWatcher m_watcher;
};

} // namespace QM::Stepper::Engine
