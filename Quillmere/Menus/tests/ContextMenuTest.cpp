// Context menus: trees of commands with their position rule, duplicate captions refused in
// ordinary menus and allowed in temporary ones, the menu built from the tree with its default
// entry, the popup that routes a choice to the main window, and the manager that owns them.
#include "Quillmere/Menus/ContextMenu.h"
#include "MenusTestSupport.h"
#include "Quillmere/Commands/CommandsStorage.h"
#include "Win/Gui/App.h"
#include "Win/Gui/Menu.h"

#include <QAction>
#include <QApplication>
#include <QFont>
#include <QMenu>

#include <gtest/gtest.h>

#include <memory>

using namespace MenusTest;
using namespace Win;
using QM::SDK::CEmptyCmd;
using QM::SDK::IContextMenu;
using QM::SDK::IMenuItem;
using VS = std::vector<std::wstring>;

namespace
{

class ContextMenuTest : public ::testing::Test
{
protected:
    VS m_runs;
    CCommandsStorage m_storage{nullptr, nullptr};
    CContextMenuManager m_manager{&m_storage};
};

TEST_F(ContextMenuTest, OrdinaryMenusRefuseASecondEqualCaptionTemporaryMenusShowBoth)
{
    IContextMenu* pMenu = m_manager.CreateContextMenu(0);
    auto pRoot = pMenu->GetItem({});
    pRoot->AddCommand(new CRunCmd(&m_runs, L"&Close"), -1, 0);
    try
    {
        // Another kind of command, same caption.
        pRoot->AddCommand(new CEmptyCmd(L"&Close"), -1, 0);
        ADD_FAILURE() << "a second \"&Close\" was added";
    }
    catch (const QM::SDK::CMenuException& e)
    {
        EXPECT_EQ(e.GetMessage(), L"Menu exception: Cant't Insert Menu Item!!!");
    }
    EXPECT_THROW(pRoot->AddSubMenu(new CEmptyCmd(L"&Close"), -1), QM::SDK::CMenuException);
    EXPECT_EQ(pRoot->GetItemCount(), 1);

    IContextMenu* pTemp = m_manager.CreateContextMenu(1);
    auto pTempRoot = pTemp->GetItem({});
    QM::SDK::ICommand* pFirst = new CRunCmd(&m_runs, L"index.php");
    pTempRoot->AddCommand(pFirst, -1, 0);
    pTempRoot->AddCommand(new CRunCmd(&m_runs, L"index.php"), -1, 0);
    const HMENU hMenu = pTemp->BuildWithDefault(-1);
    EXPECT_EQ(Entries(hMenu, true), (VS{L"index.php", L"index.php"}));
    EXPECT_EQ(GetMenuItemID(hMenu, 0), 35000u);
    EXPECT_EQ(GetMenuItemID(hMenu, 1), 35001u);
    DestroyMenu(hMenu);

    // Refilling starts from nothing: the old commands are released and numbering starts again.
    pTempRoot->RemoveAll();
    EXPECT_FALSE(QM::Base::IsAlive(pFirst));
    EXPECT_EQ(pTempRoot->GetItemCount(), 0);
    pTempRoot->AddCommand(new CRunCmd(&m_runs, L"other.php"), -1, 0);
    const HMENU hAgain = pTemp->BuildWithDefault(-1);
    EXPECT_EQ(GetMenuItemID(hAgain, 0), 35000u);
    DestroyMenu(hAgain);
}

TEST_F(ContextMenuTest, PositionsAreMinusOneOrAnExistingIndex)
{
    auto pRoot = m_manager.CreateContextMenu(0)->GetItem({});
    pRoot->AddCommand(new CRunCmd(&m_runs, L"B"), -1, 0);
    pRoot->AddCommand(new CRunCmd(&m_runs, L"A"), 0, 0);
    pRoot->AddSeparator(-1);
    for (int nBad : {3, 4, -2})
    {
        try
        {
            pRoot->AddCommand(new CRunCmd(&m_runs, L"C" + std::to_wstring(nBad)), nBad, 0);
            ADD_FAILURE() << nBad;
        }
        catch (const QM::Base::CWorkError& e)
        {
            EXPECT_EQ(e.GetMessage(), L"Internal exception: (nPos == -1) || ((0 <= nPos) && (nPos < (int) "
                                      L"m_aSubItems.size()))");
        }
        EXPECT_THROW(pRoot->AddSeparator(nBad), QM::Base::CWorkError);
        EXPECT_THROW(pRoot->AddSubMenu(new CEmptyCmd(L"S"), nBad), QM::Base::CWorkError);
    }
    EXPECT_EQ(pRoot->GetItemCount(), 3);
    // An empty item accepts only -1.
    auto pEmpty = m_manager.CreateContextMenu(1)->GetItem({});
    EXPECT_THROW(pEmpty->AddCommand(new CRunCmd(&m_runs, L"X"), 0, 0), QM::Base::CWorkError);
}

TEST_F(ContextMenuTest, TheTreeBuildsIntoAMenuWithItsDefaultEntry)
{
    IContextMenu* pMenu = m_manager.CreateContextMenu(0);
    auto pRoot = pMenu->GetItem({});
    pRoot->AddCommand(new CRunCmd(&m_runs, L"&Open"), -1, 0);
    pRoot->AddSeparator(-1);
    auto pBookmarks = pRoot->AddSubMenu(new CEmptyCmd(L"Bookmarks"), -1);
    pBookmarks->AddCommand(new CRunCmd(&m_runs, L"Toggle Bookmark"), -1, 0);
    pRoot->AddSubMenu(new CEmptyCmd(L"Empty"), -1);
    // Removal is not served by context-menu items.
    pRoot->RemoveItem(L"&Open");
    pRoot->RemoveAll();

    const HMENU hMenu = pMenu->BuildWithDefault(0);
    EXPECT_EQ(Entries(hMenu, true), (VS{L"&Open", L"-", L">Lesezeichen", L"-"}));
    EXPECT_EQ(Entries(GetSubMenu(hMenu, 2), true), (VS{L"Lesezeichen umschalten"}));
    EXPECT_EQ(GetMenuDefaultItem(hMenu, 1), 0u);
    EXPECT_EQ(GetMenuItemID(hMenu, 0), 20000u);
    DestroyMenu(hMenu);

    const HMENU hNoDefault = pMenu->BuildWithDefault(-1);
    EXPECT_EQ(GetMenuDefaultItem(hNoDefault, 1), kMenuNone);
    DestroyMenu(hNoDefault);

    EXPECT_THROW(pMenu->GetItem({L"Bookmarks"}), QM::Base::CNotImplementedYetError);
}

TEST_F(ContextMenuTest, ShowOpensAPopupOwnedByTheMainWindow)
{
    CRouterWnd mainWnd(&m_storage);
    CApp::Get()->SetMainWnd(&mainWnd);
    IContextMenu* pMenu = m_manager.CreateContextMenu(0);
    auto pRoot = pMenu->GetItem({});
    pRoot->AddCommand(new CRunCmd(&m_runs, L"&Close"), -1, 0);
    pRoot->AddCommand(new CRunCmd(&m_runs, L"Close &All"), -1, 0);

    pMenu->Show(100, 100, 0, COLORREF(-1));
    auto* pPopup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(pPopup, nullptr);
    const QList<QAction*> actions = pPopup->actions();
    ASSERT_EQ(actions.size(), 2);
    EXPECT_TRUE(actions[0]->font().bold());
    EXPECT_FALSE(actions[1]->font().bold());
    actions[1]->trigger();
    EXPECT_EQ(mainWnd.m_aCommands, (std::vector<int>{20001}));
    EXPECT_EQ(m_runs, (VS{L"Close &All"}));
    pPopup->close();
    CApp::PumpMessages();
    CApp::Get()->SetMainWnd(nullptr);
}

TEST_F(ContextMenuTest, TheManagerOwnsItsMenus)
{
    IContextMenu* pFirst = m_manager.CreateContextMenu(0);
    IContextMenu* pSecond = m_manager.CreateContextMenu(1);
    m_manager.ReleaseContextMenu(pFirst);
    EXPECT_FALSE(QM::Base::IsAlive(pFirst));
    m_manager.ReleaseContextMenu(nullptr);
    // A menu of another manager is not destroyed here.
    CContextMenuManager other(&m_storage);
    IContextMenu* pOther = other.CreateContextMenu(0);
    m_manager.ReleaseContextMenu(pOther);
    EXPECT_TRUE(QM::Base::IsAlive(pOther));
    EXPECT_TRUE(QM::Base::IsAlive(pSecond));
    {
        CContextMenuManager scoped(&m_storage);
        pSecond = scoped.CreateContextMenu(1);
    }
    EXPECT_FALSE(QM::Base::IsAlive(pSecond));
}

TEST_F(ContextMenuTest, ADeadStorageIsRefused)
{
    auto pDead = std::make_unique<CCommandsStorage>(nullptr, nullptr);
    QM::SDK::ICommandsStorage* pStorage = pDead.get();
    pDead.reset();
    EXPECT_THROW(CContextMenuManager{pStorage}, QM::Base::CAccessViolation);
    EXPECT_THROW(CContextMenu{pStorage}, QM::Base::CAccessViolation);
    EXPECT_THROW(CContextMenuItem(pStorage, L"x"), QM::Base::CAccessViolation);
}

} // namespace
