// The database tree's commands in the running program: which are enabled for each kind of
// node and state, their names, and the four context menus with their items.
#include "tests/integration/mysql/DbTreeSupport.h"

#include "Interface/SDK/IDocBarManager.h"
#include "Interface/SDK/IToolBar.h"
#include "Kit/ToolBar.h"
#include "Kit/ToolBarImages.h"
#include "Win/Gui/CmdUI.h"
#include "Win/Gui/Menu.h"

#include <QImage>

#include <map>
#include <memory>

namespace DbTreeTest
{

namespace
{

bool Enabled(QM::SDK::ICommand& cmd)
{
    Win::CCmdUI ui;
    ui.Enable(1);
    cmd.UpdateUI(&ui);
    return ui.m_bEnabled;
}

} // namespace

using DbTreeCmds = DbTree;

TEST_F(DbTreeCmds, EachCommandIsEnabledByTheSelectedNodeAndItsState)
{
    const std::string sDb = Server().NewDatabase("qm_cmds");
    Server().Sql("CREATE TABLE `" + sDb + "`.`t` (a INT)");
    Register(Admin(sDb, L"cmds-alias"));
    Win::HTREEITEM hLabel = Find(nullptr, L"cmds-alias");
    ASSERT_NE(hLabel, nullptr);
    Win::HTREEITEM hDb = Bar().GetChildItem(hLabel);
    Win::HTREEITEM hTable = Bar().GetChildItem(hDb);
    ASSERT_NE(hTable, nullptr);

    CDbDeskViewCtrl* p = &Bar();
    struct SCmd
    {
        std::unique_ptr<QM::SDK::ICommand> pCmd;
        const wchar_t* pszName;
        // Enabled with: nothing, the label, a disconnected database, a connected database, a table.
        bool aEnabled[5];
    };
    SCmd aCmds[] = {
        {std::make_unique<DbDesk::CAddHostCmd>(p, nullptr), L"CConnectCmd", {1, 1, 1, 1, 1}},
        {std::make_unique<DbDesk::CConnectCmd>(p, nullptr), L"CConnectCmd", {0, 1, 1, 1, 1}},
        {std::make_unique<DbDesk::CAddNewTable>(p, nullptr), L"CConnectCmd", {0, 0, 0, 1, 1}},
        {std::make_unique<DbDesk::CTrueConnectCmd>(p, nullptr, nullptr), L"CTrueConnectCmd", {0, 0, 1, 0, 0}},
        {std::make_unique<DbDesk::CTrueDisconnectCmd>(p, nullptr, nullptr), L"CTrueDisconnectCmd", {0, 0, 0, 1, 1}},
        {std::make_unique<DbDesk::CNewSQLFileCmd>(p, nullptr, nullptr), L"CNewSQLFile", {1, 1, 1, 1, 1}},
        {std::make_unique<DbDesk::CExportCmd>(p, nullptr), L"CExportCmd", {0, 0, 1, 1, 1}},
        {std::make_unique<DbDesk::CExportDataCmd>(p, nullptr), L"CExportCmd", {0, 0, 1, 1, 1}},
        {std::make_unique<DbDesk::CRemoveCmd>(p, nullptr), L"CRemoveCmd", {0, 1, 1, 1, 1}},
        {std::make_unique<DbDesk::CRefreshCmd>(p, nullptr), L"CRefreshCmd", {0, 0, 0, 1, 1}},
        {std::make_unique<DbDesk::CPropertiesCmd>(p, nullptr), L"CPropertiesCmd", {0, 1, 0, 0, 0}},
        {std::make_unique<DbDesk::COpenTableCmd>(p), L"COpenTableCmd", {0, 0, 0, 1, 1}},
        {std::make_unique<DbDesk::CRenameTableCmd>(p), L"CRenameTableCmd", {0, 0, 0, 0, 1}},
    };
    for (const SCmd& cmd : aCmds)
        EXPECT_EQ(cmd.pCmd->GetCommandName(), cmd.pszName);

    auto check = [&](int nState, const char* pszState)
    {
        SCOPED_TRACE(pszState);
        for (const SCmd& cmd : aCmds)
            EXPECT_EQ(Enabled(*cmd.pCmd), cmd.aEnabled[nState]) << Win::ToUtf8(cmd.pCmd->GetCaption());
    };
    Select(nullptr);
    check(0, "nothing selected");
    Select(hLabel);
    check(1, "a connection label");
    Select(hDb);
    check(3, "a connected database");
    Select(hTable);
    check(4, "a table");
    Bar().OnDisconnect();
    Select(hDb);
    check(2, "a disconnected database");
    Unregister(L"cmds-alias");
}

TEST_F(DbTreeCmds, TheFourContextMenusHoldTheirItemsInOrder)
{
    struct SMenu
    {
        int nMenu;
        VS aItems;
    };
    const SMenu aMenus[] = {
        {CDbDeskViewCtrl::kHostMenu,
         {L"Register Host", L"Register Database", L"-", L"New SQL File", L"-", L"Delete", L"-", L"Refresh", L"-",
          L"Properties"}},
        {CDbDeskViewCtrl::kDisconnectedMenu,
         {L"Connect", L"-", L"Register Host", L"Register Database", L"Create Table", L"-", L"New SQL File", L"-",
          L"Export", L"-", L"Delete", L"-", L"Refresh", L"-", L"Properties"}},
        {CDbDeskViewCtrl::kConnectedMenu,
         {L"Disconnect", L"-", L"Create Table", L"Register Host", L"Register Database", L"-", L"New SQL File", L"-",
          L"Export", L"-", L"Delete", L"-", L"Refresh", L"-", L"Properties"}},
        {CDbDeskViewCtrl::kTableMenu,
         {L"Open", L"-", L"New SQL File", L"-", L"Refresh", L"-", L"Rename", L"-", L"Export Data", L"-", L"Delete"}},
    };
    for (const SMenu& menu : aMenus)
    {
        SCOPED_TRACE(menu.nMenu);
        QM::SDK::IContextMenu* pMenu = Bar().Menu(menu.nMenu);
        ASSERT_NE(pMenu, nullptr);
        Win::HMENU hMenu = pMenu->BuildWithDefault(-1);
        VS aItems;
        for (int i = 0; i < Win::GetMenuItemCount(hMenu); ++i)
        {
            const std::wstring sText = Win::GetMenuText(hMenu, Win::UINT(i), Win::MF_BYPOSITION);
            aItems.push_back(sText.empty() ? L"-" : sText);
        }
        Win::DestroyMenu(hMenu);
        EXPECT_EQ(aItems, menu.aItems);
    }
}

// Register Host, Register Database and Create Table share the command name the program files
// them under; each still shows a picture of its own, and the same one wherever it is shown.
TEST_F(DbTreeCmds, EachRegisteringCommandShowsItsOwnPictureInTheMenusAndOnTheToolbar)
{
    const Kit::CToolBarImages& images = Kit::CToolBarImages::Get();
    const VS aCaptions{L"Register Host", L"Register Database", L"Create Table"};
    std::map<std::wstring, QImage> shown;
    QM::SDK::IToolBar* pFace = Plugin()->GetBar()->GetToolBar(3);
    auto* pToolBar = dynamic_cast<Kit::CToolBar*>(pFace);
    ASSERT_NE(pToolBar, nullptr);
    for (int i = 0; i < pFace->GetButtonCount(); ++i)
    {
        const Kit::CToolBarButton* pButton = pToolBar->GetButton(i);
        if (pButton && !pButton->IsSeparator())
            shown[pFace->GetButtonText(i)] = images.GetImage(pButton->GetImage());
    }
    for (const std::wstring& sCaption : aCaptions)
        ASSERT_FALSE(shown[sCaption].isNull()) << Win::ToUtf8(sCaption);
    EXPECT_NE(shown[L"Register Host"], shown[L"Register Database"]);
    EXPECT_NE(shown[L"Register Host"], shown[L"Create Table"]);
    EXPECT_NE(shown[L"Register Database"], shown[L"Create Table"]);
    // The plug-in's own pictures: add host, add connection, add table.
    Kit::CToolBarImages own;
    for (const auto& [sCaption, nIcon] :
         std::vector<std::pair<std::wstring, int>>{{L"Register Host", DbDesk::kIconAddHost},
                                                   {L"Register Database", DbDesk::kIconAddConnect},
                                                   {L"Create Table", DbDesk::kIconAddTable}})
        EXPECT_EQ(shown[sCaption], own.GetImage(own.AddIcon(Bar().Icon(nIcon)))) << Win::ToUtf8(sCaption);

    int nFound = 0;
    for (int nMenu : {CDbDeskViewCtrl::kHostMenu, CDbDeskViewCtrl::kDisconnectedMenu, CDbDeskViewCtrl::kConnectedMenu})
    {
        Win::HMENU hMenu = Bar().Menu(nMenu)->BuildWithDefault(-1);
        for (int i = 0; i < Win::GetMenuItemCount(hMenu); ++i)
        {
            const std::wstring sText = Win::GetMenuText(hMenu, Win::UINT(i), Win::MF_BYPOSITION);
            if (std::find(aCaptions.begin(), aCaptions.end(), sText) == aCaptions.end())
                continue;
            ++nFound;
            const int nImage = images.GetCommandImage(Win::GetMenuItemID(hMenu, i));
            EXPECT_EQ(images.GetImage(nImage), shown[sText]) << nMenu << " " << Win::ToUtf8(sText);
        }
        Win::DestroyMenu(hMenu);
    }
    EXPECT_EQ(nFound, 2 + 3 + 3);
}

} // namespace DbTreeTest
