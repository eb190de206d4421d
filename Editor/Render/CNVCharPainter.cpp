#include "Editor/Render/CNVCharPainter.h"

#include "Interface/Editor/IViewEdit.h"
#include "Interface/SDK/ICodeColapsingManager.h"
#include "Win/Gui/DC.h"

#include <algorithm>

namespace QM::Editor
{

namespace
{

constexpr wchar_t kPilcrow = 0x00B6;

// The pen selected for the lifetime of the object.
class CPenScope
{
public:
    CPenScope(Win::CDC* pDC, Win::CPen* pPen) : m_pDC(pDC), m_pOld(pDC->SelectObject(pPen)) {}
    ~CPenScope() { m_pDC->SelectObject(m_pOld); }
    CPenScope(const CPenScope&) = delete;
    CPenScope& operator=(const CPenScope&) = delete;

private:
    Win::CDC* m_pDC;
    Win::CPen* m_pOld;
};

} // namespace

void CCNVCharPainter::ComputeGuides(SDrawState& state, const CViewLineIterator& line)
{
    state.m_aGuidePositions.clear();
    if (!state.m_bShowIndentGuides)
        return;
    const int nTabSize = state.m_nTabSize;
    CViewTextIterator it = line.GetLineBegin();
    const std::vector<SViewCharData>& aCells = line->Cells();
    int nCounter = 0;
    for (int x = 0; x < static_cast<int>(aCells.size()); ++x)
    {
        const wchar_t ch = aCells[static_cast<std::size_t>(x)].ch;
        it.m_pos.x = x;
        if (ch == L'\t')
        {
            if (nCounter == nTabSize)
                state.m_aGuidePositions.push_back(it);
            nCounter = nTabSize;
        }
        else if (ch == L' ')
        {
            ++nCounter;
            if (nCounter > nTabSize)
            {
                state.m_aGuidePositions.push_back(it);
                nCounter = 1;
            }
        }
        else
            break;
    }
}

bool CCNVCharPainter::IsPairGuide(const SViewCharData& cell) const
{
    const SDrawState& st = *m_pState;
    if (!st.m_itPairBegin || !st.m_itPairEnd || *st.m_itPairBegin == *st.m_itPairEnd)
        return false;
    if (cell.rc.left < st.m_nPairGuideX || cell.rc.left >= st.m_nPairGuideX + st.m_szChar.cx * st.m_nTabSize)
        return false;
    return cell.rc.bottom > (**st.m_itPairBegin).rc.bottom && (**st.m_itPairEnd).rc.bottom >= cell.rc.bottom;
}

void CCNVCharPainter::DrawCell(const CViewTextIterator& pos, Win::COLORREF crText, Win::COLORREF crBack,
                               Win::CFont* pFont, const Win::RECT& rect)
{
    const SDrawState& st = *m_pState;
    const Win::RECT rc = Offset(rect, st.m_ptOrigin);
    if (!PtInRect(st.m_rcClip, rc.left, rc.top) || DrawsNothing(pos))
        return;
    m_pDC->SetTextColor(crText);
    m_pDC->SetBkColor(crBack);
    m_pDC->SetBkMode(Win::TRANSPARENT);
    m_pFont = pFont;
    Win::CFont* pOld = m_pDC->SelectObject(pFont);

    {
        const wchar_t ch = (*pos).ch;
        switch (ch)
        {
        case L'\t':
            DrawTabMark(rc, pos);
            break;
        case L' ':
            DrawSpaceMark(rc, pos);
            break;
        case L'\n':
            if (pos.m_buffer[static_cast<std::size_t>(pos.m_pos.y)]->m_bWrapped)
                DrawWrapMark(rc);
            else
                DrawLineBreakMark(rc);
            break;
        case kFoldPlaceholder:
            DrawFoldPlaceholder(rc, pos);
            break;
        default:
            m_pDC->TextOut(rc.left, rc.top, std::wstring_view(&ch, 1));
            break;
        }
    }
    m_pDC->SelectObject(pOld);
}

bool CCNVCharPainter::DrawsNothing(const CViewTextIterator& pos) const
{
    // Blanks without marks or guides and line ends without marks show only
    // their background, which pass 1 has painted; most cells of a line are
    // such blanks, so they cost nothing here.
    const SDrawState& st = *m_pState;
    switch ((*pos).ch)
    {
    case L' ':
    case L'\t':
        return !st.m_bShowTabsSpaces && (!st.m_bShowIndentGuides || st.m_aGuidePositions.empty());
    case L'\n':
        return !st.m_bShowLineBreaks && !pos.m_buffer[static_cast<std::size_t>(pos.m_pos.y)]->m_bWrapped;
    default:
        return false;
    }
}

Win::SIZE CCNVCharPainter::DrawString(Win::POINT pt, const std::wstring& sText)
{
    const Win::SIZE size = m_pDC->GetTextExtent(sText);
    m_pDC->TextOut(pt.x, pt.y, sText);
    return size;
}

bool CCNVCharPainter::DrawGuide(const Win::RECT& rect, const CViewTextIterator& pos)
{
    const SDrawState& st = *m_pState;
    if (!st.m_bShowIndentGuides || std::find(st.m_aGuidePositions.begin(), st.m_aGuidePositions.end(), pos) ==
                                       st.m_aGuidePositions.end())
        return false;
    Win::CPen* pPen = IsPairGuide(*pos) ? &m_pState->m_penPairGuide : &m_pState->m_penGuide;
    CPenScope pen(m_pDC, pPen);
    m_pDC->MoveTo(rect.left + 1, rect.top);
    m_pDC->LineTo(rect.left + 1, rect.bottom);
    return true;
}

void CCNVCharPainter::DrawSpaceMark(const Win::RECT& rect, const CViewTextIterator& pos)
{
    if (DrawGuide(rect, pos) || !m_pState->m_bShowTabsSpaces)
        return;
    CPenScope pen(m_pDC, &m_pState->m_penMark);
    const int r = m_pState->m_nDotRadius;
    const int cx = (rect.left + rect.right) / 2;
    const int cy = (rect.top + rect.bottom) / 2;
    m_pDC->Ellipse(cx - r, cy - r, cx + r, cy + r);
}

void CCNVCharPainter::DrawTabMark(const Win::RECT& rect, const CViewTextIterator& pos)
{
    if (DrawGuide(rect, pos) || !m_pState->m_bShowTabsSpaces)
        return;
    const SDrawState& st = *m_pState;
    CPenScope pen(m_pDC, &m_pState->m_penMark);
    const int ky = st.m_szChar.cy > 0 ? 16 / st.m_szChar.cy : 0;
    const int kx = st.m_szChar.cx > 0 ? 8 / st.m_szChar.cx : 0;
    const int mid = (rect.top + rect.bottom) / 2;
    const int x0 = rect.left + st.m_nDotRadius;
    for (int k = 0; k < 2; ++k)
    {
        const int x = x0 + 2 * kx * k;
        const Win::POINT aPoints[] = {{x, mid - 2 * ky}, {x + 2 * kx, mid}, {x, mid + 2 * ky}};
        m_pDC->Polyline(aPoints, 3);
    }
}

void CCNVCharPainter::DrawLineBreakMark(const Win::RECT& rect)
{
    // Without the mark the cell shows nothing: a blank drawn transparently
    // leaves no pixel, so nothing is drawn.
    if (!m_pState->m_bShowLineBreaks)
        return;
    Win::RECT rc{rect.left, rect.top, rect.left + m_pState->m_szChar.cx, rect.bottom};
    m_pDC->DrawText(std::wstring(1, kPilcrow), &rc,
                    Win::DT_CENTER | Win::DT_TOP | Win::DT_SINGLELINE | Win::DT_NOPREFIX);
}

void CCNVCharPainter::DrawWrapMark(const Win::RECT& rect)
{
    const SDrawState& st = *m_pState;
    CPenScope pen(m_pDC, &m_pState->m_penMark);
    const int ky = st.m_szChar.cy > 0 ? 16 / st.m_szChar.cy : 0;
    const int kx = st.m_szChar.cx > 0 ? 8 / st.m_szChar.cx : 0;
    const int ax = rect.left + 6 * kx;
    const Win::POINT aArrow[] = {{ax, rect.top + 4 * ky},
                                 {ax, rect.bottom - 3 * ky},
                                 {ax - 3 * kx, rect.bottom - 3 * ky},
                                 {ax - 2 * kx, rect.bottom - ky}};
    m_pDC->Polyline(aArrow, 4);
    const Win::POINT aBarb[] = {{ax - 4 * kx, rect.bottom - 3 * ky}, {ax - 2 * kx, rect.bottom - 5 * ky}};
    m_pDC->Polyline(aBarb, 2);
}

void CCNVCharPainter::DrawFoldPlaceholder(const Win::RECT& rect, const CViewTextIterator& pos)
{
    const Win::COLORREF crBack = m_pDC->GetBkColor();
    const Win::COLORREF crFrame = crBack < 0x7F7F80u ? 0xB4B4B4 : 0x5A5A5A;
    Win::CPen pen(Win::PS_SOLID, 1, crFrame);
    Win::CBrush brush(crBack);
    const int nOldMode = m_pDC->SetBkMode(Win::TRANSPARENT);
    Win::CPen* pOldPen = m_pDC->SelectObject(&pen);
    Win::CBrush* pOldBrush = m_pDC->SelectObject(&brush);
    m_pDC->Rectangle(&rect);

    std::wstring sText;
    if (auto* pFolding = m_pState->m_pViewEdit ? m_pState->m_pViewEdit->GetCodeColapsingManager() : nullptr)
        sText = pFolding->GetPlaceholderText(pos.GetDocPos());
    const Win::COLORREF crOldText = m_pDC->SetTextColor(crFrame);
    Win::RECT rc = rect;
    m_pDC->DrawText(sText, &rc, Win::DT_LEFT | Win::DT_SINGLELINE | Win::DT_NOPREFIX);

    m_pDC->SetTextColor(crOldText);
    m_pDC->SelectObject(pOldPen);
    m_pDC->SelectObject(pOldBrush);
    m_pDC->SetBkMode(nOldMode);
}

} // namespace QM::Editor
