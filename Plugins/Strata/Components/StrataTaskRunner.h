#pragma once
// The framework's console tasks, run by the PHP command-line interpreter: the interactive run
// behind "Execute Task" (the task dialog, then the console script on a worker of its own) and the
// run on the caller's thread that the project creator uses for the framework's installer. The
// program's output goes into the Output bar as it comes, followed by a line with its exit status;
// a task whose command holds "generate:" reloads the open project once it has ended. The command
// line never reaches a shell: it is split into the words of an argument vector.

#include "Interface/SDK/ICommand.h"
#include "Lib/pluginkit/ConsoleProcess.h"

#include <boost/signals2/signal.hpp>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace Win
{
class CStopFlag;
}

namespace QM::SDK
{
class IApplication;
class IOutputBar;
} // namespace QM::SDK

class CStrataTaskStore;
class CStrataApplicationStore;

namespace Strata
{

class CStrataSettings;

class CStrataTaskRunner
{
public:
    CStrataTaskRunner();
    // Stops and waits for the runs still going.
    ~CStrataTaskRunner();
    CStrataTaskRunner(const CStrataTaskRunner&) = delete;
    CStrataTaskRunner& operator=(const CStrataTaskRunner&) = delete;

    // None of them is owned. On the user-interface thread, once.
    void Init(QM::SDK::IApplication* pApp, CStrataTaskStore* pTasks, CStrataApplicationStore* pApplications,
              CStrataSettings* pSettings);

    // The interactive run: the task dialog, then the accepted command on a worker. Nothing when the
    // interpreter or the console script cannot be found (the dialog is not shown then).
    void ExecuteTask();
    // Runs the interpreter with these arguments (the caller's complete arguments: no script is
    // added) in the folder (empty: the program's current one) on the calling thread, and returns
    // at its end. False when the interpreter cannot be found (nothing was attempted); true when a
    // start was attempted, with its result in *pResult (exit code -1 when it could not start).
    // A stop flag that is set ends the run as Stop Task does; the run also ends so after
    // nTimeoutMs.
    bool RunTask(const std::vector<std::wstring>& aArguments, const std::wstring& sFolder,
                 QM::PluginKit::SConsoleResult* pResult = nullptr, const Win::CStopFlag* pStop = nullptr,
                 unsigned nTimeoutMs = 0xFFFFFFFFu);
    // The console script: "strata" in the project's folder when it is a regular file, else the
    // setting's path when anything is there. False, after telling the user, when the interpreter
    // or the script cannot be found.
    bool FindConsoleScript(std::wstring& sScript);
    // The interactive run of the console script with the words of the command line, on a worker.
    // False, after telling the user, when the interpreter is missing, the line leaves a quote open
    // or the program cannot be started.
    bool StartTask(const std::wstring& sScript, const std::wstring& sCommand);
    // After a generating task: the open project reloaded, so that the new files show.
    void OnGenerateFinished();
    // The text, "\r\nCode: " and the error number, in a message box (on the user-interface thread).
    void ShowError(const std::wstring& sText, int nErrno);

    // Whether a run is under way.
    bool IsRunning();
    // Asks every run under way to stop, without waiting ("Stop Task").
    void StopRuns();
    // Stops every run and waits for each; later runs' posted calls are dropped. At the plug-in's
    // shutdown.
    void Shutdown();

    // The interpreter: the setting's path when it names an existing regular file, else "".
    std::wstring FindInterpreter();

    // On the user-interface thread after an interactive run has ended and its last line is in the
    // Output bar (after the reload, for a generating task).
    boost::signals2::signal<void(const QM::PluginKit::SConsoleResult&)> sigRunFinished;

    // The line the Output bar gets at the end of a run, and its kind (-1 plain, 1 error).
    static std::wstring FinishedLine(const QM::PluginKit::SConsoleResult& result, int* pKind = nullptr);

private:
    struct SRun;
    void ShowMessage(const std::wstring& sText);
    void ShowOutputBar();
    QM::SDK::IOutputBar* OutputBar();
    QM::PluginKit::ConsoleLineSink OutputSink();
    void Forget(const std::shared_ptr<SRun>& pRun);

    QM::SDK::IApplication* m_pApp = nullptr;
    CStrataTaskStore* m_pTasks = nullptr;
    CStrataApplicationStore* m_pApplications = nullptr;
    CStrataSettings* m_pSettings = nullptr;
    std::mutex m_mutex;
    std::vector<std::shared_ptr<SRun>> m_aRuns;
    // Cleared at the shutdown, on the user-interface thread: calls posted by runs still under way
    // then do nothing.
    std::shared_ptr<std::atomic<bool>> m_pAlive;
};

// "Execute Task" in "Plug&ins" > "Strata".
class CExecuteTaskCmd : public QM::SDK::CEmptyCmd
{
public:
    explicit CExecuteTaskCmd(CStrataTaskRunner* pRunner) : CEmptyCmd(L"Execute Task"), m_pRunner(pRunner) {}
    void Execute(int) override;
    std::wstring GetCommandName() override { return L"CExecuteTaskCmd"; }

private:
    CStrataTaskRunner* m_pRunner;
};

// "Stop Task", after it: enabled while a run is under way; stops the runs under way.
class CStopTaskCmd : public QM::SDK::CEmptyCmd
{
public:
    explicit CStopTaskCmd(CStrataTaskRunner* pRunner) : CEmptyCmd(L"Stop Task"), m_pRunner(pRunner) {}
    void Execute(int) override;
    void UpdateUI(Win::CCmdUI* pCmdUI) override;
    std::wstring GetCommandName() override { return L"CStopTaskCmd"; }

private:
    CStrataTaskRunner* m_pRunner;
};

} // namespace Strata
