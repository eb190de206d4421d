#include "Projectory/Components/ProjectBrowserCtrl.h"

#include "Interface/Base/Exception.h"
#include "Interface/Encoding/IEncoding.h"
#include "Interface/SDK/IApplication.h"
#include "Interface/SDK/IDocManager.h"
#include "Interface/SDK/IDocument.h"
#include "Interface/SDK/IMainFrame.h"
#include "Interface/SDK/IMenu.h"
#include "Interface/SDK/ITemplateManager.h"
#include "Interface/SDK/IView.h"
#include "Polyglot/Polyglot.h"
#include "Projectory/Components/ProjectTransfer.h"
#include "Projectory/Components/ProjectTreeCommands.h"
#include "Projectory/Components/Projectory.h"
#include "Projectory/Components/RemoveFromPrjDlg.h"
#include "Win/CharType.h"
#include "Win/File.h"
#include "Win/Gui/Keys.h"
#include "Win/Gui/MessageBox.h"
#include "Win/Path.h"
#include "Win/Shell.h"

#include <boost/bind/bind.hpp>

namespace QM::Projectory
{

namespace
{

constexpr Win::COLORREF kMenuMask = 0x00C0C0C0; // RGB(192, 192, 192)
const wchar_t* const kModule = L"Projectory";

std::wstring LastComponent(const std::wstring& sPath)
{
    return Win::Path::FileName(sPath);
}


} // namespace

CProjectBrowserCtrl::CProjectBrowserCtrl(CProjectory* pModel) : m_pModel(pModel) {}

CProjectBrowserCtrl::~CProjectBrowserCtrl()
{
    m_aConnections.clear();
    m_viewLinks.Clear();
    for (Win::HICON hIcon : m_aMenuIcons)
        if (hIcon)
            Win::DestroyIcon(hIcon);
    if (IsWindow())
        DestroyWindow();
    m_nValid = QM::Base::kValidDestroyed;
}

Win::BOOL CProjectBrowserCtrl::Create(Win::CWnd* pParent)
{
    if (!CreateTree(pParent, kControlId, Win::RECT{0, 0, 0, 0},
                    Win::WS_CHILD | Win::WS_VISIBLE | Win::TVS_HASBUTTONS | Win::TVS_HASLINES |
                        Win::TVS_LINESATROOT | Win::TVS_EDITLABELS | Win::TVS_SHOWSELALWAYS))
        return 0;
    m_bImages = m_images.Create(16, 16, Win::ILC_COLOR32 | Win::ILC_MASK, 20, 4);
    if (m_bImages)
    {
        m_images.SetBkColor(0x00FFFFFF);
        SetImageList(&m_images);
    }
    return 1;
}

void CProjectBrowserCtrl::Move(int nLeft, int nTop, int nRight, int nBottom)
{
    MoveWindow(nLeft, nTop, nRight - nLeft, nBottom - nTop, true);
}

SProjectNode CProjectBrowserCtrl::GetSelectedItem()
{
    if (CProjectTree::SNode* pNode = NodeOf(m_hClickedItem))
        return pNode->data;
    return SProjectNode{};
}

void CProjectBrowserCtrl::SetApplication(QM::SDK::IApplication* pApp)
{
    m_pApp = pApp;
    if (pApp)
        m_aConnections.emplace_back(
            pApp->sigViewCreated.connect(boost::bind(&CProjectBrowserCtrl::OnViewCreated, this, boost::placeholders::_1)));
}

bool CProjectBrowserCtrl::CompareNodes(const SProjectNode& a, const SProjectNode& b)
{
    if (a.kind != b.kind)
        return a.kind > b.kind;
    const int n = CProjectory::CollateNoCase(a.path, b.path);
    return n != 0 ? n < 0 : a.path < b.path;
}

Win::HTREEITEM CProjectBrowserCtrl::ItemOf(const CProjectTree::SNode* pNode) const
{
    const auto it = m_itemByNode.find(pNode);
    return it == m_itemByNode.end() ? nullptr : it->second;
}

CProjectTree::SNode* CProjectBrowserCtrl::NodeOf(Win::HTREEITEM hItem) const
{
    return hItem ? reinterpret_cast<CProjectTree::SNode*>(GetItemData(hItem)) : nullptr;
}

int CProjectBrowserCtrl::IconIndex(Win::HICON hIcon)
{
    const auto it = m_iconIndex.find(hIcon);
    if (it != m_iconIndex.end())
        return it->second;
    if (!m_bImages || !hIcon)
        return -1;
    const int n = m_images.Add(hIcon);
    m_iconIndex.emplace(hIcon, n);
    return n;
}

void CProjectBrowserCtrl::SortItem(Win::HTREEITEM hItem)
{
    SortChildren(hItem,
                 [](Win::UINT_PTR a, Win::UINT_PTR b)
                 {
                     return CompareNodes(reinterpret_cast<CProjectTree::SNode*>(a)->data,
                                         reinterpret_cast<CProjectTree::SNode*>(b)->data);
                 });
}

Win::HTREEITEM CProjectBrowserCtrl::InsertNode(CProjectTree::SNode* pTop, Win::HTREEITEM hTopParent)
{
    // Without recursion: the parents' items first, then each parent's children sorted.
    Win::HTREEITEM hTop = nullptr;
    std::vector<std::pair<CProjectTree::SNode*, Win::HTREEITEM>> aPending{{pTop, hTopParent}};
    std::vector<Win::HTREEITEM> aParents;
    while (!aPending.empty())
    {
        auto [pNode, hParent] = aPending.back();
        aPending.pop_back();
        const int nImage = IconIndex(pNode->data.icon);
        Win::HTREEITEM hItem = InsertItem(LastComponent(pNode->data.path), nImage, nImage, hParent);
        SetItemData(hItem, reinterpret_cast<Win::UINT_PTR>(pNode));
        m_itemByNode[pNode] = hItem;
        if (!hTop)
            hTop = hItem;
        if (pNode->first)
            aParents.push_back(hItem);
        for (CProjectTree::SNode* pChild = pNode->last; pChild; pChild = pChild->prev)
            aPending.emplace_back(pChild, hItem);
    }
    for (Win::HTREEITEM hParent : aParents)
    {
        SortItem(hParent);
        if (NodeOf(hParent)->data.expanded)
            Expand(hParent, Win::TVE_EXPAND);
    }
    return hTop;
}

void CProjectBrowserCtrl::Fill()
{
    CProjectTree* pTree = m_pModel->GetProjectTree();
    if (!pTree || pTree->empty())
        return;
    Win::HTREEITEM hRoot = InsertNode(pTree->begin().node(), Win::TVI_ROOT);
    Expand(hRoot, Win::TVE_EXPAND);
}

void CProjectBrowserCtrl::Clear()
{
    m_itemByNode.clear();
    m_hActionItem = m_hClickedItem = nullptr;
    DeleteAllItems();
}

void CProjectBrowserCtrl::OnProjectOpened(IProjectory*)
{
    Clear();
    Fill();
}

void CProjectBrowserCtrl::OnProjectClosed(IProjectory*)
{
    // At exit the tree stays as it is.
    if (m_pModel->GetCloseFlag())
        return;
    Clear();
}

void CProjectBrowserCtrl::Refresh()
{
    Clear();
    Fill();
}

void CProjectBrowserCtrl::RefreshIcons()
{
    for (const auto& [pNode, hItem] : m_itemByNode)
    {
        const int nImage = IconIndex(pNode->data.icon);
        SetItemImage(hItem, nImage, nImage);
        if (ItemHasChildren(hItem))
            SortItem(hItem);
    }
}

void CProjectBrowserCtrl::OnItemAdded(IProjectory::sibling_iterator it)
{
    CProjectTree::SNode* pNode = it.node();
    CProjectTree::SNode* pParent = it.parent_node();
    Win::HTREEITEM hParent = nullptr;
    if (pParent && pParent->parent)
    {
        hParent = ItemOf(pParent);
        if (!hParent)
            return;
    }
    else
        hParent = GetRootItem();
    const int nImage = IconIndex(pNode->data.icon);
    Win::HTREEITEM hItem = InsertItem(LastComponent(pNode->data.path), nImage, nImage, hParent);
    SetItemData(hItem, reinterpret_cast<Win::UINT_PTR>(pNode));
    m_itemByNode[pNode] = hItem;
    if (hParent)
    {
        Expand(hParent, Win::TVE_EXPAND);
        SortItem(hParent);
    }
    if (m_bNewItemPending)
    {
        m_bNewItemPending = false;
        m_hActionItem = hItem;
        if (pNode->data.kind == kProjectFileNode)
            OpenFile(pNode->data.path, true);
        SelectItem(hItem);
        RenameSelected();
    }
    SelectItem(hItem);
}

void CProjectBrowserCtrl::ForgetItems(Win::HTREEITEM hTop)
{
    for (Win::HTREEITEM* pHeld : {&m_hActionItem, &m_hClickedItem})
        for (Win::HTREEITEM h = *pHeld; h; h = GetParentItem(h))
            if (h == hTop)
            {
                *pHeld = nullptr;
                break;
            }
}

void CProjectBrowserCtrl::OnItemRemoved(IProjectory::sibling_iterator it)
{
    Win::HTREEITEM hItem = ItemOf(it.node());
    if (!hItem)
        return;
    // The subtree's nodes leave the map with their items.
    std::vector<Win::HTREEITEM> aStack{hItem};
    while (!aStack.empty())
    {
        Win::HTREEITEM h = aStack.back();
        aStack.pop_back();
        m_itemByNode.erase(NodeOf(h));
        for (Win::HTREEITEM c = GetChildItem(h); c; c = GetNextSiblingItem(c))
            aStack.push_back(c);
    }
    ForgetItems(hItem);
    DeleteItem(hItem);
}

void CProjectBrowserCtrl::OnItemChanged(IProjectory::sibling_iterator it)
{
    if (Win::HTREEITEM hItem = ItemOf(it.node()))
        SetItemText(hItem, LastComponent(it->path));
}

void CProjectBrowserCtrl::OnItemExpanded(Win::HTREEITEM hItem, bool bExpanded, bool bByUser)
{
    if (!bByUser)
        return;
    if (CProjectTree::SNode* pNode = NodeOf(hItem))
        pNode->data.expanded = bExpanded ? 1 : 0;
}

void CProjectBrowserCtrl::OpenFile(const std::wstring& sPath, bool bDefaultEncoding)
{
    QM::SDK::IDocManager* pManager = m_pApp ? m_pApp->GetDocManager() : nullptr;
    if (!pManager)
        return;
    QM::Encoding::IEnc* pEncoding = nullptr;
    if (bDefaultEncoding && m_pApp->GetEncoding())
        pEncoding = m_pApp->GetEncoding()->GetDefaultEncoding();
    pManager->OpenDocument(sPath, pEncoding, true);
}

void CProjectBrowserCtrl::OnLButtonDown(Win::UINT nFlags, Win::POINT point)
{
    m_hClickedItem = HitTest(point);
    SetFocus();
    Win::CTreeCtrl::OnLButtonDown(nFlags, point);
}

void CProjectBrowserCtrl::OnVScroll(Win::UINT nSBCode, Win::UINT nPos, Win::CWnd* pScrollBar)
{
    // Scrolling with the scroll bar takes the focus to the tree first, as a click in it does.
    SetFocus();
    Win::CTreeCtrl::OnVScroll(nSBCode, nPos, pScrollBar);
}

void CProjectBrowserCtrl::OnLButtonDblClk(Win::UINT nFlags, Win::POINT point)
{
    m_hClickedItem = HitTest(point);
    Win::CTreeCtrl::OnLButtonDblClk(nFlags, point);
    CProjectTree::SNode* pNode = NodeOf(m_hClickedItem);
    if (!pNode || pNode->data.kind != kProjectFileNode)
        return;
    if (Win::FileExists(pNode->data.path))
        OpenFile(pNode->data.path, false);
    else
        Win::MessageBox(nullptr, QM::Polyglot::CPolyglot::LoadStr(std::string("File does not exist!")), std::wstring(),
                        Win::MB_OK);
}

bool CProjectBrowserCtrl::PreTranslateMessage(Win::MSG* pMsg)
{
    if (pMsg->message != Win::WM_KEYDOWN || IsEditingLabel())
        return Win::CTreeCtrl::PreTranslateMessage(pMsg);
    if (pMsg->wParam == Win::VK_RETURN)
    {
        m_hActionItem = Win::CTreeCtrl::GetSelectedItem();
        if (CProjectTree::SNode* pNode = NodeOf(m_hActionItem))
        {
            if (pNode->data.kind == kProjectFileNode)
                OpenFile(pNode->data.path, false);
            else
                Expand(m_hActionItem, Win::TVE_EXPAND);
        }
        return false;
    }
    if (pMsg->wParam == Win::VK_DELETE)
    {
        m_hActionItem = Win::CTreeCtrl::GetSelectedItem();
        if (m_hActionItem && m_hActionItem != GetRootItem())
        {
            RemoveSelected();
            return true;
        }
    }
    return Win::CTreeCtrl::PreTranslateMessage(pMsg);
}

IProjectory::sibling_iterator CProjectBrowserCtrl::GetActionNode()
{
    CProjectTree::SNode* pNode = NodeOf(m_hActionItem);
    return pNode ? IProjectory::sibling_iterator(pNode, pNode->parent) : IProjectory::sibling_iterator();
}

void CProjectBrowserCtrl::RemoveSelected()
{
    IProjectory::sibling_iterator it = GetActionNode();
    if (!it.is_valid() || it->kind == kProjectRootNode)
        return;
    const std::wstring sPath = it->path;
    CRemoveFromPrjDlg dialog(nullptr);
    dialog.DoModal();
    const int nAnswer = dialog.GetResult();
    if (nAnswer == 0)
        return;
    m_pModel->RemoveItem(it, nAnswer == 1);
    if (nAnswer == 2)
        DeleteRemovedItem(sPath);
}

void CProjectBrowserCtrl::RenameSelected()
{
    Win::HTREEITEM hItem = Win::CTreeCtrl::GetSelectedItem();
    if (!hItem)
        hItem = m_hActionItem;
    if (!hItem)
        return;
    const std::wstring sLabel = GetItemText(hItem);
    const std::size_t nDot = sLabel.find(L'.');
    // The name before the extension; a label that starts with its dot keeps the control's own.
    if (nDot != std::wstring::npos && nDot > 0)
        EditLabel(hItem, 0, int(nDot));
    else
        EditLabel(hItem);
    EnsureVisible(hItem);
}

void CProjectBrowserCtrl::OnEndLabelEdit(Win::HTREEITEM hItem, const std::wstring* pText)
{
    if (!pText)
        return;
    CProjectTree::SNode* pNode = NodeOf(hItem);
    if (!pNode)
        return;
    m_pModel->RenameItem(IProjectory::sibling_iterator(pNode, pNode->parent), *pText);
    Invalidate();
}

void CProjectBrowserCtrl::AddNewFile(const std::wstring& sTemplate)
{
    IProjectory::sibling_iterator it = GetActionNode();
    if (!it.is_valid())
        return;
    m_bNewItemPending = true;
    Expand(m_hActionItem, Win::TVE_EXPAND);
    if (!m_pModel->CreateNewFile(it, sTemplate))
        m_bNewItemPending = false;
}

void CProjectBrowserCtrl::AddNewFolder()
{
    IProjectory::sibling_iterator it = GetActionNode();
    if (!it.is_valid())
        return;
    m_bNewItemPending = true;
    Expand(m_hActionItem, Win::TVE_EXPAND);
    if (!m_pModel->CreateNewFolder(it))
        m_bNewItemPending = false;
}

void CProjectBrowserCtrl::OpenSelectedFile()
{
    if (CProjectTree::SNode* pNode = NodeOf(m_hActionItem))
        OpenFile(pNode->data.path, false);
}

void CProjectBrowserCtrl::CloseSelectedFile()
{
    CProjectTree::SNode* pNode = NodeOf(m_hActionItem);
    QM::SDK::IDocManager* pManager = m_pApp ? m_pApp->GetDocManager() : nullptr;
    try
    {
        if (pNode && pManager)
            if (auto pSession = pManager->CloseDocument(pNode->data.path))
                pSession->Close();
    }
    catch (const std::exception&)
    {
        // Not open: nothing to close.
    }
}

void CProjectBrowserCtrl::SaveSelectedFile()
{
    try
    {
        CProjectTree::SNode* pNode = NodeOf(m_hActionItem);
        QM::SDK::IDocManager* pManager = m_pApp ? m_pApp->GetDocManager() : nullptr;
        if (QM::SDK::IDocument* pDocument = pNode && pManager ? pManager->FindDocument(pNode->data.path) : nullptr)
            pDocument->Save();
    }
    catch (const std::exception&)
    {
    }
}

void CProjectBrowserCtrl::ShowInExplorer()
{
    if (CProjectTree::SNode* pNode = NodeOf(m_hActionItem))
        Win::ShellExecute(Win::kShowSelectedVerb, pNode->data.path);
}

void CProjectBrowserCtrl::CollapseAll()
{
    Win::HTREEITEM hRoot = GetRootItem();
    if (!hRoot)
        return;
    // Children before their parents; the project item stays as it is.
    std::vector<Win::HTREEITEM> aOrder;
    std::vector<Win::HTREEITEM> aStack;
    for (Win::HTREEITEM c = GetChildItem(hRoot); c; c = GetNextSiblingItem(c))
        aStack.push_back(c);
    while (!aStack.empty())
    {
        Win::HTREEITEM h = aStack.back();
        aStack.pop_back();
        aOrder.push_back(h);
        for (Win::HTREEITEM c = GetChildItem(h); c; c = GetNextSiblingItem(c))
            aStack.push_back(c);
    }
    for (auto it = aOrder.rbegin(); it != aOrder.rend(); ++it)
        Expand(*it, Win::TVE_COLLAPSE);
}

void CProjectBrowserCtrl::OnViewCreated(QM::SDK::IView* pView)
{
    if (pView)
        m_viewLinks.Add(
            pView->sigActivated.connect(boost::bind(&CProjectBrowserCtrl::OnViewActivated, this, boost::placeholders::_1)));
}

void CProjectBrowserCtrl::OnViewActivated(QM::SDK::IView* pView)
{
    try
    {
        if (!m_pModel->IsScrollToActive() || !m_pModel->IsOpened() || !pView)
            return;
        QM::SDK::IDocument* pDocument = pView->GetDocument();
        if (!pDocument)
            return;
        const std::wstring sPath = pDocument->GetPathName();
        for (const auto& [pNode, hItem] : m_itemByNode)
            if (pNode->data.path == sPath)
            {
                EnsureVisible(hItem);
                SelectItem(hItem);
                return;
            }
    }
    catch (const std::exception&)
    {
    }
}

Win::HICON CProjectBrowserCtrl::MenuImage(int nIndex)
{
    return nIndex >= 0 && nIndex < int(m_aMenuIcons.size()) ? m_aMenuIcons[std::size_t(nIndex)] : nullptr;
}

void CProjectBrowserCtrl::FillFileTemplates(QM::SDK::IContextMenu* pMenu, const std::vector<std::wstring>&)
{
    boost::shared_ptr<QM::SDK::IMenuItem> pRoot = pMenu->GetItem({});
    boost::shared_ptr<QM::SDK::IMenuItem> pNew = pRoot->AddSubMenu(new QM::SDK::CEmptyCmd(L"New File"), -1);
    QM::SDK::IMainFrame* pFrame = CProjectory::FrameOf(m_pApp);
    QM::SDK::ITemplateManager* pTemplates = pFrame ? pFrame->GetTemplateManager() : nullptr;
    if (!pTemplates || !pNew)
        return;
    for (const auto& [sName, hIcon] : pTemplates->GetTemplates())
        pNew->AddCommand(new CAddFileCmd(this, sName, hIcon), -1, 0);
}

void CProjectBrowserCtrl::FillContextMenus(QM::SDK::IContextMenuManager* pManager)
{
    if (!pManager)
        return;
    if (m_aMenuIcons.empty() && m_menuImages.Create(kMenuImages, 16, 4, kMenuMask))
        for (int i = 0; i < m_menuImages.GetImageCount(); ++i)
            m_aMenuIcons.push_back(m_menuImages.ExtractIcon(i));
    (void)kModule;
    IProjectory* pModel = m_pModel;
    QM::SDK::IApplication* pApp = m_pApp;
    m_pProjectMenu = pManager->CreateContextMenu(0);
    m_pFolderMenu = pManager->CreateContextMenu(0);
    m_pFileMenu = pManager->CreateContextMenu(0);

    FillFileTemplates(m_pProjectMenu, {});
    {
        auto pRoot = m_pProjectMenu->GetItem({});
        pRoot->AddCommand(new CAddFolderCmd(this, MenuImage(4)), -1, 0);
        pRoot->AddCommand(new CReturnItemCmd(this, m_pModel), -1, 0);
        pRoot->AddCommand(new CAddExistindFolderCmd(this, m_pModel), -1, 0);
        pRoot->AddSeparator(-1);
        pRoot->AddCommand(new CRenameCmd(this), -1, 0);
        pRoot->AddCommand(new CReloadProjectCmd(pModel, pApp, nullptr), -1, 0);
        pRoot->AddCommand(new CCloseProjectCmd(pModel, pApp), -1, 0);
        pRoot->AddSeparator(-1);
        pRoot->AddCommand(new CManageExtCmd(pApp), -1, 0);
        pRoot->AddCommand(new COpenInExplorerCmd(this), -1, 0);
        AddTransferCommands(m_pProjectMenu);
        sigFillProjectContextMenu(m_pProjectMenu);
        pRoot->AddSeparator(-1);
        pRoot->AddCommand(new CModifyProjectCmd(pModel, pApp), -1, 0);
        auto* pModelImpl = dynamic_cast<CProjectory*>(pModel);
        pRoot->AddCommand(new CPropertiesCmd(pModel, pApp, nullptr,
                                             [pModelImpl]
                                             {
                                                 if (pModelImpl)
                                                     pModelImpl->ShowProjectProperties();
                                             }),
                          -1, 0);
    }
    FillFileTemplates(m_pFolderMenu, {});
    {
        auto pRoot = m_pFolderMenu->GetItem({});
        pRoot->AddCommand(new CAddFolderCmd(this, nullptr), -1, 0);
        pRoot->AddCommand(new CReturnItemCmd(this, m_pModel), -1, 0);
        pRoot->AddCommand(new CAddExistindFolderCmd(this, m_pModel), -1, 0);
        pRoot->AddSeparator(-1);
        pRoot->AddCommand(new CRenameCmd(this), -1, 0);
        pRoot->AddCommand(new CRemoveFromPrjCmd(this, m_pModel, MenuImage(2)), -1, 0);
        pRoot->AddSeparator(-1);
        pRoot->AddCommand(new CManageExtCmd(pApp), -1, 0);
        pRoot->AddCommand(new COpenInExplorerCmd(this), -1, 0);
        AddTransferCommands(m_pFolderMenu);
    }
    {
        auto pRoot = m_pFileMenu->GetItem({});
        pRoot->AddCommand(new CRenameCmd(this), -1, 0);
        pRoot->AddCommand(new COpenCmd(this, MenuImage(1)), -1, 0);
        pRoot->AddCommand(new CCloseFileCmd(this), -1, 0);
        pRoot->AddCommand(new CSaveFileCmd(this, MenuImage(0)), -1, 0);
        pRoot->AddCommand(new CRemoveFromPrjCmd(this, m_pModel, MenuImage(2)), -1, 0);
        pRoot->AddSeparator(-1);
        pRoot->AddCommand(new CManageExtCmd(pApp), -1, 0);
        pRoot->AddCommand(new COpenInExplorerCmd(this), -1, 0);
        AddTransferCommands(m_pFileMenu);
    }
    sigFillProjectContextMenu(m_pFolderMenu);
    sigFillProjectContextMenu(m_pFileMenu);
}

void CProjectBrowserCtrl::AddTransferCommands(QM::SDK::IContextMenu* pMenu)
{
    auto pRoot = pMenu->GetItem({});
    pRoot->AddSeparator(-1);
    pRoot->AddCommand(new CUploadPrjNoHotkeyCmd(m_pApp, m_pModel, nullptr), -1, 0);
    pRoot->AddCommand(new CDownloadPrjNoHotkeyCmd(m_pApp, m_pModel, nullptr), -1, 0);
}

int CProjectBrowserCtrl::ShowContextMenu(Win::POINT ptScreen)
{
    Win::POINT pt = ptScreen;
    ScreenToClient(&pt);
    Win::HTREEITEM hItem = HitTest(pt);
    m_hActionItem = m_hClickedItem = hItem;
    if (!hItem)
        return 0;
    SelectItem(hItem);
    CProjectTree::SNode* pNode = NodeOf(hItem);
    QM::SDK::IContextMenu* pMenu = nullptr;
    switch (pNode ? pNode->data.kind : 3u)
    {
    case kProjectFileNode:
        pMenu = m_pFileMenu;
        break;
    case kProjectFolderNode:
        pMenu = m_pFolderMenu;
        break;
    case kProjectRootNode:
        pMenu = m_pProjectMenu;
        break;
    default:
        throw QM::Base::CCriticalError(std::string("Invalid Project Tree Item Type"), __LINE__, __FILE__);
    }
    if (pMenu)
        pMenu->Show(ptScreen.x, ptScreen.y, -1, Win::COLORREF(-1));
    return 1;
}

} // namespace QM::Projectory
