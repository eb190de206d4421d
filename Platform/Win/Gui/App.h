#pragma once
// The application object and its message loop. There is one per process; it
// owns the toolkit's application and runs on the user-interface thread.

#include "Win/Gui/Messages.h"

#include <exception>
#include <functional>
#include <memory>
#include <string>

namespace Win
{

class CStopFlag;
class CWnd;

class CApp
{
public:
    // Creates the toolkit application. The process keeps the "C" numeric locale, so numbers in
    // files read and write the same everywhere.
    CApp(int& argc, char** argv);
    virtual ~CApp();
    CApp(const CApp&) = delete;
    CApp& operator=(const CApp&) = delete;

    static CApp* Get(); // null before construction and after destruction

    // Runs the message loop until Quit(); returns the exit code.
    virtual int Run();
    void Quit(int nExitCode = 0);
    // Processes pending events (and what arrives meanwhile) for up to nMs milliseconds;
    // with 0, only what is pending now. For tests and modal waits.
    static void PumpMessages(unsigned nMs = 0);
    // Runs fnWork on a worker thread while the user-interface thread keeps the windows alive:
    // they paint and follow the window manager, timers, posted calls and idle work run, and
    // fnTick every nTickMs; the user's keys, clicks and close requests wait until the work has
    // ended and are delivered then, so nothing the user does can reach what the work's caller
    // holds. True once the work has ended; an exception leaving it is thrown again here. False
    // when the application was told to quit meanwhile (or before): the work was asked to stop
    // through its flag and has ended, and the quit goes on when the caller returns.
    static bool RunWhileResponsive(const std::function<void(const CStopFlag&)>& fnWork,
                                   const std::function<void()>& fnTick = {}, unsigned nTickMs = 50);
    // True once the application has begun shutting down: cross-thread waits give up.
    static bool IsShuttingDown();

    // Idle work runs when the loop has nothing else to do (command-state updates and the like).
    // A handler returns true when it wants another idle call before the next event.
    using IdleHandler = std::function<bool(long lCount)>;
    int AddIdleHandler(IdleHandler handler);
    void RemoveIdleHandler(int nId);

    // Application-wide pre-translation of input, after the target window and its parents.
    using PreTranslateHook = std::function<bool(MSG* pMsg)>;
    int AddPreTranslateHook(PreTranslateHook hook);
    void RemovePreTranslateHook(int nId);
    bool RunPreTranslateHooks(MSG* pMsg);

    // SIGTERM and SIGINT end the message loop (Quit(0)) instead of the process, so that
    // shut-down runs in its order. Stays in force for the rest of the process.
    void QuitOnTerminateSignals();

    void SetMainWnd(CWnd* pWnd) { m_pMainWnd = pWnd; }
    CWnd* GetMainWnd() const { return m_pMainWnd; }
    // Whether the main window's first picture is on the screen: shown, it has had the window
    // manager's first expose and has been painted in answer to it (the toolkit paints while it
    // handles the expose). Until then a start's first idle passes come while the window manager
    // is still placing the window, and work done in them holds the first picture back. Also
    // true when no main window is shown or it is minimised, and once the main window has
    // waited a second since first asked about (a window manager that never maps it, a window on
    // another desktop): work that waits for this never waits for ever. Work put off to "after
    // the window is on the screen" asks at each idle pass; the loop is woken when the wait's
    // bound is reached.
    bool IsMainWindowPainted();

private:
    struct SPrivate;
    std::unique_ptr<SPrivate> m_p;
    CWnd* m_pMainWnd = nullptr;
};

// Ends the message loop of the application.
void PostQuitMessage(int nExitCode);

// An exception that left a handler the loop called: a window's message or timer, a posted
// message or call, an idle pass. The layer catches it where it dispatched the work, hands it to
// the reporter and goes on with the loop, as the class library does; nothing thrown by a handler
// ever ends the program.
struct SHandlerError
{
    std::exception_ptr pError;
    // It left a paint handler: a box shown now would bring the next paint, and the next box.
    bool bPainting = false;
};
using HandlerErrorReporter = std::function<void(const SHandlerError& error)>;
// The program's reporter (its log, a message box). Without one, or after an empty one, the error
// goes to the error output. A reporter that throws is itself reported there.
void SetHandlerErrorReporter(HandlerErrorReporter reporter);
// The text of an exception for the error output: what() of a standard exception, else a general
// text.
std::string DescribeException(const std::exception_ptr& pError);

} // namespace Win
