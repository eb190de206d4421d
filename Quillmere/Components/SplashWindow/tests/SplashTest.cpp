// The splash window and the About box in real offscreen windows: the About box's "OK" button
// driven by real mouse events through the window's message handling, the splash's window
// flags, and renders of both windows against their pictures.
#include "Quillmere/Components/SplashWindow/SplashDlg.h"

#include "Interface/Base/Exception.h"
#include "Win/Gui/App.h"
#include "Win/Gui/Image.h"
#include "Win/Gui/Responder.h"

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QScreen>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <optional>
#include <string>

using namespace Win;

namespace
{

QImage Picture(UINT nID)
{
    CBitmap bitmap;
    EXPECT_TRUE(bitmap.LoadBitmap(nID)) << nID;
    return bitmap.GetImage() ? bitmap.GetImage()->convertToFormat(QImage::Format_RGB32) : QImage();
}

QImage Render(CWnd* pWnd)
{
    return pWnd->GetWidget()->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// What the window shows on the screen now: what it painted last, not a fresh rendering (a
// state the window forgot to repaint shows as it was).
QImage OnScreen(CWnd* pWnd)
{
    CApp::PumpMessages(30);
    QWidget* pWindow = pWnd->GetWidget()->window();
    const QPoint at = pWnd->GetWidget()->mapTo(pWindow, QPoint(0, 0));
    const QSize size = pWnd->GetWidget()->size();
    return pWindow->screen()
        ->grabWindow(pWindow->winId(), at.x(), at.y(), size.width(), size.height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

void SaveScreenshot(const QImage& image, const char* pszName)
{
    if (const char* pszDir = std::getenv("QM_SCREENSHOT_DIR"))
        image.save(QString::fromUtf8(pszDir) + QLatin1Char('/') + QString::fromUtf8(pszName));
}

// Whether the render shows the picture at the points (a few spread over the picture).
bool ShowsPicture(const QImage& render, const QImage& picture, QPoint origin = {})
{
    const QPoint points[] = {{5, 5}, {60, 200}, {250, 80}, {420, 150}, {500, 280}};
    for (QPoint pt : points)
    {
        if (pt.x() >= picture.width() || pt.y() >= picture.height())
            continue;
        if (render.pixel(origin + pt) != picture.pixel(pt))
            return false;
    }
    return true;
}

// A mouse event as the desktop sends it to the window under the pointer.
void Mouse(QWidget* pWidget, QEvent::Type eType, QPoint pt, Qt::MouseButton button, Qt::MouseButtons buttons)
{
    QMouseEvent event(eType, QPointF(pt), QPointF(pWidget->mapToGlobal(pt)), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(pWidget, &event);
    CApp::PumpMessages();
}

// Plays the user on the About box once it is up; play returns the answer of the box when it
// is not ended by the play.
void OnAboutBox(CScriptedResponder& responder, std::function<void(CAboutDlg&)> play)
{
    responder.PushHandler(
        [play](const SDialogRequest& request) -> std::optional<SDialogAnswer>
        {
            auto* pDlg = dynamic_cast<CAboutDlg*>(request.pDialog);
            EXPECT_NE(pDlg, nullptr);
            if (!pDlg)
                return SDialogAnswer{IDCANCEL, {}};
            pDlg->ShowWindow(SW_SHOW);
            EXPECT_TRUE(QTest::qWaitForWindowExposed(pDlg->GetWidget()));
            play(*pDlg);
            return SDialogAnswer{IDCANCEL, {}};
        });
}

} // namespace

TEST(SplashTest, TheAboutButtonFollowsTheMouseAndOnlyAReleaseInsideClosesTheBox)
{
    CScriptedResponder responder;
    bool bPlayed = false;
    OnAboutBox(responder,
               [&](CAboutDlg& dlg)
               {
                   QWidget* pCanvas = dlg.GetCanvas()->GetWidget();
                   CSplashButton& ok = dlg.GetOkButton();
                   const QPoint inside(250, 240), outside(100, 100);
                   EXPECT_EQ(ok.GetState(), CSplashObject::kNormal);

                   // Moving over: hot.
                   Mouse(pCanvas, QEvent::MouseMove, inside, Qt::NoButton, Qt::NoButton);
                   EXPECT_EQ(ok.GetState(), CSplashObject::kHot);
                   // Pressing: pressed, and the pressed object is the button.
                   Mouse(pCanvas, QEvent::MouseButtonPress, inside, Qt::LeftButton, Qt::LeftButton);
                   EXPECT_EQ(ok.GetState(), CSplashObject::kPressed);
                   EXPECT_EQ(dlg.GetPressedObject(), &ok);
                   // Dragging out with the button held: hot again; back in: pressed.
                   Mouse(pCanvas, QEvent::MouseMove, outside, Qt::NoButton, Qt::LeftButton);
                   EXPECT_EQ(ok.GetState(), CSplashObject::kHot);
                   Mouse(pCanvas, QEvent::MouseMove, inside, Qt::NoButton, Qt::LeftButton);
                   EXPECT_EQ(ok.GetState(), CSplashObject::kPressed);
                   Mouse(pCanvas, QEvent::MouseMove, outside, Qt::NoButton, Qt::LeftButton);
                   // Releasing outside: normal, and the box stays.
                   Mouse(pCanvas, QEvent::MouseButtonRelease, outside, Qt::LeftButton, Qt::NoButton);
                   EXPECT_EQ(ok.GetState(), CSplashObject::kNormal);
                   EXPECT_EQ(dlg.GetPressedObject(), nullptr);
                   EXPECT_FALSE(dlg.IsEnded());
                   EXPECT_TRUE(dlg.GetWidget()->isVisible());
                   // Outside without a button: stays normal.
                   Mouse(pCanvas, QEvent::MouseMove, QPoint(110, 100), Qt::NoButton, Qt::NoButton);
                   EXPECT_EQ(ok.GetState(), CSplashObject::kNormal);

                   // A press outside the button presses nothing; its release closes nothing.
                   Mouse(pCanvas, QEvent::MouseButtonPress, outside, Qt::LeftButton, Qt::LeftButton);
                   EXPECT_EQ(dlg.GetPressedObject(), nullptr);
                   Mouse(pCanvas, QEvent::MouseMove, inside, Qt::NoButton, Qt::LeftButton);
                   Mouse(pCanvas, QEvent::MouseButtonRelease, inside, Qt::LeftButton, Qt::NoButton);
                   EXPECT_FALSE(dlg.IsEnded());

                   // Pressing and releasing inside closes the box.
                   Mouse(pCanvas, QEvent::MouseMove, inside, Qt::NoButton, Qt::NoButton);
                   Mouse(pCanvas, QEvent::MouseButtonPress, inside, Qt::LeftButton, Qt::LeftButton);
                   Mouse(pCanvas, QEvent::MouseButtonRelease, inside, Qt::LeftButton, Qt::NoButton);
                   EXPECT_TRUE(dlg.IsEnded());
                   bPlayed = true;
               });
    CAboutDlg about;
    EXPECT_EQ(about.Show(), IDOK);
    EXPECT_TRUE(bPlayed);
    EXPECT_EQ(responder.GetUnexpectedCount(), 0);
    // The window went with the run; the object outlives it.
    EXPECT_FALSE(about.IsWindow());
}

TEST(SplashTest, TheAboutBoxShowsItsPictureWithTheButtonsNormalAndHotPictures)
{
    CScriptedResponder responder;
    OnAboutBox(responder,
               [](CAboutDlg& dlg)
               {
                   EXPECT_EQ(dlg.GetWindowText(), L"Quillmere");
                   const RECT rc = dlg.GetClientRect();
                   EXPECT_EQ(rc.right - rc.left, kSplashWidth);
                   EXPECT_EQ(rc.bottom - rc.top, kSplashHeight);
                   const QImage normal = Render(&dlg);
                   SaveScreenshot(normal, "about_box.png");
                   EXPECT_TRUE(dlg.HasCacheBitmap());
                   EXPECT_TRUE(ShowsPicture(normal, Picture(kAboutBitmapId)));
                   const QPoint button(230, 221);
                   EXPECT_TRUE(ShowsPicture(normal, Picture(kAboutOkNormalBitmapId), button));

                   QWidget* pCanvas = dlg.GetCanvas()->GetWidget();
                   EXPECT_TRUE(ShowsPicture(OnScreen(&dlg), Picture(kAboutOkNormalBitmapId), button));
                   Mouse(pCanvas, QEvent::MouseMove, QPoint(240, 230), Qt::NoButton, Qt::NoButton);
                   const QImage hot = Render(&dlg);
                   EXPECT_TRUE(ShowsPicture(hot, Picture(kAboutOkHotBitmapId), button));
                   // On the screen too: the state's change repaints the window the button is on.
                   EXPECT_TRUE(ShowsPicture(OnScreen(&dlg), Picture(kAboutOkHotBitmapId), button));
                   // The pressed state has no picture of its own: the hot one stands for it.
                   Mouse(pCanvas, QEvent::MouseMove, QPoint(300, 300), Qt::NoButton, Qt::NoButton);
                   EXPECT_TRUE(ShowsPicture(OnScreen(&dlg), Picture(kAboutOkNormalBitmapId), button));
                   Mouse(pCanvas, QEvent::MouseButtonPress, QPoint(240, 230), Qt::LeftButton, Qt::LeftButton);
                   EXPECT_TRUE(ShowsPicture(Render(&dlg), Picture(kAboutOkHotBitmapId), button));
                   EXPECT_TRUE(ShowsPicture(OnScreen(&dlg), Picture(kAboutOkHotBitmapId), button));
                   // Around the button the about picture is untouched.
                   EXPECT_TRUE(ShowsPicture(hot, Picture(kAboutBitmapId)));
               });
    CAboutDlg about;
    about.Show();
    EXPECT_EQ(responder.GetUnexpectedCount(), 0);
}

TEST(SplashTest, TheSplashIsAFramelessToolWindowAboveTheOthersShowingItsPicture)
{
    CSplashDlg splash;
    EXPECT_EQ(splash.Show(), 1);
    ASSERT_TRUE(splash.IsWindow());
    QWidget* pWidget = splash.GetWidget();
    EXPECT_TRUE(pWidget->isVisible());
    const Qt::WindowFlags flags = pWidget->windowFlags();
    EXPECT_TRUE(flags.testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(flags.testFlag(Qt::WindowStaysOnTopHint));
    // A tool window: the desktop gives it no taskbar entry.
    EXPECT_EQ(pWidget->windowType(), Qt::Tool);
    EXPECT_EQ(pWidget->parentWidget(), nullptr);
    EXPECT_EQ(splash.GetWindowText(), L"Quillmere");
    EXPECT_TRUE(splash.GetExStyle() & WS_EX_TOOLWINDOW);
    EXPECT_TRUE(splash.GetExStyle() & WS_EX_TOPMOST);
    EXPECT_FALSE(splash.GetStyle() & WS_CAPTION);
    const RECT rc = splash.GetClientRect();
    EXPECT_EQ(rc.right - rc.left, kSplashWidth);
    EXPECT_EQ(rc.bottom - rc.top, kSplashHeight);
    // Shown and painted at once, with no loop run by the caller.
    EXPECT_TRUE(splash.HasCacheBitmap());
    const QImage render = Render(&splash);
    SaveScreenshot(render, "splash_window.png");
    EXPECT_TRUE(ShowsPicture(render, Picture(kSplashBitmapId)));
    EXPECT_TRUE(splash.GetObjects().empty());
}

TEST(SplashTest, TheSplashAndAboutPicturesAreTheirDrawingsPixelForPixel)
{
    // The flat drawings are compiled in as their runs: unpacked, they must be the drawn files
    // exactly, and the splash must show every pixel of its own.
    const char* pszDrawn = QM_SPLASH_DRAWINGS;
    for (const UINT nID : {kSplashBitmapId, kAboutBitmapId})
    {
        const QString sPath = QString::fromUtf8(pszDrawn) + QStringLiteral("/%1.png").arg(nID);
        QImage drawn;
        ASSERT_TRUE(drawn.load(sPath)) << sPath.toStdString();
        EXPECT_EQ(Picture(nID), drawn.convertToFormat(QImage::Format_RGB32)) << nID;
    }
    CSplashDlg splash;
    ASSERT_EQ(splash.Show(), 1);
    QImage drawn;
    ASSERT_TRUE(drawn.load(QString::fromUtf8(pszDrawn) + QStringLiteral("/%1.png").arg(kSplashBitmapId)));
    EXPECT_EQ(Render(&splash), drawn.convertToFormat(QImage::Format_RGB32));
}

TEST(SplashTest, AMissingSplashPictureIsACriticalError)
{
    // The installation lacks the picture: the splash names the failed load.
    class CBrokenSplash : public CSplashDlg
    {
    public:
        CBrokenSplash() { m_nPictureId = 60999; }
    };
    CBrokenSplash splash;
    try
    {
        splash.Show();
        FAIL() << "no error";
    }
    catch (const QM::Base::CCriticalError& e)
    {
        EXPECT_NE(e.GetNarrowMessage().find("LoadBitmap"), std::string::npos) << e.GetNarrowMessage();
        EXPECT_NE(e.GetFile().find("SplashDlg"), std::string::npos);
    }
}
