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

constexpr const char* kEditorSource = "Components\\Editor\\Editor";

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
    m_pMoveLine->Bind(m_pApp);
    m_pCursorPlace->Bind(m_pApp);
    CBookmarkManager& bookmarks = *m_pBookmarks;
    CBookmarkNavigator& navigator = *m_pNavigator;
    const std::vector<QM::SDK::ICommand*> aBookmarks{
        new CToggleBkmkCmd(L"Toggle bookmark", bookmarks, navigator, bookmarks.GetToolIcon(0)),
        new CNextBkmkCmd(L"Next bookmark", bookmarks, navigator, bookmarks.GetToolIcon(1)),
        new CPrevBkmkCmd(L"Previous bookmark", bookmarks, navigator, bookmarks.GetToolIcon(2)),
        new CClearBkmkCmd(L"Clear all bookmarks", bookmarks, navigator, bookmarks.GetToolIcon(3))};
    std::vector<QM::SDK::ICommand*> aToggleNamed;
    std::vector<QM::SDK::ICommand*> aGoToNamed;
    for (int n = 0; n < 10; ++n)
    {
        aToggleNamed.push_back(new CToggleNamedBkmkCmd(bookmarks, navigator, n));
        aGoToNamed.push_back(new CGoToNamedBkmkCmd(bookmarks, navigator, n));
    }
    const std::vector<QM::SDK::ICommand*> aCursor{
        new CMoveCursorBackCmd(*m_pCursorHistory, HostIcon(9, true)),
        new CMoveCursorForwardCmd(*m_pCursorHistory, HostIcon(10, true))};
    const std::vector<QM::SDK::ICommand*> aMoveLine{new CMoveLineUpCmd(*m_pMoveLine),
                                                    new CMoveLineDownCmd(*m_pMoveLine)};
    const std::vector<QM::SDK::ICommand*> aPairs{
        new CMovToStartPairCmd(m_pApp, this),  new CMovToEndPairCmd(m_pApp, this),
        new CSelToStartPairCmd(m_pApp, this),  new CSelToEndPairCmd(m_pApp, this),
        new CSelectPairCmd(m_pApp, this),      new CSelPairBracketCmd(m_pApp, this),
        new CSelectAttributeCmd(m_pApp, this), new CSelectAttrValueCmd(m_pApp, this)};
    // Host commands with their hot keys; their menu places are not the editor's to choose here.
    QM::SDK::ICommandsStorage* pStorage = m_pApp->GetMainFrame()->GetCommandsStorage();
    for (QM::SDK::ICommand* pCmd : std::initializer_list<QM::SDK::ICommand*>{
             new CGoToLinkCmd(m_pApp), new CMoveCursorToNextFunc(m_pApp), new CMoveCursorToPrevFunc(m_pApp)})
        pStorage->AddCommand(pCmd, 0);
    if (pMenu == nullptr)
    {
        // No menu to put them in: the storage alone keeps them, with their hot keys.
        using TList = const std::vector<QM::SDK::ICommand*>*;
        for (TList pList : std::initializer_list<TList>{&aBookmarks, &aToggleNamed, &aGoToNamed, &aCursor,
                                                        &aMoveLine, &aPairs})
            for (QM::SDK::ICommand* pCmd : *pList)
                pStorage->AddCommand(pCmd, 0);
        QM::SDK::ICommand* pDuplicate = new CDublicateLineCmd(L"Duplicate Line", m_pApp);
        pStorage->AddCommand(pDuplicate, 0);
        return;
    }
    auto AddAll = [](const TItem& pItem, const std::vector<QM::SDK::ICommand*>& aCommands)
    {
        for (QM::SDK::ICommand* pCmd : aCommands)
            pItem->AddCommand(pCmd, -1, 0);
    };

    const TItem pBar = pMenu->GetItem({});
    const TItem pEdit = SubMenu(pBar, L"&Edit", 1);
    const TItem pView = SubMenu(pBar, L"&View", 1);
    FillToolsMenu(pMenu);
    FillEditMenu(pEdit.get());

    const TItem pBookmarks = SubMenu(pEdit, L"Bookmarks", -1);
    AddAll(pBookmarks, aBookmarks);
    AddAll(SubMenu(pBookmarks, L"Toggle named bookmark", -1), aToggleNamed);
    AddAll(SubMenu(pBookmarks, L"Go to named bookmark", -1), aGoToNamed);
    // Both at the eighth place (or the end of a shorter menu), so "Move Line" comes just
    // before "Move Cursor".
    const int nMovePos = std::min(7, pEdit->GetItemCount());
    AddAll(SubMenu(pEdit, L"Move Cursor", nMovePos), aCursor);
    AddAll(SubMenu(pEdit, L"Move Line", nMovePos), aMoveLine);
    AddAll(SubMenu(pEdit, L"Pair selection", -1), aPairs);

    FillDocSharedViewMenu(pView.get());
}

void CEditor::FillToolsMenu(QM::SDK::IMenu* pMenu)
{
    const TItem pTools = SubMenu(pMenu->GetItem({}), L"&Tools", 1);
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
    pCompare->AddCommand(
        new CCompareFilesCmd(L"Compare files", m_pApp, *m_pCompare, *m_pScrolls, ShowMessage), -1, 0);
    pCompare->AddCommand(new CClearCompareFilesResultCmd(*m_pCompare), -1, 0);
    pCompare->AddSeparator(-1);
    for (int nKind = 0; nKind < 4; ++nKind)
        pCompare->AddCommand(new CGoToCompareResultCmd(*m_pCompare, nKind), -1, 0);
    pTools->AddCommand(new COnOffSynchronizeViewScrollsCmd(m_pApp, *m_pScrolls), 12, 0);
    pTools->AddSeparator(13);

    pMenu->GetItem({L"&File"})->AddCommand(new CPrintCmd(m_pApp), 4, 0);
}

void CEditor::FillEditMenu(QM::SDK::IMenuItem* pItem)
{
    CheckTarget(QM::Base::IsAlive(pItem), __LINE__);
    // The named editing commands of the view (Undo to Paste, Append, Select,
    // Change Case, Delete, Indents) and Pair selection come with their menu
    // command classes.
    Borrowed(pItem)->AddCommand(new CDublicateLineCmd(L"Duplicate Line", m_pApp), -1, 0);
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
    pRoot->AddCommand(
        new CToggleBkmkCmd(L"Toggle bookmark", *m_pBookmarks, *m_pNavigator, m_pBookmarks->GetToolIcon(0)),
        -1, 0);
    // Other components' entries come after the editor's.
    sigFillEditorCtxMenu(m_pContextMenu);
}

void CEditor::FillToolBar(QM::SDK::IToolBar* pBar)
{
    CheckTarget(pBar != nullptr, __LINE__);
    // Undo to Paste and the separator after them (positions 0 to 6) come with the menu
    // command classes of the view's named commands.
    pBar->AddButton(new COnOffSynchronizeViewScrollsCmd(m_pApp, *m_pScrolls), 7, Win::RECT{}, 0);
    pBar->AddButton(new CCompareFilesCmd(L"Compare files", m_pApp, *m_pCompare, *m_pScrolls, ShowMessage), 8,
                    Win::RECT{}, 0);
    pBar->InsertSeparator(9);
}

} // namespace QM::Editor
