#include "Editor/Components/Editor/FileMap/FileMapBar.h"

#include "Editor/Components/Editor/FileMap/FileMapPainter.h"
#include "Interface/Base/Exception.h"
#include "Interface/Editor/ICompareFilesManager.h"
#include "Interface/Editor/IScrollBar.h"
#include "Interface/Editor/ISelection.h"
#include "Interface/Editor/ITextProcessor.h"
#include "Interface/Editor/IViewBuffer.h"
#include "Interface/Editor/IViewEdit.h"
#include "Interface/Editor/IVisible.h"
#include "Interface/Editor/IWnd.h"
#include "Interface/SDK/ActiveView.h"
#include "Interface/SDK/IApplication.h"
#include "Interface/SDK/IChildFrame.h"
#include "Interface/SDK/IDocument.h"
#include "Interface/SDK/IMainFrame.h"
#include "Interface/SDK/IView.h"
#include "Lib/viewcells/ViewCells.h"
#include "Win/Gui/DC.h"
#include "Win/Gui/Image.h"

#include <algorithm>
#include <cmath>
#include <exception>

namespace QM::Editor
{

namespace
{

constexpr const char* kSource = "Components\\View\\FileMapBar\\CFileMapBar";
constexpr Win::COLORREF kGrey = 0x5A5A5A;

QM::SDK::IStandartView* ActiveViewOf(QM::SDK::IChildFrame* pFrame)
{
    return pFrame ? dynamic_cast<QM::SDK::IStandartView*>(pFrame->GetActiveView()) : nullptr;
}

} // namespace

// CFileMapRefresher ----------------------------------------------------------------------------

CFileMapRefresher::CFileMapRefresher(CFileMapBar& bar, QM::SDK::IApplication* pApp) : m_bar(bar), m_pApp(pApp)
{
    if (pApp)
        m_viewCreated = pApp->sigViewCreated.connect([this](QM::SDK::IView* pView) { OnViewCreated(pView); });
}

CFileMapRefresher::~CFileMapRefresher()
{
    if (QM::Base::ITimerController* pTimers = Timers())
        pTimers->RemoveTimer(this);
}

QM::Base::ITimerController* CFileMapRefresher::Timers() const
{
    try
    {
        QM::SDK::IMainFrame* pFrame = m_pApp ? m_pApp->GetMainFrame() : nullptr;
        return pFrame ? pFrame->GetTimerController() : nullptr;
    }
    catch (const std::exception&)
    {
        return nullptr;
    }
}

void CFileMapRefresher::Schedule()
{
    if (QM::Base::ITimerController* pTimers = Timers())
        pTimers->AddTimer(this);
}

void CFileMapRefresher::OnViewCreated(QM::SDK::IView* pView)
{
    try
    {
        if (QM::SDK::IChildFrame* pFrame = pView->GetChildFrame())
            m_connections.Add(pFrame->sigActivated.connect(
                [this](QM::SDK::IChildFrame*)
                {
                    m_bar.UpdateScrollBar();
                    // Painted by the loop's next pass, not at once: closing every document
                    // activates each next one in turn, and a paint of the main window then
                    // walks every document's window still parked in it.
                    if (m_bar.IsWindow())
                        m_bar.Invalidate();
                }));
        auto* pStandart = dynamic_cast<QM::SDK::IStandartView*>(pView);
        if (pStandart && pStandart->GetViewEdit())
            m_connections.Add(pStandart->GetViewEdit()->GetWnd()->GetVertScrollBar()->sigPositionSet.connect(
                [this](Win::CWnd*, int nKind)
                {
                    if (nKind == 1 || nKind == 3)
                        Schedule();
                }));
    }
    catch (const std::exception&)
    {
    }
}

void CFileMapRefresher::OnTimer()
{
    if (QM::Base::ITimerController* pTimers = Timers())
        pTimers->RemoveTimer(this);
    m_bar.UpdateScrollBar();
    m_bar.Repaint();
}

// CFileMapBar ----------------------------------------------------------------------------------

CFileMapBar::CFileMapBar(ICompareFilesManager* pCompare, QM::SDK::IApplication* pApp)
    : m_pCompare(pCompare), m_pApp(pApp), m_pPainter(std::make_unique<CFileMapPainter>(pCompare)),
      m_pRefresher(std::make_unique<CFileMapRefresher>(*this, pApp))
{
    // A comparison shown or cleared changes the marks (and the split) without a scroll.
    if (pCompare)
        m_compared = pCompare->sigResultChanged.connect(
            [this]
            {
                // Painted later: a result also ends while a compared document is being destroyed.
                if (IsWindow())
                    Invalidate();
            });
}

CFileMapBar::~CFileMapBar()
{
    m_compared.disconnect();
    m_pRefresher.reset();
    if (IsWindow())
        DestroyWindow();
}

void CFileMapBar::Release()
{
    if (IsWindow())
        DestroyWindow();
}

Win::BOOL CFileMapBar::Create(Win::CWnd* pParent)
{
    return CWnd::Create(pParent, 0, Win::RECT{0, 0, 0, 0}, Win::WS_CHILD | Win::WS_VISIBLE | Win::WS_VSCROLL) ? 1
                                                                                                              : 0;
}

void CFileMapBar::Move(int nLeft, int nTop, int nRight, int nBottom)
{
    MoveWindow(nLeft, nTop, nRight - nLeft, nBottom - nTop);
    Invalidate();
}

int CFileMapBar::GetCellHeight() const
{
    return m_pPainter->GetCellHeight();
}

void CFileMapBar::Repaint()
{
    if (!IsWindow())
        return;
    Invalidate();
    UpdateWindow();
}

IViewEdit* CFileMapBar::ActiveEditView() const
{
    try
    {
        auto* pView = QM::SDK::MayHaveActiveView(m_pApp)
                          ? dynamic_cast<QM::SDK::IStandartView*>(m_pApp->GetActiveView())
                          : nullptr;
        return pView ? pView->GetViewEdit() : nullptr;
    }
    catch (const std::exception&)
    {
        return nullptr;
    }
}

bool CFileMapBar::IsCompareMode()
{
    try
    {
        if (m_pCompare == nullptr || m_pApp == nullptr)
            return false;
        const auto [pA, pB] = m_pCompare->GetDocuments();
        if (pA == nullptr || pB == nullptr)
            return false;
        QM::SDK::IMainFrame* pFrame = m_pApp->GetMainFrame();
        QM::SDK::IStandartView* pLeft = ActiveViewOf(pFrame->GetActiveChildFrame());
        QM::SDK::IStandartView* pRight = ActiveViewOf(pFrame->GetOtherGroupChildFrame());
        if (pLeft == nullptr || pRight == nullptr)
            return false;
        auto Compared = [&](QM::SDK::IStandartView* p)
        {
            QM::SDK::IDocument* pDoc = p->GetDocument();
            return pDoc == static_cast<QM::SDK::IDocument*>(pA) || pDoc == static_cast<QM::SDK::IDocument*>(pB);
        };
        return Compared(pLeft) && Compared(pRight);
    }
    catch (const std::exception&)
    {
        return false;
    }
}

void CFileMapBar::DrawMap(Win::CDC* pDC, const Win::RECT& rect)
{
    pDC->FillSolidRect(&rect, kGrey);
    const int nFirst = m_nPosition / std::max(1, m_pPainter->GetCellHeight());
    try
    {
        if (IsCompareMode())
        {
            QM::SDK::IMainFrame* pFrame = m_pApp->GetMainFrame();
            QM::SDK::IStandartView* pLeft = ActiveViewOf(pFrame->GetActiveChildFrame());
            QM::SDK::IStandartView* pRight = ActiveViewOf(pFrame->GetOtherGroupChildFrame());
            const int w = (rect.right - rect.left) / 2;
            pDC->FillSolidRect(rect.left + w, rect.top, 1, rect.bottom - rect.top, 0xFFFFFF);
            const auto drawn =
                m_pPainter->Draw(pDC, pLeft->GetViewEdit(), Win::RECT{rect.left, rect.top, rect.left + w, rect.bottom},
                                 nFirst);
            m_nFirstDrawn = drawn.nFirst;
            m_nLastDrawn = drawn.nLast;
            m_pPainter->Draw(pDC, pRight->GetViewEdit(), Win::RECT{rect.left + w + 1, rect.top, rect.right, rect.bottom},
                             nFirst);
            return;
        }
        IViewEdit* pView = m_pApp ? m_pApp->GetActiveViewEdit() : nullptr;
        if (pView == nullptr)
            return;
        const auto drawn = m_pPainter->Draw(pDC, pView, rect, nFirst);
        m_nFirstDrawn = drawn.nFirst;
        m_nLastDrawn = drawn.nLast;
    }
    catch (const std::exception&)
    {
        // What was drawn so far stays on the grey.
    }
}

void CFileMapBar::OnPaint()
{
    Win::CPaintDC dc(this);
    const Win::RECT client = GetClientRect();
    const int w = client.right - client.left, h = client.bottom - client.top;
    Win::CBitmap cache;
    if (!cache.CreateCompatibleBitmap(&dc, std::max(w, 1), std::max(h, 1)))
        throw QM::Base::CCriticalError(
            std::string("pCacheBitmap->CreateCompatibleBitmap(&dc, rectClient.Width(), rectClient.Height())"), 142,
            kSource);
    Win::CDC cacheDC;
    if (!cacheDC.CreateCompatibleDC(&dc))
        throw QM::Base::CCriticalError(std::string("cacheDC.CreateCompatibleDC(&dc)"), 144, kSource);
    cacheDC.SelectObject(&cache);
    DrawMap(&cacheDC, client);
    dc.BitBlt(0, 0, w, h, &cacheDC, 0, 0, Win::SRCCOPY);
}

int CFileMapBar::MapHeight() const
{
    IViewEdit* pView = ActiveEditView();
    return pView ? pView->GetViewBuffer()->GetLinesCount() * m_pPainter->GetCellHeight() : 0;
}

int CFileMapBar::LargestPosition() const
{
    const Win::RECT rc = GetWindowRect();
    return MapHeight() - (rc.bottom - rc.top);
}

void CFileMapBar::ClampPosition()
{
    m_nPosition = std::max(m_nPosition, 0);
    m_nPosition = std::min(m_nPosition, std::max(0, LargestPosition()));
}

void CFileMapBar::UpdateScrollBar()
{
    if (!IsWindow())
        return;
    const Win::RECT rc = GetWindowRect();
    Win::SCROLLINFO info;
    info.fMask = Win::SIF_RANGE | Win::SIF_PAGE | Win::SIF_POS | Win::SIF_DISABLENOSCROLL;
    info.nMin = 0;
    info.nMax = MapHeight();
    info.nPage = static_cast<Win::UINT>(std::max<int>(0, rc.bottom - rc.top));
    if (IViewEdit* pView = ActiveEditView())
    {
        const int nLines = pView->GetViewBuffer()->GetLinesCount();
        IVisible* pVisible = pView->GetTextProcessor()->GetVisible();
        const int nFirst = pVisible->GetFirstVisibleLine().GetPos();
        const int nLast = pVisible->GetLastVisibleLine().GetPos();
        const int nHidden = nLines - (nLast - nFirst + 1);
        if (nLines > 0 && nHidden > 0)
        {
            const int nRoom = info.nMax - static_cast<int>(info.nPage);
            int nPos = static_cast<int>(std::ceil(static_cast<double>(nFirst) / nHidden * nRoom));
            if (nPos >= nRoom)
                nPos = nRoom + 1;
            m_nPosition = nPos;
        }
    }
    info.nPos = m_nPosition;
    SetScrollInfo(Win::SB_VERT, info);
}

int CFileMapBar::MapScroll(int nLines)
{
    try
    {
        IViewEdit* pView = m_pApp ? m_pApp->GetActiveViewEdit() : nullptr;
        if (pView == nullptr)
            return nLines;
        IVisible* pVisible = pView->GetTextProcessor()->GetVisible();
        const int nCount = pView->GetViewBuffer()->GetLinesCount();
        if (nLines < 0)
        {
            const int nBelow = nCount - pVisible->GetLastVisibleLine().GetPos();
            const int m = nCount - m_nLastDrawn;
            if (m <= 0)
                return nLines;
            return static_cast<int>(std::ceil(static_cast<double>(nBelow) / m * nLines - 0.5));
        }
        const int m = m_nFirstDrawn;
        if (m <= 0)
            return nLines;
        return static_cast<int>(
            std::floor(static_cast<double>(pVisible->GetFirstVisibleLine().GetPos()) / m * nLines + 0.5));
    }
    catch (const std::exception&)
    {
        return nLines;
    }
}

int CFileMapBar::ScrollView(int nLines, bool bByPage, bool bToTop, bool bToBottom)
{
    IViewEdit* pView = ActiveEditView();
    if (pView == nullptr)
        return -1;
    IVisible* pVisible = pView->GetTextProcessor()->GetVisible();
    IViewBuffer* pBuffer = pView->GetViewBuffer();
    const int nCount = pBuffer->GetLinesCount();
    const int nFirst = pVisible->GetFirstVisibleLine().GetPos();
    const int nLast = pVisible->GetLastVisibleLine().GetPos();
    if (nCount <= 0)
        return nLines;
    if (bToTop)
    {
        pVisible->EnsureVisible(pBuffer->Begin(), 0);
        return nLines;
    }
    if (bToBottom)
    {
        pVisible->EnsureVisible((pBuffer->LineBegin() + (nCount - 1)).GetLineBegin(), 0);
        return nLines;
    }
    if (bByPage)
        nLines = nLines < 1 ? nFirst - nLast : nLast - nFirst;
    if (nLines > 0)
        pVisible->ScrollTo((pBuffer->LineBegin() + std::max(nFirst - nLines, 0)).GetLineBegin(), 1);
    else if (nLines < 0)
    {
        if (nLast < nCount + nLines - 1)
            pVisible->ScrollTo((pBuffer->LineBegin() + (nFirst - nLines)).GetLineBegin(), 1);
        else
            pVisible->ScrollTo((pBuffer->LineBegin() + (nCount - 1)).GetLineBegin(), 1);
    }
    return nLines;
}

void CFileMapBar::MoveCaretToLine(int nViewLine, IViewEdit* pView, bool bCentre)
{
    IViewBuffer* pBuffer = pView->GetViewBuffer();
    if (nViewLine < 0 || nViewLine >= pBuffer->GetLinesCount())
        return;
    ISelection* pSelection = pView->GetTextProcessor()->GetSelection();
    SViewRange sel = pSelection->GetSel();
    const CViewTextIterator at = (pBuffer->LineBegin() + nViewLine).GetLineBegin();
    sel.begin = at;
    sel.end = at;
    pSelection->SetSel(sel, true);
    if (bCentre)
        pView->GetTextProcessor()->GetVisible()->ScrollTo(at, 2);
    else
        pView->GetTextProcessor()->GetVisible()->EnsureSelectionVisible(0);
}

void CFileMapBar::ClickAt(int x, int y)
{
    (void)x;
    IViewEdit* pView = ActiveEditView();
    if (pView && pView->GetViewBuffer()->GetLinesCount() > 0)
    {
        MoveCaretToLine(y / std::max(1, m_pPainter->GetCellHeight()) + m_nFirstDrawn, pView, true);
        UpdateScrollBar();
    }
    Repaint();
}

void CFileMapBar::OnLButtonDown(Win::UINT, Win::POINT point)
{
    if (IsCompareMode())
    {
        QM::SDK::IMainFrame* pFrame = m_pApp->GetMainFrame();
        const Win::RECT client = GetClientRect();
        QM::SDK::IChildFrame* pTarget =
            point.x < client.right / 2 ? pFrame->GetActiveChildFrame() : pFrame->GetOtherGroupChildFrame();
        if (pTarget)
            pTarget->ActivateFrame(1);
    }
    ClickAt(point.x, point.y);
    SetFocus();
    SetCapture();
}

void CFileMapBar::OnMouseMove(Win::UINT nFlags, Win::POINT point)
{
    if ((nFlags & Win::MK_LBUTTON) == 0 || GetCapture() != this)
        return;
    ClickAt(point.x, point.y);
    UpdateScrollBar();
}

void CFileMapBar::OnLButtonUp(Win::UINT, Win::POINT)
{
    if (GetCapture() == this)
        ReleaseCapture();
}

bool CFileMapBar::OnMouseWheel(Win::UINT, short zDelta, Win::POINT)
{
    const int nCell = m_pPainter->GetCellHeight();
    int d = 0;
    if (zDelta <= 0)
    {
        d = MapScroll(-5);
        m_nPosition += 5 * nCell;
    }
    else
    {
        d = MapScroll(5);
        m_nPosition -= 5 * nCell;
    }
    ClampPosition();
    ScrollView(d, false, false, false);
    UpdateScrollBar();
    return true;
}

void CFileMapBar::OnVScroll(Win::UINT nSBCode, Win::UINT, Win::CWnd*)
{
    if (nSBCode == Win::SB_ENDSCROLL)
        return;
    Win::SCROLLINFO info;
    GetScrollInfo(Win::SB_VERT, &info);
    const int nCell = m_pPainter->GetCellHeight();
    const int nPage = static_cast<int>(info.nPage);
    int p = info.nPos;
    switch (nSBCode)
    {
    case Win::SB_LINEUP:
        p = info.nPos - nCell;
        break;
    case Win::SB_LINEDOWN:
        p = info.nPos + nCell;
        break;
    case Win::SB_PAGEUP:
        p = info.nPos + nCell - nPage;
        break;
    case Win::SB_PAGEDOWN:
        p = info.nPos + nPage - nCell;
        break;
    case Win::SB_TOP:
        p = 0;
        break;
    case Win::SB_BOTTOM:
        p = info.nMax + nCell - nPage;
        break;
    case Win::SB_THUMBPOSITION:
    case Win::SB_THUMBTRACK:
        p = info.nTrackPos;
        break;
    default:
        break;
    }
    p = std::clamp(p, 0, std::max(0, info.nMax + nCell - nPage));
    if (p <= 0)
    {
        m_nPosition = 0;
        ScrollView(0, false, true, false);
    }
    else if (p < LargestPosition())
    {
        ScrollView(MapScroll((m_nPosition - p) / std::max(1, nCell)), false, false, false);
        m_nPosition = p;
    }
    else
    {
        m_nPosition = std::max(0, LargestPosition());
        ScrollView(0, false, false, true);
    }
    UpdateScrollBar();
}

bool CFileMapBar::PreTranslateMessage(Win::MSG* pMsg)
{
    if (pMsg->message == Win::WM_KEYDOWN && GetFocus() == this)
    {
        const int nCell = m_pPainter->GetCellHeight();
        switch (pMsg->wParam)
        {
        case Win::VK_UP:
            ScrollView(1, false, false, false);
            m_nPosition -= nCell;
            break;
        case Win::VK_DOWN:
            ScrollView(-1, false, false, false);
            m_nPosition += nCell;
            break;
        case Win::VK_PRIOR:
            m_nPosition -= ScrollView(1, true, false, false) * nCell;
            break;
        case Win::VK_NEXT:
            m_nPosition -= ScrollView(-1, true, false, false) * nCell;
            break;
        case Win::VK_HOME:
            ScrollView(0, false, true, false);
            m_nPosition = 0;
            break;
        case Win::VK_END:
            ScrollView(0, false, false, true);
            m_nPosition = LargestPosition();
            break;
        default:
            return CWnd::PreTranslateMessage(pMsg);
        }
        ClampPosition();
        UpdateScrollBar();
    }
    return CWnd::PreTranslateMessage(pMsg);
}

void CFileMapBar::OnSize(Win::UINT, int, int)
{
    UpdateScrollBar();
}

} // namespace QM::Editor
