#include "HelpLens/Components/HelpLensCtrl.h"

#include "Win/Folders.h"
#include "Win/Gui/MessageBox.h"
#include "Win/Shell.h"

namespace QM::DynHelp
{

namespace
{

// The path of a file address ("file:///..."), its escapes undone; empty when it is none.
std::wstring FilePathOf(const std::wstring& sAddress)
{
    static constexpr std::wstring_view kScheme = L"file://";
    if (!sAddress.starts_with(kScheme))
        return {};
    const std::wstring sEncoded = sAddress.substr(kScheme.size());
    std::wstring sPath;
    for (std::size_t i = 0; i < sEncoded.size(); ++i)
    {
        if (sEncoded[i] == L'%' && i + 2 < sEncoded.size() && std::iswxdigit(sEncoded[i + 1]) &&
            std::iswxdigit(sEncoded[i + 2]))
        {
            sPath += static_cast<wchar_t>(std::stoi(sEncoded.substr(i + 1, 2), nullptr, 16));
            i += 2;
        }
        else
            sPath += sEncoded[i];
    }
    // A query or a fragment names a place in the page, not another file.
    const std::size_t nEnd = sPath.find_first_of(L"?#");
    return nEnd == std::wstring::npos ? sPath : sPath.substr(0, nEnd);
}

} // namespace

bool IsOpenableHelpAddress(const std::wstring& sAddress)
{
    // No blank, quote or control character: the whole text is one address.
    for (const wchar_t ch : sAddress)
        if (ch <= L' ' || ch == L'"' || ch == L'\'' || ch == 0x7F)
            return false;
    for (const wchar_t* pszScheme : {L"https://", L"http://"})
    {
        const std::wstring_view sScheme(pszScheme);
        if (sAddress.size() > sScheme.size() && sAddress.starts_with(sScheme))
            return true;
    }
    const std::wstring sPath = FilePathOf(sAddress);
    const std::wstring sData = Win::GetProgramFolder() + L"/Data/";
    return sPath.starts_with(sData) && sPath.find(L"/../") == std::wstring::npos && !sPath.ends_with(L"/..");
}

bool OpenHelpPage(const std::wstring& sAddress)
{
    if (!IsOpenableHelpAddress(sAddress))
    {
        Win::MessageBox(nullptr, L"Cannot get help link", {}, Win::MB_OK);
        return false;
    }
    // A failure of the desktop's opener is not reported.
    Win::ShellOpen(sAddress);
    return true;
}

Win::BOOL CHelpLensCtrl::Create(Win::CWnd* pParent)
{
    if (!CreateTree(pParent, 0, Win::RECT{0, 0, 0, 0},
                    Win::WS_CHILD | Win::WS_VISIBLE | Win::WS_CLIPSIBLINGS | Win::WS_CLIPCHILDREN))
        return 0;
    // White is transparent. Without the module's pictures (a program that links the pane but
    // does not load the module) the items go without images.
    if (m_images.IsCreated() || m_images.Create(kImagesId, 16, 0, Win::RGB(255, 255, 255)))
        SetImageList(&m_images);
    m_hRoot = InsertGroupItem(L"Help", Win::TVI_ROOT, nullptr);
    return 1;
}

void CHelpLensCtrl::Move(int nLeft, int nTop, int nRight, int nBottom)
{
    MoveWindow(nLeft, nTop, nRight - nLeft, nBottom - nTop, true);
}

Win::HTREEITEM CHelpLensCtrl::InsertTopicItem(const std::wstring& sText, Win::HTREEITEM hParent, Win::HTREEITEM,
                                              std::uintptr_t nData)
{
    Win::HTREEITEM hItem = InsertItem(sText, kTopic, kTopicSelected, hParent);
    if (hItem && nData)
        SetItemData(hItem, nData);
    return hItem;
}

Win::HTREEITEM CHelpLensCtrl::InsertGroupItem(const std::wstring& sText, Win::HTREEITEM hParent, Win::HTREEITEM)
{
    Win::HTREEITEM hGroup = InsertItem(sText, kGroupClosed, kGroupClosed, hParent);
    if (!hGroup)
        return hGroup;
    // A group expands only with a child: one is put in for the moment.
    Win::HTREEITEM hChild = InsertItem(L"", kTopic, kTopic, hGroup);
    SetItemImage(hGroup, kGroupOpen, kGroupOpen);
    Expand(hGroup, Win::TVE_EXPAND);
    Win::CTreeCtrl::DeleteItem(hChild);
    return hGroup;
}

void CHelpLensCtrl::DeleteItem(Win::HTREEITEM hItem)
{
    Win::CTreeCtrl::DeleteItem(hItem);
}

void CHelpLensCtrl::DeleteChildren(Win::HTREEITEM hItem)
{
    for (Win::HTREEITEM hChild = GetChildItem(hItem); hChild; hChild = GetChildItem(hItem))
        Win::CTreeCtrl::DeleteItem(hChild);
}

void CHelpLensCtrl::ShowTopics(const std::vector<SHelpPage>& aPages)
{
    if (!m_hRoot)
        return;
    DeleteChildren(m_hRoot);
    m_aPages = aPages;
    // Each item points at its page's address, which lives as long as the stored pages.
    for (SHelpPage& page : m_aPages)
        InsertTopicItem(page.m_sCaption, m_hRoot, nullptr, reinterpret_cast<std::uintptr_t>(&page.m_sAddress));
    Expand(m_hRoot, Win::TVE_EXPAND);
}

void CHelpLensCtrl::ClickItem(Win::HTREEITEM hItem)
{
    if (!hItem)
        return;
    const int nImage = GetItemImage(hItem);
    if (nImage == kGroupClosed || nImage == kGroupOpen)
    {
        const bool bExpanded = (GetItemState(hItem, Win::TVIS_EXPANDED) & Win::TVIS_EXPANDED) != 0;
        Win::HTREEITEM hTemporary = ItemHasChildren(hItem) ? nullptr : InsertItem(L"", kTopic, kTopic, hItem);
        if (bExpanded)
        {
            SetItemImage(hItem, kGroupClosed, kGroupClosed);
            Expand(hItem, Win::TVE_COLLAPSE);
        }
        else
        {
            SetItemImage(hItem, kGroupOpen, kGroupOpen);
            Expand(hItem, Win::TVE_EXPAND);
        }
        if (hTemporary)
            Win::CTreeCtrl::DeleteItem(hTemporary);
        return;
    }
    if (const auto nData = GetItemData(hItem))
        OpenHelpPage(*reinterpret_cast<const std::wstring*>(nData));
}

void CHelpLensCtrl::OnLButtonDown(Win::UINT, Win::POINT point)
{
    ClickItem(HitTest(point));
}

} // namespace QM::DynHelp
