// The long-text editor: its context menu's five commands with their keys and enabled states,
// and the editor as the grid's long-text cells open it (OK, Cancel, a value that is not text).
#include "Quillmere/DBGrid/tests/GridTestSupport.h"

#include "Kit/KeyboardManager.h"
#include "Quillmere/DBGrid/BlowEditDlg.h"
#include "Win/Gui/Clipboard.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QPainter>
#include <QTextEdit>

#include <cstdlib>
#include <functional>
#include <map>

using namespace GridTest;
using Win::VARIANT;

namespace
{

QTextEdit* EditOf(CBlowEditDlg& dlg)
{
    return qobject_cast<QTextEdit*>(dlg.GetEdit().GetWidget());
}

// Opens the context menu as a right click over the text does; the menu's entries by number.
std::map<int, QAction*> OpenMenu(CBlowEditDlg& dlg, QMenu** ppMenu = nullptr)
{
    QTextEdit* pEdit = EditOf(dlg);
    const QPoint pt(20, 20);
    QContextMenuEvent event(QContextMenuEvent::Mouse, pt, pEdit->viewport()->mapToGlobal(pt));
    QApplication::sendEvent(pEdit->viewport(), &event);
    QApplication::processEvents();
    auto* pMenu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    std::map<int, QAction*> actions;
    if (!pMenu)
        return actions;
    for (QAction* pAction : pMenu->actions())
        if (!pAction->isSeparator())
            actions[pAction->data().toInt()] = pAction;
    if (ppMenu)
        *ppMenu = pMenu;
    return actions;
}

void CloseMenu()
{
    if (QWidget* pPopup = QApplication::activePopupWidget())
        pPopup->close();
    QApplication::processEvents();
}

// Plays the user on the next long-text editor the responder is asked about; play returns the
// button that ends it.
void OnEditor(Win::CScriptedResponder& responder, std::function<int(CBlowEditDlg&)> play)
{
    responder.PushHandler(
        [play = std::move(play)](const Win::SDialogRequest& request) -> std::optional<Win::SDialogAnswer>
        {
            auto* pDlg = dynamic_cast<CBlowEditDlg*>(request.pDialog);
            EXPECT_NE(pDlg, nullptr) << "not the long-text editor";
            return Answer(pDlg ? play(*pDlg) : Win::IDCANCEL);
        });
}

// Its own suite name, so that these tests carry their own label.
struct SLongTextFixture : SGridFixture
{
};

} // namespace

TEST_F(SLongTextFixture, LongTextMenuShowsTheFiveKeysAndTheEditStates)
{
    Win::CScriptedResponder responder;
    bool bChecked = false;
    OnEditor(responder,
        [&](CBlowEditDlg& dlg)
        {
            CBlowEditDlg* pDlg = &dlg;
            EXPECT_EQ(dlg.GetCaption(), L"Edit Text");
            Win::EmptyClipboard();
            std::map<int, QAction*> menu = OpenMenu(*pDlg);
            EXPECT_EQ(menu.size(), 5u);
            const std::map<int, QString> keys = {{ID_BLOW_UNDO, QStringLiteral("Undo\tCtrl+Z")},
                                                 {ID_BLOW_REDO, QStringLiteral("Redo\tCtrl+Y")},
                                                 {ID_BLOW_CUT, QStringLiteral("Cut\tCtrl+X")},
                                                 {ID_BLOW_COPY, QStringLiteral("Copy\tCtrl+")},
                                                 {ID_BLOW_PASTE, QStringLiteral("Paste\tShift+")}};
            for (const auto& [nId, sStart] : keys)
                EXPECT_TRUE(menu.count(nId) && menu[nId]->text().startsWith(sStart))
                    << nId << ": " << (menu.count(nId) ? menu[nId]->text().toStdString() : "missing");
            // A fresh text: nothing to undo, redo, cut, copy or paste.
            for (const auto& [nId, pAction] : menu)
                EXPECT_FALSE(pAction->isEnabled()) << nId;
            CloseMenu();
            // Typing gives something to undo; a selection something to cut and copy.
            EditOf(*pDlg)->moveCursor(QTextCursor::End);
            QTest::keyClicks(EditOf(*pDlg), QStringLiteral(" more"));
            Win::SetClipboardText(L"clip");
            menu = OpenMenu(*pDlg);
            EXPECT_TRUE(menu[ID_BLOW_UNDO]->isEnabled());
            EXPECT_FALSE(menu[ID_BLOW_REDO]->isEnabled());
            EXPECT_FALSE(menu[ID_BLOW_CUT]->isEnabled());
            EXPECT_TRUE(menu[ID_BLOW_PASTE]->isEnabled());
            // The entry does the work through the rich edit.
            menu[ID_BLOW_UNDO]->trigger();
            CloseMenu();
            EXPECT_EQ(pDlg->GetEdit().GetPlainText(), L"start");
            pDlg->GetEdit().SetSel(0, 3);
            menu = OpenMenu(*pDlg);
            EXPECT_TRUE(menu[ID_BLOW_REDO]->isEnabled());
            EXPECT_TRUE(menu[ID_BLOW_CUT]->isEnabled());
            EXPECT_TRUE(menu[ID_BLOW_COPY]->isEnabled());
            menu[ID_BLOW_COPY]->trigger();
            CloseMenu();
            EXPECT_EQ(Win::GetClipboardText().value_or(L""), L"sta");
            // Ctrl+Y redoes in the control, whatever the desktop's key.
            QTest::keyClick(EditOf(*pDlg), Qt::Key_Y, Qt::ControlModifier);
            EXPECT_EQ(pDlg->GetEdit().GetPlainText(), L"start more");
            bChecked = true;
            return Win::IDCANCEL;
        });
    CBlowEditDlg dlg(frame.GetHotKeyManager());
    dlg.SetText(L"start");
    EXPECT_EQ(dlg.DoModal(), Win::IDCANCEL);
    EXPECT_TRUE(bChecked);
    // The keys are the main frame's: registered with its hot-key manager under the numbers.
    EXPECT_EQ(Kit::CKeyboardManager::Get().FindShortcutText(ID_BLOW_UNDO), L"Ctrl+Z");
    EXPECT_EQ(Kit::CKeyboardManager::Get().FindShortcutText(ID_BLOW_REDO), L"Ctrl+Y");
    EXPECT_EQ(Kit::CKeyboardManager::Get().FindShortcutText(ID_BLOW_CUT), L"Ctrl+X");
    EXPECT_FALSE(Kit::CKeyboardManager::Get().FindShortcutText(ID_BLOW_COPY).empty());
    EXPECT_FALSE(Kit::CKeyboardManager::Get().FindShortcutText(ID_BLOW_PASTE).empty());
}

TEST_F(SLongTextFixture, LongTextCellsOpenTheEditorOkStoresCancelLeaves)
{
    table.columns = {{1, L"name"}, {7, L"body"}, {8, L"blob"}};
    table.rows = {{Str(L"a"), Str(L"line one\r\nline two"), VARIANT::FromBytes({1, 2, 3})},
                  {Str(L"b"), VARIANT(), Str(L"x")}};
    table.Fill(pGrid);
    Pump();
    auto clickButton = [&](int nRow, int nColumn)
    {
        pWnd->EnsureVisible(nRow, nColumn);
        Pump();
        const Win::RECT rc = pWnd->GetCellRect(nRow, nColumn);
        Click(Win::POINT{rc.right - 6, (rc.top + rc.bottom) / 2});
    };
    struct SCase
    {
        int nRow;
        int nColumn;
        std::wstring sShown; // what the editor opens with
        bool bOk;
    };
    const std::vector<SCase> aCases = {
        {0, 1, L"line one\nline two", false},
        {0, 1, L"line one\nline two", true},
        {0, 2, L"", true},  // bytes are not text
        {1, 1, L"", false}, // nor is NULL
    };
    for (const SCase& c : aCases)
    {
        table.aUpdates.clear();
        const VARIANT before = table.rows[std::size_t(c.nRow)][std::size_t(c.nColumn)];
        Win::CScriptedResponder responder;
        OnEditor(responder,
            [&](CBlowEditDlg& dlg)
            {
                CBlowEditDlg* pDlg = &dlg;
                EXPECT_EQ(pDlg->GetEdit().GetPlainText(), c.sShown);
                QTextEdit* pEdit = EditOf(*pDlg);
                pEdit->moveCursor(QTextCursor::End);
                QTest::keyClicks(pEdit, QStringLiteral("!"));
                pDlg->ClickButton(c.bOk ? Win::IDOK : Win::IDCANCEL);
                return c.bOk ? Win::IDOK : Win::IDCANCEL;
            });
        clickButton(c.nRow, c.nColumn);
        EXPECT_EQ(responder.GetRequests().size(), 1u);
        if (!c.bOk)
        {
            EXPECT_TRUE(table.aUpdates.empty());
            EXPECT_EQ(table.rows[std::size_t(c.nRow)][std::size_t(c.nColumn)], before);
            continue;
        }
        ASSERT_EQ(table.aUpdates.size(), 1u);
        EXPECT_EQ(table.aUpdates[0].value, VARIANT::FromString(c.sShown + L"!"));
        EXPECT_EQ(table.rows[std::size_t(c.nRow)][std::size_t(c.nColumn)], VARIANT::FromString(c.sShown + L"!"));
    }
    // OK without a change gives the text back as it came.
    Win::CScriptedResponder responder;
    OnEditor(responder,
             [](CBlowEditDlg& dlg)
             {
                 dlg.ClickButton(Win::IDOK);
                 return Win::IDOK;
             });
    CBlowEditDlg dlg;
    dlg.SetText(L"a\r\nb");
    EXPECT_EQ(dlg.DoModal(), Win::IDOK);
    EXPECT_EQ(dlg.GetText(), L"a\r\nb");
}

TEST_F(SLongTextFixture, ScreenshotOfTheLongTextEditorWithItsMenu)
{
    const char* szDir = std::getenv("QM_SCREENSHOT_DIR");
    if (!szDir)
        GTEST_SKIP() << "QM_SCREENSHOT_DIR names no folder";
    Win::CScriptedResponder responder;
    OnEditor(responder,
        [&](CBlowEditDlg& dlg)
        {
            CBlowEditDlg* pDlg = &dlg;
            pDlg->ShowWindow(Win::SW_SHOW);
            pDlg->GetEdit().SetSel(0, 4);
            QApplication::processEvents();
            QMenu* pMenu = nullptr;
            OpenMenu(*pDlg, &pMenu);
            QWidget* pWindow = pDlg->GetWidget();
            QImage shot = pWindow->grab().toImage();
            if (pMenu)
            {
                // The menu is a window of its own: drawn where it lies over the dialog.
                QPainter painter(&shot);
                painter.drawPixmap(pWindow->mapFromGlobal(pMenu->pos()), pMenu->grab());
            }
            shot.save(QString::fromLocal8Bit(szDir) + QStringLiteral("/longtext-menu.png"));
            CloseMenu();
            return Win::IDCANCEL;
        });
    CBlowEditDlg dlg(frame.GetHotKeyManager());
    dlg.SetText(L"SELECT * FROM posts;\nA long text cell of the database grid,\nedited in its own window.");
    dlg.DoModal();
}
