#include "Win/Gui/App.h"
#include "Win/Gui/AfterPaints.h"
#include "Win/Gui/CatchUp.h"

#include "Win/Gui/Internal.h"
#include "Win/Gui/Wnd.h"
#include "Win/Sync.h"
#include "Win/Thread.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QEvent>
#include <QEventLoop>
#include <QKeyEvent>
#include <QPointer>
#include <QSocketNotifier>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <clocale>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <exception>
#include <map>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include <glib.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

namespace Win
{

namespace
{

const QEvent::Type kWakeEvent = QEvent::Type(QEvent::registerEventType());
const QEvent::Type kAfterPaintsEvent = QEvent::Type(QEvent::registerEventType());

// A call that waits behind the repaints asked for before it: the toolkit posts its repaint
// requests at low priority, this one lower still.
class CAfterPaintsCall : public QEvent
{
public:
    explicit CAfterPaintsCall(std::function<void()> fn) : QEvent(kAfterPaintsEvent), m_fn(std::move(fn)) {}
    std::function<void()> m_fn;
};
constexpr int kAfterPaintsPriority = int(Qt::LowEventPriority) - 1;

// How long idle work waits behind events that keep coming before it runs among them.
constexpr std::chrono::milliseconds kLongestIdleDelay{100};
// How long work waiting for the main window's first picture waits at most.
constexpr std::chrono::milliseconds kLongestFirstPaintWait{1000};

std::mutex g_reporterMutex;
HandlerErrorReporter g_reporter; // guarded by g_reporterMutex

void WriteToErrorOutput(const std::exception_ptr& pError, const char* pszWhere)
{
    std::fprintf(stderr, "Quillmere: an exception left %s: %s\n", pszWhere,
                 DescribeException(pError).c_str());
    std::fflush(stderr);
}

// Called inside a catch block: hands the exception in flight to the program's reporter.
void ReportCurrentException(bool bPainting) noexcept
{
    const SHandlerError error{std::current_exception(), bPainting};
    HandlerErrorReporter reporter;
    {
        std::lock_guard lock(g_reporterMutex);
        reporter = g_reporter;
    }
    if (!reporter)
    {
        WriteToErrorOutput(error.pError, "a handler");
        return;
    }
    try
    {
        reporter(error);
    }
    catch (...)
    {
        WriteToErrorOutput(error.pError, "a handler");
        WriteToErrorOutput(std::current_exception(), "the error reporter");
    }
}

std::thread::id g_uiThread;

// Whether the loop has handled something since the last idle pass that may change what the idle
// work shows (a command's state, a pane's text): any event but the painting of a window, which
// changes no state. Touched on the user-interface thread only.
bool g_bIdleDue = true;

bool IsPainting(const QEvent* pEvent)
{
    const QEvent::Type type = pEvent->type();
    return type == QEvent::Paint || type == QEvent::UpdateRequest || type == QEvent::UpdateLater;
}

// The page engine hands the keys its page did not use back to the widget it sits in, as presses
// of their own, after a trip to its own process. A bare modifier key coming back that way is
// stale: the user has often pressed the next key meanwhile, and the menu bar, which watches for
// Alt pressed and released alone, takes a late Alt release for a tap of Alt and takes the
// keyboard, so the next key (Alt+Left back to the code) went to the menu. The real presses and
// releases of the modifiers reach the application as they happen, before the engine has them.
bool IsModifierHandedBack(QObject* pReceiver, QEvent* pEvent)
{
    if (pEvent->type() != QEvent::KeyPress && pEvent->type() != QEvent::KeyRelease)
        return false;
    if (pEvent->spontaneous() || !pReceiver || !pReceiver->isWidgetType())
        return false;
    switch (static_cast<QKeyEvent*>(pEvent)->key())
    {
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Meta:
    case Qt::Key_Control:
    case Qt::Key_Shift:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_Hyper_L:
    case Qt::Key_Hyper_R:
        break;
    default:
        return false;
    }
    return pReceiver->property(Detail::kKeysHandedBackProperty).toBool();
}

// Every event of the toolkit reaches our handlers through notify: window messages, timers,
// posted messages and calls. An exception must not travel on through the toolkit's frames.
class CGuardedApplication : public QApplication
{
public:
    using QApplication::QApplication;

    bool notify(QObject* pReceiver, QEvent* pEvent) override
    {
        const bool bPainting = pEvent && pEvent->type() == QEvent::Paint;
        // Only the window's thread reads or writes the flag: other threads (a download's own
        // event loop) send events through here too.
        if (pEvent && std::this_thread::get_id() == g_uiThread && !g_bIdleDue && !IsPainting(pEvent))
            g_bIdleDue = true;
        if (pEvent && IsModifierHandedBack(pReceiver, pEvent))
            return true;
        try
        {
            return QApplication::notify(pReceiver, pEvent);
        }
        catch (...)
        {
            ReportCurrentException(bPainting);
            return false;
        }
    }
};

struct SQueued
{
    MSG msg;
    std::function<void()> fn;
};

// One queue for the user-interface thread, as a Windows thread has one: posted messages and
// calls come out in the order they went in, whatever window they are for.
std::mutex g_queueMutex;
std::deque<SQueued> g_queue;
QObject* g_pDispatcher = nullptr; // guarded by g_queueMutex
std::atomic<bool> g_bShuttingDown{false};
CApp* g_pApp = nullptr;

class CDispatcher : public QObject
{
public:
    bool event(QEvent* e) override
    {
        if (e->type() == kAfterPaintsEvent)
        {
            // Made on whatever thread posted it, under the queue's lock: taken out under the
            // same lock, so that what the call carries is seen whole here.
            std::function<void()> fn;
            {
                std::lock_guard lock(g_queueMutex);
                fn = std::move(static_cast<CAfterPaintsCall*>(e)->m_fn);
            }
            if (fn)
                fn();
            return true;
        }
        if (e->type() != kWakeEvent)
            return QObject::event(e);
        // One item per wake-up: a handler that runs a nested loop (a modal dialog) still
        // lets the rest of the queue through that loop.
        SQueued item;
        {
            std::lock_guard lock(g_queueMutex);
            if (g_queue.empty())
                return true; // taken out by RemovePendingMessages
            item = std::move(g_queue.front());
            g_queue.pop_front();
        }
        if (item.fn)
            item.fn();
        else
            Detail::DeliverPosted(item.msg);
        return true;
    }
};

bool Enqueue(SQueued item)
{
    std::lock_guard lock(g_queueMutex);
    if (!g_pDispatcher || g_bShuttingDown)
        return false;
    g_queue.push_back(std::move(item));
    QCoreApplication::postEvent(g_pDispatcher, new QEvent(kWakeEvent));
    return true;
}

} // namespace

struct CApp::SPrivate
{
    std::unique_ptr<QApplication> pApp;
    std::unique_ptr<CDispatcher> pDispatcher;
    std::map<int, IdleHandler> idle;
    std::map<int, PreTranslateHook> hooks;
    int nNextId = 1;
    long nIdleCount = 0;
    bool bInIdle = false;
    // When idle work was first put off because events were waiting.
    std::optional<std::chrono::steady_clock::time_point> idleDeferredSince;
    // The main window last asked about, since when it was first asked about while shown but
    // not yet on the screen, and whether it has been painted there (stays so for that window).
    // Guarded: a main window made where a destroyed one lay must not inherit its painted state.
    QPointer<const QWidget> pFirstPaintWidget;
    std::optional<std::chrono::steady_clock::time_point> firstPaintAskedSince;
    bool bMainWindowPainted = false;
    QMetaObject::Connection aboutToBlock;
    QMetaObject::Connection awake;
    std::unique_ptr<QSocketNotifier> pSignalNotifier;

    // One idle pass of every handler; with bOnlyWhenNothingWaits, put off while the loop has
    // events waiting (up to a bound).
    void RunIdleHandlers(bool bOnlyWhenNothingWaits);
};

void CApp::SPrivate::RunIdleHandlers(bool bOnlyWhenNothingWaits)
{
    if (bInIdle)
        return;
    // A pass after a wake-up that only painted (each key's picture, a caret's blink painted)
    // would find every command as the last pass left it. Until the main window's first
    // picture, passes wait for it, and they run as before.
    if (!g_bIdleDue && bMainWindowPainted)
        return;
    if (bOnlyWhenNothingWaits && g_main_context_pending(g_main_context_default()))
    {
        // Events that never stop coming (a drag, a worker's reports) must not keep the
        // command states stale for long: past that, the idle work runs among them.
        const auto now = std::chrono::steady_clock::now();
        if (!idleDeferredSince)
            idleDeferredSince = now;
        if (now - *idleDeferredSince < kLongestIdleDelay)
            return;
    }
    idleDeferredSince.reset();
    bInIdle = true;
    // As many idle passes as handlers ask for, bounded so the loop always gets back to sleep.
    bool bMore = false;
    for (int n = 0; n < 16; ++n)
    {
        bMore = false;
        auto handlers = idle;
        for (auto& [id, h] : handlers)
        {
            try
            {
                bMore = h(nIdleCount) || bMore;
            }
            catch (...)
            {
                ReportCurrentException(false);
            }
        }
        ++nIdleCount;
        if (!bMore)
            break;
    }
    // A handler that wants more passes than one turn gives gets them at the next.
    g_bIdleDue = bMore;
    bInIdle = false;
}

namespace
{

// The signal handler only writes a byte; the loop reads it and quits.
int g_aSignalPipe[2] = {-1, -1};

void OnTerminateSignal(int)
{
    const char c = 1;
    [[maybe_unused]] const ssize_t n = ::write(g_aSignalPipe[1], &c, 1);
}

} // namespace

CApp::CApp(int& argc, char** argv) : m_p(std::make_unique<SPrivate>())
{
    m_p->pApp = std::make_unique<CGuardedApplication>(argc, argv);
    // Qt set the locale from the environment; numbers in files must not follow it.
    std::setlocale(LC_NUMERIC, "C");
    g_uiThread = std::this_thread::get_id();
    g_bShuttingDown = false;
    m_p->pDispatcher = std::make_unique<CDispatcher>();
    {
        std::lock_guard lock(g_queueMutex);
        g_pDispatcher = m_p->pDispatcher.get();
    }
    g_pApp = this;

    if (auto* pEvents = QAbstractEventDispatcher::instance())
    {
        // GLib's loop (Qt's usual one here) announces every pass as about to block, even one
        // with a key, a paint or posted messages waiting: idle work run then would come between
        // a key and its paint, several times over. It runs only when nothing is waiting.
        const bool bAsksGlib = pEvents->inherits("QEventDispatcherGlib");
        m_p->aboutToBlock = QObject::connect(pEvents, &QAbstractEventDispatcher::aboutToBlock,
                                             [this, bAsksGlib] { m_p->RunIdleHandlers(bAsksGlib); });
        m_p->awake =
            QObject::connect(pEvents, &QAbstractEventDispatcher::awake, [this] { m_p->nIdleCount = 0; });
    }
    QObject::connect(m_p->pApp.get(), &QCoreApplication::aboutToQuit, [] { g_bShuttingDown = true; });
    QObject::connect(m_p->pApp.get(), &QGuiApplication::applicationStateChanged,
                     [](Qt::ApplicationState state)
                     {
                         const bool bActive = state == Qt::ApplicationActive;
                         Detail::ForEachTopLevel([bActive](CWnd* pWnd)
                                                 { pWnd->SendMessage(WM_ACTIVATEAPP, bActive ? 1 : 0, 0); });
                     });
}

CApp::~CApp()
{
    g_bShuttingDown = true;
    QObject::disconnect(m_p->aboutToBlock);
    QObject::disconnect(m_p->awake);
    {
        std::lock_guard lock(g_queueMutex);
        g_pDispatcher = nullptr;
        g_queue.clear();
    }
    m_p->pDispatcher.reset();
    m_p->pSignalNotifier.reset();
    if (g_pApp == this)
        g_pApp = nullptr;
    m_p->pApp.reset();
}

CApp* CApp::Get()
{
    return g_pApp;
}

int CApp::Run()
{
    return QApplication::exec();
}

void CApp::QuitOnTerminateSignals()
{
    if (g_aSignalPipe[0] < 0 && ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_aSignalPipe) == 0)
    {
        struct sigaction sa
        {
        };
        sa.sa_handler = OnTerminateSignal;
        sigemptyset(&sa.sa_mask);
        sa.sa_flags = SA_RESTART;
        sigaction(SIGTERM, &sa, nullptr);
        sigaction(SIGINT, &sa, nullptr);
    }
    if (g_aSignalPipe[0] < 0 || m_p->pSignalNotifier)
        return;
    m_p->pSignalNotifier = std::make_unique<QSocketNotifier>(g_aSignalPipe[0], QSocketNotifier::Read);
    QObject::connect(m_p->pSignalNotifier.get(), &QSocketNotifier::activated,
                     [this]
                     {
                         char buf[16];
                         [[maybe_unused]] const ssize_t n = ::read(g_aSignalPipe[0], buf, sizeof buf);
                         Quit(0);
                     });
}

void CApp::Quit(int nExitCode)
{
    QCoreApplication::exit(nExitCode);
}

void CApp::PumpMessages(unsigned nMs)
{
    if (nMs == 0)
    {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        return;
    }
    // A real loop, so that it sleeps between events and idle work runs as in the main loop.
    QEventLoop loop;
    QTimer::singleShot(std::chrono::milliseconds(nMs), &loop, &QEventLoop::quit);
    loop.exec();
}

void LetWindowsCatchUp()
{
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::ExcludeSocketNotifiers |
                                    QEventLoop::X11ExcludeTimers);
}

bool CApp::RunWhileResponsive(const std::function<void(const CStopFlag&)>& fnWork,
                              const std::function<void()>& fnTick, unsigned nTickMs)
{
    QEventLoop loop;
    std::exception_ptr pError;
    std::atomic<bool> bDone{false};
    CThread worker(
        [&](const CStopFlag& stop) -> unsigned
        {
            try
            {
                fnWork(stop);
            }
            catch (...)
            {
                pError = std::current_exception();
            }
            bDone = true;
            // Queued, so that an end before the loop runs still ends it.
            QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
            return 0;
        },
        EThreadPriority::Normal, "qm-work");
    QTimer tick;
    if (fnTick)
    {
        QObject::connect(&tick, &QTimer::timeout, [&] { fnTick(); });
        tick.start(std::chrono::milliseconds(std::max(1u, nTickMs)));
    }
    worker.Resume();
    // A quit of the application ends every loop of the thread (and a loop begun after it at
    // once); the work then stops early.
    while (!bDone && loop.exec(QEventLoop::ExcludeUserInputEvents) == 0 && !bDone)
    {
    }
    tick.stop();
    const bool bFinished = bDone;
    if (!bFinished)
        worker.RequestStop();
    worker.Join(INFINITE);
    if (!bFinished)
        return false;
    if (pError)
        std::rethrow_exception(pError);
    return true;
}

bool CApp::IsShuttingDown()
{
    return g_bShuttingDown;
}

bool CApp::IsMainWindowPainted()
{
    const QWidget* pWidget = m_pMainWnd ? m_pMainWnd->GetWidget() : nullptr;
    if (pWidget != m_p->pFirstPaintWidget)
    {
        m_p->pFirstPaintWidget = pWidget;
        m_p->firstPaintAskedSince.reset();
        m_p->bMainWindowPainted = false;
    }
    if (m_p->bMainWindowPainted || !pWidget || !pWidget->isVisible() || pWidget->isMinimized())
        return true;
    // Set where the toolkit handles the window's expose, just before it paints the window.
    if (pWidget->testAttribute(Qt::WA_Mapped))
    {
        m_p->bMainWindowPainted = true;
        return true;
    }
    const auto now = std::chrono::steady_clock::now();
    if (!m_p->firstPaintAskedSince)
    {
        m_p->firstPaintAskedSince = now;
        // Nothing else need wake the loop by then (a little after, so the bound has passed).
        QTimer::singleShot(kLongestFirstPaintWait + std::chrono::milliseconds(10), Qt::PreciseTimer,
                           m_p->pApp.get(), [] {});
    }
    return now - *m_p->firstPaintAskedSince >= kLongestFirstPaintWait;
}

int CApp::AddIdleHandler(IdleHandler handler)
{
    g_bIdleDue = true;
    const int nId = m_p->nNextId++;
    m_p->idle.emplace(nId, std::move(handler));
    return nId;
}

void CApp::RemoveIdleHandler(int nId)
{
    m_p->idle.erase(nId);
}

int CApp::AddPreTranslateHook(PreTranslateHook hook)
{
    const int nId = m_p->nNextId++;
    m_p->hooks.emplace(nId, std::move(hook));
    return nId;
}

void CApp::RemovePreTranslateHook(int nId)
{
    m_p->hooks.erase(nId);
}

bool CApp::RunPreTranslateHooks(MSG* pMsg)
{
    auto hooks = m_p->hooks;
    for (auto& [id, hook] : hooks)
        if (hook(pMsg))
            return true;
    return false;
}

void PostQuitMessage(int nExitCode)
{
    QCoreApplication::exit(nExitCode);
}

void SetHandlerErrorReporter(HandlerErrorReporter reporter)
{
    std::lock_guard lock(g_reporterMutex);
    g_reporter = std::move(reporter);
}

std::string DescribeException(const std::exception_ptr& pError)
{
    try
    {
        if (pError)
            std::rethrow_exception(pError);
    }
    catch (const std::exception& e)
    {
        return e.what();
    }
    catch (...)
    {
    }
    return "an exception of unknown type";
}

bool Detail::EnqueueMessage(const MSG& msg)
{
    return Enqueue(SQueued{msg, {}});
}

bool Detail::EnqueueCall(std::function<void()> fn)
{
    return Enqueue(SQueued{MSG{}, std::move(fn)});
}

std::vector<MSG> Detail::TakeQueued(HWND hWnd, UINT nFirst, UINT nLast)
{
    std::vector<MSG> taken;
    std::lock_guard lock(g_queueMutex);
    for (auto it = g_queue.begin(); it != g_queue.end();)
    {
        const bool bAnyNumber = nFirst == 0 && nLast == 0;
        if (!it->fn && (!hWnd || it->msg.hwnd == hWnd) &&
            (bAnyNumber || (it->msg.message >= nFirst && it->msg.message <= nLast)))
        {
            taken.push_back(it->msg);
            it = g_queue.erase(it);
        }
        else
            ++it;
    }
    return taken;
}

bool IsUIThread()
{
    return g_pApp && std::this_thread::get_id() == g_uiThread;
}

void RunOnUIThread(std::function<void()> fn)
{
    if (IsUIThread())
        fn();
    else
        Detail::EnqueueCall(std::move(fn));
}

bool PostToUIThread(std::function<void()> fn)
{
    return Detail::EnqueueCall(std::move(fn));
}

namespace
{

// The calls a CGatherPosts scope of this thread holds back, and when the first of them came.
// The thread's own, and the gathering timer's while a scope lives on the thread.
struct SGathered
{
    int nScopes = 0;                                  // the thread's alone
    std::mutex mutex;                                 // guards the rest
    std::vector<std::function<void()>> aCalls;
    std::chrono::steady_clock::time_point tFirst;
};
thread_local SGathered t_gathered;

// Queues the gathered calls as one call, under the batch's lock: whoever takes a batch queues it
// before the next batch of that thread can be taken, so batches run in the order they were made.
bool PostGatheredLocked(SGathered& gathered)
{
    if (gathered.aCalls.empty())
        return true;
    return Detail::EnqueueCall(
        [aCalls = std::exchange(gathered.aCalls, {})]
        {
            // Each call runs as a posted one would, whatever the one before it threw; the first
            // error goes on to the dispatcher's report afterwards.
            std::exception_ptr pFirstError;
            for (const std::function<void()>& fn : aCalls)
                try
                {
                    fn();
                }
                catch (...)
                {
                    if (!pFirstError)
                        pFirstError = std::current_exception();
                }
            if (pFirstError)
                std::rethrow_exception(pFirstError);
        });
}

// Queues the batches whose first call has waited its longest, when no further call of their
// thread (which would queue them itself) comes: a thread that posts a notice and then waits for
// it to be heard is not held up for good. One thread for every gathering thread, running while
// one has a scope; it wakes at the earliest batch's time and at least every longest wait, so a
// batch begun while it sleeps is seen before that batch is due.
class CGatherTimer
{
public:
    static CGatherTimer& Get()
    {
        // Never destroyed: the timer's thread may still be ending after the program's statics go.
        static CGatherTimer* const s_pTimer = new CGatherTimer;
        return *s_pTimer;
    }

    void Add(SGathered& gathered)
    {
        std::lock_guard lock(m_mutex);
        m_aGathering.push_back(&gathered);
        if (m_bRunning)
            return;
        m_bRunning = true;
        try
        {
            std::thread([this] { Run(); }).detach();
        }
        catch (const std::system_error&)
        {
            // No thread to be had: batches then go by their size and their scope's end alone.
            m_bRunning = false;
        }
    }

    // After the thread's last scope queued what it held.
    void Remove(SGathered& gathered)
    {
        std::lock_guard lock(m_mutex);
        std::erase(m_aGathering, &gathered);
        if (m_aGathering.empty())
            m_wake.notify_one();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::vector<SGathered*> m_aGathering; // guarded by m_mutex
    bool m_bRunning = false;              // guarded by m_mutex

    void Run()
    {
        std::unique_lock lock(m_mutex);
        while (!m_aGathering.empty())
        {
            const auto tNow = std::chrono::steady_clock::now();
            auto tNext = tNow + CGatherPosts::kGatheredLongest;
            for (SGathered* pGathered : m_aGathering)
            {
                std::lock_guard batchLock(pGathered->mutex);
                if (pGathered->aCalls.empty())
                    continue;
                const auto tDue = pGathered->tFirst + CGatherPosts::kGatheredLongest;
                if (tDue <= tNow)
                    PostGatheredLocked(*pGathered);
                else
                    tNext = std::min(tNext, tDue);
            }
            m_wake.wait_until(lock, tNext);
        }
        m_bRunning = false;
    }
};

} // namespace

CGatherPosts::CGatherPosts() noexcept
{
    if (t_gathered.nScopes++ == 0)
        CGatherTimer::Get().Add(t_gathered);
}

CGatherPosts::~CGatherPosts()
{
    if (--t_gathered.nScopes != 0)
        return;
    {
        std::lock_guard lock(t_gathered.mutex);
        PostGatheredLocked(t_gathered);
    }
    CGatherTimer::Get().Remove(t_gathered);
}

bool PostToUIThreadGathered(std::function<void()> fn)
{
    if (t_gathered.nScopes == 0 || IsUIThread())
        return PostToUIThread(std::move(fn));
    {
        // Refused as PostToUIThread refuses it, not held for a batch that would be dropped.
        std::lock_guard lock(g_queueMutex);
        if (!g_pDispatcher || g_bShuttingDown)
            return false;
    }
    std::lock_guard lock(t_gathered.mutex);
    if (t_gathered.aCalls.empty())
        t_gathered.tFirst = std::chrono::steady_clock::now();
    t_gathered.aCalls.push_back(std::move(fn));
    if (t_gathered.aCalls.size() >= CGatherPosts::kGatheredMost)
        PostGatheredLocked(t_gathered);
    return true;
}

bool PostToUIThreadAfterPaints(std::function<void()> fn)
{
    std::lock_guard lock(g_queueMutex);
    if (!g_pDispatcher || g_bShuttingDown)
        return false;
    QCoreApplication::postEvent(g_pDispatcher, new CAfterPaintsCall(std::move(fn)), kAfterPaintsPriority);
    return true;
}

bool PostToUIThreadAfterPaintsIn(unsigned nMs, std::function<void()> fn)
{
    QObject* pDispatcher = nullptr;
    {
        std::lock_guard lock(g_queueMutex);
        if (!g_pDispatcher || g_bShuttingDown || !IsUIThread())
            return false;
        pDispatcher = g_pDispatcher;
    }
    // The dispatcher is the timer's context: a timer still waiting when it goes never fires.
    QTimer::singleShot(std::chrono::milliseconds(nMs), pDispatcher,
                       [fn = std::move(fn)]() mutable { PostToUIThreadAfterPaints(std::move(fn)); });
    return true;
}

bool CallOnUIThread(std::function<void()> fn, unsigned nTimeoutMs, const CStopFlag* pStop)
{
    if (IsUIThread())
    {
        fn();
        return true;
    }
    struct SCall
    {
        std::mutex mutex;
        std::condition_variable cond;
        bool bStarted = false;
        bool bDone = false;
        bool bAbandoned = false;
    };
    auto pCall = std::make_shared<SCall>();
    const bool bQueued = Detail::EnqueueCall(
        [pCall, &fn]
        {
            {
                std::lock_guard lock(pCall->mutex);
                if (pCall->bAbandoned)
                    return;
                pCall->bStarted = true;
            }
            try
            {
                fn();
            }
            catch (...)
            {
            }
            std::lock_guard lock(pCall->mutex);
            pCall->bDone = true;
            pCall->cond.notify_all();
        });
    if (!bQueued)
        return false;
    const std::uint64_t nStart = GetTickCount64();
    std::unique_lock lock(pCall->mutex);
    while (!pCall->bDone)
    {
        const bool bGiveUp = g_bShuttingDown || (pStop && pStop->IsSet()) ||
                             (nTimeoutMs != INFINITE && GetTickCount64() - nStart >= nTimeoutMs);
        if (bGiveUp && !pCall->bStarted)
        {
            // Not begun: it never will, so nothing on the user-interface thread refers to fn.
            pCall->bAbandoned = true;
            return false;
        }
        // Once begun, the call uses the caller's objects: wait for its end.
        pCall->cond.wait_for(lock, std::chrono::milliseconds(20));
    }
    return true;
}

} // namespace Win
