// The image grid in a pop-up of the running host: its tool tips go through the main frame's
// tool-tip manager, and the pop-up hides them when it loses the focus.
#include "Quillmere/TextDocument/tests/DocHost.h"

#include "Interface/Controls/IControlService.h"
#include "Interface/SDK/IMainFrame.h"
#include "Kit/MDIFrameWnd.h"
#include "Quillmere/App/QuillmereApp.h"
#include "Quillmere/Components/ToolTip/QMToolTip.h"
#include "Quillmere/Components/ToolTip/ToolTip.h"
#include "Quillmere/Components/ToolTip/ToolTipManager.h"
#include "Win/Gui/DC.h"

#include <QCursor>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

using namespace DocTest;

namespace
{

class CEntityItem : public Controls::IImageGridItem
{
public:
    void Draw(Win::CDC* pDC, const Win::RECT& rc) override
    {
        pDC->FillSolidRect(rc, Win::RGB(200, 200, 200));
    }
    void OnClick() override {}
    std::wstring GetText() override { return L"&copy;"; }
    bool HasToolTip() override { return true; }
};

CToolTipManager& GridTipManager()
{
    auto* p = dynamic_cast<CToolTipManager*>(Host().GetMainFrame()->GetToolTipManager());
    EXPECT_NE(p, nullptr);
    return *p;
}

} // namespace

TEST(HostImageGridTest, HoveringACellShowsItsEntityNameAsAToolTipWhichThePopupHidesWhenItLosesTheFocus)
{
    Win::CWnd* pFrame = Host().GetMainFrame()->GetFrameWnd();
    pFrame->GetWidget()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(pFrame->GetWidget()));
    Controls::IControlService& s = *Host().GetControlService();
    Controls::IPopupWindow* pPopup = s.CreatePopupWindow();
    ASSERT_TRUE(pPopup->Create(pFrame, Win::RECT{40, 80, 200, 160}, true));
    Controls::IImageGrid* pGrid = s.CreateImageGrid();
    ASSERT_TRUE(pGrid->Create(pPopup->GetWnd(), Win::RECT{2, 2, 150, 70}, Win::WS_CHILD | Win::WS_VISIBLE));
    pGrid->SetCellSize(20, 20);
    pGrid->AddItem(new CEntityItem, -1);
    QWidget* pGridWidget = dynamic_cast<Win::CWnd*>(pGrid)->GetWidget();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(pGridWidget));
    ASSERT_TRUE(PumpUntil([&] { return Win::CWnd::GetFocus() == pPopup->GetWnd(); }, 5000));

    const QPoint inside(10, 10);
    QCursor::setPos(pGridWidget->mapToGlobal(inside));
    QTest::mouseMove(pGridWidget, inside);
    ASSERT_TRUE(PumpUntil([] { return GridTipManager().IsVisible(); }, 5000));
    CToolTip* pTip = GridTipManager().GetToolTipSet()->GetCurrentWindow();
    ASSERT_NE(pTip, nullptr);
    EXPECT_NE(pTip->GetHtml().find(L"<font>&amp;copy</font><font>;</font>"), std::wstring::npos);
    // 10 pixels above the mouse.
    const QPoint global = pGridWidget->mapToGlobal(inside);
    EXPECT_LE(pTip->GetWindowRect().top, global.y() - 10 + 24);

    // The focus leaves the pop-up: it closes, and the tip goes with it.
    pFrame->SetFocus();
    EXPECT_TRUE(PumpUntil([&] { return !pPopup->GetWnd()->IsWindow(); }, 5000));
    EXPECT_FALSE(GridTipManager().IsVisible());
    pGrid->Release();
    pPopup->Release();
}
