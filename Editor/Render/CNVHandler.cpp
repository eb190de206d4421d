#include "Editor/Render/CNVHandler.h"

#include "Interface/Editor/ICompareFilesManager.h"
#include "Interface/Editor/IDocBuffer.h"
#include "Interface/Editor/ILinkManager.h"
#include "Interface/Editor/IPairHighlight.h"
#include "Interface/Editor/IReadOnlyManager.h"
#include "Interface/Editor/ISelection.h"
#include "Interface/Editor/ITextProcessor.h"
#include "Interface/Editor/IViewBuffer.h"
#include "Interface/Editor/IViewEdit.h"
#include "Interface/Editor/IVisible.h"
#include "Interface/PagePeek/IContentFillerManager.h"
#include "Interface/PagePeek/IStrikeCharHandler.h"
#include "Interface/PagePeek/IWebBrowserComponent.h"
#include "Interface/SDK/IApplication.h"
#include "Interface/SDK/IDocument.h"
#include "Interface/SyntaxParser/ICodeStructure.h"
#include "Interface/SyntaxParser/IParserComponent.h"
#include "Win/Gui/DC.h"
#include "Win/Gui/Messages.h"
#include "Win/Gui/Wnd.h"

#include <algorithm>
#include <cwctype>

namespace QM::Editor
{

using QM::Base::CTextPoint;

namespace
{

// One document character back, except at the document's start.
void StepBack(CTextIterator& it)
{
    if (it.GetPos() != CTextPoint(0, 0))
        --it;
}

} // namespace

QM::Base::CTextPoint CCNVHandler::DocPointOf(const CViewTextIterator& pos) const
{
    if (pos.GetPos() == m_pState->m_ptAskedView)
        return m_pState->m_ptAskedDoc;
    return pos.GetDocPos().GetPos();
}

SDocCharData CCNVHandler::DocCharOf(const CViewTextIterator& pos) const
{
    if (pos.GetPos() == m_pState->m_ptAskedView)
        return m_pState->m_askedChar;
    return *pos.GetDocPos();
}

bool Contains(const SViewRange& range, const CViewTextIterator& pos)
{
    if (range.m_bBlock)
    {
        const Win::RECT rc = range.GetSelectionRect(false);
        const Win::RECT& cell = (*pos).rc;
        const int cx = (cell.left + cell.right) / 2;
        const int cy = (cell.top + cell.bottom) / 2;
        return PtInRect(rc, cx, cy);
    }
    return range.begin.GetPos() <= pos.GetPos() && pos.GetPos() < range.end.GetPos();
}

// ---------------------------------------------------------------------------
// Active line

bool CActiveLineCVNHandler::IsEnabled() const
{
    return m_pState->m_bActiveLine && !(m_pState->m_crActiveLine.m_dwFlags & kTransparentBack);
}

void CActiveLineCVNHandler::Prepare()
{
    m_nCaretDocLine = -1;
    m_nCaretViewLine = -1;
    if (!IsEnabled() || !m_pState->m_pCaretSelection)
        return;
    try
    {
        m_nCaretViewLine = m_pState->m_pCaretSelection->end.GetPos().y;
        m_nCaretDocLine = m_pState->m_pCaretSelection->GetDocRange().end.GetPos().y;
    }
    catch (const QM::Base::CException&)
    {
        m_nCaretDocLine = -1;
        m_nCaretViewLine = -1;
    }
}

void CActiveLineCVNHandler::DrawBackground(Win::CDC* pDC, CViewLineIterator& line, const Win::RECT* pLineRect)
{
    // The drawer's line rectangle: the text area's width, the line's height.
    if (!IsEnabled() || m_nCaretDocLine < 0 || !pLineRect)
        return;
    try
    {
        if (DocPointOf(line.GetLineBegin()).y == m_nCaretDocLine)
            pDC->FillSolidRect(pLineRect, m_pState->m_crActiveLine.m_crBack);
    }
    catch (const QM::Base::CException&)
    {
    }
}

bool CActiveLineCVNHandler::GetBkColor(const CViewTextIterator& pos, Win::COLORREF& color)
{
    if (!IsEnabled() || m_nCaretDocLine < 0)
        return false;
    try
    {
        if (DocPointOf(pos).y != m_nCaretDocLine && pos.GetPos().y != m_nCaretViewLine)
            return false;
        color = m_pState->m_crActiveLine.m_crBack;
        return true;
    }
    catch (const QM::Base::CException&)
    {
        return false;
    }
}

// ---------------------------------------------------------------------------
// Selection

bool CSelectionCVNHandler::Selected(const CViewTextIterator& pos)
{
    return m_pState->m_bHasSelection &&
           m_memo.Get(pos, [&] { return Contains(*m_pState->m_pSelection, pos); });
}

bool CSelectionCVNHandler::GetTextColor(const CViewTextIterator& pos, Win::COLORREF& color)
{
    if (!Selected(pos))
        return false;
    color = 0xFFFFFF;
    return true;
}

bool CSelectionCVNHandler::GetBkColor(const CViewTextIterator& pos, Win::COLORREF& color)
{
    if (!Selected(pos))
        return false;
    color = Win::GetSysColor(Win::COLOR_HOTLIGHT);
    return true;
}

// ---------------------------------------------------------------------------
// Ctrl+click selection

void CCtrlClickSelectionCVNHandler::Prepare()
{
    // Ctrl is read once per paint: the whole text area shows one state of it.
    m_pRange.reset();
    ISelection* pSelection = m_pState->m_pCtrlSelection;
    if (!pSelection || !pSelection->m_nShown || !(Win::GetAsyncKeyState(Win::VK_CONTROL) & 0x8000))
        return;
    m_pRange = std::make_unique<SViewRange>(pSelection->GetSel());
}

bool CCtrlClickSelectionCVNHandler::Applies(const CViewTextIterator& pos) const
{
    return m_pRange && Contains(*m_pRange, pos);
}

bool CCtrlClickSelectionCVNHandler::GetTextColor(const CViewTextIterator& pos, Win::COLORREF& color)
{
    if (!Applies(pos))
        return false;
    color = 0xFF0000;
    return true;
}

bool CCtrlClickSelectionCVNHandler::GetFont(const CViewTextIterator& pos, Win::CFont*& pFont)
{
    if (!Applies(pos))
        return false;
    pFont = &m_pState->m_fonts.link;
    return true;
}

// ---------------------------------------------------------------------------
// Bracket pair

void CPairHighlightCVNHandler::Prepare()
{
    m_memo.Forget();
    IPairHighlight* pPairs = m_pState->m_pViewEdit ? m_pState->m_pViewEdit->GetPairHighlight() : nullptr;
    m_bHasPairs = pPairs && !pPairs->GetPairs().empty();
    if (!m_bHasPairs)
        return;
    m_color = pPairs->GetPairColor();
    m_nFontStyle = pPairs->GetFontStyle();
}

bool CPairHighlightCVNHandler::InPair(const CViewTextIterator& pos)
{
    return m_bHasPairs &&
           m_memo.Get(pos, [&] { return m_pState->m_pViewEdit->GetPairHighlight()->IsInPair(pos); });
}

bool CPairHighlightCVNHandler::GetTextColor(const CViewTextIterator& pos, Win::COLORREF& color)
{
    if ((m_color.m_dwFlags & 1) || !InPair(pos))
        return false;
    color = m_color.m_crFore;
    return true;
}

bool CPairHighlightCVNHandler::GetBkColor(const CViewTextIterator& pos, Win::COLORREF& color)
{
    if ((m_color.m_dwFlags & 2) || !InPair(pos))
        return false;
    color = m_color.m_crBack;
    return true;
}

bool CPairHighlightCVNHandler::GetFont(const CViewTextIterator& pos, Win::CFont*& pFont)
{
    if (!InPair(pos))
        return false;
    pFont = m_pState->m_fonts.Get(m_nFontStyle);
    return true;
}

// ---------------------------------------------------------------------------
// Regions font

bool CRegionsFontCVNHandler::GetFont(const CViewTextIterator& pos, Win::CFont*& pFont)
{
    pFont = m_pState->m_fonts.Get(DocCharOf(pos).nStyleTag);
    return true;
}

// ---------------------------------------------------------------------------
// Find markers

void CFindMarkerHandler::DrawBackground(Win::CDC*, CViewLineIterator& line, const Win::RECT*)
{
    m_aMarkers.clear();
    const SDrawState& st = *m_pState;
    if (st.m_sMarkerText.empty())
        return;
    const std::vector<SViewCharData>& aCells = line->Cells();
    int nWidth = 0;
    for (std::size_t i = aCells.size() >= 3 ? aCells.size() - 3 : 0; i < aCells.size(); ++i)
        nWidth = std::max(nWidth, static_cast<int>(aCells[i].rc.right));
    if (nWidth <= 0)
        return;

    IDocBuffer* pDoc = st.m_pViewEdit->GetDocBuffer();
    CViewTextIterator itView = line.GetLineBegin();
    CTextIterator itFrom = itView.GetDocPos();
    itFrom.SetPos(0, itFrom.GetPos().y);
    itView.m_pos.x = line->GetLength();
    const CTextIterator itTo = itView.GetDocPos();
    std::wstring sText = pDoc->GetText(itFrom, itTo, L"\n");
    std::wstring sMarker = st.m_sMarkerText;
    if (!st.m_bMatchCase)
    {
        const auto lower = [](std::wstring& s)
        {
            for (wchar_t& ch : s)
                ch = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(ch)));
        };
        lower(sText);
        lower(sMarker);
    }

    for (std::size_t nAt = sText.find(sMarker); nAt != std::wstring::npos;
         nAt = sText.find(sMarker, nAt + sMarker.size()))
    {
        const CTextIterator itBegin = itFrom + static_cast<int>(nAt);
        const CTextIterator itEnd = itBegin + static_cast<int>(sMarker.size());
        if (st.m_bWholeWord)
        {
            if (!IsMarkerDelimiter((*itEnd).ch))
                continue;
            if (itBegin.GetPos() != CTextPoint(0, 0) && !IsMarkerDelimiter(itBegin.GetPrevChar().ch))
                continue;
        }
        SViewRange range(st.m_pViewBuffer->Begin(), st.m_pViewBuffer->Begin(), false);
        range.begin.SetDocPos(itBegin);
        range.end.SetDocPos(itEnd);
        m_aMarkers.push_back(range);
    }
}

bool CFindMarkerHandler::GetBkColor(const CViewTextIterator& pos, Win::COLORREF& color)
{
    for (const SViewRange& range : m_aMarkers)
        if (Contains(range, pos))
        {
            color = m_pState->m_crFindHighlight;
            return true;
        }
    return false;
}

// ---------------------------------------------------------------------------
// Link labels

void CLinkDrawer::DrawOverlay(Win::CDC* pDC, CViewLineIterator& line)
{
    // A document line that wraps shows its label on its last view line only.
    if (line->m_bWrapped)
        return;
    const SDrawState& st = *m_pState;
    ILinkManager* pLinks = st.m_pViewEdit->GetLinkManager();
    if (!pLinks)
        return;
    const CViewTextIterator itFirst = line.GetLineBegin();
    const int nDocLine = itFirst.GetDocPos().GetPos().y;
    if (!pLinks->HasLink(nDocLine))
        return;

    const std::wstring sText = pLinks->GetDisplayText(nDocLine, pDC);
    const bool bSelected = st.m_pSelection && Contains(*st.m_pSelection, itFirst);
    const Win::COLORREF crBack = bSelected ? st.m_crActiveLine.m_crBack : st.m_crBackground;
    Win::CFont* pFont =
        pLinks->IsActive(nDocLine) ? m_pState->m_fonts.Get(kStyleUnderline) : &m_pState->m_fonts.base;
    const Win::RECT rcLink = pLinks->GetLinkRect(nDocLine);
    const SViewCharData& first = *itFirst;
    Win::RECT rc{rcLink.left - 10, first.rc.top + st.m_ptOrigin.y, rcLink.right - 10,
                 first.rc.bottom + st.m_ptOrigin.y};

    Win::CPen pen(Win::PS_SOLID, 1, 0x969696);
    Win::CPen* pOldPen = pDC->SelectObject(&pen);
    Win::CGdiObject* pOldBrush = pDC->SelectStockObject(Win::NULL_BRUSH);
    pDC->Rectangle(&rc);
    pDC->SelectObject(pOldPen);
    pDC->SelectObject(pOldBrush);

    Win::CFont* pOldFont = pDC->SelectObject(pFont);
    const Win::COLORREF crOldText = pDC->SetTextColor(0xFF0000);
    const Win::COLORREF crOldBack = pDC->SetBkColor(crBack);
    const int nOldMode = pDC->SetBkMode(Win::TRANSPARENT);
    Win::RECT rcText{rc.left + 2, rc.top, rc.right - 2, rc.bottom - 1};
    pDC->DrawText(sText, &rcText, Win::DT_LEFT | Win::DT_SINGLELINE | Win::DT_NOPREFIX | Win::DT_NOCLIP);
    pDC->SetBkMode(nOldMode);
    pDC->SetBkColor(crOldBack);
    pDC->SetTextColor(crOldText);
    pDC->SelectObject(pOldFont);
}

// ---------------------------------------------------------------------------
// Read-only text

void CReadOnlyCNVHandler::Prepare()
{
    m_aRanges.clear();
    IReadOnlyManager* pManager =
        m_pState->m_pViewEdit ? m_pState->m_pViewEdit->GetReadOnlyManager() : nullptr;
    if (!pManager)
        return;
    for (const SReadOnlyRange& range : pManager->GetRanges())
    {
        CTextPoint start(range.x1, range.y1);
        CTextPoint end(range.x2, range.y2);
        if (end < start)
            std::swap(start, end);
        m_aRanges.emplace_back(start, end);
    }
}

bool CReadOnlyCNVHandler::IsReadOnly(const CViewTextIterator& pos)
{
    // The manager's test of an empty range at pos (CanEdit), against the
    // ranges read for this paint.
    if (m_aRanges.empty())
        return false;
    const CTextPoint pt = DocPointOf(pos);
    return std::any_of(m_aRanges.begin(), m_aRanges.end(),
                       [&](const auto& range) { return range.first <= pt && pt <= range.second; });
}

bool CReadOnlyCNVHandler::GetTextColor(const CViewTextIterator& pos, Win::COLORREF& color)
{
    if (!IsReadOnly(pos))
        return false;
    color = m_pState->m_crReadOnly.m_crFore;
    return true;
}

bool CReadOnlyCNVHandler::GetBkColor(const CViewTextIterator& pos, Win::COLORREF& color)
{
    if ((m_pState->m_crReadOnly.m_dwFlags & kTransparentBack) || !IsReadOnly(pos))
        return false;
    color = m_pState->m_crReadOnly.m_crBack;
    return true;
}

// ---------------------------------------------------------------------------
// CSS inheritance

void CCSSInheritanceCNVHandler::Prepare()
{
    m_pMarker = nullptr;
    try
    {
        QM::SDK::IApplication* pApp = m_pState->m_pViewEdit->GetApplication();
        if (!pApp)
            return;
        auto pBrowser = std::dynamic_pointer_cast<QM::PagePeek::IWebBrowserComponent>(
            pApp->GetComponent(L"IWebBrowserComponent"));
        if (!pBrowser)
            return;
        QM::PagePeek::IInspector* pInspector = pBrowser->GetCurrentInspector();
        QM::PagePeek::IContentFillerManager* pManager = pInspector ? pInspector->GetContentFillerManager() : nullptr;
        m_pMarker = pManager ? pManager->GetStrikeCharHandler() : nullptr;
    }
    catch (const std::exception&)
    {
        m_pMarker = nullptr;
    }
}

bool CCSSInheritanceCNVHandler::GetFont(const CViewTextIterator& pos, Win::CFont*& pFont)
{
    if (!m_pMarker)
        return false;
    try
    {
        if (!m_pMarker->IsCharStruck(m_pState->m_pViewEdit->GetDocBuffer(), DocPointOf(pos)))
            return false;
        pFont = m_pState->m_fonts.Get(kStyleStrikeOut);
        return true;
    }
    catch (const std::exception&)
    {
        return false;
    }
}

// ---------------------------------------------------------------------------
// Error underline

CErrorUnderlineCNVHandler::CErrorUnderlineCNVHandler()
{
    // Red, one pixel: 2 pixels drawn, 2 left out.
    Win::LOGBRUSH brush;
    brush.lbStyle = Win::BS_SOLID;
    brush.lbColor = 0x0000FF;
    const Win::DWORD aDashes[] = {2, 2};
    m_pen.CreatePen(Win::PS_COSMETIC | Win::PS_USERSTYLE, 1, &brush, 2, aDashes);
}

void CErrorUnderlineCNVHandler::DrawOverlay(Win::CDC* pDC, CViewLineIterator& line)
{
    const SDrawState& st = *m_pState;
    try
    {
        QM::SDK::IApplication* pApp = st.m_pViewEdit->GetApplication();
        QM::SDK::IDocument* pDocument = st.m_pViewEdit->GetDocument();
        if (!pApp || !pDocument)
            return;
        auto pParser = std::dynamic_pointer_cast<QM::SyntaxParser::IParserComponent>(
            pApp->GetComponent(L"IParserComponent"));
        QM::SyntaxParser::ICodeStructure* pStructure = pParser ? pParser->GetCodeStructure() : nullptr;
        if (!pStructure)
            return;
        const std::wstring sPath = pDocument->GetPathName();

        CViewTextIterator itView = line.GetLineBegin();
        const CTextPoint from = itView.GetDocPos().GetPos();
        itView.m_pos.x = line->GetLength();
        CTextIterator itTo = itView.GetDocPos();
        StepBack(itTo);
        const CTextPoint to = itTo.GetPos();
        std::vector<QM::SyntaxParser::SErrorRange> aErrors;
        pStructure->GetErrorRanges(sPath, from.x, from.y, to.x, to.y, aErrors);
        if (aErrors.empty())
            return;

        IDocBuffer* pDoc = st.m_pViewEdit->GetDocBuffer();
        IVisible* pVisible = st.m_pViewEdit->GetTextProcessor()->GetVisible();
        Win::CPen* pOld = pDC->SelectObject(&m_pen);
        for (const QM::SyntaxParser::SErrorRange& error : aErrors)
        {
            CTextIterator itDoc = pDoc->Begin();
            CViewTextIterator itBegin = st.m_pViewBuffer->Begin();
            CViewTextIterator itEnd = st.m_pViewBuffer->Begin();
            itDoc.SetPos(error.x1, error.y1);
            itBegin.SetDocPos(itDoc);
            itDoc.SetPos(error.x2, error.y2);
            itEnd.SetDocPos(itDoc);
            if (!(itBegin < itEnd))
                continue;
            const SViewCharData& begin = *itBegin;
            const Win::POINT pt = pVisible->TextToClient(begin.rc.left, begin.rc.bottom);
            const int nEnd = (*itEnd).rc.right + st.m_ptOrigin.x;
            if (pt.x >= nEnd)
                continue;
            // The wave: every 4 pixels, 2 on the upper row, then 2 on the lower
            // one, up to the step that starts last before the end. Each row
            // is one dashed line of those pixels.
            const int nLastX = pt.x + (nEnd - 1 - pt.x) / 4 * 4;
            pDC->MoveTo(pt.x, pt.y - 2);
            pDC->LineTo(nLastX + 2, pt.y - 2);
            pDC->MoveTo(pt.x + 2, pt.y - 1);
            pDC->LineTo(nLastX + 4, pt.y - 1);
        }
        pDC->SelectObject(pOld);
    }
    catch (const std::exception&)
    {
        // Without the parser's answer the line has no underlines.
    }
}

// ---------------------------------------------------------------------------
// Compared files

void CCompareFilesCNVHandler::DrawBackground(Win::CDC* pDC, CViewLineIterator& line,
                                             const Win::RECT* pLineRect)
{
    m_bActive = false;
    if (!m_pManager)
        return;
    switch (m_pManager->GetLineState(m_pState->m_pViewEdit->GetDocument(), line))
    {
    case 1:
    case 2:
        m_crCurrent = m_pState->m_crDifferentLine;
        break;
    case 3:
        m_crCurrent = m_pState->m_crFakeLine;
        break;
    default:
        return;
    }
    pDC->FillSolidRect(pLineRect, m_crCurrent);
    m_bActive = true;
}

bool CCompareFilesCNVHandler::GetBkColor(const CViewTextIterator&, Win::COLORREF& color)
{
    if (!m_bActive)
        return false;
    color = m_crCurrent;
    return true;
}

void CCompareFilesCNVHandler::DrawOverlay(Win::CDC*, CViewLineIterator&)
{
    m_bActive = false;
}

} // namespace QM::Editor
