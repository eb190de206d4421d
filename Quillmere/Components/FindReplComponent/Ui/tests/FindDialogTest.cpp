// The "Find and Replace" window in the running host, offscreen: its tabs and page, the buttons
// and keys as the user presses them, the flags and scope it hands to the search request, the
// marker text and flags the editor reads, the regular-expression menu, the folder button, and
// the handlers that enable its controls and move it off a found match.
#include "Quillmere/TextDocument/tests/DocHost.h"

#include "Interface/Editor/ITextProcessor.h"
#include "Interface/Editor/IViewEdit.h"
#include "Interface/Editor/IVisible.h"
#include "Interface/Editor/IWnd.h"
#include "Interface/Projectory/IPMComponent.h"
#include "Interface/Projectory/IProjectory.h"
#include "Interface/SDK/IDocManager.h"
#include "Interface/SDK/IPreferenceVariable.h"
#include "Interface/SDK/IView.h"
#include "Kit/MDIFrameWnd.h"
#include "Kit/TabWnd.h"
#include "Quillmere/Components/FindReplComponent/Finder/FindData.h"
#include "Quillmere/Components/FindReplComponent/Finder/FindSettings.h"
#include "Quillmere/Components/FindReplComponent/Finder/FindText/EditorText.h"
#include "Quillmere/Components/FindReplComponent/Finder/Searchers/Finder.h"
#include "Quillmere/Components/FindReplComponent/FindReplCmp.h"
#include "Quillmere/Components/FindReplComponent/Ui/FindReplUIImpl.h"
#include "Quillmere/Components/FindReplComponent/Ui/FindReplaceTabCtrl.h"
#include "Quillmere/TextDocument/QuillmereDoc.h"
#include "Quillmere/View/QuillmereView.h"
#include "Win/File.h"
#include "Win/Gui/DialogUnits.h"
#include "Win/Shell.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QWidget>

#include <filesystem>
#include <memory>
#include <random>
#include <thread>

using namespace DocTest;
using namespace QM::Find;
namespace Id = QM::Find::FindDlgIds;

namespace
{

// The window the tests work with: the one the find component's user-interface object made
// with the host's main frame, over the component's finder.
struct SWindow
{
    CFinder* pFinder = nullptr;
    CFindReplaceTabCtrl* pWindow = nullptr;
};

SWindow TheWindow()
{
    SWindow window;
    for (const auto& pComponent : Host().GetComponents(kFindReplComponentName))
        if (auto* pFind = dynamic_cast<CFindReplCmp*>(pComponent.get()))
        {
            window.pFinder = pFind->GetFinder();
            if (auto* pUI = dynamic_cast<CFindReplUIImpl*>(pFind->GetFindUI()))
                window.pWindow = pUI->GetDialog();
        }
    return window;
}

class FindDialogInHost : public CDocFixture
{
protected:
    void SetUp() override
    {
        CDocFixture::SetUp();
        ASSERT_NE(TheWindow().pWindow, nullptr) << "the find component made its window with the frame";
        Window().Hide();
        Pump(5);
        // Every test starts from the same request: no flags, the current document.
        Request().m_findOptions.SetFlags(0);
        Request().m_scopeData.SetScope(kCurrentDocument);
    }
    void TearDown() override
    {
        Window().Hide();
        CDocFixture::TearDown();
    }

    static CFindReplaceTabCtrl& Window() { return *TheWindow().pWindow; }
    static CFindReplaceDlg& Page() { return Window().GetPage(); }
    static CFinder& Finder() { return *TheWindow().pFinder; }
    static CFindData& Request() { return *Finder().GetFindData(); }

    // Offscreen, a window shown again is not activated by itself: the tests that move the
    // focus make it the active window as the window manager would.
    static void FocusWindow()
    {
        QApplication::setActiveWindow(Window().GetWidget());
        Pump(5);
    }
    static Win::CWnd* Item(Win::UINT nId) { return Page().GetDlgItem(nId); }
    static bool Enabled(Win::UINT nId) { return Item(nId) != nullptr && Item(nId)->IsWindowEnabled(); }
    static bool Visible(Win::UINT nId) { return Item(nId) != nullptr && Item(nId)->GetWidget()->isVisibleTo(Page().GetWidget()); }
    static bool Checked(Win::UINT nId) { return Page().IsDlgButtonChecked(nId) == Win::BST_CHECKED; }
    static void Click(Win::UINT nId)
    {
        EXPECT_TRUE(Page().ClickButton(nId)) << nId;
        Pump(5);
    }
    static QLineEdit* EditOf(CFindComboBox& combo)
    {
        return qobject_cast<QComboBox*>(combo.GetWidget())->lineEdit();
    }
    // Types into the find box as the keyboard does.
    static void TypeFind(const std::string& sText)
    {
        Page().GetFindCombo().SetFocus();
        QTest::keyClicks(Page().GetFindCombo().GetWidget(), QString::fromStdString(sText));
        Pump(5);
    }
    static int FlagsVar() { return Finder().GetSettings()->GetFlagsVariable()->GetInt(); }
    static std::wstring MarkerText() { return Finder().GetSettings()->GetMarkerTextVariable()->GetString(); }

    // A document of real size with the text three times, shown in its view.
    CQuillmereDoc* OpenThree(const std::wstring& sName, const std::string& sWhat)
    {
        std::string s = "<?php\n";
        for (int nPart = 0; nPart < 3; ++nPart)
        {
            for (int i = 0; i < 400; ++i)
                s += "    $value" + std::to_string(i) + " = compute(" + std::to_string(i) + ");\n";
            s += "    // " + sWhat + "\n";
        }
        CQuillmereDoc* pDoc = Open(sName, s);
        if (pDoc != nullptr)
        {
            static_cast<QM::SDK::IView*>(ViewOf(pDoc))->Activate(false);
            Pump(10);
        }
        return pDoc;
    }
    static std::pair<int, int> Selection(CQuillmereDoc* pDoc)
    {
        std::pair<int, int> r;
        EditorText::GetSelection(ViewOf(pDoc)->GetViewEdit(), r.first, r.second);
        return r;
    }
    static std::vector<int> Occurrences(CQuillmereDoc* pDoc, const std::wstring& sWhat)
    {
        std::vector<int> a;
        const std::wstring sText = TextOf(pDoc);
        for (size_t n = sText.find(sWhat); n != std::wstring::npos; n = sText.find(sWhat, n + 1))
            a.push_back(static_cast<int>(n));
        return a;
    }
};

} // namespace

TEST_F(FindDialogInHost, TheWindowHasTwoTabsOverOnePageWithEveryControl)
{
    Window().Show(L"", true);
    Pump(10);
    ASSERT_TRUE(Window().IsShown());
    EXPECT_EQ(Window().GetWindowText(), L"Find and Replace");
    Kit::CTabWnd* pTabs = Window().GetTabWnd();
    ASSERT_NE(pTabs, nullptr);
    ASSERT_EQ(pTabs->GetTabsNum(), 2);
    EXPECT_EQ(pTabs->GetTabLabel(0), L"Find");
    EXPECT_EQ(pTabs->GetTabLabel(1), L"Replace");
    EXPECT_EQ(pTabs->GetTabWnd(0), &Page());
    EXPECT_EQ(pTabs->GetTabWnd(1), &Page());
    EXPECT_EQ(pTabs->GetTabStyle(), Kit::CTabWnd::STYLE_3D_ONENOTE);
    struct SControl
    {
        Win::UINT nId;
        const wchar_t* szCaption; // null: a combo box
    };
    const SControl controls[] = {
        {1508, nullptr}, {1540, L"..."}, {1509, nullptr}, {1510, L"&Match case"}, {1511, L"Match whole &words"},
        {1513, L"Use regular expressions"}, {1535, L"Open &replaced document"}, {1523, L"&Search in subfolders"},
        {1520, L"Where"}, {1527, L"Current &document"}, {1528, L"All &open documents"}, {1530, L"Selected te&xt"},
        {1531, L"Cus&tom"}, {1538, L"Current pro&ject"}, {1521, L"Where:"}, {1522, nullptr}, {1526, L"..."},
        {1525, L"File types:"}, {1524, nullptr}, {1515, L"&Find next"}, {1539, L"Find &Previous"},
        {1532, L"Find &All"}, {1514, L"R&eplace"}, {1516, L"Replace A&ll"}, {1533, L"Sto&p"}, {2, L"&Close"},
        {1517, L"Find what:"}, {1518, L"Replace with:"},
    };
    for (const auto& c : controls)
    {
        Win::CWnd* pItem = Item(c.nId);
        ASSERT_NE(pItem, nullptr) << c.nId;
        if (c.szCaption != nullptr)
            EXPECT_EQ(Page().GetDlgItemText(c.nId), c.szCaption) << c.nId;
        else
            EXPECT_NE(dynamic_cast<CFindComboBox*>(pItem), nullptr) << c.nId;
    }
    // The page's size in dialog units, and a control's place.
    EXPECT_EQ(Page().GetClientRect().right, Win::DluToPixelsX(300));
    EXPECT_EQ(Item(1515)->GetWindowRect().left - Page().GetWindowRect().left, Win::DluToPixelsX(242));
}

TEST_F(FindDialogInHost, StopIsDisabledAtTheFirstShowing)
{
    // The window is made at its first showing: this one (or an earlier test's, which leaves it
    // as it found it).
    Window().Show(L"", true);
    Pump(5);
    EXPECT_FALSE(Enabled(Id::kStop));
    EXPECT_TRUE(Enabled(Id::kFindAll));
}

// The frame's making leaves the window to its first showing (the largest single part of the
// frame otherwise). What comes before is kept for it: a Close stores nothing from controls that
// do not exist yet (the flags and scope of the request stay), and the documents opened before
// are followed once it exists (closing the last one switches the scope to Custom).
TEST_F(FindDialogInHost, TheWindowIsMadeAtItsFirstShowingWithWhatCameBefore)
{
    QM::SDK::IMainFrame* pFrame = Host().GetMainFrame();
    ASSERT_NE(pFrame, nullptr);
    CFindReplaceTabCtrl window(&Finder());
    window.Create(pFrame->GetFrameWnd(), &Host());
    EXPECT_FALSE(window.IsWindow());
    EXPECT_FALSE(window.IsShown());
    EXPECT_EQ(window.GetActiveTab(), -1);

    CQuillmereDoc* pDoc = OpenThree(L"before.php", "needle");
    ASSERT_NE(pDoc, nullptr);
    Request().m_findOptions.SetFlags(kMatchCase | kWholeWords);
    Request().m_scopeData.SetScope(kOpenDocuments);
    window.Close();
    window.Hide();
    window.EnableFindAll(false);
    EXPECT_FALSE(window.IsWindow());
    EXPECT_EQ(Request().m_findOptions.m_nFlags, kMatchCase | kWholeWords);
    EXPECT_EQ(Request().m_scopeData.m_nScope, kOpenDocuments);

    window.Show(L"first", false);
    Pump(10);
    ASSERT_TRUE(window.IsShown());
    EXPECT_EQ(window.GetActiveTab(), 1);
    CFindReplaceDlg& page = window.GetPage();
    EXPECT_EQ(page.GetFindCombo().GetText(), L"first");
    EXPECT_EQ(page.IsDlgButtonChecked(Id::kMatchCase), Win::BST_CHECKED);
    EXPECT_EQ(page.IsDlgButtonChecked(Id::kOpenDocuments), Win::BST_CHECKED);
    // Centred over its owner, as the window made with the frame was.
    const Win::RECT owner = pFrame->GetFrameWnd()->GetWindowRect();
    const Win::RECT made = window.GetWindowRect();
    EXPECT_NEAR((made.left + made.right) / 2, (owner.left + owner.right) / 2, 2);
    // The document opened before the window was made is followed.
    Manager().CloseAll()->Close();
    Pump(10);
    EXPECT_EQ(page.IsDlgButtonChecked(Id::kCustom), Win::BST_CHECKED);
    EXPECT_FALSE(page.GetDlgItem(Id::kOpenDocuments)->IsWindowEnabled());
    window.Hide();
    Request().m_findOptions.SetFlags(0);
    Request().m_scopeData.SetScope(kCurrentDocument);
}

// A finder over the data folder's histories reads them when its window is first made, not when
// the window object is made with the frame: the boxes then list what the file held.
TEST_F(FindDialogInHost, TheHistoriesAreReadWhenTheWindowIsFirstMade)
{
    QM::SDK::IMainFrame* pFrame = Host().GetMainFrame();
    ASSERT_NE(pFrame, nullptr);
    const std::wstring sPath = Host().GetDataFolder() + L"find.xml";
    const bool bHadFile = Win::FileExists(sPath);
    const std::string sBefore = bHadFile ? Win::ReadWholeFile(sPath) : std::string();
    {
        CFinder writer;
        writer.Init(&Host());
        writer.GetFindData()->m_findOptions.m_find.Add(L"older needle");
        writer.GetFindData()->m_findOptions.m_find.Add(L"newer needle");
        writer.GetFindData()->m_findOptions.m_replace.Add(L"pin");
    }
    {
        CFinder finder;
        finder.Init(&Host());
        CFindReplaceTabCtrl window(&finder);
        window.Create(pFrame->GetFrameWnd(), &Host());
        EXPECT_FALSE(finder.IsRequestRead()) << "the window object alone reads nothing";
        window.Show(L"", false);
        Pump(10);
        ASSERT_TRUE(window.IsShown());
        EXPECT_TRUE(finder.IsRequestRead());
        CFindComboBox& combo = window.GetPage().GetFindCombo();
        ASSERT_GE(combo.GetCount(), 2);
        EXPECT_EQ(combo.GetLBText(0), L"newer needle");
        EXPECT_EQ(combo.GetLBText(1), L"older needle");
        EXPECT_EQ(combo.GetText(), L"newer needle");
        window.Hide();
    }
    // The host's own finder writes its histories at its end: leave the file as it was.
    if (bHadFile)
        Win::WriteWholeFile(sPath, sBefore);
    else
        std::filesystem::remove(std::filesystem::path(Win::ToUtf8(sPath)));
}

TEST_F(FindDialogInHost, FindAllAndStopFollowTheSearchHandedOverFromTheWorker)
{
    Window().Show(L"", true);
    // The signals come on the finder's worker thread.
    std::thread([] { Finder().sigSearchStarted(); }).join();
    EXPECT_TRUE(PumpUntil([] { return Enabled(Id::kStop); }, 2000));
    EXPECT_FALSE(Enabled(Id::kFindAll));
    std::thread([] { Finder().sigSearchFinished(); }).join();
    EXPECT_TRUE(PumpUntil([] { return !Enabled(Id::kStop); }, 2000));
    EXPECT_TRUE(Enabled(Id::kFindAll));
}

TEST_F(FindDialogInHost, ReplaceTabShowsTheReplaceControlsAndCtrlTabGoesBackAndForth)
{
    Window().Show(L"", true);
    Pump(5);
    EXPECT_EQ(Window().GetActiveTab(), 0);
    EXPECT_FALSE(Page().IsReplaceMode());
    for (const Win::UINT nId : {Id::kReplaceLabel, Id::kReplaceText, Id::kReplace, Id::kReplaceAll})
        EXPECT_FALSE(Visible(nId)) << nId;
    EXPECT_FALSE(Enabled(Id::kOpenReplaced));

    Page().GetFindCombo().SetFocus();
    QWidget* pFocus = Page().GetFindCombo().GetWidget();
    QTest::keyClick(pFocus, Qt::Key_Tab, Qt::ControlModifier);
    Pump(5);
    EXPECT_EQ(Window().GetActiveTab(), 1);
    EXPECT_TRUE(Page().IsReplaceMode());
    for (const Win::UINT nId : {Id::kReplaceLabel, Id::kReplaceText, Id::kReplace, Id::kReplaceAll})
        EXPECT_TRUE(Visible(nId)) << nId;
    EXPECT_TRUE(Enabled(Id::kOpenReplaced));

    // The second Ctrl+Tab returns to the first tab.
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : pFocus, Qt::Key_Tab,
                    Qt::ControlModifier);
    Pump(5);
    EXPECT_EQ(Window().GetActiveTab(), 0);
    EXPECT_FALSE(Page().IsReplaceMode());
    EXPECT_FALSE(Visible(Id::kReplaceText));

    // Show on the Replace tab, as "&Replace" does.
    Window().Show(L"", false);
    Pump(5);
    EXPECT_EQ(Window().GetActiveTab(), 1);
    EXPECT_TRUE(Visible(Id::kReplaceAll));
}

TEST_F(FindDialogInHost, FindNextAfterFindPreviousSearchesDownAgain)
{
    CQuillmereDoc* pDoc = OpenThree(L"next.php", "needle");
    ASSERT_NE(pDoc, nullptr);
    const std::vector<int> at = Occurrences(pDoc, L"needle");
    ASSERT_EQ(at.size(), 3u);
    // The caret between the second and the third.
    EditorText::Select(ViewOf(pDoc)->GetViewEdit(), at[1] + 10, at[1] + 10, false);
    Pump(5);
    Window().Show(L"needle", true);
    Pump(5);
    Page().CheckDlgButton(Id::kMatchCase, Win::BST_CHECKED);

    Click(Id::kFindPrevious);
    EXPECT_EQ(Selection(pDoc), std::make_pair(at[1], at[1] + 6));
    EXPECT_EQ(Request().m_findOptions.m_nFlags, kSearchUp | kMatchCase);
    Click(Id::kFindNext);
    EXPECT_EQ(Selection(pDoc), std::make_pair(at[2], at[2] + 6));
    EXPECT_EQ(Request().m_findOptions.m_nFlags, kMatchCase) << "only bit 4 cleared, the boxes' bits back";
    EXPECT_EQ(Request().GetFindText(), L"needle");
    // Enter in the find box is "&Find next", the default button: round to the first.
    Click(Id::kFindPrevious);
    QTest::keyClick(Page().GetFindCombo().GetWidget(), Qt::Key_Return);
    Pump(5);
    EXPECT_EQ(Selection(pDoc), std::make_pair(at[2], at[2] + 6));
    EXPECT_EQ(Request().m_findOptions.m_nFlags & kSearchUp, 0);
}

TEST_F(FindDialogInHost, TwoFindPreviousKeepTheUpBitAndAReplaceThenGoesUpward)
{
    CQuillmereDoc* pDoc = OpenThree(L"prev.php", "needle");
    ASSERT_NE(pDoc, nullptr);
    const std::vector<int> at = Occurrences(pDoc, L"needle");
    ASSERT_EQ(at.size(), 3u);
    EditorText::Select(ViewOf(pDoc)->GetViewEdit(), at[2] + 6, at[2] + 6, false);
    Pump(5);
    Window().Show(L"needle", false);
    Pump(5);
    Page().GetReplaceCombo().SetWindowText(L"pin");

    Click(Id::kFindPrevious);
    Click(Id::kFindPrevious);
    EXPECT_EQ(Selection(pDoc), std::make_pair(at[1], at[1] + 6));
    EXPECT_NE(Request().m_findOptions.m_nFlags & kSearchUp, 0);
    // Shift+Enter is Find Previous too, and keeps the bit.
    Page().GetFindCombo().SetFocus();
    QTest::keyClick(Page().GetFindCombo().GetWidget(), Qt::Key_Return, Qt::ShiftModifier);
    Pump(5);
    EXPECT_EQ(Selection(pDoc), std::make_pair(at[0], at[0] + 6));
    EXPECT_NE(Request().m_findOptions.m_nFlags & kSearchUp, 0);

    // The occurrence at the selection goes, and the search goes on upward: round to the last.
    Click(Id::kReplace);
    const std::wstring sText = TextOf(pDoc);
    EXPECT_EQ(sText.substr(at[0], 3), L"pin");
    const std::vector<int> left = Occurrences(pDoc, L"needle");
    ASSERT_EQ(left.size(), 2u);
    EXPECT_EQ(Selection(pDoc), std::make_pair(left[1], left[1] + 6));
    EXPECT_EQ(Request().GetReplaceText(), L"pin");
}

TEST_F(FindDialogInHost, MatchCaseAndWholeWordsWriteTheirOwnBitsOfFindFlags)
{
    Window().Show(L"", true);
    Pump(5);
    Finder().GetSettings()->GetFlagsVariable()->SetInt(0);
    Page().CheckDlgButton(Id::kMatchCase, Win::BST_UNCHECKED);
    Page().CheckDlgButton(Id::kWholeWords, Win::BST_UNCHECKED);
    struct SStep
    {
        Win::UINT nClick;
        int nFlags; // "Find:Flags" after the click: 1 match case, 2 whole word
    };
    const SStep steps[] = {
        {Id::kMatchCase, 1},  {Id::kWholeWords, 3}, {Id::kWholeWords, 1}, // unchecking whole words keeps bit 1
        {Id::kWholeWords, 3}, {Id::kMatchCase, 2},  {Id::kWholeWords, 0},
    };
    for (const auto& step : steps)
    {
        Click(step.nClick);
        EXPECT_EQ(FlagsVar(), step.nFlags) << "after clicking " << step.nClick;
    }
}

TEST_F(FindDialogInHost, FindAllWithAnEmptyBoxKeepsTheWindowAndRecordsTheEmptyText)
{
    Request().m_findOptions.GetFindHistory().Add(L"older");
    Window().Show(L"", true);
    Pump(5);
    Page().GetFindCombo().SetWindowText(L"");
    Click(Id::kFindAll);
    EXPECT_TRUE(Window().IsShown());
    EXPECT_FALSE(Finder().IsFindAllStarted());
    EXPECT_EQ(Request().m_findOptions.GetFindHistory().GetFirst(), L"");
    EXPECT_EQ(Request().m_findOptions.GetFindHistory().GetAt(1), L"older");
}

TEST_F(FindDialogInHost, FindAllWithATextHidesTheWindowAndRunsTheSearch)
{
    ASSERT_NE(OpenThree(L"all.php", "needle"), nullptr);
    Window().Show(L"needle", true);
    Pump(5);
    Click(Id::kFindAll);
    EXPECT_FALSE(Window().IsShown());
    EXPECT_TRUE(PumpUntil([] { return !Finder().IsFindAllStarted(); }, 10000));
    // Its end reached the buttons through the user-interface thread.
    EXPECT_TRUE(PumpUntil([] { return Enabled(Id::kFindAll) && !Enabled(Id::kStop); }, 2000));
}

TEST_F(FindDialogInHost, ReplaceAllOverFilesAnsweredNoReplacesNothing)
{
    const std::string sBody = "<?php\n// needle one\n// needle two\n";
    Win::WriteFileAtomic(File(L"closed.php"), sBody);
    for (const int nScope : {kCustomFolders, kCurrentProject})
    {
        SCOPED_TRACE(nScope);
        Window().Show(L"needle", false);
        Pump(5);
        Page().CheckRadioButton(Id::kCurrentDocument, Id::kCurrentProject, CFindReplaceDlg::ScopeToRadio(nScope));
        Page().GetReplaceCombo().SetWindowText(L"pin");
        Page().GetLookInCombo().SetWindowText(m_folder.W());
        Page().GetFileTypesCombo().SetWindowText(L"*.php");
        const std::size_t nAsked = m_responder.GetRequests().size();
        m_responder.Push(Win::IDNO);
        Click(Id::kReplaceAll);
        ASSERT_EQ(m_responder.GetRequests().size(), nAsked + 1);
        const Win::SDialogRequest& ask = m_responder.GetRequests().back();
        EXPECT_EQ(ask.eKind, Win::EDialogKind::MessageBox);
        EXPECT_EQ(ask.sText, L"Some un-opened files can be changed, and you won't have an ability to undo this "
                             L"changes\r\nDo you want to continue?");
        EXPECT_EQ(Read(L"closed.php"), sBody);
        EXPECT_TRUE(Window().IsShown());
        EXPECT_EQ(Request().m_scopeData.m_nScope, nScope);
        EXPECT_EQ(Request().GetFindText(), L"needle");
        EXPECT_EQ(Request().GetReplaceText(), L"pin");
        EXPECT_EQ(Request().m_scopeData.GetLookInHistory().GetFirst(), m_folder.W());
        EXPECT_EQ(Request().m_scopeData.GetFileTypeHistory().GetFirst(), L"*.php");
    }
}

TEST_F(FindDialogInHost, FolderButtonAppendsWhatDiffersFromTheWholeLookInText)
{
    Window().Show(L"", true);
    Pump(5);
    Page().CheckRadioButton(Id::kCurrentDocument, Id::kCurrentProject, Id::kCustom);
    Page().GetScopeHandler().ApplyScopeRadio(Id::kCustom);
    // A look-in text of several folders, longer than any fixed path buffer, passes whole.
    std::wstring sLong;
    for (int i = 0; i < 40; ++i)
        sLong += (i ? L";" : L"") + std::wstring(L"/srv/www/site") + std::to_wstring(i) + L"/public_html";
    ASSERT_GT(sLong.size(), 260u);
    // The browser answers only with folders that exist.
    const std::wstring a = File(L"a");
    const std::wstring b = File(L"b");
    const std::wstring A = File(L"A");
    for (const std::wstring& s : {a, b, A})
        std::filesystem::create_directories(Win::ToUtf8(s));
    struct SRow
    {
        std::wstring sBox;
        std::wstring sChosen;
        std::wstring sAfter;
    };
    // The browser gives a folder with its closing "/", which names the same folder as without.
    const SRow rows[] = {
        {L"", b, b + L"/"},
        {a, b, a + L";" + b + L"/"},
        {a, a, a},                                         // the same folder changes nothing
        {a, A, a + L";" + A + L"/"},                       // paths compare as the platform does
        {a + L";" + b, a, a + L";" + b + L";" + a + L"/"}, // only the whole text is compared
        {a, L"", a},                                       // cancelled
        {sLong, b, sLong + L";" + b + L"/"},
    };
    for (const auto& row : rows)
    {
        Page().GetLookInCombo().SetWindowText(row.sBox);
        if (row.sChosen.empty())
            m_responder.Push(Win::IDCANCEL);
        else
            m_responder.PushPaths({row.sChosen});
        Click(Id::kBrowseFolder);
        ASSERT_FALSE(m_responder.GetRequests().empty());
        EXPECT_EQ(m_responder.GetRequests().back().eKind, Win::EDialogKind::Folder);
        EXPECT_EQ(m_responder.GetRequests().back().sInitialFolder, row.sBox);
        EXPECT_EQ(Page().GetLookInCombo().GetText(), row.sAfter) << row.sBox << " + " << row.sChosen;
        EXPECT_EQ(Page().GetLookInText(), row.sAfter);
    }
}

TEST_F(FindDialogInHost, RegularExpressionMenuInsertsItsTokenAndPlacesTheCaret)
{
    Window().Show(L"", true);
    Pump(5);
    EXPECT_FALSE(Enabled(Id::kRegexMenuButton)) << "without regular expressions there is no menu";
    Click(Id::kRegularExpressions);
    EXPECT_TRUE(Enabled(Id::kRegexMenuButton));

    // The user puts the caret at 5 in the find box, then opens the menu, which takes the focus.
    FocusWindow();
    Page().GetFindCombo().SetFocus();
    Page().GetFindCombo().SetWindowText(L"abcdefgh");
    Page().GetFindCombo().SetEditSel(5, 5);
    // The menu itself: its items in order with the separators after 32837, 32842, 32846 and 32855.
    Click(Id::kRegexMenuButton);
    QMenu* pMenu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(pMenu, nullptr);
    QStringList aShown;
    for (QAction* pAction : pMenu->actions())
        aShown << (pAction->isSeparator() ? QStringLiteral("-") : pAction->text());
    QStringList aExpected;
    for (const SRegexItem& item : CFindReplaceDlg::GetRegexItems())
    {
        aExpected << QString::fromStdWString(item.sCaption);
        if (item.bSeparatorAfter)
            aExpected << QStringLiteral("-");
    }
    aExpected << QStringLiteral("Help on Pattern Matching");
    EXPECT_EQ(aShown.join(QLatin1Char('|')).remove(QLatin1Char('&')), aExpected.join(QLatin1Char('|')).remove(QLatin1Char('&')));
    // "[]" chosen with the caret at 5: the caret stands between the brackets.
    for (QAction* pAction : pMenu->actions())
        if (pAction->text().startsWith(QStringLiteral("[]")))
            pMenu->setActiveAction(pAction);
    QTest::keyClick(pMenu, Qt::Key_Return);
    Pump(5);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    EXPECT_EQ(Page().GetFindCombo().GetText(), L"abcde[]fgh");
    int nStart = -1;
    int nEnd = -1;
    Page().GetFindCombo().GetEditSel(nStart, nEnd);
    EXPECT_EQ(nStart, 6);
    EXPECT_EQ(nEnd, 6);

    // Every item, by its command as the menu sends it.
    for (const SRegexItem& item : CFindReplaceDlg::GetRegexItems())
    {
        Page().GetFindCombo().SetWindowText(L"abcdefgh");
        Page().GetFindCombo().SetEditSel(5, 5);
        Page().SendMessage(Win::WM_COMMAND, Win::MAKEWPARAM(int(item.nCommand), int(Win::BN_CLICKED)), 0);
        EXPECT_EQ(Page().GetFindCombo().GetText(), L"abcde" + item.sText + L"fgh") << item.nCommand;
        Page().GetFindCombo().GetEditSel(nStart, nEnd);
        EXPECT_EQ(nStart, 5 + item.nOffset) << item.nCommand;
        EXPECT_EQ(nEnd, 5 + item.nOffset) << item.nCommand;
    }
    // A selection is replaced, and stays as long as the token after it.
    Page().GetFindCombo().SetWindowText(L"abcdefgh");
    Page().GetFindCombo().SetEditSel(2, 4);
    Page().SendMessage(Win::WM_COMMAND, Win::MAKEWPARAM(32846, int(Win::BN_CLICKED)), 0);
    EXPECT_EQ(Page().GetFindCombo().GetText(), L"ab()efgh");

    // The help item opens PCRE2's pattern syntax through the desktop's "open".
    std::vector<std::pair<std::wstring, std::wstring>> aOpened;
    const Win::ShellLauncher previous = Win::SetShellLauncher(
        [&aOpened](const std::wstring& sVerb, const std::wstring& sTarget)
        {
            aOpened.emplace_back(sVerb, sTarget);
            return true;
        });
    Page().SendMessage(Win::WM_COMMAND, Win::MAKEWPARAM(int(Id::kRegexHelp), int(Win::BN_CLICKED)), 0);
    Win::SetShellLauncher(previous);
    ASSERT_EQ(aOpened.size(), 1u);
    EXPECT_EQ(aOpened[0].first, L"open");
    EXPECT_EQ(aOpened[0].second, CFindReplaceDlg::kRegexHelpUrl);
    Click(Id::kRegularExpressions);
}

TEST_F(FindDialogInHost, CloseEmptiesTheMarkerTextUntilTheFindBoxOrACommandSetsItAgain)
{
    Window().Show(L"marked", true);
    Pump(5);
    EXPECT_EQ(MarkerText(), L"marked");
    Page().CheckDlgButton(Id::kWholeWords, Win::BST_CHECKED);
    Click(Id::kClose);
    EXPECT_FALSE(Window().IsShown());
    EXPECT_EQ(MarkerText(), L"");
    EXPECT_NE(Request().m_findOptions.m_nFlags & kWholeWords, 0) << "Close stores the flags";
    Page().CheckDlgButton(Id::kWholeWords, Win::BST_UNCHECKED);

    Window().Show(L"", true);
    Pump(5);
    EXPECT_EQ(MarkerText(), L"") << "an opening without a text leaves it empty";
    TypeFind("x");
    EXPECT_EQ(MarkerText(), Page().GetFindCombo().GetText());
    // Esc is the page's Close too.
    QTest::keyClick(Page().GetFindCombo().GetWidget(), Qt::Key_Escape);
    Pump(5);
    EXPECT_FALSE(Window().IsShown());
    EXPECT_EQ(MarkerText(), L"");
    Window().Show(L"again", true);
    EXPECT_EQ(MarkerText(), L"again");
}

TEST_F(FindDialogInHost, HistoryBoxWalksRoundWithTheArrowsAndAPickMovesToTheFront)
{
    CFDStringArray& history = Request().m_findOptions.GetFindHistory();
    for (const wchar_t* sz : {L"third", L"second", L"first"})
        history.Add(sz);
    Window().Show(L"", true);
    Pump(5);
    CFindComboBox& box = Page().GetFindCombo();
    ASSERT_GE(box.GetCount(), 3);
    EXPECT_EQ(box.GetLBText(0), L"first");
    box.SetFocus();
    box.SetCurSel(0);
    QTest::keyClick(box.GetWidget(), Qt::Key_Up);
    Pump(5);
    EXPECT_EQ(box.GetCurSel(), box.GetCount() - 1) << "Up from the first goes to the last";
    QTest::keyClick(box.GetWidget(), Qt::Key_Down);
    Pump(5);
    EXPECT_EQ(box.GetCurSel(), 0) << "Down from the last goes to the first";
    QTest::keyClick(box.GetWidget(), Qt::Key_Down);
    Pump(5);
    EXPECT_EQ(box.GetText(), L"second");
    EXPECT_EQ(history.GetFirst(), L"first") << "the arrows do not reorder the history";
    // Ctrl+A selects the whole text.
    box.SetEditSel(1, 1);
    QTest::keyClick(box.GetWidget(), Qt::Key_A, Qt::ControlModifier);
    int nStart = 0;
    int nEnd = 0;
    box.GetEditSel(nStart, nEnd);
    EXPECT_EQ(nStart, 0);
    EXPECT_EQ(nEnd, 6);
    // A pick from the list: the entry moves to the front, and the list follows.
    QComboBox* pCombo = qobject_cast<QComboBox*>(box.GetWidget());
    pCombo->setCurrentIndex(2);
    Q_EMIT pCombo->activated(2);
    Pump(5);
    EXPECT_EQ(history.GetFirst(), L"third");
    EXPECT_EQ(box.GetLBText(0), L"third");
    EXPECT_EQ(box.GetLBText(1), L"first");
}

TEST_F(FindDialogInHost, EditSelectionSurvivesTheFocusGoingAway)
{
    Window().Show(L"keepsel", true);
    // Focus moves inside the active window only.
    auto focus = [](CFindComboBox& combo)
    {
        FocusWindow();
        combo.SetFocus();
        Pump(5);
        EXPECT_EQ(QApplication::focusWidget(), combo.GetWidget());
    };
    CFindComboBox& box = Page().GetFindCombo();
    focus(box);
    box.SetEditSel(2, 4);
    Page().GetLookInCombo().EnableWindow(true);
    focus(Page().GetLookInCombo());
    EXPECT_EQ(Page().GetLastFocusedCombo(), &Page().GetLookInCombo());
    focus(box);
    int nStart = 0;
    int nEnd = 0;
    box.GetEditSel(nStart, nEnd);
    EXPECT_EQ(nStart, 2);
    EXPECT_EQ(nEnd, 4);
    EXPECT_EQ(Page().GetLastFocusedCombo(), &box);
}

TEST_F(FindDialogInHost, ScopeRadiosEnableWhatBelongsToThem)
{
    Window().Show(L"", true);
    Pump(5);
    struct SRow
    {
        Win::UINT nRadio;
        bool bFolders;
        bool bFileTypes;
        bool bFindAll;
    };
    const SRow rows[] = {
        {Id::kCurrentDocument, false, false, true}, {Id::kOpenDocuments, false, false, true},
        {Id::kSelectedText, false, false, false},   {Id::kCustom, true, true, true},
        {Id::kCurrentProject, false, true, true},
    };
    for (const auto& row : rows)
    {
        Page().GetScopeHandler().ApplyScopeRadio(row.nRadio);
        for (const Win::UINT nId : {Id::kWhereLabel, Id::kLookIn, Id::kBrowseFolder, Id::kSubfolders})
            EXPECT_EQ(Enabled(nId), row.bFolders) << row.nRadio << " " << nId;
        for (const Win::UINT nId : {Id::kFileTypesLabel, Id::kFileTypes})
            EXPECT_EQ(Enabled(nId), row.bFileTypes) << row.nRadio << " " << nId;
        EXPECT_EQ(Enabled(Id::kFindAll), row.bFindAll) << row.nRadio;
    }
    // Any other identifier changes nothing.
    Page().GetScopeHandler().ApplyScopeRadio(Id::kFindNext);
    EXPECT_TRUE(Enabled(Id::kFileTypes));
    EXPECT_FALSE(Enabled(Id::kLookIn));
    // A scope the page cannot show is refused.
    EXPECT_THROW(CFindReplaceDlg::ScopeToRadio(5), QM::Base::CWorkError);
    EXPECT_THROW(CFindReplaceDlg::ScopeToRadio(-1), QM::Base::CWorkError);
}

TEST_F(FindDialogInHost, ClosingTheLastDocumentSwitchesToCustomAndOpeningOneEnablesTheRadiosAgain)
{
    CQuillmereDoc* pDoc = OpenThree(L"last.php", "needle");
    ASSERT_NE(pDoc, nullptr);
    Window().Show(L"", true);
    Pump(5);
    Page().CheckRadioButton(Id::kCurrentDocument, Id::kCurrentProject, Id::kCurrentDocument);
    for (const Win::UINT nId : {Id::kCurrentDocument, Id::kOpenDocuments, Id::kSelectedText})
        EXPECT_TRUE(Enabled(nId));
    // The user closes the document (nothing to save: it is unchanged).
    Manager().CloseAll()->Close();
    Pump(10);
    EXPECT_TRUE(Checked(Id::kCustom));
    EXPECT_FALSE(Checked(Id::kCurrentDocument));
    for (const Win::UINT nId : {Id::kCurrentDocument, Id::kOpenDocuments, Id::kSelectedText})
        EXPECT_FALSE(Enabled(nId)) << nId;
    EXPECT_TRUE(Enabled(Id::kLookIn)) << "what Custom needs";

    ASSERT_NE(OpenThree(L"again.php", "needle"), nullptr);
    for (const Win::UINT nId : {Id::kCurrentDocument, Id::kOpenDocuments, Id::kSelectedText})
        EXPECT_TRUE(Enabled(nId)) << nId;
    EXPECT_TRUE(Checked(Id::kCustom)) << "Custom stays checked";
}

TEST_F(FindDialogInHost, WindowMovesOffTheSelectionRightUpLeftOrDown)
{
    const Win::RECT rcParent{0, 0, 1000, 800};
    struct SRow
    {
        const char* szWhere;
        Win::RECT rcWindow;
        Win::RECT rcSelection;
        Win::RECT rcMoved;
    };
    const SRow rows[] = {
        {"apart: nothing moves", {100, 100, 400, 300}, {500, 500, 560, 515}, {100, 100, 400, 300}},
        {"right when there is room", {100, 100, 400, 300}, {150, 150, 210, 165}, {220, 100, 520, 300}},
        {"up when the right is too narrow", {600, 400, 900, 600}, {650, 450, 800, 465}, {600, 240, 900, 440}},
        {"left when neither", {600, 100, 900, 300}, {650, 150, 800, 165}, {340, 100, 640, 300}},
        {"down otherwise", {100, 100, 400, 300}, {150, 150, 750, 165}, {100, 175, 400, 375}},
    };
    for (const auto& row : rows)
    {
        const Win::RECT rc = CFRDlgSelectionChangeHandler::MoveOffSelection(row.rcWindow, row.rcSelection, rcParent);
        EXPECT_EQ(rc.left, row.rcMoved.left) << row.szWhere;
        EXPECT_EQ(rc.top, row.rcMoved.top) << row.szWhere;
        EXPECT_EQ(rc.right, row.rcMoved.right) << row.szWhere;
        EXPECT_EQ(rc.bottom, row.rcMoved.bottom) << row.szWhere;
    }
}

TEST_F(FindDialogInHost, AFoundMatchUnderTheWindowMovesTheWindowOffIt)
{
    CQuillmereDoc* pDoc = OpenThree(L"cover.php", "needle");
    ASSERT_NE(pDoc, nullptr);
    const std::vector<int> at = Occurrences(pDoc, L"needle");
    Window().Show(L"needle", true);
    Pump(10);
    Click(Id::kFindNext);
    Pump(10);
    // Put the window over the match the search selected, then select it again as a search does.
    QM::Editor::IViewEdit* pEdit = ViewOf(pDoc)->GetViewEdit();
    const std::pair<int, int> sel = Selection(pDoc);
    ASSERT_EQ(sel.second - sel.first, 6);
    Win::CWnd* pViewWnd = ViewOf(pDoc);
    const Win::RECT rcView = pViewWnd->GetWindowRect();
    const Win::RECT rcWindow = Window().GetWindowRect();
    const int nWidth = rcWindow.right - rcWindow.left;
    const int nHeight = rcWindow.bottom - rcWindow.top;
    const Win::POINT caret = pEdit->GetTextProcessor()->GetVisible()->GetCaretClientPos();
    Win::POINT screen = pEdit->GetWnd()->ClientToScreen(caret);
    Window().MoveWindow(screen.x - nWidth / 2, screen.y - nHeight / 2, nWidth, nHeight);
    Pump(10);
    const Win::RECT rcCovering = Window().GetWindowRect();
    EditorText::Select(pEdit, sel.first, sel.second, false);
    Pump(10);
    const Win::RECT rcAfter = Window().GetWindowRect();
    EXPECT_NE(rcAfter.left != rcCovering.left || rcAfter.top != rcCovering.top, false)
        << "the window moved off the match";
    EXPECT_EQ(rcAfter.right - rcAfter.left, nWidth);
    (void)rcView;
    (void)at;
}

TEST_F(FindDialogInHost, ClosingAProjectSwitchesToCustomAndOpeningOneEnablesCurrentProject)
{
    QM::Projectory::IProjectory* pProject = QM::Projectory::FindProjectory(&Host());
    ASSERT_NE(pProject, nullptr) << "the host loads the project manager";
    std::filesystem::create_directories(Win::ToUtf8(File(L"site")));
    Win::WriteFileAtomic(File(L"site/site.qmpprj"), "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\r\n"
                                                    "<project name=\"x\"><settings></settings></project>");
    ASSERT_NE(OpenThree(L"outside.php", "needle"), nullptr);
    Window().Show(L"", true);
    Pump(5);
    EXPECT_FALSE(Enabled(Id::kCurrentProject)) << "no project yet";
    pProject->OpenProject(File(L"site/site.qmpprj"));
    ASSERT_TRUE(pProject->IsOpened());
    Pump(5);
    EXPECT_TRUE(Enabled(Id::kCurrentProject));
    Page().CheckRadioButton(Id::kCurrentDocument, Id::kCurrentProject, Id::kCurrentDocument);

    pProject->CloseProject(false);
    Pump(5);
    EXPECT_TRUE(Checked(Id::kCustom));
    EXPECT_FALSE(Checked(Id::kCurrentDocument));
    EXPECT_FALSE(Enabled(Id::kCurrentProject));
    EXPECT_TRUE(Enabled(Id::kLookIn));
    EXPECT_TRUE(Enabled(Id::kCurrentDocument)) << "the documents are still open";

    // Shown again with no project: the Custom enabling holds while the stored scope shows.
    Request().m_scopeData.SetScope(kCurrentDocument);
    Window().Show(L"", true);
    EXPECT_TRUE(Checked(Id::kCurrentDocument));
    EXPECT_FALSE(Enabled(Id::kCurrentProject));
}

// The tabs, the scope radios and the documents in a seeded random order, against a model of
// what the user should see after each step.
TEST_F(FindDialogInHost, TabsRadiosAndDocumentsFollowTheirModelInAnyOrder)
{
    Window().Show(L"", true);
    Pump(5);
    Manager().CloseAll()->Close();
    Pump(5);
    Page().CheckRadioButton(Id::kCurrentDocument, Id::kCurrentProject, Id::kCustom);
    Page().GetScopeHandler().ApplyScopeRadio(Id::kCustom);
    Page().GetDocHandler().CheckDocuments();
    struct SModel
    {
        int nTab = 0;
        int nDocs = 0;
        Win::UINT nChecked = Id::kCustom;
        Win::UINT nApplied = Id::kCustom; // the radio whose enabling shows
    } model;
    const Win::UINT aRadios[] = {Id::kCurrentDocument, Id::kOpenDocuments, Id::kSelectedText, Id::kCustom,
                                 Id::kCurrentProject};
    auto isDocRadio = [](Win::UINT n)
    { return n == Id::kCurrentDocument || n == Id::kOpenDocuments || n == Id::kSelectedText; };
    std::mt19937 random(20261220);
    int nFile = 0;
    for (int nStep = 0; nStep < 40; ++nStep)
    {
        const int nAction = int(random() % 5);
        std::string sDid;
        switch (nAction)
        {
        case 0:
            sDid = "Ctrl+Tab";
            QTest::keyClick(Page().GetFindCombo().GetWidget(), Qt::Key_Tab, Qt::ControlModifier);
            model.nTab = 1 - model.nTab;
            break;
        case 1:
        {
            const int nTab = int(random() % 2);
            sDid = "tab " + std::to_string(nTab);
            Window().SetActiveTab(nTab);
            model.nTab = nTab;
            break;
        }
        case 2:
        {
            const Win::UINT nRadio = aRadios[random() % 5];
            sDid = "radio " + std::to_string(nRadio);
            const bool bClickable = nRadio == Id::kCustom || (isDocRadio(nRadio) && model.nDocs > 0);
            EXPECT_EQ(Page().ClickButton(nRadio), bClickable) << sDid;
            if (bClickable)
                model.nChecked = model.nApplied = nRadio;
            break;
        }
        case 3:
            if (model.nDocs >= 2)
                continue;
            sDid = "open";
            ASSERT_NE(Open(L"doc" + std::to_wstring(nFile++) + L".php", "<?php\necho 1;\n"), nullptr);
            ++model.nDocs;
            break;
        default:
            sDid = "close all";
            Manager().CloseAll()->Close();
            if (model.nDocs > 0 && isDocRadio(model.nChecked))
                model.nChecked = model.nApplied = Id::kCustom;
            model.nDocs = 0;
            break;
        }
        Pump(2);
        SCOPED_TRACE("step " + std::to_string(nStep) + ": " + sDid);
        ASSERT_EQ(Window().GetActiveTab(), model.nTab);
        EXPECT_EQ(Page().IsReplaceMode(), model.nTab == 1);
        EXPECT_EQ(Visible(Id::kReplaceText), model.nTab == 1);
        EXPECT_EQ(Enabled(Id::kOpenReplaced), model.nTab == 1);
        EXPECT_TRUE(Checked(model.nChecked));
        for (const Win::UINT nRadio : {Id::kCurrentDocument, Id::kOpenDocuments, Id::kSelectedText})
            EXPECT_EQ(Enabled(nRadio), model.nDocs > 0) << nRadio;
        EXPECT_EQ(Enabled(Id::kLookIn), model.nApplied == Id::kCustom);
        EXPECT_EQ(Enabled(Id::kFileTypes), model.nApplied == Id::kCustom || model.nApplied == Id::kCurrentProject);
        EXPECT_EQ(Enabled(Id::kFindAll), model.nApplied != Id::kSelectedText);
    }
}
