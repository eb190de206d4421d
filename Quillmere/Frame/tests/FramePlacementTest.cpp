// The main frame on a real X display with a window manager (Xvfb and openbox, started by this
// program): where its outer frame, title bar included, lands. Offscreen windows have no frame,
// so only a window manager can show a title bar pushed off the screen.
#include "Platform/tests/gui/XDisplay.h"
#include "Quillmere/Frame/MainFrame.h"
#include "Win/Gui/App.h"
#include "Win/Gui/Screen.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QEvent>
#include <QWidget>

#include <chrono>
#include <cstdlib>
#include <thread>

using namespace Win;

namespace
{

bool g_bDisplay = false;

// Pumps until the window manager has framed the window (its outer frame is larger than its
// client area) and the frame stands at the place asked for, or half a minute has passed.
RECT WaitForFrame(CWnd& wnd, int nLeft = -1, int nTop = -1)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    RECT outer{};
    while (std::chrono::steady_clock::now() < end)
    {
        CApp::PumpMessages(0);
        outer = wnd.GetWindowRect();
        const RECT client = wnd.GetClientRect();
        const bool bFramed = outer.bottom - outer.top > client.bottom;
        if (bFramed && (nLeft < 0 || (outer.left == nLeft && outer.top == nTop)))
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return outer;
}

} // namespace

TEST(FramePlacement, TheMainFrameLandsCentredWithItsTitleBarOnTheScreen)
{
    ASSERT_TRUE(g_bDisplay) << "Xvfb and openbox did not start (tools/common.sh installs them)";
    CMainFrame frame(nullptr);
    const RECT wanted = CenterOnPointerScreen(SIZE{1000, 700});
    ASSERT_TRUE(frame.LoadFrame(wanted, WS_OVERLAPPEDWINDOW, L"Quillmere"));
    frame.ShowWindow(SW_SHOW);
    const RECT outer = WaitForFrame(frame, wanted.left, wanted.top);
    const RECT work =
        GetWorkAreaAt(POINT{(wanted.left + wanted.right) / 2, (wanted.top + wanted.bottom) / 2});

    // The whole outer frame is on the screen, centred; the client area lies below the title bar.
    EXPECT_GE(outer.left, work.left);
    EXPECT_GE(outer.top, work.top);
    EXPECT_LE(outer.right, work.right);
    EXPECT_LE(outer.bottom, work.bottom);
    EXPECT_EQ(outer.left, wanted.left);
    EXPECT_EQ(outer.top, wanted.top);
    EXPECT_NEAR(outer.left - work.left, work.right - outer.right, 2);
    POINT client{0, 0};
    frame.ClientToScreen(&client);
    EXPECT_GT(client.y, outer.top);

    // A rectangle at the corner of the screen puts the frame's corner there, title bar and all,
    // and the frame takes the size asked for.
    frame.MoveWindow(RECT{0, 0, 800, 500});
    const RECT corner = WaitForFrame(frame, 0, 0);
    EXPECT_EQ(corner.left, 0);
    EXPECT_EQ(corner.top, 0);
    EXPECT_EQ(corner.right - corner.left, 800);
    EXPECT_EQ(corner.bottom - corner.top, 500);
    frame.DestroyWindow();
}

// Counts the paints of one top-level window and its children.
class CPaintCounter : public QObject
{
public:
    explicit CPaintCounter(const QWidget* pWindow) : m_pWindow(pWindow) {}
    int nPaints = 0;
    bool eventFilter(QObject* pObj, QEvent* e) override
    {
        if (e->type() == QEvent::Paint && pObj->isWidgetType() &&
            static_cast<QWidget*>(pObj)->window() == m_pWindow)
            ++nPaints;
        return false;
    }

private:
    const QWidget* m_pWindow;
};

// The start's deferred work and its ready report wait for the frame's first picture: shown, the
// frame is not on the screen until the window manager has exposed it, and by the first moment it
// counts as there, it has been painted.
TEST(FramePlacement, TheMainFrameIsOnTheScreenOnlyOnceExposedAndPainted)
{
    ASSERT_TRUE(g_bDisplay) << "Xvfb and openbox did not start (tools/common.sh installs them)";
    CApp* pApp = CApp::Get();
    CMainFrame frame(nullptr);
    ASSERT_TRUE(frame.LoadFrame(CenterOnPointerScreen(SIZE{1000, 700}), WS_OVERLAPPEDWINDOW, L"Quillmere"));
    pApp->SetMainWnd(&frame);
    CPaintCounter counter(frame.GetWidget());
    QApplication::instance()->installEventFilter(&counter);
    const auto shown = std::chrono::steady_clock::now();
    frame.ShowWindow(SW_SHOW);
    EXPECT_FALSE(pApp->IsMainWindowPainted()) << "on the screen before the window manager answered";
    const auto end = shown + std::chrono::seconds(30);
    while (!pApp->IsMainWindowPainted() && std::chrono::steady_clock::now() < end)
    {
        CApp::PumpMessages(0);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    const auto waited = std::chrono::steady_clock::now() - shown;
    ASSERT_TRUE(pApp->IsMainWindowPainted());
    // Past a second it counts as there whatever the window manager did (a loaded machine).
    if (waited < std::chrono::milliseconds(1000))
    {
        EXPECT_GT(counter.nPaints, 0) << "on the screen before its first paint";
    }
    QApplication::instance()->removeEventFilter(&counter);
    frame.DestroyWindow();
}

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    QM::Testing::CXDisplay display;
    if (!GTEST_FLAG_GET(list_tests))
        g_bDisplay = display.Start();
    if (g_bDisplay)
        ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    else
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    int nResult = 0;
    {
        CApp app(argc, argv);
        nResult = RUN_ALL_TESTS();
    }
    display.Stop();
    return nResult;
}
