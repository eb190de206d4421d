// The frame's menus and commands: the fill signals carry the main menu in its two modes and
// the context menus, the bar switches between the default and the document menu as document
// windows come and go, and command identifiers of both storage ranges reach their commands
// through WM_COMMAND, a hot key and the state request.
#include "Interface/SDK/ICommand.h"
#include "Interface/SDK/ICommandsStorage.h"
#include "Interface/SDK/IHotKeyManager.h"
#include "Interface/SDK/IMenu.h"
#include "Kit/MDIChildWnd.h"
#include "Kit/MenuBar.h"
#include "Kit/TabGroup.h"
#include "Quillmere/Commands/CommandsStorage.h"
#include "Quillmere/Frame/MainFrame.h"
#include "Win/Gui/App.h"
#include "Win/Gui/CmdUI.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPixmap>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Win;
using QM::SDK::CEmptyCmd;
using VS = std::vector<std::wstring>;

namespace
{

class CRunCmd : public CEmptyCmd
{
public:
    CRunCmd(VS* pRuns, const std::wstring& sCaption, std::vector<QM::SDK::SHotKey> vKeys = {})
        : CEmptyCmd(sCaption), m_pRuns(pRuns), m_vKeys(std::move(vKeys))
    {
    }
    void Execute(int) override { m_pRuns->push_back(m_sCaption); }
    void UpdateUI(CCmdUI* pCmdUI) override { pCmdUI->SetCheck(1); }
    std::vector<QM::SDK::SHotKey> GetDefaultHotKeys() override { return m_vKeys; }
    std::wstring GetCommandName() override { return L"CRunCmd"; }

private:
    VS* m_pRuns;
    std::vector<QM::SDK::SHotKey> m_vKeys;
};

// A component filling the frame's menus from its signals.
struct SComponent
{
    explicit SComponent(CMainFrame& frame)
    {
        frame.sigFillMenu.connect(
            [this](QM::SDK::IMenu* pMenu) {
                pMenu->GetItem({L"&File"})->AddCommand(new CRunCmd(&runs, L"&Save", {{'S', 2}}), -1, 0);
            });
        frame.sigFillDSMenu.connect([](QM::SDK::IMenu* pMenu)
                                    { pMenu->GetItem({})->AddSubMenu(new CEmptyCmd(L"&Edit"), 1); });
        frame.sigFillCtxMenu.connect([this](QM::SDK::IContextMenuManager* pManager)
                                     { pCtxManager = pManager; });
        frame.sigFillTabCtxMenu.connect(
            [this](QM::SDK::IContextMenu* pMenu)
            {
                pTabMenu = pMenu;
                pMenu->GetItem({})->AddCommand(new CRunCmd(&runs, L"&Close"), -1, 0);
            });
    }
    VS runs;
    QM::SDK::IContextMenuManager* pCtxManager = nullptr;
    QM::SDK::IContextMenu* pTabMenu = nullptr;
};

VS BarOf(CMainFrame& frame)
{
    VS aTexts;
    for (int i = 0; i < frame.GetMenuBar()->GetCount(); ++i)
        aTexts.push_back(frame.GetMenuBar()->GetButtonText(i));
    return aTexts;
}

// A loaded frame that is the application's main window, with a component that filled it.
class MainFrameMenusTest : public ::testing::Test
{
protected:
    MainFrameMenusTest()
    {
        EXPECT_TRUE(m_frame.LoadFrame(RECT{0, 0, 800, 500}));
        CApp::Get()->SetMainWnd(&m_frame);
    }
    ~MainFrameMenusTest() override
    {
        CApp::Get()->SetMainWnd(nullptr);
        m_frame.DestroyWindow();
        CApp::PumpMessages();
    }

    CMainFrame m_frame{nullptr};
    SComponent m_component{m_frame};
};

const VS kEveryMenu = {L"&File",    L"&Search", L"&View",    L"&Debug", L"&Project",
                       L"Plug&ins", L"&Tools",  L"&Windows", L"&Help"};

// The loaded frame shows its filled menu without a rebuild, and an entry added to a popup
// later is there the next time the popup opens: the bar is not rebuilt for it.
TEST_F(MainFrameMenusTest, TheBarShowsTheMenuOnceLoadedAndPopupsReadTheirEntriesWhenOpened)
{
    EXPECT_EQ(BarOf(m_frame), kEveryMenu);
    QMenuBar* pBar = m_frame.GetMainWindow()->findChild<QMenuBar*>();
    ASSERT_NE(pBar, nullptr);
    QMenu* pFile = pBar->actions().front()->menu();
    ASSERT_NE(pFile, nullptr);
    const auto entries = [pFile]
    {
        Q_EMIT pFile->aboutToShow();
        VS aTexts;
        for (QAction* pAction : pFile->actions())
            aTexts.push_back(pAction->text().toStdWString());
        return aTexts;
    };
    EXPECT_EQ(entries(), VS{L"&Save"}) << "as the component filled it";

    m_frame.GetDocumentMenu()
        ->GetItem({L"&File"})
        ->AddCommand(new CRunCmd(&m_component.runs, L"&Print"), -1, 0);
    EXPECT_EQ(pBar->actions().front()->menu(), pFile);
    EXPECT_EQ(entries(), (VS{L"&Save", L"&Print"}));
}

TEST_F(MainFrameMenusTest, FillSignalsCarryTheMenusAndTheBarFollowsDocumentWindows)
{
    CMainFrame& frame = m_frame;
    SComponent& component = m_component;
    EXPECT_EQ(component.pCtxManager, frame.GetContextMenuManager());
    EXPECT_EQ(component.pTabMenu, frame.GetTabContextMenu());
    frame.GetDocumentMenu()->Rebuild();
    EXPECT_EQ(BarOf(frame), kEveryMenu);

    // A document window shows the document menu, with the popup added for documents only.
    VS withEdit = kEveryMenu;
    withEdit.insert(withEdit.begin() + 1, L"&Edit");
    {
        Kit::CMDIChildWnd child;
        ASSERT_TRUE(child.Create(&frame, 0, RECT{0, 0, 100, 100}, WS_CHILD | WS_VISIBLE, L"index.php"));
        EXPECT_EQ(BarOf(frame), withEdit);
        child.DestroyWindow();
    }
    CApp::PumpMessages();
    EXPECT_EQ(BarOf(frame), kEveryMenu);

    // A forced rebuild shows what components added since.
    frame.GetDocumentMenu()->GetItem({})->AddSubMenu(new CEmptyCmd(L"Late"), -1);
    frame.RebuildMenu();
    EXPECT_EQ(BarOf(frame).front(), L"Late");
}

TEST(MainFrameMenusLifeTest, AComponentMayHoldTheMainMenuLongerThanTheFrame)
{
    boost::shared_ptr<QM::SDK::IMenuItem> pRoot;
    {
        CMainFrame frame(nullptr);
        ASSERT_TRUE(frame.LoadFrame(RECT{0, 0, 400, 300}));
        pRoot = frame.GetDocumentMenu()->GetItem({});
    }
    CApp::PumpMessages();
    // The menu is whole without its frame, and goes with the last holder.
    EXPECT_TRUE(QM::Base::IsAlive(pRoot.get()));
    EXPECT_EQ(pRoot->GetItemCount(), -1); // its frame menu went with the frame
    pRoot.reset();
}

TEST_F(MainFrameMenusTest, StorageCommandsOfBothRangesRunThroughTheFrame)
{
    CMainFrame& frame = m_frame;
    SComponent& component = m_component;
    ASSERT_NE(frame.GetCommandsStorage()->FindCommand(L"&Save"), nullptr);

    // The frame's own menu commands (the bars' show commands) are numbered too: find the
    // component's.
    int nSave = 0;
    for (int n = 20000; n < 20200 && nSave == 0; ++n)
        if (QM::SDK::ICommand* p = frame.GetStorage()->GetCommandById(n); p && p->GetCaption() == L"&Save")
            nSave = n;
    ASSERT_NE(nSave, 0);
    frame.SendMessage(WM_COMMAND, MAKEWPARAM(nSave, 0), 0);
    CCmdUI cmdUI{UINT(nSave)};
    EXPECT_EQ(frame.SendMessage(WM_UPDATECOMMANDUI, 0, LPARAM(reinterpret_cast<std::intptr_t>(&cmdUI))), 1);
    EXPECT_EQ(cmdUI.m_nCheck, 1);

    // A temporary menu's command (35000 up) runs from the main frame too.
    QM::SDK::IContextMenu* pList = frame.GetContextMenuManager()->CreateContextMenu(1);
    pList->GetItem({})->AddCommand(new CRunCmd(&component.runs, L"index.php"), -1, 0);
    frame.SendMessage(WM_COMMAND, MAKEWPARAM(35000, 0), 0);
    // An identifier of the range that no command has goes on through the frame's routing.
    frame.SendMessage(WM_COMMAND, MAKEWPARAM(35001, 0), 0);
    EXPECT_EQ(component.runs, (VS{L"&Save", L"index.php"}));
}

TEST_F(MainFrameMenusTest, AHotKeySendsTheCommandToTheFrame)
{
    CMainFrame& frame = m_frame;
    SComponent& component = m_component;
    frame.GetHotKeyManager()->RebuildAccelerators();
    QWidget* pWidget = frame.GetWidget();
    pWidget->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(pWidget));

    QTest::keyClick(pWidget, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(component.runs, (VS{L"&Save"}));

    // A picture of the frame with its "&File" menu open, the shortcut beside the entry.
    QMenu* pFile = frame.GetMenuBar()->GetButtonPopup(0);
    ASSERT_NE(pFile, nullptr);
    frame.GetMenuBar()->GetWidget()->setActiveAction(pFile->menuAction());
    QTRY_VERIFY(pFile->isVisible());
    QPixmap picture = pWidget->grab();
    {
        QPainter painter(&picture);
        painter.drawPixmap(pWidget->mapFromGlobal(pFile->pos()), pFile->grab());
    }
    ASSERT_TRUE(picture.save(QStringLiteral("main_frame_menu_demo.png")));
    pFile->close();

    // A command without the key does not run; a reassigned key runs the command.
    QM::SDK::ICommand* pSave = frame.GetCommandsStorage()->FindCommand(L"&Save");
    frame.GetHotKeyManager()->AssignHotKey(pSave, VK_F5, 1);
    QTest::keyClick(pWidget, Qt::Key_S, Qt::ControlModifier);
    QTest::keyClick(pWidget, Qt::Key_F5, Qt::ShiftModifier);
    EXPECT_EQ(component.runs, (VS{L"&Save", L"&Save"}));
}

TEST_F(MainFrameMenusTest, ARightClickOnADocumentTabShowsTheTabMenu)
{
    CMainFrame& frame = m_frame;
    SComponent& component = m_component;
    Kit::CMDIChildWnd child;
    ASSERT_TRUE(child.Create(&frame, 0, RECT{0, 0, 100, 100}, WS_CHILD | WS_VISIBLE, L"index.php"));
    CApp::PumpMessages();

    auto* pTabs = frame.GetWidget()->findChild<Kit::CTabStrip*>();
    ASSERT_NE(pTabs, nullptr);
    const QPoint pt = pTabs->tabRect(0).center();
    QContextMenuEvent event(QContextMenuEvent::Mouse, pt, pTabs->mapToGlobal(pt));
    QApplication::sendEvent(pTabs, &event);
    auto* pPopup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(pPopup, nullptr);
    // The component's entry, then the frame's own tab-group commands and a separator.
    ASSERT_EQ(pPopup->actions().size(), 4);
    EXPECT_EQ(pPopup->actions()[0]->text(), QStringLiteral("&Close"));
    EXPECT_EQ(pPopup->actions()[1]->text(), QStringLiteral("Move to other view"));
    EXPECT_EQ(pPopup->actions()[2]->text(), QStringLiteral("Clone to other view"));
    EXPECT_TRUE(pPopup->actions()[3]->isSeparator());
    pPopup->actions()[0]->trigger();
    EXPECT_EQ(component.runs, (VS{L"&Close"}));
    pPopup->close();
    child.DestroyWindow();
}

} // namespace
