// The "Errors" bar as the main frame builds it, offscreen: its rows, their order under the
// header's clicks, the selection a re-check keeps, the project check's message, "Show errors",
// the double click that opens the file at the finding, and the saved column widths.

#include "tests/integration/inspecta/InspectaHost.h"

#include "Interface/Editor/ISelection.h"
#include "Interface/Editor/ITextProcessor.h"
#include "Interface/Editor/IViewEdit.h"
#include "Interface/SDK/IApplication.h"
#include "Interface/SDK/ICommand.h"
#include "Interface/SDK/ICommandsStorage.h"
#include "Interface/SDK/IMenu.h"
#include "Interface/SDK/IQMRegistryManager.h"
#include "Interface/SDK/IView.h"
#include "Lib/viewcells/ViewCells.h"
#include "Quillmere/Menus/QMMenu.h"
#include "Quillmere/View/QuillmereView.h"
#include "Stepper/Components/BPView/BPView.h"
#include "Stepper/StepperComponent.h"
#include "Win/Gui/Menu.h"
#include "Win/Gui/Responder.h"
#include "Win/Thread.h"

#include <QHeaderView>
#include <QTest>
#include <QTreeWidget>

namespace
{

using namespace InspectaTest;

class ErrorsBarHost : public InspectaHost
{
protected:
    // The header's caption clicked with the mouse, as a user sorts.
    static void ClickCaption(int nColumn)
    {
        auto* pHeader = Bar().GetWidget()->findChild<QHeaderView*>();
        ASSERT_NE(pHeader, nullptr);
        const int x = pHeader->sectionViewportPosition(nColumn) + pHeader->sectionSize(nColumn) / 2;
        QTest::mouseClick(pHeader->viewport(), Qt::LeftButton, Qt::NoModifier,
                          QPoint(x, pHeader->height() / 2));
        Pump(5);
    }
    // The middle of a row in the list's rows area; -1 when it is not in view.
    static int RowY(int nItem)
    {
        for (int y = 0; y < Bar().GetWidget()->height(); ++y)
            if (Bar().HitTest(Win::POINT{20, y}) == nItem)
                return y + 3;
        return -1;
    }
    static void ShowTheBar()
    {
        Component()->ShowErrorPage(1);
        Pump(20);
        ASSERT_TRUE(BarShown());
    }
};

QM::SDK::ICommand* StoredCommand(const std::wstring& sName)
{
    for (QM::SDK::ICommand* pCmd : Host().Get().GetMainFrame()->GetCommandsStorage()->GetCommands())
        if (pCmd && pCmd->GetCommandName() == sName)
            return pCmd;
    ADD_FAILURE() << "no command " << Win::ToUtf8(sName);
    return nullptr;
}

TEST_F(ErrorsBarHost, RowsShowKindFileLineAndMessageAndSortAsTheHeaderIsClicked)
{
    const std::wstring a = m_folder.W() + L"/a.php";
    const std::wstring b = m_folder.W() + L"/b.php";
    Manager().SetFileErrors(
        b, {Finding(0, 11, 3, 11, 102, 2), Finding(4, 3, 6, 3, 101, 1), Finding(1, 3, 2, 3, 2001, 1)});
    Manager().SetFileErrors(a, {Finding(0, 0, 1, 0, 901, 7), Finding(0, 7, 1, 7, 101, 1)});
    const std::wstring a1 = L"Error | " + a + L" - 8 | Expression error";
    const std::wstring a0 = L"Warning | " + a + L" - 1 | Odd semicolon";
    const std::wstring bTag = L"Error | " + b + L" - 4 | Illegal HTML tag name";
    const std::wstring bExpr = L"Error | " + b + L" - 4 | Expression error";
    const std::wstring b11 = L"Warning | " + b + L" - 12 | Missing ';'";
    // Errors first (kind 1 before the warnings' kinds 2 and 7), then by file and position.
    EXPECT_EQ(Rows(), (VS{a1, bTag, bExpr, b11, a0}));
    struct SClick
    {
        int nColumn;
        int nMode;
        VS aRows;
    };
    const SClick aClicks[] = {
        {0, 1, {a0, b11, a1, bTag, bExpr}},
        {0, 0, {a1, bTag, bExpr, b11, a0}},
        {1, 2, {a0, a1, bTag, bExpr, b11}},
        // Files from the last, and in each file the last finding first.
        {1, 3, {b11, bExpr, bTag, a1, a0}},
        // By code; the two 101s keep the order they had.
        {2, 4, {bExpr, a1, b11, a0, bTag}},
        {2, 5, {bTag, a0, b11, bExpr, a1}},
    };
    for (const SClick& c : aClicks)
    {
        ClickCaption(c.nColumn);
        EXPECT_EQ(Bar().GetSortMode(), c.nMode);
        EXPECT_EQ(Rows(), c.aRows) << "after a click on column " << c.nColumn;
    }
    // A new batch is sorted in with the others by the mode in force.
    Manager().SetFileErrors(a, {Finding(0, 2, 1, 2, 1000, 1)});
    EXPECT_EQ(Rows(), (VS{bTag, L"Error | " + a + L" - 3 | Udefined error", b11, bExpr}));
}

TEST_F(ErrorsBarHost, FilesSortByTheirUtf16CodeUnits)
{
    // U+FF21 is after U+1F600 as a code point, before it in UTF-16 (a surrogate pair starts D83D).
    const std::wstring sWide = m_folder.W() + L"/x\uFF21.php";
    const std::wstring sEmoji = m_folder.W() + L"/x\U0001F600.php";
    const std::wstring sPlain = m_folder.W() + L"/xz.php";
    for (const std::wstring& s : {sWide, sPlain, sEmoji})
        Manager().SetFileErrors(s, {Finding(0, 0, 1, 0)});
    ClickCaption(1);
    ASSERT_EQ(Bar().GetItemCount(), 3);
    EXPECT_EQ(Bar().GetRow(0)->sFile, sPlain);
    EXPECT_EQ(Bar().GetRow(1)->sFile, sEmoji);
    EXPECT_EQ(Bar().GetRow(2)->sFile, sWide);
}

TEST_F(ErrorsBarHost, ARecheckKeepsTheSelectedRowAndAPathWithADashIsRemovedWhole)
{
    const std::wstring sDashed = m_folder.W() + L"/one - two.php";
    const std::wstring sOther = m_folder.W() + L"/one.php";
    Manager().SetFileErrors(sDashed, {Finding(0, 1, 1, 1), Finding(0, 2, 1, 2), Finding(0, 3, 1, 3)});
    Manager().SetFileErrors(sOther, {Finding(0, 5, 1, 5)});
    // one - two.php's rows, then one.php's (" - " sorts before ".").
    ASSERT_EQ(Bar().GetItemCount(), 4);
    ASSERT_EQ(Bar().GetRow(3)->sFile, sOther);
    Bar().SelectItem(1);
    // The re-check of the selected row's file: the same place is selected again.
    Manager().SetFileErrors(sDashed, {Finding(0, 4, 1, 4), Finding(0, 6, 1, 6), Finding(0, 8, 1, 8)});
    EXPECT_EQ(Bar().GetSelectedItem(), 1);
    EXPECT_EQ(Bar().GetRow(1)->nStartLine, 6);
    // Of several selected rows the first in the list counts, not the one selected first.
    Bar().SelectItem(2);
    Bar().SetItemSelected(0, true);
    Manager().SetFileErrors(sDashed, {Finding(0, 4, 1, 4), Finding(0, 6, 1, 6), Finding(0, 8, 1, 8)});
    EXPECT_EQ(Bar().GetSelectedItems(), std::vector<int>{0});
    // A re-check that leaves fewer rows than the selected index selects nothing.
    Bar().SelectItem(3);
    Manager().SetFileErrors(sOther, {});
    EXPECT_EQ(Bar().GetSelectedItem(), -1);
    EXPECT_EQ(Bar().GetItemCount(), 3);
    // Removed through the window's message, as a check thread asks.
    Manager().SetFileErrors(sOther, {Finding(0, 5, 1, 5)});
    Win::CThread remover(
        [&](const Win::CStopFlag&)
        {
            Manager().PostRemoveFileErrors(sDashed);
            return 0u;
        });
    remover.Resume();
    ASSERT_TRUE(remover.Join(10000));
    ASSERT_TRUE(PumpUntil([] { return Bar().GetItemCount() == 1; })) << Bar().GetItemCount();
    EXPECT_EQ(Bar().GetRow(0)->sFile, sOther);
}

TEST_F(ErrorsBarHost, TheProjectChecksMessageAndShowErrors)
{
    const Win::HWND hBar = Bar().GetSafeHwnd();
    ASSERT_NE(hBar, nullptr);
    // No rows: the bar stays as it is, closed or open.
    HideBar();
    Win::SendMessage(hBar, QM::Inspecta::WM_CA_PROJECT_CHECKED, 0, 0);
    Pump(10);
    EXPECT_FALSE(BarShown());
    // With rows a closed bar stays closed...
    Manager().SetFileErrors(m_folder.W() + L"/p.php", {Finding(0, 1, 1, 1)});
    Win::SendMessage(hBar, QM::Inspecta::WM_CA_PROJECT_CHECKED, 0, 0);
    Pump(10);
    EXPECT_FALSE(BarShown());
    Component()->ShowErrorPage(0);
    Pump(10);
    EXPECT_FALSE(BarShown());
    // ... and "Show errors" brings it up all the same.
    QM::SDK::ICommand* pShow = StoredCommand(L"CCAShowErrorsBarCmd");
    ASSERT_NE(pShow, nullptr);
    EXPECT_EQ(pShow->GetCaption(), L"Show errors");
    pShow->Execute(0);
    Pump(10);
    EXPECT_TRUE(BarShown());
    // An open bar behind another bar of the bottom comes forward when a project check found something.
    auto* pOutput = dynamic_cast<CBar*>(Host().Get().GetMainFrame()->GetOutputBar()->GetBar());
    Bars().ShowBar(pOutput, 1);
    Pump(10);
    Win::PostMessage(hBar, QM::Inspecta::WM_CA_PROJECT_CHECKED, 0, 0);
    Pump(20);
    EXPECT_TRUE(BarShown());
    EXPECT_TRUE(Bar().GetWidget()->isVisible()) << "the bar did not come forward";
}

TEST_F(ErrorsBarHost, ADoubleClickOpensTheFileWithTheCaretAtTheFinding)
{
    ShowTheBar();
    const std::wstring sPath = Write(L"long.php", PhpFile(900));
    const std::wstring sMissing = m_folder.W() + L"/gone.php";
    Manager().SetFileErrors(sPath, {Finding(5, 700, 9, 700)});
    Manager().SetFileErrors(sMissing, {Finding(0, 1, 1, 1)});
    ASSERT_EQ(Bar().GetItemCount(), 2);
    ASSERT_EQ(Bar().GetRow(0)->sFile, sMissing);

    // A file that cannot be opened: no document, the rows and the selection as they were.
    {
        Win::CScriptedResponder responder;
        const int nY = RowY(0);
        ASSERT_GE(nY, 0);
        Bar().DoubleClickAt(Win::POINT{20, nY});
        Pump(20);
    }
    EXPECT_EQ(ActiveDocument(), nullptr);
    EXPECT_EQ(Rows().size(), 2u);
    EXPECT_EQ(Bar().GetSelectedItem(), 0);

    // Empty space below the rows: nothing opens.
    Bar().DoubleClickAt(Win::POINT{20, Bar().GetWidget()->height() - 3});
    Pump(20);
    EXPECT_EQ(ActiveDocument(), nullptr);

    const int nY = RowY(1);
    ASSERT_GE(nY, 0);
    Bar().DoubleClickAt(Win::POINT{20, nY});
    Pump(50);
    QM::SDK::IDocument* pDoc = ActiveDocument();
    ASSERT_NE(pDoc, nullptr) << "the file did not open";
    EXPECT_EQ(pDoc->GetPathName(), sPath);
    QM::Editor::IViewEdit* pEdit = pDoc->GetActiveView()->GetViewEdit();
    const QM::Editor::SViewRange sel = pEdit->GetTextProcessor()->GetSelection()->GetSel();
    EXPECT_EQ(sel.begin.GetDocPos().GetPos().x, 5);
    EXPECT_EQ(sel.begin.GetDocPos().GetPos().y, 700);
    EXPECT_EQ(sel.end.GetDocPos().GetPos().y, 700);
    EXPECT_EQ(sel.end.GetDocPos().GetPos().x, 5);
    // Scrolled into view, as the debugger's margin beside the text sees the view.
    auto* pStepper =
        dynamic_cast<QM::Stepper::CStepperComponent*>(Host().Get().GetComponent(L"IDebuggerComponent").get());
    ASSERT_NE(pStepper, nullptr);
    auto* pMargin = dynamic_cast<QM::Stepper::CBPViewReal*>(pStepper->Margins().at(pDoc->GetActiveView()));
    ASSERT_NE(pMargin, nullptr);
    const int nViewLine = pMargin->DocLineToViewLine(700);
    EXPECT_LE(pMargin->GetFirstVisibleLine(), nViewLine);
    EXPECT_GE(pMargin->GetLastVisibleLine(), nViewLine);
}

TEST_F(ErrorsBarHost, SavedColumnWidthsApplyAtCreationUntilTheNextMove)
{
    // The frame's own bar was laid out: 50 pixels for the type, the rest in halves.
    ShowTheBar();
    const int nWidth = Bar().GetWidget()->width();
    EXPECT_EQ(Bar().GetColumnWidth(0), 50);
    EXPECT_NEAR(Bar().GetColumnWidth(1), nWidth / 2, 1);
    EXPECT_NEAR(Bar().GetColumnWidth(2), nWidth / 2, 1);

    QM::SDK::IQMRegistryManager* pStore = Host().Get().GetRegistryManager();
    struct SCase
    {
        std::vector<std::pair<const wchar_t*, const wchar_t*>> aValues; // none: no key
        // -1: as the list made the column (the last one fills the rest of the list).
        std::vector<int> aWidths;
    };
    const SCase aCases[] = {
        {{}, {50, 0, 0}},
        // An empty value ends the list: the 90 after it is not read.
        {{{L"column0", L"120"}, {L"column1", L""}, {L"column2", L"90"}}, {120, 0, -1}},
        // The low 16 bits of each.
        {{{L"column0", L"120"}, {L"column1", L"80"}, {L"column2", L"65566"}}, {120, 80, 30}},
        {{{L"column0", L"wide"}}, {50, 0, 0}},
    };
    Win::CWnd parent;
    ASSERT_TRUE(parent.Create(nullptr, 0, Win::RECT{0, 0, 640, 200}, Win::WS_OVERLAPPEDWINDOW, L"Parent"));
    for (const SCase& c : aCases)
    {
        pStore->DeleteKey(L"CAEBCTRL");
        for (const auto& [pszName, pszValue] : c.aValues)
            pStore->WriteString(L"CAEBCTRL", pszName, pszValue);
        // A bar of the same kind, made as the frame makes its bar; it posts and listens to nothing.
        CCAErrorsBar bar(&Host().Get(), Component(), nullptr);
        ASSERT_TRUE(bar.Create(&parent));
        for (int i = 0; i < 3; ++i)
            if (c.aWidths[std::size_t(i)] >= 0)
                EXPECT_EQ(bar.GetColumnWidth(i), c.aWidths[std::size_t(i)])
                    << "column " << i << ", "
                    << (c.aValues.empty() ? "no key" : Win::ToUtf8(c.aValues[0].second));
            else
                EXPECT_NE(bar.GetColumnWidth(i), 90) << "column " << i << " read past the empty value";
        bar.Move(0, 0, 600, 100);
        EXPECT_EQ((std::vector<int>{bar.GetColumnWidth(0), bar.GetColumnWidth(1), bar.GetColumnWidth(2)}),
                  (std::vector<int>{50, 300, 300}));
    }
    pStore->DeleteKey(L"CAEBCTRL");
    // The analyzer never writes the widths.
    EXPECT_FALSE(pStore->KeyExists(L"CAEBCTRL"));
    parent.DestroyWindow();
}

TEST_F(ErrorsBarHost, TheToolsMenuHasCodeValidatorWithShowErrors)
{
    auto pTools = Host().Get().GetMainFrame()->GetDocumentMenu()->GetItem({L"&Tools"});
    auto* pToolsItem = dynamic_cast<CMenuItem*>(pTools.get());
    ASSERT_NE(pToolsItem, nullptr);
    const Win::HMENU hTools = pToolsItem->GetHandle();
    ASSERT_GT(Win::GetMenuItemCount(hTools), 0);
    int nValidator = -1;
    for (int i = 0; i < Win::GetMenuItemCount(hTools) && nValidator < 0; ++i)
        if (Win::GetMenuText(hTools, Win::UINT(i), Win::MF_BYPOSITION) == L"Code validator")
            nValidator = i;
    ASSERT_GE(nValidator, 0) << "no \"Code validator\" under \"&Tools\"";
    const Win::HMENU hValidator = Win::GetSubMenu(hTools, nValidator);
    ASSERT_NE(hValidator, nullptr);
    ASSERT_EQ(Win::GetMenuItemCount(hValidator), 1);
    EXPECT_EQ(Win::GetMenuText(hValidator, 0, Win::MF_BYPOSITION), L"Show errors");
    // First when it is put in: only what the libraries loaded after Inspecta.so put at the top
    // later (the version control's entry, the MySQL plug-in's) stands before it, and the parser
    // library's "Code format", put there before, comes after it.
    VS aEntries;
    for (int i = 0; i < Win::GetMenuItemCount(hTools); ++i)
        aEntries.push_back(Win::GetMenuText(hTools, Win::UINT(i), Win::MF_BYPOSITION));
    for (int i = 0; i < nValidator; ++i)
        EXPECT_TRUE(aEntries[std::size_t(i)] == L"Version Control Systems" ||
                    aEntries[std::size_t(i)] == L"MySQL")
            << Win::ToUtf8(aEntries[std::size_t(i)]) << " before \"Code validator\"";
    const auto itFormat = std::find(aEntries.begin(), aEntries.end(), L"Code format");
    ASSERT_NE(itFormat, aEntries.end());
    EXPECT_GT(itFormat - aEntries.begin(), nValidator);
}

} // namespace
