#include "Projectory/Components/ProjectUploadDlg.h"

#include "Projectory/Components/Projectory.h"
#include "Win/CharType.h"
#include "Win/Gui/DialogUnits.h"

namespace QM::Projectory
{

namespace
{

constexpr Win::COLORREF kStateMask = 0x00FFFFFF;
constexpr int kUploadDlgWidth = 220;
constexpr int kUploadDlgHeight = 250;

} // namespace

void CProjectUploadFilesTree::OnLButtonDown(Win::UINT nFlags, Win::POINT point)
{
    Win::UINT nWhere = 0;
    Win::HTREEITEM hItem = HitTest(point, &nWhere);
    if (hItem && (nWhere & Win::TVHT_ONITEMSTATEICON))
        m_owner.ClickCheckBox(hItem);
    Win::CTreeCtrl::OnLButtonDown(nFlags, point);
}

void CProjectUploadFilesTree::OnItemExpanded(Win::HTREEITEM hItem, bool bExpanded, bool)
{
    if (bExpanded)
        m_owner.FillFolder(hItem);
}

CProjectUploadDlg::CProjectUploadDlg(CTransferFilesGetter* pGetter, const STransferItem& tree,
                                     const std::wstring& sTarget, const std::wstring& sCaption, Win::CWnd* pParent)
    : Win::CDialog(sCaption, Win::DluToPixelsX(kUploadDlgWidth), Win::DluToPixelsY(kUploadDlgHeight), pParent), m_pGetter(pGetter),
      m_source(tree), m_sTarget(sTarget), m_sCaption(sCaption)
{
}

CProjectUploadDlg::~CProjectUploadDlg()
{
    // The tree may outlive the nodes its callback reads.
    m_treeCtrl.SetStateImageCallback({});
}

bool CProjectUploadDlg::OnInitDialog()
{
    m_stateImages.Create(kCheckImages, 16, 0, kStateMask);
    m_itemImages.Create(16, 16, Win::ILC_COLOR32 | Win::ILC_MASK, 20, 4);
    m_treeCtrl.CreateTree(this, kTree, Win::DluToPixelsRect(7, 7, kUploadDlgWidth - 14, kUploadDlgHeight - 34),
                          Win::WS_CHILD | Win::WS_VISIBLE | Win::WS_TABSTOP | Win::WS_BORDER | Win::TVS_HASBUTTONS |
                              Win::TVS_HASLINES | Win::TVS_LINESATROOT);
    m_treeCtrl.SetImageList(&m_itemImages);
    m_treeCtrl.SetStateImageList(&m_stateImages);
    m_treeCtrl.SetStateImageCallback(
        [this](Win::HTREEITEM hItem)
        {
            const SNode* pNode = NodeAt(hItem);
            return pNode ? ShownState(pNode) : 0;
        });
    InsertNode(m_source, Win::TVI_ROOT);
    if (Win::HTREEITEM hTop = m_treeCtrl.GetRootItem())
        m_treeCtrl.Expand(hTop, Win::TVE_EXPAND);
    if (!m_sTarget.empty())
        TickTarget();
    SetWindowText(m_sCaption);
    AddButton(Win::IDOK, CProjectory::Translate("&OK"), Win::DluToPixelsRect(kUploadDlgWidth - 114, kUploadDlgHeight - 21, 50, 14),
              Win::BS_DEFPUSHBUTTON);
    AddButton(Win::IDCANCEL, CProjectory::Translate("&Cancel"),
              Win::DluToPixelsRect(kUploadDlgWidth - 57, kUploadDlgHeight - 21, 50, 14));
    return true;
}

int CProjectUploadDlg::ImageOf(const STransferItem& node)
{
    Win::HICON hIcon = m_pGetter ? m_pGetter->IconOf(node) : nullptr;
    if (!hIcon)
        return -1;
    const auto it = m_imageOf.find(hIcon);
    if (it != m_imageOf.end())
        return it->second;
    const int nImage = m_itemImages.Add(hIcon);
    m_imageOf.emplace(hIcon, nImage);
    return nImage;
}

Win::HTREEITEM CProjectUploadDlg::InsertNode(const STransferItem& node, Win::HTREEITEM hParent)
{
    if (IsPlaceholder(node))
        return m_treeCtrl.InsertItem(std::wstring(), -1, -1, hParent);
    SNode& copy = m_aNodes.emplace_back();
    copy.item = STransferItem{node.sName, node.sRemote, node.nFolder, node.nIcon, {}};
    // A new item shows what its parent shows: the parent's mark, which it takes as its own.
    if ((copy.pParent = hParent ? NodeAt(hParent) : nullptr))
    {
        copy.nMark = copy.nShown = copy.pParent->nShown == kTicked ? kTicked : kUnticked;
        copy.nStamp = copy.pParent->nStamp;
        ++copy.pParent->nChildren;
        copy.pParent->nTicked += copy.nShown == kTicked ? 1 : 0;
    }
    const int nImage = ImageOf(node);
    Win::HTREEITEM hItem = m_treeCtrl.InsertItem(node.sName, nImage, nImage, hParent);
    m_treeCtrl.SetItemData(hItem, reinterpret_cast<Win::UINT_PTR>(&copy));
    InsertChildren(node, hItem);
    return hItem;
}

void CProjectUploadDlg::InsertChildren(const STransferItem& node, Win::HTREEITEM hParent)
{
    for (const STransferItem& child : node.aChildren)
        if (child.nFolder)
            InsertNode(child, hParent);
    for (const STransferItem& child : node.aChildren)
        if (!child.nFolder)
            InsertNode(child, hParent);
}

CProjectUploadDlg::SNode* CProjectUploadDlg::NodeAt(Win::HTREEITEM hItem) const
{
    return reinterpret_cast<SNode*>(m_treeCtrl.GetItemData(hItem));
}

const STransferItem* CProjectUploadDlg::NodeOf(Win::HTREEITEM hItem) const
{
    const SNode* pNode = NodeAt(hItem);
    return pNode ? &pNode->item : nullptr;
}

int CProjectUploadDlg::ShownState(const SNode* pNode) const
{
    // The newest click on the node or above it decides; on the node itself, what it shows.
    const SNode* pNewest = pNode;
    for (const SNode* p = pNode->pParent; p; p = p->pParent)
        if (p->nStamp > pNewest->nStamp)
            pNewest = p;
    return pNewest == pNode ? pNode->nShown : pNewest->nMark;
}

void CProjectUploadDlg::Settle(SNode* pNode)
{
    std::vector<SNode*> aPath;
    for (SNode* p = pNode; p; p = p->pParent)
        aPath.push_back(p);
    int nMark = kUnticked;
    std::uint64_t nStamp = 0;
    for (auto it = aPath.rbegin(); it != aPath.rend(); ++it)
    {
        SNode& node = **it;
        if (nStamp > node.nStamp)
        {
            // A click above came later: the node takes its mark, and so do all its children.
            node.nMark = node.nShown = nMark;
            node.nStamp = nStamp;
            node.nTicked = nMark == kTicked ? node.nChildren : 0;
            node.nPartly = 0;
        }
        else if (node.nStamp > nStamp || it == aPath.rbegin())
        {
            nMark = node.nMark;
            nStamp = node.nStamp;
        }
    }
}

Win::HTREEITEM CProjectUploadDlg::FindChild(Win::HTREEITEM hParent, const std::wstring& sName) const
{
    const std::wstring sWanted = Win::ToLowerCase(sName);
    for (Win::HTREEITEM h = m_treeCtrl.GetChildItem(hParent); h; h = m_treeCtrl.GetNextSiblingItem(h))
        if (NodeOf(h) && Win::ToLowerCase(m_treeCtrl.GetItemText(h)) == sWanted)
            return h;
    return nullptr;
}

void CProjectUploadDlg::FillFolder(Win::HTREEITEM hItem)
{
    Win::HTREEITEM hFirst = m_treeCtrl.GetChildItem(hItem);
    const STransferItem* pNode = NodeOf(hItem);
    if (!hFirst || NodeOf(hFirst) || !m_treeCtrl.GetItemText(hFirst).empty() || !pNode || !m_pGetter)
        return;
    m_treeCtrl.DeleteItem(hFirst);
    STransferItem listed{std::wstring(), std::wstring(), 1, 0, {}};
    m_pGetter->ListFolder(pNode->sRemote, listed, false);
    Settle(NodeAt(hItem));
    InsertChildren(listed, hItem);
}

void CProjectUploadDlg::ClickCheckBox(Win::HTREEITEM hItem)
{
    SNode* pNode = NodeAt(hItem);
    if (!pNode)
        return;
    Settle(pNode);
    int nWas = pNode->nShown;
    int nNow = nWas == kTicked || nWas == kPartlyTicked ? kUnticked : kTicked;
    pNode->nMark = pNode->nShown = nNow;
    pNode->nStamp = ++m_nClicks;
    pNode->nTicked = nNow == kTicked ? pNode->nChildren : 0;
    pNode->nPartly = 0;
    // Up the ancestors, each one's counts change by what its child showed before and after.
    for (SNode* pParent = pNode->pParent; pParent && nWas != nNow; pParent = pParent->pParent)
    {
        pParent->nTicked += (nNow == kTicked ? 1 : 0) - (nWas == kTicked ? 1 : 0);
        pParent->nPartly += (nNow == kPartlyTicked ? 1 : 0) - (nWas == kPartlyTicked ? 1 : 0);
        nWas = pParent->nShown;
        pParent->nShown = pParent->nChildren > 0 && pParent->nTicked == pParent->nChildren ? kTicked
                          : pParent->nTicked > 0 || pParent->nPartly > 0                   ? kPartlyTicked
                                                                                           : kUnticked;
        nNow = pParent->nShown;
    }
    m_treeCtrl.RedrawStateImages();
}

void CProjectUploadDlg::TickTarget()
{
    std::wstring sRest = Win::ToLowerCase(m_sTarget);
    Win::HTREEITEM hCurrent = m_treeCtrl.GetRootItem();
    std::size_t nAt;
    while ((nAt = sRest.find_first_of(L"\\/")) != std::wstring::npos)
    {
        if (Win::HTREEITEM hChild = FindChild(hCurrent, sRest.substr(0, nAt)))
        {
            m_treeCtrl.Expand(hChild, Win::TVE_EXPAND);
            hCurrent = hChild;
        }
        sRest.erase(0, nAt + 1);
    }
    if (!sRest.empty())
        if (Win::HTREEITEM hChild = FindChild(hCurrent, sRest))
            ClickCheckBox(hChild);
}

namespace
{

void AppendPreOrder(const STransferItem& node, std::vector<STransferItem>& aOut)
{
    for (const STransferItem& child : node.aChildren)
    {
        if (IsPlaceholder(child))
            continue;
        aOut.push_back(STransferItem{child.sName, child.sRemote, child.nFolder, child.nIcon, {}});
        AppendPreOrder(child, aOut);
    }
}

} // namespace

void CProjectUploadDlg::Collect(Win::HTREEITEM hItem)
{
    const STransferItem* pNode = NodeOf(hItem);
    const int nState = pNode ? ShownState(NodeAt(hItem)) : kUnticked;
    if (!pNode || (nState != kTicked && nState != kPartlyTicked))
        return;
    m_aResult.push_back(*pNode);
    // The top item stands for the folder the transfer runs in and is never sent itself: ticked
    // whole, it gives its items, each folder among them whole.
    if (nState == kTicked && pNode->nFolder && hItem != m_treeCtrl.GetRootItem() && m_pGetter &&
        m_pGetter->ListsTickedFoldersOnTransfer())
    {
        // Everything below is ticked: the transfer lists it when it starts.
        m_aResult.back().nFolder = QM::Explorer::kWholeFolder;
        return;
    }
    Win::HTREEITEM hFirst = m_treeCtrl.GetChildItem(hItem);
    if (hFirst && !NodeOf(hFirst) && m_treeCtrl.GetItemText(hFirst).empty())
    {
        // A folder never opened: its whole content, listed now.
        STransferItem listed{std::wstring(), std::wstring(), 1, 0, {}};
        if (m_pGetter)
            m_pGetter->ListFolder(pNode->sRemote, listed, true);
        AppendPreOrder(listed, m_aResult);
        return;
    }
    for (Win::HTREEITEM h = hFirst; h; h = m_treeCtrl.GetNextSiblingItem(h))
        Collect(h);
}

void CProjectUploadDlg::OnOK()
{
    m_aResult.clear();
    Collect(m_treeCtrl.GetRootItem());
    EndDialog(Win::IDOK);
}

} // namespace QM::Projectory
