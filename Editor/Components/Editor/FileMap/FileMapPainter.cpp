#include "Editor/Components/Editor/FileMap/FileMapPainter.h"

#include "Editor/Render/CNVDrawer.h"
#include "Interface/Editor/ICompareFilesManager.h"
#include "Interface/Editor/ISettings.h"
#include "Interface/Editor/ITextProcessor.h"
#include "Interface/Editor/IViewBuffer.h"
#include "Interface/Editor/IViewEdit.h"
#include "Interface/Editor/IVisible.h"
#include "Lib/viewcells/ViewCells.h"
#include "Win/Gui/DC.h"
#include "Win/Gui/Gdi.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <string>

namespace QM::Editor
{

namespace
{

struct SHsl
{
    double h = 0, s = 0, l = 0;
};

double Channel(Win::COLORREF cr, int nShift)
{
    return static_cast<double>((cr >> nShift) & 0xFF) / 255.0;
}

SHsl ToHsl(Win::COLORREF cr)
{
    const double r = Channel(cr, 0), g = Channel(cr, 8), b = Channel(cr, 16);
    const double dMax = std::max({r, g, b}), dMin = std::min({r, g, b});
    SHsl hsl;
    hsl.l = (dMax + dMin) / 2;
    const double d = dMax - dMin;
    if (d == 0)
        return hsl;
    hsl.s = hsl.l > 0.5 ? d / (2 - dMax - dMin) : d / (dMax + dMin);
    if (dMax == r)
        hsl.h = (g - b) / d + (g < b ? 6 : 0);
    else if (dMax == g)
        hsl.h = (b - r) / d + 2;
    else
        hsl.h = (r - g) / d + 4;
    hsl.h *= 60;
    return hsl;
}

double HueToChannel(double p, double q, double t)
{
    if (t < 0)
        t += 1;
    if (t > 1)
        t -= 1;
    if (t < 1.0 / 6)
        return p + (q - p) * 6 * t;
    if (t < 0.5)
        return q;
    if (t < 2.0 / 3)
        return p + (q - p) * (2.0 / 3 - t) * 6;
    return p;
}

Win::COLORREF FromHsl(const SHsl& hsl)
{
    double r = hsl.l, g = hsl.l, b = hsl.l;
    if (hsl.s != 0)
    {
        const double q = hsl.l < 0.5 ? hsl.l * (1 + hsl.s) : hsl.l + hsl.s - hsl.l * hsl.s;
        const double p = 2 * hsl.l - q;
        const double h = hsl.h / 360;
        r = HueToChannel(p, q, h + 1.0 / 3);
        g = HueToChannel(p, q, h);
        b = HueToChannel(p, q, h - 1.0 / 3);
    }
    auto Byte = [](double v) { return static_cast<Win::COLORREF>(std::clamp(static_cast<int>(v * 255), 0, 255)); };
    return Byte(r) | (Byte(g) << 8) | (Byte(b) << 16);
}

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
    return ToHsl(cr).l > 0.5;
}

Win::COLORREF ShadeColor(Win::COLORREF cr, bool bDarkBackground)
{
    SHsl hsl = ToHsl(cr);
    hsl.l = std::clamp(hsl.l + (bDarkBackground ? 0.1 : -0.1), 0.0, 1.0);
    return FromHsl(hsl);
}

void CActiveScreenCNVMapDrawer::Prepare()
{
    IVisible* pVisible = m_pState->m_pViewEdit->GetTextProcessor()->GetVisible();
    m_nFirstVisible = pVisible->GetFirstVisibleLine().GetPos();
    m_nLastVisible = pVisible->GetLastVisibleLine().GetPos();
    m_bDark = !IsLightColor(m_pState->m_crBackground);
}

void CActiveScreenCNVMapDrawer::DrawBackground(Win::CDC* pDC, CViewLineIterator& line, const Win::RECT* pLineRect)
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
      m_pShading(std::make_unique<CActiveScreenCNVMapDrawer>(pCompare)), m_pDrawer(std::make_unique<CCNVDrawer>()),
      m_pFont(std::make_unique<Win::CFont>())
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

CFileMapPainter::SDrawn CFileMapPainter::Draw(Win::CDC* pDC, IViewEdit* pView, const Win::RECT& rect, int nFirst)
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
                const int nDocLine = line->m_docStart.GetPos().y;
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
        const int nBottom = std::min<int>(rect.bottom, rect.top + (m_pShading->GetLastVisible() - nFirst + 1) *
                                                                      m_nCellHeight);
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
