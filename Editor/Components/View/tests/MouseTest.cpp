// The mouse of a real edit view of the running editor: presses, moves,
// releases, double clicks and key changes as the host window delivers them,
// for each selection kind, drag and drop, links and auto-scroll.

#include "Editor/Components/View/tests/ViewTestWnd.h"

#include "Editor/Components/View/Mouse/MouseController.h"
#include "Interface/Editor/ILinkManager.h"
#include "Interface/Editor/IReadOnlyManager.h"
#include "Interface/Editor/IUndoRedo.h"
#include "Interface/Editor/IViewScreen.h"
#include "Win/Gui/Messages.h"
#include "Win/Gui/Wnd.h"
#include "Win/Shell.h"

#include <QTest>

#include <gtest/gtest.h>

#include <chrono>

namespace QM::Editor::Test
{
namespace
{

using QM::Base::CTextPoint;

constexpr int kShift = 1, kCtrl = 2, kAlt = 4;

// The mouse over one view, in text positions.
struct SMouse
{
    explicit SMouse(SEditView& v) : view(v) {}

    // The client point of the boundary before column x of view line y.
    Win::POINT At(int x, int y)
    {
        CViewTextIterator it = view.ViewAt(0, y);
        const int h = view.Cell().cy;
        int px = 0;
        if (x <= it.GetCurLineLength())
        {
            it.SetPos(x, y);
            px = (*it).rc.left;
        }
        else
        {
            it.SetPos(it.GetCurLineLength(), y);
            px = (*it).rc.left + (x - it.GetCurLineLength()) * view.Cell().cx;
        }
        return view.Visible()->TextToClient(px, y * h + h / 2);
    }
    // A point inside the cell of column x, left of its centre.
    Win::POINT In(int x, int y)
    {
        Win::POINT pt = At(x, y);
        pt.x += view.Cell().cx / 2 - 1;
        return pt;
    }
    void Down(Win::POINT pt, int nMods = 0) { view.wnd.sigLButtonDown(pt.x, pt.y, nMods); }
    void Move(Win::POINT pt, int nMods = 0) { view.wnd.sigMouseMove(pt.x, pt.y, nMods); }
    void Up(Win::POINT pt, int nMods = 0) { view.wnd.sigLButtonUp(pt.x, pt.y, nMods); }
    void DblClk(Win::POINT pt) { view.wnd.sigLButtonDblClk(pt.x, pt.y, 0); }
    void Click(Win::POINT pt, int nMods = 0)
    {
        Down(pt, nMods);
        Up(pt, nMods);
    }
    void Drag(Win::POINT from, Win::POINT to, int nMods = 0, int nUpMods = -1)
    {
        Down(from, nMods);
        Move(to, nMods);
        Up(to, nUpMods < 0 ? nMods : nUpMods);
    }

    SEditView& view;
};

void ExpectSel(SEditView& view, CTextPoint begin, CTextPoint end, bool bBlock = false)
{
    const SViewRange sel = view.Selection()->GetSel();
    EXPECT_EQ(sel.begin.GetPos(), begin);
    EXPECT_EQ(sel.end.GetPos(), end);
    EXPECT_EQ(sel.m_bBlock, bBlock);
}

TEST(Mouse, PlainShiftAndAltSelection)
{
    SEditView view(L"alpha beta\ngamma delta\nepsilon");
    SMouse mouse(view);

    // A click places the caret; a drag selects from the press.
    mouse.Click(mouse.At(3, 0));
    ExpectSel(view, {3, 0}, {3, 0});
    mouse.Drag(mouse.At(2, 0), mouse.At(4, 1));
    ExpectSel(view, {2, 0}, {4, 1});
    // Shift extends from the unchanged start.
    mouse.Click(mouse.At(1, 2), kShift);
    ExpectSel(view, {2, 0}, {1, 2});

    // Alt: a press alone does not start a block, the first move does, and
    // columns past the line end are allowed.
    mouse.Click(mouse.At(1, 0), kAlt);
    ExpectSel(view, {1, 0}, {1, 0});
    mouse.Drag(mouse.At(1, 0), mouse.At(9, 2), kAlt);
    ExpectSel(view, {1, 0}, {9, 2}, true);
    // Shift+click keeps the block; a plain click leaves it. (A click inside
    // the block would be the start of a drag.)
    mouse.Click(mouse.At(0, 2), kShift);
    ExpectSel(view, {1, 0}, {0, 2}, true);
    mouse.Click(mouse.At(2, 1));
    ExpectSel(view, {2, 1}, {2, 1});
}

TEST(Mouse, CtrlSelectsRunsAndDragsRunByRun)
{
    SEditView view(L"one two-three four\nfive six");
    SMouse mouse(view);
    for (int nMods : {kCtrl, kCtrl | kAlt})
    {
        SCOPED_TRACE(nMods);
        // A click inside "two" selects it; "-" is a run of its own.
        view.Select(0, 1, 0, 1);
        mouse.Click(mouse.At(5, 0), nMods);
        ExpectSel(view, {4, 0}, {7, 0});
        view.Select(0, 1, 0, 1);
        mouse.Click(mouse.In(7, 0), nMods);
        ExpectSel(view, {7, 0}, {8, 0});
        // On a boundary, the character on the pointer's side.
        view.Select(0, 1, 0, 1);
        mouse.Click(mouse.At(7, 0), nMods);
        ExpectSel(view, {4, 0}, {7, 0});
        // Dragging forward ends at the end of the word under the pointer...
        view.Select(0, 1, 0, 1);
        mouse.Drag(mouse.At(5, 0), mouse.At(10, 0), nMods);
        ExpectSel(view, {4, 0}, {13, 0});
        // ...and backwards it is reversed and ends at the start of that word.
        view.Select(0, 1, 0, 1);
        mouse.Drag(mouse.At(15, 0), mouse.At(1, 0), nMods);
        ExpectSel(view, {18, 0}, {0, 0});
        EXPECT_EQ(view.Text(), L"one two-three four\nfive six");
    }
}

TEST(Mouse, DoubleClickSelectsWordsAndDragExtendsByWords)
{
    SEditView view(L"echo $name;  $other = 1;");
    SMouse mouse(view);
    // Not PHP here (no parser document): the "$" is a delimiter.
    mouse.DblClk(mouse.At(7, 0));
    mouse.Up(mouse.At(7, 0));
    ExpectSel(view, {6, 0}, {10, 0});
    // In PHP the "$" belongs to the word.
    const SViewRange php = MouseWordAt(view.pView, mouse.At(7, 0), true);
    EXPECT_EQ(php.begin.GetPos(), CTextPoint(5, 0));
    EXPECT_EQ(php.end.GetPos(), CTextPoint(10, 0));
    // On a blank: nothing selected, the caret there.
    mouse.DblClk(mouse.At(12, 0));
    mouse.Up(mouse.At(12, 0));
    ExpectSel(view, {12, 0}, {12, 0});
    // Double click and drag: whole words either way.
    mouse.DblClk(mouse.At(7, 0));
    mouse.Move(mouse.At(16, 0));
    mouse.Up(mouse.At(16, 0));
    ExpectSel(view, {6, 0}, {19, 0});
    mouse.DblClk(mouse.At(16, 0));
    mouse.Move(mouse.At(2, 0));
    mouse.Up(mouse.At(2, 0));
    ExpectSel(view, {19, 0}, {0, 0});
}

TEST(Mouse, DragAndDropMovesOrCopiesInOneUndoStep)
{
    SEditView view(L"abc def ghi\nxyz");
    SMouse mouse(view);
    IUndoRedo* pUndo = view.pView->GetUndoRedo();

    // Forward in the same line; one undo brings text and selection back.
    view.Select(0, 0, 4, 0);
    mouse.Drag(mouse.At(1, 0), mouse.At(11, 0));
    EXPECT_EQ(view.Text(), L"def ghiabc \nxyz");
    ExpectSel(view, {7, 0}, {11, 0});
    view.Command(L"&Undo");
    EXPECT_EQ(view.Text(), L"abc def ghi\nxyz");
    ExpectSel(view, {0, 0}, {4, 0});
    EXPECT_FALSE(pUndo->CanUndo());

    // Backwards across lines.
    view.Select(1, 1, 3, 1);
    mouse.Drag(mouse.At(2, 1), mouse.At(4, 0));
    EXPECT_EQ(view.Text(), L"abc yzdef ghi\nx");
    ExpectSel(view, {4, 0}, {6, 0});
    view.Command(L"&Undo");
    EXPECT_EQ(view.Text(), L"abc def ghi\nxyz");

    // Ctrl at the release copies.
    view.Select(4, 0, 7, 0);
    mouse.Drag(mouse.At(5, 0), mouse.At(0, 1), 0, kCtrl);
    EXPECT_EQ(view.Text(), L"abc def ghi\ndefxyz");
    view.Command(L"&Undo");

    // Dropped inside the selection: nothing changes.
    view.Select(4, 0, 7, 0);
    mouse.Drag(mouse.At(5, 0), mouse.At(6, 0));
    EXPECT_EQ(view.Text(), L"abc def ghi\nxyz");
    ExpectSel(view, {4, 0}, {7, 0});
    // A click inside without moving: a caret at the click.
    mouse.Click(mouse.At(6, 0));
    ExpectSel(view, {6, 0}, {6, 0});
    EXPECT_FALSE(pUndo->CanUndo());
}

TEST(Mouse, DragAndDropRespectsReadOnlyText)
{
    SEditView view(L"abc def ghi\nxyz");
    SMouse mouse(view);
    view.pView->GetReadOnlyManager()->AddRange(SViewRange(view.ViewAt(8, 0), view.ViewAt(11, 0), false));
    // Not into read-only text...
    view.Select(0, 0, 3, 0);
    mouse.Drag(mouse.At(1, 0), mouse.At(9, 0));
    // ...nor out of it, by moving; copying it elsewhere is fine.
    view.Select(8, 0, 11, 0);
    mouse.Drag(mouse.At(9, 0), mouse.At(1, 1));
    EXPECT_EQ(view.Text(), L"abc def ghi\nxyz");
    EXPECT_FALSE(view.pView->GetUndoRedo()->CanUndo());
    mouse.Drag(mouse.At(9, 0), mouse.At(1, 1), 0, kCtrl);
    EXPECT_EQ(view.Text(), L"abc def ghi\nxghiyz");
}

TEST(Mouse, CtrlSwitchesTheDragCursorAtOnce)
{
    SEditView view(L"abc def");
    SMouse mouse(view);
    const auto current = []
    {
        const Win::HCURSOR h = Win::SetCursor(nullptr);
        Win::SetCursor(h);
        return h;
    };
    view.Select(0, 0, 3, 0);
    mouse.Down(mouse.At(1, 0));
    mouse.Move(mouse.At(5, 0));
    EXPECT_EQ(current(), Win::LoadStandardCursor(Win::EStdCursor::DragMove));
    view.Key(Win::VK_CONTROL, kCtrl);
    EXPECT_EQ(current(), Win::LoadStandardCursor(Win::EStdCursor::DragCopy));
    view.wnd.sigKeyUp(QM::Base::VK{Win::VK_CONTROL, 0});
    EXPECT_EQ(current(), Win::LoadStandardCursor(Win::EStdCursor::DragMove));
    // The drop mark follows the pointer.
    EXPECT_TRUE(view.wnd.m_bCaret);
    EXPECT_EQ(view.wnd.m_rcCaret.right - view.wnd.m_rcCaret.left, 2);
    mouse.Up(mouse.At(5, 0));
    EXPECT_EQ(current(), Win::LoadStandardCursor(Win::EStdCursor::IBeam));
}

TEST(Mouse, ContextMenuPlacesTheCaretOnlyWithoutASelection)
{
    SEditView view(L"abc def\nxyz");
    SMouse mouse(view);
    view.Select(1, 0, 1, 0);
    Win::POINT pt = view.wnd.ClientToScreen(mouse.At(5, 0));
    // A right click: the window tells the mouse's menu first.
    auto rightClick = [&] {
        view.wnd.sigContextMenuAtMouse(pt.x, pt.y);
        view.wnd.sigContextMenu(pt.x, pt.y);
    };
    rightClick();
    ExpectSel(view, {5, 0}, {5, 0});
    view.Select(0, 0, 3, 0);
    rightClick();
    ExpectSel(view, {0, 0}, {3, 0});
    // The keyboard's menu comes at the lower right corner of the caret's cell, on the next line:
    // the caret stays, and a later keyboard menu is not taken for a click.
    view.Select(2, 0, 2, 0);
    rightClick();
    ExpectSel(view, {5, 0}, {5, 0});
    view.Select(2, 0, 2, 0);
    pt = view.wnd.ClientToScreen(mouse.At(3, 1));
    view.wnd.sigContextMenu(pt.x, pt.y);
    ExpectSel(view, {2, 0}, {2, 0});
}

TEST(Mouse, LinkHoverAndClickOpenTheTarget)
{
    std::vector<std::wstring> aOpened;
    Win::ShellLauncher previous = Win::SetShellLauncher(
        [&](const std::wstring&, const std::wstring& sTarget)
        {
            aOpened.push_back(sTarget);
            return true;
        });
    SEditView view(L"one\ntwo\nthree");
    SMouse mouse(view);
    ILinkManager* pLinks = view.pView->GetLinkManager();
    QM::SDK::CFileLink target;
    target.m_sPath = L"http://example.org/";
    target.m_bExternal = 1;
    pLinks->AddLink(SLink(1, L"site", target));
    const Win::RECT rc = pLinks->GetLinkRect(1);
    const Win::POINT over{rc.left + 5, mouse.At(0, 1).y};

    view.Select(0, 0, 0, 0);
    mouse.Move(over);
    EXPECT_EQ(pLinks->GetActive(), 1);
    // The press is the link's: the caret stays.
    mouse.Click(over);
    ExpectSel(view, {0, 0}, {0, 0});
    EXPECT_EQ(aOpened, std::vector<std::wstring>{L"http://example.org/"});
    // Off the link (and on a line without one): inactive, clicks select again.
    mouse.Move(Win::POINT{rc.left - 20, over.y});
    EXPECT_EQ(pLinks->GetActive(), -1);
    mouse.Move(Win::POINT{rc.left + 5, mouse.At(0, 2).y});
    EXPECT_EQ(pLinks->GetActive(), -1);
    mouse.Click(mouse.At(2, 2));
    ExpectSel(view, {2, 2}, {2, 2});
    Win::SetShellLauncher(previous);
    EXPECT_EQ(aOpened.size(), 1u);
}

// Waits, pumping the event loop, until the offset stops at the text's end or
// the time is up.
int WaitForOffset(SEditView& view, int nTarget, int nMillis)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(nMillis);
    while (view.Visible()->GetOffset().y < nTarget && std::chrono::steady_clock::now() < until)
        QTest::qWait(5);
    return view.Visible()->GetOffset().y;
}

TEST(Mouse, AutoScrollKeepsGoingWhileTheButtonIsHeldOutside)
{
    std::wstring sText;
    for (int i = 0; i < 120; ++i)
        sText += L"line " + std::to_wstring(i) + L"\n";
    SEditView view(sText, Win::RECT{0, 0, 400, 200});
    SMouse mouse(view);
    const int h = view.Cell().cy;
    const Win::RECT area = view.pView->GetViewScreen()->GetTextScreen()->GetRect();
    const int nMax = view.Visible()->GetMaxOffset().y;
    ASSERT_GT(nMax, 10 * h);

    // Plain drag, the pointer held just below the text area: the timer
    // keeps scrolling to the end of the text without another move.
    mouse.Down(mouse.At(0, 0));
    mouse.Move(Win::POINT{area.left + 10, area.bottom + 2});
    const int nFirst = view.Visible()->GetOffset().y;
    EXPECT_GE(nFirst, h);
    EXPECT_LT(nFirst, nMax);
    EXPECT_EQ(WaitForOffset(view, nMax, 20000), nMax);
    mouse.Up(Win::POINT{area.left + 10, area.bottom + 2});
    EXPECT_EQ(view.Selection()->GetSel().end.GetPos().y, view.Buffer()->GetLinesCount() - 1);

    // After the release nothing scrolls any more.
    view.Visible()->SetOffset(0, 0);
    QTest::qWait(50);
    EXPECT_EQ(view.Visible()->GetOffset().y, 0);

    // Alt drag scrolls only while the mouse moves.
    view.Visible()->SetOffset(0, 0);
    view.Select(0, 0, 0, 0);
    mouse.Down(mouse.At(0, 0), kAlt);
    mouse.Move(Win::POINT{area.left + 10, area.bottom + 2}, kAlt);
    // (Once the caret below the area has come into view.)
    QTest::qWait(50);
    const int nAlt = view.Visible()->GetOffset().y;
    EXPECT_GE(nAlt, h);
    QTest::qWait(150);
    EXPECT_EQ(view.Visible()->GetOffset().y, nAlt);
    mouse.Move(Win::POINT{area.left + 10, area.bottom + 2}, kAlt);
    EXPECT_GT(view.Visible()->GetOffset().y, nAlt);
    mouse.Up(Win::POINT{area.left + 10, area.bottom + 2}, kAlt);
}

} // namespace
} // namespace QM::Editor::Test
