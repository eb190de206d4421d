// Tab, Shift+Tab and Increase/Decrease Indent on a real edit view: one line,
// several lines and a block, each one undo step.

#include "Editor/Components/View/tests/ViewTestWnd.h"

#include "Interface/Editor/IReadOnlyManager.h"
#include "Interface/Editor/IUndoRedo.h"
#include "Interface/SDK/IASManager.h"
#include "Quillmere/App/QuillmereApp.h"
#include "Win/Gui/CmdUI.h"
#include "Win/Gui/Messages.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace QM::Editor::Test
{

CQuillmereApp& Host();

namespace
{

using QM::Base::CTextPoint;

constexpr int TAB = Win::VK_TAB;

struct SIndentCase
{
    const char* szName;
    const wchar_t* szText;
    CTextPoint selBegin, selEnd;
    bool bBlock;
    std::function<void(SEditView&)> fnDo;
    const wchar_t* szExpected;
    CTextPoint begin, end;
};

const auto key = [](int mods) { return [mods](SEditView& v) { EXPECT_TRUE(v.Key(TAB, mods)); }; };
const auto command = [](const wchar_t* sz) { return [sz](SEditView& v) { EXPECT_EQ(v.Command(sz), 1); }; };

void RunIndentCases(const std::vector<SIndentCase>& aCases)
{
    for (const SIndentCase& c : aCases)
    {
        SCOPED_TRACE(c.szName);
        SEditView view(c.szText);
        view.Select(c.selBegin.x, c.selBegin.y, c.selEnd.x, c.selEnd.y, c.bBlock);
        c.fnDo(view);
        EXPECT_EQ(view.Text(), c.szExpected);
        const SDocRange sel = view.Selection()->GetSel().GetDocRange();
        EXPECT_EQ(sel.begin.GetPos(), c.begin);
        EXPECT_EQ(sel.end.GetPos(), c.end);
        IUndoRedo* pStack = view.pView->GetUndoRedo();
        if (std::wstring(c.szText) == c.szExpected)
        {
            EXPECT_FALSE(pStack->CanUndo());
            continue;
        }
        EXPECT_EQ(view.Command(L"&Undo"), 1);
        EXPECT_EQ(view.Text(), c.szText);
        EXPECT_FALSE(pStack->CanUndo()) << "more than one undo step";
    }
}

TEST(Indent, TabsIndentAndUnindentLinesAndBlocks)
{
    RunIndentCases({
        {"Tab on three whole lines skips the empty one",
         L"a\n\nc\nd",
         {0, 0},
         {0, 3},
         false,
         key(0),
         L"\ta\n\n\tc\nd",
         {0, 0},
         {0, 3}},
        {"Tab from inside line 2 to column 0 of line 5",
         L"l1\nl2345\nl3\nl4\nl5",
         {4, 1},
         {0, 4},
         false,
         key(0),
         L"l1\n\tl2345\n\tl3\n\tl4\nl5",
         {5, 1},
         {0, 4}},
        {"Shift+Tab on four kinds of lines",
         L"\ta\n    b\n  c\nd\n",
         {0, 0},
         {0, 4},
         false,
         key(1),
         L"a\nb\nc\nd\n",
         {0, 0},
         {0, 4}},
        {"Shift+Tab takes four spaces and a tab at once",
         L"    \tx\ny",
         {0, 0},
         {1, 1},
         false,
         key(1),
         L"x\ny",
         {0, 0},
         {1, 1}},
        {"Shift+Tab after a tab mid-line deletes it",
         L"ab\tcd",
         {3, 0},
         {3, 0},
         false,
         key(1),
         L"abcd",
         {2, 0},
         {2, 0}},
        {"Shift+Tab elsewhere on one line does nothing",
         L"ab\tcd",
         {2, 0},
         {2, 0},
         false,
         key(1),
         L"ab\tcd",
         {2, 0},
         {2, 0}},
        {"Tab on a block indents each row at its left edge",
         L"abcd\nefgh\nijkl",
         {1, 0},
         {3, 2},
         true,
         key(0),
         L"a\tbcd\ne\tfgh\ni\tjkl",
         {2, 0},
         {4, 2}},
        {"Increase Indent on one line",
         L"x\nab",
         {1, 1},
         {1, 1},
         false,
         command(L"&Increase Indent"),
         L"x\n\tab",
         {2, 1},
         {2, 1}},
        {"Increase Indent on several lines",
         L"a\nb\nc",
         {0, 0},
         {1, 1},
         false,
         command(L"&Increase Indent"),
         L"\ta\n\tb\nc",
         {0, 0},
         {2, 1}},
        // The characters the caret stood between are gone: it goes to where they began, not
        // onto another character of the shortened line.
        {"Decrease Indent on one line puts a caret inside the removed spaces where they began",
         L"    ab",
         {1, 0},
         {1, 0},
         false,
         command(L"&Decrease Indent"),
         L"ab",
         {0, 0},
         {0, 0}},
        {"Decrease Indent on one line",
         L"\t\tab",
         {3, 0},
         {3, 0},
         false,
         command(L"&Decrease Indent"),
         L"\tab",
         {2, 0},
         {2, 0}},
        {"Decrease Indent on a block",
         L"a\tb\nc\td\ne\tf",
         {2, 0},
         {3, 2},
         true,
         command(L"&Decrease Indent"),
         L"ab\ncd\nef",
         {1, 0},
         {2, 2}},
        {"Decrease Indent with nothing to remove",
         L"a\nb",
         {0, 0},
         {1, 1},
         false,
         command(L"&Decrease Indent"),
         L"a\nb",
         {0, 0},
         {1, 1}},
    });
}

TEST(Indent, SpacesWhenTheSettingAsksAndOneUndoForTenLines)
{
    QM::SDK::IASManager* pPrefs = Host().GetASManager();
    pPrefs->GetVariable(L"editor_indentwithspaces")->SetInt(1);
    {
        SEditView view(L"a\nb\nc");
        view.Select(0, 0, 0, 2);
        EXPECT_TRUE(view.Key(TAB));
        EXPECT_EQ(view.Text(), L"    a\n    b\nc");
        EXPECT_TRUE(view.Key(TAB, 1));
        EXPECT_EQ(view.Text(), L"a\nb\nc");
    }
    pPrefs->GetVariable(L"editor_indentwithspaces")->ResetToDefault();

    std::wstring sText;
    for (int i = 0; i < 10; ++i)
        sText += L"line\n";
    SEditView view(sText);
    Win::CCmdUI item;
    view.pView->sigUpdateCommandUI(L"&Undo", &item);
    EXPECT_FALSE(item.m_bEnabled) << "Undo with an empty stack";
    view.Select(0, 0, 0, 10);
    EXPECT_TRUE(view.Key(TAB));
    EXPECT_EQ(view.Text().substr(0, 12), L"\tline\n\tline\n");
    view.Command(L"&Undo");
    EXPECT_EQ(view.Text(), sText);
    EXPECT_FALSE(view.pView->GetUndoRedo()->CanUndo());

    // Tab with no selection is not the view's: the host types it.
    view.Select(0, 0, 0, 0);
    EXPECT_FALSE(view.Key(TAB));
    // Read-only lines refuse.
    view.pView->GetReadOnlyManager()->AddRange(SDocRange(view.DocAt(0, 1), view.DocAt(2, 1)));
    view.Select(0, 0, 0, 3);
    EXPECT_TRUE(view.Key(TAB));
    EXPECT_EQ(view.Text(), sText);
}

} // namespace
} // namespace QM::Editor::Test
