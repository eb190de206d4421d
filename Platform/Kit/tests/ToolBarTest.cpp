// The kit's toolbars: docking in the frame, commands sent to the frame, the state the frame
// reports, buttons copied with their handlers, drop-down entries and toolbar resources.
#include "Kit/ToolBarControls.h"
#include "Kit/MDIFrameWnd.h"
#include "Kit/ToolBarImages.h"
#include "Kit/VisualManager.h"
#include "Win/Gui/App.h"
#include "Win/Gui/CmdUI.h"
#include "Win/Gui/Dialog.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QImage>
#include <QLayout>
#include <QMainWindow>
#include <QMenu>
#include <QStyle>
#include <QStyleFactory>
#include <QStyleOptionToolButton>
#include <QPointer>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

#include <map>
#include <utility>
#include <memory>
#include <vector>

using namespace Win;

namespace
{

// A frame that records the commands it receives and answers state requests from a table.
class CRecordingFrame : public Kit::CMDIFrameWnd
{
public:
    std::vector<UINT> m_aCommands;
    std::map<UINT, bool> m_enabled;
    std::map<UINT, int> m_checked;
    std::map<UINT, std::wstring> m_named;

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_COMMAND)
        {
            m_aCommands.push_back(LOWORD(wParam));
            return 0;
        }
        if (message == WM_UPDATECOMMANDUI)
        {
            auto* pUI = reinterpret_cast<CCmdUI*>(lParam);
            bool bHandled = false;
            if (const auto it = m_enabled.find(pUI->m_nID); it != m_enabled.end())
            {
                pUI->Enable(it->second);
                bHandled = true;
            }
            if (const auto it = m_checked.find(pUI->m_nID); it != m_checked.end())
            {
                pUI->SetCheck(it->second);
                bHandled = true;
            }
            if (const auto it = m_named.find(pUI->m_nID); it != m_named.end())
            {
                pUI->SetText(it->second);
                bHandled = true;
            }
            return bHandled ? 1 : 0;
        }
        return CMDIFrameWnd::WindowProc(message, wParam, lParam);
    }
};

class CRecordingHandler : public Kit::IToolBarControlHandler
{
public:
    std::vector<Kit::CToolBarButton*> m_aAttached;
    void AttachButton(Kit::CToolBarButton* pButton) override { m_aAttached.push_back(pButton); }
    void OnControlMessage(UINT, WPARAM, LPARAM) override {}
    void OnControlNotify(UINT) override {}
};

class KitToolBar : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_frame.Create(nullptr, 0, RECT{0, 0, 700, 400}, WS_OVERLAPPEDWINDOW | WS_VISIBLE));
    }
    void TearDown() override
    {
        m_bar.DestroyWindow();
        m_frame.DestroyWindow();
        CApp::PumpMessages();
    }
    CRecordingFrame m_frame;
    Kit::CToolBar m_bar;
};

TEST_F(KitToolBar, DocksInTheFrameAndSendsItsCommandsThere)
{
    ASSERT_TRUE(m_bar.CreateEx(&m_frame, Kit::TBSTYLE_FLAT,
                               WS_CHILD | WS_VISIBLE | Kit::CBRS_TOP | Kit::CBRS_TOOLTIPS));
    QToolBar* pBar = m_bar.GetToolBarWidget();
    EXPECT_EQ(m_frame.GetMainWindow()->toolBarArea(pBar), Qt::TopToolBarArea);
    EXPECT_EQ(m_bar.GetDlgCtrlID(), Kit::AFX_IDW_TOOLBAR);

    EXPECT_EQ(m_bar.InsertButton(Kit::CToolBarButton(401, -1, L"&Open")), 0);
    EXPECT_EQ(m_bar.InsertButton(Kit::CToolBarButton(400, -1, L"&New"), 0), 0); // before the first
    EXPECT_EQ(m_bar.InsertSeparator(), 2);
    ASSERT_EQ(m_bar.GetCount(), 3);
    EXPECT_EQ(m_bar.CommandToIndex(401), 1);
    EXPECT_TRUE(m_bar.GetButton(2)->IsSeparator());
    // The widgets follow the buttons' order.
    ASSERT_EQ(pBar->actions().size(), 3);
    EXPECT_EQ(pBar->widgetForAction(pBar->actions()[0]), m_bar.GetButton(0)->GetButtonWidget());
    auto* pOpen = qobject_cast<QToolButton*>(m_bar.GetButton(1)->GetButtonWidget());
    ASSERT_NE(pOpen, nullptr);
    EXPECT_EQ(pOpen->toolTip(), QStringLiteral("Open"));

    // A click is posted to the frame as its command.
    pOpen->click();
    EXPECT_TRUE(m_frame.m_aCommands.empty());
    CApp::PumpMessages();
    EXPECT_EQ(m_frame.m_aCommands, (std::vector<UINT>{401}));

    EXPECT_TRUE(m_bar.RemoveButton(0));
    EXPECT_EQ(m_bar.CommandToIndex(400), -1);
    EXPECT_EQ(pBar->actions().size(), 2);
}

TEST_F(KitToolBar, ButtonsShowTheStateTheFrameReports)
{
    ASSERT_TRUE(m_bar.CreateEx(&m_frame, Kit::TBSTYLE_FLAT, WS_CHILD | WS_VISIBLE | Kit::CBRS_TOP | Kit::CBRS_TOOLTIPS));
    m_bar.InsertButton(Kit::CToolBarButton(410, -1, L"Save"));
    m_bar.InsertButton(Kit::CToolBarButton(411, -1, L"Wrap"));
    m_bar.InsertButton(Kit::CToolBarButton(412, -1, L"Other"));
    m_frame.m_enabled[410] = false;
    m_frame.m_checked[411] = 1;
    m_bar.UpdateButtons();
    EXPECT_TRUE(m_bar.GetButtonStyle(0) & Kit::TBBS_DISABLED);
    EXPECT_FALSE(m_bar.GetButton(0)->GetButtonWidget()->isEnabled());
    EXPECT_TRUE(m_bar.GetButtonStyle(1) & Kit::TBBS_CHECKED);
    EXPECT_EQ(m_bar.GetButtonStyle(2), Kit::TBBS_BUTTON); // nobody answered: left as it was

    m_frame.m_enabled[410] = true;
    CApp::PumpMessages(100); // a loop that waits for events runs the idle pass, which asks again
    EXPECT_FALSE(m_bar.GetButtonStyle(0) & Kit::TBBS_DISABLED);

    // A name the command gives shows as the tool tip; the button keeps its own text, by which
    // it is found.
    auto tip = [&](int i) { return qobject_cast<QToolButton*>(m_bar.GetButton(i)->GetButtonWidget())->toolTip(); };
    m_frame.m_named[411] = L"Wrap &Words";
    m_bar.UpdateButtons();
    EXPECT_EQ(tip(1), QStringLiteral("Wrap Words"));
    EXPECT_EQ(m_bar.GetButton(1)->GetText(), L"Wrap");
    EXPECT_EQ(tip(0), QStringLiteral("Save"));
    m_frame.m_named[411] = L"Wrap";
    m_bar.UpdateButtons();
    EXPECT_EQ(tip(1), QStringLiteral("Wrap"));
}

// A rectangle left of and above the bar takes a button off it, a plain button and a control
// alike, and the button stays off through later updates of its state and text until it is
// placed on the bar again.
TEST_F(KitToolBar, AButtonPlacedOffTheBarStaysOffUntilPlacedOnIt)
{
    ASSERT_TRUE(m_bar.CreateEx(&m_frame));
    m_bar.InsertButton(Kit::CToolBarButton(420, -1, L"Plain"));
    m_bar.InsertButton(Kit::CToolBarComboBoxButton(421));
    m_bar.InsertButton(Kit::CToolBarEditBoxButton(422));
    m_frame.m_enabled[420] = true;
    m_frame.m_enabled[421] = true;
    m_frame.m_enabled[422] = true;
    auto* pCombo = dynamic_cast<Kit::CToolBarComboBoxButton*>(m_bar.GetButton(1));
    ASSERT_NE(pCombo, nullptr);
    auto shown = [&](int i)
    {
        CApp::PumpMessages();
        return m_bar.GetButton(i)->GetButtonWidget()->isVisible();
    };
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_TRUE(shown(i)) << i;
        ASSERT_TRUE(m_bar.SetButtonRect(i, RECT{-1, -1, -1, -1}));
        EXPECT_FALSE(shown(i)) << i;
        m_frame.m_enabled[420 + UINT(i)] = false;
        m_bar.UpdateButtons();
        m_frame.m_enabled[420 + UINT(i)] = true;
        m_bar.UpdateButtons();
        pCombo->SetContents(L"http://example.test/");
        pCombo->SetNoToolTip(i % 2 == 0);
        EXPECT_FALSE(shown(i)) << i;
        ASSERT_TRUE(m_bar.SetButtonRect(i, RECT{2, 2, 60, 20}));
        EXPECT_TRUE(shown(i)) << i;
    }
}

// Buttons placed by hand at the bar's right edge, as a frame's toolbar places its right-aligned
// buttons from the bar's width: they stay on the bar, not in its overflow list, however often
// the places are given again, and a button taken off the bar leaves no space behind.
TEST_F(KitToolBar, ButtonsPlacedAtTheRightEdgeStayOnTheBar)
{
    ASSERT_TRUE(m_bar.CreateEx(&m_frame, Kit::TBSTYLE_FLAT, WS_CHILD | WS_VISIBLE | Kit::CBRS_BOTTOM));
    QToolBar* pBar = m_bar.GetToolBarWidget();
    for (UINT nID = 430; nID < 435; ++nID)
        m_bar.InsertButton(Kit::CToolBarButton(nID, -1, L"B"));
    CApp::PumpMessages();
    auto* pExtension = pBar->findChild<QToolButton*>(QStringLiteral("qt_toolbar_ext_button"));
    ASSERT_NE(pExtension, nullptr);
    // Three at the left, two at the right with 2 pixels to spare, 18 wide: as the frame's bar
    // does it, which leaves the layout's own margin no room.
    auto place = [&]
    {
        const int cx = m_bar.GetClientRect().right;
        for (int i = 0; i < 3; ++i)
            m_bar.SetButtonRect(i, RECT{2 + 22 * i, 2, 20 + 22 * i, 18});
        m_bar.SetButtonRect(3, RECT{cx - 42, 2, cx - 24, 18});
        m_bar.SetButtonRect(4, RECT{cx - 20, 2, cx - 2, 18});
        CApp::PumpMessages();
    };
    auto onBar = [&](int i)
    {
        QWidget* pWidget = m_bar.GetButton(i)->GetButtonWidget();
        return pWidget->isVisible() && pWidget->geometry().right() < pBar->width();
    };
    std::vector<int> aLefts;
    for (int nRound = 0; nRound < 6; ++nRound)
    {
        place();
        for (int i = 0; i < 5; ++i)
            EXPECT_TRUE(onBar(i)) << "round " << nRound << " button " << i;
        EXPECT_FALSE(pExtension->isVisible()) << "round " << nRound;
        const int xLast = m_bar.GetButton(4)->GetButtonWidget()->geometry().left();
        if (!aLefts.empty())
        {
            EXPECT_EQ(xLast, aLefts.back()) << "the same places give the same layout";
        }
        aLefts.push_back(xLast);
        EXPECT_GT(xLast, pBar->width() - 40) << "at the right edge";
    }
    // The bar grows and shrinks: the right-hand buttons follow its edge.
    QWidget* pMain = m_frame.GetMainWindow();
    for (int cxFrame : {900, 520, 700})
    {
        pMain->resize(cxFrame, pMain->height());
        CApp::PumpMessages();
        place();
        EXPECT_TRUE(onBar(3) && onBar(4)) << cxFrame;
        EXPECT_FALSE(pExtension->isVisible()) << cxFrame;
        EXPECT_GT(m_bar.GetButton(4)->GetButtonWidget()->geometry().left(), pBar->width() - 40) << cxFrame;
    }
    // Off the bar, a right-hand button takes the space before it with it: the bar needs no more
    // than its buttons.
    m_bar.SetButtonRect(3, RECT{-1, -1, -1, -1});
    m_bar.SetButtonRect(4, RECT{-1, -1, -1, -1});
    CApp::PumpMessages();
    EXPECT_FALSE(m_bar.GetButton(3)->GetButtonWidget()->isVisible());
    EXPECT_LT(pBar->layout()->sizeHint().width(), 200);
    pMain->resize(180, pMain->height());
    CApp::PumpMessages();
    EXPECT_FALSE(pExtension->isVisible()) << "the three at the left fit";
}

// Widgets that leave the window they were in: a widget taken out of a window makes the
// toolkit walk every widget the window holds, which with a toolbar in every document frame
// made opening and closing thousands of documents cost the square of their number.
class CLeaveWatch : public QObject
{
public:
    explicit CLeaveWatch(QWidget* pWindow) : m_pWindow(pWindow) { qApp->installEventFilter(this); }
    ~CLeaveWatch() override { qApp->removeEventFilter(this); }
    std::vector<QString> m_aLeft; // class names

    bool eventFilter(QObject* pObject, QEvent* pEvent) override
    {
        auto* pWidget = qobject_cast<QWidget*>(pObject);
        if (!pWidget)
            return false;
        if (pEvent->type() == QEvent::ParentAboutToChange)
            m_bWasInside = Inside(pWidget);
        else if (pEvent->type() == QEvent::ParentChange && std::exchange(m_bWasInside, false) && !Inside(pWidget))
            m_aLeft.push_back(QString::fromLatin1(pWidget->metaObject()->className()));
        return false;
    }
    // Through the windows of its own a widget may have inside the window (a box's pop-up).
    bool Inside(const QWidget* pWidget) const
    {
        for (; pWidget; pWidget = pWidget->parentWidget())
            if (pWidget == m_pWindow)
                return true;
        return false;
    }

private:
    QWidget* m_pWindow;
    bool m_bWasInside = false;
};

// Every kind of button is made inside the bar, with the controls of the boxes, and never
// leaves the window: not when placed, not when the bar goes. A button removed takes its
// widget with it at once.
TEST_F(KitToolBar, ButtonsAreMadeInsideTheBarAndNeverLeaveTheWindow)
{
    CLeaveWatch watch(m_frame.GetMainWindow());
    ASSERT_TRUE(m_bar.CreateEx(&m_frame, Kit::TBSTYLE_FLAT, WS_CHILD | WS_VISIBLE | Kit::CBRS_TOP));
    QToolBar* pBar = m_bar.GetToolBarWidget();
    m_bar.InsertButton(Kit::CToolBarButton(450, -1, L"Back"));
    m_bar.InsertSeparator();
    m_bar.InsertButton(Kit::CToolBarComboBoxButton(451, -1, CBS_DROPDOWN, 200));
    m_bar.InsertButton(Kit::CToolBarEditBoxButton(452, -1, ES_AUTOHSCROLL, 90));
    m_bar.InsertButton(Kit::CToolBarLabel(453, L"Address"));
    Kit::CToolBarMenuButton menu(454, -1, L"Run");
    menu.InsertEntry({455, -1, L"Run &script"});
    m_bar.InsertButton(menu);
    auto* pCombo = dynamic_cast<Kit::CToolBarComboBoxButton*>(m_bar.GetButton(2));
    ASSERT_NE(pCombo, nullptr);
    pCombo->SetContents(L"http://example.test/");
    CApp::PumpMessages();

    ASSERT_EQ(pBar->actions().size(), 6);
    for (int i = 0; i < m_bar.GetCount(); ++i)
    {
        QWidget* pWidget = m_bar.GetButton(i)->GetButtonWidget();
        ASSERT_NE(pWidget, nullptr) << i;
        EXPECT_EQ(pWidget->parentWidget(), pBar) << i;
        EXPECT_EQ(pBar->widgetForAction(pBar->actions()[i]), pWidget) << i;
        EXPECT_TRUE(pWidget->isVisible()) << i;
    }
    EXPECT_EQ(pCombo->GetContents(), L"http://example.test/");
    EXPECT_TRUE(watch.m_aLeft.empty()) << watch.m_aLeft.front().toStdString();

    const QPointer<QWidget> pBox = m_bar.GetButton(3)->GetButtonWidget();
    ASSERT_TRUE(m_bar.RemoveButton(3));
    EXPECT_TRUE(pBox.isNull());
    EXPECT_EQ(pBar->actions().size(), 5);

    const QPointer<QWidget> pComboBox = pCombo->GetButtonWidget();
    m_bar.DestroyWindow();
    CApp::PumpMessages();
    EXPECT_TRUE(pComboBox.isNull());
    EXPECT_EQ(m_bar.GetCount(), 5); // the buttons stay, without their widgets
    EXPECT_TRUE(watch.m_aLeft.empty()) << watch.m_aLeft.front().toStdString();
}

TEST_F(KitToolBar, CopiesTakeTheHandlerOverAndLetItGo)
{
    ASSERT_TRUE(m_bar.CreateEx(&m_frame));
    CRecordingHandler handler;
    {
        Kit::CToolBarEditBoxButton edit(420, -1, ES_AUTOHSCROLL, 0);
        edit.SetHandler(&handler);
        ASSERT_EQ(handler.m_aAttached.size(), 1u);
        EXPECT_EQ(m_bar.InsertButton(edit), 0);
        EXPECT_EQ(edit.GetHandler(), nullptr); // the original no longer reports
    }
    ASSERT_EQ(handler.m_aAttached.size(), 2u);
    EXPECT_EQ(handler.m_aAttached[1], m_bar.GetButton(0));
    EXPECT_EQ(m_bar.GetButton(0)->GetHandler(), &handler);
    // A zero width gives the standard width.
    EXPECT_EQ(m_bar.GetButton(0)->GetButtonWidget()->width(), 150);

    m_bar.RemoveAllButtons();
    ASSERT_EQ(handler.m_aAttached.size(), 3u);
    EXPECT_EQ(handler.m_aAttached[2], nullptr);
}

TEST_F(KitToolBar, DropDownEntriesSendTheirOwnCommands)
{
    ASSERT_TRUE(m_bar.CreateEx(&m_frame));
    Kit::CToolBarMenuButton menu(0, -1, L"Run");
    menu.InsertEntry({430, -1, L"Run &script"});
    menu.InsertEntry({});
    menu.InsertEntry({431, -1, L"Run in &browser"}, 0);
    m_bar.InsertButton(menu);
    auto* pMenuButton = dynamic_cast<Kit::CToolBarMenuButton*>(m_bar.GetButton(0));
    ASSERT_NE(pMenuButton, nullptr);
    ASSERT_EQ(pMenuButton->GetEntries().size(), 3u); // the copy keeps the entries
    m_frame.m_enabled[431] = false;

    QMenu* pMenu = pMenuButton->GetMenu();
    ASSERT_NE(pMenu, nullptr);
    Q_EMIT pMenu->aboutToShow();
    const QList<QAction*> actions = pMenu->actions();
    ASSERT_EQ(actions.size(), 3);
    EXPECT_EQ(actions[0]->text(), QStringLiteral("Run in &browser"));
    EXPECT_FALSE(actions[0]->isEnabled());
    EXPECT_TRUE(actions[2]->isSeparator());
    actions[1]->trigger();
    CApp::PumpMessages();
    EXPECT_EQ(m_frame.m_aCommands, (std::vector<UINT>{430}));
}

TEST_F(KitToolBar, ResourcesGiveButtonsAndSharedImages)
{
    Kit::SToolBarResource res;
    res.aIDs = {440, 0, 441};
    QImage strip(32, 15, QImage::Format_RGB32);
    strip.fill(QColor(192, 192, 192));
    for (int y = 2; y < 12; ++y)
        for (int x = 2; x < 12; ++x)
        {
            strip.setPixel(x, y, qRgb(0, 0, 200));
            strip.setPixel(16 + x, y, qRgb(200, 0, 0));
        }
    res.bmImages.CreateFromImage(strip);
    Kit::RegisterToolBarResource(9001, std::move(res), L"KitTest");
    ASSERT_TRUE(m_bar.CreateEx(&m_frame));
    EXPECT_FALSE(m_bar.LoadToolBar(9002));
    ASSERT_TRUE(m_bar.LoadToolBar(9001, 0, false, L"KitTest"));
    ASSERT_EQ(m_bar.GetCount(), 3);
    const int nImage = Kit::CToolBarImages::Get().GetCommandImage(441);
    EXPECT_EQ(m_bar.GetButton(2)->GetImage(), nImage);
    // The shared images are 16 x 16; the mask colour is transparent, the rest kept.
    const QImage image = Kit::CToolBarImages::Get().GetImage(nImage);
    ASSERT_EQ(image.size(), QSize(16, 16));
    EXPECT_EQ(image.pixelColor(5, 5), QColor(200, 0, 0));
    EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);
    // A colour a button asks for becomes transparent too.
    EXPECT_EQ(qAlpha(Kit::CToolBarImages::Get().GetImage(nImage, RGB(200, 0, 0)).pixel(5, 5)), 0);
}

// A bar that keeps its images to itself (a document window's mode bar, made again for each
// window) shares the pixels its resource's strip was cut into once; a list that changes one of
// them changes only its own, and a resource registered again is cut again.
TEST_F(KitToolBar, BarsKeepingTheirImagesShareTheCutsOfTheirResource)
{
    const auto registerStrip = [](QRgb first)
    {
        Kit::SToolBarResource res;
        res.cxImage = 20;
        res.cyImage = 16;
        res.aIDs = {450, 451};
        QImage strip(40, 16, QImage::Format_RGB32);
        strip.fill(QColor(192, 192, 192));
        for (int y = 3; y < 13; ++y)
            for (int x = 3; x < 17; ++x)
            {
                strip.setPixel(x, y, first);
                strip.setPixel(20 + x, y, qRgb(0, 150, 0));
            }
        res.bmImages.CreateFromImage(strip);
        Kit::RegisterToolBarResource(9003, std::move(res), L"KitTest");
    };
    registerStrip(qRgb(0, 0, 200));
    Kit::CToolBar second;
    ASSERT_TRUE(m_bar.CreateEx(&m_frame));
    ASSERT_TRUE(second.CreateEx(&m_frame));
    ASSERT_TRUE(m_bar.LoadToolBar(9003, 0, true, L"KitTest"));
    ASSERT_TRUE(second.LoadToolBar(9003, 0, true, L"KitTest"));
    const Win::CImageList& mine = m_bar.GetLockedImages();
    const Win::CImageList& theirs = second.GetLockedImages();
    ASSERT_EQ(mine.GetImageCount(), 2);
    ASSERT_EQ(theirs.GetImageCount(), 2);
    for (int i = 0; i < 2; ++i)
    {
        const QImage a = mine.GetImage(i);
        EXPECT_EQ(a.size(), QSize(20, 16));
        EXPECT_EQ(a.constBits(), theirs.GetImage(i).constBits()) << "image " << i << " is a copy of its own";
    }
    EXPECT_EQ(mine.GetImage(0).pixelColor(5, 5), QColor(0, 0, 200));
    EXPECT_EQ(mine.GetImage(1).pixelColor(5, 5), QColor(0, 150, 0));
    EXPECT_EQ(qAlpha(mine.GetImage(1).pixel(0, 0)), 0);

    // One list's picture replaced: the other still shows the resource's.
    QImage red(20, 16, QImage::Format_RGB32);
    red.fill(QColor(220, 0, 0));
    CBitmap replacement;
    ASSERT_TRUE(replacement.CreateFromImage(red));
    ASSERT_TRUE(const_cast<Win::CImageList&>(theirs).Replace(0, &replacement, nullptr));
    EXPECT_EQ(theirs.GetImage(0).pixelColor(5, 5), QColor(220, 0, 0));
    EXPECT_EQ(mine.GetImage(0).pixelColor(5, 5), QColor(0, 0, 200));

    // A list of another size takes none of them.
    Win::CImageList small;
    ASSERT_TRUE(small.Create(16, 16, ILC_COLOR32 | ILC_MASK, 0, 4));
    EXPECT_EQ(small.Add(mine), -1);
    EXPECT_EQ(small.GetImageCount(), 0);

    // The resource registered again with another strip: a bar loaded now shows the new one.
    registerStrip(qRgb(200, 200, 0));
    ASSERT_TRUE(second.LoadToolBar(9003, 0, true, L"KitTest"));
    EXPECT_EQ(second.GetLockedImages().GetImage(0).pixelColor(5, 5), QColor(200, 200, 0));
    EXPECT_EQ(mine.GetImage(0).pixelColor(5, 5), QColor(0, 0, 200));
    second.DestroyWindow();
}

} // namespace

// In the kit's style a compact bar has no room between or around its items and narrow
// separators, and its buttons a little more than their pictures; an ordinary bar, and every
// other metric of either, are the common style's.
TEST_F(KitToolBar, ACompactBarsMetricsAreItsOwnAndEveryOtherOneTheCommonStyles)
{
    Kit::UseKitStyle();
    ASSERT_TRUE(m_bar.CreateEx(&m_frame));
    Kit::CToolBar compact;
    ASSERT_TRUE(compact.CreateEx(&m_frame));
    compact.SetCompact(true);
    ASSERT_TRUE(compact.IsCompact());
    ASSERT_FALSE(m_bar.IsCompact());
    const std::unique_ptr<QStyle> pFusion(QStyleFactory::create(QStringLiteral("Fusion")));
    ASSERT_NE(pFusion, nullptr);
    QStyle* pStyle = QApplication::style();
    const struct
    {
        QStyle::PixelMetric eMetric;
        int nCompact; // -1: the common style's
    } aCases[] = {
        {QStyle::PM_ToolBarItemSpacing, 0}, {QStyle::PM_ToolBarItemMargin, 0},
        {QStyle::PM_ToolBarFrameWidth, 0},  {QStyle::PM_ToolBarSeparatorExtent, 5},
        {QStyle::PM_ToolBarHandleExtent, -1}, {QStyle::PM_ButtonMargin, -1},
        {QStyle::PM_ToolBarIconSize, -1},    {QStyle::PM_DefaultFrameWidth, -1},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(testing::Message() << "metric " << c.eMetric);
        const int nCommon = pFusion->pixelMetric(c.eMetric, nullptr, nullptr);
        EXPECT_EQ(pStyle->pixelMetric(c.eMetric, nullptr, compact.GetToolBarWidget()),
                  c.nCompact < 0 ? nCommon : c.nCompact);
        EXPECT_EQ(pStyle->pixelMetric(c.eMetric, nullptr, m_bar.GetToolBarWidget()), nCommon);
        EXPECT_EQ(pStyle->pixelMetric(c.eMetric, nullptr, nullptr), nCommon);
    }
    // (The bars own their buttons.)
    auto* pInCompact = new QToolButton(compact.GetToolBarWidget());
    auto* pInOrdinary = new QToolButton(m_bar.GetToolBarWidget());
    QStyleOptionToolButton option;
    const QSize picture(16, 16);
    EXPECT_EQ(pStyle->sizeFromContents(QStyle::CT_ToolButton, &option, picture, pInCompact), QSize(19, 20));
    EXPECT_EQ(pStyle->sizeFromContents(QStyle::CT_ToolButton, &option, picture, pInOrdinary),
              pFusion->sizeFromContents(QStyle::CT_ToolButton, &option, picture, pInOrdinary));
    compact.DestroyWindow();
}
