#include "Editor/Components/View/Visible.h"

#include "Interface/Base/Check.h"
#include "Interface/Editor/ICharSizeInfo.h"
#include "Interface/Editor/IScrollBar.h"
#include "Interface/Editor/ISelection.h"
#include "Interface/Editor/ITextProcessor.h"
#include "Interface/Editor/IViewBuffer.h"
#include "Interface/Editor/IViewEdit.h"
#include "Interface/Editor/IViewScreen.h"
#include "Interface/Editor/IWnd.h"
#include "Logger/Logger.h"

#include <boost/bind/bind.hpp>

#include <algorithm>
#include <climits>

namespace QM::Editor
{

using QM::Base::CException;

namespace
{
constexpr const char* kVisibleSource = "Components\\View\\visible";
constexpr const char* kCorrectorSource = "editor\\components\\view\\VisOffsetCorrector";
} // namespace

// ---------------------------------------------------------------------------
// CVisualOffsetCorrector

CVisualOffsetCorrector::~CVisualOffsetCorrector()
{
    m_nValid = QM::Base::kValidDestroyed;
}

void CVisualOffsetCorrector::Init(IViewEdit* pView, IVisible* pVisible)
{
    m_pView = pView;
    m_pVisible = pVisible;
    IViewBuffer* pBuffer = pView->GetViewBuffer();
    pBuffer->sigBeforeChange.connect(boost::bind(&CVisualOffsetCorrector::OnBeforeChange, this));
    pBuffer->sigAfterChange.connect(boost::bind(&CVisualOffsetCorrector::OnAfterChange, this));
}

void CVisualOffsetCorrector::OnBeforeChange()
{
    // A position still saved belongs to a change that failed before its
    // after-signal: it is dropped, so one failure does not fail every later
    // change.
    if (m_pVisualPos)
    {
        m_pVisualPos.reset();
        QM::Log::CSpecialMessageWriter(L"error VisualOffset - " +
                                       QM::Base::CCriticalError(std::string("!m_pVisualPos"), 16, kCorrectorSource)
                                           .GetMessage());
    }
    try
    {
        m_pVisualPos = std::make_unique<CTextIterator>(m_pVisible->GetFirstVisiblePos().GetDocPos());
    }
    catch (const CException& e)
    {
        QM::Log::CSpecialMessageWriter(L"error VisualOffset - " + e.GetMessage());
        throw CException(e);
    }
}

void CVisualOffsetCorrector::OnAfterChange()
{
    if (!m_pVisualPos)
        return;
    // Whatever happens below, the saved position belongs to this change only:
    // left behind, it would make every later change fail.
    std::unique_ptr<CTextIterator> pSaved = std::move(m_pVisualPos);
    try
    {
        CViewTextIterator it = m_pView->GetViewBuffer()->Begin();
        it.SetDocPos(*pSaved);
        const SViewCharData& cell = *it;
        m_pVisible->SetOffset(cell.rc.left, cell.rc.top);
    }
    catch (const CException& e)
    {
        QM::Log::CSpecialMessageWriter(L"error VisualOffset - " + e.GetMessage());
        throw CException(e);
    }
}

// ---------------------------------------------------------------------------
// CVisible

void CVisible::Init(IViewEdit* pView)
{
    QM::Base::CheckAlive(QM::Base::IsAlive(pView), __LINE__, kVisibleSource);
    m_pView = pView;
    m_corrector.Init(pView, this);
}

Win::RECT CVisible::TextArea()
{
    QM::Base::CheckAlive(QM::Base::IsAlive(m_pView), __LINE__, kVisibleSource);
    return m_pView->GetViewScreen()->GetTextScreen()->GetRect();
}

Win::SIZE CVisible::CharSize()
{
    Win::SIZE size = m_pView->GetCharSizeInfo()->GetDefaultCharSize();
    size.cx = std::max(size.cx, 1);
    size.cy = std::max(size.cy, 1);
    return size;
}

CViewTextIterator CVisible::Caret()
{
    return m_pView->GetTextProcessor()->GetSelection()->GetSel().end;
}

void CVisible::SetDesiredX(const CViewTextIterator& it)
{
    m_nDesiredX = (*it).rc.left;
}

void CVisible::UpdateDesiredX()
{
    SetDesiredX(Caret());
}

void CVisible::MoveToDesiredX(CViewTextIterator& it)
{
    const auto atBufferEnd = [&it]
    {
        return it.GetPos().y >= it.GetLinesCount() - 1 && it.GetPos().x >= it.GetCurLineLength();
    };
    while ((*it).ch != L'\n' && !atBufferEnd() && (*it).rc.left <= m_nDesiredX)
        ++it;
    if (!(m_nDesiredX >= (*it).rc.left || it.GetPos() == QM::Base::CTextPoint(0, 0)))
        --it;
}

void CVisible::SetOffset(int x, int y)
{
    const Win::POINT max = GetMaxOffset();
    x = std::max(std::min(x, static_cast<int>(max.x)), 0);
    y = std::max(std::min(y, static_cast<int>(max.y)), 0);
    if (x == m_nOffsetX && y == m_nOffsetY)
        return;
    m_nOffsetX = x;
    m_nOffsetY = y;
    sigOffsetChanged();
}

Win::RECT CVisible::GetTextRect()
{
    const Win::RECT rc = TextArea();
    const Win::SIZE size = CharSize();
    int h = rc.Height();
    int w = rc.Width();
    h -= h % size.cy != 0 ? h % size.cy : size.cy;
    w -= w % size.cx != 0 ? w % size.cx : size.cx;
    return Win::RECT{rc.left, rc.top, rc.left + w, rc.top + h};
}

Win::POINT CVisible::GetMaxOffset()
{
    const Win::RECT rc = TextArea();
    const Win::SIZE size = CharSize();
    const Win::SIZE text = m_pView->GetViewBuffer()->GetTextSize();
    const int rw = rc.Width() % size.cx;
    const int rh = rc.Height() % size.cy;
    return Win::POINT{text.cx - rc.Width() + (rw != 0 ? rw : size.cx),
                      text.cy - rc.Height() + (rh != 0 ? rh : size.cy)};
}

void CVisible::Place(const CViewTextIterator& it, int nMode, bool bAlways)
{
    const Win::RECT rcText = GetTextRect();
    const int w = rcText.Width();
    const int h = rcText.Height();
    const Win::SIZE size = CharSize();
    const Win::RECT v{m_nOffsetX, m_nOffsetY, m_nOffsetX + w, m_nOffsetY + h};

    const SViewCharData& cell = *it;
    int x = cell.rc.left;
    // Mode 1 puts the line's top at the top, also when only making it
    // visible: its bottom there would leave the line itself out of sight.
    const int y = (cell.rc.top < v.top || nMode == 1) ? cell.rc.top : cell.rc.bottom;
    // The caret never stands right at the edge.
    const int nMargin = size.cx * 3 / 2;
    if (x <= v.right && v.right - x < nMargin)
        x += nMargin;

    const bool bInside = x >= v.left && x <= v.right && y >= v.top && y <= v.bottom;
    if (!bAlways && bInside)
        return;
    const bool bInsideVertically = y >= v.top && y <= v.bottom;

    int nX = m_nOffsetX;
    if (x < v.left)
        nX = x;
    else if (x > v.right)
        nX = x - w;

    int nY = m_nOffsetY;
    if (nMode == 1 || nMode == 2)
    {
        if (bAlways || !bInsideVertically)
            nY = nMode == 1 ? y : y - (h / size.cy / 2) * size.cy;
    }
    else if (y < v.top)
        nY = y;
    else if (y > v.bottom)
        nY = y - h;

    // Scrolling right goes five characters further, so typing on does not
    // scroll at every character.
    if (nX > m_nOffsetX)
        nX += 5 * size.cx;
    SetOffset(nX, nY);
}

void CVisible::ScrollTo(const CViewTextIterator& it, int nMode)
{
    Place(it, nMode, true);
}

void CVisible::EnsureVisible(const CViewTextIterator& it, int nMode)
{
    Place(it, nMode, false);
}

void CVisible::EnsureSelectionVisible(int nMode)
{
    const SViewRange sel = m_pView->GetTextProcessor()->GetSelection()->GetSel();
    const SViewCharData& cell = *sel.end;
    const Win::POINT pt = TextToClient(cell.rc.left, cell.rc.top);
    const Win::RECT rc = GetTextRect();
    if (pt.x >= rc.left && pt.x <= rc.right && pt.y >= rc.top && pt.y < rc.bottom)
        return;
    EnsureVisible(sel.begin, nMode);
    EnsureVisible(sel.end, nMode);
    IWnd* pWnd = m_pView->GetWnd();
    if (IScrollBar* pBar = pWnd->GetVertScrollBar())
        pBar->Update();
    if (IScrollBar* pBar = pWnd->GetHorzScrollBar())
        pBar->Update();
}

Win::POINT CVisible::TextToClient(int x, int y)
{
    if (x == INT_MAX)
        return Win::POINT{x, y};
    return Win::POINT{x - m_nOffsetX + TextArea().left, y - m_nOffsetY};
}

Win::RECT CVisible::TextRectToClient(const Win::RECT& rc)
{
    const Win::POINT topLeft = TextToClient(rc.left, rc.top);
    const Win::POINT bottomRight = TextToClient(rc.right, rc.bottom);
    return Win::RECT{topLeft.x, topLeft.y, bottomRight.x, bottomRight.y};
}

Win::POINT CVisible::ClientToText(int x, int y)
{
    return Win::POINT{std::max(0, x + m_nOffsetX - static_cast<int>(TextArea().left)), y + m_nOffsetY};
}

Win::RECT CVisible::ClientRectToText(const Win::RECT& rc)
{
    const Win::POINT topLeft = ClientToText(rc.left, rc.top);
    const Win::POINT bottomRight = ClientToText(rc.right, rc.bottom);
    return Win::RECT{topLeft.x, topLeft.y, bottomRight.x, bottomRight.y};
}

Win::POINT CVisible::GetCaretClientPos()
{
    const CViewTextIterator caret = Caret();
    const SViewCharData& cell = *caret;
    return TextToClient(cell.rc.left, cell.rc.top);
}

CViewTextIterator CVisible::GetFirstVisiblePos()
{
    CViewTextIterator it = m_pView->GetViewBuffer()->Begin();
    it.SetPosByPoint(m_nOffsetX, m_nOffsetY, false, false);
    return it;
}

CViewTextIterator CVisible::GetLastVisiblePos()
{
    const Win::RECT rc = GetTextRect();
    const Win::POINT pt = ClientToText(rc.right, rc.bottom);
    CViewTextIterator it = m_pView->GetViewBuffer()->Begin();
    it.SetPosByPoint(pt.x, pt.y - CharSize().cy, false, false);
    return it;
}

CViewLineIterator CVisible::GetFirstVisibleLine()
{
    IViewBuffer* pBuffer = m_pView->GetViewBuffer();
    const int nLine = std::min(m_nOffsetY / CharSize().cy, std::max(0, pBuffer->GetLinesCount() - 1));
    return pBuffer->LineBegin() + nLine;
}

CViewLineIterator CVisible::GetLastVisibleLine()
{
    IViewBuffer* pBuffer = m_pView->GetViewBuffer();
    const int nLine = std::min((GetTextRect().Height() + m_nOffsetY) / CharSize().cy,
                               std::max(0, pBuffer->GetLinesCount() - 1));
    return pBuffer->LineBegin() + nLine;
}

} // namespace QM::Editor
