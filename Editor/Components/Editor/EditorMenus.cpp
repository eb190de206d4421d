// The editor's entries in the host's menus, its main toolbar and the editor
// context menu. Every entry is its own command object; the host's command
// storage keeps them and tells them apart by command name and caption.

#include "Editor/Components/Editor/Editor.h"

#include "Editor/Components/Editor/Bookmarks/BookmarkCommands.h"
#include "Editor/Components/Editor/Bookmarks/BookmarkManager.h"
#include "Editor/Components/Editor/Commands/ConvertCmd.h"
#include "Editor/Components/Editor/Commands/CursorHistory.h"
#include "Editor/Components/Editor/Commands/DublicateLineCmd.h"
#include "Editor/Components/Editor/Commands/GoToCmd.h"
#include "Editor/Components/Editor/Commands/MoveLineCmd.h"
#include "Editor/Components/Editor/Commands/NavigationCmd.h"
#include "Editor/Components/Editor/Commands/PairSelectionCmd.h"
#include "Editor/Components/Editor/Commands/PrintCmd.h"
#include "Editor/Components/Editor/Commands/SortCmd.h"
#include "Editor/Components/Editor/Compare/CompareCommands.h"
#include "Editor/Components/Editor/IconStrip.h"
#include "Editor/Components/Editor/Settings.h"
#include "Interface/Base/Check.h"
#include "Interface/SDK/IApplication.h"
#include "Interface/SDK/ICommandsStorage.h"
#include "Interface/SDK/IMainFrame.h"
#include "Interface/SDK/IMenu.h"
#include "Interface/SDK/IResourceManager.h"
#include "Interface/SDK/IToolBar.h"
#include "Win/Gui/MessageBox.h"

#include <algorithm>
#include <vector>

namespace QM::Editor
{
namespace
{

using TItem = boost::shared_ptr<QM::SDK::IMenuItem>;
using QM::SDK::kHotKeyAlt;
using QM::SDK::kHotKeyCtrl;
using QM::SDK::kHotKeyShift;
using THotKeys = std::vector<QM::SDK::SHotKey>;

constexpr const char* kEditorSource = "Components\\Editor\\Editor";

// Where an entry of the view's named editing commands goes, and with what.
enum class EIcon
{
    None,
    Main,
    TextEdit
};
struct SEditEntry
{
    const wchar_t* szCaption;
    THotKeys aHotKeys;
    EIcon eIcon = EIcon::None;
    int nIcon = 0;
    // Only the Edit menu offers it; the context menu leaves it out.
    bool bMenuOnly = false;
};

constexpr int kBack = 8;
constexpr int kInsert = 45;
constexpr int kDelete = 46;

// Undo and Redo, then the clipboard: the same five in the Edit menu, the context menu and
// the toolbar, each place with its own command objects.
const std::vector<SEditEntry>& UndoEntries()
{
    static const std::vector<SEditEntry> a{
        {L"&Undo", {{kBack, kHotKeyAlt}, {'Z', kHotKeyCtrl}}, EIcon::Main, 6},
        {L"&Redo", {{'Y', kHotKeyCtrl}}, EIcon::Main, 7}};
    return a;
}

const std::vector<SEditEntry>& ClipboardEntries()
{
    static const std::vector<SEditEntry> a{
        {L"Cu&t", {{kDelete, kHotKeyShift}, {'X', kHotKeyCtrl}}, EIcon::Main, 8},
        {L"&Copy", {{kInsert, kHotKeyCtrl}, {'C', kHotKeyCtrl}}, EIcon::Main, 9},
        {L"&Paste", {{kInsert, kHotKeyShift}, {'V', kHotKeyCtrl}}, EIcon::Main, 10}};
    return a;
}

struct SEditSubMenu
{
    const wchar_t* szCaption;
    std::vector<SEditEntry> aEntries;
};

// The submenus of named editing commands, in the order both menus show them. "Pair
// selection" goes between "Select" and "C&hange Case" in the Edit menu only.
const std::vector<SEditSubMenu>& EditSubMenus()
{
    static const std::vector<SEditSubMenu> a{
        {L"&Append",
         {{L"&Append Cut", {{'X', kHotKeyCtrl | kHotKeyShift}}},
          {L"Append &Copy", {{'C', kHotKeyCtrl | kHotKeyShift}}}}},
        {L"Select",
         {{L"Select &All", {{'A', kHotKeyCtrl}}},
          {L"Select &Line", {{'R', kHotKeyCtrl}}},
          {L"Select &Word", {{'W', kHotKeyCtrl}}}}},
        {L"C&hange Case",
         {{L"&Capitalize", {{'T', kHotKeyCtrl | kHotKeyShift}}},
          {L"&Invert Case", {{'T', kHotKeyCtrl}}},
          {L"&Upper Case", {{'U', kHotKeyCtrl}}},
          {L"&Lower Case", {{'U', kHotKeyCtrl | kHotKeyShift}}}}},
        {L"&Delete",
         {{L"Delete &Line", {{'L', kHotKeyCtrl}}},
          {L"Delete &Word", {{kDelete, kHotKeyShift | kHotKeyAlt}}},
          {L"Delete To Start Word", {{kBack, kHotKeyCtrl}}, EIcon::None, 0, true},
          {L"Delete To End Word", {{kDelete, kHotKeyCtrl}}, EIcon::None, 0, true},
          {L"Delete To &Start Line", {{kBack, kHotKeyShift}}},
          {L"Delete To &End Line", {{kDelete, kHotKeyAlt}}}}},
        {L"&Indents",
         {{L"&Increase Indent", {{'I', kHotKeyCtrl | kHotKeyAlt}}, EIcon::TextEdit, 1, false},
          {L"&Decrease Indent", {{'I', kHotKeyCtrl | kHotKeyShift}}, EIcon::TextEdit, 0, false}}}};
    return a;
}

TItem SubMenu(const TItem& pItem, const wchar_t* szCaption, int nPos)
{
    return pItem->AddSubMenu(new QM::SDK::CEmptyCmd(szCaption), nPos);
}

void ShowMessage(const std::wstring& sText)
{
    Win::MessageBox(nullptr, sText, {}, Win::MB_OK);
}

// An item the caller keeps alive, in the form the submenu helpers take.
TItem Borrowed(QM::SDK::IMenuItem* pItem)
{
    return TItem(pItem, [](QM::SDK::IMenuItem*) {});
}

// The targets of the fill operations must be alive.
void CheckTarget(bool bAlive, int nLine)
{
    QM::Base::CheckAlive(bAlive, nLine, kEditorSource);
}

// What the menus are filled into when the frame has no menu: every command goes to the
// command storage alone, so its hot keys still work; every submenu is this same item.
class CStorageOnlyItem : public QM::SDK::IMenuItem
{
public:
    explicit CStorageOnlyItem(QM::SDK::ICommandsStorage* pStorage) : m_pStorage(pStorage) {}
    void Release() override { delete this; }
    void AddCommand(QM::SDK::ICommand* pCmd, int, int) override { m_pStorage->AddCommand(pCmd, 0); }
    TItem AddSubMenu(QM::SDK::ICommand* pCaption, int) override
    {
        pCaption->Release();
        return Borrowed(this);
    }
    void AddSeparator(int) override {}
    void RemoveItem(const std::wstring&) override {}
    void RemoveAll() override {}
    int GetItemCount() override { return 0; }

private:
    QM::SDK::ICommandsStorage* m_pStorage;
};

// A command that runs the active view's named editing command of the entry's caption.
QM::SDK::ICommand* NewEditCmd(CEditor& editor, const SEditEntry& entry, bool bUnspecific, bool bIcon)
{
    const Win::HICON hIcon = bIcon && entry.eIcon != EIcon::None
                                 ? editor.HostIcon(entry.nIcon, entry.eIcon == EIcon::TextEdit)
                                 : nullptr;
    if (bUnspecific)
        return new CUnSpecifycalMenuEditCmd(&editor, entry.szCaption, hIcon, entry.aHotKeys);
    return new CMenuEditCmd(&editor, entry.szCaption, hIcon, entry.aHotKeys);
}

// Undo, Redo, a separator, Cut, Copy, Paste and a separator, from nFirst on (-1 appends all).
void AddUndoAndClipboard(CEditor& editor, const TItem& pItem, int nFirst)
{
    int nPos = nFirst;
    auto Next = [&nPos] { return nPos < 0 ? -1 : nPos++; };
    for (const std::vector<SEditEntry>* pGroup : {&UndoEntries(), &ClipboardEntries()})
    {
        for (const SEditEntry& entry : *pGroup)
            pItem->AddCommand(NewEditCmd(editor, entry, true, true), Next(), 0);
        pItem->AddSeparator(Next());
    }
}

// One submenu of named editing commands at nPos, its entries appended.
void AddEditSubMenu(CEditor& editor, const TItem& pItem, const SEditSubMenu& sub, int nPos, bool bContext)
{
    const TItem pSub = SubMenu(pItem, sub.szCaption, nPos);
    for (const SEditEntry& entry : sub.aEntries)
        if (!(bContext && entry.bMenuOnly))
            pSub->AddCommand(NewEditCmd(editor, entry, false, !bContext), -1, 0);
}

} // namespace

Win::HICON CEditor::HostIcon(int nIcon, bool bTextEdit)
{
    try
    {
        QM::SDK::IResourceManager* pResources = m_pApp->GetResourceManager();
        return bTextEdit ? pResources->GetTextEditIcon(nIcon) : pResources->GetMainIcon(nIcon);
    }
    catch (const QM::Base::CException&)
    {
        // A host with fewer icons: the entry goes without one.
        return nullptr;
    }
}

void CEditor::FillDSMenu(QM::SDK::IMenu* pMenu)
{
    CheckTarget(QM::Base::IsAlive(m_pApp), __LINE__);
    TItem pBar;
    TItem pFile;
    if (pMenu != nullptr)
    {
        pBar = pMenu->GetItem({});
    }
    else
    {
        // No menu to put them in: the storage alone keeps the commands, with their hot keys.
        pBar = TItem(new CStorageOnlyItem(m_pApp->GetMainFrame()->GetCommandsStorage()));
        pFile = pBar;
    }
    const TItem pEdit = SubMenu(pBar, L"&Edit", 1);
    const TItem pView = SubMenu(pBar, L"&View", 1);
    FillToolsMenu(pBar.get());
    if (!pFile)
        pFile = pMenu->GetItem({L"&File"});
    pFile->AddCommand(new CPrintCmd(m_pApp), 4, 0);
    FillEditMenu(pEdit.get());

    CBookmarkManager& bookmarks = *m_pBookmarks;
    CBookmarkNavigator& navigator = *m_pNavigator;
    const TItem pBookmarks = SubMenu(pEdit, L"Bookmarks", -1);
    pBookmarks->AddCommand(
        new CToggleBkmkCmd(L"Toggle bookmark", bookmarks, navigator, bookmarks.GetToolIcon(0)), -1, 0);
    pBookmarks->AddCommand(new CNextBkmkCmd(L"Next bookmark", bookmarks, navigator, bookmarks.GetToolIcon(1)),
                           -1, 0);
    pBookmarks->AddCommand(
        new CPrevBkmkCmd(L"Previous bookmark", bookmarks, navigator, bookmarks.GetToolIcon(2)), -1, 0);
    pBookmarks->AddCommand(
        new CClearBkmkCmd(L"Clear all bookmarks", bookmarks, navigator, bookmarks.GetToolIcon(3)), -1, 0);
    const TItem pToggleNamed = SubMenu(pBookmarks, L"Toggle named bookmark", -1);
    for (int n = 0; n < 10; ++n)
        pToggleNamed->AddCommand(new CToggleNamedBkmkCmd(bookmarks, navigator, n), -1, 0);
    const TItem pGoToNamed = SubMenu(pBookmarks, L"Go to named bookmark", -1);
    for (int n = 0; n < 10; ++n)
        pGoToNamed->AddCommand(new CGoToNamedBkmkCmd(bookmarks, navigator, n), -1, 0);

    m_pCursorPlace->Bind(m_pApp);
    m_pMoveLine->Bind(m_pApp);
    // Both at the eighth place (or the end of a shorter menu), so "Move Line" comes just
    // before "Move Cursor".
    const int nMovePos = std::min(7, pEdit->GetItemCount());
    const TItem pCursor = SubMenu(pEdit, L"Move Cursor", nMovePos);
    pCursor->AddCommand(new CMoveCursorBackCmd(*m_pCursorHistory, HostIcon(9, true)), -1, 0);
    pCursor->AddCommand(new CMoveCursorForwardCmd(*m_pCursorHistory, HostIcon(10, true)), -1, 0);
    pCursor->AddCommand(new CMoveCursorToNextFunc(m_pApp), -1, 0);
    pCursor->AddCommand(new CMoveCursorToPrevFunc(m_pApp), -1, 0);
    const TItem pMoveLine = SubMenu(pEdit, L"Move Line", nMovePos);
    pMoveLine->AddCommand(new CMoveLineUpCmd(*m_pMoveLine), -1, 0);
    pMoveLine->AddCommand(new CMoveLineDownCmd(*m_pMoveLine), -1, 0);

    FillDocSharedViewMenu(pView.get());
}

void CEditor::FillToolsMenu(QM::SDK::IMenuItem* pBar)
{
    const TItem pTools = SubMenu(Borrowed(pBar), L"&Tools", 1);
    pTools->AddSeparator(7);
    pTools->AddCommand(new CSortCmd(this), 8, 0);
    const TItem pConvert = SubMenu(pTools, L"&Convert", 9);
    pConvert->AddCommand(new CConvertHtmlToPhpCmd(this), -1, 0);
    pConvert->AddCommand(new CConvertPhpToHtmlCmd(this), -1, 0);
    pConvert->AddSeparator(-1);
    pConvert->AddCommand(new CConvertSpecChars2EntitiesCmd(this), -1, 0);
    pConvert->AddCommand(new CConvertEntities2SpecCharsCmd(this), -1, 0);
    pConvert->AddSeparator(-1);
    pConvert->AddCommand(new CConvert27BitCodingCmd(this), -1, 0);
    pConvert->AddCommand(new CConvertFrom7BitCodingCmd(this), -1, 0);
    pConvert->AddSeparator(-1);
    pConvert->AddCommand(new CConvertToBase64Cmd(this), -1, 0);
    pConvert->AddCommand(new CConvertFromBase64Cmd(this), -1, 0);
    pTools->AddSeparator(10);
    const TItem pCompare = SubMenu(pTools, L"Compare files", 11);
    pCompare->AddCommand(new CCompareFilesCmd(L"Compare files", m_pApp, *m_pCompare, *m_pScrolls, ShowMessage,
                                              m_pToolIcons->Get(1)),
                         -1, 0);
    pCompare->AddCommand(new CClearCompareFilesResultCmd(*m_pCompare), -1, 0);
    pCompare->AddSeparator(-1);
    for (int nKind = 0; nKind < 4; ++nKind)
        pCompare->AddCommand(new CGoToCompareResultCmd(*m_pCompare, nKind), -1, 0);
    pTools->AddCommand(new COnOffSynchronizeViewScrollsCmd(m_pApp, *m_pScrolls, m_pToolIcons->Get(0)), 12, 0);
    pTools->AddSeparator(13);
}

void CEditor::FillEditMenu(QM::SDK::IMenuItem* pItem)
{
    CheckTarget(QM::Base::IsAlive(pItem), __LINE__);
    const TItem pEdit = Borrowed(pItem);
    AddUndoAndClipboard(*this, pEdit, 1);
    int nPos = 8;
    for (const SEditSubMenu& sub : EditSubMenus())
    {
        AddEditSubMenu(*this, pEdit, sub, nPos++, false);
        if (sub.szCaption == std::wstring(L"Select"))
        {
            const TItem pPairs = SubMenu(pEdit, L"Pair selection", nPos++);
            // Entries six and seven both go to the sixth place of a submenu that has no more
            // than five yet: each is appended, so the order is the order of the calls.
            pPairs->AddCommand(new CMovToStartPairCmd(m_pApp, this), 1, 0);
            pPairs->AddCommand(new CMovToEndPairCmd(m_pApp, this), 2, 0);
            pPairs->AddCommand(new CSelToStartPairCmd(m_pApp, this), 3, 0);
            pPairs->AddCommand(new CSelToEndPairCmd(m_pApp, this), 4, 0);
            pPairs->AddCommand(new CSelectPairCmd(m_pApp, this), 5, 0);
            pPairs->AddCommand(new CSelPairBracketCmd(m_pApp, this), 6, 0);
            pPairs->AddCommand(new CSelectAttrValueCmd(m_pApp, this), 6, 0);
            pPairs->AddCommand(new CSelectAttributeCmd(m_pApp, this), 7, 0);
        }
    }
    pEdit->AddCommand(new CDublicateLineCmd(L"Duplicate Line", m_pApp), -1, 0);
}

void CEditor::FillDocSharedViewMenu(QM::SDK::IMenuItem* pItem)
{
    CheckTarget(QM::Base::IsAlive(pItem), __LINE__);
    m_pSettings->FillViewMenu(pItem);
}

void CEditor::FillCtxMenu(QM::SDK::IContextMenuManager* pManager)
{
    CheckTarget(pManager != nullptr, __LINE__);
    m_pContextMenu = pManager->CreateContextMenu(0);
    const TItem pRoot = m_pContextMenu->GetItem({});
    AddUndoAndClipboard(*this, pRoot, -1);
    pRoot->AddCommand(new CGoToLinkCmd(m_pApp), -1, 0);
    for (const SEditSubMenu& sub : EditSubMenus())
        AddEditSubMenu(*this, pRoot, sub, -1, true);
    pRoot->AddCommand(
        new CToggleBkmkCmd(L"Toggle bookmark", *m_pBookmarks, *m_pNavigator, m_pBookmarks->GetToolIcon(0)),
        -1, 0);
    // Other components' entries come after the editor's.
    sigFillEditorCtxMenu(m_pContextMenu);
}

void CEditor::FillToolBar(QM::SDK::IToolBar* pBar)
{
    CheckTarget(pBar != nullptr, __LINE__);
    int nPos = 0;
    for (const std::vector<SEditEntry>* pGroup : {&UndoEntries(), &ClipboardEntries()})
    {
        for (const SEditEntry& entry : *pGroup)
            pBar->AddButton(NewEditCmd(*this, entry, true, true), nPos++, Win::RECT{}, 0);
        pBar->InsertSeparator(nPos++);
    }
    pBar->AddButton(new COnOffSynchronizeViewScrollsCmd(m_pApp, *m_pScrolls, m_pToolIcons->Get(0)), 7,
                    Win::RECT{}, 0);
    pBar->AddButton(new CCompareFilesCmd(L"Compare files", m_pApp, *m_pCompare, *m_pScrolls, ShowMessage,
                                         m_pToolIcons->Get(1)),
                    8, Win::RECT{}, 0);
    pBar->InsertSeparator(9);
}

} // namespace QM::Editor
