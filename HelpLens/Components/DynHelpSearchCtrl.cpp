#include "HelpLens/Components/DynHelpSearchCtrl.h"

#include "HelpLens/Components/HelpLensCtrl.h"
#include "Polyglot/Polyglot.h"
#include "Win/Gui/DC.h"
#include "Win/Gui/Messages.h"
#include "Win/Shell.h"

#include <algorithm>
#include <cstdint>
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

// The order of the joined texts a1 a2 and b1 b2, as their std::wstring would compare (ordinal,
// by wide character): a caption is compared where its two parts lie, never put together.
int CompareJoined(std::wstring_view a1, std::wstring_view a2, std::wstring_view b1, std::wstring_view b2)
{
    for (;;)
    {
        if (a1.empty())
            a1 = std::exchange(a2, {});
        if (b1.empty())
            b1 = std::exchange(b2, {});
        if (a1.empty() || b1.empty())
            return a1.empty() ? (b1.empty() ? 0 : -1) : 1;
        const std::size_t n = std::min(a1.size(), b1.size());
        if (const int nOrder = std::char_traits<wchar_t>::compare(a1.data(), b1.data(), n))
            return nOrder;
        a1.remove_prefix(n);
        b1.remove_prefix(n);
    }
}

int CompareCaptions(const SHelpIndexEntry& a, const SHelpIndexEntry& b)
{
    return CompareJoined(a.m_sDisplay, a.m_sTitle, b.m_sDisplay, b.m_sTitle);
}

bool CaptionLess(const SHelpIndexEntry* a, const SHelpIndexEntry* b)
{
    return CompareCaptions(*a, *b) < 0;
}

// Whether the caption lower-cased, character by character as Lowered does it, starts with the
// (lower-cased) prefix; nothing is copied, as it runs over every row at each key typed.
bool CaptionStartsWithLowered(const SHelpIndexEntry& entry, std::wstring_view sLoweredPrefix)
{
    const auto At = [&](std::size_t i)
    { return i < entry.m_sDisplay.size() ? entry.m_sDisplay[i] : entry.m_sTitle[i - entry.m_sDisplay.size()]; };
    if (entry.m_sDisplay.size() + entry.m_sTitle.size() < sLoweredPrefix.size())
        return false;
    for (std::size_t i = 0; i < sLoweredPrefix.size(); ++i)
        if (static_cast<wchar_t>(std::towlower(static_cast<wint_t>(At(i)))) != sLoweredPrefix[i])
            return false;
    return true;
}

// Three characters of a caption from the position on, as one number whose order is theirs: each
// character plus one in 21 bits, 0 past the caption's end (so a caption sorts before those it
// begins). False for a character outside Unicode's range, which the number cannot hold.
bool CaptionDigit(std::wstring_view sDisplay, std::wstring_view sTitle, std::size_t nFrom, std::uint64_t& nDigit)
{
    nDigit = 0;
    for (std::size_t i = nFrom; i < nFrom + 3; ++i)
    {
        std::uint64_t nPart = 0;
        if (i < sDisplay.size() + sTitle.size())
        {
            const wchar_t ch = i < sDisplay.size() ? sDisplay[i] : sTitle[i - sDisplay.size()];
            if (ch < 0 || ch > 0x10FFFF)
                return false;
            nPart = std::uint64_t(ch) + 1;
        }
        nDigit = (nDigit << 21) | nPart;
    }
    return true;
}

// The order of the captions (each display text followed by the title), equal captions in table
// order, and which of them is equal to the one before it. Three characters at a time, most
// significant first: the topics are sorted by their first three, then each run sharing them by
// the next three, and so on; a run whose three reach past its captions' end holds equal
// captions. Sorted by whole captions, the largest index took about half as long again: most
// comparisons went over the long prefixes a class's members share.
void SortByCaption(const std::vector<std::wstring_view>& aDisplays, std::wstring_view sTitle,
                   std::vector<std::uint32_t>& aOrder, std::vector<std::uint8_t>& aSameAsBefore)
{
    const std::size_t nTopics = aDisplays.size();
    struct SItem
    {
        std::uint64_t nDigit;
        std::uint32_t nTopic;
    };
    std::vector<SItem> aItems(nTopics);
    for (std::uint32_t i = 0; i < nTopics; ++i)
        aItems[i].nTopic = i;
    aSameAsBefore.assign(nTopics, 0);
    const auto ByDigit = [](const SItem& a, const SItem& b)
    { return a.nDigit != b.nDigit ? a.nDigit < b.nDigit : a.nTopic < b.nTopic; };
    // Runs still to sort: first item, end, and the position of their next three characters.
    struct SRun
    {
        std::size_t nFirst;
        std::size_t nEnd;
        std::size_t nFrom;
    };
    std::vector<SRun> aRuns{{0, nTopics, 0}};
    bool bInRange = true;
    while (!aRuns.empty() && bInRange)
    {
        const SRun run = aRuns.back();
        aRuns.pop_back();
        for (std::size_t i = run.nFirst; i < run.nEnd && bInRange; ++i)
            bInRange = CaptionDigit(aDisplays[aItems[i].nTopic], sTitle, run.nFrom, aItems[i].nDigit);
        if (!bInRange)
            break;
        std::sort(aItems.begin() + std::ptrdiff_t(run.nFirst), aItems.begin() + std::ptrdiff_t(run.nEnd), ByDigit);
        for (std::size_t i = run.nFirst; i < run.nEnd;)
        {
            std::size_t nNext = i + 1;
            while (nNext < run.nEnd && aItems[nNext].nDigit == aItems[i].nDigit)
                ++nNext;
            if (nNext - i > 1)
            {
                if ((aItems[i].nDigit & 0x1FFFFF) == 0)
                    for (std::size_t j = i + 1; j < nNext; ++j)
                        aSameAsBefore[j] = 1;
                else
                    aRuns.push_back(SRun{i, nNext, run.nFrom + 3});
            }
            i = nNext;
        }
    }
    aOrder.resize(nTopics);
    if (bInRange)
    {
        for (std::size_t i = 0; i < nTopics; ++i)
            aOrder[i] = aItems[i].nTopic;
        return;
    }
    // A caption with a character no number holds: whole captions compared.
    for (std::uint32_t i = 0; i < nTopics; ++i)
        aOrder[i] = i;
    const auto Compare = [&](std::uint32_t a, std::uint32_t b)
    { return CompareJoined(aDisplays[a], sTitle, aDisplays[b], sTitle); };
    std::stable_sort(aOrder.begin(), aOrder.end(), [&](std::uint32_t a, std::uint32_t b) { return Compare(a, b) < 0; });
    aSameAsBefore.assign(nTopics, 0);
    for (std::size_t i = 1; i < nTopics; ++i)
        aSameAsBefore[i] = Compare(aOrder[i - 1], aOrder[i]) == 0;
}

// The provider's rows: topics sharing a caption make one row holding each topic's key, in table
// order; the rows in caption order, equal captions in table order. The rows point into the table
// and the sort moves numbers: a caption string, an entry and a key list a topic cost the
// user-interface thread more than the sort.
std::unique_ptr<const SHelpIndexRows> MakeIndexRows(IHelpLensHandler& provider)
{
    auto pRows = std::make_unique<SHelpIndexRows>();
    const THelpTopics* pIndex = provider.GetIndex();
    if (!pIndex || pIndex->empty())
        return pRows;
    pRows->m_sTitle = provider.GetTitle();
    const std::wstring_view sTitle = pRows->m_sTitle;
    const std::size_t nTopics = pIndex->size();
    std::vector<std::wstring_view> aDisplays;
    std::vector<std::wstring_view> aTopicKeys;
    aDisplays.reserve(nTopics);
    aTopicKeys.reserve(nTopics);
    for (const auto& [sKey, topic] : *pIndex)
    {
        aDisplays.emplace_back(topic.m_sDisplay);
        aTopicKeys.emplace_back(sKey);
    }
    std::vector<std::uint32_t> aOrder;
    std::vector<std::uint8_t> aSameAsBefore;
    SortByCaption(aDisplays, sTitle, aOrder, aSameAsBefore);

    std::vector<std::wstring_view>& aKeys = pRows->m_aKeys;
    std::vector<SHelpIndexEntry>& aRows = pRows->m_aRows;
    aKeys.resize(nTopics);
    aRows.reserve(nTopics);
    for (std::size_t i = 0; i < nTopics; ++i)
    {
        aKeys[i] = aTopicKeys[aOrder[i]];
        if (!aSameAsBefore[i])
            aRows.push_back(SHelpIndexEntry{aDisplays[aOrder[i]], sTitle, &provider, {aKeys.data() + i, 1}});
        else
            aRows.back().m_aKeys = {aRows.back().m_aKeys.data(), aRows.back().m_aKeys.size() + 1};
    }
    return pRows;
}

} // namespace

std::wstring SHelpIndexEntry::GetCaption() const
{
    std::wstring s;
    s.reserve(m_sDisplay.size() + m_sTitle.size());
    s += m_sDisplay;
    s += m_sTitle;
    return s;
}

std::wstring CSymbolsCtrl::GetRowText(int nItem, int nColumn) const
{
    const auto& aEntries = m_pBar->GetEntries();
    if (nColumn != 0 || nItem < 0 || nItem >= int(aEntries.size()))
        return {};
    return aEntries[std::size_t(nItem)]->GetCaption();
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
    // The boxes and the list wait until the bar is first painted: at start it lies behind the
    // "Dynamic Help" tab, and its combo boxes, list and fonts would be made, and their code and
    // the fonts' files read, for a bar most starts never show. A bar behind a tab counts as shown
    // to the toolkit all the same; only its paint says that it is in view.
    return 0;
}

bool CDynHelpSearchCtrl::MakeChildren()
{
    using QM::Polyglot::CPolyglot;
    if (m_bChildren || !IsWindow())
        return m_bChildren;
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
        return false;
    m_bChildren = true;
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
    // What the bar took in while it had no boxes: the providers handed over, the filter chosen
    // and the rows that follow from them.
    m_filterCombo.AddString(L"(" + CPolyglot::LoadStr(L"no filter") + L")");
    for (const std::shared_ptr<IHelpLensHandler>& pSource : m_aSources)
        m_filterCombo.AddString(FilterName(pSource->GetTitle()));
    m_filterCombo.SetCurSel(std::max(m_nFilter, 0));
    AfterEntriesChanged();
    PlaceChildren();
    return true;
}

void CDynHelpSearchCtrl::Move(int nLeft, int nTop, int nRight, int nBottom)
{
    MoveWindow(nLeft, nTop, nRight - nLeft, nBottom - nTop, true);
    PlaceChildren();
}

void CDynHelpSearchCtrl::PlaceChildren()
{
    // The children lie in the bar's own client area, whatever the bar's place in its parent.
    if (!m_bChildren)
        return;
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
    // Made once this paint is over, not inside it.
    if (!m_bChildren && !std::exchange(m_bChildrenAsked, true))
        PostMessage(kMakeChildrenMessage);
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
    m_aSourceRows.emplace_back();
    if (m_filterCombo.IsWindow())
        m_filterCombo.AddString(FilterName(pProvider->GetTitle()));
    // A filter on another provider keeps its rows.
    if (m_nFilter <= 0)
        AddIndexEntries(m_aSources.size() - 1);
}

void CDynHelpSearchCtrl::AddIndexEntries(std::size_t nSource)
{
    if (nSource >= m_aSources.size())
        return;
    std::unique_ptr<const SHelpIndexRows>& pRows = m_aSourceRows[nSource];
    if (!pRows)
        pRows = MakeIndexRows(*m_aSources[nSource]);
    // The provider's rows come sorted already: one merge, not a sort of every row; equal
    // captions of earlier providers stay first.
    const std::size_t nOld = m_aEntries.size();
    m_aEntries.reserve(nOld + pRows->m_aRows.size());
    for (const SHelpIndexEntry& row : pRows->m_aRows)
        m_aEntries.push_back(&row);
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
        for (std::size_t i = 0; i < m_aSources.size(); ++i)
            AddIndexEntries(i);
    else
        AddIndexEntries(std::size_t(nItem - 1));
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
    const std::wstring sCaption = entry.GetCaption();
    const std::wstring sAddress =
        entry.m_aKeys.empty() ? std::wstring() : entry.m_pProvider->GetTopicUrl(std::wstring(entry.m_aKeys.front()), sCaption);
    if (m_symbolCombo.IsWindow())
    {
        // Exactly this text: the box's own search ignores case.
        bool bListed = false;
        for (int i = 0; i < m_symbolCombo.GetCount() && !bListed; ++i)
            bListed = m_symbolCombo.GetLBText(i) == sCaption;
        if (!bListed)
            m_symbolCombo.AddString(sCaption);
        m_symbolCombo.SetWindowText(sCaption);
    }
    // The same checks as the pane's pages: an empty or unsafe address says so and opens nothing.
    OpenHelpPage(sAddress);
}

void CDynHelpSearchCtrl::SelectByPrefix(const std::wstring& sLowered)
{
    int nFound = -1;
    for (int i = 0; i < int(m_aEntries.size()); ++i)
        if (CaptionStartsWithLowered(*m_aEntries[std::size_t(i)], sLowered))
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
    if (message == kMakeChildrenMessage)
    {
        MakeChildren();
        return 0;
    }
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
