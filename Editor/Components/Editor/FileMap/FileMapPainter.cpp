#include "Editor/Components/Editor/FileMap/FileMapPainter.h"

#include "Editor/Render/CNVDrawer.h"
#include "Interface/Editor/ICompareFilesManager.h"
#include "Interface/Editor/ISettings.h"
#include "Interface/Editor/ITextProcessor.h"
#include "Interface/Editor/IViewBuffer.h"
#include "Interface/Editor/IViewEdit.h"
#include "Interface/Editor/IVisible.h"
#include "Lib/helpers/Hsl.h"
#include "Lib/viewcells/ViewCells.h"
#include "Win/Gui/DC.h"
#include "Win/Gui/Gdi.h"

#include <algorithm>
#include <exception>
#include <string>

namespace QM::Editor
{

namespace
{

Win::COLORREF StateColor(int nState, Win::COLORREF crBack, Win::COLORREF crDifferent, Win::COLORREF crFake)
{
    switch (nState)
    {
    case 1:
    case 2:
        return crDifferent;
    case 3:
        return crFake;
    default:
        return crBack;
    }
}

} // namespace

bool IsLightColor(Win::COLORREF cr)
{
    return QM::Helpers::ToHsl(cr).l > 0.5;
}

Win::COLORREF ShadeColor(Win::COLORREF cr, bool bDarkBackground)
{
    using namespace QM::Helpers;
    SHsl hsl = ToHsl(cr, EHue::Degrees);
    hsl.l = std::clamp(hsl.l + (bDarkBackground ? 0.1 : -0.1), 0.0, 1.0);
    return FromHsl(hsl, EHue::Degrees, EChannelByte::Truncate);
}

void CActiveScreenCNVMapDrawer::Prepare()
{
    IVisible* pVisible = m_pState->m_pViewEdit->GetTextProcessor()->GetVisible();
    m_nFirstVisible = pVisible->GetFirstVisibleLine().GetPos();
    m_nLastVisible = pVisible->GetLastVisibleLine().GetPos();
    m_bDark = !IsLightColor(m_pState->m_crBackground);
}

void CActiveScreenCNVMapDrawer::DrawBackground(Win::CDC* pDC, CViewLineIterator& line,
                                               const Win::RECT* pLineRect)
{
    const int nLine = line.GetPos();
    if (nLine < m_nFirstVisible || nLine > m_nLastVisible)
        return;
    const int nState = m_pCompare ? m_pCompare->GetLineState(m_pState->m_pViewEdit->GetDocument(), line) : 0;
    const Win::COLORREF cr =
        StateColor(nState, m_pState->m_crBackground, m_pState->m_crDifferentLine, m_pState->m_crFakeLine);
    auto it = m_cache.find(cr);
    if (it == m_cache.end())
        it = m_cache.emplace(cr, ShadeColor(cr, m_bDark)).first;
    pDC->FillSolidRect(pLineRect, it->second);
}

CFileMapPainter::CFileMapPainter(ICompareFilesManager* pCompare)
    : m_pCompare(pCompare), m_pCompareRows(std::make_unique<CCompareFilesCNVHandler>(pCompare)),
      m_pShading(std::make_unique<CActiveScreenCNVMapDrawer>(pCompare)),
      m_pDrawer(std::make_unique<CCNVDrawer>()), m_pFont(std::make_unique<Win::CFont>())
{
}

CFileMapPainter::~CFileMapPainter() = default;

Win::COLORREF CFileMapPainter::EdgeColor(IViewEdit* pView, int nDocLine, bool bUpper)
{
    Win::COLORREF cr = m_crBackground;
    if (m_pCompare == nullptr)
        return cr;
    const std::map<int, int> lines = m_pCompare->GetDifferentLines(pView->GetDocument());
    auto Take = [&](int nState)
    {
        cr = StateColor(nState, cr, m_crDifferent, m_crFake);
        return nState == 1; // a plain different line ends the walk
    };
    if (bUpper)
    {
        for (auto it = lines.begin(); it != lines.end() && it->first <= nDocLine; ++it)
            if (Take(it->second))
                break;
    }
    else
    {
        for (auto it = lines.lower_bound(nDocLine); it != lines.end(); ++it)
            if (Take(it->second))
                break;
    }
    return cr;
}

void CFileMapPainter::DrawRowText(Win::CDC* pDC, CViewLineIterator& line, const Win::RECT& row)
{
    const int nWidth = row.right - row.left;
    std::wstring sRun;
    int nRunX = 0, x = 0;
    Win::COLORREF crRun = 0;
    auto Flush = [&]
    {
        if (sRun.empty())
            return;
        pDC->SetTextColor(crRun);
        const Win::RECT clip{row.left + nRunX, row.top, row.right, row.bottom};
        pDC->ExtTextOut(row.left + nRunX, row.top, Win::ETO_CLIPPED, &clip, sRun);
        sRun.clear();
    };
    const int nLength = line->GetLength();
    CViewTextIterator pos = line.GetLineBegin();
    for (int i = 0; i < nLength; ++i, ++pos)
    {
        const wchar_t ch = (*pos).ch;
        const Win::COLORREF cr = m_pDrawer->ResolveCharStyle(pos).crText;
        if (sRun.empty() || cr != crRun)
        {
            Flush();
            if (x > nWidth)
                return;
            crRun = cr;
            nRunX = x;
        }
        if (ch == L'\t')
        {
            sRun.append(static_cast<std::size_t>(m_nTabSize), L' ');
            x += m_nTabSize * m_nCellWidth;
        }
        else
        {
            sRun += ch;
            x += m_nCellWidth;
        }
    }
    Flush();
}

CFileMapPainter::SDrawn CFileMapPainter::Draw(Win::CDC* pDC, IViewEdit* pView, const Win::RECT& rect,
                                              int nFirst)
{
    ISettings* pSettings = pView->GetSettings();
    m_crBackground = pSettings->GetBackgroundColor();
    m_crDifferent = pSettings->GetDifferentLineColor();
    m_crFake = pSettings->GetFakeLineColor();
    m_nTabSize = pSettings->GetTabSize();
    Win::LOGFONTW lf;
    pSettings->GetPlainFont(lf);
    lf.lfHeight = -Win::MulDiv(1, pDC->GetDeviceCaps(Win::LOGPIXELSY), 72);
    m_pFont = std::make_unique<Win::CFont>();
    m_pFont->CreateFontIndirect(&lf);
    Win::CFont* pOldFont = pDC->SelectObject(m_pFont.get());
    const Win::SIZE cell = pDC->GetTextExtent(L"a");
    m_nCellWidth = std::max<int>(1, cell.cx);
    m_nCellHeight = std::max<int>(1, cell.cy);

    m_pDrawer = std::make_unique<CCNVDrawer>();
    m_pDrawer->AttachWithHandlers(pView, {m_pCompareRows.get(), m_pShading.get()},
                                  {m_pShading.get(), m_pCompareRows.get()});
    SDrawn drawn;
    try
    {
        m_pDrawer->Prepare();
        pDC->FillSolidRect(&rect, m_crBackground);
        IViewBuffer* pBuffer = pView->GetViewBuffer();
        const int nLines = pBuffer->GetLinesCount();
        const int nFit = std::min(nLines, static_cast<int>(rect.bottom - rect.top) / m_nCellHeight);
        if (nFirst > nLines)
            nFirst = nLines - nFit;
        nFirst = std::max(nFirst, 0);
        const int nLast = std::min(nFirst + nFit - 1, nLines - 1);
        pDC->SetBkMode(Win::TRANSPARENT);
        for (int n = nFirst; n <= nLast; ++n)
        {
            CViewLineIterator line = pBuffer->LineBegin() + n;
            const int y = rect.top + (n - nFirst) * m_nCellHeight;
            const Win::RECT row{rect.left, y, rect.right, y + m_nCellHeight};
            if (n == nFirst || n == nLast)
            {
                const int nDocLine = line->DocStartPos().y;
                pDC->FillSolidRect(&row, EdgeColor(pView, nDocLine, n == nFirst));
                m_pShading->DrawBackground(pDC, line, &row);
            }
            else
            {
                m_pCompareRows->DrawBackground(pDC, line, &row);
                m_pShading->DrawBackground(pDC, line, &row);
            }
            DrawRowText(pDC, line, row);
            m_pCompareRows->DrawOverlay(pDC, line);
        }
        // The frame round the rows the view shows.
        const bool bLight = IsLightColor(m_crBackground);
        const int nTop = rect.top + (m_pShading->GetFirstVisible() - nFirst) * m_nCellHeight;
        const int nBottom = std::min<int>(
            rect.bottom, rect.top + (m_pShading->GetLastVisible() - nFirst + 1) * m_nCellHeight);
        const Win::COLORREF crFrame = bLight ? 0x000000 : 0xFFFFFF;
        pDC->FillSolidRect(rect.left, nTop, rect.right - rect.left, 1, crFrame);
        pDC->FillSolidRect(rect.left, nBottom - 1, rect.right - rect.left, 1, crFrame);
        pDC->FillSolidRect(rect.left, nTop, 1, nBottom - nTop, crFrame);
        pDC->FillSolidRect(rect.right - 1, nTop, 1, nBottom - nTop, crFrame);
        drawn = SDrawn{nFirst, nLast};
    }
    catch (...)
    {
        m_pDrawer->Cleanup();
        pDC->SelectObject(pOldFont);
        throw;
    }
    m_pDrawer->Cleanup();
    pDC->SelectObject(pOldFont);
    return drawn;
}

} // namespace QM::Editor
