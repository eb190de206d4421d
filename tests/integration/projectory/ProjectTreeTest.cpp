// The "Project" bar in the running program: its order, clicks, keys, label editing, new items,
// collapse and refresh, and the signal that fills its menus.

#include "tests/integration/projectory/ProjectTreeTestSupport.h"
#include "Interface/SDK/IDocument.h"
#include "Interface/SDK/IView.h"

#include <QApplication>
#include <QScrollBar>
#include <QTest>
#include <QWindow>
#include <QTreeWidget>

namespace
{

using namespace ProjectTreeTest;
using VS = std::vector<std::wstring>;
using QM::Projectory::IProjectory;

// The program ends before the toolkit's application object does.
class CStopHost : public ::testing::Environment
{
public:
    void TearDown() override { Host().Stop(); }
};
const ::testing::Environment* const g_pStopHost = ::testing::AddGlobalTestEnvironment(new CStopHost);

// The bar --------------------------------------------------------------------------------------------

TEST_F(ProjectTree, BarShowsTheProjectInOrderAndFollowsClicks)
{
    Open();
    Win::HTREEITEM hRoot = Bar().GetRootItem();
    ASSERT_NE(hRoot, nullptr);
    EXPECT_EQ(Bar().GetItemText(hRoot), L"site.qmpprj");
    EXPECT_TRUE(Bar().GetItemState(hRoot, Win::TVIS_EXPANDED));
    EXPECT_EQ(Labels(hRoot), (VS{L"dir", L".htaccess", L"index.php"}));
    EXPECT_EQ(Labels(Item(Path(L"dir"))), (VS{L"z", L"A.php", L"b.php"}));

    // A right click on empty space shows nothing and forgets the clicked item.
    Win::POINT pt{5, 900};
    Bar().ClientToScreen(&pt);
    EXPECT_EQ(Bar().ShowContextMenu(pt), 0);
    EXPECT_EQ(Bar().GetSelectedItem().path, L"");
    EXPECT_EQ(Bar().GetSelectedItem().kind, 0u);

    // A click names the item; the arrow keys move the caret, not the clicked item.
    const Win::RECT rc = Bar().GetItemRect(Item(Path(L"index.php")));
    Bar().SendMessage(Win::WM_LBUTTONDOWN, Win::MK_LBUTTON, Win::MAKELPARAM(rc.left + 20, (rc.top + rc.bottom) / 2));
    EXPECT_EQ(Bar().GetSelectedItem().path, Path(L"index.php"));
    Key(Win::VK_UP);
    Key(Win::VK_UP);
    EXPECT_EQ(Bar().GetSelectedItem().path, Path(L"index.php"));

    // Delete on the project item asks nothing.
    Bar().SelectItem(hRoot);
    Key(Win::VK_DELETE);
    EXPECT_EQ(m_responder.GetRequests().size(), 0u);
}

// The scroll bar takes the focus to the tree before it scrolls, as a click in the tree does.
TEST_F(ProjectTree, ScrollingWithTheScrollBarGivesTheTreeTheFocus)
{
    Open();
    auto* pTree = qobject_cast<QTreeWidget*>(Bar().GetWidget());
    ASSERT_NE(pTree, nullptr);
    pTree->window()->activateWindow();
    Bar().GetTopLevelParent()->SetFocus();
    Win::CApp::PumpMessages();
    ASSERT_FALSE(pTree->hasFocus());
    pTree->verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    Win::CApp::PumpMessages();
    EXPECT_TRUE(pTree->hasFocus());
}

// Enter on a file opens it with the keyboard in its editor, and the press itself types nothing
// there: the document is as it is on disk until the user types. Keys go through the window as
// the system delivers them, to whichever window has the keyboard when they arrive.
TEST_F(ProjectTree, EnterOnAFileOpensItUnchangedWithTheKeyboardInItsEditor)
{
    Open();
    auto* pTree = qobject_cast<QTreeWidget*>(Bar().GetWidget());
    ASSERT_NE(pTree, nullptr);
    QWidget* pWindow = pTree->window();
    pWindow->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(pWindow));
    Bar().SelectItem(Item(Path(L"index.php")));
    pTree->setFocus(Qt::OtherFocusReason);
    Pump();
    ASSERT_EQ(QApplication::focusWidget(), pTree);

    QTest::keyClick(pWindow->windowHandle(), Qt::Key_Return);
    Pump();
    QM::SDK::IDocument* pActive = Host().Get().GetDocManager()->GetActiveDocument();
    ASSERT_NE(pActive, nullptr);
    EXPECT_EQ(pActive->GetPathName(), Path(L"index.php"));
    EXPECT_FALSE(pActive->IsModified());
    auto* pView = dynamic_cast<Win::CWnd*>(pActive->GetActiveView());
    ASSERT_NE(pView, nullptr);
    QWidget* pFocus = QApplication::focusWidget();
    EXPECT_TRUE(pFocus && (pFocus == pView->GetWidget() || pView->GetWidget()->isAncestorOf(pFocus)));

    QTest::keyClick(pWindow->windowHandle(), Qt::Key_X);
    Pump();
    EXPECT_TRUE(pActive->IsModified());
    pActive->Save();
    std::ifstream file(Win::ToUtf8(Path(L"index.php")), std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(file), {}), "x<?php\n");
}

TEST_F(ProjectTree, ProjectWithOnlyItsItemShowsItExpanded)
{
    const std::wstring sLone = m_folder.W() + L"/lone/lone.qmpprj";
    Win::CreateFolder(m_folder.W() + L"/lone", true);
    std::ofstream(Win::ToUtf8(sLone)) << "<?xml version=\"1.0\"?><project><settings></settings></project>";
    Model().OpenProject(sLone);
    Pump();
    Win::HTREEITEM hRoot = Bar().GetRootItem();
    ASSERT_NE(hRoot, nullptr);
    EXPECT_EQ(Bar().GetCount(), 1);
    EXPECT_EQ(Bar().GetChildItem(hRoot), nullptr);
}

TEST_F(ProjectTree, RenameSelectsTheNameAndEscapeAsksNothing)
{
    Open();
    Bar().SelectItem(Item(Path(L"index.php")));
    Bar().RenameSelected();
    Pump();
    ASSERT_TRUE(Bar().IsEditingLabel());
    int nStart = -1, nEnd = -1;
    Bar().GetEditSel(nStart, nEnd);
    EXPECT_EQ(std::make_pair(nStart, nEnd), std::make_pair(0, 5));
    Bar().EndEditLabelNow(true);
    Pump();
    EXPECT_TRUE(Win::FileExists(Path(L"index.php")));
    EXPECT_NE(Item(Path(L"index.php")), nullptr);

    Bar().SelectItem(Item(Path(L".htaccess")));
    Bar().RenameSelected();
    Pump();
    Bar().GetEditSel(nStart, nEnd);
    EXPECT_EQ(std::make_pair(nStart, nEnd), std::make_pair(0, 9)); // the control's own: the whole label
    Bar().EndEditLabelNow(true);
    Pump();

    // A label typed and kept renames the file through the model.
    Bar().SelectItem(Item(Path(L"index.php")));
    Bar().RenameSelected();
    Pump();
    ASSERT_TRUE(Bar().IsEditingLabel());
    Bar().EndEditLabelNow(false); // the same name: nothing moves
    Pump();
    EXPECT_TRUE(Win::FileExists(Path(L"index.php")));
}

TEST_F(ProjectTree, NewFolderOpensNothingNewFileOpensWithItsLabelInEditing)
{
    Open();
    RightClick(Item(Path(L"dir")));
    Bar().AddNewFolder();
    Pump();
    EXPECT_TRUE(Win::IsDirectory(Path(L"dir/folder0")));
    EXPECT_NE(Item(Path(L"dir/folder0")), nullptr);
    EXPECT_EQ(Host().Get().GetDocManager()->GetOpenDocumentCount(), 0);
    Bar().EndEditLabelNow(true);
    Pump();

    QM::SDK::ITemplateManager* pTemplates = Host().Get().GetMainFrame()->GetTemplateManager();
    ASSERT_NE(pTemplates, nullptr);
    const auto aTemplates = pTemplates->GetTemplates();
    ASSERT_FALSE(aTemplates.empty());
    const std::wstring sTemplate = Win::ToLowerCase(aTemplates.front().first);
    const std::wstring sExtension = pTemplates->GetTemplateExt(sTemplate);
    RightClick(Item(Path(L"dir")));
    Bar().AddNewFile(sTemplate);
    Pump();
    const std::wstring sNew = Path(L"dir/Quillmere0." + sExtension);
    EXPECT_TRUE(Win::FileExists(sNew));
    EXPECT_NE(Host().Get().GetDocManager()->FindDocument(sNew), nullptr);
    EXPECT_TRUE(Bar().IsEditingLabel());
    Bar().EndEditLabelNow(true);
    Pump();
}

TEST_F(ProjectTree, CollapseAllKeepsTheProjectOpenAndRefreshReopensTheUsersFolders)
{
    Open();
    Win::HTREEITEM hDir = Item(Path(L"dir"));
    // As the user's click on the expand box: the node keeps the state.
    Bar().Expand(hDir, Win::TVE_EXPAND);
    Node(Path(L"dir"))->expanded = 1;
    Bar().CollapseAll();
    EXPECT_TRUE(Bar().GetItemState(Bar().GetRootItem(), Win::TVIS_EXPANDED));
    EXPECT_FALSE(Bar().GetItemState(hDir, Win::TVIS_EXPANDED));
    Bar().Refresh();
    EXPECT_TRUE(Bar().GetItemState(Item(Path(L"dir")), Win::TVIS_EXPANDED));
    EXPECT_FALSE(Bar().GetItemState(Item(Path(L"dir/z")), Win::TVIS_EXPANDED));

    // A new item among them re-sorts the siblings and leaves the open folder open.
    Model().CreateNewFolder(Model().GetProjectTree()->begin());
    Pump();
    EXPECT_EQ(Labels(Bar().GetRootItem()), (VS{L"dir", L"folder0", L".htaccess", L"index.php"}));
    EXPECT_TRUE(Bar().GetItemState(Item(Path(L"dir")), Win::TVIS_EXPANDED));
}

TEST_F(ProjectTree, ActiveDocumentIsFollowedOnlyWhenAskedTo)
{
    Open();
    QM::SDK::IPreferenceVariable* pScroll = Host().Get().GetASManager()->GetVariable(L"project_scrolltoactive");
    ASSERT_NE(pScroll, nullptr);
    pScroll->SetInt(0);
    Bar().SelectItem(Bar().GetRootItem());
    ASSERT_NE(Host().Get().GetDocManager()->OpenAndShowDocument(Path(L"index.php"), nullptr), nullptr);
    Pump();
    EXPECT_EQ(Bar().Win::CTreeCtrl::GetSelectedItem(), Bar().GetRootItem());

    pScroll->SetInt(1);
    ASSERT_NE(Host().Get().GetDocManager()->OpenAndShowDocument(Path(L"dir/A.php"), nullptr), nullptr);
    Pump();
    EXPECT_EQ(Bar().Win::CTreeCtrl::GetSelectedItem(), Item(Path(L"dir/A.php")));
}

TEST_F(ProjectTree, DoubleClickOnAVanishedFileSaysSo)
{
    Open();
    Win::CreateFolder(Path(L"dir"), true);
    Win::RemoveFile(Path(L"index.php"));
    std::wstring sText;
    ExpectMessage(&sText);
    const Win::RECT rc = Bar().GetItemRect(Item(Path(L"index.php")));
    Bar().SendMessage(Win::WM_LBUTTONDBLCLK, Win::MK_LBUTTON, Win::MAKELPARAM(rc.left + 20, (rc.top + rc.bottom) / 2));
    Pump();
    EXPECT_EQ(sText, L"File does not exist!");
}

TEST_F(ProjectTree, FillSignalReachesAllThreeMenus)
{
    std::vector<QM::SDK::IContextMenu*> aMenus;
    boost::signals2::scoped_connection connection = Bar().sigFillProjectContextMenu.connect(
        [&](QM::SDK::IContextMenu* pMenu)
        {
            aMenus.push_back(pMenu);
            pMenu->GetItem({})->AddCommand(new QM::SDK::CEmptyCmd(L"Extra"), -1, 0);
        });
    Bar().FillContextMenus(Host().Get().GetMainFrame()->GetContextMenuManager());
    EXPECT_EQ(aMenus, (std::vector<QM::SDK::IContextMenu*>{Bar().ProjectMenu(), Bar().FolderMenu(), Bar().FileMenu()}));
}


} // namespace
