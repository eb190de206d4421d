#include "Lib/TreeCtrl/TreeCtrlCore.h"

#include "Win/Gui/DC.h"

#include <boost/bind/bind.hpp>

#include <algorithm>
#include <cmath>
#include <utility>

using namespace Win;
using namespace boost::placeholders;

namespace
{

constexpr COLORREF kGrey = RGB(150, 150, 150);
constexpr COLORREF kRowLine = RGB(212, 208, 200);
constexpr UINT kVkAdd = 0x6B;
constexpr UINT kVkSubtract = 0x6D;

bool Contains(const RECT& rc, POINT pt)
{
    return pt.x >= rc.left && pt.x < rc.right && pt.y >= rc.top && pt.y < rc.bottom;
}

// The editor tells its owner when a closing key (Enter, Escape) has closed it.
class CCoreEdit : public CTreeEdit
{
public:
    explicit CCoreEdit(std::function<void(bool)> fnClosed) : m_fnClosed(std::move(fnClosed)) {}
    bool PreTranslateMessage(MSG* pMsg) override
    {
        const bool bWasClosing = IsClosing();
        const bool bResult = CTreeEdit::PreTranslateMessage(pMsg);
        if (!bWasClosing && IsClosing() && pMsg->wParam != VK_UP && pMsg->wParam != VK_DOWN)
            m_fnClosed(m_nAccepted != 0);
        return bResult;
    }

private:
    std::function<void(bool)> m_fnClosed;
};

} // namespace

CMemDC::CMemDC(CDC* pDC, const RECT* pRect, COLORREF crBack) : m_pDC(pDC)
{
    RECT rc{};
    if (pRect)
        rc = *pRect;
    else
        pDC->GetClipBox(&rc);
    pDC->FillSolidRect(&rc, crBack);
}

CTreeCtrlCore::CTreeCtrlCore() : m_aColumns(kMaxColumns) {}

CTreeCtrlCore::~CTreeCtrlCore()
{
    if (m_pEditor && m_pEditor->IsWindow())
        m_pEditor->DestroyWindow();
    if (m_wnd.IsWindow())
        m_wnd.DestroyWindow();
}

bool CTreeCtrlCore::CreateCore(const std::vector<std::wstring>& aCaptions, unsigned nFlags, DWORD dwStyle,
                               const RECT& rc, CWnd* pParent)
{
    m_nRowHeight = 16;
    m_crBack = RGB(255, 255, 255);
    m_crText = RGB(0, 0, 0);
    m_nFlags = nFlags;
    if (nFlags & TCF_HSCROLL)
        dwStyle |= WS_HSCROLL;
    if (!m_wnd.Create(pParent, 100, rc, dwStyle))
        return false;
    SCROLLINFO info{};
    info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    m_wnd.SetScrollInfo(SB_VERT, info);
    SetCaptions(aCaptions);
    LOGFONTW lf{};
    lf.lfHeight = 14;
    lf.lfWeight = FW_NORMAL;
    lf.lfCharSet = ANSI_CHARSET;
    lf.lfPitchAndFamily = FF_SWISS;
    SetFaceName(lf, L"MS Sans Serif");
    m_fontRow.CreateFontIndirect(&lf);
    m_fontEditor.CreateFontIndirect(&lf);
    lf.lfWeight = FW_BOLD;
    m_fontBold.CreateFontIndirect(&lf);
    lf.lfUnderline = 1;
    m_fontLink.CreateFontIndirect(&lf);
    lf.lfWeight = FW_NORMAL;
    m_fontLinkPlain.CreateFontIndirect(&lf);
    ConnectWindow();
    ComputeColumnWidths();
    Invalidate();
    return true;
}

void CTreeCtrlCore::DeleteFonts()
{
    m_fontRow.DeleteObject();
    m_fontBold.DeleteObject();
    m_fontLink.DeleteObject();
    m_fontLinkPlain.DeleteObject();
    m_fontEditor.DeleteObject();
}

void CTreeCtrlCore::SetCaptions(const std::vector<std::wstring>& aCaptions)
{
    m_nColumns = int(aCaptions.size());
    if (m_nColumns <= 0 || m_nColumns >= kMaxColumns)
        m_nColumns = 1;
    for (int i = 0; i < kMaxColumns; ++i)
    {
        m_aColumns[std::size_t(i)].sCaption = i < int(aCaptions.size()) ? aCaptions[std::size_t(i)] : std::wstring();
        m_aColumns[std::size_t(i)].bEditable = (m_nFlags & TCF_EDITABLE) != 0;
    }
}

void CTreeCtrlCore::ConnectWindow()
{
    if (m_bConnected)
        return;
    m_bConnected = true;
    m_wnd.sigPaint.connect(boost::bind(&CTreeCtrlCore::OnPaint, this, _1, _2));
    m_wnd.sigLButtonDown.connect(boost::bind(&CTreeCtrlCore::OnLButtonDown, this, _1, _2));
    m_wnd.sigRButtonDown.connect(boost::bind(&CTreeCtrlCore::OnRButtonDown, this, _1, _2));
    m_wnd.sigLButtonUp.connect(boost::bind(&CTreeCtrlCore::OnLButtonUp, this, _1, _2));
    m_wnd.sigLButtonDblClk.connect(boost::bind(&CTreeCtrlCore::OnLButtonDblClk, this, _1, _2));
    m_wnd.sigMouseMove.connect(boost::bind(&CTreeCtrlCore::OnMouseMove, this, _1, _2, _3));
    m_wnd.sigKeyDown.connect(boost::bind(&CTreeCtrlCore::OnKeyDown, this, _1));
    m_wnd.sigScrolled.connect(boost::bind(&CTreeCtrlCore::OnScrolled, this, _1));
}

// --- Structure ----------------------------------------------------------------

int CTreeCtrlCore::Depth(HNODE h) const
{
    int n = 0;
    for (HNODE p = Parent(h); p; p = Parent(p))
        ++n;
    return n;
}

CTreeCtrlCore::HNODE CTreeCtrlCore::NextInPreOrder(HNODE h, bool bDescend) const
{
    if (HNODE hChild = bDescend ? FirstChild(h) : nullptr)
        return hChild;
    while (h && !NextSibling(h))
        h = Parent(h);
    return h ? NextSibling(h) : nullptr;
}

void CTreeCtrlCore::SyncStates()
{
    for (HNODE h = FirstTop(); h; h = NextInPreOrder(h, true))
        m_states.try_emplace(h);
    UpdateVisibility(FirstTop(), true);
    m_bDirty = true;
}

void CTreeCtrlCore::UpdateVisibility(HNODE hFirst, bool bParentVisible)
{
    for (HNODE h = hFirst; h; h = NextSibling(h))
    {
        SNodeState& state = m_states[h];
        state.bVisible = bParentVisible;
        UpdateVisibility(FirstChild(h), bParentVisible && state.bExpanded);
    }
}

bool CTreeCtrlCore::IsExpanded(HNODE hNode) const
{
    const auto it = m_states.find(hNode);
    return it != m_states.end() && it->second.bExpanded;
}

bool CTreeCtrlCore::IsVisible(HNODE hNode) const
{
    const auto it = m_states.find(hNode);
    return it != m_states.end() && it->second.bVisible;
}

COLORREF CTreeCtrlCore::GetNodeColor(HNODE hNode) const
{
    const auto it = m_states.find(hNode);
    return it != m_states.end() ? it->second.crText : m_crText;
}

std::vector<CTreeCtrlCore::HNODE> CTreeCtrlCore::GetExpandedHandles() const
{
    std::vector<HNODE> aExpanded;
    // Only a node with children can be shown open, so leaves need no look-up.
    for (HNODE h = FirstTop(); h; h = NextInPreOrder(h, true))
        if (HasChildren(h) && IsExpanded(h))
            aExpanded.push_back(h);
    return aExpanded;
}

void CTreeCtrlCore::SetRedraw(bool bRedraw)
{
    if (!bRedraw)
    {
        ++m_nRedrawOff;
        return;
    }
    if (m_nRedrawOff > 0 && --m_nRedrawOff == 0 && std::exchange(m_bChangedWhileOff, false))
        Invalidate();
}

void CTreeCtrlCore::SetNodeColor(HNODE hNode, COLORREF cr)
{
    m_states[hNode].crText = cr;
    Redraw();
}

void CTreeCtrlCore::ExpandHandle(HNODE hNode, int nMode)
{
    if (!hNode)
        return;
    {
        // The owner may make the node's children now, thousands of them: one redraw below for all.
        struct SHold
        {
            CTreeCtrlCore& core;
            explicit SHold(CTreeCtrlCore& c) : core(c) { ++core.m_nRedrawOff; }
            ~SHold()
            {
                --core.m_nRedrawOff;
                core.m_bChangedWhileOff = core.m_bChangedWhileOff && core.m_nRedrawOff > 0;
            }
        } hold(*this);
        Expanding(hNode, nMode);
    }
    SNodeState& state = m_states[hNode];
    state.bExpanded = nMode == 0 ? !state.bExpanded : nMode == 2;
    UpdateVisibility(FirstChild(hNode), state.bVisible && state.bExpanded);
    // A selection that went out of sight moves up to its nearest visible ancestor.
    if (m_hSelected && !IsVisible(m_hSelected))
    {
        HNODE h = m_hSelected;
        while (h && !IsVisible(h))
            h = Parent(h);
        m_hSelected = h;
    }
    Invalidate();
}

void CTreeCtrlCore::SelectHandle(HNODE hNode)
{
    // Outermost first, and the node selected once it is in sight: opening an inner row while
    // its owner is still closed would move the selection up to the owner.
    std::vector<HNODE> aParents;
    for (HNODE p = hNode ? Parent(hNode) : nullptr; p; p = Parent(p))
        aParents.push_back(p);
    for (auto it = aParents.rbegin(); it != aParents.rend(); ++it)
        ExpandHandle(*it, 2);
    m_hSelected = hNode;
    Invalidate();
}

void CTreeCtrlCore::ExpandNodes(int nWhat, int nMode, int nDepth)
{
    if (nWhat & 2)
        ExpandHandle(m_hSelected, nMode);
    std::vector<HNODE> aAll;
    for (HNODE h = FirstTop(); h; h = NextInPreOrder(h, true))
        aAll.push_back(h);
    for (HNODE h : aAll)
    {
        if (((nWhat & 1) && Depth(h) == nDepth) || (nWhat & 4))
            ExpandHandle(h, nMode);
        if ((nWhat & 8) && Expandable(h))
            ExpandHandle(h, 2);
    }
}

// --- Tree notifications -------------------------------------------------------

void CTreeCtrlCore::NodeErasing(HNODE h, int nAll)
{
    if (m_nRedrawOff == 0)
        RepaintFromErased(nAll != 0 ? nullptr : h);
    if (nAll != 0)
    {
        m_states.clear();
        m_hSelected = nullptr;
        m_hEdited = nullptr;
    }
    else
    {
        // The node and its subtree go: their states and a selection among them with them.
        std::vector<HNODE> aGone{h};
        for (std::size_t i = 0; i < aGone.size(); ++i)
            for (HNODE c = FirstChild(aGone[i]); c; c = NextSibling(c))
                aGone.push_back(c);
        for (HNODE g : aGone)
        {
            m_states.erase(g);
            if (!m_bMovingSelection && g == m_hSelected)
                m_hSelected = nullptr;
            if (g == m_hEdited)
                m_hEdited = nullptr;
        }
    }
    m_bDirty = true;
    if (m_nRedrawOff > 0)
        m_bChangedWhileOff = true;
}

void CTreeCtrlCore::RepaintFromErased(HNODE h)
{
    if (!m_wnd.IsWindow())
        return;
    // The node is still in the tree: what shows without it is known only once it went, so the
    // rows are painted again from the first one it changes, down. Its parent's expand box, its
    // previous sibling's line and the lines of that sibling's shown children may change with it.
    if (!h || m_bDirty || !m_bPainted)
    {
        m_bPainted = false;
        m_wnd.Invalidate(true);
        return;
    }
    // A shown row above the window: every row moves up.
    if (IsVisible(h) && !m_aRows.empty() && std::find(m_aRows.begin(), m_aRows.end(), h) == m_aRows.end() &&
        m_states[h].rcRow.top < m_states[m_aRows.front()].rcRow.top)
    {
        m_wnd.Invalidate(true);
        return;
    }
    const HNODE hParent = Parent(h);
    const HNODE hPrev = PrevSibling(h);
    const auto Changes = [&](HNODE row)
    {
        if (row == h || row == hParent)
            return true;
        for (HNODE p = row; hPrev && p; p = Parent(p))
            if (p == hPrev)
                return true;
        return false;
    };
    const auto first = std::find_if(m_aRows.begin(), m_aRows.end(), Changes);
    if (first == m_aRows.end())
        return;
    const RECT rcClient = m_wnd.GetClientRect();
    const int y = HeaderHeight() + 1 + int(first - m_aRows.begin()) * m_nRowHeight;
    const RECT rc{rcClient.left, y - 2, rcClient.right, rcClient.bottom};
    m_wnd.InvalidateRect(&rc, true);
}

void CTreeCtrlCore::NodeInserted(HNODE h)
{
    m_states[h] = SNodeState{};
    HNODE hParent = Parent(h);
    m_states[h].bVisible = !hParent || (IsVisible(hParent) && IsExpanded(hParent));
    Invalidate();
}

void CTreeCtrlCore::NodeChanged(HNODE)
{
    Invalidate();
}

// --- Geometry -----------------------------------------------------------------

void CTreeCtrlCore::ComputeColumnWidths()
{
    if (m_nColumns <= 0 || m_nColumns >= kMaxColumns)
    {
        m_nColumns = 1;
        return;
    }
    const RECT rc = m_wnd.IsWindow() ? m_wnd.GetClientRect() : RECT{};
    const int w = rc.right - rc.left;
    const int n = m_nColumns;
    const int d = (m_nFlags & TCF_HSCROLL) ? w * 10 : w / n;
    long long nSum = 0;
    for (int i = 0; i < n; ++i)
        nSum += std::max(m_aColumns[std::size_t(i)].nWidth, 0);
    int nUsed = 0;
    for (int i = 0; i < n - 1; ++i)
    {
        SColumn& column = m_aColumns[std::size_t(i)];
        if (column.nWidth <= 0)
            column.nWidth = d;
        else
            column.nWidth = int(std::floor(double(column.nWidth) / double(nSum) * w));
        nUsed += column.nWidth;
    }
    m_aColumns[std::size_t(n - 1)].nWidth = w - nUsed > 0 ? w - nUsed : d;
}

void CTreeCtrlCore::Move(int x, int y, int cx, int cy)
{
    m_wnd.MoveWindow(x, y, cx, cy);
    ComputeColumnWidths();
    UpdateVisibility(FirstTop(), true);
    Invalidate();
}

int CTreeCtrlCore::HeaderHeight() const
{
    return (m_nFlags & TCF_NOHEADER) ? 0 : m_nRowHeight + 2;
}

int CTreeCtrlCore::FirstLevelOffset() const
{
    return ((m_nFlags & TCF_NOOFFSET) ? 0 : 20) + ((m_nFlags & TCF_ICONS) ? 16 : 0);
}

std::vector<CTreeCtrlCore::HNODE> CTreeCtrlCore::AllVisibleNodes() const
{
    std::vector<HNODE> aNodes;
    for (HNODE h = FirstTop(); h; h = NextInPreOrder(h, IsExpanded(h)))
        aNodes.push_back(h);
    return aNodes;
}

void CTreeCtrlCore::Layout()
{
    m_bDirty = false;
    const std::vector<HNODE> aAll = AllVisibleNodes();
    const int nTop = HeaderHeight() + 1;
    for (std::size_t i = 0; i < aAll.size(); ++i)
    {
        SNodeState& state = m_states[aAll[i]];
        state.rcRow = RECT{10, nTop + int(i) * m_nRowHeight, m_aColumns[0].nWidth - 5,
                           nTop + int(i + 1) * m_nRowHeight};
    }
    UpdateScrollBars();
    const int nPos = m_wnd.IsWindow() ? m_wnd.GetScrollPos(SB_VERT) : 0;
    const RECT rcClient = m_wnd.IsWindow() ? m_wnd.GetClientRect() : RECT{};
    const int nFit = std::max(1, (rcClient.bottom - nTop) / m_nRowHeight + 1);
    m_aRows.clear();
    for (std::size_t i = std::size_t(std::max(nPos, 0)); i < aAll.size() && int(m_aRows.size()) < nFit; ++i)
        m_aRows.push_back(aAll[i]);
}

void CTreeCtrlCore::UpdateScrollBars()
{
    if (!m_wnd.IsWindow())
        return;
    const RECT rcClient = m_wnd.GetClientRect();
    const int r = int(AllVisibleNodes().size());
    const int a = (m_nFlags & TCF_EDITABLE) ? r - 1 : r - 2;
    const int p = rcClient.bottom / m_nRowHeight - 2;
    SCROLLINFO info{};
    info.fMask = SIF_RANGE | SIF_PAGE;
    if (a < p)
    {
        m_wnd.SetScrollPos(SB_VERT, 0);
        m_wnd.ShowScrollBar(SB_VERT, false);
    }
    else
    {
        info.nMin = 0;
        info.nMax = a;
        info.nPage = UINT(std::max(p, 1));
        m_wnd.ShowScrollBar(SB_VERT, true);
        m_wnd.SetScrollInfo(SB_VERT, info);
    }
}

std::vector<CTreeCtrlCore::HNODE> CTreeCtrlCore::GetVisibleRows()
{
    if (m_bDirty)
        Layout();
    return m_aRows;
}

RECT CTreeCtrlCore::GetCellRect(HNODE hNode, int nColumn)
{
    if (m_bDirty)
        Layout();
    const auto it = m_states.find(hNode);
    if (it == m_states.end() || !it->second.bVisible || nColumn < 0 || nColumn >= m_nColumns)
        return RECT{};
    const int nPos = m_wnd.IsWindow() ? m_wnd.GetScrollPos(SB_VERT) : 0;
    const int nHPos = (m_nFlags & TCF_HSCROLL) && m_wnd.IsWindow() ? m_wnd.GetScrollPos(SB_HORZ) : 0;
    int nLeft = -5 * nHPos;
    for (int i = 0; i < nColumn; ++i)
        nLeft += m_aColumns[std::size_t(i)].nWidth;
    const RECT& rcRow = it->second.rcRow;
    return RECT{nLeft, rcRow.top - nPos * m_nRowHeight, nLeft + m_aColumns[std::size_t(nColumn)].nWidth,
                rcRow.bottom - nPos * m_nRowHeight};
}

RECT CTreeCtrlCore::GetExpandBox(HNODE hNode)
{
    if (!HasChildren(hNode))
        return RECT{};
    const RECT rcCell = GetCellRect(hNode, 0);
    const int x = rcCell.left + Depth(hNode) * 20;
    if (m_nFlags & TCF_GREYBOXES)
        return RECT{x + 3, rcCell.top + 2, x + m_nRowHeight - 4, rcCell.bottom - 5};
    return RECT{x + 2, rcCell.top, x + m_nRowHeight - 3, rcCell.top + m_nRowHeight - 5};
}

CTreeCtrlCore::HNODE CTreeCtrlCore::HitTest(POINT pt, int* pnColumn)
{
    for (HNODE h : GetVisibleRows())
        for (int c = 0; c < m_nColumns; ++c)
            if (Contains(GetCellRect(h, c), pt))
            {
                if (pnColumn)
                    *pnColumn = c;
                return h;
            }
    return nullptr;
}

// --- Redraw -------------------------------------------------------------------

void CTreeCtrlCore::Invalidate()
{
    m_bDirty = true;
    Redraw();
}

void CTreeCtrlCore::Redraw()
{
    if (m_nRedrawOff > 0)
    {
        m_bChangedWhileOff = true;
        return;
    }
    if (!m_wnd.IsWindow())
        return;
    // A window out of sight is painted whole when it shows.
    if (!m_wnd.IsWindowVisible())
        m_bPainted = false;
    if (!m_bPainted)
    {
        m_wnd.Invalidate(true);
        return;
    }
    if (m_bDirty)
        Layout();
    if (!(PaintedFrame() == m_painted))
    {
        m_bPainted = false;
        m_wnd.Invalidate(true);
        return;
    }
    // Each row that shows otherwise than painted, with the two pixels above and below it that its
    // icon reaches into. The rows already asked for and not painted yet are asked for again: the
    // window paints them once.
    const RECT rcClient = m_wnd.GetClientRect();
    const int nTop = HeaderHeight() + 1;
    for (std::size_t i = 0; i < std::max(m_aRows.size(), m_aPainted.size()); ++i)
    {
        if (i < m_aRows.size() && i < m_aPainted.size() && PaintedRow(m_aRows[i]) == m_aPainted[i])
            continue;
        const int y = nTop + int(i) * m_nRowHeight;
        const RECT rc{rcClient.left, y - 2, rcClient.right, y + m_nRowHeight + 2};
        m_wnd.InvalidateRect(&rc, true);
    }
}

CTreeCtrlCore::SPaintedRow CTreeCtrlCore::PaintedRow(HNODE h)
{
    SPaintedRow row;
    row.nDepth = Depth(h);
    row.aTexts = Texts(h);
    for (int c = 0; c < m_nColumns; ++c)
    {
        bool bBold = false;
        IsBold(h, c, &bBold);
        row.aBold.push_back(bBold);
    }
    row.hIcon = (m_nFlags & TCF_ICONS) ? Icon(h, IsExpanded(h)) : nullptr;
    row.bExpanded = IsExpanded(h);
    row.bChildren = HasChildren(h);
    row.bSelected = h == m_hSelected && !(m_nFlags & TCF_NOSELECTION) && !GetEditor();
    row.crText = GetNodeColor(h);
    for (HNODE p = h; p; p = Parent(p))
        row.aLines.push_back(NextSibling(p) != nullptr);
    return row;
}

CTreeCtrlCore::SPaintedFrame CTreeCtrlCore::PaintedFrame()
{
    SPaintedFrame frame;
    frame.rcClient = m_wnd.GetClientRect();
    for (int c = 0; c < m_nColumns; ++c)
        frame.aWidths.push_back(m_aColumns[std::size_t(c)].nWidth);
    frame.nHPos = (m_nFlags & TCF_HSCROLL) ? m_wnd.GetScrollPos(SB_HORZ) : 0;
    frame.nColumns = m_nColumns;
    frame.nRows = (m_nFlags & TCF_NOHEADER) ? 0 : m_aRows.size();
    frame.crText = m_crText;
    for (int c = 0; c < m_nColumns; ++c)
    {
        const SColumn& column = m_aColumns[std::size_t(c)];
        frame.aLooks.push_back((static_cast<unsigned long long>(column.nFormat) << 34) |
                               (static_cast<unsigned long long>(column.bBold) << 33) |
                               (static_cast<unsigned long long>(column.bLink) << 32) | column.crLink);
    }
    return frame;
}

// --- Painting -----------------------------------------------------------------

void CTreeCtrlCore::DrawFrameRect(CDC* pDC, RECT rc, COLORREF cr1, COLORREF cr2)
{
    pDC->Draw3dRect(&rc, cr1, cr2);
}

void CTreeCtrlCore::DrawBorder(CDC* pDC)
{
    RECT rc = m_wnd.GetClientRect();
    DrawFrameRect(pDC, rc, GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_BTNHIGHLIGHT));
    rc.left += 1;
    rc.top += 1;
    rc.right -= 1;
    rc.bottom -= 1;
    DrawFrameRect(pDC, rc, GetSysColor(COLOR_3DDKSHADOW), GetSysColor(COLOR_BTNFACE));
}

void CTreeCtrlCore::OnPaint(CDC* pTarget, RECT rcClient)
{
    CMemDC dc(pTarget, &rcClient, m_crBack);
    if (m_bDirty)
    {
        Layout();
        // The layout showed or hid the scroll bar: this paint fills the client area it began
        // with, the next one the whole of the new.
        const RECT rcNow = m_wnd.GetClientRect();
        if (rcNow.right != rcClient.right || rcNow.bottom != rcClient.bottom)
            m_wnd.Invalidate(true);
    }
    if (m_pEditor && !m_pEditor->IsWindow() && (m_hEdited || m_bNewRow))
    {
        m_hEdited = nullptr;
        m_bNewRow = false;
    }
    dc->SetBkMode(TRANSPARENT);
    for (HNODE h : m_aRows)
        DrawRow(dc.Get(), h, rcClient);
    if (!(m_nFlags & TCF_NOHEADER))
        DrawHeader(dc.Get(), rcClient);
    if (m_nFlags & TCF_BORDER)
        DrawBorder(dc.Get());
    // What the window shows now, for telling which rows a change paints again.
    m_aPainted.clear();
    for (HNODE h : m_aRows)
        m_aPainted.push_back(PaintedRow(h));
    m_painted = PaintedFrame();
    m_bPainted = true;
}

void CTreeCtrlCore::DrawRow(CDC* pDC, HNODE h, const RECT& rcClient)
{
    const RECT rcRow = GetCellRect(h, 0);
    const bool bRowLines = !(m_nFlags & TCF_GREYBOXES) || (m_nFlags & TCF_ROWLINES);
    if (bRowLines)
        pDC->FillSolidRect(0, rcRow.bottom - 1, rcClient.right, 1, kRowLine);
    const bool bSelected = h == m_hSelected && !(m_nFlags & TCF_NOSELECTION) && !GetEditor();
    if (bSelected)
        pDC->FillSolidRect(0, rcRow.top, 10000, rcRow.bottom - rcRow.top, GetSysColor(COLOR_HIGHLIGHT));
    const std::vector<std::wstring> aTexts = Texts(h);
    const int nDepth = Depth(h);
    for (int c = 0; c < m_nColumns; ++c)
    {
        RECT rcCell = GetCellRect(h, c);
        if (c == 0)
        {
            const int x = rcCell.left + nDepth * 20;
            if (!(m_nFlags & (TCF_NOOFFSET | TCF_NOLINES)))
            {
                CPen pen((m_nFlags & TCF_SOLIDLINES) ? PS_SOLID : PS_DOT, 1, kGrey);
                CPen* pOld = pDC->SelectObject(&pen);
                const int yMid = (rcCell.top + rcCell.bottom) / 2;
                const int xLine = x + m_nRowHeight / 2 - 2;
                pDC->MoveTo(xLine, rcCell.top);
                pDC->LineTo(xLine, NextSibling(h) ? rcCell.bottom : yMid);
                pDC->MoveTo(xLine, yMid);
                pDC->LineTo(x + 18, yMid);
                int nLevel = nDepth - 1;
                for (HNODE p = Parent(h); p; p = Parent(p), --nLevel)
                    if (NextSibling(p))
                    {
                        const int xAncestor = rcCell.left + nLevel * 20 + m_nRowHeight / 2 - 2;
                        pDC->MoveTo(xAncestor, rcCell.top);
                        pDC->LineTo(xAncestor, rcCell.bottom);
                    }
                pDC->SelectObject(pOld);
            }
            if (HasChildren(h))
            {
                const RECT rcBox = GetExpandBox(h);
                CBrush white(RGB(255, 255, 255));
                CPen boxPen(PS_SOLID, 1, (m_nFlags & TCF_GREYBOXES) ? kGrey : RGB(0, 0, 0));
                CPen* pOldPen = pDC->SelectObject(&boxPen);
                CBrush* pOldBrush = pDC->SelectObject(&white);
                pDC->Rectangle(&rcBox);
                pDC->SelectObject(pOldBrush);
                pDC->SelectObject(pOldPen);
                const int yMid = (rcBox.top + rcBox.bottom) / 2;
                const int xMid = (rcBox.left + rcBox.right) / 2;
                pDC->FillSolidRect(rcBox.left + 2, yMid, rcBox.right - rcBox.left - 4, 1, RGB(0, 0, 0));
                if (!IsExpanded(h))
                    pDC->FillSolidRect(xMid, rcBox.top + 2, 1, rcBox.bottom - rcBox.top - 4, RGB(0, 0, 0));
            }
            if (m_nFlags & TCF_ICONS)
                if (HICON hIcon = Icon(h, IsExpanded(h)))
                    pDC->DrawIconEx(rcCell.left + FirstLevelOffset() - 16 + nDepth * 20, rcCell.top - 2, hIcon, 16, 16);
            rcCell.left += FirstLevelOffset() + nDepth * 20 + 2;
        }
        const SColumn& column = m_aColumns[std::size_t(c)];
        bool bBold = column.bBold || column.bLink;
        IsBold(h, c, &bBold);
        COLORREF crText = Parent(h) ? m_states[h].crText : m_crText;
        if (column.bLink)
            crText = column.crLink;
        else if (bSelected)
            crText = GetSysColor(COLOR_HIGHLIGHTTEXT);
        pDC->SetTextColor(crText);
        // A link cell is bold unless its adapter says otherwise.
        CFont* pOld = pDC->SelectObject(column.bLink ? (bBold ? &m_fontLink : &m_fontLinkPlain)
                                                     : bBold ? &m_fontBold : &m_fontRow);
        UINT nFormat = column.nFormat | DT_EXPANDTABS | DT_NOPREFIX | DT_SINGLELINE | DT_VCENTER;
        if (m_nFlags & TCF_HSCROLL)
            nFormat |= DT_NOCLIP;
        if (std::size_t(c) < aTexts.size())
            pDC->DrawText(aTexts[std::size_t(c)], &rcCell, nFormat);
        pDC->SelectObject(pOld);
    }
}

void CTreeCtrlCore::DrawHeader(CDC* pDC, const RECT& rcClient)
{
    const int nHeight = m_nRowHeight + 2;
    pDC->FillSolidRect(0, 0, rcClient.right, nHeight, GetSysColor(COLOR_BTNFACE));
    pDC->SetTextColor(GetSysColor(COLOR_BTNTEXT));
    CFont* pOld = pDC->SelectObject(&m_fontRow);
    int x = 0;
    int nBottom = nHeight;
    if (!m_aRows.empty())
        nBottom = std::max<int>(nBottom, GetCellRect(m_aRows.back(), 0).bottom);
    for (int c = 0; c < m_nColumns; ++c)
    {
        const int w = m_aColumns[std::size_t(c)].nWidth;
        pDC->FillSolidRect(x, 0, 2, nHeight, RGB(255, 255, 255));
        pDC->FillSolidRect(x, 0, w, 2, RGB(255, 255, 255));
        pDC->TextOut(x + 5, 2, m_aColumns[std::size_t(c)].sCaption);
        pDC->FillSolidRect(x + w - 1, 0, 1, nBottom, kRowLine);
        x += w;
    }
    pDC->SelectObject(pOld);
}

// --- Mouse ----------------------------------------------------------------------

void CTreeCtrlCore::OnLButtonDown(int x, int y)
{
    if (GetEditor())
        EndEdit(true);
    if (!(m_nFlags & TCF_NOHEADER) && y < HeaderHeight())
    {
        int nEdge = 0;
        for (int c = 0; c < m_nColumns; ++c)
        {
            nEdge += m_aColumns[std::size_t(c)].nWidth;
            if (std::abs(x - nEdge) <= 3)
            {
                m_bResizing = true;
                m_nResizeColumn = c;
                m_nLastX = x;
                m_wnd.SetCapture();
                return;
            }
        }
        return;
    }
    int nColumn = 0;
    HNODE h = HitTest(POINT{x, y}, &nColumn);
    if (!h)
    {
        // The extra row below the last node of an editable tree takes a new top-level node.
        if ((m_nFlags & TCF_EDITABLE))
        {
            const std::vector<HNODE> aAll = AllVisibleNodes();
            const int nTop = HeaderHeight() + 1 + int(aAll.size() - std::size_t(m_wnd.GetScrollPos(SB_VERT))) * m_nRowHeight;
            if (y >= nTop && y < nTop + m_nRowHeight)
                StartEdit(nullptr, 0);
        }
        return;
    }
    if (Contains(GetExpandBox(h), POINT{x, y}))
    {
        ExpandHandle(h, 0);
        return;
    }
    if ((m_nFlags & TCF_EDITABLE) && h == m_hSelected && (nColumn != 0 || !Parent(h)))
    {
        StartEdit(h, nColumn);
        return;
    }
    m_hSelected = h;
    Redraw();
    if (m_aColumns[std::size_t(nColumn)].bLink)
        LinkClick(h, nColumn);
    else
        ItemClick(h, nColumn);
}

void CTreeCtrlCore::OnLButtonUp(int, int)
{
    if (m_bResizing)
    {
        m_bResizing = false;
        CWnd::ReleaseCapture();
        Invalidate();
    }
}

void CTreeCtrlCore::OnMouseMove(int, int x, int y)
{
    if (m_bResizing)
    {
        SColumn& column = m_aColumns[std::size_t(m_nResizeColumn)];
        column.nWidth = std::max(0, column.nWidth + x - m_nLastX);
        m_nLastX = x;
        Invalidate();
        return;
    }
    int nColumn = 0;
    if (HNODE h = HitTest(POINT{x, y}, &nColumn); h && m_aColumns[std::size_t(nColumn)].bLink)
        LinkCursor(h);
}

void CTreeCtrlCore::OnLButtonDblClk(int x, int y)
{
    int nColumn = 0;
    HNODE h = HitTest(POINT{x, y}, &nColumn);
    if (!h)
        return;
    if (DblClickExpands(h))
        ExpandHandle(h, 0);
    DblClick(h, nColumn);
}

void CTreeCtrlCore::OnRButtonDown(int x, int y)
{
    int nColumn = 0;
    HNODE h = HitTest(POINT{x, y}, &nColumn);
    if (!h)
        return;
    m_hSelected = h;
    Redraw();
    ContextMenu(h, nColumn, x, y);
}

void CTreeCtrlCore::OnScrolled(int)
{
    Invalidate();
}

// --- Keyboard -------------------------------------------------------------------

void CTreeCtrlCore::MoveSelection(HNODE hNew)
{
    if (!hNew)
        return;
    m_hSelected = hNew;
    SelChanged(hNew);
}

void CTreeCtrlCore::EnsureSelectedVisible()
{
    if (!m_hSelected || !m_wnd.IsWindow())
        return;
    const std::vector<HNODE> aAll = AllVisibleNodes();
    const auto it = std::find(aAll.begin(), aAll.end(), m_hSelected);
    if (it == aAll.end())
        return;
    const int nIndex = int(it - aAll.begin());
    const RECT rcClient = m_wnd.GetClientRect();
    const int nFit = std::max(1, (rcClient.bottom - HeaderHeight() - 1) / m_nRowHeight);
    int nPos = m_wnd.GetScrollPos(SB_VERT);
    if (nIndex < nPos)
        nPos = nIndex;
    else if (nIndex >= nPos + nFit)
        nPos = nIndex - nFit + 1;
    m_wnd.SetScrollPos(SB_VERT, nPos);
}

void CTreeCtrlCore::OnKeyDown(int nKey)
{
    if (!m_hSelected)
        return;
    const UINT nVk = UINT(nKey);
    if ((nVk == 'C' || nVk == VK_INSERT) && GetKeyState(VK_CONTROL) < 0)
        Copy(m_hSelected);
    if (Key(m_hSelected, nVk))
        return;
    const std::vector<HNODE> aAll = AllVisibleNodes();
    const auto it = std::find(aAll.begin(), aAll.end(), m_hSelected);
    const int nIndex = it == aAll.end() ? 0 : int(it - aAll.begin());
    const int nCount = int(aAll.size());
    const int nPage = m_wnd.IsWindow() ? std::max(1, m_wnd.GetClientRect().bottom / m_nRowHeight) : 1;
    auto At = [&](int i) { return aAll.empty() ? nullptr : aAll[std::size_t(std::clamp(i, 0, nCount - 1))]; };
    switch (nVk)
    {
    case VK_SPACE:
        ExpandHandle(m_hSelected, 0);
        break;
    case VK_LEFT:
    case kVkAdd:
        ExpandHandle(m_hSelected, 1);
        break;
    case VK_RIGHT:
    case kVkSubtract:
        ExpandHandle(m_hSelected, 2);
        break;
    case VK_UP:
        MoveSelection(At(nIndex - 1));
        break;
    case VK_DOWN:
        MoveSelection(At(nIndex + 1));
        break;
    case VK_PRIOR:
        MoveSelection(At(nIndex - nPage));
        break;
    case VK_NEXT:
        MoveSelection(At(nIndex + nPage));
        break;
    case VK_HOME:
        MoveSelection(At(0));
        break;
    case VK_END:
        MoveSelection(At(nCount - 1));
        break;
    case VK_DELETE:
        if ((m_nFlags & TCF_EDITABLE) && !Parent(m_hSelected))
        {
            ExpandHandle(m_hSelected, 1);
            EraseSelected();
        }
        break;
    default:
        if ((m_nFlags & (TCF_EDITABLE | TCF_KEYCLICK)) && nVk >= 0x30 && nVk <= 0x7A && !GetEditor())
        {
            const RECT rc = GetCellRect(m_hSelected, 0);
            OnLButtonDown((rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2);
        }
        break;
    }
    EnsureSelectedVisible();
    Invalidate();
}

void CTreeCtrlCore::EraseSelected()
{
    HNODE hGone = m_hSelected;
    if (!hGone)
        return;
    const std::vector<HNODE> aShown = AllVisibleNodes();
    const auto itGone = std::find(aShown.begin(), aShown.end(), hGone);
    HNODE hNext = nullptr;
    if (itGone != aShown.end())
    {
        // The shown nodes of its subtree follow it and go with it.
        auto itAfter = itGone + 1;
        while (itAfter != aShown.end() && Depth(*itAfter) > Depth(hGone))
            ++itAfter;
        if (itAfter != aShown.end())
            hNext = *itAfter;
        else if (itGone != aShown.begin())
            hNext = *(itGone - 1);
    }
    m_bMovingSelection = true;
    m_hSelected = hNext;
    RequestErase(hGone);
    m_bMovingSelection = false;
    Invalidate();
}

// --- In-place editing -----------------------------------------------------------

void CTreeCtrlCore::StartEdit(HNODE hNode, int nColumn)
{
    if (m_pEditor && m_pEditor->IsWindow())
        m_pEditor->DestroyWindow();
    m_pEditor = std::make_unique<CCoreEdit>([this](bool bAccepted) { EndEdit(bAccepted); });
    m_pEditor->sigArrowKey.connect(
        [this](int nKey)
        {
            EndEdit(true);
            OnKeyDown(nKey);
        });
    m_hEdited = hNode;
    m_bNewRow = hNode == nullptr;
    m_nEditedColumn = nColumn;
    RECT rc{};
    std::wstring sText;
    if (hNode)
    {
        rc = GetCellRect(hNode, nColumn);
        if (nColumn == 0)
            rc.left += FirstLevelOffset() + Depth(hNode) * 20;
        const std::vector<std::wstring> aTexts = Texts(hNode);
        if (std::size_t(nColumn) < aTexts.size())
            sText = aTexts[std::size_t(nColumn)];
    }
    else
    {
        const std::vector<HNODE> aAll = AllVisibleNodes();
        const int nTop = HeaderHeight() + 1 +
                         int(aAll.size() - std::size_t(std::max(m_wnd.GetScrollPos(SB_VERT), 0))) * m_nRowHeight;
        rc = RECT{FirstLevelOffset(), nTop, m_aColumns[0].nWidth, nTop + m_nRowHeight};
    }
    rc.bottom += 3;
    const bool bReadOnly = hNode && !m_aColumns[std::size_t(nColumn)].bEditable;
    if (!m_pEditor->Create(WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL | (bReadOnly ? ES_READONLY : 0), rc, &m_wnd, 1,
                           sText))
        return;
    m_pEditor->SendMessage(WM_SETFONT, WPARAM(m_fontEditor.GetSafeHandle()), 1);
    m_pEditor->SetSel(0, -1);
    m_pEditor->SetFocus();
    Redraw();
}

void CTreeCtrlCore::EndEdit(bool bAccept)
{
    if (!m_pEditor || (!m_hEdited && !m_bNewRow))
        return;
    const std::wstring sText = m_pEditor->GetWindowText();
    HNODE hNode = m_hEdited;
    const bool bNewRow = m_bNewRow;
    m_hEdited = nullptr;
    m_bNewRow = false;
    if (m_pEditor->IsWindow() && !m_pEditor->IsClosing())
        m_pEditor->ShowWindow(SW_HIDE);
    if (bAccept)
    {
        if (bNewRow)
        {
            if (!sText.empty())
                CommitNewRow(sText);
        }
        else if (hNode && m_aColumns[std::size_t(m_nEditedColumn)].bEditable)
            CommitEdit(hNode, sText, m_nEditedColumn);
    }
    Invalidate();
}
