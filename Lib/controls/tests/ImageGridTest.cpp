// The pop-up window, the pop-up controller and the image grid in real offscreen windows: hover,
// keys through the pop-up, the two selection modes in pixels, and how chains of pop-ups close.
#include "Lib/controls/ImageGrid.h"
#include "Lib/controls/Button.h"
#include "Lib/controls/ControlService.h"
#include "Lib/controls/PopupWindow.h"
#include "Lib/controls/tests/ControlsTestHost.h"

#include "Interface/Base/Exception.h"
#include "Win/Gui/DC.h"
#include "Win/Gui/Image.h"

#include <QCursor>
#include <QImage>

#include <cstdlib>
#include <random>
#include <string>

using namespace Win;
using namespace ControlsTest;

namespace
{

constexpr COLORREF kItemColour = RGB(0, 200, 0);

class CTestItem : public Controls::IImageGridItem
{
public:
    explicit CTestItem(int* pClicks = nullptr, std::wstring sText = L"&copy;")
        : m_pClicks(pClicks), m_sText(std::move(sText))
    {
    }
    void Draw(CDC* pDC, const RECT& rc) override { pDC->FillSolidRect(rc, kItemColour); }
    void OnClick() override
    {
        if (m_pClicks)
            ++*m_pClicks;
    }
    std::wstring GetText() override { return m_sText; }
    bool HasToolTip() override { return true; }

private:
    int* m_pClicks;
    std::wstring m_sText;
};

// A pop-up holding a grid of eight 20 by 20 cells in four columns.
struct SGridInPopup
{
    SHostWindow host;
    SService service;
    Controls::IPopupWindow* pPopup = service.p->CreatePopupWindow();
    Controls::IImageGrid* pGrid = service.p->CreateImageGrid();
    Controls::CImageGrid* pGridWnd = dynamic_cast<Controls::CImageGrid*>(pGrid);
    int nClicks = 0;

    explicit SGridInPopup(int nMode)
    {
        EXPECT_TRUE(pPopup->Create(&host.wnd, RECT{10, 10, 120, 70}, true));
        EXPECT_TRUE(pGrid->Create(pPopup->GetWnd(), RECT{2, 2, 100, 52}, WS_CHILD | WS_VISIBLE));
        pGrid->SetDimensions(4, 2);
        pGrid->SetCellSize(20, 20);
        pGrid->SetSelectionMode(nMode);
        for (int i = 0; i < 8; ++i)
            pGrid->AddItem(new CTestItem(&nClicks), -1);
        pGrid->AttachToPopup(pPopup);
        EXPECT_TRUE(QTest::qWaitForWindowExposed(pGridWnd->GetWidget()));
    }
    ~SGridInPopup()
    {
        pGrid->Release();
        pPopup->Release();
    }
    // The middle of cell (column, row) in the grid's window.
    static QPoint Cell(int nColumn, int nRow) { return QPoint(3 + nColumn * 23 + 10, 3 + nRow * 23 + 10); }
};

} // namespace

TEST(ImageGridTest, TheMouseAndTheArrowKeysMoveTheHoveredCell)
{
    SGridInPopup f(1);
    QWidget* pGrid = f.pGridWnd->GetWidget();
    QWidget* pPopup = f.pPopup->GetWnd()->GetWidget();
    ASSERT_TRUE(WaitFor([&] { return CWnd::GetFocus() == f.pPopup->GetWnd(); }));
    struct SStep
    {
        const char* szWhat;
        int nColumn, nRow; // a mouse move, or -1 and a key
        Qt::Key key;
        int nHover;
    };
    const SStep aSteps[] = {
        {"the mouse on row 1, column 0", 0, 1, Qt::Key_unknown, 4},
        {"Up", -1, -1, Qt::Key_Up, 0},
        {"Up again leaves the grid", -1, -1, Qt::Key_Up, -1},
        {"the mouse on row 0, column 3", 3, 0, Qt::Key_unknown, 3},
        {"Right past the last cell of the row", -1, -1, Qt::Key_Right, 4},
        {"Down past the last row", -1, -1, Qt::Key_Down, -1},
        {"the mouse right of the last column", 5, 0, Qt::Key_unknown, -1},
        {"the mouse on row 1, column 2", 2, 1, Qt::Key_unknown, 6},
        {"Left", -1, -1, Qt::Key_Left, 5},
    };
    for (const SStep& step : aSteps)
    {
        if (step.nColumn >= 0)
            MoveTo(pGrid, SGridInPopup::Cell(step.nColumn, step.nRow));
        else
            QTest::keyClick(pPopup, step.key);
        EXPECT_EQ(f.pGridWnd->GetHoverIndex(), step.nHover) << step.szWhat;
    }
    // A press on a hovered cell clicks its item.
    MoveTo(pGrid, SGridInPopup::Cell(1, 0));
    QTest::mouseClick(pGrid, Qt::LeftButton, Qt::NoModifier, SGridInPopup::Cell(1, 0));
    EXPECT_EQ(f.nClicks, 1);
}

TEST(ImageGridTest, RandomMovesAndKeysHoverTheCellASimpleModelNames)
{
    SGridInPopup f(1);
    QWidget* pGrid = f.pGridWnd->GetWidget();
    QWidget* pPopup = f.pPopup->GetWnd()->GetWidget();
    ASSERT_TRUE(WaitFor([&] { return CWnd::GetFocus() == f.pPopup->GetWnd(); }));
    const unsigned nSeed = 6907;
    std::mt19937 random(nSeed);
    // The model: eight cells in four columns at a pitch of 23 pixels; none is -1.
    int nModel = -1;
    QPoint lastMouse(-1, -1);
    const Qt::Key aKeys[] = {Qt::Key_Left, Qt::Key_Right, Qt::Key_Up, Qt::Key_Down};
    const int aSteps[] = {-1, 1, -4, 4};
    for (int nStep = 0; nStep < 150; ++nStep)
    {
        std::string sWhat;
        if (random() % 2 == 0)
        {
            QPoint pt(int(random() % 98), int(random() % 50));
            if (pt == lastMouse)
                pt.rx() = (pt.x() + 1) % 98;
            lastMouse = pt;
            MoveTo(pGrid, pt);
            const int nColumn = pt.x() / 23, nRow = pt.y() / 23;
            nModel = nColumn < 4 ? nColumn + nRow * 4 : -1;
            sWhat = "mouse " + std::to_string(pt.x()) + "," + std::to_string(pt.y());
        }
        else
        {
            const int k = int(random() % 4);
            QTest::keyClick(pPopup, aKeys[k]);
            nModel += aSteps[k];
            sWhat = "key " + std::to_string(k);
        }
        if (nModel < 0 || nModel >= 8)
            nModel = -1;
        ASSERT_EQ(f.pGridWnd->GetHoverIndex(), nModel) << "seed " << nSeed << ", step " << nStep << ": " << sWhat;
    }
    // What is painted follows: the hovered cell has its frame, and no cell away from it has one
    // (neighbours share the gap between them, so their frames are not asked about).
    const QImage picture = pGrid->grab().toImage();
    for (int i = 0; i < 8; ++i)
    {
        const RECT rc = f.pGridWnd->GetCellRect(i);
        const int nMidX = (rc.left + rc.right) / 2, nMidY = (rc.top + rc.bottom) / 2;
        const QPoint aSides[] = {{rc.left - 2, nMidY}, {rc.right + 1, nMidY}, {nMidX, rc.top - 2}, {nMidX, rc.bottom + 1}};
        const bool bNeighbour =
            nModel >= 0 && i != nModel && std::abs(i % 4 - nModel % 4) <= 1 && std::abs(i / 4 - nModel / 4) <= 1;
        if (bNeighbour)
            continue;
        for (const QPoint& pt : aSides)
            EXPECT_EQ(QColor(picture.pixel(pt)), i == nModel ? QColor(Qt::black) : QColor(Qt::white))
                << "cell " << i << " at " << pt.x() << "," << pt.y();
    }
}

TEST(ImageGridTest, ModeTwoFillsEveryCellUpToTheHoveredRowAndColumnInBlue)
{
    SGridInPopup f(2);
    QWidget* pGrid = f.pGridWnd->GetWidget();
    MoveTo(pGrid, SGridInPopup::Cell(2, 1));
    ASSERT_EQ(f.pGridWnd->GetHoverIndex(), 6);
    CApp::PumpMessages(50);
    const QImage picture = pGrid->grab().toImage();
    int nBlue = 0;
    for (int i = 0; i < 8; ++i)
    {
        const int nColumn = i % 4, nRow = i / 4;
        const QColor colour(picture.pixel(SGridInPopup::Cell(nColumn, nRow)));
        const bool bFilled = nColumn <= 2 && nRow <= 1;
        EXPECT_EQ(colour, bFilled ? QColor(0, 0, 255) : QColor(0, 200, 0)) << i;
        nBlue += bFilled ? 1 : 0;
    }
    EXPECT_EQ(nBlue, 6);
    // The frame around the grid, and the white between the cells.
    EXPECT_EQ(QColor(picture.pixel(0, 0)), QColor(Qt::black));
    EXPECT_EQ(QColor(picture.pixel(2, 12)), QColor(Qt::white));

    // A picture for the eye: the pop-up with its grid beside a hot flat button.
    if (const char* szDir = std::getenv("QM_SCREENSHOT_DIR"))
    {
        Controls::IButton* pButton = f.service.p->CreateButton();
        pButton->Create(&f.host.wnd, L"Table", RECT{140, 20, 220, 46}, WS_CHILD | WS_VISIBLE, false);
        QWidget* pButtonWidget = dynamic_cast<CWnd*>(pButton)->GetWidget();
        MoveTo(pButtonWidget, QPoint(10, 10));
        WaitFor([&] { return dynamic_cast<Controls::CButton*>(pButton)->IsHot(); });
        CApp::PumpMessages(50);
        f.host.wnd.GetWidget()->grab().save(QString::fromLocal8Bit(szDir) +
                                            QStringLiteral("/sharedcontrols-grid-button.png"));
        pButton->Release();
    }
}

TEST(ImageGridTest, TheToolTipTextNamesTheEntityWithTheItemsTextEscaped)
{
    struct SCase
    {
        const wchar_t* szItem;
        const wchar_t* szHtml;
    };
    const SCase aCases[] = {
        {L"&copy;", L"<font>&amp;copy</font><font>;</font>"},
        {L"&a<b>;", L"<font>&amp;a&lt;b&gt;</font><font>;</font>"},
        {L"x", L"<font>&amp;</font><font>;</font>"},
    };
    for (const SCase& c : aCases)
        EXPECT_EQ(Controls::CImageGrid::ToolTipHtml(c.szItem), c.szHtml);
}

TEST(ImageGridTest, AddingAnItemThatIsGoneRaisesAnAccessViolation)
{
    SService service;
    Controls::IImageGrid* pGrid = service.p->CreateImageGrid();
    auto* pItem = new CTestItem;
    delete pItem;
    try
    {
        pGrid->AddItem(pItem, -1);
        ADD_FAILURE() << "no error";
    }
    catch (const QM::Base::CAccessViolation& e)
    {
        EXPECT_EQ(e.GetLine(), 66);
        EXPECT_EQ(e.GetFile(), "Controls\\ImageGrid");
    }
    // Inserting before an index puts the item there.
    auto* pGridWnd = dynamic_cast<Controls::CImageGrid*>(pGrid);
    pGrid->AddItem(new CTestItem, -1);
    pGrid->AddItem(new CTestItem, 0);
    EXPECT_EQ(pGridWnd->GetItemCount(), 2);
    pGrid->RemoveAll();
    EXPECT_EQ(pGridWnd->GetItemCount(), 0);
    pGrid->Release();
}

TEST(ImageGridTest, TheControllerOpensItsPopupOnceWhileItIsOpen)
{
    SHostWindow host;
    SService service;
    Controls::IPopupWindow* pPopup = service.p->CreatePopupWindow();
    Controls::IPopupWndController* pCtrl = service.p->CreatePopupWndController();
    ASSERT_TRUE(pCtrl->Create(&host.wnd, RECT{10, 10, 110, 32}, L"Colours", pPopup, &host.wnd,
                              RECT{10, 40, 150, 120}));
    auto* pCtrlWnd = dynamic_cast<Controls::CPopupWndCtrl*>(pCtrl);
    ASSERT_NE(pCtrlWnd, nullptr);
    EXPECT_EQ(pCtrlWnd->GetDlgCtrlID(), 50u);
    int nBefore = 0, nShown = 0, nActions = 0;
    pCtrl->sigBeforePopup.connect([&] { ++nBefore; });
    pCtrl->sigPopupShown.connect([&] { ++nShown; });
    pCtrl->sigAction.connect([&] { ++nActions; });
    QWidget* pWidget = pCtrlWnd->GetWidget();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(pWidget));

    MoveTo(pWidget, QPoint(20, 10));
    ASSERT_TRUE(WaitFor([&] { return nShown == 1; }));
    EXPECT_EQ(nBefore, 1);
    ASSERT_TRUE(pPopup->GetWnd()->IsWindow());
    RECT rcPopup = pPopup->GetWnd()->GetWindowRect();
    host.wnd.ScreenToClient(&rcPopup);
    EXPECT_EQ(rcPopup, (RECT{10, 40, 150, 120}));
    EXPECT_TRUE(WaitFor([&] { return CWnd::GetFocus() == pPopup->GetWnd(); }));
    EXPECT_TRUE(pCtrlWnd->IsHot());

    // Resting on it again while the pop-up is open opens nothing; presses do nothing either.
    MoveTo(pWidget, QPoint(30, 12));
    CApp::PumpMessages(100);
    QTest::mouseClick(pWidget, Qt::LeftButton, Qt::NoModifier, QPoint(30, 12));
    EXPECT_EQ(nShown, 1);
    EXPECT_EQ(nBefore, 1);
    EXPECT_EQ(nActions, 0);

    // The hot face: framed in black, light blue inside, the arrow black near the right edge.
    const QImage face = pWidget->grab().toImage();
    EXPECT_EQ(QColor(face.pixel(0, 0)), QColor(Qt::black));
    EXPECT_EQ(QColor(face.pixel(2, 2)), QColor(166, 202, 240));
    EXPECT_EQ(QColor(face.pixel(100 - 6, 11)), QColor(Qt::black));

    pCtrl->HidePopup();
    EXPECT_FALSE(pPopup->GetWnd()->IsWindowVisible());
    pCtrl->Release();
    pPopup->Release();
}

namespace
{

// A parent pop-up and a child pop-up that named it, both taking the focus, and a window
// outside them that can take it.
struct SPopupChain
{
    SHostWindow host;
    SService service;
    CWnd outside;
    Controls::IPopupWindow* pParent = service.p->CreatePopupWindow();
    Controls::IPopupWindow* pChild = service.p->CreatePopupWindow();
    int nParentClosed = 0, nChildClosed = 0;

    SPopupChain()
    {
        EXPECT_TRUE(outside.Create(&host.wnd, 0, RECT{300, 200, 380, 280}));
        pParent->sigClosed.connect([this](Controls::IPopupWindow*) { ++nParentClosed; });
        pChild->sigClosed.connect([this](Controls::IPopupWindow*) { ++nChildClosed; });
        EXPECT_TRUE(pParent->Create(&host.wnd, RECT{10, 10, 150, 100}, true));
        EXPECT_TRUE(WaitFor([this] { return CWnd::GetFocus() == pParent->GetWnd(); }));
        // The tab of a picker opens below it and names it as its parent once made.
        EXPECT_TRUE(pChild->Create(&host.wnd, RECT{10, 100, 150, 180}, true));
        pChild->SetParentPopup(pParent);
        EXPECT_TRUE(WaitFor([this] { return CWnd::GetFocus() == pChild->GetWnd(); }));
        CApp::PumpMessages(50);
    }
    ~SPopupChain()
    {
        pChild->Release();
        pParent->Release();
    }
};

} // namespace

TEST(ImageGridTest, APopupStaysOpenWhileTheFocusIsInItsChildAndBothCloseWhenItLeavesThem)
{
    SPopupChain f;
    EXPECT_TRUE(f.pParent->GetWnd()->IsWindow());
    EXPECT_EQ(f.nParentClosed, 0);
    // Back to the parent and into the child again: still inside the family.
    f.pParent->GetWnd()->SetFocus();
    f.pChild->GetWnd()->SetFocus();
    CApp::PumpMessages(50);
    EXPECT_EQ(f.nParentClosed, 0);
    EXPECT_EQ(f.nChildClosed, 0);

    f.outside.SetFocus();
    ASSERT_TRUE(WaitFor([&] { return !f.pParent->GetWnd()->IsWindow() && !f.pChild->GetWnd()->IsWindow(); }));
    EXPECT_EQ(f.nParentClosed, 1);
    EXPECT_EQ(f.nChildClosed, 1);
}

TEST(ImageGridTest, AChildPopupClosesWithItsParentEvenWhileItHasTheFocus)
{
    SPopupChain f;
    ASSERT_EQ(CWnd::GetFocus(), f.pChild->GetWnd());
    f.pParent->sigClosed(f.pParent);
    EXPECT_FALSE(f.pChild->GetWnd()->IsWindow());
    EXPECT_EQ(f.nChildClosed, 1);
    // A pop-up without a parent that took the focus closes when it loses it.
    Controls::IPopupWindow* pLone = f.service.p->CreatePopupWindow();
    int nLoneClosed = 0;
    pLone->sigClosed.connect([&](Controls::IPopupWindow*) { ++nLoneClosed; });
    ASSERT_TRUE(pLone->Create(&f.host.wnd, RECT{200, 10, 260, 60}, true));
    ASSERT_TRUE(WaitFor([&] { return CWnd::GetFocus() == pLone->GetWnd(); }));
    f.outside.SetFocus();
    EXPECT_TRUE(WaitFor([&] { return !pLone->GetWnd()->IsWindow(); }));
    EXPECT_EQ(nLoneClosed, 1);
    pLone->Release();
}
