// The case commands and the selection commands on real edit views of the
// running editor, run by caption as the editor's menus run them.

#include "Editor/Components/View/tests/ViewTestWnd.h"

#include "Editor/Components/View/TextHelper.h"
#include "Interface/Editor/IReadOnlyManager.h"
#include "Interface/Editor/IUndoRedo.h"

#include <gtest/gtest.h>

namespace QM::Editor::Test
{
namespace
{

using QM::Base::CTextPoint;

struct SCaseCase
{
    const wchar_t* szCommand;
    const wchar_t* szText;
    const wchar_t* szExpected;
};

TEST(CaseCommands, ConvertTheSelectionInOneUndoStepAndKeepItSelected)
{
    const SCaseCase aCases[] = {
        {L"&Capitalize", L"hello wORLD foo_bar", L"Hello World Foo_bar"},
        {L"&Capitalize", L"(a)b", L"(A)B"},
        {L"&Capitalize", L"élan ÉCOLE\nnew line", L"Élan École\nNew Line"},
        {L"&Invert Case", L"aB1-c", L"Ab1-C"},
        {L"&Invert Case", L"Straße ÄÖü", L"sTRAßE äöÜ"},
        {L"&Upper Case", L"straße ändern $x", L"STRAßE ÄNDERN $X"},
        {L"&Upper Case", L"ǆ δ я", L"Ǆ Δ Я"},
        {L"&Lower Case", L"ÄÖÜ ÉCOLE Δ Я MiXeD", L"äöü école δ я mixed"},
    };
    for (const SCaseCase& c : aCases)
    {
        SCOPED_TRACE(std::wstring(c.szCommand) + L": " + c.szText);
        const std::wstring sText = std::wstring(L"<") + c.szText + L">";
        SEditView view(sText);
        // The selection runs backwards, from the end of the text to after "<".
        const int nLast = view.Buffer()->GetLinesCount() - 1;
        CViewTextIterator end = view.ViewAt(0, nLast);
        view.Select(end.GetCurLineLength() - 1, nLast, 1, 0);
        EXPECT_EQ(view.Command(c.szCommand), 1);
        EXPECT_EQ(view.Text(), std::wstring(L"<") + c.szExpected + L">");
        const SViewRange sel = view.Selection()->GetSel();
        EXPECT_EQ(TextHelper::GetText(view.pView, sel, L"\n"), c.szExpected);
        view.Command(L"&Undo");
        EXPECT_EQ(view.Text(), sText);
        EXPECT_FALSE(view.pView->GetUndoRedo()->CanUndo()) << "more than one undo step";
    }
}

TEST(CaseCommands, BlocksChangeRowByRow)
{
    SEditView view(L"abcd\nef\nijkl");
    view.Select(1, 0, 3, 2, true);
    view.Command(L"&Upper Case");
    EXPECT_EQ(view.Text(), L"aBCd\neF\niJKl");
    // The block stays selected where it was.
    const SViewRange sel = view.Selection()->GetSel();
    EXPECT_TRUE(sel.m_bBlock);
    EXPECT_EQ(sel.begin.GetPos(), CTextPoint(1, 0));
    EXPECT_EQ(sel.end.GetPos(), CTextPoint(3, 2));
    view.Command(L"&Undo");
    EXPECT_EQ(view.Text(), L"abcd\nef\nijkl");
    EXPECT_FALSE(view.pView->GetUndoRedo()->CanUndo());
}

TEST(CaseCommands, NothingSelectedOrReadOnlyLeavesNoUndoStep)
{
    SEditView view(L"abc def");
    view.Select(2, 0, 2, 0);
    for (const wchar_t* sz : {L"&Upper Case", L"&Lower Case", L"&Invert Case", L"&Capitalize"})
        view.Command(sz);
    EXPECT_EQ(view.Text(), L"abc def");
    EXPECT_FALSE(view.pView->GetUndoRedo()->CanUndo());

    view.pView->GetReadOnlyManager()->AddRange(SViewRange(view.ViewAt(4, 0), view.ViewAt(5, 0), false));
    view.Select(0, 0, 7, 0);
    view.Command(L"&Upper Case");
    EXPECT_EQ(view.Text(), L"abc def");
    EXPECT_FALSE(view.pView->GetUndoRedo()->CanUndo());
}

struct SSelectCase
{
    const char* szName;
    const wchar_t* szCommand;
    const wchar_t* szText;
    CTextPoint selBegin, selEnd;
    CTextPoint begin, end;
};

TEST(SelectCommands, WidenTheSelectionWithoutAnUndoStep)
{
    const SSelectCase aCases[] = {
        {"all", L"Select &All", L"ab\ncde\nf", {1, 1}, {1, 1}, {0, 0}, {1, 2}},
        {"all of an empty text", L"Select &All", L"", {0, 0}, {0, 0}, {0, 0}, {0, 0}},
        {"line", L"Select &Line", L"ab\ncde\nf", {1, 1}, {1, 1}, {0, 1}, {0, 2}},
        {"lines of a selection", L"Select &Line", L"ab\ncde\nf", {1, 0}, {2, 1}, {0, 0}, {0, 2}},
        {"last line", L"Select &Line", L"ab\ncde", {1, 1}, {1, 1}, {0, 1}, {3, 1}},
        {"word", L"Select &Word", L"$foo bar", {2, 0}, {2, 0}, {1, 0}, {4, 0}},
        {"blank after a word", L"Select &Word", L"foo bar", {3, 0}, {3, 0}, {3, 0}, {4, 0}},
        {"word at the text end", L"Select &Word", L"foo bar", {7, 0}, {7, 0}, {4, 0}, {7, 0}},
    };
    for (const SSelectCase& c : aCases)
    {
        SCOPED_TRACE(c.szName);
        SEditView view(c.szText);
        view.Select(c.selBegin.x, c.selBegin.y, c.selEnd.x, c.selEnd.y);
        EXPECT_EQ(view.Command(c.szCommand), 1);
        const SViewRange sel = view.Selection()->GetSel();
        EXPECT_EQ(sel.begin.GetPos(), c.begin);
        EXPECT_EQ(sel.end.GetPos(), c.end);
        EXPECT_EQ(view.Text(), c.szText);
        EXPECT_FALSE(view.pView->GetUndoRedo()->CanUndo());
    }
}

} // namespace
} // namespace QM::Editor::Test
