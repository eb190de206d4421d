// The search commands as the running host builds them: the find component made between the
// parser and the debugger libraries, its seven commands in the command storage with their
// captions, keys and enabling, find next and previous taking the selection, go to line through
// its dialog, the runner's scope and text at the caret, the "&Search" menus, the toolbar
// buttons, the "Search Result" bar and the finder controller.
#include "Quillmere/Components/FindReplComponent/tests/FindHostFixture.h"

#include "Interface/SDK/IASManager.h"
#include "Interface/SDK/IDocBarManager.h"
#include "Interface/SDK/IDocTemplate.h"
#include "Interface/SDK/IMenu.h"
#include "Interface/SDK/IPreferenceVariable.h"
#include "Interface/SDK/IToolBar.h"
#include "Interface/SDK/IView.h"
#include "Quillmere/Components/FindReplComponent/FindReplCmp.h"
#include "Quillmere/Components/FindReplComponent/Finder/Files/tests/FakeProjectory.h"
#include "Quillmere/Components/FindReplComponent/Finder/FindData.h"
#include "Quillmere/Components/FindReplComponent/Finder/FindText/EditorText.h"
#include "Quillmere/Components/FindReplComponent/GoToLineDlg.h"
#include "Quillmere/Components/FindReplComponent/SearchCommand.h"
#include "Quillmere/Components/FindReplComponent/Ui/FRDlgRunner.h"
#include "Quillmere/Components/FindReplComponent/Ui/FindReplUIImpl.h"
#include "Quillmere/Components/FindReplComponent/Ui/FindReplaceTabCtrl.h"
#include "Quillmere/Frame/MainFrame.h"
#include "Quillmere/TextDocument/QuillmereDoc.h"
#include "Quillmere/View/QuillmereView.h"
#include "Win/Gui/CmdUI.h"

#include <QAction>
#include <QApplication>
#include <QTest>
#include <QWidget>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

#include <optional>

using namespace DocTest;
using namespace QM::Find;
using VS = std::vector<std::wstring>;
using FindHostTest::Range;

namespace
{

constexpr int kF3 = 0x72;

class FindCommands : public FindHostTest::CFindHostFixture
{
protected:
    void SetUp() override
    {
        CFindHostFixture::SetUp();
        CloseEverything();
        // Each test starts from the request as the user left it: no flags, the current document.
        Request()->m_findOptions.SetFlags(0);
        Request()->m_scopeData.SetScope(kCurrentDocument);
        SetTextAtCursor(1);
    }
    void TearDown() override
    {
        if (Dialog() && Dialog()->IsShown())
            Dialog()->Hide();
        SetTextAtCursor(1);
        CFindHostFixture::TearDown();
    }

    static CFindReplUIImpl* UI() { return dynamic_cast<CFindReplUIImpl*>(Component().GetFindUI()); }
    static CFRDlgRunner* Runner() { return UI() ? UI()->GetRunner() : nullptr; }
    static CFindReplaceTabCtrl* Dialog() { return UI() ? UI()->GetDialog() : nullptr; }
    static std::optional<bool> Enabled(QM::SDK::ICommand* pCmd)
    {
        Win::CCmdUI ui;
        pCmd->UpdateUI(&ui);
        if (!ui.m_bEnableChanged)
            return std::nullopt;
        return ui.m_bEnabled;
    }
    static void SetTextAtCursor(int nOn)
    {
        Host().GetASManager()->GetVariable(L"qm_findtextatcursor")->SetInt(nOn);
    }
};

struct SCommandRow
{
    const wchar_t* szName;
    const wchar_t* szCaption;
    std::vector<QM::SDK::SHotKey> aKeys;
    const wchar_t* szCategory;
    // Whether the command follows the open documents; the others are never touched.
    bool bWithDocuments;
};

const std::vector<SCommandRow> kCommands = {
    {L"CFindCommand", L"&Find", {{'F', 2}}, L"Find/Replace", true},
    {L"CReplaceCommand", L"&Replace", {{'H', 2}}, L"Find/Replace", true},
    {L"CFindAllCommand", L"Find &in Files...", {{'F', 3}}, L"Find/Replace", false},
    {L"CReplaceAllCommand", L"Repl&ace in Files...", {{'H', 3}}, L"Find/Replace", false},
    {L"CFindNextCommand", L"Find &Next", {{kF3, 0}}, L"Find/Replace", true},
    {L"CFindPreviousCommand", L"Find &Previous", {{kF3, 1}}, L"Find/Replace", true},
    {L"CGoToLineCommand", L"Go to line", {{'G', 2}}, L"-", false},
};

} // namespace

TEST_F(FindCommands, TheHostHandsOutTheControllerOfItsFindComponent)
{
    CFindReplCmp& component = Component();
    EXPECT_EQ(component.GetComponentName(), L"CFindReplCmp");
    ASSERT_NE(Host().GetFinderController(), nullptr) << "the main frame exists";
    EXPECT_EQ(Host().GetFinderController(), component.GetFinderController());
    EXPECT_EQ(Finder().GetFindUI(), component.GetFindUI()) << "the finder writes into the component's bar";
}

TEST_F(FindCommands, SevenCommandsWithTheirCaptionsKeysCategoriesAndEnabling)
{
    for (const SCommandRow& row : kCommands)
    {
        SCOPED_TRACE(testing::Message() << Win::ToUtf8(row.szName));
        QM::SDK::ICommand* pCmd = Command(row.szName);
        ASSERT_NE(pCmd, nullptr) << "registered from the menus and the toolbar";
        EXPECT_EQ(pCmd->GetCaption(), row.szCaption);
        EXPECT_EQ(pCmd->GetDefaultHotKeys(), row.aKeys);
        EXPECT_EQ(pCmd->GetCategory(), row.szCategory);
        EXPECT_NE(pCmd->GetImageResourceId(), nullptr) << "its picture of the main icon list";
        if (row.bWithDocuments)
            EXPECT_EQ(Enabled(pCmd), std::optional<bool>(false)) << "no document is open";
        else
            EXPECT_EQ(Enabled(pCmd), std::nullopt);
    }
    ASSERT_NE(OpenActive(L"one.php", "<?php echo 1;\n"), nullptr);
    for (const SCommandRow& row : kCommands)
    {
        SCOPED_TRACE(testing::Message() << Win::ToUtf8(row.szName));
        QM::SDK::ICommand* pCmd = Command(row.szName);
        ASSERT_NE(pCmd, nullptr);
        EXPECT_EQ(Enabled(pCmd), row.bWithDocuments ? std::optional<bool>(true) : std::nullopt);
    }
}

TEST_F(FindCommands, FindNextTakesASelectedWordAndSearchesForward)
{
    CQuillmereDoc* pDoc = OpenActive(L"next.php", "<?php\n$a = $needle;\n$b = $needle;\n$c = $needle;\n");
    ASSERT_NE(pDoc, nullptr);
    const std::wstring sText = TextOf(pDoc);
    const int n1 = int(sText.find(L"needle")), n2 = int(sText.find(L"needle", n1 + 1));
    Request()->m_findOptions.GetFindHistory().Add(L"other");
    Request()->m_findOptions.SetFlags(8 | 2);
    Request()->m_scopeData.SetScope(kOpenDocuments);

    Select(pDoc, n1, n1 + 6);
    Command(L"CFindNextCommand")->Execute(0);
    Pump(5);
    EXPECT_EQ(Request()->GetFindText(), L"needle");
    EXPECT_EQ(Request()->m_findOptions.GetFindHistory().GetAt(1), L"other");
    EXPECT_EQ(Request()->m_findOptions.m_nFlags, 2) << "regular expressions off, match case kept";
    EXPECT_EQ(Request()->m_scopeData.m_nScope, kCurrentDocument);
    EXPECT_EQ(Selection(pDoc), Range(n2, n2 + 6));

    // Nothing selected: the newest entry again, only the direction bit changes.
    Select(pDoc, 0, 0);
    Request()->m_findOptions.SetFlags(2 | 4);
    const int nCount = Request()->m_findOptions.GetFindHistory().GetCount();
    Command(L"CFindNextCommand")->Execute(0);
    Pump(5);
    EXPECT_EQ(Request()->m_findOptions.GetFindHistory().GetCount(), nCount);
    EXPECT_EQ(Request()->m_findOptions.m_nFlags, 2) << "find next clears the up bit";
    EXPECT_EQ(Selection(pDoc), Range(n1, n1 + 6));

    Command(L"CFindPreviousCommand")->Execute(0);
    Pump(5);
    EXPECT_EQ(Request()->m_findOptions.m_nFlags, 2 | 4) << "find previous sets it";
}

// A selection equal to the newest entry changes no history; the pass goes on unless the
// request had to change.
TEST_F(FindCommands, TheNewestEntrySelectedAgainResetsThePassOnlyForAChangedRequest)
{
    CQuillmereDoc* pDoc = OpenActive(L"again.php", "<?php\n$x = 'abc';\n$y = 'abc';\n");
    ASSERT_NE(pDoc, nullptr);
    auto* pNext = dynamic_cast<CBaseIterFindCommand*>(Command(L"CFindNextCommand"));
    ASSERT_NE(pNext, nullptr);
    struct SRow
    {
        int nFlags;
        int nScope;
        bool bReset;
    };
    for (const SRow& row : {SRow{0, kCurrentDocument, false}, SRow{8, kCurrentDocument, true},
                            SRow{0, kOpenDocuments, true}, SRow{1, kCurrentDocument, false}})
    {
        SCOPED_TRACE(testing::Message() << "flags " << row.nFlags << " scope " << row.nScope);
        Request()->m_findOptions.GetFindHistory().Add(L"abc");
        Request()->m_findOptions.SetFlags(row.nFlags);
        Request()->m_scopeData.SetScope(row.nScope);
        Select(pDoc, 0, 0);
        Finder().FindNext(); // selects the first 'abc' and starts a pass
        Pump(5);
        const Range found = Selection(pDoc);
        ASSERT_EQ(found.second - found.first, 3);
        ASSERT_FALSE(Finder().GetSearchState()->IsReset());
        const int nCount = Request()->m_findOptions.GetFindHistory().GetCount();
        EXPECT_TRUE(pNext->TakeSelectionAsFindText());
        EXPECT_EQ(Request()->m_findOptions.GetFindHistory().GetCount(), nCount);
        EXPECT_EQ(Request()->GetFindText(), L"abc");
        EXPECT_EQ(Finder().GetSearchState()->IsReset(), row.bReset);
    }
    Select(pDoc, 3, 3);
    EXPECT_FALSE(pNext->TakeSelectionAsFindText()) << "an empty selection takes nothing";
    CloseEverything();
    EXPECT_FALSE(pNext->TakeSelectionAsFindText()) << "nor does no view at all";
}

TEST_F(FindCommands, GoToLineAsksForALineOfTheDocumentAndPutsTheCaretAtItsStart)
{
    std::string sText;
    for (int i = 1; i <= 10; ++i)
        sText += "line " + std::to_string(i) + (i < 10 ? "\n" : "");
    CQuillmereDoc* pDoc = OpenActive(L"ten.txt", sText);
    ASSERT_NE(pDoc, nullptr);
    QM::SDK::ICommand* pGoTo = Command(L"CGoToLineCommand");
    ASSERT_NE(pGoTo, nullptr);
    const std::wstring sDoc = TextOf(pDoc);
    const int nLast = int(sDoc.rfind(L"line 10"));
    struct SRow
    {
        const wchar_t* szAnswer;
        int nResult;
        int nCaretAfter; // -1: where it was
    };
    const SRow aRows[] = {
        {L"1", Win::IDOK, 0}, {L"10", Win::IDOK, nLast}, {L"0", Win::IDOK, -1}, {L"11", Win::IDOK, -1},
        {L"", Win::IDOK, -1}, {L"5", Win::IDCANCEL, -1}, {L"99999999999", Win::IDOK, -1},
    };
    for (const SRow& row : aRows)
    {
        SCOPED_TRACE(testing::Message() << "answer '" << Win::ToUtf8(row.szAnswer) << "'");
        Select(pDoc, 9, 9);
        std::wstring sLabel, sCaption;
        m_responder.PushHandler(
            [&](const Win::SDialogRequest& request) -> std::optional<Win::SDialogAnswer>
            {
                Win::CDialog* pDialog = request.pDialog;
                if (!pDialog)
                    return Win::SDialogAnswer{Win::IDCANCEL, {}};
                sCaption = request.sCaption;
                sLabel = pDialog->GetDlgItemText(CGoToLineDlg::kRangeLabel);
                pDialog->SetDlgItemText(CGoToLineDlg::kLineEdit, row.szAnswer);
                pDialog->ClickButton(Win::UINT(row.nResult));
                return Win::SDialogAnswer{row.nResult, {}};
            });
        pGoTo->Execute(0);
        Pump(5);
        EXPECT_EQ(sCaption, L"Go to line");
        EXPECT_EQ(sLabel, L"Line number (1 - 10)");
        const int nCaret = row.nCaretAfter < 0 ? 9 : row.nCaretAfter;
        EXPECT_EQ(Selection(pDoc), Range(nCaret, nCaret));
    }
    EXPECT_EQ(m_responder.GetUnexpectedCount(), 0);
}

TEST_F(FindCommands, GoToLineWithoutATextViewAsksNothing)
{
    Command(L"CGoToLineCommand")->Execute(0);
    EXPECT_TRUE(m_responder.GetRequests().empty());
    EXPECT_THROW(CGoToLineDlg(10, nullptr), QM::Base::CCriticalError);
}

TEST_F(FindCommands, ChooseScopeFollowsProjectDocumentsAndSelection)
{
    ASSERT_NE(Runner(), nullptr);
    struct SRow
    {
        bool bInFiles;
        bool bProject;
        bool bDocument;
        bool bTwoLines;
        int nScope;
    };
    const SRow aRows[] = {
        {true, true, true, false, kCurrentProject},    {true, false, true, false, kOpenDocuments},
        {true, false, false, false, kCustomFolders},   {true, true, false, false, kCurrentProject},
        {false, true, true, false, kCurrentDocument},  {false, false, true, true, kSelectedText},
        {false, true, true, true, kSelectedText},      {false, true, false, false, kCurrentProject},
        {false, false, false, false, kCustomFolders},
    };
    for (const SRow& row : aRows)
    {
        SCOPED_TRACE(testing::Message() << "in files " << row.bInFiles << " project " << row.bProject
                                        << " document " << row.bDocument << " two lines " << row.bTwoLines);
        CloseEverything();
        std::optional<FindFilesTest::CProjectSwap> project;
        if (row.bProject)
            project.emplace(Host());
        if (row.bDocument)
        {
            CQuillmereDoc* pDoc = OpenActive(L"scope.php", "<?php\n$a = 1;\n$b = 2;\n");
            ASSERT_NE(pDoc, nullptr);
            Select(pDoc, 7, row.bTwoLines ? 16 : 9);
        }
        Request()->m_scopeData.SetScope(-1);
        Runner()->ChooseScope(row.bInFiles);
        EXPECT_EQ(Request()->m_scopeData.m_nScope, row.nScope);
    }
}

TEST_F(FindCommands, TextAtCursorGrowsAnEmptySelectionToTheWord)
{
    ASSERT_NE(Runner(), nullptr);
    CQuillmereDoc* pDoc = OpenActive(L"words.txt", "alpha beta gamma\na++b\n\tx\nsecond line");
    ASSERT_NE(pDoc, nullptr);
    struct SRow
    {
        Range selection;
        const wchar_t* szText;
        Range after;
    };
    const SRow aRows[] = {
        {{8, 8}, L"beta", {6, 10}},        // between the second and third letter
        {{6, 6}, L"", {6, 6}},             // right before a word after a space
        {{0, 0}, L"", {0, 0}},             // at the start of a line
        {{5, 5}, L"", {5, 5}},             // on a space
        {{16, 16}, L"", {16, 16}},         // on the line end
        {{19, 19}, L"++", {18, 20}},       // between two plus signs
        {{10, 10}, L"", {10, 10}},         // on the space behind a word
        {{23, 23}, L"", {23, 23}},         // on a word that follows a tab
        {{2, 13}, L"pha beta ga", {2, 13}}, // a selection is taken as it is
        {{11, 20}, L"gamma\na++", {11, 20}}, // also over lines
        {{20, 18}, L"++", {18, 20}},       // ends in any order
    };
    for (const SRow& row : aRows)
    {
        SCOPED_TRACE(testing::Message() << "selection " << row.selection.first << "-" << row.selection.second);
        EditorText::Select(EditOf(pDoc), row.selection.first, row.selection.second, false);
        EXPECT_EQ(Runner()->GetTextAtCursor(), row.szText);
        EXPECT_EQ(Selection(pDoc), row.after);
    }
    SetTextAtCursor(0);
    Select(pDoc, 8, 8);
    EXPECT_EQ(Runner()->GetTextAtCursor(), L"") << "the option is off";
    EXPECT_EQ(Selection(pDoc), Range(8, 8));
    SetTextAtCursor(1);
    CloseEverything();
    EXPECT_EQ(Runner()->GetTextAtCursor(), L"") << "no document";
}

// Find and replace in files stay enabled without documents and open the window all the same.
TEST_F(FindCommands, FindInFilesWithoutDocumentsOpensTheWindowOverCustomFolders)
{
    ASSERT_NE(Dialog(), nullptr);
    for (const wchar_t* szName : {L"CFindAllCommand", L"CReplaceAllCommand"})
    {
        SCOPED_TRACE(testing::Message() << Win::ToUtf8(szName));
        Request()->m_scopeData.SetScope(kCurrentDocument);
        Command(szName)->Execute(0);
        Pump(10);
        EXPECT_TRUE(Dialog()->IsShown());
        EXPECT_EQ(Request()->m_scopeData.m_nScope, kCustomFolders);
        Dialog()->Hide();
    }
}

TEST_F(FindCommands, CtrlFInAWordOpensTheWindowOnFindWithThatWord)
{
    CQuillmereDoc* pDoc = OpenActive(L"ctrlf.php", "<?php\n$total = compute($value);\n");
    ASSERT_NE(pDoc, nullptr);
    ASSERT_NE(Dialog(), nullptr);
    Select(pDoc, 18, 18); // inside "compute"
    Command(L"CFindCommand")->Execute(0);
    Pump(10);
    EXPECT_TRUE(Dialog()->IsShown());
    EXPECT_EQ(Dialog()->GetActiveTab(), 0);
    EXPECT_EQ(Selection(pDoc), Range(15, 22));
    EXPECT_EQ(Dialog()->GetPage().GetFindCombo().GetText(), L"compute");
    EXPECT_EQ(Request()->m_scopeData.m_nScope, kCurrentDocument);

    Command(L"CReplaceAllCommand")->Execute(0);
    Pump(10);
    EXPECT_EQ(Dialog()->GetActiveTab(), 1);
    EXPECT_EQ(Request()->m_scopeData.m_nScope, kOpenDocuments);
}

// The main frame's hot keys act while the find window is the active window, as they do from
// a window the frame owns on Windows: F3 in the find box finds the next match.
TEST_F(FindCommands, FThreeInTheFindWindowFindsTheNextMatch)
{
    CQuillmereDoc* pDoc = OpenActive(L"keys.php", "<?php\n$a = marker();\n$b = marker();\n");
    ASSERT_NE(pDoc, nullptr);
    ASSERT_NE(Dialog(), nullptr);
    const std::wstring sText = TextOf(pDoc);
    const int n1 = int(sText.find(L"marker")), n2 = int(sText.find(L"marker", n1 + 1));
    Select(pDoc, n1 + 2, n1 + 2);
    Command(L"CFindCommand")->Execute(0);
    Pump(10);
    ASSERT_TRUE(Dialog()->IsShown());
    ASSERT_EQ(Selection(pDoc), Range(n1, n1 + 6));
    QWidget* pWindow = Dialog()->GetWidget();
    ASSERT_NE(pWindow, nullptr);
    QApplication::setActiveWindow(pWindow);
    Pump(5);
    QWidget* pFocus = QApplication::focusWidget();
    QTest::keyClick(pFocus && pFocus->window() == pWindow ? pFocus : pWindow, Qt::Key_F3);
    Pump(10);
    EXPECT_EQ(Selection(pDoc), Range(n2, n2 + 6));
}

TEST_F(FindCommands, TheSearchMenusTheToolbarButtonsAndTheResultsBarExist)
{
    // Without documents the menu of every state shows; each entry shows its key.
    EXPECT_EQ(MenuEntries(QStringLiteral("&Search")),
              (VS{L"Find &in Files...\tCtrl+Shift+F", L"Repl&ace in Files...\tCtrl+Shift+H"}));
    ASSERT_NE(OpenActive(L"menu.php", "<?php\n"), nullptr);
    EXPECT_EQ(MenuEntries(QStringLiteral("&Search")),
              (VS{L"&Find\tCtrl+F", L"&Replace\tCtrl+H", L"Find &Next\tF3", L"Find &Previous\tShift+F3",
                  L"Go to line\tCtrl+G", L"Find &in Files...\tCtrl+Shift+F", L"Repl&ace in Files...\tCtrl+Shift+H",
                  L"Incremental Find\tCtrl+I"}));

    QM::SDK::IToolBar* pToolBar = Host().GetMainFrame()->GetMainToolBar();
    VS aButtons;
    for (int i = 0; i < pToolBar->GetButtonCount(); ++i)
        aButtons.push_back(pToolBar->GetButtonText(i));
    const auto it = std::find(aButtons.begin(), aButtons.end(), L"&Find");
    ASSERT_NE(it, aButtons.end()) << "the toolbar has the find button";
    ASSERT_NE(it, aButtons.begin());
    EXPECT_EQ(VS(it - 1, std::min(it + 3, aButtons.end())), (VS{L"", L"&Find", L"&Replace", L"Find &in Files..."}));

    ASSERT_NE(UI(), nullptr);
    QM::SDK::IBar* pBar = UI()->GetOutputBar();
    ASSERT_NE(pBar, nullptr);
    EXPECT_NE(UI()->GetOutputWnd(), nullptr);
    QM::SDK::IContextMenu* pMenu = UI()->GetOutputContextMenu();
    ASSERT_NE(pMenu, nullptr);
    EXPECT_EQ(pMenu->GetItem({})->GetItemCount(), 10) << "five commands, each with its separator";
    for (const wchar_t* szName : {L"CFindOutputCopySelCmd", L"CFindOutputCopyCmd", L"CFindOutputClearAllCmd",
                                  L"CFindOutputGotoTagCmd", L"CFindOutputStopFindAllCmd"})
    {
        SCOPED_TRACE(testing::Message() << Win::ToUtf8(szName));
        QM::SDK::ICommand* pCmd = Command(szName);
        ASSERT_NE(pCmd, nullptr);
        EXPECT_NE(pCmd->GetImageResourceId(), nullptr) << "its picture of bitmap 218";
    }
}

TEST_F(FindCommands, TheControllerClosesTheWindowAndSwitchesFindAll)
{
    ASSERT_NE(OpenActive(L"controller.php", "<?php\n$a = 1;\n"), nullptr);
    QM::SDK::IFinderController* pController = Host().GetFinderController();
    ASSERT_NE(pController, nullptr);
    ASSERT_NE(Dialog(), nullptr);
    Command(L"CFindCommand")->Execute(0);
    Pump(10);
    ASSERT_TRUE(Dialog()->IsShown());
    Win::CWnd* pFindAll = Dialog()->GetPage().GetDlgItem(1532);
    ASSERT_NE(pFindAll, nullptr);
    pController->EnableFindAll(false);
    EXPECT_FALSE(pFindAll->IsWindowEnabled());
    pController->EnableFindAll(true);
    EXPECT_TRUE(pFindAll->IsWindowEnabled());
    Host().GetASManager()->GetVariable(L"Find:MarkerText")->SetString(L"marked");
    pController->CloseDialog();
    EXPECT_FALSE(Dialog()->IsShown());
    EXPECT_EQ(Host().GetASManager()->GetVariable(L"Find:MarkerText")->GetString(), L"");
}
