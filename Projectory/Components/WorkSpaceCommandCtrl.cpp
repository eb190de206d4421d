#include "Projectory/Components/WorkSpaceCommandCtrl.h"

#include "Interface/SDK/IApplication.h"
#include "Interface/SDK/IQMRegistryManager.h"
#include "Polyglot/Polyglot.h"
#include "Win/CharType.h"
#include "Win/Gui/DialogUnits.h"
#include "Win/Gui/Image.h"
#include "Win/Gui/Messages.h"

#include <boost/signals2/connection.hpp>

#include <algorithm>
#include <cwchar>
#include <numeric>
#include <unordered_map>

namespace QM::Projectory
{

namespace
{

// The collation key of a name compared without letter case: the locale's own order of the
// lower-cased text. Made once per name, so that sorting compares keys, not names.
std::wstring CollationKey(const std::wstring& sName)
{
    const std::wstring sLower = Win::ToLowerCase(sName);
    std::wstring sKey(sLower.size() * 2 + 8, L'\0');
    std::size_t n = std::wcsxfrm(sKey.data(), sLower.c_str(), sKey.size());
    if (n >= sKey.size())
    {
        sKey.resize(n + 1);
        n = std::wcsxfrm(sKey.data(), sLower.c_str(), sKey.size());
    }
    sKey.resize(std::min(n, sKey.size()));
    return sKey;
}

// Template 2008's size and place of its controls, in dialog units.
constexpr int kDialogWidth = 496;
constexpr int kDialogHeight = 241;

} // namespace

// CVectorImpl -------------------------------------------------------------------------------

void CVectorImpl::NotifyItems()
{
    std::vector<Item> aItems;
    aItems.reserve(m_aPointers.size());
    for (const Item* pItem : m_aPointers)
        aItems.push_back(*pItem);
    sigItemsReady(std::move(aItems));
}

void CVectorImpl::SortByName()
{
    std::vector<std::wstring> aKeys;
    aKeys.reserve(m_aItems.size());
    for (const Item& item : m_aItems)
        aKeys.push_back(CollationKey(item.name));
    std::vector<std::size_t> aOrder(m_aItems.size());
    std::iota(aOrder.begin(), aOrder.end(), std::size_t(0));
    std::sort(aOrder.begin(), aOrder.end(), [&](std::size_t a, std::size_t b) { return aKeys[a] < aKeys[b]; });
    std::vector<Item> aSorted;
    aSorted.reserve(m_aItems.size());
    for (std::size_t i : aOrder)
        aSorted.push_back(std::move(m_aItems[i]));
    m_aItems = std::move(aSorted);
    m_aPointers.clear();
    m_aPointers.reserve(m_aItems.size());
    for (Item& item : m_aItems)
        m_aPointers.push_back(&item);
}

// CSpeedList --------------------------------------------------------------------------------

void CSpeedList::Filter(const std::wstring& sText)
{
    const std::wstring sFilter = Win::ToLowerCase(sText);
    m_aShown.clear();
    for (int i = 0; i < int(m_aFull.size()); ++i)
        if (IsMatch(sFilter, i))
            m_aShown.push_back(i);
    SetItemCountEx(int(m_aShown.size()), Kit::LVSICF_NOINVALIDATEALL);
    if (!m_aShown.empty())
        SelectItem(std::min(GetTopIndex(), int(m_aShown.size()) - 1));
    RedrawNow();
}

const Item* CSpeedList::GetShownItem(int nRow) const
{
    return nRow >= 0 && nRow < int(m_aShown.size()) ? &m_aFull[std::size_t(m_aShown[std::size_t(nRow)])] : nullptr;
}

std::wstring CSpeedList::GetRowText(int nItem, int nColumn) const
{
    const Item* pItem = GetShownItem(nItem);
    if (!pItem)
        return {};
    return nColumn == 0 ? pItem->name : nColumn == 1 ? pItem->path : std::wstring();
}

int CSpeedList::GetRowImage(int nItem) const
{
    const Item* pItem = GetShownItem(nItem);
    return pItem ? pItem->image : -1;
}

bool CWorkSpaceSpeedList::IsMatch(const std::wstring& sFilter, int nIndex)
{
    return m_aLowered[std::size_t(nIndex)].name.find(sFilter) != std::wstring::npos;
}

void CWorkSpaceSpeedList::SetItems(const std::vector<Item>& aItems)
{
    m_aFull.clear();
    m_aLowered.clear();
    m_aShown.clear();
    m_aFull.reserve(aItems.size());
    m_aLowered.reserve(aItems.size());
    m_aShown.reserve(aItems.size());
    for (const Item& item : aItems)
    {
        m_aShown.push_back(int(m_aFull.size()));
        m_aFull.push_back(item);
        Item lowered = item;
        lowered.name = Win::ToLowerCase(item.name);
        m_aLowered.push_back(std::move(lowered));
    }
    SetItemCountEx(int(m_aShown.size()), Kit::LVSICF_NOINVALIDATEALL);
}

// CWorkSpaceEdit ----------------------------------------------------------------------------

bool CWorkSpaceEdit::PreTranslateMessage(Win::MSG* pMsg)
{
    if (m_pList && pMsg->message == Win::WM_KEYDOWN && (pMsg->wParam == Win::VK_UP || pMsg->wParam == Win::VK_DOWN))
    {
        m_pList->SendMessage(Win::WM_KEYDOWN, pMsg->wParam, pMsg->lParam);
        return true;
    }
    return Win::CEdit::PreTranslateMessage(pMsg);
}

// CWorkSpaceCommandCtrl ---------------------------------------------------------------------

CWorkSpaceCommandCtrl::CWorkSpaceCommandCtrl(Win::CWnd* pParent, QM::SDK::IApplication* pApp)
    : Win::CDialog(L"Dialog", Win::DluToPixelsX(kDialogWidth), Win::DluToPixelsY(kDialogHeight), pParent),
      m_pApp(pApp)
{
}

CWorkSpaceCommandCtrl::~CWorkSpaceCommandCtrl()
{
    if (IsWindow())
        DestroyWindow();
    m_nValid = 100;
}

std::unique_ptr<CWorkSpaceSpeedList> CWorkSpaceCommandCtrl::CreateSpeedList()
{
    return std::make_unique<CWorkSpaceSpeedList>();
}

void CWorkSpaceCommandCtrl::DoDataExchange()
{
    m_pSpeedList->CreateList(this, kListId, Win::DluToPixelsRect(7, 7, 482, 193),
                             Win::WS_CHILD | Win::WS_VISIBLE | Win::WS_TABSTOP | Kit::LVS_REPORT |
                                 Kit::LVS_SINGLESEL | Kit::LVS_OWNERDATA);
    m_edit.Create(Win::WS_CHILD | Win::WS_VISIBLE | Win::WS_TABSTOP | Win::ES_AUTOHSCROLL,
                  Win::DluToPixelsRect(7, 210, 424, 14), this, kEditId);
    AddButton(Win::IDOK, L"&OK", Win::DluToPixelsRect(439, 202, 50, 14), Win::BS_DEFPUSHBUTTON);
    AddButton(Win::IDCANCEL, L"&Cancel", Win::DluToPixelsRect(439, 218, 50, 14));
}

bool CWorkSpaceCommandCtrl::OnInitDialog()
{
    m_pSpeedList = CreateSpeedList();
    DoDataExchange();
    LoadWidths();
    m_pSpeedList->ModifyListStyle(0, Kit::LVS_SHOWSELALWAYS);
    m_pImages = std::make_unique<Win::CImageList>();
    m_pImages->Create(16, 16, Win::ILC_COLOR32 | Win::ILC_MASK, 20, 4);
    m_pImages->SetBkColor(0x00FFFFFF);
    m_pSpeedList->SetImageList(m_pImages.get());
    SetTitle();
    InsertColumns();
    ApplyWidths();
    sigItemsRequested();
    if (m_pSpeedList->GetItemCount() > 0)
        m_pSpeedList->SelectItem(0);
    m_edit.SetList(m_pSpeedList.get());
    m_pSpeedList->SetExtendedStyle(m_pSpeedList->GetExtendedStyle() | Kit::LVS_EX_FULLROWSELECT |
                                   Kit::LVS_EX_GRIDLINES);
    SetDlgItemText(Win::IDOK, QM::Polyglot::CPolyglot::LoadStr(std::string("&OK")));
    SetDlgItemText(Win::IDCANCEL, QM::Polyglot::CPolyglot::LoadStr(std::string("&Cancel")));
    // The typing goes to the edit box; the list follows it.
    m_edit.SetFocus();
    return true;
}

void CWorkSpaceCommandCtrl::OnSetItems(std::vector<Item> aItems)
{
    // One image per distinct icon: a project of fifty thousand files has a few dozen.
    std::unordered_map<Win::HICON, int> images;
    for (std::size_t i = 0; i < m_aImageIcons.size(); ++i)
        images.emplace(m_aImageIcons[i], int(i));
    for (Item& item : aItems)
    {
        const Win::HICON hIcon = GetItemIcon(item);
        auto it = images.find(hIcon);
        if (it == images.end())
        {
            const int nImage = hIcon ? m_pImages->Add(hIcon) : -1;
            m_aImageIcons.resize(std::size_t(std::max(m_pImages->GetImageCount(), 0)), nullptr);
            it = images.emplace(hIcon, nImage).first;
            if (nImage >= 0)
                m_aImageIcons[std::size_t(nImage)] = hIcon;
        }
        item.image = it->second;
    }
    m_pSpeedList->SetItems(aItems);
    m_pSpeedList->RedrawNow();
}

const Item* CWorkSpaceCommandCtrl::GetSelectedItem()
{
    SaveWidths();
    return m_pSpeedList ? m_pSpeedList->GetShownItem(m_pSpeedList->GetSelectedItem()) : nullptr;
}

bool CWorkSpaceCommandCtrl::OnCommand(Win::WPARAM wParam, Win::LPARAM lParam)
{
    if (Win::LOWORD(wParam) == kEditId && Win::HIWORD(wParam) == Win::EN_CHANGE)
    {
        OnFilterChanged();
        return true;
    }
    return Win::CDialog::OnCommand(wParam, lParam);
}

Win::LRESULT CWorkSpaceCommandCtrl::WindowProc(Win::UINT message, Win::WPARAM wParam, Win::LPARAM lParam)
{
    if (message == Win::WM_NOTIFY && wParam == kListId && lParam)
    {
        const auto* pHeader = reinterpret_cast<const Kit::NMHDR*>(lParam);
        if (pHeader->code == Kit::NM_DBLCLK)
        {
            if (m_pSpeedList && m_pSpeedList->GetSelectedItem() >= 0)
                OnOK();
            return 0;
        }
    }
    return Win::CDialog::WindowProc(message, wParam, lParam);
}

void CWorkSpaceCommandCtrl::OnFilterChanged()
{
    if (m_pSpeedList)
        m_pSpeedList->Filter(m_edit.GetWindowText());
}

void CWorkSpaceCommandCtrl::LoadWidths()
{
    m_aWidths.clear();
    QM::SDK::IQMRegistryManager* pStore = m_pApp ? m_pApp->GetRegistryManager() : nullptr;
    const std::wstring sKey = GetCtrlName();
    if (!pStore || !pStore->KeyExists(sKey))
        return;
    for (int i = 0; i < 10; ++i)
    {
        const std::wstring sValue = pStore->ReadString(sKey, L"column" + std::to_wstring(i));
        if (sValue.empty())
            break;
        // Text that is not a number reads as 0, as the decimal reader of the original does.
        m_aWidths.push_back(int(std::wcstol(sValue.c_str(), nullptr, 10)));
    }
}

void CWorkSpaceCommandCtrl::ApplyWidths()
{
    if (m_aWidths.empty())
    {
        const Win::RECT rc = GetWindowRect();
        const int nHalf = (rc.right - rc.left) / 2;
        m_pSpeedList->SetColumnWidth(0, nHalf);
        m_pSpeedList->SetColumnWidth(1, nHalf);
        return;
    }
    for (std::size_t i = 0; i < m_aWidths.size(); ++i)
        m_pSpeedList->SetColumnWidth(int(i), m_aWidths[i] & 0xFFFF);
}

void CWorkSpaceCommandCtrl::SaveWidths()
{
    QM::SDK::IQMRegistryManager* pStore = m_pApp ? m_pApp->GetRegistryManager() : nullptr;
    if (!pStore || !m_pSpeedList)
        return;
    const std::wstring sKey = GetCtrlName();
    for (int i = 0; i < m_pSpeedList->GetColumnCount(); ++i)
        pStore->WriteString(sKey, L"column" + std::to_wstring(i), std::to_wstring(m_pSpeedList->GetColumnWidth(i)));
}

void RunQuickList(CVectorImpl& source, std::unique_ptr<CWorkSpaceCommandCtrl> pDialog)
{
    CWorkSpaceCommandCtrl* pRaw = pDialog.get();
    const boost::signals2::scoped_connection ready =
        source.sigItemsReady.connect([pRaw](std::vector<Item> aItems) { pRaw->OnSetItems(std::move(aItems)); });
    const boost::signals2::scoped_connection requested =
        pDialog->sigItemsRequested.connect([&source] { source.NotifyItems(); });
    pDialog->DoModal();
}

} // namespace QM::Projectory
