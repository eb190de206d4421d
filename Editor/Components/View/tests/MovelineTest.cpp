// Move Line Up and Move Line Down on a real edit view of the running editor, and the host
// commands behind Ctrl+Shift+Up and Ctrl+Shift+Down.

#include "Editor/Components/View/tests/ViewTestWnd.h"

#include "Editor/Components/tests/EditorTestFakes.h"

#include "Editor/Components/View/Commands/MoveLine.h"
#include "Interface/Editor/IReadOnlyManager.h"
#include "Interface/Editor/IUndoRedo.h"
#include "Interface/SDK/ICodeColapsingManager.h"
#include "Interface/SDK/ICommandsStorage.h"
#include "Interface/SDK/IHotKeyManager.h"
#include "Interface/SDK/IMainFrame.h"
#include "Quillmere/App/QuillmereApp.h"

#include <gtest/gtest.h>

namespace QM::Editor::Test
{
namespace
{

using QM::Base::CTextPoint;

// Folding as the view sees it: one collapsed block, nothing else.
class COneCollapsedBlock : public QM::SDK::ICodeColapsingManager
{
public:
    explicit COneCollapsedBlock(int nStartLine) : m_nStartLine(nStartLine) {}
    std::wstring GetPlaceholderText(const CTextIterator&) override { return L"..."; }
    std::vector<QM::SDK::SFoldRange> GetCollapsedRanges() override
    {
        return {QM::SDK::SFoldRange{0, m_nStartLine, 1, m_nStartLine + 2}};
    }
    void SetRangesToRestore(std::vector<QM::SDK::SFoldRange>) override {}

private:
    int m_nStartLine;
};

TEST(MoveLine, MovesTheCaretLineAsOneUndoStep)
{
    struct SCase
    {
        const char* szName;
        const wchar_t* szText;
        CTextPoint selBegin, selEnd;
        bool bDown;
        const wchar_t* szExpected;
        CTextPoint caret;
    };
    const SCase aCases[] = {
        {"down from the middle", L"l1\nl2\nline3\nl4\nl5", {4, 2}, {4, 2}, true, L"l1\nl2\nl4\nline3\nl5", {4, 3}},
        {"up from the middle", L"l1\nl2\nline3\nl4\nl5", {4, 2}, {4, 2}, false, L"l1\nline3\nl2\nl4\nl5", {4, 1}},
        {"down onto the last line", L"a\nbb\ncc", {1, 1}, {1, 1}, true, L"a\ncc\nbb", {1, 2}},
        {"up onto the first line", L"aa\nbbb", {3, 1}, {3, 1}, false, L"bbb\naa", {3, 0}},
        {"down past an empty line", L"x\n\ny", {1, 0}, {1, 0}, true, L"\nx\ny", {1, 1}},
        {"down with an empty last line", L"x\n", {0, 0}, {0, 0}, true, L"\nx", {0, 1}},
        // A selection collapses to its caret end; only the caret's line moves.
        {"up with a selection", L"a\nb\nc\nd", {0, 1}, {1, 2}, false, L"a\nc\nb\nd", {1, 1}},
        // A longer caret column than the new neighbour's length still lands on the moved line.
        {"long line up", L"a\nlonger", {6, 1}, {6, 1}, false, L"longer\na", {6, 0}},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.szName);
        SEditView view(c.szText);
        view.Select(c.selBegin.x, c.selBegin.y, c.selEnd.x, c.selEnd.y);
        EXPECT_TRUE(MoveLine(view.pView, c.bDown));
        EXPECT_EQ(view.Text(), c.szExpected);
        const SViewRange sel = view.Selection()->GetSel();
        EXPECT_EQ(sel.begin.GetPos(), c.caret);
        EXPECT_EQ(sel.end.GetPos(), c.caret);
        EXPECT_EQ(view.Command(L"&Undo"), 1);
        EXPECT_EQ(view.Text(), c.szText);
        EXPECT_FALSE(view.pView->GetUndoRedo()->CanUndo()) << "more than one undo step";
    }
}

TEST(MoveLine, NothingMovesAtTheEdgesOnAFoldOrInReadOnlyText)
{
    struct SCase
    {
        const char* szName;
        CTextPoint caret;
        bool bDown;
        int nFoldLine; // -1: no fold
        bool bReadOnly;
    };
    const SCase aCases[] = {
        {"up on the first line", {1, 0}, false, -1, false},
        {"down on the last line", {1, 3}, true, -1, false},
        {"on the first line of a collapsed block", {0, 1}, true, 1, false},
        {"up on the first line of a collapsed block", {0, 1}, false, 1, false},
        {"in read-only text", {1, 1}, true, -1, true},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.szName);
        const std::wstring sText = L"ab\ncd\nef\ngh";
        COneCollapsedBlock folds(c.nFoldLine);
        SEditView view(sText, Win::RECT{0, 0, 400, 200}, false, c.nFoldLine >= 0 ? &folds : nullptr);
        if (c.bReadOnly)
            view.pView->GetReadOnlyManager()->AddRange(SDocRange(view.DocAt(0, 1), view.DocAt(2, 1)));
        view.Select(c.caret.x, c.caret.y, c.caret.x, c.caret.y);
        EXPECT_FALSE(MoveLine(view.pView, c.bDown));
        EXPECT_EQ(view.Text(), sText);
        EXPECT_EQ(view.Selection()->GetSel().end.GetPos(), c.caret);
        EXPECT_FALSE(view.pView->GetUndoRedo()->CanUndo());
    }
    // A fold elsewhere does not stop the move.
    CTextPoint caret{0, 0};
    COneCollapsedBlock folds(2);
    SEditView view(L"ab\ncd\nef\ngh", Win::RECT{0, 0, 400, 200}, false, &folds);
    view.Select(caret.x, caret.y, caret.x, caret.y);
    EXPECT_TRUE(MoveLine(view.pView, true));
    EXPECT_EQ(view.Text(), L"cd\nab\nef\ngh");
}

// Registered with the frame while it builds its menus, under the names user hot keys are
// stored by; the active edit view is the one that changes.
TEST(MoveLine, HostCommandsOnCtrlShiftUpAndDown)
{
    QM::SDK::IMainFrame* pFrame = Host().GetMainFrame();
    ASSERT_NE(pFrame, nullptr);
    struct SCase
    {
        const wchar_t* szCaption;
        const wchar_t* szName;
        int nKey;
    };
    for (const SCase& c : {SCase{L"Move Line Up", L"CMoveLineUpCmd", 38},
                           SCase{L"Move Line Down", L"CMoveLineDownCmd", 40}})
    {
        QM::SDK::ICommand* pCmd = pFrame->GetCommandsStorage()->FindCommand(c.szCaption);
        ASSERT_NE(pCmd, nullptr);
        EXPECT_EQ(pCmd->GetCommandName(), c.szName);
        EXPECT_EQ(pCmd->GetCategory(), L"Edit");
        EXPECT_EQ(pFrame->GetHotKeyManager()->FindCommand(c.nKey, QM::SDK::kHotKeyCtrl | QM::SDK::kHotKeyShift),
                  pCmd);
        // No document is open: the command finds no edit view and does nothing.
        EXPECT_NO_THROW(pCmd->Execute(0));
    }
}

} // namespace
} // namespace QM::Editor::Test
