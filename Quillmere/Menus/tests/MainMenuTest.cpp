// The main menu: top-level popups by position (and -1 first), the two fill modes, the switch
// between the default menu and a document menu, path lookup through translated captions,
// entries by position, and the bar that shows it all and routes a chosen entry back.
#include "Kit/MenuBar.h"
#include "MenusTestSupport.h"
#include "Quillmere/Commands/CommandsStorage.h"
#include "Quillmere/Menus/QMMenu.h"
#include "Win/Gui/Menu.h"
#include "Win/Gui/Messages.h"

#include <QAction>
#include <QFont>
#include <QMenu>

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

using namespace MenusTest;
using namespace Win;
using QM::SDK::CEmptyCmd;
using QM::SDK::IMenuItem;
using VS = std::vector<std::wstring>;

namespace
{

class MainMenuTest : public ::testing::Test
{
protected:
    MainMenuTest()
    {
        m_pMenu->SetRootItem(m_pMenu);
        // The frame's own menus: the first one shown is the default menu.
        m_pMenu->SelectMenu(m_hDefault, false);
    }
    ~MainMenuTest() override
    {
        m_pMenu.reset();
        DestroyMenu(m_hDefault);
        DestroyMenu(m_hDocument);
    }

    boost::shared_ptr<IMenuItem> Popup(const std::wstring& sCaption, int nPos)
    {
        return m_pMenu->GetItem({})->AddSubMenu(new CEmptyCmd(sCaption), nPos);
    }
    VS Bar() const
    {
        VS aTexts;
        for (int i = 0; i < m_bar.GetCount(); ++i)
            aTexts.push_back(m_bar.GetButtonText(i));
        return aTexts;
    }
    static HMENU HandleOf(const boost::shared_ptr<IMenuItem>& pItem)
    {
        return dynamic_cast<CMenuItem&>(*pItem).GetHandle();
    }

    VS m_runs;
    CCommandsStorage m_storage{nullptr, nullptr};
    CRouterWnd m_owner{&m_storage};
    Kit::CMenuBar m_bar{&m_owner};
    boost::shared_ptr<CQMMenu> m_pMenu = boost::make_shared<CQMMenu>(&m_storage, &m_bar);
    HMENU m_hDefault = CreateMenu();
    HMENU m_hDocument = CreateMenu();
};

TEST_F(MainMenuTest, TopLevelPopupsGoBeforeThePopupAtTheirPositionAndMinusOneGoesFirst)
{
    const struct
    {
        const wchar_t* pCaption;
        int nPos;
        VS expected;
    } aSteps[] = {
        {L"&File", 0, {L"&File"}},
        {L"&View", 2, {L"&File", L"&View"}},
        {L"&Search", 1, {L"&File", L"&Search", L"&View"}},
        {L"&Help", 8, {L"&File", L"&Search", L"&View", L"&Help"}},
        {L"First", -1, {L"First", L"&File", L"&Search", L"&View", L"&Help"}},
        {L"&Tools", 4, {L"First", L"&File", L"&Search", L"&View", L"&Tools", L"&Help"}},
        {L"&Tools", 0, {L"First", L"&File", L"&Search", L"&View", L"&Tools", L"&Help"}},
    };
    for (const auto& step : aSteps)
    {
        Popup(step.pCaption, step.nPos);
        m_pMenu->Rebuild();
        EXPECT_EQ(Bar(), step.expected) << step.pCaption;
    }
    // -1 on an empty list gives the only popup.
    CQMMenu empty(&m_storage, nullptr);
    empty.GetItem({})->AddSubMenu(new CEmptyCmd(L"Only"), -1);
    EXPECT_NO_THROW(empty.GetItem({L"Only"}));
}

TEST_F(MainMenuTest, AddingAPopupTwiceGivesTheSamePopup)
{
    auto pFirst = Popup(L"&Tools", 6);
    auto pSecond = Popup(L"&Tools", 0);
    pSecond->AddCommand(new CRunCmd(&m_runs, L"Options"), -1, 0);
    EXPECT_EQ(pFirst->GetItemCount(), 1);
    m_pMenu->Rebuild();
    EXPECT_EQ(Bar(), (VS{L"&Tools"}));
}

TEST_F(MainMenuTest, DocumentOnlyPopupsShowOnlyWithTheDocumentMenu)
{
    m_pMenu->SetFillMode(CQMMenu::kModeEveryMenu);
    auto pFile = Popup(L"&File", 0);
    m_pMenu->SetFillMode(CQMMenu::kModeDocument);
    Popup(L"&Edit", 1);
    m_pMenu->SelectMenu(m_hDefault, true);
    EXPECT_TRUE(m_pMenu->IsDefaultListShown());
    EXPECT_EQ(Bar(), (VS{L"&File"}));

    // A document window brings its menu: the document list shows, translated.
    m_pMenu->SelectMenu(m_hDocument, false);
    EXPECT_FALSE(m_pMenu->IsDefaultListShown());
    EXPECT_EQ(Bar(), (VS{L"&File", kGermanEdit}));

    // The same menu again without force changes nothing; with force the bar is rebuilt.
    m_bar.RemoveAllButtons();
    m_pMenu->SelectMenu(m_hDocument, false);
    EXPECT_EQ(m_bar.GetCount(), 0);
    m_pMenu->SelectMenu(m_hDocument, true);
    EXPECT_EQ(Bar(), (VS{L"&File", kGermanEdit}));

    // The last document closed: back to the default menu.
    m_pMenu->SelectMenu(m_hDefault, false);
    EXPECT_EQ(Bar(), (VS{L"&File"}));
}

TEST_F(MainMenuTest, EveryMenuModeFillsBothPopupsDocumentModeOnlyOne)
{
    m_pMenu->SetFillMode(CQMMenu::kModeEveryMenu);
    Popup(L"&File", 0)->AddCommand(new CRunCmd(&m_runs, L"&Open"), -1, 0);
    m_pMenu->SetFillMode(CQMMenu::kModeDocument);
    auto pDocFile = m_pMenu->GetItem({L"&File"});
    pDocFile->AddCommand(new CRunCmd(&m_runs, L"&Close"), -1, 0);

    m_pMenu->SetFillMode(CQMMenu::kModeEveryMenu);
    auto pBoth = m_pMenu->GetItem({L"&File"});
    const HMENU hDefault = HandleOf(pBoth);
    const HMENU hDocument = dynamic_cast<CMFMenuItem&>(*pBoth).GetDocumentHandle();
    EXPECT_EQ(Entries(hDefault), (VS{L"&Open"}));
    EXPECT_EQ(Entries(hDocument), (VS{L"&Open", L"&Close"}));
    // One command, one identifier, in both popups.
    EXPECT_EQ(GetMenuItemID(hDefault, 0), 20000u);
    EXPECT_EQ(GetMenuItemID(hDocument, 0), 20000u);
    EXPECT_EQ(m_storage.GetCommands().size(), 2u);

    // Removals reach both popups too.
    pBoth->RemoveItem(L"&Open");
    EXPECT_EQ(Entries(hDefault), VS{});
    EXPECT_EQ(Entries(hDocument), (VS{L"&Close"}));
}

TEST_F(MainMenuTest, PathsFollowTranslatedEntryTextsAfterTheUntranslatedPopupName)
{
    auto pEdit = Popup(L"&Edit", 1);
    auto pBookmarks = pEdit->AddSubMenu(new CEmptyCmd(L"Bookmarks"), -1);
    pBookmarks->AddCommand(new CRunCmd(&m_runs, L"Toggle Bookmark"), -1, 0);
    EXPECT_EQ(Entries(HandleOf(pEdit)), (VS{L"Lesezeichen"}));

    auto pFound = m_pMenu->GetItem({L"&Edit", L"Bookmarks"});
    EXPECT_EQ(HandleOf(pFound), HandleOf(pBookmarks));
    EXPECT_EQ(pFound->GetItemCount(), 1);

    const std::list<std::wstring> aMissing[] = {{L"&Bearbeiten"}, {L"&Edit", L"Nothing"}, {L"Edit"}};
    for (const auto& path : aMissing)
    {
        try
        {
            m_pMenu->GetItem(path);
            ADD_FAILURE() << "found " << path.front().size();
        }
        catch (const QM::SDK::CMenuException& e)
        {
            EXPECT_EQ(e.GetMessage(), L"Menu exception: Invalid Menu Path!!!");
        }
    }
    // The bar shows the popup's name translated.
    m_pMenu->Rebuild();
    EXPECT_EQ(Bar(), (VS{kGermanEdit}));
}

TEST_F(MainMenuTest, EntriesByPositionAndTheirRemoval)
{
    m_pMenu->SetFillMode(CQMMenu::kModeDocument);
    auto pFile = Popup(L"&File", 0);
    pFile->AddCommand(new CRunCmd(&m_runs, L"E&xit"), -1, 0);
    pFile->AddCommand(new CRunCmd(&m_runs, L"&Open"), 0, 0);
    pFile->AddSeparator(1);
    pFile->AddSubMenu(new CEmptyCmd(L"&New"), 0);
    pFile->AddCommand(new CRunCmd(&m_runs, L"&Save"), 99, 0);
    const HMENU hFile = HandleOf(pFile);
    EXPECT_EQ(Entries(hFile), (VS{L"&New", L"&Open", L"", L"E&xit", L"&Save"}));
    EXPECT_EQ(GetMenuState(hFile, 2, MF_BYPOSITION) & MF_SEPARATOR, MF_SEPARATOR);
    EXPECT_NE(GetSubMenu(hFile, 0), nullptr);
    EXPECT_EQ(pFile->GetItemCount(), 5);

    pFile->RemoveItem(L"E&xit");
    EXPECT_EQ(Entries(hFile), (VS{L"&New", L"&Open", L"", L"&Save"}));
    try
    {
        pFile->RemoveItem(L"E&xit");
        ADD_FAILURE() << "removed twice";
    }
    catch (const QM::SDK::CMenuException& e)
    {
        EXPECT_EQ(e.GetMessage(), L"Menu exception: Invalid Menu Name!!!");
    }
    pFile->RemoveAll();
    EXPECT_EQ(pFile->GetItemCount(), 0);
}

TEST_F(MainMenuTest, TheRootHoldsPopupsOnly)
{
    auto pRoot = m_pMenu->GetItem({});
    // The root shares the frame's ownership of the menu.
    EXPECT_EQ(m_pMenu.use_count(), 2);
    EXPECT_THROW(pRoot->AddCommand(new CRunCmd(&m_runs, L"X"), 0, 0), QM::Base::CNotImplementedYetError);
    EXPECT_THROW(pRoot->AddSeparator(0), QM::Base::CNotImplementedYetError);
    EXPECT_THROW(pRoot->RemoveItem(L"X"), QM::Base::CNotImplementedYetError);
    EXPECT_THROW(pRoot->RemoveAll(), QM::Base::CNotImplementedYetError);
    AppendMenu(m_hDefault, MF_POPUP, reinterpret_cast<UINT_PTR>(CreatePopupMenu()), L"Window");
    EXPECT_EQ(pRoot->GetItemCount(), 1);
    CQMMenu fresh(&m_storage, nullptr);
    EXPECT_EQ(fresh.GetItemCount(), -1); // no frame menu shown yet
}

TEST_F(MainMenuTest, TheBarShowsStateAndShortcutAndRoutesTheChoice)
{
    auto pFile = Popup(L"&File", 0);
    pFile->AddCommand(new CRunCmd(&m_runs, L"&Save", {{'S', 2}}), -1, 0);
    pFile->AddCommand(new CRunCmd(&m_runs, L"&Print", {}, 1), -1, 0);
    pFile->AddSubMenu(new CEmptyCmd(L"Bookmarks"), -1);
    m_storage.RebuildAccelerators();
    m_pMenu->SelectMenu(m_hDefault, true);

    QMenu* pPopup = m_bar.GetButtonPopup(0);
    ASSERT_NE(pPopup, nullptr);
    EXPECT_EQ(pPopup->title(), QStringLiteral("&File"));
    Kit::RefreshPopup(pPopup);
    const QList<QAction*> actions = pPopup->actions();
    ASSERT_EQ(actions.size(), 3);
    EXPECT_EQ(actions[0]->text(), QStringLiteral("&Save\tCtrl+S"));
    EXPECT_EQ(actions[0]->toolTip(), QStringLiteral("Save"));
    EXPECT_TRUE(actions[0]->isEnabled());
    EXPECT_FALSE(actions[1]->isEnabled()); // its command says so
    ASSERT_NE(actions[2]->menu(), nullptr);
    EXPECT_EQ(actions[2]->text(), QStringLiteral("Lesezeichen"));

    actions[0]->trigger();
    EXPECT_EQ(m_owner.m_aCommands, (std::vector<int>{20000}));
    EXPECT_EQ(m_runs, (VS{L"&Save"}));
}

} // namespace
