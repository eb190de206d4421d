#include "HelpLens/Components/DynHelpSearchCtrl.h"

#include "HelpLens/Components/HelpLensCtrl.h"
#include "Polyglot/Polyglot.h"
#include "Win/Gui/DC.h"
#include "Win/Gui/Messages.h"
#include "Win/Shell.h"

#include <algorithm>
#include <cwctype>
#include <map>
#include <utility>

namespace QM::DynHelp
{

namespace
{

constexpr Win::UINT kEditChars = 499;

std::wstring Lowered(std::wstring s)
{
    for (wchar_t& ch : s)
        ch = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(ch)));
    return s;
}

bool CaptionLess(const std::shared_ptr<SHelpIndexEntry>& a, const std::shared_ptr<SHelpIndexEntry>& b)
{
    return a->m_sCaption < b->m_sCaption;
}

} // namespace

std::wstring CSymbolsCtrl::GetRowText(int nItem, int nColumn) const
{
    const auto& aEntries = m_pBar->GetEntries();
    if (nColumn != 0 || nItem < 0 || nItem >= int(aEntries.size()))
        return {};
    return aEntries[std::size_t(nItem)]->m_sCaption;
}

CDynHelpSearchCtrl::CDynHelpSearchCtrl() = default;

CDynHelpSearchCtrl::~CDynHelpSearchCtrl()
{
    if (IsWindow())
        DestroyWindow();
}

Win::BOOL CDynHelpSearchCtrl::Create(Win::CWnd* pParent)
{
    return Win::CWnd::Create(pParent, 0, Win::RECT{0, 0, 0, 0}, Win::WS_CHILD | Win::WS_VISIBLE, L"Index") ? 1 : 0;
}

int CDynHelpSearchCtrl::OnCreate()
{
    using QM::Polyglot::CPolyglot;
    const Win::RECT rcNone{0, 0, 0, 0};
    if (!m_lookForLabel.Create(CPolyglot::LoadStr(L"Look for") + L":", Win::WS_CHILD | Win::WS_VISIBLE, rcNone, this, 0) ||
        !m_filterLabel.Create(CPolyglot::LoadStr(L"Filter by") + L":", Win::WS_CHILD | Win::WS_VISIBLE, rcNone, this, 0) ||
        !m_symbolCombo.Create(Win::WS_CHILD | Win::WS_VISIBLE | Win::WS_BORDER | Win::WS_TABSTOP | Win::CBS_DROPDOWN, rcNone,
                              this, kSymbolComboId) ||
        !m_filterCombo.Create(Win::WS_CHILD | Win::WS_VISIBLE | Win::WS_BORDER | Win::WS_TABSTOP | Win::CBS_DROPDOWNLIST,
                              rcNone, this, kFilterComboId) ||
        !m_list.CreateList(this, kListId, rcNone,
                           Win::WS_CHILD | Win::WS_VISIBLE | Win::WS_BORDER | Win::WS_TABSTOP | Kit::LVS_OWNERDATA |
                               Kit::LVS_NOCOLUMNHEADER | Kit::LVS_SHOWSELALWAYS | Kit::LVS_SINGLESEL | Kit::LVS_REPORT))
        return -1;
    m_list.InsertColumn(0, CPolyglot::LoadStr(L"Help Index"), 0);
    m_symbolCombo.LimitText(int(kEditChars));
    // The interface font at 8.5 points for the bar and its boxes, 9 points for the labels.
    if (m_font.CreatePointFont(85, L"Arial"))
        for (Win::CWnd* pWnd : {static_cast<Win::CWnd*>(this), static_cast<Win::CWnd*>(&m_symbolCombo),
                                static_cast<Win::CWnd*>(&m_filterCombo)})
            pWnd->SendMessage(Win::WM_SETFONT, reinterpret_cast<Win::WPARAM>(m_font.GetSafeHandle()), 0);
    if (m_labelFont.CreatePointFont(90, L"Arial"))
        for (Win::CWnd* pWnd : {&m_lookForLabel, &m_filterLabel})
            pWnd->SendMessage(Win::WM_SETFONT, reinterpret_cast<Win::WPARAM>(m_labelFont.GetSafeHandle()), 0);
    m_filterCombo.AddString(L"(" + CPolyglot::LoadStr(L"no filter") + L")");
    m_filterCombo.SetCurSel(0);
    m_nFilter = -1;
    return 0;
}

void CDynHelpSearchCtrl::Move(int nLeft, int nTop, int nRight, int nBottom)
{
    MoveWindow(nLeft, nTop, nRight - nLeft, nBottom - nTop, true);
    PlaceChildren();
}

void CDynHelpSearchCtrl::PlaceChildren()
{
    // The children lie in the bar's own client area, whatever the bar's place in its parent.
    const Win::RECT rc = GetClientRect();
    const int nHeight = rc.bottom - rc.top;
    const int x = 5;
    const int w = std::max(int(rc.right - rc.left) - 10, 0);
    m_lookForLabel.MoveWindow(x, 5, w, 15);
    m_symbolCombo.MoveWindow(x, 25, w, 22);
    m_filterLabel.MoveWindow(x, 55, w, 15);
    m_filterCombo.MoveWindow(x, 75, w, 22);
    m_list.MoveWindow(x, 105, w, std::max(nHeight - 110, 0));
    m_list.SetColumnWidth(0, std::max(w - 4, 0));
    Invalidate();
}

bool CDynHelpSearchCtrl::OnEraseBkgnd(Win::CDC*)
{
    // OnPaint covers every pixel.
    return true;
}

void CDynHelpSearchCtrl::OnPaint()
{
    Win::CPaintDC dc(this);
    if (m_fnFirstShown)
        std::exchange(m_fnFirstShown, {})();
    const Win::RECT rc = GetClientRect();
    const int nWidth = std::max(int(rc.right - rc.left), 1);
    // A light grey at the left fading to white at the right.
    for (int x = 0; x < nWidth; ++x)
    {
        const auto n = static_cast<Win::BYTE>(215 + (255 - 215) * x / std::max(nWidth - 1, 1));
        dc.FillSolidRect(x, 0, 1, rc.bottom - rc.top, Win::RGB(n, n, n));
    }
}

std::wstring CDynHelpSearchCtrl::FilterName(const std::wstring& sTitle)
{
    std::wstring s = sTitle.size() > 3 ? sTitle.substr(3) : std::wstring();
    const std::size_t nSpace = s.find(L' ');
    return nSpace == std::wstring::npos ? s : s.substr(0, nSpace);
}

void CDynHelpSearchCtrl::AddHelpSource(const std::shared_ptr<IHelpLensHandler>& pProvider)
{
    if (!pProvider)
        return;
    m_aSources.push_back(pProvider);
    if (m_filterCombo.IsWindow())
        m_filterCombo.AddString(FilterName(pProvider->GetTitle()));
    // A filter on another provider keeps its rows.
    if (m_nFilter <= 0)
        AddIndexEntries(pProvider);
}

void CDynHelpSearchCtrl::AddIndexEntries(const std::shared_ptr<IHelpLensHandler>& pProvider)
{
    const THelpTopics* pIndex = pProvider ? pProvider->GetIndex() : nullptr;
    if (!pIndex)
        return;
    const std::wstring sTitle = pProvider->GetTitle();
    // Topics sharing a caption make one row holding each topic's key, in table order: the
    // captions are listed in table order, sorted keeping that order among equals, and equal
    // neighbours joined (a table of captions searched at every topic cost the user-interface
    // thread a search and two more copies of each caption).
    std::vector<std::pair<std::wstring, const std::wstring*>> aCaptions;
    aCaptions.reserve(pIndex->size());
    for (const auto& [sKey, topic] : *pIndex)
    {
        std::wstring sCaption;
        sCaption.reserve(topic.m_sDisplay.size() + sTitle.size());
        sCaption += topic.m_sDisplay;
        sCaption += sTitle;
        aCaptions.emplace_back(std::move(sCaption), &sKey);
    }
    const auto ByCaption = [](const auto& a, const auto& b) { return a.first < b.first; };
    if (!std::is_sorted(aCaptions.begin(), aCaptions.end(), ByCaption))
        std::stable_sort(aCaptions.begin(), aCaptions.end(), ByCaption);
    // The provider's rows come sorted already: one merge, not a sort of every row per topic;
    // equal captions of earlier providers stay first.
    const std::size_t nOld = m_aEntries.size();
    m_aEntries.reserve(nOld + aCaptions.size());
    for (std::size_t i = 0; i < aCaptions.size();)
    {
        auto pEntry = std::make_shared<SHelpIndexEntry>();
        pEntry->m_pProvider = pProvider;
        std::size_t nNext = i;
        for (; nNext < aCaptions.size() && aCaptions[nNext].first == aCaptions[i].first; ++nNext)
            pEntry->m_aKeys.push_back(*aCaptions[nNext].second);
        pEntry->m_sCaption = std::move(aCaptions[i].first);
        m_aEntries.push_back(std::move(pEntry));
        i = nNext;
    }
    std::inplace_merge(m_aEntries.begin(), m_aEntries.begin() + std::ptrdiff_t(nOld), m_aEntries.end(), CaptionLess);
    AfterEntriesChanged();
}

void CDynHelpSearchCtrl::AfterEntriesChanged()
{
    if (m_list.IsWindow())
        m_list.SetItemCountEx(int(m_aEntries.size()), Kit::LVSICF_NOINVALIDATEALL);
}

void CDynHelpSearchCtrl::ChooseFilter(int nItem)
{
    if (nItem < 0 || nItem > int(m_aSources.size()))
        return;
    m_nFilter = nItem;
    if (m_filterCombo.IsWindow() && m_filterCombo.GetCurSel() != nItem)
        m_filterCombo.SetCurSel(nItem);
    m_aEntries.clear();
    if (m_list.IsWindow())
        m_list.SelectItem(-1);
    if (nItem == 0)
        for (const auto& pSource : m_aSources)
            AddIndexEntries(pSource);
    else
        AddIndexEntries(m_aSources[std::size_t(nItem - 1)]);
    AfterEntriesChanged();
    if (m_list.IsWindow())
    {
        // Another provider's rows start from the top, not at the old rows' scroll offset.
        m_list.ScrollRowToTop(0);
        m_list.RedrawNow();
    }
}

void CDynHelpSearchCtrl::OpenEntry(int nRow)
{
    if (nRow < 0 || nRow >= int(m_aEntries.size()))
        return;
    const SHelpIndexEntry& entry = *m_aEntries[std::size_t(nRow)];
    const std::wstring sAddress =
        entry.m_aKeys.empty() ? std::wstring() : entry.m_pProvider->GetTopicUrl(entry.m_aKeys.front(), entry.m_sCaption);
    if (m_symbolCombo.IsWindow())
    {
        // Exactly this text: the box's own search ignores case.
        bool bListed = false;
        for (int i = 0; i < m_symbolCombo.GetCount() && !bListed; ++i)
            bListed = m_symbolCombo.GetLBText(i) == entry.m_sCaption;
        if (!bListed)
            m_symbolCombo.AddString(entry.m_sCaption);
        m_symbolCombo.SetWindowText(entry.m_sCaption);
    }
    // The same checks as the pane's pages: an empty or unsafe address says so and opens nothing.
    OpenHelpPage(sAddress);
}

void CDynHelpSearchCtrl::SelectByPrefix(const std::wstring& sLowered)
{
    int nFound = -1;
    for (int i = 0; i < int(m_aEntries.size()); ++i)
        if (Lowered(m_aEntries[std::size_t(i)]->m_sCaption).starts_with(sLowered))
        {
            nFound = i;
            break;
        }
    if (!m_list.IsWindow())
        return;
    m_list.SelectItem(nFound);
    if (nFound >= 0)
        m_list.ScrollRowToTop(nFound);
}

bool CDynHelpSearchCtrl::OnCommand(Win::WPARAM wParam, Win::LPARAM lParam)
{
    const Win::UINT nId = Win::LOWORD(wParam);
    const Win::UINT nCode = Win::HIWORD(wParam);
    if (nId == kSymbolComboId && (nCode == Win::CBN_EDITCHANGE || nCode == Win::CBN_SELCHANGE))
    {
        std::wstring sText;
        if (nCode == Win::CBN_SELCHANGE && m_symbolCombo.GetCurSel() >= 0)
            sText = m_symbolCombo.GetLBText(m_symbolCombo.GetCurSel());
        else
            sText = m_symbolCombo.GetWindowText();
        SelectByPrefix(Lowered(sText.substr(0, kEditChars)));
        return true;
    }
    if (nId == kFilterComboId && nCode == Win::CBN_SELCHANGE)
    {
        ChooseFilter(m_filterCombo.GetCurSel());
        return true;
    }
    return Win::CWnd::OnCommand(wParam, lParam);
}

Win::LRESULT CDynHelpSearchCtrl::WindowProc(Win::UINT message, Win::WPARAM wParam, Win::LPARAM lParam)
{
    if (message == Win::WM_NOTIFY && wParam == kListId && lParam)
    {
        const auto* pHeader = reinterpret_cast<const Kit::NMHDR*>(lParam);
        if (pHeader->code == Kit::NM_DBLCLK)
        {
            // The press before the double-click selected the row under the pointer.
            OpenEntry(m_list.GetSelectedItem());
            return 0;
        }
    }
    return Win::CWnd::WindowProc(message, wParam, lParam);
}

bool CDynHelpSearchCtrl::PreTranslateMessage(Win::MSG* pMsg)
{
    if (pMsg->message != Win::WM_KEYDOWN)
        return Win::CWnd::PreTranslateMessage(pMsg);
    Win::CWnd* pTarget = Win::CWnd::FromHandle(pMsg->hwnd);
    const bool bInCombo = pTarget && (pTarget == &m_symbolCombo || m_symbolCombo.IsChild(pTarget));
    const bool bInFilter = pTarget && (pTarget == &m_filterCombo || m_filterCombo.IsChild(pTarget));
    const bool bInList = pTarget && (pTarget == &m_list || m_list.IsChild(pTarget));
    switch (pMsg->wParam)
    {
    case Win::VK_UP:
    case Win::VK_DOWN:
        // The typing stays in the box while the selection moves in the list.
        if (bInCombo)
        {
            m_list.SendMessage(Win::WM_KEYDOWN, pMsg->wParam, pMsg->lParam);
            return true;
        }
        break;
    case Win::VK_RETURN:
        if (bInCombo || bInList)
        {
            OpenEntry(m_list.GetSelectedItem());
            return true;
        }
        break;
    case Win::VK_TAB:
        // Look-for box, filter, list, and round again.
        if (bInCombo)
        {
            m_filterCombo.SetFocus();
            return true;
        }
        if (bInFilter)
        {
            m_list.SetFocus();
            return true;
        }
        if (bInList)
        {
            m_symbolCombo.SetFocus();
            return true;
        }
        break;
    default:
        break;
    }
    return Win::CWnd::PreTranslateMessage(pMsg);
}

} // namespace QM::DynHelp
