// The kit's menus on real widgets: a menu bar of popups read from menu handles, with
// mnemonics, keyboard navigation, the owner's command state and the keyboard manager's
// shortcut text; popup menus at a point; accelerators as shortcuts of the main window.
#include "Kit/MenuBar.h"
#include "Kit/KeyboardManager.h"
#include "Kit/MDIFrameWnd.h"
#include "Kit/ToolBar.h"
#include "Kit/ToolBarImages.h"
#include "Win/Gui/Accel.h"
#include "Win/Gui/App.h"
#include "Win/Gui/CmdUI.h"
#include "Win/Gui/Image.h"
#include "Win/Gui/Menu.h"

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QShortcut>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <vector>

using namespace Win;

namespace
{

// An owner that records commands and disables identifier 2 and checks identifier 3.
class COwner : public Kit::CMDIFrameWnd
{
public:
    std::vector<std::pair<UINT, int>> m_aCommands; // identifier, source (0 menu, 1 key)

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_UPDATECOMMANDUI)
        {
            auto* pCmdUI = reinterpret_cast<CCmdUI*>(lParam);
            if (pCmdUI->m_nID == 2)
                pCmdUI->Enable(0);
            else if (pCmdUI->m_nID == 3)
                pCmdUI->SetCheck(1);
            else
                return 0;
            return 1;
        }
        if (message == WM_COMMAND)
        {
            m_aCommands.emplace_back(LOWORD(wParam), HIWORD(wParam));
            return 0;
        }
        return CMDIFrameWnd::WindowProc(message, wParam, lParam);
    }
};

class MenuBarTest : public ::testing::Test
{
protected:
    MenuBarTest()
    {
        m_owner.Create(nullptr, 0, RECT{0, 0, 600, 400}, WS_OVERLAPPEDWINDOW | WS_VISIBLE, L"Owner");
        AppendMenu(m_hFile, MF_STRING, 1, L"&Open");
        AppendMenu(m_hFile, MF_STRING, 2, L"&Print");
        AppendMenu(m_hFile, MF_SEPARATOR, 0);
        AppendMenu(m_hFile, MF_STRING, 3, L"&Wrap");
        AppendMenu(m_hFile, MF_POPUP, reinterpret_cast<UINT_PTR>(m_hRecent), L"&Recent");
        AppendMenu(m_hRecent, MF_STRING, 4, L"a.php");
        AppendMenu(m_hEdit, MF_STRING, 5, L"&Undo");
    }
    ~MenuBarTest() override
    {
        m_owner.DestroyWindow();
        CApp::PumpMessages();
        DestroyMenu(m_hFile);
        DestroyMenu(m_hEdit);
    }

    COwner m_owner;
    HMENU m_hFile = CreatePopupMenu();
    HMENU m_hRecent = CreatePopupMenu();
    HMENU m_hEdit = CreatePopupMenu();
};

TEST_F(MenuBarTest, PopupsShowTheModelWithStateShortcutsAndRouteTheChoice)
{
    Kit::CMenuBar bar(&m_owner);
    ASSERT_TRUE(bar.Create(m_owner.GetMainWindow()));
    EXPECT_EQ(m_owner.GetMainWindow()->menuBar(), bar.GetWidget());
    EXPECT_EQ(bar.InsertButton(m_hEdit, L"&Edit"), 0);
    EXPECT_EQ(bar.InsertButton(m_hFile, L"&File", 0), 0);
    ASSERT_EQ(bar.GetCount(), 2);
    EXPECT_EQ(bar.GetButtonText(0), L"&File");
    EXPECT_EQ(bar.GetButtonMenu(1), m_hEdit);
    // The window's bar shows the buttons in the same order, one inserted between the others too.
    const HMENU hView = CreatePopupMenu();
    EXPECT_EQ(bar.InsertButton(hView, L"&View", 1), 1);
    const QList<QAction*> aTop = bar.GetWidget()->actions();
    ASSERT_EQ(aTop.size(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(aTop[i], bar.GetButtonPopup(i)->menuAction()) << i;
    EXPECT_EQ(aTop[1]->text(), QStringLiteral("&View"));
    // Set anew: the popups of menus still shown stay, in the new order; the others go.
    const QPointer<QMenu> pEditPopup = bar.GetButtonPopup(2);
    const QPointer<QMenu> pViewPopup = bar.GetButtonPopup(1);
    bar.SetButtons({{m_hEdit, L"&Edit"}, {m_hFile, L"Fi&le"}});
    ASSERT_EQ(bar.GetCount(), 2);
    EXPECT_EQ(bar.GetButtonPopup(0), pEditPopup.data());
    EXPECT_FALSE(pViewPopup->isVisible());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(pViewPopup.isNull());
    EXPECT_EQ(bar.GetButtonText(1), L"Fi&le");
    ASSERT_EQ(bar.GetWidget()->actions().size(), 2);
    EXPECT_EQ(bar.GetWidget()->actions()[0], pEditPopup->menuAction());
    EXPECT_EQ(bar.GetWidget()->actions()[1]->text(), QStringLiteral("Fi&le"));
    // The same popups again: the bar keeps its entries and shows a changed text.
    const QList<QAction*> aShown = bar.GetWidget()->actions();
    bar.SetButtons({{m_hEdit, L"&Edit"}, {m_hFile, L"&File"}});
    EXPECT_EQ(bar.GetWidget()->actions(), aShown);
    EXPECT_EQ(bar.GetWidget()->actions()[1]->text(), QStringLiteral("&File"));
    EXPECT_EQ(bar.GetButtonText(1), L"&File");
    bar.RemoveAllButtons();
    DestroyMenu(hView);
    EXPECT_TRUE(bar.GetWidget()->actions().isEmpty());
    bar.InsertButton(m_hFile, L"&File");
    bar.InsertButton(m_hEdit, L"&Edit");
    Kit::CKeyboardManager::Get().UpdateAcceleratorTable({MakeAccel('O', 2, 1)}, &m_owner);

    QMenu* pFile = bar.GetButtonPopup(0);
    Kit::RefreshPopup(pFile);
    const QList<QAction*> actions = pFile->actions();
    ASSERT_EQ(actions.size(), 5);
    EXPECT_EQ(actions[0]->text(), QStringLiteral("&Open\tCtrl+O"));
    EXPECT_TRUE(actions[0]->isEnabled());
    EXPECT_FALSE(actions[1]->isEnabled());
    EXPECT_TRUE(actions[2]->isSeparator());
    EXPECT_TRUE(actions[3]->isChecked());
    ASSERT_NE(actions[4]->menu(), nullptr);

    // What a program adds to the model shows the next time the popup opens.
    AppendMenu(m_hFile, MF_STRING, 6, L"E&xit");
    Kit::RefreshPopup(pFile);
    EXPECT_EQ(pFile->actions().size(), 6);

    pFile->actions()[0]->trigger();
    EXPECT_EQ(m_owner.m_aCommands, (std::vector<std::pair<UINT, int>>{{1, 0}}));
    Kit::CKeyboardManager::Get().UpdateAcceleratorTable({}, &m_owner);
}

// A command chosen in a popup runs while the popup handles the key or click; a command that sets
// other menus on the bar (a project closing its documents and opening them again) must not free
// the popup, nor the submenu it was chosen in, under that handler: they go once control is back
// in the event loop.
TEST_F(MenuBarTest, APopupWhoseCommandChangesTheMenusOutlivesItsOwnEvent)
{
    Kit::CMenuBar bar(&m_owner);
    bar.InsertButton(m_hFile, L"&File");
    bar.InsertButton(m_hEdit, L"&Edit");
    const QPointer<QMenu> pFile = bar.GetButtonPopup(0);
    Kit::RefreshPopup(pFile);
    const QPointer<QMenu> pRecent = pFile->actions()[4]->menu();
    ASSERT_FALSE(pRecent.isNull());
    Kit::RefreshPopup(pRecent);
    bool bAliveInside = false;
    QObject::connect(pRecent->actions()[0], &QAction::triggered, pRecent,
                     [&]
                     {
                         bar.SetButtons({{m_hEdit, L"&Edit"}});
                         bar.RemoveAllButtons();
                         bAliveInside = !pFile.isNull() && !pRecent.isNull();
                     });
    pRecent->actions()[0]->trigger();
    EXPECT_TRUE(bAliveInside);
    EXPECT_FALSE(pRecent.isNull()) << "freed under the handler of its own action";
    EXPECT_EQ(m_owner.m_aCommands, (std::vector<std::pair<UINT, int>>{{4, 0}}));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(pFile.isNull());
    EXPECT_TRUE(pRecent.isNull());
    EXPECT_TRUE(bar.GetWidget()->actions().isEmpty());
}

TEST_F(MenuBarTest, KeyboardOpensAPopupByItsMnemonicAndWalksIt)
{
    Kit::CMenuBar bar(&m_owner);
    ASSERT_TRUE(bar.Create(m_owner.GetMainWindow()));
    bar.InsertButton(m_hFile, L"&File");
    bar.InsertButton(m_hEdit, L"&Edit");
    QWidget* pWindow = m_owner.GetWidget();
    pWindow->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(pWindow));

    QTest::keyClick(pWindow, Qt::Key_E, Qt::AltModifier);
    QTRY_VERIFY(QApplication::activePopupWidget() != nullptr);
    auto* pPopup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_EQ(pPopup, bar.GetButtonPopup(1));
    // Enter on the first entry chooses it.
    QTest::keyClick(pPopup, Qt::Key_Down);
    QTest::keyClick(pPopup, Qt::Key_Return);
    EXPECT_EQ(m_owner.m_aCommands, (std::vector<std::pair<UINT, int>>{{5, 0}}));
}

// File > Exit: the chosen command destroys the window that shows the bar, while the popup still
// handles the key that chose it; the popup goes only once control is back in the event loop.
TEST_F(MenuBarTest, APopupOutlivesTheWindowItsCommandDestroys)
{
    class CClosingOwner : public Kit::CMDIFrameWnd
    {
    public:
        LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
        {
            if (message == WM_COMMAND && LOWORD(wParam) == 1)
            {
                DestroyWindow();
                return 0;
            }
            return CMDIFrameWnd::WindowProc(message, wParam, lParam);
        }
    };
    CClosingOwner owner;
    owner.Create(nullptr, 0, RECT{0, 0, 600, 400}, WS_OVERLAPPEDWINDOW | WS_VISIBLE, L"Closing");
    Kit::CMenuBar bar(&owner);
    ASSERT_TRUE(bar.Create(owner.GetMainWindow()));
    bar.InsertButton(m_hFile, L"&File");
    QWidget* pWindow = owner.GetWidget();
    pWindow->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(pWindow));
    QTest::keyClick(pWindow, Qt::Key_F, Qt::AltModifier);
    QTRY_VERIFY(QApplication::activePopupWidget() != nullptr);
    const QPointer<QMenu> pPopup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_EQ(pPopup.data(), bar.GetButtonPopup(0));
    QTest::keyClick(pPopup.data(), Qt::Key_O);
    EXPECT_FALSE(owner.IsWindow()) << "the command ran";
    EXPECT_FALSE(pPopup.isNull()) << "freed under the handler of the key that chose the command";
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// A toolbar button shows its command's caption but takes no Alt+letter of it: "Sav&e All" on an
// enabled button made Alt+E ambiguous with "&Edit", and every other Alt+E went to the button.
TEST_F(MenuBarTest, ToolbarButtonsLeaveTheMnemonicsToTheMenuBar)
{
    Kit::CMenuBar bar(&m_owner);
    ASSERT_TRUE(bar.Create(m_owner.GetMainWindow()));
    bar.InsertButton(m_hFile, L"&File");
    bar.InsertButton(m_hEdit, L"&Edit");
    Kit::CToolBar toolBar;
    ASSERT_TRUE(toolBar.CreateEx(&m_owner));
    const struct
    {
        const wchar_t* szCaption;
        const char* szShown;
    } aButtons[] = {{L"Sav&e All", "Save All"}, {L"&File list", "File list"}, {L"Find && Re&place", "Find & Replace"}};
    UINT nID = 600;
    for (const auto& b : aButtons)
        toolBar.InsertButton(Kit::CToolBarButton(nID++, -1, b.szCaption));
    toolBar.UpdateButtons();
    for (int i = 0; i < 3; ++i)
    {
        auto* pButton = qobject_cast<QToolButton*>(toolBar.GetButton(i)->GetButtonWidget());
        ASSERT_NE(pButton, nullptr);
        ASSERT_TRUE(pButton->isEnabled());
        EXPECT_TRUE(QKeySequence::mnemonic(pButton->text()).isEmpty()) << aButtons[i].szShown;
        // What a label shows of the text: "&&" is one '&'.
        EXPECT_EQ(pButton->text().replace(QStringLiteral("&&"), QStringLiteral("&")),
                  QString::fromUtf8(aButtons[i].szShown));
    }
    QWidget* pWindow = m_owner.GetWidget();
    pWindow->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(pWindow));
    for (int i = 0; i < 6; ++i)
    {
        const Qt::Key key = i % 2 ? Qt::Key_F : Qt::Key_E;
        QTest::keyClick(pWindow->windowHandle(), key, Qt::AltModifier);
        QTRY_VERIFY(QApplication::activePopupWidget() != nullptr);
        EXPECT_EQ(QApplication::activePopupWidget(), bar.GetButtonPopup(key == Qt::Key_E ? 1 : 0)) << i;
        QApplication::activePopupWidget()->close();
        CApp::PumpMessages();
    }
    EXPECT_TRUE(m_owner.m_aCommands.empty()); // no button was pressed
    toolBar.DestroyWindow();
}

TEST_F(MenuBarTest, ABarMadeFromAMenuTakesItsPopups)
{
    const HMENU hFrame = CreateMenu();
    AppendMenu(hFrame, MF_POPUP, reinterpret_cast<UINT_PTR>(m_hEdit), L"&Edit");
    m_hEdit = CreatePopupMenu(); // the frame menu owns the first one now
    AppendMenu(hFrame, MF_STRING, 9, L"Not a popup");
    Kit::CMenuBar bar(&m_owner);
    bar.CreateFromMenu(hFrame, true);
    EXPECT_EQ(bar.GetHMenu(), hFrame);
    EXPECT_EQ(bar.GetDefaultMenu(), hFrame);
    ASSERT_EQ(bar.GetCount(), 1);
    EXPECT_EQ(bar.GetButtonText(0), L"&Edit");
    bar.RemoveAllButtons();
    bar.CreateFromMenu(hFrame); // the current menu again: nothing to do
    EXPECT_EQ(bar.GetCount(), 0);
    bar.CreateFromMenu(hFrame, false, true);
    EXPECT_EQ(bar.GetCount(), 1);
    bar.RemoveAllButtons();
    DestroyMenu(hFrame);
}

TEST_F(MenuBarTest, APopupKeepsItsOwnCopyAndShowsTheDefaultEntryBold)
{
    const HMENU hMenu = CreatePopupMenu();
    AppendMenu(hMenu, MF_STRING, 1, L"&Open");
    AppendMenu(hMenu, MF_STRING, 5, L"&Undo");
    SetMenuDefaultItem(hMenu, 1, 1);
    QMenu* pPopup = Kit::TrackPopupMenu(hMenu, POINT{50, 50}, &m_owner);
    DestroyMenu(hMenu);
    ASSERT_NE(pPopup, nullptr);
    EXPECT_EQ(QApplication::activePopupWidget(), pPopup);
    const QList<QAction*> actions = pPopup->actions();
    ASSERT_EQ(actions.size(), 2);
    EXPECT_FALSE(actions[0]->font().bold());
    EXPECT_TRUE(actions[1]->font().bold());
    actions[1]->trigger();
    EXPECT_EQ(m_owner.m_aCommands, (std::vector<std::pair<UINT, int>>{{5, 0}}));
    pPopup->close();
    CApp::PumpMessages();
    EXPECT_EQ(Kit::TrackPopupMenu(hMenu, POINT{0, 0}, &m_owner), nullptr);
}

TEST_F(MenuBarTest, APopupShowsTheCommandImagesOfTheSharedListWithTheMaskMadeTransparent)
{
    // A green image with a magenta corner, as a toolbar button of command 5 would show it.
    QImage picture(Kit::CToolBarImages::kImageSize, Kit::CToolBarImages::kImageSize, QImage::Format_RGB32);
    picture.fill(QColor(0, 255, 0));
    picture.setPixel(0, 0, qRgb(255, 0, 255));
    CBitmap bitmap;
    ASSERT_TRUE(bitmap.CreateFromImage(picture));
    Kit::CToolBarImages& images = Kit::CToolBarImages::Get();
    images.Reset();
    const int nImage = images.AddBitmap(&bitmap);
    ASSERT_GE(nImage, 0);
    images.SetCommandImage(5, nImage, false);

    const HMENU hMenu = CreatePopupMenu();
    AppendMenu(hMenu, MF_STRING, 1, L"&Open");
    AppendMenu(hMenu, MF_STRING, 5, L"&Undo");
    QMenu* pPopup = Kit::TrackPopupMenu(hMenu, POINT{50, 50}, &m_owner, RGB(255, 0, 255));
    DestroyMenu(hMenu);
    ASSERT_NE(pPopup, nullptr);
    const QList<QAction*> actions = pPopup->actions();
    ASSERT_EQ(actions.size(), 2);
    EXPECT_TRUE(actions[0]->icon().isNull());
    ASSERT_FALSE(actions[1]->icon().isNull());
    const QImage shown = actions[1]->icon().pixmap(16, 16).toImage();
    EXPECT_EQ(qAlpha(shown.pixel(0, 0)), 0);
    EXPECT_EQ(shown.pixel(8, 8), qRgb(0, 255, 0));
    pPopup->close();
    CApp::PumpMessages();
    images.Reset();
}

TEST_F(MenuBarTest, AcceleratorsSendCommandsUnlessTheCommandIsDisabled)
{
    QWidget* pWindow = m_owner.GetWidget();
    pWindow->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(pWindow));
    // Two entries for one key: the first acts.
    Kit::CKeyboardManager::Get().UpdateAcceleratorTable(
        {MakeAccel('S', 2, 7), MakeAccel('S', 2, 8), MakeAccel('P', 2, 2), MakeAccel(VK_F5, 1, 9)}, &m_owner);
    EXPECT_EQ(Kit::CKeyboardManager::Get().FindShortcutText(9), L"Shift+F5");
    EXPECT_EQ(Kit::CKeyboardManager::Get().FindShortcutText(77), L"");

    QTest::keyClick(pWindow, Qt::Key_S, Qt::ControlModifier);
    QTest::keyClick(pWindow, Qt::Key_P, Qt::ControlModifier); // command 2 is disabled
    QTest::keyClick(pWindow, Qt::Key_F5, Qt::ShiftModifier);
    QTest::keyClick(pWindow, Qt::Key_F5);
    EXPECT_EQ(m_owner.m_aCommands, (std::vector<std::pair<UINT, int>>{{7, 1}, {9, 1}}));

    // A new table replaces the old one.
    Kit::CKeyboardManager::Get().UpdateAcceleratorTable({}, &m_owner);
    QTest::keyClick(pWindow, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(m_owner.m_aCommands.size(), 2u);
}

TEST_F(MenuBarTest, AKeyAnotherShortcutOfTheWindowAlsoHoldsSendsNothingAndTheOthersStillAct)
{
    QWidget* pWindow = m_owner.GetWidget();
    pWindow->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(pWindow));
    Kit::CKeyboardManager::Get().UpdateAcceleratorTable({MakeAccel('S', 2, 7), MakeAccel('R', 2, 8)}, &m_owner);
    // The toolkit finds Ctrl+S twice in the window: neither acts, as when the table had it twice.
    QShortcut other(QKeySequence(Qt::CTRL | Qt::Key_S), pWindow);
    QTest::keyClick(pWindow, Qt::Key_S, Qt::ControlModifier);
    QTest::keyClick(pWindow, Qt::Key_R, Qt::ControlModifier);
    EXPECT_EQ(m_owner.m_aCommands, (std::vector<std::pair<UINT, int>>{{8, 1}}));
    // Once the other one goes, the key acts again.
    other.setEnabled(false);
    QTest::keyClick(pWindow, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(m_owner.m_aCommands, (std::vector<std::pair<UINT, int>>{{8, 1}, {7, 1}}));
    Kit::CKeyboardManager::Get().UpdateAcceleratorTable({}, &m_owner);
}

} // namespace
