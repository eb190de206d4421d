// The editor's entries in the running host's menus, main toolbar and editor
// context menu, each enabled as its command's update says; the context menu a
// right click in the edit view opens; a conversion and Undo chosen from the
// menu acting on the active document.
#include "Quillmere/TextDocument/tests/DocHost.h"
#include "Quillmere/Menus/tests/MenusTestSupport.h"

#include "Editor/Components/Editor/Commands/ConvertCmd.h"
#include "Editor/Components/Editor/Editor.h"
#include "Interface/Editor/IClipboard.h"
#include "Interface/Editor/IDocBuffer.h"
#include "Interface/Editor/IEditor.h"
#include "Interface/Editor/ISelection.h"
#include "Interface/Editor/ITextProcessor.h"
#include "Interface/Editor/IViewBuffer.h"
#include "Interface/Editor/IViewEdit.h"
#include "Interface/Editor/IViewScreen.h"
#include "Interface/Editor/IWnd.h"
#include "Interface/SDK/ActiveView.h"
#include "Interface/SDK/ICommand.h"
#include "Interface/SDK/ICommandsStorage.h"
#include "Interface/SDK/IDocTemplate.h"
#include "Interface/SDK/IMainFrame.h"
#include "Interface/SDK/IMenu.h"
#include "Kit/MDIFrameWnd.h"
#include "Kit/MenuBar.h"
#include "Quillmere/App/QuillmereApp.h"
#include "Quillmere/Menus/QMMenu.h"
#include "Quillmere/TextDocument/QuillmereDoc.h"
#include "Quillmere/Toolbars/Toolbar.h"
#include "Quillmere/View/QuillmereView.h"
#include "Win/CodePage.h"
#include "Win/Gui/CmdUI.h"
#include "Win/Gui/Menu.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QCursor>
#include <QMenu>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

using namespace DocTest;

namespace
{

using VS = std::vector<std::wstring>;

QM::Editor::CEditor* Editor()
{
    return dynamic_cast<QM::Editor::CEditor*>(
        std::dynamic_pointer_cast<QM::Editor::IEditor>(Host().GetComponent(L"IEditor")).get());
}

// The entries of a menu: "-" for a separator, ">" and the text for a submenu.
VS Entries(Win::HMENU hMenu)
{
    return MenusTest::Entries(hMenu, true);
}

// The popup at the path of the document menu (the frame's menu while a document is open).
Win::HMENU Popup(const std::list<std::wstring>& path)
{
    const auto pItem = Host().GetMainFrame()->GetDefaultMenu()->GetItem(path);
    auto* pMenuItem = dynamic_cast<CMenuItem*>(pItem.get());
    return pMenuItem != nullptr ? pMenuItem->GetHandle() : nullptr;
}

Win::HMENU SubOf(Win::HMENU hMenu, const std::wstring& sText)
{
    const VS a = Entries(hMenu);
    const auto it = std::find(a.begin(), a.end(), L">" + sText);
    return it == a.end() ? nullptr : Win::GetSubMenu(hMenu, int(it - a.begin()));
}

std::string Show(const VS& a)
{
    std::wstring s;
    for (const std::wstring& sEntry : a)
        s += sEntry + L" | ";
    return Win::ToUtf8(s);
}

bool Enabled(const std::wstring& sCaption)
{
    QM::SDK::ICommand* pCmd = Host().GetMainFrame()->GetCommandsStorage()->FindCommand(sCaption);
    EXPECT_NE(pCmd, nullptr) << Win::ToUtf8(sCaption);
    if (pCmd == nullptr)
        return false;
    Win::CCmdUI ui;
    pCmd->UpdateUI(&ui);
    return ui.m_bEnabled;
}

// The main toolbar's buttons: "-" for a separator, else the caption.
VS Buttons()
{
    auto* pBar = dynamic_cast<CToolbar*>(Host().GetMainFrame()->GetMainToolBar());
    VS a;
    for (int i = 0; pBar != nullptr && i < pBar->GetCount(); ++i)
        a.push_back(pBar->GetButton(i)->IsSeparator() ? std::wstring(L"-") : pBar->GetButton(i)->GetText());
    return a;
}

// The entries of a shown popup, as Entries() writes them, with their enabled state ("!" before
// a disabled one); the shortcut after the tab is left out.
VS Shown(QMenu* pPopup)
{
    VS a;
    for (QAction* pAction : pPopup->actions())
    {
        std::wstring sText = pAction->text().section(QLatin1Char('\t'), 0, 0).toStdWString();
        if (pAction->isSeparator())
            sText = L"-";
        else if (pAction->menu() != nullptr)
            sText = L">" + sText;
        a.push_back(pAction->isEnabled() ? sText : L"!" + sText);
    }
    return a;
}

// Where each command of the document menu, the main toolbar and the editor context menu is:
// caption -> place and command identifier. Places: "E", "V", "T", "F" for the Edit, View, Tools
// and File menus (at any depth), "C" the context menu, "B" the toolbar.
using TPlaces = std::multimap<std::wstring, std::pair<char, Win::UINT>>;

void Collect(Win::HMENU hMenu, char cPlace, TPlaces& places)
{
    for (int i = 0; i < Win::GetMenuItemCount(hMenu); ++i)
    {
        const Win::UINT nState = Win::GetMenuState(hMenu, Win::UINT(i), Win::MF_BYPOSITION);
        if (nState & Win::MF_SEPARATOR)
            continue;
        if (Win::HMENU hSub = Win::GetSubMenu(hMenu, i))
            Collect(hSub, cPlace, places);
        else
            places.emplace(Win::GetMenuText(hMenu, Win::UINT(i), Win::MF_BYPOSITION),
                           std::make_pair(cPlace, Win::GetMenuItemID(hMenu, i)));
    }
}

TPlaces Places()
{
    TPlaces places;
    for (const auto& [sMenu, cPlace] : std::vector<std::pair<std::wstring, char>>{
             {L"&Edit", 'E'}, {L"&View", 'V'}, {L"&Tools", 'T'}, {L"&File", 'F'}})
        Collect(Popup({sMenu}), cPlace, places);
    const Win::HMENU hContext = Editor()->GetContextMenu()->BuildWithDefault(-1);
    Collect(hContext, 'C', places);
    Win::DestroyMenu(hContext);
    auto* pBar = dynamic_cast<CToolbar*>(Host().GetMainFrame()->GetMainToolBar());
    for (int i = 0; pBar != nullptr && i < pBar->GetCount(); ++i)
        if (!pBar->GetButton(i)->IsSeparator())
            places.emplace(pBar->GetButton(i)->GetText(), std::make_pair('B', pBar->GetButton(i)->GetID()));
    return places;
}

// A right click at a client point of the view's window, the mouse resting at ptMouse (client
// too); the popup it opened, closed again, or nothing.
VS RightClick(CQuillmereView* pView, Win::POINT pt, Win::POINT ptMouse)
{
    QWidget* pWidget = pView->GetWidget();
    QCursor::setPos(pWidget->mapToGlobal(QPoint(ptMouse.x, ptMouse.y)));
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(pt.x, pt.y),
                            pWidget->mapToGlobal(QPoint(pt.x, pt.y)));
    QApplication::sendEvent(pWidget, &event);
    auto* pPopup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (pPopup == nullptr)
        return {};
    const VS a = Shown(pPopup);
    pPopup->close();
    Pump();
    return a;
}

// Selects the first nChars characters of the first line.
void SelectStart(QM::Editor::IViewEdit* pEdit, int nChars)
{
    QM::Editor::CTextIterator end = pEdit->GetDocBuffer()->Begin();
    end.SetPos(nChars, 0);
    pEdit->GetTextProcessor()->GetSelection()->SetSel(
        QM::Editor::SViewRange(*pEdit->GetViewBuffer(),
                               QM::Editor::SDocRange(pEdit->GetDocBuffer()->Begin(), end)),
        true);
}

using EditorMenusHostTest = CDocFixture;

TEST_F(EditorMenusHostTest, TheToolsFileAndEditMenusHoldTheEditorsEntries)
{
    ASSERT_NE(Editor(), nullptr);
    const Win::HMENU hTools = Popup({L"&Tools"});
    ASSERT_NE(hTools, nullptr);
    const VS aTools = Entries(hTools);
    const auto itSort = std::find(aTools.begin(), aTools.end(), L"&Sort");
    ASSERT_NE(itSort, aTools.end()) << Show(aTools);
    ASSERT_NE(itSort, aTools.begin());
    EXPECT_EQ(*(itSort - 1), L"-") << Show(aTools);
    EXPECT_EQ(VS(itSort, std::min(itSort + 6, aTools.end())),
              (VS{L"&Sort", L">&Convert", L"-", L">Compare files", L"Synchronize scrolls", L"-"}))
        << Show(aTools);
    EXPECT_EQ(
        Entries(SubOf(hTools, L"&Convert")),
        (VS{L"HTML To PHP", L"PHP To HTML", L"-", L"Spec Chars To Entities", L"Entities To Spec Chars", L"-",
            L"Chars To 7-bit Encoding", L"7-bit Encoding To Chars", L"-", L"To Base64", L"From Base64"}));
    EXPECT_EQ(Entries(SubOf(hTools, L"Compare files")),
              (VS{L"Compare files", L"Clear compare files result", L"-", L"Go to next", L"Go to previous",
                  L"Go to first", L"Go to last"}));

    const VS aFile = Entries(Popup({L"&File"}));
    EXPECT_NE(std::find(aFile.begin(), aFile.end(), L"&Print"), aFile.end()) << Show(aFile);

    // "Move Line" and "Move Cursor" both went to the eighth place after the menu was filled;
    // the parser library's comment commands head the menu and its "Intellisense" follows the
    // editor's entries, the frame's "Code collapsing" comes last.
    const Win::HMENU hEdit = Popup({L"&Edit"});
    EXPECT_EQ(Entries(hEdit),
              (VS{L"&Comment Lines", L"&Uncomment Lines", L"Comment &Lines by the Line", L"-", L"&Undo", L"&Redo", L"-", L"Cu&t", L"&Copy", L"&Paste", L"-", L">Move Line",
                  L">Move Cursor", L">&Append", L">Select", L">Pair selection", L">C&hange Case", L">&Delete",
                  L">&Indents", L"Duplicate Line", L">Bookmarks", L">Intellisense", L"Go To Definition", L"Go To Corresponding File",
                  L">Code collapsing"}));
    const std::vector<std::pair<std::wstring, VS>> aSubMenus{
        {L"&Append", {L"&Append Cut", L"Append &Copy"}},
        {L"Select", {L"Select &All", L"Select &Line", L"Select &Word"}},
        {L"Pair selection",
         {L"Move to start of block", L"Move to end of block", L"Select to start of block",
          L"Select to end of block", L"Select block", L"Select block with bracket", L"Select attribute value",
          L"Select attribute with value"}},
        {L"C&hange Case", {L"&Capitalize", L"&Invert Case", L"&Upper Case", L"&Lower Case"}},
        {L"&Delete",
         {L"Delete &Line", L"Delete &Word", L"Delete To Start Word", L"Delete To End Word",
          L"Delete To &Start Line", L"Delete To &End Line"}},
        {L"&Indents", {L"&Increase Indent", L"&Decrease Indent"}},
        {L"Move Line", {L"Move Line Up", L"Move Line Down"}},
        {L"Move Cursor", {L"Back", L"Forward", L"Next function", L"Prev function"}},
        {L"Bookmarks",
         {L"Toggle bookmark", L"Next bookmark", L"Previous bookmark", L"Clear all bookmarks",
          L">Toggle named bookmark", L">Go to named bookmark"}}};
    for (const auto& [sSub, aExpected] : aSubMenus)
        EXPECT_EQ(Entries(SubOf(hEdit, sSub)), aExpected) << Win::ToUtf8(sSub);
    const Win::HMENU hBookmarks = SubOf(hEdit, L"Bookmarks");
    EXPECT_EQ(Win::GetMenuItemCount(SubOf(hBookmarks, L"Toggle named bookmark")), 10);
    EXPECT_EQ(Win::GetMenuItemCount(SubOf(hBookmarks, L"Go to named bookmark")), 10);
}

TEST_F(EditorMenusHostTest, TheToolbarAndTheContextMenuHoldTheirEntries)
{
    ASSERT_NE(Editor(), nullptr);
    const VS aButtons = Buttons();
    const auto itUndo = std::find(aButtons.begin(), aButtons.end(), L"&Undo");
    ASSERT_NE(itUndo, aButtons.end()) << Show(aButtons);
    // The find component puts its separator and three buttons at positions 10 to 13 of the
    // main toolbar, inside the editor's run.
    EXPECT_EQ(VS(itUndo, std::min(itUndo + 14, aButtons.end())),
              (VS{L"&Undo", L"&Redo", L"-", L"Cu&t", L"&Copy", L"&Paste", L"-", L"&Find", L"&Replace",
                  L"Find &in Files...", L"-", L"Synchronize scrolls", L"Compare files", L"-"}))
        << Show(aButtons);
    // Every one of them shows its picture, not its caption.
    auto* pBar = dynamic_cast<CToolbar*>(Host().GetMainFrame()->GetMainToolBar());
    for (int i = int(itUndo - aButtons.begin()); i < int(itUndo - aButtons.begin()) + 13; ++i)
        if (!pBar->GetButton(i)->IsSeparator())
        {
            EXPECT_GE(pBar->GetButton(i)->GetImage(), 0) << Win::ToUtf8(aButtons[std::size_t(i)]);
            EXPECT_FALSE(pBar->GetButton(i)->IsTextShown()) << Win::ToUtf8(aButtons[std::size_t(i)]);
        }

    // Four delete entries, no pair selection; other components' entries come after the
    // bookmark entry.
    QM::SDK::IContextMenu* pContext = Editor()->GetContextMenu();
    ASSERT_NE(pContext, nullptr);
    const Win::HMENU hContext = pContext->BuildWithDefault(-1);
    const VS aContext = Entries(hContext);
    const VS aEditors{L"&Undo",         L"&Redo",    L"-",          L"Cu&t",           L"&Copy",
                      L"&Paste",        L"-",        L"Go To Link", L">&Append",       L">Select",
                      L">C&hange Case", L">&Delete", L">&Indents",  L"Toggle bookmark"};
    ASSERT_GE(aContext.size(), aEditors.size()) << Show(aContext);
    EXPECT_EQ(VS(aContext.begin(), aContext.begin() + std::ptrdiff_t(aEditors.size())), aEditors)
        << Show(aContext);
    EXPECT_EQ(Entries(SubOf(hContext, L"&Delete")),
              (VS{L"Delete &Line", L"Delete &Word", L"Delete To &Start Line", L"Delete To &End Line"}));
    EXPECT_EQ(Entries(SubOf(hContext, L"Select")), (VS{L"Select &All", L"Select &Line", L"Select &Word"}));
    Win::DestroyMenu(hContext);
}

TEST_F(EditorMenusHostTest, ARightClickInTheTextOpensTheEditorContextMenuEnabledForTheView)
{
    ASSERT_NE(Editor(), nullptr);
    CQuillmereDoc* pDoc = Open(L"context.php", "<?php\n$a = 1;\n");
    ASSERT_NE(pDoc, nullptr);
    CQuillmereView* pView = ViewOf(pDoc);
    QM::Editor::IViewEdit* pEdit = pView->GetViewEdit();
    const Win::RECT rcText = pEdit->GetViewScreen()->GetTextScreen()->GetRect();
    ASSERT_GT(rcText.left, 4) << "the line numbers are shown";
    const Win::POINT ptText{rcText.left + 10, rcText.top + 5};
    const Win::POINT ptMargin{2, rcText.top + 5};
    const Win::POINT ptAway{-50, -50};
    QGuiApplication::clipboard()->clear();
    PutCaret(pDoc, 0, 0);

    const VS aShown = RightClick(pView, ptText, ptAway);
    ASSERT_FALSE(aShown.empty()) << "no popup";
    // Nothing to undo, nothing selected, nothing to paste; the named commands are there.
    EXPECT_EQ(VS(aShown.begin(), aShown.begin() + std::min<std::ptrdiff_t>(8, std::ptrdiff_t(aShown.size()))),
              (VS{L"!&Undo", L"!&Redo", L"-", L"!Cu&t", L"!&Copy", L"!&Paste", L"-", L"!Go To Link"}));
    EXPECT_NE(std::find(aShown.begin(), aShown.end(), L"Toggle bookmark"), aShown.end()) << Show(aShown);

    // With a selection, cutting and copying are offered.
    SelectStart(pEdit, 5);
    const VS aSelected = RightClick(pView, ptText, ptText);
    ASSERT_GE(aSelected.size(), 6u);
    EXPECT_EQ(aSelected[3], L"Cu&t");
    EXPECT_EQ(aSelected[4], L"&Copy");

    // On the line-number margin only while the mouse itself is over the text. A PHP document's
    // margin answers with the debugger's breakpoint menu instead, when the debugger is loaded.
    const VS aOnMargin = RightClick(pView, ptMargin, ptMargin);
    EXPECT_TRUE(aOnMargin.empty() || aOnMargin == (VS{L"Add/Remove Breakpoint", L"Clear All Breakpoints"}))
        << Show(aOnMargin);
    EXPECT_FALSE(RightClick(pView, ptMargin, ptText).empty());
}

TEST_F(EditorMenusHostTest, EveryEditorCommandIsInItsPlacesEnabledAsItsUpdateSays)
{
    ASSERT_NE(Editor(), nullptr);
    enum E
    {
        Off,
        On,
        Any
    };
    // Places (see Places()), then the state with no document, with a fresh document and the
    // caret at its start, after typing with text selected and on the clipboard, and after
    // "&Undo" from the menu with the caret inside a quoted file name and the clipboard empty.
    struct SRow
    {
        const wchar_t* szCaption;
        const char* szPlaces;
        E aStates[4];
    };
    const SRow aRows[] = {
        {L"&Undo", "BCE", {Off, Off, On, Off}},
        {L"&Redo", "BCE", {Off, Off, Off, On}},
        {L"Cu&t", "BCE", {Off, Off, On, Off}},
        {L"&Copy", "BCE", {Off, Off, On, Off}},
        {L"&Paste", "BCE", {Off, Off, On, Off}},
        {L"&Append Cut", "CE", {Off, Off, On, Off}},
        {L"Append &Copy", "CE", {Off, Off, On, Off}},
        {L"Select &All", "CE", {Off, On, On, On}},
        {L"Select &Line", "CE", {Off, On, On, On}},
        {L"Select &Word", "CE", {Off, On, On, On}},
        {L"&Capitalize", "CE", {Off, On, On, On}},
        {L"&Invert Case", "CE", {Off, On, On, On}},
        {L"&Upper Case", "CE", {Off, On, On, On}},
        {L"&Lower Case", "CE", {Off, On, On, On}},
        {L"Delete &Line", "CE", {Off, On, On, On}},
        {L"Delete &Word", "CE", {Off, On, On, On}},
        {L"Delete To Start Word", "E", {Off, On, On, On}},
        {L"Delete To End Word", "E", {Off, On, On, On}},
        {L"Delete To &Start Line", "CE", {Off, On, On, On}},
        {L"Delete To &End Line", "CE", {Off, On, On, On}},
        {L"&Increase Indent", "CE", {Off, On, On, On}},
        {L"&Decrease Indent", "CE", {Off, On, On, On}},
        {L"Move to start of block", "E", {Off, On, On, On}},
        {L"Move to end of block", "E", {Off, On, On, On}},
        {L"Select to start of block", "E", {Off, On, On, On}},
        {L"Select to end of block", "E", {Off, On, On, On}},
        {L"Select block", "E", {Off, On, On, On}},
        {L"Select block with bracket", "E", {Off, On, On, On}},
        {L"Select attribute value", "E", {Off, On, On, On}},
        {L"Select attribute with value", "E", {Off, On, On, On}},
        {L"Go To Link", "C", {Off, Off, Off, On}},
        {L"Duplicate Line", "E", {On, On, On, On}},
        {L"Move Line Up", "E", {On, On, On, On}},
        {L"Move Line Down", "E", {On, On, On, On}},
        // The history is the whole program's: earlier tests' documents are in it.
        {L"Back", "E", {Any, Any, Any, Any}},
        {L"Forward", "E", {Any, Any, Any, Any}},
        {L"Next function", "E", {On, On, On, On}},
        {L"Prev function", "E", {On, On, On, On}},
        {L"Toggle bookmark", "CE", {Any, Any, Any, Any}},
        {L"Wor&d Wrap", "V", {On, On, On, On}},
        {L"&Line Numbers", "V", {On, On, On, On}},
        {L"&Active Line", "V", {On, On, On, On}},
        {L"Tabs &and Spaces", "V", {On, On, On, On}},
        {L"Indent &Guides", "V", {On, On, On, On}},
        {L"Line Br&eaks", "V", {On, On, On, On}},
        {L"Increase font size", "V", {On, On, On, On}},
        {L"Decrease font size", "V", {On, On, On, On}},
        // One tab group: nothing to compare or scroll together.
        {L"Synchronize scrolls", "BT", {Off, Off, Off, Off}},
        {L"Compare files", "BT", {On, On, On, On}},
        {L"&Print", "F", {On, On, On, On}},
    };
    Kit::CMDIFrameWnd* pFrame = Host().GetMainFrame()->GetFrameWnd();
    auto Check = [&](int nState)
    {
        SCOPED_TRACE("state " + std::to_string(nState));
        const TPlaces places = Places();
        for (const SRow& row : aRows)
        {
            const auto [itFirst, itLast] = places.equal_range(row.szCaption);
            std::string sPlaces;
            for (auto it = itFirst; it != itLast; ++it)
            {
                sPlaces += it->second.first;
                const E eExpected = row.aStates[nState];
                if (eExpected == Any)
                    continue;
                const Kit::SCommandState state = Kit::QueryCommandState(pFrame, it->second.second);
                EXPECT_TRUE(state.bAnswered) << Win::ToUtf8(row.szCaption);
                EXPECT_EQ(state.bEnabled, eExpected == On)
                    << Win::ToUtf8(row.szCaption) << " in " << it->second.first;
            }
            std::sort(sPlaces.begin(), sPlaces.end());
            EXPECT_EQ(sPlaces, row.szPlaces) << Win::ToUtf8(row.szCaption);
        }
    };
    QGuiApplication::clipboard()->clear();
    Check(0);

    CQuillmereDoc* pDoc = Open(L"rules.php", "<?php include \"rules.php\";\n$a = 1;\n");
    ASSERT_NE(pDoc, nullptr);
    PutCaret(pDoc, 0, 1);
    Pump();
    Check(1);

    Type(ViewOf(pDoc), "x");
    QM::Editor::IViewEdit* pEdit = ViewOf(pDoc)->GetViewEdit();
    SelectStart(pEdit, 5);
    Editor()->GetClipboard()->SetText(L"clip", false);
    Check(2);

    // "&Undo" as the Edit menu chooses it: the typed character goes.
    const Win::HMENU hEdit = Popup({L"&Edit"});
    const VS aEdit = Entries(hEdit);
    const int nUndo = int(std::find(aEdit.begin(), aEdit.end(), L"&Undo") - aEdit.begin());
    ASSERT_LT(nUndo, int(aEdit.size())) << Show(aEdit);
    pFrame->SendMessage(Win::WM_COMMAND, Win::WPARAM(Win::GetMenuItemID(hEdit, nUndo)), 0);
    Pump();
    EXPECT_EQ(TextOf(pDoc), L"<?php include \"rules.php\";\n$a = 1;\n");
    PutCaret(pDoc, 16, 0);
    QGuiApplication::clipboard()->clear();
    Pump();
    Check(3);
}

TEST_F(EditorMenusHostTest, EntriesAreEnabledAsTheirUpdatesSayAndAConversionRunsFromTheMenu)
{
    ASSERT_NE(Editor(), nullptr);
    const VS aTextCommands{L"&Sort",
                           L"HTML To PHP",
                           L"PHP To HTML",
                           L"Spec Chars To Entities",
                           L"Entities To Spec Chars",
                           L"Chars To 7-bit Encoding",
                           L"7-bit Encoding To Chars",
                           L"To Base64",
                           L"From Base64"};
    // No document: nothing to convert or sort; printing asks for the document itself.
    for (const std::wstring& sCaption : aTextCommands)
        EXPECT_FALSE(Enabled(sCaption)) << Win::ToUtf8(sCaption);
    EXPECT_TRUE(Enabled(L"&Print"));
    EXPECT_FALSE(Enabled(L"Clear compare files result"));

    CQuillmereDoc* pDoc = Open(L"menu.php", "Man\nb\n");
    ASSERT_NE(pDoc, nullptr);
    for (const std::wstring& sCaption : aTextCommands)
        EXPECT_TRUE(Enabled(sCaption)) << Win::ToUtf8(sCaption);
    QM::Editor::IViewEdit* pEdit = ViewOf(pDoc)->GetViewEdit();
    QM::Editor::ISelection* pSelection = pEdit->GetTextProcessor()->GetSelection();
    auto At = [pEdit](int x, int y)
    {
        QM::Editor::CViewTextIterator it = pEdit->GetViewBuffer()->Begin();
        it.SetPos(x, y);
        return it;
    };
    pSelection->SetSel(QM::Editor::SViewRange(At(0, 0), At(1, 1), true), true);
    for (const std::wstring& sCaption : aTextCommands)
        EXPECT_FALSE(Enabled(sCaption)) << "block selection: " << Win::ToUtf8(sCaption);

    // "To Base64" as the menu chooses it: its entry's identifier to the frame.
    pSelection->SetSel(QM::Editor::SViewRange(At(0, 0), At(3, 0), false), true);
    const Win::HMENU hConvert = SubOf(Popup({L"&Tools"}), L"&Convert");
    const VS aConvert = Entries(hConvert);
    const int nBase64 = int(std::find(aConvert.begin(), aConvert.end(), L"To Base64") - aConvert.begin());
    ASSERT_LT(nBase64, int(aConvert.size()));
    Host().GetMainFrame()->GetFrameWnd()->SendMessage(Win::WM_COMMAND,
                                                      Win::WPARAM(Win::GetMenuItemID(hConvert, nBase64)), 0);
    Pump();
    EXPECT_EQ(TextOf(pDoc), L"TWFu\nb\n");
}

TEST_F(EditorMenusHostTest, CommandsThatFollowTheActiveViewAskForItOnlyWhileADocumentIsOpen)
{
    ASSERT_NE(Editor(), nullptr);
    // The frame's full-screen command, an editor command of the view, and the editor's own answer.
    const VS aCaptions{L"Full Screen", L"Delete &Line"};
    auto Follow = [&aCaptions](bool bOpen)
    {
        EXPECT_EQ(QM::SDK::MayHaveActiveView(&Host()), bOpen);
        for (const std::wstring& sCaption : aCaptions)
            EXPECT_EQ(Enabled(sCaption), bOpen) << Win::ToUtf8(sCaption);
        EXPECT_EQ(QM::Editor::ActiveEditViewOf(Editor()) != nullptr, bOpen);
    };
    Follow(false);
    CQuillmereDoc* pDoc = Open(L"follow.php", "<?php\n");
    ASSERT_NE(pDoc, nullptr);
    Follow(true);
    EXPECT_EQ(QM::Editor::ActiveEditViewOf(Editor()), ViewOf(pDoc)->GetViewEdit());
    for (Win::POSITION pos = Host().GetFirstDocTemplatePosition(); pos;)
        if (QM::SDK::IDocTemplate* pTemplate = Host().GetNextDocTemplate(pos))
            pTemplate->CloseAllDocuments(false);
    Pump(10);
    Follow(false);
    // Without an application nothing can be active.
    EXPECT_FALSE(QM::SDK::MayHaveActiveView(nullptr));
}

} // namespace
