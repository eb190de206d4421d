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

CProjectUploadDlg::~CProjectUploadDlg() = default;

bool CProjectUploadDlg::OnInitDialog()
{
    m_stateImages.Create(kCheckImages, 16, 0, kStateMask);
    m_itemImages.Create(16, 16, Win::ILC_COLOR32 | Win::ILC_MASK, 20, 4);
    m_treeCtrl.CreateTree(this, kTree, Win::DluToPixelsRect(7, 7, kUploadDlgWidth - 14, kUploadDlgHeight - 34),
                          Win::WS_CHILD | Win::WS_VISIBLE | Win::WS_TABSTOP | Win::WS_BORDER | Win::TVS_HASBUTTONS |
                              Win::TVS_HASLINES | Win::TVS_LINESATROOT);
    m_treeCtrl.SetImageList(&m_itemImages);
    m_treeCtrl.SetStateImageList(&m_stateImages);
    InsertNode(m_source, Win::TVI_ROOT, kUnticked);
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

Win::HTREEITEM CProjectUploadDlg::InsertNode(const STransferItem& node, Win::HTREEITEM hParent, int nState)
{
    if (IsPlaceholder(node))
        return m_treeCtrl.InsertItem(std::wstring(), -1, -1, hParent);
    STransferItem& copy = m_aNodes.emplace_back(STransferItem{node.sName, node.sRemote, node.nFolder, node.nIcon, {}});
    const int nImage = ImageOf(node);
    Win::HTREEITEM hItem = m_treeCtrl.InsertItem(node.sName, nImage, nImage, hParent);
    m_treeCtrl.SetItemData(hItem, reinterpret_cast<Win::UINT_PTR>(&copy));
    m_treeCtrl.SetItemStateImage(hItem, nState);
    InsertChildren(node, hItem, nState);
    return hItem;
}

void CProjectUploadDlg::InsertChildren(const STransferItem& node, Win::HTREEITEM hParent, int nState)
{
    for (const STransferItem& child : node.aChildren)
        if (child.nFolder)
            InsertNode(child, hParent, nState);
    for (const STransferItem& child : node.aChildren)
        if (!child.nFolder)
            InsertNode(child, hParent, nState);
}

const STransferItem* CProjectUploadDlg::NodeOf(Win::HTREEITEM hItem) const
{
    return reinterpret_cast<const STransferItem*>(m_treeCtrl.GetItemData(hItem));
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
    InsertChildren(listed, hItem, m_treeCtrl.GetItemStateImage(hItem));
}

void CProjectUploadDlg::SetState(Win::HTREEITEM hItem, int nState)
{
    if (NodeOf(hItem))
        m_treeCtrl.SetItemStateImage(hItem, nState);
    for (Win::HTREEITEM h = m_treeCtrl.GetChildItem(hItem); h; h = m_treeCtrl.GetNextSiblingItem(h))
        SetState(h, nState);
}

void CProjectUploadDlg::ClickCheckBox(Win::HTREEITEM hItem)
{
    if (!NodeOf(hItem))
        return;
    const int nWas = m_treeCtrl.GetItemStateImage(hItem);
    SetState(hItem, nWas == kTicked || nWas == kPartlyTicked ? kUnticked : kTicked);
    for (Win::HTREEITEM hParent = m_treeCtrl.GetParentItem(hItem); hParent;
         hParent = m_treeCtrl.GetParentItem(hParent))
    {
        bool bAll = true;
        bool bAny = false;
        for (Win::HTREEITEM h = m_treeCtrl.GetChildItem(hParent); h; h = m_treeCtrl.GetNextSiblingItem(h))
        {
            if (!NodeOf(h))
                continue;
            const int nState = m_treeCtrl.GetItemStateImage(h);
            bAll = bAll && nState == kTicked;
            bAny = bAny || nState != kUnticked;
        }
        m_treeCtrl.SetItemStateImage(hParent, bAll ? kTicked : bAny ? kPartlyTicked : kUnticked);
    }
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
    const int nState = m_treeCtrl.GetItemStateImage(hItem);
    if (!pNode || (nState != kTicked && nState != kPartlyTicked))
        return;
    m_aResult.push_back(*pNode);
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
