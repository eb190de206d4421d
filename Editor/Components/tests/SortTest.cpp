// "&Sort": the order of lines under each option, which lines a choice in the
// dialog takes, and the command on a real edit view with its dialog.

#include "Editor/Components/Editor/Commands/SortCmd.h"
#include "Editor/Components/Editor/Commands/SortDialog.h"
#include "Editor/Components/tests/ActiveViewEditor.h"
#include "Interface/Editor/IReadOnlyManager.h"
#include "Interface/Editor/IUndoRedo.h"
#include "Win/CodePage.h"
#include "Win/Gui/Responder.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace QM::Editor::Test
{
namespace
{

using TLines = std::vector<std::wstring>;

std::string Show(const TLines& aLines)
{
    std::wstring s;
    for (const std::wstring& sLine : aLines)
        s += sLine + L"|";
    return Win::ToUtf8(s);
}

constexpr int kUnique = CSortDialog::kRemoveDuplicates;
constexpr int kNumeric = CSortDialog::kNumericSort;
constexpr int kCase = CSortDialog::kCaseSensitive;

TEST(Sort, OrdersLinesByTextNumberAndCaseAndDropsRepeats)
{
    struct SCase
    {
        TLines aIn;
        int nOptions;
        bool bDescending;
        TLines aOut;
    };
    const SCase aCases[] = {
        {{L"b", L"a", L"c"}, 0, false, {L"a", L"b", L"c"}},
        {{L"b", L"a", L"c"}, 0, true, {L"c", L"b", L"a"}},
        {{L"10", L"9", L"x", L"100"}, kNumeric, false, {L"x", L"9", L"10", L"100"}},
        {{L"10", L"9", L"x", L"100"}, kNumeric, true, {L"100", L"10", L"9", L"x"}},
        {{L"10", L"9", L"x", L"100"}, 0, false, {L"10", L"100", L"9", L"x"}},
        // Numbers past 32 bits compare as numbers; leading zeros do not count.
        {{L"100000000000 b", L"99999999999", L"5", L"0042"},
         kNumeric,
         false,
         {L"5", L"0042", L"99999999999", L"100000000000 b"}},
        {{L"B", L"a", L"A"}, kCase, false, {L"A", L"B", L"a"}},
        {{L"B", L"a", L"A"}, 0, false, {L"a", L"A", L"B"}},
        // Folded, then by code point: ä comes after z.
        {{L"Äb", L"äa", L"z"}, 0, false, {L"z", L"äa", L"Äb"}},
        {{L"ab", L"a", L"", L"b"}, kCase, false, {L"", L"a", L"ab", L"b"}},
        {{L"a", L"A", L"a"}, kUnique, false, {L"a"}},
        {{L"a", L"A", L"a"}, kUnique | kCase, false, {L"A", L"a"}},
        // Numeric sort does not make these the same line, and repeats still meet.
        {{L"12", L"012", L"12"}, kUnique | kNumeric, false, {L"012", L"12"}},
    };
    for (const SCase& c : aCases)
    {
        CSortCmd cmd(nullptr);
        cmd.SetOrder(c.nOptions, c.bDescending);
        EXPECT_EQ(Show(cmd.SortLines(c.aIn)), Show(c.aOut)) << Show(c.aIn) << " options " << c.nOptions;
    }
    CSortCmd cmd(nullptr);
    EXPECT_TRUE(cmd.CompareStrings(L"b", L"A"));
    EXPECT_TRUE(cmd.LinesEqual(L"Straße", L"STRAßE"));
    cmd.SetOrder(kCase, false);
    EXPECT_FALSE(cmd.LinesEqual(L"a", L"A"));
    EXPECT_TRUE(cmd.CompareStrings(L"a", L"A"));
}

TEST(Sort, ChoosesTheLinesOfTheSelectionTheDocumentOrTheRange)
{
    struct SCase
    {
        int nWhere, nSelFirst, nSelLast, nFrom, nTo, nLines;
        int nFirst, nLast; // -1: nothing to sort
    };
    const SCase aCases[] = {
        {1, 1, 4, 0, 0, 10, 1, 4},
        {1, 4, 1, 0, 0, 10, 1, 4},
        {1, 2, 2, 0, 0, 10, -1, -1},
        {2, 2, 2, 0, 0, 10, 0, 9},
        {2, 0, 0, 0, 0, 1, -1, -1},
        // The dialog's "0" and "0": from the first line to the last.
        {3, 0, 0, 0, 0, 10, 0, 9},
        {3, 0, 0, 3, 5, 10, 2, 4},
        {3, 0, 0, 5, 3, 10, 2, 4},
        {3, 0, 0, -7, 100, 10, 0, 9},
        {3, 0, 0, 20, 9, 10, 8, 9},
        {3, 0, 0, 20, 0, 10, -1, -1},
        {3, 0, 0, 4, 4, 10, -1, -1},
    };
    for (const SCase& c : aCases)
    {
        int nFirst = -1;
        int nLast = -1;
        const bool bAny =
            CSortCmd::ChooseLines(c.nWhere, c.nSelFirst, c.nSelLast, c.nFrom, c.nTo, c.nLines, nFirst, nLast);
        EXPECT_EQ(bAny, c.nFirst >= 0) << c.nWhere << " " << c.nFrom << ".." << c.nTo;
        if (bAny)
        {
            EXPECT_EQ(nFirst, c.nFirst) << c.nWhere << " " << c.nFrom << ".." << c.nTo;
            EXPECT_EQ(nLast, c.nLast) << c.nWhere << " " << c.nFrom << ".." << c.nTo;
        }
    }
}

struct SSortView
{
    explicit SSortView(const std::wstring& sText) : view(sText) { editor.m_pView = view.pView; }
    std::wstring Selected() { return SelectedDocRange(view); }
    // The next dialog: checks what it shows first, then plays the user.
    void Answer(std::function<void(Win::CDialog&)> user)
    {
        responder.PushHandler(
            [user](const Win::SDialogRequest& request)
            {
                EXPECT_EQ(request.sCaption, L"Sort");
                user(*request.pDialog);
                request.pDialog->ClickButton(Win::IDOK);
                return std::optional<Win::SDialogAnswer>(Win::SDialogAnswer{Win::IDOK, {}});
            });
    }
    CActiveViewEditor editor;
    SEditView view;
    CSortCmd cmd{&editor};
    Win::CScriptedResponder responder;
};

TEST(SortCommand, SortsTheWholeDocumentInOneUndoStepAndSelectsTheLines)
{
    SSortView s(L"b\na\nc");
    EXPECT_EQ(s.cmd.GetCaption(), L"&Sort");
    EXPECT_EQ(s.cmd.GetCommandName(), L"CSortCmd");
    EXPECT_EQ(s.cmd.GetCategory(), L"Tools");
    s.Answer(
        [](Win::CDialog& dlg)
        {
            // Nothing selected: the whole document; the line fields wait for "&Range:".
            EXPECT_EQ(dlg.IsDlgButtonChecked(IDC_SORT_WHOLE), Win::BST_CHECKED);
            EXPECT_EQ(dlg.IsDlgButtonChecked(IDC_SORT_ASCENDING), Win::BST_CHECKED);
            EXPECT_EQ(dlg.IsDlgButtonChecked(IDC_SORT_NUMERIC), Win::BST_UNCHECKED);
            EXPECT_EQ(dlg.GetDlgItemText(IDC_SORT_FROM), L"0");
            EXPECT_FALSE(dlg.GetDlgItem(IDC_SORT_TO)->IsWindowEnabled());
            dlg.GetControl<Win::CButton>(IDC_SORT_RANGE)->Click();
            EXPECT_TRUE(dlg.GetDlgItem(IDC_SORT_TO)->IsWindowEnabled());
            dlg.GetControl<Win::CButton>(IDC_SORT_WHOLE)->Click();
        });
    s.cmd.Execute(0);
    EXPECT_EQ(s.view.Text(), L"a\nb\nc");
    EXPECT_EQ(s.Selected(), L"0,0-1,2");
    s.view.Command(L"&Undo");
    EXPECT_EQ(s.view.Text(), L"b\na\nc");
    EXPECT_FALSE(s.view.pView->GetUndoRedo()->CanUndo()) << "more than one undo step";
    EXPECT_EQ(s.responder.GetUnexpectedCount(), 0);
}

TEST(SortCommand, SortsTheLinesTheSelectionTouchesOrTheRangeTyped)
{
    SSortView s(L"z\nd\nc\nb\na\ny\n");
    // From the middle of line 2 to the start of line 6 (numbered from 1): lines 2 to 5, as
    // indenting would take them; line 6 stays.
    s.view.Select(1, 1, 0, 5);
    s.Answer([](Win::CDialog& dlg)
             { EXPECT_EQ(dlg.IsDlgButtonChecked(IDC_SORT_SELECTION), Win::BST_CHECKED); });
    s.cmd.Execute(0);
    EXPECT_EQ(s.view.Text(), L"z\na\nb\nc\nd\ny\n");
    EXPECT_EQ(s.Selected(), L"0,1-1,4");

    // A range typed backwards, descending, numbers first; "0" in "to" is the last line.
    SSortView r(L"x\n2\n10\n1\nb");
    r.Answer(
        [](Win::CDialog& dlg)
        {
            dlg.GetControl<Win::CButton>(IDC_SORT_RANGE)->Click();
            dlg.SetDlgItemText(IDC_SORT_FROM, L"4");
            dlg.SetDlgItemText(IDC_SORT_TO, L"2");
            dlg.GetControl<Win::CButton>(IDC_SORT_DESCENDING)->Click();
            dlg.GetControl<Win::CButton>(IDC_SORT_NUMERIC)->Click();
        });
    r.cmd.Execute(0);
    EXPECT_EQ(r.view.Text(), L"x\n10\n2\n1\nb");
    r.Answer(
        [](Win::CDialog& dlg)
        {
            dlg.GetControl<Win::CButton>(IDC_SORT_RANGE)->Click();
            dlg.SetDlgItemText(IDC_SORT_FROM, L"0");
            dlg.SetDlgItemText(IDC_SORT_TO, L"0");
        });
    r.cmd.Execute(0);
    EXPECT_EQ(r.view.Text(), L"1\n10\n2\nb\nx");
    EXPECT_EQ(r.responder.GetUnexpectedCount(), 0);
}

TEST(SortCommand, LeavesTheTextAloneWhenThereIsNothingToSortOrItMayNotChange)
{
    SSortView s(L"b\na\nc");
    // A selection inside one line: one line is not sorted.
    s.view.Select(0, 1, 1, 1);
    s.Answer([](Win::CDialog&) {});
    s.cmd.Execute(0);
    // Cancel.
    s.view.Select(0, 0, 1, 2);
    s.responder.Push(Win::IDCANCEL);
    s.cmd.Execute(0);
    EXPECT_EQ(s.view.Text(), L"b\na\nc");
    EXPECT_FALSE(s.view.pView->GetUndoRedo()->CanUndo());

    // Read-only text in the selection: the dialog does not open.
    s.view.pView->GetReadOnlyManager()->AddRange(SViewRange(s.view.ViewAt(0, 1), s.view.ViewAt(0, 1), false));
    s.cmd.Execute(0);
    // Read-only text outside the selection but in the lines to sort: nothing changes either.
    s.view.Select(0, 2, 1, 2);
    s.Answer([](Win::CDialog& dlg) { dlg.GetControl<Win::CButton>(IDC_SORT_WHOLE)->Click(); });
    s.cmd.Execute(0);
    EXPECT_EQ(s.view.Text(), L"b\na\nc");
    EXPECT_EQ(s.responder.GetUnexpectedCount(), 0);

    Win::CCmdUI ui;
    s.cmd.UpdateUI(&ui);
    EXPECT_TRUE(ui.m_bEnabled);
    s.view.Select(0, 0, 1, 2, true);
    s.cmd.UpdateUI(&ui);
    EXPECT_FALSE(ui.m_bEnabled) << "block selection";
    s.view.Select(0, 0, 1, 2);
    s.editor.m_pView = nullptr;
    s.cmd.UpdateUI(&ui);
    EXPECT_FALSE(ui.m_bEnabled) << "no active edit view";
    s.cmd.Execute(0);
}

} // namespace
} // namespace QM::Editor::Test
