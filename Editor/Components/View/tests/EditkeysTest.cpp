// The keyboard map of a real edit view: caret keys with and without a
// selection, block selections, word moves, smart Home and End, page and
// scroll keys, and how the commands share one key.

#include "Editor/Components/View/tests/ViewTestWnd.h"

#include "Interface/Editor/IUndoRedo.h"
#include "Win/Gui/Messages.h"

#include <gtest/gtest.h>

#include <vector>

namespace QM::Editor::Test
{
namespace
{

using QM::Base::CTextPoint;

constexpr int kShift = 1, kCtrl = 2, kAlt = 4;
constexpr int L_ = Win::VK_LEFT, R_ = Win::VK_RIGHT, U_ = Win::VK_UP, D_ = Win::VK_DOWN;
constexpr int HOME = Win::VK_HOME, END = Win::VK_END, PGUP = Win::VK_PRIOR, PGDN = Win::VK_NEXT;

struct SKey
{
    int vk;
    int mods = 0;
};

struct SMoveCase
{
    const char* szName;
    const wchar_t* szText;
    CTextPoint selBegin, selEnd;
    std::vector<SKey> keys;
    CTextPoint begin, end;
    bool bBlock = false;
};

void RunMoveCases(const std::vector<SMoveCase>& aCases)
{
    for (const SMoveCase& c : aCases)
    {
        SCOPED_TRACE(c.szName);
        SEditView view(c.szText);
        view.Select(c.selBegin.x, c.selBegin.y, c.selEnd.x, c.selEnd.y);
        // As a click or a horizontal move leaves it.
        view.Visible()->SetDesiredX(view.ViewAt(c.selEnd.x, c.selEnd.y));
        for (const SKey& k : c.keys)
            EXPECT_TRUE(view.Key(k.vk, k.mods)) << k.vk << "+" << k.mods;
        const SViewRange sel = view.Selection()->GetSel();
        EXPECT_EQ(sel.begin.GetPos(), c.begin);
        EXPECT_EQ(sel.end.GetPos(), c.end);
        EXPECT_EQ(sel.m_bBlock, c.bBlock);
        EXPECT_EQ(view.Text(), c.szText) << "a caret key changed the text";
    }
}

const wchar_t kText[] = L"foo bar\nfoo bazzz\n  indented\n\nend";

TEST(EditKeys, CaretMoversOnAnEmptySelection)
{
    RunMoveCases({
        {"Left at the very start", kText, {0, 0}, {0, 0}, {{L_}}, {0, 0}, {0, 0}},
        {"Right at the very end", kText, {3, 4}, {3, 4}, {{R_}}, {3, 4}, {3, 4}},
        {"Right crosses a line end", kText, {7, 0}, {7, 0}, {{R_}}, {0, 1}, {0, 1}},
        {"Left crosses a line start", kText, {0, 1}, {0, 1}, {{L_}}, {7, 0}, {7, 0}},
        {"Up on line 0 keeps the caret", kText, {2, 0}, {2, 0}, {{U_}}, {2, 0}, {2, 0}},
        {"Down on the last line keeps it", kText, {2, 4}, {2, 4}, {{D_}}, {2, 4}, {2, 4}},
        {"Down keeps the column", kText, {5, 0}, {5, 0}, {{D_}}, {5, 1}, {5, 1}},
        {"Up keeps the column", kText, {6, 1}, {6, 1}, {{U_}}, {6, 0}, {6, 0}},
        {"Down over an empty line keeps the x", L"abc\n\nabc", {2, 0}, {2, 0}, {{D_}, {D_}}, {2, 2}, {2, 2}},
        {"Home to the first non-blank", kText, {6, 2}, {6, 2}, {{HOME}}, {2, 2}, {2, 2}},
        {"Home twice to column 0", kText, {6, 2}, {6, 2}, {{HOME}, {HOME}}, {0, 2}, {0, 2}},
        {"Home three times back to the first non-blank",
         kText,
         {6, 2},
         {6, 2},
         {{HOME}, {HOME}, {HOME}},
         {2, 2},
         {2, 2}},
        {"End", kText, {1, 0}, {1, 0}, {{END}}, {7, 0}, {7, 0}},
        {"Ctrl+Home", kText, {3, 2}, {3, 2}, {{HOME, kCtrl}}, {0, 0}, {0, 0}},
        {"Ctrl+End", kText, {3, 1}, {3, 1}, {{END, kCtrl}}, {3, 4}, {3, 4}},
        {"Ctrl+Right from column 0 stops before bar", kText, {0, 0}, {0, 0}, {{R_, kCtrl}}, {4, 0}, {4, 0}},
        {"Ctrl+Right inside foo stops after foo", kText, {1, 0}, {1, 0}, {{R_, kCtrl}}, {3, 0}, {3, 0}},
        {"Ctrl+Right after foo stops before bar", kText, {3, 0}, {3, 0}, {{R_, kCtrl}}, {4, 0}, {4, 0}},
        {"Ctrl+Left from the end stops before bar", kText, {7, 0}, {7, 0}, {{L_, kCtrl}}, {4, 0}, {4, 0}},
        {"Ctrl+Left before bar stops before foo", kText, {4, 0}, {4, 0}, {{L_, kCtrl}}, {0, 0}, {0, 0}},
        {"Ctrl+Left at a line start goes into the line above",
         kText,
         {0, 1},
         {0, 1},
         {{L_, kCtrl}},
         {4, 0},
         {4, 0}},
        {"Page Down stops on the last line", L"abcd\nabcd\nabcd", {2, 0}, {2, 0}, {{PGDN}}, {2, 2}, {2, 2}},
        {"Page Up goes back to the first", L"abcd\nabcd\nabcd", {2, 2}, {2, 2}, {{PGUP}}, {2, 0}, {2, 0}},
        {"Ctrl+Page Up takes the first visible line", kText, {0, 2}, {0, 2}, {{PGUP, kCtrl}}, {0, 0}, {0, 0}},
    });
}

TEST(EditKeys, SelectionsGrowAndCollapse)
{
    RunMoveCases({
        {"Left puts the caret at the earlier end", kText, {1, 0}, {5, 0}, {{L_}}, {1, 0}, {1, 0}},
        {"Left on a reversed selection", kText, {5, 0}, {1, 0}, {{L_}}, {1, 0}, {1, 0}},
        {"Right puts it at the later end", kText, {5, 0}, {1, 0}, {{R_}}, {5, 0}, {5, 0}},
        {"Up goes above the earlier end", L"abcd\nabcd\nabcd", {3, 1}, {1, 2}, {{U_}}, {1, 0}, {1, 0}},
        {"Down goes below the later end", L"abcd\nabcd\nabcd", {1, 0}, {3, 1}, {{D_}}, {3, 2}, {3, 2}},
        {"Shift+Right extends", kText, {0, 0}, {0, 0}, {{R_, kShift}, {R_, kShift}}, {0, 0}, {2, 0}},
        {"Shift+Alt+Right keeps a stream selection",
         kText,
         {0, 0},
         {2, 0},
         {{R_, kShift | kAlt}},
         {0, 0},
         {3, 0}},
        {"Shift+Ctrl+Right selects to the word end",
         kText,
         {0, 0},
         {0, 0},
         {{R_, kShift | kCtrl}},
         {0, 0},
         {4, 0}},
        {"Shift+End", kText, {2, 1}, {2, 1}, {{END, kShift}}, {2, 1}, {9, 1}},
        {"Shift+Ctrl+Home", kText, {2, 1}, {2, 1}, {{HOME, kShift | kCtrl}}, {2, 1}, {0, 0}},
        {"Shift+Down", kText, {5, 0}, {5, 0}, {{D_, kShift}}, {5, 0}, {5, 1}},
        {"Shift+Alt+Down starts a block", kText, {1, 0}, {1, 0}, {{D_, kShift | kAlt}}, {1, 0}, {1, 1}, true},
        {"Shift+Down then grows the block",
         kText,
         {1, 0},
         {1, 0},
         {{D_, kShift | kAlt}, {R_, kShift}},
         {1, 0},
         {2, 1},
         true},
        {"Shift+Alt+Right past a short line's end",
         L"ab\nabcdefgh",
         {2, 0},
         {2, 0},
         {{R_, kShift | kAlt}, {R_, kShift | kAlt}, {R_, kShift | kAlt}},
         {2, 0},
         {5, 0},
         true},
        {"Shift+Alt+Left", kText, {3, 0}, {3, 0}, {{L_, kShift | kAlt}}, {3, 0}, {2, 0}, true},
    });
}

TEST(EditKeys, ABlockSelectionRefusesShiftAltOnAStreamAndShiftOnlyOnABlock)
{
    SEditView view(kText);
    // Shift+Alt on a stream selection goes to the stream command only.
    view.Select(0, 0, 2, 0);
    EXPECT_TRUE(view.Key(D_, kShift | kAlt));
    EXPECT_FALSE(view.Selection()->GetSel().m_bBlock);
    // Keys nobody answers reach the host.
    EXPECT_FALSE(view.Key(Win::VK_F5));
    EXPECT_FALSE(view.Key(Win::VK_TAB, kCtrl | kAlt));
}

// End on an empty line shows the caret under the text of the line above, in virtual space: the
// text, the undo history and the modified flag stay as they are until something is typed there.
TEST(EditKeys, SmartEndShowsTheIndentationWithoutChangingTheText)
{
    const int nTab = HostEditor().GetSettings()->GetTabSize();
    struct SCase
    {
        const char* szName;
        const wchar_t* szText;
        int nLine;
        int nColumn;           // where End puts the caret
        const wchar_t* szTyped; // the text after typing "x" there
        const wchar_t* szEnter; // the text after Enter there
    };
    const SCase aCases[] = {
        {"under a tab and two spaces", L"\t  code\n\nnext", 1, nTab + 2, L"\t  code\n\t  x\nnext",
         L"\t  code\n\n\t  \nnext"},
        {"under two tabs, at the end", L"\t\tcode\n", 1, 2 * nTab, L"\t\tcode\n\t\tx", L"\t\tcode\n\n\t\t"},
        {"an empty first line", L"\nx", 0, 0, L"x\nx", L"\n\nx"},
        {"under an unindented line", L"x\n\ny", 1, 0, L"x\nx\ny", L"x\n\n\ny"},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.szName);
        for (const bool bEnter : {false, true})
        {
            SEditView view(c.szText);
            IUndoRedo* pStack = view.pView->GetUndoRedo();
            const bool bCouldUndo = pStack->CanUndo();
            view.Select(0, c.nLine, 0, c.nLine);
            EXPECT_TRUE(view.Key(END));
            EXPECT_EQ(view.Text(), c.szText);
            EXPECT_EQ(view.Selection()->GetSel().end.GetPos(), CTextPoint(c.nColumn, c.nLine));
            EXPECT_EQ(pStack->CanUndo(), bCouldUndo);
            // Home, Shift+End and the arrows from there change nothing either.
            for (const SKey k : {SKey{HOME}, SKey{END}, SKey{END, kShift}, SKey{END}, SKey{U_}, SKey{D_}, SKey{END}})
                view.Key(k.vk, k.mods);
            EXPECT_EQ(view.Text(), c.szText);
            EXPECT_EQ(pStack->CanUndo(), bCouldUndo);
            view.Select(0, c.nLine, 0, c.nLine);
            view.Key(END);
            view.Type(bEnter ? L"\r" : L"x");
            EXPECT_EQ(view.Text(), bEnter ? c.szEnter : c.szTyped);
            // One undo step takes the typing back whole.
            view.Command(L"&Undo");
            EXPECT_EQ(view.Text(), c.szText);
        }
    }
}

TEST(EditKeys, CtrlUpAndDownScrollAndKeepTheCaretInView)
{
    std::wstring sText;
    for (int i = 0; i < 60; ++i)
        sText += L"line " + std::to_wstring(i) + L"\n";
    SEditView view(sText);
    const int nLine = view.Cell().cy;
    view.Select(2, 0, 2, 0);
    EXPECT_TRUE(view.Key(D_, kCtrl));
    EXPECT_EQ(view.Visible()->GetOffset().y, nLine);
    // The caret left the area at the top: it comes onto the first visible line.
    EXPECT_EQ(view.Selection()->GetSel().end.GetPos().y, 1);
    EXPECT_TRUE(view.Key(U_, kCtrl));
    EXPECT_EQ(view.Visible()->GetOffset().y, 0);
    EXPECT_EQ(view.Selection()->GetSel().end.GetPos().y, 1) << "a caret in view stays";

    // Page Down scrolls the view with the caret.
    view.Select(0, 0, 0, 0);
    EXPECT_TRUE(view.Key(PGDN));
    EXPECT_GT(view.Selection()->GetSel().end.GetPos().y, 3);
    EXPECT_GT(view.Visible()->GetOffset().y, 0);
    EXPECT_TRUE(view.Key(PGUP));
    EXPECT_TRUE(view.Key(PGUP));
    EXPECT_EQ(view.Visible()->GetOffset().y, 0);
    EXPECT_EQ(view.Selection()->GetSel().end.GetPos().y, 0);
}

TEST(EditKeys, InsertTogglesOverwriteAndNamedCommandsAnswerTheirExactCaption)
{
    SEditView view(L"one\ntwo\nthree");
    ISettings* pSettings = view.pView->GetSettings();
    const bool bWas = pSettings->GetOverwriteMode();
    EXPECT_TRUE(view.Key(Win::VK_INSERT));
    EXPECT_NE(pSettings->GetOverwriteMode(), bWas);
    EXPECT_TRUE(view.Key(Win::VK_INSERT));
    EXPECT_EQ(pSettings->GetOverwriteMode(), bWas);

    view.Select(1, 1, 1, 1);
    EXPECT_EQ(view.Command(L"Delete Line"), 0);
    EXPECT_EQ(view.Text(), L"one\ntwo\nthree");
    EXPECT_EQ(view.Command(L"Delete &Line"), 1);
    EXPECT_EQ(view.Text(), L"one\nthree");
    EXPECT_EQ(view.Command(L"No such command"), 0);
}

} // namespace
} // namespace QM::Editor::Test
