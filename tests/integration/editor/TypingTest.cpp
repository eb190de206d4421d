// Typing, overwriting, auto indent, Delete and Backspace, the named deletes
// and undo/redo on a real edit view, fed as the host window feeds keys.

#include "Editor/Components/View/tests/ViewTestWnd.h"

#include "Editor/Components/View/Commands/TextCommands.h"
#include "Editor/Components/tests/EditorTestFakes.h"
#include "Interface/Editor/IReadOnlyManager.h"
#include "Interface/Editor/IUndoRedo.h"
#include "Interface/SDK/IASManager.h"
#include "Interface/SDK/ICommandsStorage.h"
#include "Interface/SDK/IHotKeyManager.h"
#include "Interface/SDK/IMainFrame.h"
#include "Quillmere/App/QuillmereApp.h"
#include "Win/Gui/CmdUI.h"
#include "Win/Gui/Messages.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace QM::Editor::Test
{
namespace
{

using QM::Base::CTextPoint;

// One edit on a small text: the selection to start from, what the user does,
// the text and the caret afterwards.
struct SEditCase
{
    const char* szName;
    const wchar_t* szText;
    CTextPoint selBegin, selEnd;
    std::function<void(SEditView&)> fnDo;
    const wchar_t* szExpected;
    CTextPoint caret;
};

// Every case is also one undo step: Undo brings the text back, Redo the edit.
void RunEditCases(const std::vector<SEditCase>& aCases)
{
    for (const SEditCase& c : aCases)
    {
        SCOPED_TRACE(c.szName);
        SEditView view(c.szText);
        view.pView->GetSettings()->SetOverwriteMode(false);
        view.Select(c.selBegin.x, c.selBegin.y, c.selEnd.x, c.selEnd.y);
        c.fnDo(view);
        EXPECT_EQ(view.Text(), c.szExpected);
        const SViewRange sel = view.Selection()->GetSel();
        EXPECT_EQ(sel.end.GetPos(), c.caret);
        EXPECT_EQ(sel.begin.GetPos(), c.caret);
        IUndoRedo* pStack = view.pView->GetUndoRedo();
        if (std::wstring(c.szText) == c.szExpected)
        {
            EXPECT_FALSE(pStack->CanUndo()) << "an edit that changed nothing left an undo step";
            continue;
        }
        EXPECT_EQ(view.Command(L"&Undo"), 1);
        EXPECT_EQ(view.Text(), c.szText);
        EXPECT_FALSE(pStack->CanUndo()) << "the edit took more than one undo step";
        EXPECT_EQ(view.Command(L"&Redo"), 1);
        EXPECT_EQ(view.Text(), c.szExpected);
    }
}

const auto type = [](wchar_t ch) { return [ch](SEditView& v) { v.Type(std::wstring(1, ch)); }; };
const auto key = [](int vk) { return [vk](SEditView& v) { EXPECT_TRUE(v.Key(vk)); }; };
const auto command = [](const wchar_t* sz) { return [sz](SEditView& v) { EXPECT_EQ(v.Command(sz), 1); }; };
const auto overwrite = [](wchar_t ch)
{
    return [ch](SEditView& v)
    {
        EXPECT_TRUE(v.Key(Win::VK_INSERT));
        v.Type(std::wstring(1, ch));
        v.pView->GetSettings()->SetOverwriteMode(false);
    };
};

TEST(Typing, CharactersInsertOverwriteAndIndent)
{
    RunEditCases({
        {"a character", L"abc", {1, 0}, {1, 0}, type(L'X'), L"aXbc", {2, 0}},
        {"at the text end", L"abc", {3, 0}, {3, 0}, type(L'X'), L"abcX", {4, 0}},
        {"over a selection", L"abcd", {1, 0}, {3, 0}, type(L'X'), L"aXd", {2, 0}},
        {"over a selection across lines", L"ab\ncd", {1, 0}, {1, 1}, type(L'X'), L"aXd", {2, 0}},
        {"a carriage return is a line break", L"abc", {1, 0}, {1, 0}, type(L'\r'), L"a\nbc", {0, 1}},
        {"overwrite replaces one character", L"abc", {1, 0}, {1, 0}, overwrite(L'X'), L"aXc", {2, 0}},
        {"overwrite at a line end inserts", L"ab\ncd", {2, 0}, {2, 0}, overwrite(L'X'), L"abX\ncd", {3, 0}},
        {"overwrite at the text end inserts", L"ab", {2, 0}, {2, 0}, overwrite(L'X'), L"abX", {3, 0}},
        {"overwrite replaces a whole tab", L"a\tb", {1, 0}, {1, 0}, overwrite(L'X'), L"aXb", {2, 0}},
        {"a line break among leading blanks carries them",
         L"\t\t  x",
         {2, 0},
         {2, 0},
         type(L'\n'),
         L"\t\t\n\t\t  x",
         {2, 1}},
        {"a line break at a line end carries the line's blanks",
         L"\t x\ny",
         {3, 0},
         {3, 0},
         type(L'\n'),
         L"\t x\n\t \ny",
         {2, 1}},
        {"a line break at the text end carries them too", L"  x", {3, 0}, {3, 0}, type(L'\n'), L"  x\n  ", {2, 1}},
        {"a line break past a line end carries them", L"  x", {6, 0}, {6, 0}, type(L'\n'), L"  x   \n  ", {2, 1}},
        {"a line break at the end of a blank line", L"    ", {4, 0}, {4, 0}, type(L'\n'), L"    \n    ", {4, 1}},
        {"a line break at the end of an unindented line", L"x", {1, 0}, {1, 0}, type(L'\n'), L"x\n", {0, 1}},
        {"a line break before text carries nothing", L"  xy", {3, 0}, {3, 0}, type(L'\n'), L"  x\ny", {0, 1}},
    });
}

TEST(Typing, DeleteAndBackspace)
{
    const int BS = Win::VK_BACK, DEL = Win::VK_DELETE;
    RunEditCases({
        {"Delete a character", L"abc", {1, 0}, {1, 0}, key(DEL), L"ac", {1, 0}},
        {"Delete joins lines", L"ab\ncd", {2, 0}, {2, 0}, key(DEL), L"abcd", {2, 0}},
        {"Delete at the text end", L"ab", {2, 0}, {2, 0}, key(DEL), L"ab", {2, 0}},
        {"Delete a selection", L"abcd", {3, 0}, {1, 0}, key(DEL), L"ad", {1, 0}},
        {"Backspace a character", L"abc", {1, 0}, {1, 0}, key(BS), L"bc", {0, 0}},
        {"Backspace at the text start", L"abc", {0, 0}, {0, 0}, key(BS), L"abc", {0, 0}},
        {"Backspace joins lines", L"a\nb", {0, 1}, {0, 1}, key(BS), L"ab", {1, 0}},
        {"Backspace a selection", L"abcd", {1, 0}, {3, 0}, key(BS), L"ad", {1, 0}},
        {"Backspace unindents eight spaces to four", L"        x", {8, 0}, {8, 0}, key(BS), L"    x", {4, 0}},
        {"Backspace unindents six spaces to four", L"      x", {6, 0}, {6, 0}, key(BS), L"    x", {4, 0}},
        {"Backspace unindents a tab", L"\t\tx", {2, 0}, {2, 0}, key(BS), L"\tx", {1, 0}},
        {"Backspace in a mixed indent stops at the tab stop",
         L"\t  x",
         {3, 0},
         {3, 0},
         key(BS),
         L"\tx",
         {1, 0}},
        {"Backspace below a tab width is one character", L"  x", {2, 0}, {2, 0}, key(BS), L" x", {1, 0}},
        {"Backspace after text is one character", L"    ab", {6, 0}, {6, 0}, key(BS), L"    a", {5, 0}},
    });
}

TEST(Typing, NamedDeletes)
{
    RunEditCases({
        {"Delete Line", L"one\ntwo\nthree", {1, 1}, {1, 1}, command(L"Delete &Line"), L"one\nthree", {0, 1}},
        {"Delete Line on the last line",
         L"one\ntwo",
         {1, 1},
         {1, 1},
         command(L"Delete &Line"),
         L"one\n",
         {0, 1}},
        {"Delete To End Line",
         L"one\ntwo",
         {1, 0},
         {1, 0},
         command(L"Delete To &End Line"),
         L"o\ntwo",
         {1, 0}},
        {"Delete To End Line at a line end joins",
         L"one\ntwo",
         {3, 0},
         {3, 0},
         command(L"Delete To &End Line"),
         L"onetwo",
         {3, 0}},
        {"Delete To Start Line",
         L"one\ntwo",
         {2, 1},
         {2, 1},
         command(L"Delete To &Start Line"),
         L"one\no",
         {0, 1}},
        {"Delete To Start Line at column 0 joins",
         L"one\ntwo",
         {0, 1},
         {0, 1},
         command(L"Delete To &Start Line"),
         L"onetwo",
         {3, 0}},
        {"Delete Word", L"foo bar", {1, 0}, {1, 0}, command(L"Delete &Word"), L" bar", {0, 0}},
        {"Delete Word at the text end",
         L"foo bar",
         {7, 0},
         {7, 0},
         command(L"Delete &Word"),
         L"foo ",
         {4, 0}},
        {"Delete To Start Word",
         L"foo bar",
         {2, 0},
         {2, 0},
         command(L"Delete To Start Word"),
         L"o bar",
         {0, 0}},
        {"Delete To End Word", L"foo bar", {1, 0}, {1, 0}, command(L"Delete To End Word"), L"f bar", {1, 0}},
    });
}

TEST(Typing, ShiftBackspaceAsSingleBackspaceIsReadAtEachUse)
{
    QM::SDK::IPreferenceVariable* pOption = Host().GetASManager()->GetVariable(L"editor_macbackspace");
    ASSERT_NE(pOption, nullptr);
    pOption->SetInt(1);
    const auto toStart = command(L"Delete To &Start Line");
    RunEditCases({
        {"mid-line: one character", L"one\ntwo", {2, 1}, {2, 1}, toStart, L"one\nto", {1, 1}},
        {"at column 0: joins", L"one\ntwo", {0, 1}, {0, 1}, toStart, L"onetwo", {3, 0}},
        {"at the text start: nothing", L"one", {0, 0}, {0, 0}, toStart, L"one", {0, 0}},
        {"a selection is deleted as it is", L"one two", {1, 0}, {5, 0}, toStart, L"owo", {1, 0}},
    });
    // Switched back off, the same view deletes to the line start again.
    pOption->SetInt(0);
    SEditView view(L"one\ntwo");
    view.Select(2, 1, 2, 1);
    EXPECT_EQ(view.Command(L"Delete To &Start Line"), 1);
    EXPECT_EQ(view.Text(), L"one\no");
    pOption->ResetToDefault();
}

// Duplicate Line keeps the selection where it was; the copy follows it.
TEST(Typing, DuplicateLineCopiesTheLineOrTheSelection)
{
    struct SCase
    {
        const char* szName;
        const wchar_t* szText;
        CTextPoint selBegin, selEnd;
        const wchar_t* szExpected;
    };
    const SCase aCases[] = {
        {"the caret's line", L"one\ntwo\nthree", {1, 1}, {1, 1}, L"one\ntwo\ntwo\nthree"},
        {"the last line, without a line break", L"one\ntwo", {3, 1}, {3, 1}, L"one\ntwo\ntwo"},
        {"an empty line", L"a\n\nb", {0, 1}, {0, 1}, L"a\n\n\nb"},
        {"a selection", L"abcd", {1, 0}, {3, 0}, L"abcbcd"},
        {"a reversed selection across lines", L"ab\ncd", {1, 1}, {1, 0}, L"ab\ncb\ncd"},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.szName);
        SEditView view(c.szText);
        view.Select(c.selBegin.x, c.selBegin.y, c.selEnd.x, c.selEnd.y);
        DuplicateLine(view.pView);
        EXPECT_EQ(view.Text(), c.szExpected);
        EXPECT_EQ(view.Selection()->GetSel().begin.GetPos(), c.selBegin);
        EXPECT_EQ(view.Selection()->GetSel().end.GetPos(), c.selEnd);
        EXPECT_EQ(view.Command(L"&Undo"), 1);
        EXPECT_EQ(view.Text(), c.szText);
        EXPECT_FALSE(view.pView->GetUndoRedo()->CanUndo()) << "more than one undo step";
    }

    SEditView locked(L"keep\nfree");
    locked.pView->GetReadOnlyManager()->AddRange(SDocRange(locked.DocAt(0, 0), locked.DocAt(4, 0)));
    locked.Select(1, 0, 1, 0);
    DuplicateLine(locked.pView);
    EXPECT_EQ(locked.Text(), L"keep\nfree");
    EXPECT_FALSE(locked.pView->GetUndoRedo()->CanUndo());
}

// The host command behind Ctrl+D: registered with the frame while it builds
// its menus, under the name user hot keys are stored by.
TEST(Typing, DuplicateLineIsAHostCommandOnCtrlD)
{
    QM::SDK::IMainFrame* pFrame = Host().GetMainFrame();
    ASSERT_NE(pFrame, nullptr);
    QM::SDK::ICommand* pCmd = pFrame->GetCommandsStorage()->FindCommand(L"Duplicate Line");
    ASSERT_NE(pCmd, nullptr);
    EXPECT_EQ(pCmd->GetCommandName(), L"CDublicateLineCmd");
    EXPECT_EQ(pCmd->GetCategory(), L"Edit");
    EXPECT_EQ(pFrame->GetHotKeyManager()->FindCommand('D', QM::SDK::kHotKeyCtrl), pCmd);
    // No document is open: the command finds no edit view and does nothing.
    EXPECT_NO_THROW(pCmd->Execute(0));
}

TEST(Typing, UndoAndRedoStepThroughEachAction)
{
    SEditView view(L"x");
    view.pView->GetSettings()->SetOverwriteMode(false);
    view.Select(1, 0, 1, 0);
    view.Type(L"ab");
    EXPECT_TRUE(view.Key(Win::VK_BACK));
    view.Type(L"c");
    EXPECT_EQ(view.Text(), L"xac");
    const wchar_t* aSteps[] = {L"xa", L"xab", L"xa", L"x"};
    for (const wchar_t* sz : aSteps)
    {
        EXPECT_EQ(view.Command(L"&Undo"), 1);
        EXPECT_EQ(view.Text(), sz);
    }
    // Nothing left: Undo answers its caption and does nothing.
    EXPECT_EQ(view.Command(L"&Undo"), 1);
    EXPECT_EQ(view.Text(), L"x");
    EXPECT_EQ(view.Command(L"&Redo"), 1);
    EXPECT_EQ(view.Command(L"&Redo"), 1);
    EXPECT_EQ(view.Text(), L"xab");
    EXPECT_EQ(view.Selection()->GetSel().end.GetPos(), CTextPoint(3, 0));

    // The menu items follow the stack.
    Win::CCmdUI item;
    view.pView->sigUpdateCommandUI(L"&Redo", &item);
    EXPECT_TRUE(item.m_bEnabled);
    view.Command(L"&Redo");
    view.Command(L"&Redo");
    view.pView->sigUpdateCommandUI(L"&Redo", &item);
    EXPECT_FALSE(item.m_bEnabled);
}

TEST(Typing, ReadOnlyTextRefusesEveryEdit)
{
    SEditView view(L"keep this\nfree");
    view.pView->GetSettings()->SetOverwriteMode(false);
    view.pView->GetReadOnlyManager()->AddRange(SDocRange(view.DocAt(0, 0), view.DocAt(8, 0)));
    view.Select(2, 0, 2, 0);
    view.Type(L"X");
    EXPECT_TRUE(view.Key(Win::VK_DELETE)) << "the key is still the view's";
    EXPECT_TRUE(view.Key(Win::VK_BACK));
    view.Command(L"Delete &Line");
    EXPECT_EQ(view.Text(), L"keep this\nfree");
    EXPECT_FALSE(view.pView->GetUndoRedo()->CanUndo());
    view.Select(2, 1, 2, 1);
    view.Type(L"X");
    EXPECT_EQ(view.Text(), L"keep this\nfrXee");
}

TEST(Typing, WordWrapLinesTakeCharactersAtTheirEndAndTheWrapKeys)
{
    const std::wstring sLong = std::wstring(30, L'w') + L" " + std::wstring(30, L'v') + L" tail";
    SEditView view(sLong, Win::RECT{0, 0, 200, 200}, true);
    view.pView->GetSettings()->SetOverwriteMode(false);
    ASSERT_GT(view.Buffer()->GetLinesCount(), 1) << "the line does not wrap";
    const int nLast = view.Buffer()->GetLinesCount() - 1;
    view.Selection()->SetSel(SViewRange(view.Buffer()->End(), view.Buffer()->End(), false), true);
    view.Type(L"Z");
    EXPECT_EQ(view.Text(), sLong + L"Z");
    EXPECT_EQ(view.Selection()->GetSel().end.GetDocPos().GetPos(),
              CTextPoint(static_cast<int>(sLong.size()) + 1, 0));
    EXPECT_EQ(view.Selection()->GetSel().end.GetPos().y, nLast);

    // Under word wrap Delete and Backspace are the wrap variants, with the same
    // effect on plain text.
    EXPECT_TRUE(view.Key(Win::VK_BACK));
    EXPECT_EQ(view.Text(), sLong);
    view.Select(0, 0, 0, 0);
    EXPECT_TRUE(view.Key(Win::VK_DELETE));
    EXPECT_EQ(view.Text(), sLong.substr(1));
    view.pView->GetSettings()->SetWordWrap(false);
}

// Where a long line wraps, the end of one row and the start of the next are the same place in
// the text. Backspace at the start of a row and Delete at the end of one each take the character
// on the other side, as anywhere else in the line; one step from row to row passes none.
TEST(Typing, BackspaceAndDeleteWhereALineWrapsTakeTheCharacterAcrossTheWrap)
{
    const std::wstring sLong = std::wstring(30, L'w') + L" " + std::wstring(30, L'v') + L" tail";
    SEditView view(sLong, Win::RECT{0, 0, 200, 200}, true);
    view.pView->GetSettings()->SetOverwriteMode(false);
    const int nRows = view.Buffer()->GetLinesCount();
    ASSERT_GT(nRows, 2) << "the line does not wrap twice";
    for (int nRow = 1; nRow < nRows; ++nRow)
    {
        const CViewTextIterator rowStart = view.ViewAt(0, nRow);
        const int nAt = rowStart.GetDocPos().GetPos().x;
        ASSERT_GT(nAt, 0);
        std::wstring sWanted = sLong;
        sWanted.erase(std::size_t(nAt - 1), 1);
        view.Selection()->SetSel(SViewRange(rowStart, rowStart, false), true);
        EXPECT_TRUE(view.Key(Win::VK_BACK));
        EXPECT_EQ(view.Text(), sWanted) << "Backspace at the start of row " << nRow;
        EXPECT_EQ(view.Selection()->GetSel().end.GetDocPos().GetPos(), CTextPoint(nAt - 1, 0)) << nRow;
        if (view.Text() != sLong)
            view.Insert(nAt - 1, 0, sLong.substr(std::size_t(nAt - 1), 1));
        ASSERT_EQ(view.Text(), sLong);

        const CViewTextIterator rowEnd = view.ViewAt(view.ViewAt(0, nRow - 1).GetCurLineLength(), nRow - 1);
        const int nEnd = rowEnd.GetDocPos().GetPos().x;
        sWanted = sLong;
        sWanted.erase(std::size_t(nEnd), 1);
        view.Selection()->SetSel(SViewRange(rowEnd, rowEnd, false), true);
        EXPECT_TRUE(view.Key(Win::VK_DELETE));
        EXPECT_EQ(view.Text(), sWanted) << "Delete at the end of row " << nRow - 1;
        if (view.Text() != sLong)
            view.Insert(nEnd, 0, sLong.substr(std::size_t(nEnd), 1));
        ASSERT_EQ(view.Text(), sLong);
    }
    view.pView->GetSettings()->SetWordWrap(false);
}

} // namespace
} // namespace QM::Editor::Test
