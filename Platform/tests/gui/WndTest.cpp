#include "Win/Gui/Wnd.h"
#include "Win/Gui/AfterPaints.h"
#include "Win/Gui/App.h"
#include "Win/Gui/Internal.h"
#include "Win/Sync.h"
#include "Win/Thread.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QImage>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMenuBar>
#include <QPainter>
#include <QScrollBar>
#include <QShortcut>
#include <QStyle>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>

using namespace Win;

namespace
{

constexpr UINT WM_TEST = WM_USER + 100;

// Records the messages it gets.
class CRecorder : public CWnd
{
public:
    std::vector<MSG> aMsgs;
    std::function<bool(MSG*)> preTranslate;
    std::function<void()> onPaint;

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message != WM_SETCURSOR && message != WM_MOUSEMOVE)
            aMsgs.push_back(MSG{GetSafeHwnd(), message, wParam, lParam, 0, POINT{}});
        return CWnd::WindowProc(message, wParam, lParam);
    }
    bool PreTranslateMessage(MSG* pMsg) override { return preTranslate && preTranslate(pMsg); }
    void OnPaint() override
    {
        if (onPaint)
            onPaint();
    }

    std::vector<MSG> Of(UINT message) const
    {
        std::vector<MSG> out;
        for (const auto& m : aMsgs)
            if (m.message == message)
                out.push_back(m);
        return out;
    }
};

// A top-level window with a child that has the focus, shown and active.
struct SFrame
{
    CRecorder frame;
    CRecorder view;
    SFrame()
    {
        EXPECT_TRUE(
            frame.Create(nullptr, 0, RECT{0, 0, 300, 200}, WS_OVERLAPPEDWINDOW | WS_VISIBLE, L"Frame"));
        EXPECT_TRUE(view.Create(&frame, 100, RECT{0, 0, 300, 200}, WS_CHILD | WS_VISIBLE));
        QApplication::setActiveWindow(frame.GetWidget());
        view.SetFocus();
        CApp::PumpMessages();
        frame.aMsgs.clear();
        view.aMsgs.clear();
    }
};

void WaitFor(const std::function<bool()>& done, unsigned nMs = 5000)
{
    const auto start = GetTickCount64();
    while (!done() && GetTickCount64() - start < nMs)
        CApp::PumpMessages(10);
}

} // namespace

TEST(WndTest, MessagesPostedFromAWorkerArriveInOrder)
{
    CRecorder wnd;
    ASSERT_TRUE(wnd.Create(nullptr, 0, RECT{0, 0, 50, 50}, WS_POPUP));
    const HWND h = wnd.GetSafeHwnd();
    std::thread worker(
        [h]
        {
            for (int i = 0; i < 1000; ++i)
                EXPECT_TRUE(PostMessage(h, WM_TEST, WPARAM(i), 0));
        });
    worker.join();
    WaitFor([&] { return wnd.Of(WM_TEST).size() == 1000; });
    const auto got = wnd.Of(WM_TEST);
    ASSERT_EQ(got.size(), 1000u);
    for (int i = 0; i < 1000; ++i)
        ASSERT_EQ(got[std::size_t(i)].wParam, WPARAM(i));
}

TEST(WndTest, PendingMessagesCanBeTakenBackWithTheirPayloads)
{
    CRecorder a, b;
    ASSERT_TRUE(a.Create(nullptr, 0, RECT{0, 0, 50, 50}, WS_POPUP));
    ASSERT_TRUE(b.Create(nullptr, 0, RECT{0, 0, 50, 50}, WS_POPUP));
    auto* pPayload = new std::string("block");
    PostMessage(a.GetSafeHwnd(), WM_TEST, 1, reinterpret_cast<LPARAM>(pPayload));
    PostMessage(a.GetSafeHwnd(), WM_TEST + 1, 2, 0);
    PostMessage(b.GetSafeHwnd(), WM_TEST, 3, 0);
    const auto taken = RemovePendingMessages(a.GetSafeHwnd(), WM_TEST, WM_TEST);
    ASSERT_EQ(taken.size(), 1u);
    auto* pBack = reinterpret_cast<std::string*>(taken[0].lParam);
    EXPECT_EQ(*pBack, "block");
    delete pBack;
    WaitFor([&] { return !b.Of(WM_TEST).empty() && !a.Of(WM_TEST + 1).empty(); });
    EXPECT_TRUE(a.Of(WM_TEST).empty());
    EXPECT_EQ(a.Of(WM_TEST + 1).size(), 1u);
    EXPECT_EQ(b.Of(WM_TEST).size(), 1u);
}

TEST(WndTest, PostingToADestroyedWindowFailsAndItsQueueIsDropped)
{
    auto* pWnd = new CRecorder;
    ASSERT_TRUE(pWnd->Create(nullptr, 0, RECT{0, 0, 50, 50}, WS_POPUP));
    const HWND h = pWnd->GetSafeHwnd();
    EXPECT_TRUE(PostMessage(h, WM_TEST, 0, 0));
    pWnd->DestroyWindow();
    EXPECT_FALSE(IsWindow(h));
    EXPECT_FALSE(PostMessage(h, WM_TEST, 0, 0));
    delete pWnd;
    CApp::PumpMessages(20); // the queued message finds no window and is dropped
}

TEST(WndTest, SendMessageFromAWorkerRunsOnTheUIThreadAndCanGiveUp)
{
    class CAnswer : public CWnd
    {
    public:
        std::thread::id handledOn;
        LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
        {
            if (message == WM_TEST)
            {
                handledOn = std::this_thread::get_id();
                return LRESULT(wParam * 2);
            }
            return CWnd::WindowProc(message, wParam, lParam);
        }
    } wnd;
    ASSERT_TRUE(wnd.Create(nullptr, 0, RECT{0, 0, 50, 50}, WS_POPUP));
    const HWND h = wnd.GetSafeHwnd();
    std::atomic<LRESULT> result{0};
    std::atomic<bool> bDone{false};
    std::thread worker(
        [&]
        {
            result = SendMessage(h, WM_TEST, 21, 0);
            bDone = true;
        });
    WaitFor([&] { return bDone.load(); });
    worker.join();
    EXPECT_EQ(result, 42);
    EXPECT_EQ(wnd.handledOn, std::this_thread::get_id());

    // Nobody pumps: the worker's wait ends through its stop flag, and the call never runs.
    CStopFlag stop;
    std::atomic<bool> bGaveUp{false};
    std::thread waiter(
        [&]
        {
            LRESULT r = 0;
            bGaveUp = !SendMessageTimeout(h, WM_TEST, 1, 0, INFINITE, &r, &stop);
        });
    Sleep(50);
    stop.Set();
    waiter.join();
    EXPECT_TRUE(bGaveUp);
    wnd.handledOn = {};
    CApp::PumpMessages(20);
    EXPECT_EQ(wnd.handledOn, std::thread::id());
}

TEST(WndTest, TimerSetAgainRestartsFromTheSecondSetting)
{
    CRecorder wnd;
    ASSERT_TRUE(wnd.Create(nullptr, 0, RECT{0, 0, 50, 50}, WS_POPUP));
    std::vector<std::uint64_t> fired;
    class CTimed : public CWnd
    {
    public:
        std::vector<std::uint64_t>* pFired = nullptr;
        void OnTimer(UINT_PTR nID) override
        {
            if (nID == 7)
                pFired->push_back(GetTickCount64());
        }
    } timed;
    timed.pFired = &fired;
    ASSERT_TRUE(timed.Create(nullptr, 0, RECT{0, 0, 10, 10}, WS_POPUP));
    EXPECT_EQ(timed.SetTimer(7, 200), 7u);
    CApp::PumpMessages(120);
    const auto tSecond = GetTickCount64();
    timed.SetTimer(7, 200);
    CApp::PumpMessages(700);
    timed.KillTimer(7);
    ASSERT_GE(fired.size(), 2u);
    // No firing from the first setting (it would have come ~80 ms after the second).
    EXPECT_GE(fired[0] - tSecond, 190u);
    EXPECT_LE(fired.size(), 4u);
    const auto nCount = fired.size();
    CApp::PumpMessages(300);
    EXPECT_EQ(fired.size(), nCount); // killed
}

TEST(WndTest, KeysArriveAsVirtualKeysWithCharactersAndModifierState)
{
    SFrame f;
    QWidget* w = f.view.GetWidget();
    QTest::keyClick(w, Qt::Key_A);
    QTest::keyClick(w, 'A', Qt::ShiftModifier);
    QTest::keyClick(w, Qt::Key_Return);
    QTest::keyClick(w, Qt::Key_F5);
    short ctrlState = 0;
    f.view.preTranslate = [&](MSG* m)
    {
        if (m->message == WM_KEYDOWN && m->wParam == 'B')
            ctrlState = GetKeyState(VK_CONTROL);
        return false;
    };
    QTest::keyClick(w, Qt::Key_B, Qt::ControlModifier);
    QTest::keyClick(w, Qt::Key_Delete);
    QTest::keyClick(w, Qt::Key_Left);

    const auto downs = f.view.Of(WM_KEYDOWN);
    std::vector<UINT> vks;
    for (const auto& m : downs)
        vks.push_back(UINT(m.wParam));
    // The modifier keys come down too, as they do on Windows.
    EXPECT_EQ(vks,
              (std::vector<UINT>{'A', VK_SHIFT, 'A', VK_RETURN, VK_F5, VK_CONTROL, 'B', VK_DELETE, VK_LEFT}));
    std::vector<UINT> chars;
    for (const auto& m : f.view.Of(WM_CHAR))
        chars.push_back(UINT(m.wParam));
    EXPECT_EQ(chars, (std::vector<UINT>{'a', 'A', 13, 2})); // Ctrl+B makes control character 2
    EXPECT_NE(ctrlState & 0x8000, 0);
    EXPECT_EQ(f.view.Of(WM_KEYUP).size(), 9u);
    // The editing and arrow keys carry the extended-key flag, the function keys do not.
    EXPECT_NE(downs[7].lParam & (1 << 24), 0);
    EXPECT_NE(downs[8].lParam & (1 << 24), 0);
    EXPECT_EQ(downs[4].lParam & (1 << 24), 0);
}

TEST(WndTest, AModifierKeyIsUpWhileItsOwnReleaseIsHandled)
{
    // Through the window system, as X delivers keys: the application's own record of the
    // modifiers still holds Ctrl while Ctrl's key-up is handled. A view that asks then must
    // hear that Ctrl is up (a Ctrl+click highlight is taken away on that key-up).
    SFrame f;
    QWindow* pWindow = f.frame.GetWidget()->window()->windowHandle();
    ASSERT_NE(pWindow, nullptr);
    std::vector<std::pair<UINT, bool>> aSeen; // key, Ctrl down as GetKeyState tells
    f.view.preTranslate = [&](MSG* m)
    {
        if (m->message == WM_KEYDOWN || m->message == WM_KEYUP)
            aSeen.emplace_back(m->message == WM_KEYUP ? UINT(m->wParam) | 0x10000u : UINT(m->wParam),
                               (GetKeyState(VK_CONTROL) & 0x8000) != 0);
        return false;
    };
    QTest::keyClick(pWindow, Qt::Key_B, Qt::ControlModifier);
    QTest::keyClick(pWindow, Qt::Key_Shift);
    CApp::PumpMessages();
    const std::vector<std::pair<UINT, bool>> aExpected{{VK_CONTROL, true},     {'B', true},
                                                       {'B' | 0x10000u, true}, {VK_CONTROL | 0x10000u, false},
                                                       {VK_SHIFT, false},      {VK_SHIFT | 0x10000u, false}};
    EXPECT_EQ(aSeen, aExpected);
}

TEST(WndTest, TheWindowSeesAKeyBeforeAnApplicationShortcut)
{
    SFrame f;
    int nShortcut = 0;
    QShortcut shortcut(QKeySequence(Qt::CTRL | Qt::Key_S), f.frame.GetWidget());
    QObject::connect(&shortcut, &QShortcut::activated, [&] { ++nShortcut; });
    std::vector<UINT> order;
    bool bConsume = true;
    f.view.preTranslate = [&](MSG* m)
    {
        if (m->message == WM_KEYDOWN && m->wParam != VK_CONTROL)
            order.push_back(UINT(m->wParam));
        return bConsume && m->message == WM_KEYDOWN && m->wParam == 'S';
    };
    QTest::keyClick(f.view.GetWidget(), Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(order, std::vector<UINT>{'S'});
    EXPECT_EQ(nShortcut, 0); // consumed by the window first
    for (const auto& m : f.view.Of(WM_KEYDOWN))
        EXPECT_NE(m.wParam, WPARAM('S'));

    // Not consumed: the shortcut gets it after the window has seen it, as an accelerator would.
    bConsume = false;
    order.clear();
    QTest::keyClick(f.view.GetWidget(), Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(order, std::vector<UINT>{'S'});
    EXPECT_EQ(nShortcut, 1);
}

// A widget of another toolkit layer inside a window (the page engine's view) that keeps every
// press it is given, as the engine does while its own process decides whether the page uses it.
class CForeignKeyTaker : public QWidget
{
public:
    explicit CForeignKeyTaker(QWidget* pParent) : QWidget(pParent) { setFocusPolicy(Qt::StrongFocus); }
    std::vector<std::unique_ptr<QKeyEvent>> taken;

protected:
    void keyPressEvent(QKeyEvent* e) override
    {
        taken.emplace_back(static_cast<QKeyEvent*>(e->clone()));
        e->accept();
    }
};

TEST(WndTest, AConsumedKeyThatAChildHandsBackDoesNotRunAgain)
{
    SFrame f;
    auto* pForeign = new CForeignKeyTaker(f.view.GetWidget());
    pForeign->setGeometry(0, 0, 100, 100);
    pForeign->show();
    pForeign->setFocus();
    CApp::PumpMessages();
    ASSERT_EQ(QApplication::focusWidget(), pForeign);
    int nRan = 0;
    f.view.preTranslate = [&](MSG* m)
    {
        if (m->message != WM_SYSKEYDOWN || m->wParam != VK_LEFT)
            return false;
        ++nRan;
        return true;
    };
    // As the desktop delivers it: to the window, whose focus is the foreign child.
    QWindow* pWindow = f.frame.GetWidget()->windowHandle();
    QTest::keyClick(pWindow, Qt::Key_Left, Qt::AltModifier);
    EXPECT_EQ(nRan, 1);
    ASSERT_FALSE(pForeign->taken.empty());
    const std::size_t nTaken = pForeign->taken.size();

    // The child hands the press back to its parent, unused, as a press of its own.
    std::unique_ptr<QKeyEvent> pBack;
    for (auto& p : pForeign->taken)
        if (p->key() == Qt::Key_Left)
            pBack.reset(static_cast<QKeyEvent*>(p->clone()));
    ASSERT_NE(pBack, nullptr);
    ASSERT_NE(pBack->timestamp(), 0u);
    QApplication::sendEvent(f.view.GetWidget(), pBack.get());
    CApp::PumpMessages();
    EXPECT_EQ(nRan, 1) << "the press handed back ran its command again";
    for (const auto& m : f.view.Of(WM_SYSKEYDOWN))
        EXPECT_NE(m.wParam, WPARAM(VK_LEFT)) << "the consumed press reached the window";

    // The next press is a press of its own.
    QTest::keyClick(pWindow, Qt::Key_Left, Qt::AltModifier);
    EXPECT_EQ(nRan, 2);
    EXPECT_GT(pForeign->taken.size(), nTaken);
    // Presses made without a time (synthesised ones) are each new too.
    QTest::keyClick(pForeign, Qt::Key_Left, Qt::AltModifier);
    QTest::keyClick(pForeign, Qt::Key_Left, Qt::AltModifier);
    EXPECT_EQ(nRan, 4);
}

// The page engine hands an unused Alt back late, after the user's next press has begun: the menu
// bar, which takes the keyboard on Alt pressed and released alone, must not take that stale
// release for a tap of Alt.
TEST(WndTest, AModifierThePageEngineHandsBackLeavesTheMenuBarAlone)
{
    QMainWindow window;
    QMenuBar* pBar = window.menuBar();
    pBar->addMenu(QStringLiteral("&File"))->addAction(QStringLiteral("Open"));
    auto* pHost = new QWidget;
    pHost->setProperty(Detail::kKeysHandedBackProperty, true);
    window.setCentralWidget(pHost);
    auto* pPage = new CForeignKeyTaker(pHost);
    pPage->setGeometry(0, 0, 100, 100);
    window.resize(300, 200);
    window.show();
    QApplication::setActiveWindow(&window);
    pPage->setFocus();
    CApp::PumpMessages();
    ASSERT_EQ(QApplication::focusWidget(), pPage);

    // A tap of Alt itself still gives the menu bar the keyboard (if the style has it so).
    QTest::keyClick(window.windowHandle(), Qt::Key_Alt);
    CApp::PumpMessages();
    const bool bTapTakes = QApplication::focusWidget() == pBar;
    if (bTapTakes)
    {
        QTest::keyClick(window.windowHandle(), Qt::Key_Escape);
        pPage->setFocus();
        CApp::PumpMessages();
    }
    ASSERT_EQ(QApplication::focusWidget(), pPage);

    // Alt goes down for Alt+Left; the release of an earlier Alt comes back from the engine.
    QTest::keyPress(window.windowHandle(), Qt::Key_Alt, Qt::AltModifier);
    QKeyEvent stale(QEvent::KeyRelease, Qt::Key_Alt, Qt::NoModifier);
    QApplication::sendEvent(pHost, &stale);
    CApp::PumpMessages();
    EXPECT_EQ(QApplication::focusWidget(), pPage) << "the menu bar took the keyboard on a stale Alt";
    const std::size_t nBefore = pPage->taken.size();
    QTest::keyClick(window.windowHandle(), Qt::Key_Left, Qt::AltModifier);
    QTest::keyRelease(window.windowHandle(), Qt::Key_Alt);
    CApp::PumpMessages();
    ASSERT_GT(pPage->taken.size(), nBefore);
    bool bLeft = false;
    for (std::size_t i = nBefore; i < pPage->taken.size(); ++i)
        bLeft = bLeft || pPage->taken[i]->key() == Qt::Key_Left;
    EXPECT_TRUE(bLeft) << "Alt+Left did not reach the page";

    // Keys other than modifiers still come back to the window the engine sits in.
    int nHostKeys = 0;
    struct CCounter : QObject
    {
        int* pCount;
        bool eventFilter(QObject*, QEvent* e) override
        {
            if (e->type() == QEvent::KeyPress)
                ++*pCount;
            return false;
        }
    } counter;
    counter.pCount = &nHostKeys;
    pHost->installEventFilter(&counter);
    QKeyEvent back(QEvent::KeyPress, Qt::Key_F5, Qt::NoModifier);
    QApplication::sendEvent(pHost, &back);
    EXPECT_EQ(nHostKeys, 1);
    pHost->removeEventFilter(&counter);
}

TEST(WndTest, InputMethodTextArrivesAsCharacters)
{
    SFrame f;
    QInputMethodEvent ev;
    ev.setCommitString(QStringLiteral("\u00e9\U0001F600"));
    QApplication::sendEvent(f.view.GetWidget(), &ev);
    std::vector<UINT> chars;
    for (const auto& m : f.view.Of(WM_CHAR))
        chars.push_back(UINT(m.wParam));
    EXPECT_EQ(chars, (std::vector<UINT>{0xE9, 0x1F600}));
}

TEST(WndTest, MouseMessagesCarryButtonsModifiersAndClientPoints)
{
    SFrame f;
    QWidget* w = f.view.GetWidget();
    QTest::mouseClick(w, Qt::LeftButton, Qt::ControlModifier, QPoint(10, 20));
    QTest::mouseDClick(w, Qt::LeftButton, Qt::NoModifier, QPoint(11, 21));
    const auto downs = f.view.Of(WM_LBUTTONDOWN);
    ASSERT_FALSE(downs.empty());
    EXPECT_EQ(downs[0].wParam, WPARAM(MK_LBUTTON | MK_CONTROL));
    EXPECT_EQ(GET_X_LPARAM(downs[0].lParam), 10);
    EXPECT_EQ(GET_Y_LPARAM(downs[0].lParam), 20);
    const auto ups = f.view.Of(WM_LBUTTONUP);
    ASSERT_FALSE(ups.empty());
    EXPECT_EQ(ups[0].wParam & MK_LBUTTON, 0u);
    EXPECT_EQ(f.view.Of(WM_LBUTTONDBLCLK).size(), 1u);

    QWheelEvent wheel(QPointF(5, 5), QPointF(w->mapToGlobal(QPoint(5, 5))), QPoint(), QPoint(0, 120),
                      Qt::NoButton, Qt::ShiftModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(w, &wheel);
    const auto wheels = f.view.Of(WM_MOUSEWHEEL);
    ASSERT_EQ(wheels.size(), 1u);
    EXPECT_EQ(GET_WHEEL_DELTA_WPARAM(wheels[0].wParam), 120);
    EXPECT_EQ(GET_KEYSTATE_WPARAM(wheels[0].wParam), MK_SHIFT);
    // Not handled by the view: Windows passes it on to the parent.
    EXPECT_EQ(f.frame.Of(WM_MOUSEWHEEL).size(), 1u);
}

TEST(WndTest, MessagesCarryThePointerWhereTheirMouseEventHadIt)
{
    // A mouse or wheel message carries its own event's place on the screen; a key's messages
    // carry where the last mouse event saw the pointer (the display server is not asked at
    // each key).
    SFrame f;
    QWidget* w = f.view.GetWidget();
    std::vector<std::pair<UINT, POINT>> aSeen;
    f.view.preTranslate = [&](MSG* m)
    {
        aSeen.emplace_back(m->message, m->pt);
        return false;
    };
    const QPoint clickAt = w->mapToGlobal(QPoint(40, 30));
    QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, QPoint(40, 30));
    QTest::keyClick(w, Qt::Key_A);
    const QPoint wheelAt = w->mapToGlobal(QPoint(7, 9));
    QWheelEvent wheel(QPointF(7, 9), QPointF(wheelAt), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(w, &wheel);
    QTest::keyClick(w, Qt::Key_B);
    const std::vector<std::pair<UINT, QPoint>> aExpected = {
        {WM_LBUTTONDOWN, clickAt}, {WM_LBUTTONUP, clickAt}, {WM_KEYDOWN, clickAt}, {WM_CHAR, clickAt},
        {WM_KEYUP, clickAt},       {WM_MOUSEWHEEL, wheelAt}, {WM_KEYDOWN, wheelAt}, {WM_CHAR, wheelAt},
        {WM_KEYUP, wheelAt}};
    std::vector<std::pair<UINT, QPoint>> aGot;
    for (const auto& [message, pt] : aSeen)
        if (message != WM_MOUSEMOVE)
            aGot.emplace_back(message, QPoint(pt.x, pt.y));
    EXPECT_EQ(aGot, aExpected);
}

TEST(WndTest, FocusMessagesNameTheOtherWindow)
{
    SFrame f;
    CRecorder other;
    ASSERT_TRUE(other.Create(&f.frame, 101, RECT{0, 0, 10, 10}, WS_CHILD | WS_VISIBLE));
    other.SetFocus();
    CApp::PumpMessages();
    const auto kills = f.view.Of(WM_KILLFOCUS);
    const auto sets = other.Of(WM_SETFOCUS);
    ASSERT_EQ(kills.size(), 1u);
    ASSERT_EQ(sets.size(), 1u);
    EXPECT_EQ(reinterpret_cast<HWND>(kills[0].wParam), other.GetSafeHwnd());
    EXPECT_EQ(reinterpret_cast<HWND>(sets[0].wParam), f.view.GetSafeHwnd());
    EXPECT_EQ(CWnd::GetFocus(), &other);
}

TEST(WndTest, DestroyOrderAndSelfDeletingWindows)
{
    std::vector<std::string> log;
    class CLogged : public CWnd
    {
    public:
        std::vector<std::string>* pLog;
        std::string sName;
        bool bDeleteSelf = false;
        CLogged(std::vector<std::string>* p, std::string s, bool bDel)
            : pLog(p), sName(std::move(s)), bDeleteSelf(bDel)
        {
        }
        void OnDestroy() override { pLog->push_back("destroy " + sName); }
        void PostNcDestroy() override
        {
            pLog->push_back("gone " + sName);
            if (bDeleteSelf)
                delete this;
        }
    };
    CLogged parent(&log, "parent", false);
    ASSERT_TRUE(parent.Create(nullptr, 0, RECT{0, 0, 100, 100}, WS_POPUP));
    auto* pChild = new CLogged(&log, "child", true);
    ASSERT_TRUE(pChild->Create(&parent, 1, RECT{0, 0, 10, 10}, WS_CHILD));
    const HWND hChild = pChild->GetSafeHwnd();
    EXPECT_EQ(parent.GetDlgItem(1), pChild);
    EXPECT_EQ(pChild->GetParent(), &parent);
    parent.DestroyWindow();
    EXPECT_EQ(log,
              (std::vector<std::string>{"destroy parent", "destroy child", "gone child", "gone parent"}));
    EXPECT_FALSE(IsWindow(hChild));
    EXPECT_FALSE(parent.IsWindow());
}

TEST(WndTest, CloseAsksTheWindowWhichMayRefuse)
{
    class CStubborn : public CWnd
    {
    public:
        bool bAllow = false;
        void OnClose() override
        {
            if (bAllow)
                CWnd::OnClose();
        }
    } wnd;
    ASSERT_TRUE(wnd.Create(nullptr, 0, RECT{0, 0, 100, 100}, WS_OVERLAPPEDWINDOW | WS_VISIBLE));
    wnd.GetWidget()->close();
    EXPECT_TRUE(wnd.IsWindow());
    wnd.bAllow = true;
    wnd.GetWidget()->close();
    EXPECT_FALSE(wnd.IsWindow());
}

TEST(WndTest, ScrollBarsFollowTheWindowNotTheToolkit)
{
    class CScrolled : public CRecorder
    {
    public:
        bool bMove = false;
        void OnVScroll(UINT nCode, UINT, CWnd*) override
        {
            if (bMove && nCode == SB_PAGEDOWN)
                SetScrollPos(SB_VERT, GetScrollPos(SB_VERT) + 10);
        }
    } wnd;
    ASSERT_TRUE(wnd.Create(nullptr, 0, RECT{0, 0, 200, 200}, WS_POPUP | WS_VSCROLL | WS_VISIBLE));
    SCROLLINFO si;
    si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    si.nMin = 0;
    si.nMax = 99;
    si.nPage = 20;
    si.nPos = 500; // beyond what can be scrolled
    EXPECT_EQ(wnd.SetScrollInfo(SB_VERT, si), 80);
    EXPECT_EQ(wnd.GetScrollLimit(SB_VERT), 80);
    const RECT rc = wnd.GetClientRect();
    EXPECT_LT(rc.right, 200); // the bar takes its room from the client area
    EXPECT_EQ(rc.bottom, 200);

    wnd.SetScrollPos(SB_VERT, 0);
    auto* pBar = wnd.GetWidget()->findChild<QScrollBar*>();
    ASSERT_NE(pBar, nullptr);
    pBar->triggerAction(QAbstractSlider::SliderPageStepAdd);
    auto scrolls = wnd.Of(WM_VSCROLL);
    ASSERT_EQ(scrolls.size(), 1u);
    EXPECT_EQ(LOWORD(scrolls[0].wParam), SB_PAGEDOWN);
    EXPECT_EQ(wnd.GetScrollPos(SB_VERT), 0); // the handler did not move it
    EXPECT_EQ(pBar->value(), 0);
    wnd.bMove = true;
    pBar->triggerAction(QAbstractSlider::SliderPageStepAdd);
    EXPECT_EQ(wnd.GetScrollPos(SB_VERT), 10);
    EXPECT_EQ(pBar->value(), 10);

    // A page that covers the whole range hides the bar and gives the room back.
    si.fMask = SIF_PAGE;
    si.nPage = 100;
    wnd.SetScrollInfo(SB_VERT, si);
    EXPECT_EQ(wnd.GetClientRect().right, 200);
}

TEST(WndTest, BarsShownBeforeTheWindowIsOnScreenTakeTheirPlacesAndTheCornerTakesTheWindowColour)
{
    // A document window gets its bars and its size while it is still hidden, and is shown later
    // without another resize: the bars must already stand at the edges then.
    SFrame f;
    CRecorder wnd;
    ASSERT_TRUE(wnd.Create(&f.frame, 101, RECT{0, 0, 10, 10}, WS_CHILD));
    wnd.onPaint = [&]
    {
        const RECT rc = wnd.GetClientRect();
        wnd.GetPaintPainter()->fillRect(QRect(0, 0, rc.right, rc.bottom), QColor(0, 0, 255));
    };
    wnd.ShowScrollBar(SB_VERT, true);
    wnd.ShowScrollBar(SB_HORZ, true);
    SCROLLINFO si;
    si.fMask = SIF_RANGE | SIF_PAGE;
    si.nMin = 0;
    si.nMax = 999;
    si.nPage = 50;
    wnd.SetScrollInfo(SB_VERT, si);
    wnd.SetScrollInfo(SB_HORZ, si);
    wnd.GetWidget()->setGeometry(0, 0, 240, 160);
    const int nExtent =
        wnd.GetWidget()->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, wnd.GetWidget());
    const RECT rcHidden = wnd.GetClientRect();
    EXPECT_EQ(rcHidden.right, 240 - nExtent);
    EXPECT_EQ(rcHidden.bottom, 160 - nExtent);

    wnd.ShowWindow(SW_SHOW);
    CApp::PumpMessages();
    QScrollBar* pVert = nullptr;
    QScrollBar* pHorz = nullptr;
    for (QScrollBar* pBar : wnd.GetWidget()->findChildren<QScrollBar*>())
        (pBar->orientation() == Qt::Vertical ? pVert : pHorz) = pBar;
    ASSERT_TRUE(pVert && pHorz);
    ASSERT_TRUE(pVert->isVisible() && pHorz->isVisible());
    EXPECT_EQ(pHorz->geometry(), QRect(0, 160 - nExtent, 240 - nExtent, nExtent));
    EXPECT_EQ(pVert->geometry(), QRect(240 - nExtent, 0, nExtent, 160 - nExtent));
    EXPECT_EQ(wnd.GetClientRect().right, rcHidden.right);

    // The square between the bars is painted as a scroll area's corner, not left black.
    const QImage img = wnd.GetWidget()->grab().toImage();
    EXPECT_EQ(img.pixelColor(10, 10), QColor(0, 0, 255));
    EXPECT_EQ(img.pixelColor(240 - nExtent / 2 - 1, 160 - nExtent / 2 - 1),
              wnd.GetWidget()->palette().color(QPalette::Window));
}

TEST(WndTest, PaintingGoesThroughThePaintMessageAndTheCaretIsDrawnOnTop)
{
    SFrame f;
    f.view.onPaint = [&]
    {
        QPainter* p = f.view.GetPaintPainter();
        ASSERT_NE(p, nullptr);
        p->fillRect(QRect(0, 0, 300, 200), QColor(0, 0, 255));
    };
    f.view.CreateSolidCaret(2, 16);
    CWnd::SetCaretPos(POINT{40, 10});
    f.view.ShowCaret();
    const QImage img = f.view.GetWidget()->grab().toImage();
    EXPECT_EQ(img.pixelColor(100, 100), QColor(0, 0, 255));
    // The caret inverts what lies under it.
    EXPECT_EQ(img.pixelColor(40, 12), QColor(255, 255, 0));
    EXPECT_EQ(img.pixelColor(43, 12), QColor(0, 0, 255));
    f.view.HideCaret();
    const QImage hidden = f.view.GetWidget()->grab().toImage();
    EXPECT_EQ(hidden.pixelColor(40, 12), QColor(0, 0, 255));
    EXPECT_GE(f.view.Of(WM_PAINT).size(), 1u);
    EXPECT_GE(f.view.Of(WM_ERASEBKGND).size(), 1u);
    CWnd::DestroyCaret();
}

TEST(WndTest, IdleHandlersRunWhenTheQueueIsEmpty)
{
    int nCalls = 0;
    const int nId = CApp::Get()->AddIdleHandler(
        [&](long)
        {
            ++nCalls;
            return false;
        });
    CApp::PumpMessages(50);
    CApp::Get()->RemoveIdleHandler(nId);
    EXPECT_GT(nCalls, 0);
}

// Idle work comes after what the loop has waiting, not between: a chain of calls, each
// queuing the next, runs whole before the first idle pass.
TEST(WndTest, IdleWorkWaitsUntilTheQueuedWorkIsDone)
{
    std::vector<std::string> aOrder;
    const int nId = CApp::Get()->AddIdleHandler(
        [&](long)
        {
            aOrder.push_back("idle");
            return false;
        });
    std::function<void(int)> fnChain = [&](int n)
    {
        aOrder.push_back("call " + std::to_string(n));
        if (n < 3)
            PostToUIThread([&fnChain, n] { fnChain(n + 1); });
    };
    ASSERT_TRUE(PostToUIThread([&] { fnChain(1); }));
    CApp::PumpMessages(50);
    CApp::Get()->RemoveIdleHandler(nId);
    ASSERT_GE(aOrder.size(), 4u);
    EXPECT_EQ(std::vector<std::string>(aOrder.begin(), aOrder.begin() + 4),
              (std::vector<std::string>{"call 1", "call 2", "call 3", "idle"}));
}

// Painting changes no command state: a wake-up that only painted runs no idle pass. Idle work
// that repaints a window (as a status pane's new text does) does not run again for its own
// picture, over and over, but does after anything else the loop handles.
TEST(WndTest, AWakeUpThatOnlyPaintedRunsNoIdlePass)
{
    SFrame f;
    CApp* pApp = CApp::Get();
    CWnd* pWasMain = pApp->GetMainWnd();
    pApp->SetMainWnd(&f.frame);
    WaitFor([&] { return pApp->IsMainWindowPainted(); });
    int nPaints = 0;
    f.view.onPaint = [&] { ++nPaints; };
    int nIdle = 0;
    const int nId = pApp->AddIdleHandler(
        [&](long)
        {
            ++nIdle;
            f.view.InvalidateRect(nullptr);
            return false;
        });
    CApp::PumpMessages(300);
    // The new handler's pass, the paint it asked for, and at most the pass after the pump's
    // own timer.
    EXPECT_GE(nPaints, 1);
    EXPECT_GE(nIdle, 1);
    EXPECT_LE(nIdle, 2);
    // A posted call is handled: a pass follows it.
    const int nBefore = nIdle;
    bool bCalled = false;
    ASSERT_TRUE(PostToUIThread([&] { bCalled = true; }));
    WaitFor([&] { return bCalled && nIdle > nBefore; }, 2000);
    EXPECT_GT(nIdle, nBefore);
    pApp->RemoveIdleHandler(nId);
    pApp->SetMainWnd(pWasMain);
}

// Work that never stops arriving does not keep the idle pass (the command states) away for
// long.
TEST(WndTest, IdleWorkRunsAmongWorkThatKeepsComing)
{
    int nIdle = 0;
    int nIdleDuringFlood = -1;
    const int nId = CApp::Get()->AddIdleHandler(
        [&](long)
        {
            ++nIdle;
            return false;
        });
    const auto start = GetTickCount64();
    std::function<void()> fnFlood = [&]
    {
        if (GetTickCount64() - start < 600)
            PostToUIThread(fnFlood);
        else
            nIdleDuringFlood = nIdle;
    };
    ASSERT_TRUE(PostToUIThread(fnFlood));
    WaitFor([&] { return nIdleDuringFlood >= 0; });
    CApp::Get()->RemoveIdleHandler(nId);
    EXPECT_GE(nIdleDuringFlood, 1);
}

// A call posted to come after the paints gives way to the repaint asked for before it and to
// the plain posted calls, even one posted after it.
TEST(WndTest, CallsPostedAfterThePaintsWaitForTheRepaintAndThePlainCalls)
{
    SFrame f;
    CApp::PumpMessages(20);
    f.view.aMsgs.clear();
    std::vector<std::string> aOrder;
    f.view.onPaint = [&] { aOrder.push_back("paint"); };
    f.view.InvalidateRect(nullptr);
    ASSERT_TRUE(PostToUIThreadAfterPaints([&] { aOrder.push_back("after the paints"); }));
    ASSERT_TRUE(PostToUIThread([&] { aOrder.push_back("plain call"); }));
    WaitFor([&] { return std::find(aOrder.begin(), aOrder.end(), "after the paints") != aOrder.end(); });
    f.view.onPaint = nullptr;
    EXPECT_EQ(aOrder, (std::vector<std::string>{"plain call", "paint", "after the paints"}));
}

// A call posted to come after a while runs no sooner, and after the paints as the plain one does;
// off the user-interface thread it is refused.
TEST(WndTest, ACallPostedToComeAfterAWhileWaitsForItAndForThePaints)
{
    SFrame f;
    CApp::PumpMessages(20);
    std::vector<std::string> aOrder;
    f.view.onPaint = [&] { aOrder.push_back("paint"); };
    const auto tPosted = std::chrono::steady_clock::now();
    std::chrono::steady_clock::time_point tRan{};
    ASSERT_TRUE(PostToUIThreadAfterPaintsIn(60,
                                            [&]
                                            {
                                                tRan = std::chrono::steady_clock::now();
                                                aOrder.push_back("after a while");
                                            }));
    CApp::PumpMessages(20);
    f.view.InvalidateRect(nullptr);
    WaitFor([&] { return std::find(aOrder.begin(), aOrder.end(), "after a while") != aOrder.end(); });
    f.view.onPaint = nullptr;
    EXPECT_GE(tRan - tPosted, std::chrono::milliseconds(60));
    EXPECT_EQ(aOrder.back(), "after a while");
    EXPECT_NE(std::find(aOrder.begin(), aOrder.end(), "paint"), aOrder.end());
    bool bQueuedElsewhere = true;
    std::thread([&] { bQueuedElsewhere = PostToUIThreadAfterPaintsIn(1, [] {}); }).join();
    EXPECT_FALSE(bQueuedElsewhere);
}

// Start-up work put off until the main window's first picture is on the screen waits for the
// window's expose and its paint, and never waits for ever: not for a hidden or minimised window,
// and no more than a second for one the window manager has not exposed by then (here: no events
// are handled meanwhile, as on a window manager that takes longer).
TEST(WndTest, WorkWaitingForTheMainWindowsFirstPictureWaitsForItsPaintOrASecond)
{
    struct SCase
    {
        const char* pszName;
        int nShow;
        bool bExposed; // the loop handles the window manager's answer
    };
    const SCase aCases[] = {
        {"shown", SW_SHOW, true},
        {"minimised", SW_SHOWMINIMIZED, true},
        {"hidden", SW_HIDE, true},
        {"not exposed within a second", SW_SHOW, false},
    };
    CApp* pApp = CApp::Get();
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.pszName);
        CRecorder frame;
        ASSERT_TRUE(frame.Create(nullptr, 0, RECT{0, 0, 300, 200}, WS_OVERLAPPEDWINDOW, L"Main"));
        int nPaints = 0;
        frame.onPaint = [&] { ++nPaints; };
        pApp->SetMainWnd(&frame);
        const auto shown = std::chrono::steady_clock::now();
        frame.ShowWindow(c.nShow);
        // A shown window counts as on the screen only once it has been painted.
        const bool bNormal = c.nShow == SW_SHOW;
        const bool bAtOnce = pApp->IsMainWindowPainted();
        if (bAtOnce && bNormal)
        {
            EXPECT_GT(nPaints, 0) << "on the screen before its first paint";
        }
        if (c.bExposed)
        {
            CApp::PumpMessages(200);
            EXPECT_TRUE(pApp->IsMainWindowPainted());
            if (bNormal)
            {
                EXPECT_GT(nPaints, 0) << "on the screen before its first paint";
            }
        }
        else
        {
            EXPECT_FALSE(bAtOnce);
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
            EXPECT_FALSE(pApp->IsMainWindowPainted()) << "half a second is within the bound";
            std::this_thread::sleep_for(std::chrono::milliseconds(600));
            // Past the bound it counts as there, still unpainted.
            EXPECT_TRUE(pApp->IsMainWindowPainted());
            EXPECT_GE(std::chrono::steady_clock::now() - shown, std::chrono::milliseconds(1000));
            EXPECT_EQ(nPaints, 0);
        }
        frame.onPaint = nullptr;
        frame.DestroyWindow();
    }
}

TEST(WndTest, ContextMenuFromMouseOrKeyboardAndMouseCapture)
{
    SFrame f;
    QWidget* w = f.view.GetWidget();
    QContextMenuEvent byKey(QContextMenuEvent::Keyboard, QPoint(3, 4), w->mapToGlobal(QPoint(3, 4)));
    QApplication::sendEvent(w, &byKey);
    QContextMenuEvent byMouse(QContextMenuEvent::Mouse, QPoint(7, 8), w->mapToGlobal(QPoint(7, 8)));
    QApplication::sendEvent(w, &byMouse);
    const auto menus = f.view.Of(WM_CONTEXTMENU);
    ASSERT_EQ(menus.size(), 2u);
    EXPECT_EQ(GET_X_LPARAM(menus[0].lParam), -1);
    EXPECT_EQ(GET_Y_LPARAM(menus[0].lParam), -1);
    const QPoint global = w->mapToGlobal(QPoint(7, 8));
    EXPECT_EQ(GET_X_LPARAM(menus[1].lParam), global.x());
    EXPECT_EQ(GET_Y_LPARAM(menus[1].lParam), global.y());
    // The view does not show a menu: its parent is asked, as DefWindowProc does.
    EXPECT_EQ(f.frame.Of(WM_CONTEXTMENU).size(), 2u);

    EXPECT_EQ(f.view.SetCapture(), nullptr);
    EXPECT_EQ(CWnd::GetCapture(), &f.view);
    CWnd::ReleaseCapture();
    EXPECT_EQ(CWnd::GetCapture(), nullptr);
    EXPECT_EQ(f.view.Of(WM_CAPTURECHANGED).size(), 1u);
}

TEST(WndTest, TheMainWindowGoingEndsItsRole)
{
    CRecorder wnd;
    ASSERT_TRUE(wnd.Create(nullptr, 0, RECT{0, 0, 50, 50}, WS_OVERLAPPEDWINDOW));
    CApp::Get()->SetMainWnd(&wnd);
    wnd.DestroyWindow();
    EXPECT_EQ(CApp::Get()->GetMainWnd(), nullptr);
}
