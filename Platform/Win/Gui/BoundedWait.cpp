#include "Win/Gui/BoundedWait.h"
#include "Win/Gui/Wnd.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QTimer>
#include <QVariant>
#include <QWidget>
#include <QWindow>

#include <chrono>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace Win
{

namespace
{

bool g_bWaiting = false;

// The dynamic property that marks a stop control.
constexpr char kStopControl[] = "qmStopsWaits";

// The stop control a pointer event is for: the widget it goes to, or, for an event the window
// system hands to a window first, the widget under the pointer there; a control's own parts (a
// button's label) count as the control. Null when it is for none.
QWidget* StopControlOf(QObject* pTarget, const QMouseEvent& event)
{
    auto* pWidget = qobject_cast<QWidget*>(pTarget);
    if (auto* pWindow = qobject_cast<QWindow*>(pTarget))
        for (QWidget* pTop : QApplication::topLevelWidgets())
            if (pTop->windowHandle() == pWindow)
            {
                QWidget* pAt = pTop->childAt(event.position().toPoint());
                pWidget = pAt ? pAt : pTop;
                break;
            }
    for (QWidget* p = pWidget; p; p = p->parentWidget())
    {
        if (p->property(kStopControl).toBool())
            return p->isEnabled() ? p : nullptr; // a disabled button takes no click
        if (p->isWindow())
            break;
    }
    return nullptr;
}

// Input held by a wait, on its way to its window once the wait is over. It goes through the event
// queue, and another wait may have begun by the time it comes out of it: a copy of the user's key
// is no event of the window system any more, and that wait must hold it as it holds the user's
// own, or it would reach what that wait's caller holds.
class CHeldInput : public QEvent
{
public:
    CHeldInput(QPointer<QObject> pTarget, std::unique_ptr<QEvent> pEvent)
        : QEvent(Type()), m_pTarget(std::move(pTarget)), m_pEvent(std::move(pEvent))
    {
    }
    static QEvent::Type Type()
    {
        static const QEvent::Type eType = static_cast<QEvent::Type>(QEvent::registerEventType());
        return eType;
    }
    QObject* Target() const { return m_pTarget; }
    QEvent& Event() const { return *m_pEvent; }

private:
    QPointer<QObject> m_pTarget;
    std::unique_ptr<QEvent> m_pEvent;
};

// Hands held input, out of the queue with no wait running, to its window.
class CHeldInputPost : public QObject
{
public:
    using QObject::QObject;
    static CHeldInputPost& Get()
    {
        // Goes with the application; the held input still queued for it with it.
        static QPointer<CHeldInputPost> p;
        if (!p)
            p = new CHeldInputPost(QCoreApplication::instance());
        return *p;
    }
    bool event(QEvent* pEvent) override
    {
        if (pEvent->type() != CHeldInput::Type())
            return QObject::event(pEvent);
        const auto& held = *static_cast<CHeldInput*>(pEvent);
        if (QObject* pTarget = held.Target())
            QCoreApplication::sendEvent(pTarget, &held.Event());
        return true;
    }
};

// Holds the user's input while a wait runs; Escape goes to the wait's handler instead.
class CInputHolder : public QObject
{
public:
    explicit CInputHolder(std::function<void()> fnEscape) : m_fnEscape(std::move(fnEscape)) {}

    // What was held, to its windows, in the order it came.
    void Deliver()
    {
        for (auto& [pTarget, pEvent] : m_aHeld)
            if (pTarget)
                QCoreApplication::postEvent(&CHeldInputPost::Get(), new CHeldInput(pTarget, std::move(pEvent)));
        m_aHeld.clear();
    }

protected:
    bool eventFilter(QObject* pTarget, QEvent* pEvent) override
    {
        if (m_fnEscape && pEvent->spontaneous() && IsPointerEvent(pEvent->type()))
            if (QWidget* pStop = StopControlOf(pTarget, *static_cast<QMouseEvent*>(pEvent)))
                return OnStopControlEvent(pStop, *static_cast<QMouseEvent*>(pEvent));
        if (pEvent->type() == CHeldInput::Type())
        {
            // Held by an earlier wait: held again, in the order it came.
            const auto& held = *static_cast<CHeldInput*>(pEvent);
            m_aHeld.emplace_back(QPointer<QObject>(held.Target()), std::unique_ptr<QEvent>(held.Event().clone()));
            return true;
        }
        switch (pEvent->type())
        {
        case QEvent::ShortcutOverride:
            // Taken as the key's own, so that no shortcut fires during the wait; the key itself
            // is held as it comes.
            pEvent->accept();
            return true;
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
            if (pEvent->spontaneous() && m_fnEscape && static_cast<QKeyEvent*>(pEvent)->key() == Qt::Key_Escape)
            {
                if (pEvent->type() == QEvent::KeyPress && !static_cast<QKeyEvent*>(pEvent)->isAutoRepeat())
                    m_fnEscape();
                return true;
            }
            [[fallthrough]];
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::ContextMenu:
        case QEvent::Close:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
            if (!pEvent->spontaneous())
                return false;
            m_aHeld.emplace_back(QPointer<QObject>(pTarget), std::unique_ptr<QEvent>(pEvent->clone()));
            return true;
        case QEvent::MouseMove:
            // Where the pointer went meanwhile matters no more once the wait is over.
            return pEvent->spontaneous();
        default:
            return false;
        }
    }

private:
    // A click on a stop control stops the work, as a button's click does: released over the
    // control it was pressed on. The control itself gets neither half, so nothing of the click
    // is left to reach it after the wait.
    bool OnStopControlEvent(QWidget* pStop, const QMouseEvent& event)
    {
        switch (event.type())
        {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            if (event.button() == Qt::LeftButton)
                m_pPressedStop = pStop;
            return true;
        case QEvent::MouseButtonRelease:
        {
            const bool bOver = pStop->rect().contains(pStop->mapFromGlobal(event.globalPosition().toPoint()));
            const bool bClicked = event.button() == Qt::LeftButton && m_pPressedStop == pStop && bOver;
            if (event.button() == Qt::LeftButton)
                m_pPressedStop = nullptr;
            if (bClicked)
                m_fnEscape();
            return true;
        }
        default:
            return false; // a move: the control shows the pointer over it
        }
    }

    static bool IsPointerEvent(QEvent::Type eType)
    {
        return eType == QEvent::MouseButtonPress || eType == QEvent::MouseButtonDblClick ||
               eType == QEvent::MouseButtonRelease || eType == QEvent::MouseMove;
    }

    std::function<void()> m_fnEscape;
    std::vector<std::pair<QPointer<QObject>, std::unique_ptr<QEvent>>> m_aHeld;
    QPointer<QWidget> m_pPressedStop;
};

} // namespace

struct CBoundedWait::SState
{
    std::mutex mutex;
    bool bFinished = false;
    QEventLoop* pLoop = nullptr;
    std::function<void()> fnEscape;
    unsigned nSlowMs = 0;
    unsigned nRepeatMs = 0;
    std::function<void()> fnSlow;
    std::function<void()> fnOver;
};

CBoundedWait::CBoundedWait() : m_pState(std::make_shared<SState>()) {}

CBoundedWait::~CBoundedWait() = default;

void CBoundedWait::Finish()
{
    std::lock_guard lock(m_pState->mutex);
    m_pState->bFinished = true;
    // Queued: the loop may not run yet, and this may be another thread.
    if (m_pState->pLoop)
        QMetaObject::invokeMethod(m_pState->pLoop, &QEventLoop::quit, Qt::QueuedConnection);
}

bool CBoundedWait::IsFinished() const
{
    std::lock_guard lock(m_pState->mutex);
    return m_pState->bFinished;
}

void CBoundedWait::OnEscape(std::function<void()> fn)
{
    m_pState->fnEscape = std::move(fn);
}

void CBoundedWait::OnSlow(unsigned nMs, std::function<void()> fnSlow, std::function<void()> fnOver,
                          unsigned nRepeatMs)
{
    m_pState->nSlowMs = nMs;
    m_pState->nRepeatMs = nRepeatMs;
    m_pState->fnSlow = std::move(fnSlow);
    m_pState->fnOver = std::move(fnOver);
}

bool CBoundedWait::IsWaiting()
{
    return g_bWaiting;
}

void CBoundedWait::SetStopControl(QObject* pWidget, bool bStops)
{
    if (pWidget)
        pWidget->setProperty(kStopControl, bStops ? QVariant(true) : QVariant());
}

CBoundedWait::EEnd CBoundedWait::Wait(unsigned nTimeoutMs)
{
    if (!IsUIThread() || !QCoreApplication::instance())
        throw CBoundedWaitError("a bounded wait runs on the user-interface thread only");
    if (g_bWaiting)
        throw CBoundedWaitError("another wait is running");
    SState& state = *m_pState;
    QEventLoop loop;
    {
        std::lock_guard lock(state.mutex);
        if (state.bFinished)
            return EEnd::Finished;
        state.pLoop = &loop;
    }
    g_bWaiting = true;
    bool bTimedOut = false;
    QTimer timeout;
    timeout.setSingleShot(true);
    QObject::connect(&timeout, &QTimer::timeout, &loop,
                     [&]
                     {
                         bTimedOut = true;
                         loop.quit();
                     });
    if (nTimeoutMs != 0xFFFFFFFFu)
        timeout.start(std::chrono::milliseconds(nTimeoutMs));
    bool bSlowShown = false;
    QTimer slow;
    slow.setSingleShot(true);
    // Never early: a running time read off the clock then shows the second it has reached.
    slow.setTimerType(Qt::PreciseTimer);
    if (state.fnSlow)
    {
        QObject::connect(&slow, &QTimer::timeout, &loop,
                         [&]
                         {
                             if (!bSlowShown && state.nRepeatMs != 0)
                             {
                                 slow.setSingleShot(false);
                                 slow.start(std::chrono::milliseconds(state.nRepeatMs));
                             }
                             bSlowShown = true;
                             state.fnSlow();
                         });
        slow.start(std::chrono::milliseconds(state.nSlowMs));
    }
    CInputHolder holder(state.fnEscape);
    QCoreApplication::instance()->installEventFilter(&holder);
    auto finished = [&]
    {
        std::lock_guard lock(state.mutex);
        return state.bFinished;
    };
    // A quit of the application ends every loop of the thread, and a loop begun after it at once.
    bool bQuit = false;
    while (!finished() && !bTimedOut)
    {
        if (loop.exec(QEventLoop::AllEvents) != 0 && !finished() && !bTimedOut)
        {
            bQuit = true;
            break;
        }
    }
    QCoreApplication::instance()->removeEventFilter(&holder);
    {
        std::lock_guard lock(state.mutex);
        state.pLoop = nullptr;
    }
    slow.stop();
    timeout.stop();
    g_bWaiting = false;
    if (bSlowShown && state.fnOver)
        state.fnOver();
    holder.Deliver();
    if (finished())
        return EEnd::Finished;
    return bQuit ? EEnd::Quit : EEnd::TimedOut;
}

} // namespace Win
