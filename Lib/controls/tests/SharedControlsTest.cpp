// The service's simple controls in real offscreen windows: the flat button driven by real mouse
// events, the web link and its cursor, and the icon list cut from a numbered bitmap.
#include "Lib/controls/Button.h"
#include "Lib/controls/ControlService.h"
#include "Lib/controls/tests/ControlsTestHost.h"

#include "Win/Gui/Image.h"
#include "Win/Shell.h"

#include <QCursor>
#include <QImage>

#include <string>
#include <utility>
#include <vector>

using namespace Win;
using namespace ControlsTest;

TEST(SharedControlsTest, TheFlatButtonRepaintsOnceOnEnteringAndOnceOnLeavingAndActsOnAPress)
{
    SHostWindow host;
    SService service;
    Controls::IButton* pButton = service.p->CreateButton();
    ASSERT_TRUE(pButton->Create(&host.wnd, L"Go", RECT{20, 20, 120, 50}, WS_CHILD | WS_VISIBLE, false));
    auto* pWnd = dynamic_cast<Controls::CButton*>(pButton);
    ASSERT_NE(pWnd, nullptr);
    EXPECT_EQ(pWnd->GetDlgCtrlID(), 50u);
    int nActions = 0;
    pButton->sigAction.connect([&] { ++nActions; });
    QWidget* pWidget = pWnd->GetWidget();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(pWidget));
    CApp::PumpMessages(50);

    // White until the mouse rests on it.
    EXPECT_EQ(QColor(pWidget->grab().toImage().pixel(5, 5)), QColor(Qt::white));
    CPaintCounter paints(pWidget);
    MoveTo(pWidget, QPoint(10, 10));
    ASSERT_TRUE(WaitFor([&] { return pWnd->IsHot() && paints.m_nPaints == 1; }));
    // Hot: a black frame with the light blue inside.
    const QImage hot = pWidget->grab().toImage();
    EXPECT_EQ(QColor(hot.pixel(0, 0)), QColor(Qt::black));
    EXPECT_EQ(QColor(hot.pixel(3, 3)), QColor(166, 202, 240));
    paints.m_nPaints = 1;

    // A second hover notice while hot paints nothing.
    MoveTo(pWidget, QPoint(12, 11));
    CApp::PumpMessages(100);
    EXPECT_EQ(paints.m_nPaints, 1);

    MoveTo(host.wnd.GetWidget(), QPoint(300, 250));
    ASSERT_TRUE(WaitFor([&] { return !pWnd->IsHot() && paints.m_nPaints == 2; }));
    CApp::PumpMessages(100);
    EXPECT_EQ(paints.m_nPaints, 2);

    // A press is the action, and it goes no further than the button.
    QTest::mousePress(pWidget, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    QTest::mouseRelease(pWidget, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    EXPECT_EQ(nActions, 1);
    EXPECT_EQ(host.wnd.m_nPresses, 0);
    pButton->Release();
}

TEST(SharedControlsTest, TheSystemLookButtonPaintsAPushButtonAndActsOnItsKeyboardClick)
{
    SHostWindow host;
    SService service;
    Controls::IButton* pButton = service.p->CreateButton();
    ASSERT_TRUE(pButton->Create(&host.wnd, L"OK", RECT{20, 20, 120, 50}, WS_CHILD | WS_VISIBLE | WS_TABSTOP, true));
    auto* pWnd = dynamic_cast<Controls::CButton*>(pButton);
    int nActions = 0;
    pButton->sigAction.connect([&] { ++nActions; });
    QWidget* pWidget = pWnd->GetWidget();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(pWidget));
    const COLORREF crFace = GetSysColor(COLOR_BTNFACE);
    const QColor face(GetRValue(crFace), GetGValue(crFace), GetBValue(crFace));
    EXPECT_EQ(QColor(pWidget->grab().toImage().pixel(5, 5)), face);
    // Resting on it changes nothing of its face.
    MoveTo(pWidget, QPoint(10, 10));
    CApp::PumpMessages(50);
    EXPECT_EQ(QColor(pWidget->grab().toImage().pixel(5, 5)), face);

    pWnd->SetFocus();
    ASSERT_TRUE(WaitFor([&] { return CWnd::GetFocus() == pWnd; }));
    QTest::keyClick(pWidget, Qt::Key_Space);
    EXPECT_EQ(nActions, 1);
    // Another key is no click.
    QTest::keyClick(pWidget, Qt::Key_A);
    EXPECT_EQ(nActions, 1);
    pButton->Release();
}

TEST(SharedControlsTest, TheStaticLinkOpensItsTargetOnceAndShowsTheHandOverIt)
{
    std::vector<std::pair<std::wstring, std::wstring>> aOpened;
    ShellLauncher old = SetShellLauncher(
        [&](const std::wstring& sVerb, const std::wstring& sTarget)
        {
            aOpened.emplace_back(sVerb, sTarget);
            return true;
        });
    {
        SHostWindow host;
        SService service;
        Controls::IStaticLink* pLink = service.p->CreateStaticLink();
        ASSERT_TRUE(pLink->Create(&host.wnd, RECT{10, 10, 200, 30}, L"https://example.org/news", L"News"));
        auto* pWnd = dynamic_cast<Controls::CStaticLink*>(pLink);
        ASSERT_NE(pWnd, nullptr);
        QWidget* pWidget = pWnd->GetWidget();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(pWidget));
        CApp::PumpMessages(30);

        // The caption in blue on what lies beneath (the link erases nothing).
        const QImage picture = pWidget->grab().toImage();
        bool bBlue = false;
        for (int x = 0; x < 30 && !bBlue; ++x)
            for (int y = 0; y < 16 && !bBlue; ++y)
                bBlue = QColor(picture.pixel(x, y)) == QColor(0, 0, 255);
        EXPECT_TRUE(bBlue);

        MoveTo(pWidget, QPoint(5, 5));
        EXPECT_TRUE(WaitFor([&] { return pWidget->cursor().shape() == Qt::PointingHandCursor; }));
        QTest::mouseClick(pWidget, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
        // Leaving it: the arrow where the pointer is now.
        MoveTo(host.wnd.GetWidget(), QPoint(300, 250));
        EXPECT_TRUE(WaitFor([&] { return host.wnd.GetWidget()->cursor().shape() == Qt::ArrowCursor; }));
        pLink->Release();
    }
    SetShellLauncher(old);
    ASSERT_EQ(aOpened.size(), 1u);
    EXPECT_EQ(aOpened[0].first, L"open");
    EXPECT_EQ(aOpened[0].second, L"https://example.org/news");
}

TEST(SharedControlsTest, AnIconListCutsABitmapIntoAsManyIconsAsFitItsWidth)
{
    SService service;
    Controls::IIconList* pList = service.p->CreateIconList();
    // 64 by 16: four icons of 16 by 16, magenta transparent.
    ASSERT_TRUE(pList->Load(65301, 16, 16, RGB(255, 0, 255)));
    const QColor aExpected[] = {QColor(255, 0, 0), QColor(0, 160, 0), QColor(0, 0, 255), QColor(255, 200, 0)};
    for (int i = 0; i < 4; ++i)
    {
        ASSERT_NE(pList->GetIcon(i), nullptr) << i;
        const QImage image = GetIconImage(pList->GetIcon(i));
        ASSERT_EQ(image.size(), QSize(16, 16));
        EXPECT_EQ(QColor(image.pixel(8, 8)), aExpected[i]) << i;
        EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0) << i;
    }
    EXPECT_EQ(pList->GetIcon(4), nullptr);
    EXPECT_EQ(pList->GetIcon(-1), nullptr);
    // Loading again forgets the icons made before; a missing bitmap leaves none.
    EXPECT_FALSE(pList->Load(65399, 16, 16, RGB(255, 0, 255)));
    EXPECT_EQ(pList->GetIcon(0), nullptr);
    pList->Release();
}
