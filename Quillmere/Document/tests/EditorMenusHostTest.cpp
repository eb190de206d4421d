// The editor's entries in the running host's menus, main toolbar and editor
// context menu, each enabled as its command's update says, and a conversion
// chosen from the menu acting on the active document.
#include "Quillmere/Document/tests/DocHost.h"

#include "Editor/Components/Editor/Editor.h"
#include "Interface/Editor/ISelection.h"
#include "Interface/Editor/ITextProcessor.h"
#include "Interface/Editor/IViewBuffer.h"
#include "Interface/Editor/IViewEdit.h"
#include "Interface/SDK/ICommand.h"
#include "Interface/SDK/ICommandsStorage.h"
#include "Interface/SDK/IMainFrame.h"
#include "Interface/SDK/IMenu.h"
#include "Kit/MDIFrameWnd.h"
#include "Quillmere/App/QuillmereApp.h"
#include "Quillmere/Document/QuillmereDoc.h"
#include "Quillmere/Menus/QMMenu.h"
#include "Quillmere/Toolbars/Toolbar.h"
#include "Quillmere/View/QuillmereView.h"
#include "Win/CodePage.h"
#include "Win/Gui/CmdUI.h"
#include "Win/Gui/Menu.h"

#include <gtest/gtest.h>

#include <algorithm>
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
    VS a;
    for (int i = 0; i < Win::GetMenuItemCount(hMenu); ++i)
    {
        const Win::UINT nState = Win::GetMenuState(hMenu, Win::UINT(i), Win::MF_BYPOSITION);
        const std::wstring sText = Win::GetMenuText(hMenu, Win::UINT(i), Win::MF_BYPOSITION);
        if (nState & Win::MF_SEPARATOR)
            a.push_back(L"-");
        else if (Win::GetSubMenu(hMenu, i) != nullptr)
            a.push_back(L">" + sText);
        else
            a.push_back(sText);
    }
    return a;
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

    const Win::HMENU hEdit = Popup({L"&Edit"});
    const VS aEdit = Entries(hEdit);
    const auto itMoveLine = std::find(aEdit.begin(), aEdit.end(), L">Move Line");
    ASSERT_NE(itMoveLine, aEdit.end()) << Show(aEdit);
    ASSERT_NE(itMoveLine + 1, aEdit.end());
    EXPECT_EQ(*(itMoveLine + 1), L">Move Cursor") << Show(aEdit);
    EXPECT_NE(std::find(aEdit.begin(), aEdit.end(), L"Duplicate Line"), aEdit.end()) << Show(aEdit);
    const Win::HMENU hBookmarks = SubOf(hEdit, L"Bookmarks");
    EXPECT_EQ(Entries(hBookmarks),
              (VS{L"Toggle bookmark", L"Next bookmark", L"Previous bookmark", L"Clear all bookmarks",
                  L">Toggle named bookmark", L">Go to named bookmark"}));
    EXPECT_EQ(Win::GetMenuItemCount(SubOf(hBookmarks, L"Toggle named bookmark")), 10);
    EXPECT_EQ(Win::GetMenuItemCount(SubOf(hBookmarks, L"Go to named bookmark")), 10);
    EXPECT_EQ(Entries(SubOf(hEdit, L"Move Line")), (VS{L"Move Line Up", L"Move Line Down"}));
    EXPECT_EQ(Entries(SubOf(hEdit, L"Move Cursor")), (VS{L"Back", L"Forward"}));
}

TEST_F(EditorMenusHostTest, TheToolbarAndTheContextMenuHoldTheirEntries)
{
    ASSERT_NE(Editor(), nullptr);
    auto* pBar = dynamic_cast<CToolbar*>(Host().GetMainFrame()->GetMainToolBar());
    ASSERT_NE(pBar, nullptr);
    VS aButtons;
    for (int i = 0; i < pBar->GetCount(); ++i)
        aButtons.push_back(pBar->GetButton(i)->GetText());
    const auto itSync = std::find(aButtons.begin(), aButtons.end(), L"Synchronize scrolls");
    ASSERT_NE(itSync, aButtons.end()) << Show(aButtons);
    ASSERT_NE(itSync + 1, aButtons.end());
    EXPECT_EQ(*(itSync + 1), L"Compare files") << Show(aButtons);

    QM::SDK::IContextMenu* pContext = Editor()->GetContextMenu();
    ASSERT_NE(pContext, nullptr);
    const Win::HMENU hContext = pContext->BuildWithDefault(-1);
    const VS aContext = Entries(hContext);
    Win::DestroyMenu(hContext);
    ASSERT_FALSE(aContext.empty());
    EXPECT_NE(std::find(aContext.begin(), aContext.end(), L"Toggle bookmark"), aContext.end())
        << Show(aContext);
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

} // namespace
