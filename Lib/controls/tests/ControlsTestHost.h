#pragma once
// What the shared controls' tests share: pumping until a condition holds, a shown and active
// top-level window for the controls to live in, and counting the paints a widget receives.

#include "Lib/controls/ControlService.h"
#include "Win/Gui/App.h"
#include "Win/Gui/Wnd.h"

#include <QCursor>

#include <QEvent>
#include <QObject>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>

namespace ControlsTest
{

inline bool WaitFor(const std::function<bool()>& done, unsigned nMs = 5000)
{
    const auto start = std::chrono::steady_clock::now();
    while (!done() && std::chrono::steady_clock::now() - start < std::chrono::milliseconds(nMs))
        Win::CApp::PumpMessages(10);
    return done();
}

// A top-level window that counts the presses that reach it.
class CHostWnd : public Win::CWnd
{
public:
    int m_nPresses = 0;

protected:
    void OnLButtonDown(Win::UINT, Win::POINT) override { ++m_nPresses; }
};

struct SHostWindow
{
    CHostWnd wnd;
    explicit SHostWindow(int cx = 400, int cy = 300)
    {
        EXPECT_TRUE(wnd.Create(nullptr, 0, Win::RECT{0, 0, cx, cy}, Win::WS_OVERLAPPEDWINDOW | Win::WS_VISIBLE));
        wnd.GetWidget()->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(wnd.GetWidget()));
    }
};

// The service of the shared controls, without a host program.
struct SService
{
    Controls::IControlService* p = new Controls::CControlService;
    ~SService() { p->Release(); }
};

// The pointer comes to the point of the widget, and a real move event with it.
inline void MoveTo(QWidget* pWidget, QPoint pt)
{
    QCursor::setPos(pWidget->mapToGlobal(pt));
    QTest::mouseMove(pWidget, pt);
}

class CPaintCounter : public QObject
{
public:
    explicit CPaintCounter(QWidget* pWidget) { pWidget->installEventFilter(this); }
    int m_nPaints = 0;

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Paint)
            ++m_nPaints;
        return false;
    }
};

} // namespace ControlsTest
