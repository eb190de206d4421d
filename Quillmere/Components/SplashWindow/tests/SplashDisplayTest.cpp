// The splash on a real X display with a window manager (Xvfb and openbox, started by this
// program), as the start-up shows it: the start goes on without the message loop, so the picture
// must reach the screen with no pass of the program's events and no paint of its own, and the
// window must leave the screen with its object.
#include "Platform/tests/gui/XDisplay.h"
#include "Quillmere/Components/SplashWindow/SplashDlg.h"
#include "Win/Gui/App.h"
#include "Win/Gui/Image.h"

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <thread>

using namespace Win;

namespace
{

bool g_bDisplay = false;

// Counts the window's own paints.
class CCountingSplash : public CSplashDlg
{
public:
    int m_nPaints = 0;

protected:
    void OnPaint() override
    {
        ++m_nPaints;
        CSplashDlg::OnPaint();
    }
};

// What the screen shows in the rectangle, read from the display server itself: reading it runs
// none of the program's events.
QImage ScreenAt(const RECT& rc)
{
    return QGuiApplication::primaryScreen()
        ->grabWindow(0, rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top)
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

// Whether the screen's image shows the picture at a few points spread over it.
bool ShowsPicture(const QImage& screen, const QImage& picture)
{
    for (QPoint pt : {QPoint(5, 5), QPoint(60, 200), QPoint(250, 80), QPoint(420, 150), QPoint(500, 280)})
        if (screen.size() != picture.size() || screen.pixel(pt) != picture.pixel(pt))
            return false;
    return true;
}

// Waits, without running the program's events, until the condition holds or ten seconds have
// passed (the window manager runs on a loaded machine too).
bool WaitFor(const std::function<bool()>& fnDone)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!fnDone())
    {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

} // namespace

TEST(SplashOnDisplay, ThePictureShowsWithNoPassOfEventsAndGoesWithTheSplash)
{
    ASSERT_TRUE(g_bDisplay) << "Xvfb and openbox did not start (tools/common.sh installs them)";
    CBitmap bitmap;
    ASSERT_TRUE(bitmap.LoadBitmap(kSplashBitmapId));
    const QImage picture = bitmap.GetImage()->convertToFormat(QImage::Format_RGB32);
    RECT rc{};
    {
        CCountingSplash splash;
        EXPECT_EQ(splash.Show(), 1);
        ASSERT_TRUE(splash.IsWindow());
        POINT origin{0, 0};
        splash.GetCanvas()->ClientToScreen(&origin);
        rc = RECT{origin.x, origin.y, origin.x + kSplashWidth, origin.y + kSplashHeight};
        EXPECT_TRUE(WaitFor([&] { return ShowsPicture(ScreenAt(rc), picture); }))
            << "the screen does not show the splash picture";
        // The display server drew it: the window has not painted, nor will it until events run.
        EXPECT_EQ(splash.m_nPaints, 0);
    }
    // Gone with its object, still with no pass of events.
    EXPECT_TRUE(WaitFor([&] { return !ShowsPicture(ScreenAt(rc), picture); }))
        << "the splash picture stays on the screen";
}

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    QM::Testing::CXDisplay display;
    if (!GTEST_FLAG_GET(list_tests))
        g_bDisplay = display.Start();
    ::setenv("QT_QPA_PLATFORM", g_bDisplay ? "xcb" : "offscreen", 1);
    int nResult = 0;
    {
        CApp app(argc, argv);
        nResult = RUN_ALL_TESTS();
    }
    display.Stop();
    return nResult;
}
