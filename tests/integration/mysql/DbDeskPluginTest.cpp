// The MySQL plug-in as the program loads it from its Plugins folder: its name and place among
// the plug-ins, the "SQL" bar with its toolbar, the "&Tools" > "MySQL" entry, and the list
// written at shut-down.
#include "tests/integration/mysql/DbTreeSupport.h"

#include "Interface/SDK/IApplication.h"
#include "Interface/SDK/IQMRegistryManager.h"
#include "Interface/SDK/IDocBarManager.h"
#include "Interface/SDK/IToolBar.h"
#include "Kit/DockingBar.h"
#include "Kit/ToolBar.h"
#include "Lib/testing/MenuItems.h"
#include "Quillmere/Frame/MainFrame.h"
#include "Quillmere/Toolbars/Toolbar.h"
#include "Win/Gui/Image.h"

#include <QAction>
#include <QImage>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QToolButton>

namespace DbTreeTest
{

namespace
{

using QM::Testing::MenuEntries;
using QM::Testing::SubMenu;

QMenu* TopMenu(const QString& sText)
{
    return HostTest::TopMenu(Host(), sText);
}

} // namespace

using DbDeskPlugin = DbTree;

TEST_F(DbDeskPlugin, TheProgramLoadsItByNameAmongThePlugIns)
{
    const VS aPlugins = Host().Get().GetPlugins();
    EXPECT_NE(std::find(aPlugins.begin(), aPlugins.end(), L"MySQL Plugin"), aPlugins.end());
    ASSERT_NE(Plugin(), nullptr);
    EXPECT_EQ(Plugin()->GetComponentName(), L"CMySQLComponent");
    EXPECT_NE(Plugin()->GetIcon(), nullptr);
    EXPECT_TRUE(Win::IsIcon(Plugin()->GetIcon()));
    // Both passes ran: the store is made in the first, the bar when the frame was made.
    EXPECT_NE(Plugin()->GetConnectionStore(), nullptr);
    EXPECT_NE(Plugin()->GetBar(), nullptr);
    EXPECT_EQ(Plugin()->GetConnectionStore()->m_pComponent, &Bar());
    try
    {
        Plugin()->GetComponent(L"IParserComponent");
        ADD_FAILURE() << "a missing component is found";
    }
    catch (const QM::Base::CException& e)
    {
        EXPECT_NE(e.GetMessage().find(L"Can't find component IParserComponent"), std::wstring::npos);
    }
}

TEST_F(DbDeskPlugin, TheBarsToolbarHoldsItsButtonsAndSeparatorsWithTheirIconsByPosition)
{
    ASSERT_EQ(Bar().Connections().size(), 0u) << "no connection stored";
    QM::SDK::IToolBar* pFace = Plugin()->GetBar()->GetToolBar(3);
    auto* pToolBar = dynamic_cast<Kit::CToolBar*>(pFace);
    ASSERT_NE(pToolBar, nullptr);
    struct SButton
    {
        const wchar_t* pszCaption;
        const wchar_t* pszName;
        int nIcon;
    };
    const SButton aExpected[] = {
        {L"Register Host", L"CConnectCmd", 8},     {L"Register Database", L"CConnectCmd", 0},
        {L"Create Table", L"CConnectCmd", 9},      {L"", nullptr, -1},
        {L"Connect", L"CTrueConnectCmd", 1},       {L"Disconnect", L"CTrueDisconnectCmd", 2},
        {L"", nullptr, -1},                        {L"Delete", L"CRemoveCmd", 3},
        {L"", nullptr, -1},                        {L"Refresh", L"CRefreshCmd", 4},
        {L"", nullptr, -1},                        {L"Properties", L"CPropertiesCmd", 5},
    };
    auto* pCommands = dynamic_cast<CToolbar*>(pFace);
    ASSERT_NE(pCommands, nullptr);
    ASSERT_EQ(pFace->GetButtonCount(), int(std::size(aExpected)));
    std::size_t nCommand = 0;
    for (int i = 0; i < pFace->GetButtonCount(); ++i)
    {
        SCOPED_TRACE(i);
        const SButton& expected = aExpected[i];
        Kit::CToolBarButton* pButton = pToolBar->GetButton(i);
        ASSERT_NE(pButton, nullptr);
        EXPECT_EQ(pButton->IsSeparator(), expected.pszName == nullptr);
        if (!expected.pszName)
            continue;
        ASSERT_LT(nCommand, pCommands->GetCommands().size());
        QM::SDK::ICommand* pCmd = pCommands->GetCommands()[nCommand++];
        ASSERT_NE(pCmd, nullptr);
        EXPECT_EQ(pFace->GetButtonText(i), expected.pszCaption);
        EXPECT_EQ(pCmd->GetCaption(), expected.pszCaption);
        EXPECT_EQ(pCmd->GetCommandName(), expected.pszName);
        EXPECT_EQ(pCmd->GetImageResourceId(), Bar().Icon(expected.nIcon));
        EXPECT_NE(pCmd->GetImageResourceId(), nullptr);
    }
    EXPECT_EQ(Bar().GetImageList()->GetImageCount(), 13);
}

// The pictures of the bar's commands as the plug-in's resources hold them, each cut as a 16 x 16
// image with its mask colour made transparent, read the moment the bitmap is loaded.
QImage ReadAtOnce(Win::UINT nBitmap, Win::COLORREF crMask)
{
    Win::CBitmap bitmap;
    if (!bitmap.LoadBitmap(nBitmap, L"MySQL") || !bitmap.GetImage())
        return QImage();
    Win::CImageList list;
    list.Create(16, 16, Win::ILC_COLOR24 | Win::ILC_MASK, 1, 1);
    return list.Add(&bitmap, crMask) == 0 ? list.GetImage(0) : QImage();
}

// The bar's pictures are read only when they are wanted; whenever that is, the bar's icons and
// the images its toolbar's buttons draw, before and after the bar is shown, are the pictures read
// at once.
TEST_F(DbDeskPlugin, TheBarsPicturesAreThoseItsResourcesHoldWhenTheyAreReadLater)
{
    constexpr Win::COLORREF kWhite = 0x00FFFFFF, kBlack = 0, kOrange = 0x004080FF;
    const struct
    {
        Win::UINT nBitmap;
        Win::COLORREF crMask;
    } aPictures[] = {
        {11001, kWhite}, {11002, kWhite}, {11003, kWhite}, {11004, kWhite}, {11005, kBlack},
        {11006, kBlack}, {11007, kBlack}, {11008, kBlack}, {11009, kOrange}, {11010, kOrange},
        {11011, kWhite}, {11012, kWhite}, {11013, kWhite},
    };
    ASSERT_EQ(Bar().GetImageList()->GetImageCount(), int(std::size(aPictures)));
    std::vector<QImage> aExpected;
    for (const auto& picture : aPictures)
    {
        aExpected.push_back(ReadAtOnce(picture.nBitmap, picture.crMask));
        ASSERT_FALSE(aExpected.back().isNull()) << picture.nBitmap;
        EXPECT_EQ(aExpected.back().size(), QSize(16, 16));
    }
    auto* pToolBar = dynamic_cast<Kit::CToolBar*>(Plugin()->GetBar()->GetToolBar(3));
    ASSERT_NE(pToolBar, nullptr);
    auto* pCommands = dynamic_cast<CToolbar*>(Plugin()->GetBar()->GetToolBar(3));
    ASSERT_NE(pCommands, nullptr);
    auto check = [&](const char* pszWhen)
    {
        SCOPED_TRACE(pszWhen);
        for (std::size_t i = 0; i < aExpected.size(); ++i)
        {
            SCOPED_TRACE(testing::Message() << "icon " << i);
            EXPECT_EQ(Win::GetIconImage(Bar().Icon(int(i))), aExpected[i]);
        }
        std::size_t nCommand = 0;
        int nButtons = 0;
        for (int i = 0; i < pToolBar->GetCount(); ++i)
        {
            Kit::CToolBarButton* pButton = pToolBar->GetButton(i);
            ASSERT_NE(pButton, nullptr);
            if (pButton->IsSeparator())
                continue;
            SCOPED_TRACE(testing::Message() << "button " << i);
            ASSERT_LT(nCommand, pCommands->GetCommands().size());
            const Win::HICON hIcon = pCommands->GetCommands()[nCommand++]->GetImageResourceId();
            int nIcon = -1;
            for (std::size_t k = 0; k < aExpected.size(); ++k)
                if (Bar().Icon(int(k)) == hIcon)
                    nIcon = int(k);
            ASSERT_GE(nIcon, 0);
            // What the button's face draws: its icon at the bar's picture size.
            auto* pFace = qobject_cast<QToolButton*>(pButton->GetButtonWidget());
            ASSERT_NE(pFace, nullptr);
            EXPECT_EQ(pFace->icon().pixmap(QSize(16, 16)).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied),
                      aExpected[std::size_t(nIcon)]);
            ++nButtons;
        }
        EXPECT_EQ(nButtons, 8);
    };
    check("before the bar is shown");
    Host().Get().GetMainFrame()->GetDocBarManager()->ShowBar(Plugin()->GetBar(), 1);
    Pump(100);
    ASSERT_TRUE(pToolBar->IsWindowVisible());
    check("the bar shown");
}

// The program's window at its first start: the bar at its default width shows every button of
// its toolbar, none of them behind the toolbar's overflow arrow.
TEST_F(DbDeskPlugin, EveryToolbarButtonShowsAtTheBarsDefaultWidth)
{
    auto* pDocking = dynamic_cast<Kit::CDockingBar*>(Plugin()->GetBar());
    ASSERT_NE(pDocking, nullptr);
    Host().Get().GetMainFrame()->GetDocBarManager()->ShowBar(Plugin()->GetBar(), 1);
    Pump(100);
    auto* pToolBar = dynamic_cast<Kit::CToolBar*>(Plugin()->GetBar()->GetToolBar(3));
    ASSERT_NE(pToolBar, nullptr);
    ASSERT_TRUE(pToolBar->IsWindowVisible());
    const Win::RECT rcBar = pToolBar->GetClientRect();
    EXPECT_LE(rcBar.right - rcBar.left, 200) << "the bar keeps its default width";
    ASSERT_EQ(pToolBar->GetCount(), 12);
    int nRight = 0;
    for (int i = 0; i < pToolBar->GetCount(); ++i)
    {
        SCOPED_TRACE(i);
        const Win::RECT rc = pToolBar->GetItemRect(i);
        EXPECT_GT(rc.right, rc.left);
        EXPECT_GE(rc.left, nRight) << "each item after the one before it";
        nRight = rc.right;
    }
    EXPECT_LE(nRight, rcBar.right) << "the last button, Properties, lies on the bar";
}

TEST_F(DbDeskPlugin, ToolsMySQLSqlManagerShowsTheClosedBar)
{
    QMenu* pTools = TopMenu(QStringLiteral("&Tools"));
    ASSERT_NE(pTools, nullptr);
    const VS aTools = MenuEntries(pTools);
    ASSERT_FALSE(aTools.empty());
    EXPECT_EQ(aTools.front(), L"MySQL");
    QMenu* pMySQL = SubMenu(pTools, QStringLiteral("MySQL"));
    ASSERT_NE(pMySQL, nullptr);
    EXPECT_EQ(MenuEntries(pMySQL), VS{L"SQL manager"});

    QM::SDK::IDocBarManager* pBars = Host().Get().GetMainFrame()->GetDocBarManager();
    auto* pDocking = dynamic_cast<Kit::CDockingBar*>(Plugin()->GetBar());
    ASSERT_NE(pDocking, nullptr);
    pDocking->GetDockManager()->ShowBar(pDocking, false, false);
    Pump();
    EXPECT_FALSE(Bar().IsWindowVisible());
    QM::SDK::ICommand* pCmd = CommandByName(L"CSQLShowBarCmd");
    ASSERT_NE(pCmd, nullptr);
    pCmd->Execute(0);
    Pump();
    EXPECT_TRUE(Bar().IsWindowVisible());
    (void)pBars;
}

TEST_F(DbDeskPlugin, ShutDownWritesTheUnchangedListAndSwallowsAStoreThatThrows)
{
    QM::SDK::IApplication& app = Host().Get();
    // An unchanged list is written again: a count left wrong by hand is put right.
    app.GetRegistryManager()->WriteString(L"MySQL", L"Count", L"7");
    Plugin()->OnShutdown();
    EXPECT_EQ(app.GetRegistryManager()->ReadString(L"MySQL", L"Count"), std::to_wstring(Bar().Connections().size()));

    // A store whose tree is gone throws; shut-down goes on.
    DbDesk::CSQLConnectionStore* pStore = Plugin()->GetConnectionStore();
    DbDesk::IDbDeskConnectionList* pTree = pStore->m_pComponent;
    struct CThrowingList : DbDesk::IDbDeskConnectionList
    {
        void AddStoredConnection(const DbDesk::SSQLConnectionInfo&, const DbDesk::SSQLTLSSettings&) override {}
        std::vector<DbDesk::CSQLConnection*> GetConnections() override
        {
            throw QM::Base::CWorkError(L"the list is gone", __LINE__, __FILE__);
        }
    } throwing;
    pStore->m_pComponent = &throwing;
    EXPECT_NO_THROW(Plugin()->OnShutdown());
    pStore->m_pComponent = pTree;
}

} // namespace DbTreeTest
