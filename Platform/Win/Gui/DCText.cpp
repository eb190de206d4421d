// The text calls of the device context: drawing text, formatting it in a rectangle and measuring it.
#include "Win/Gui/DC.h"

#include "Win/Gui/DCPrivate.h"
#include "Win/Gui/Mnemonic.h"

namespace Win
{

bool CDC::SPrivate::TextRun(int x, int y, std::wstring_view sText, const int* pDx, const QRect* pOpaque,
                            const QRect* pClip)
{
    LOGFONTW lf;
    const int nEscapement = st.font.GetLogFont(&lf) ? int(lf.lfEscapement % 3600) : 0;
    // Plain runs come laid out from the cache; only spaced or rotated text is laid out here.
    // Underlined, overlined or struck-out text is not taken from the cache either: Qt misplaces a
    // laid-out run's lines once the painter is moved (a window inside its top-level window, a
    // moved viewport origin), and they strayed over other text.
    const QFont& qFont = st.font.GetQFont();
    const bool bDecorated = qFont.underline() || qFont.overline() || qFont.strikeOut();
    const CShapedRuns::SRun* pShaped = nullptr;
    std::unique_ptr<STextTool> pTool;
    int nWidth = 0;
    int nAscent = 0;
    int nHeight = 0;
    if (!pDx && !nEscapement && !bDecorated && !sText.empty())
    {
        RequireApplication();
        pShaped = &ShapedRuns().Get(qFont, Device(), sText);
        nWidth = pShaped->nWidth;
        nAscent = pShaped->nAscent;
        nHeight = pShaped->nHeight;
    }
    else
    {
        pTool = std::make_unique<STextTool>(Text());
        if (pDx)
            for (std::size_t i = 0; i < sText.size(); ++i)
                nWidth += pDx[i];
        else
            nWidth = pTool->Width(sText);
        nAscent = pTool->nAscent;
        nHeight = pTool->nHeight;
    }

    const UINT nAlign = st.nAlign;
    const bool bUpdateCP = (nAlign & TA_UPDATECP) != 0;
    if (bUpdateCP)
    {
        x = st.ptCur.x;
        y = st.ptCur.y;
    }
    int nLeft = x;
    if ((nAlign & TA_CENTER) == TA_CENTER)
        nLeft = x - nWidth / 2;
    else if (nAlign & TA_RIGHT)
        nLeft = x - nWidth;
    int nTop = y;
    if ((nAlign & TA_BASELINE) == TA_BASELINE)
        nTop = y - nAscent;
    else if (nAlign & TA_BOTTOM)
        nTop = y - nHeight;
    // The current position moves past the text, except for centred text.
    if (bUpdateCP && (nAlign & TA_CENTER) != TA_CENTER)
        st.ptCur.x = (nAlign & TA_RIGHT) ? x - nWidth : x + nWidth;

    const QRect rcCell(nLeft, nTop, nWidth, nHeight);
    QRect rcTouched = rcCell;
    if (nEscapement)
    {
        QTransform rotation;
        rotation.translate(x, y);
        rotation.rotate(-nEscapement / 10.0);
        rotation.translate(-x, -y);
        rcTouched = rotation.mapRect(rcCell).adjusted(-1, -1, 1, 1);
    }
    if (pOpaque)
        rcTouched |= *pOpaque;
    if (pClip)
        rcTouched &= *pClip;
    Touch(rcTouched);
    if (!pPainter)
        return bInvalidate;

    QPainter* p = pPainter;
    // Only a clip or a rotation must be undone afterwards: every drawing call sets the font,
    // pen and composition it draws with.
    const bool bRestore = pClip || nEscapement;
    if (bRestore)
        p->save();
    p->setCompositionMode(QPainter::CompositionMode_SourceOver);
    if (pClip)
        p->setClipRect(*pClip, Qt::IntersectClip);
    if (pOpaque)
        p->fillRect(*pOpaque, ToQColor(st.crBk));
    if (nEscapement)
    {
        p->translate(x, y);
        p->rotate(-nEscapement / 10.0);
        p->translate(-x, -y);
    }
    if (st.nBkMode == OPAQUE && nWidth > 0)
        p->fillRect(rcCell, ToQColor(st.crBk));
    p->setFont(st.font.GetQFont());
    p->setPen(ToQColor(st.crText));
    const int nBaseline = nTop + nAscent;
    if (pDx)
    {
        int nX = nLeft;
        for (std::size_t i = 0; i < sText.size(); ++i)
        {
            p->drawText(QPoint(nX, nBaseline), DrawString(sText.substr(i, 1)));
            nX += pDx[i];
        }
    }
    else if (pShaped)
        pShaped->Draw(p, QPoint(nLeft, nTop));
    else if (!sText.empty())
        p->drawText(QPoint(nLeft, nBaseline), DrawString(sText));
    if (bRestore)
        p->restore();
    return true;
}

bool CDC::TextOut(int x, int y, std::wstring_view sText)
{
    return m_p->TextRun(x, y, sText, nullptr, nullptr, nullptr);
}

bool CDC::TextOut(int x, int y, const wchar_t* pszText, int nCount)
{
    if (!pszText || nCount < 0)
        return false;
    return TextOut(x, y, std::wstring_view(pszText, std::size_t(nCount)));
}

bool CDC::ExtTextOut(int x, int y, UINT nOptions, const RECT* pRect, std::wstring_view sText, const int* pDx)
{
    QRect rc;
    if (pRect)
        rc = NormalRect(pRect->left, pRect->top, pRect->right, pRect->bottom);
    const QRect* pOpaque = (pRect && (nOptions & ETO_OPAQUE)) ? &rc : nullptr;
    const QRect* pClip = (pRect && (nOptions & ETO_CLIPPED)) ? &rc : nullptr;
    return m_p->TextRun(x, y, sText, pDx, pOpaque, pClip);
}

bool CDC::ExtTextOut(int x, int y, UINT nOptions, const RECT* pRect, const wchar_t* pszText, UINT nCount,
                     const int* pDx)
{
    if (!pszText && nCount)
        return false;
    return ExtTextOut(x, y, nOptions, pRect, std::wstring_view(pszText ? pszText : L"", nCount), pDx);
}

namespace
{

// One line of DrawText: its text and where it starts in the prefix-free text (for the mnemonic).
struct SLine
{
    std::wstring sText;
    int nStart = 0;
    // Its width once measured; -1 before.
    int nWidth = -1;
};

// A line without tabs is laid out once for its width and its drawing, and kept for the next
// paint (a grid draws the same values page after page, each once measured, once shortened to
// its cell and once drawn).
const CShapedRuns::SRun* ShapedLine(const STextTool& tool, std::wstring_view s, int nTab)
{
    if (s.empty() || (nTab > 0 && s.find(L'\t') != std::wstring_view::npos))
        return nullptr;
    return &ShapedRuns().Get(tool.font, tool.pDevice, s);
}

// Width of a line with tabs expanded to stops every nTab pixels (no expansion when 0).
int LineWidth(const STextTool& tool, std::wstring_view s, int nTab)
{
    if (nTab <= 0 || s.find(L'\t') == std::wstring_view::npos)
        return tool.Width(s);
    int x = 0;
    std::size_t nFrom = 0;
    while (true)
    {
        const std::size_t nTabAt = s.find(L'\t', nFrom);
        x += tool.Width(
            s.substr(nFrom, nTabAt == std::wstring_view::npos ? std::wstring_view::npos : nTabAt - nFrom));
        if (nTabAt == std::wstring_view::npos)
            return x;
        x = (x / nTab + 1) * nTab;
        nFrom = nTabAt + 1;
    }
}

int MeasureLine(const STextTool& tool, SLine& line, int nTab)
{
    if (line.nWidth < 0)
    {
        const CShapedRuns::SRun* pRun = ShapedLine(tool, line.sText, nTab);
        line.nWidth = pRun ? pRun->nWidth : LineWidth(tool, line.sText, nTab);
    }
    return line.nWidth;
}

// The longest prefix of s (as a count) that keeps fits(prefix) true; fits must be monotonic.
template <class Fits> std::size_t LongestFitting(std::wstring_view s, Fits fits)
{
    std::size_t lo = 0, hi = s.size();
    while (lo < hi)
    {
        const std::size_t mid = (lo + hi + 1) / 2;
        if (fits(mid))
            lo = mid;
        else
            hi = mid - 1;
    }
    return lo;
}

// The lines of DrawText: paragraphs at line ends (unless DT_SINGLELINE), each broken at spaces
// into lines that fit nRectWidth with DT_WORDBREAK (a word wider than that stands alone).
std::vector<SLine> BreakIntoLines(const STextTool& tool, const std::wstring& sPlain, UINT nFormat, int nTab,
                                  int nRectWidth)
{
    const bool bSingle = (nFormat & DT_SINGLELINE) != 0;
    std::vector<SLine> aLines;
    auto addParagraph = [&](int nStart, int nEnd)
    {
        const std::wstring_view para =
            std::wstring_view(sPlain).substr(std::size_t(nStart), std::size_t(nEnd - nStart));
        if (!(nFormat & DT_WORDBREAK) || bSingle || LineWidth(tool, para, nTab) <= nRectWidth)
        {
            aLines.push_back(SLine{std::wstring(para), nStart});
            return;
        }
        std::size_t nPos = 0;
        while (nPos < para.size())
        {
            // Greedy: words while they fit; a word wider than the rectangle goes on a line alone.
            std::size_t nLineEnd = nPos;
            std::size_t nScan = nPos;
            while (nScan < para.size())
            {
                std::size_t nWordEnd = nScan;
                while (nWordEnd < para.size() && para[nWordEnd] == L' ')
                    ++nWordEnd;
                while (nWordEnd < para.size() && para[nWordEnd] != L' ')
                    ++nWordEnd;
                if (nLineEnd > nPos && LineWidth(tool, para.substr(nPos, nWordEnd - nPos), nTab) > nRectWidth)
                    break;
                nLineEnd = nScan = nWordEnd;
            }
            std::size_t nTrim = nLineEnd;
            while (nTrim > nPos && para[nTrim - 1] == L' ')
                --nTrim;
            aLines.push_back(SLine{std::wstring(para.substr(nPos, nTrim - nPos)), nStart + int(nPos)});
            nPos = nLineEnd;
            while (nPos < para.size() && para[nPos] == L' ')
                ++nPos;
        }
        if (para.empty())
            aLines.push_back(SLine{{}, nStart});
    };
    if (bSingle)
        addParagraph(0, int(sPlain.size()));
    else
    {
        int nStart = 0;
        for (int i = 0; i <= int(sPlain.size()); ++i)
        {
            if (i == int(sPlain.size()) || sPlain[std::size_t(i)] == L'\n' || sPlain[std::size_t(i)] == L'\r')
            {
                addParagraph(nStart, i);
                if (i + 1 < int(sPlain.size()) && sPlain[std::size_t(i)] == L'\r' &&
                    sPlain[std::size_t(i + 1)] == L'\n')
                    ++i;
                nStart = i + 1;
            }
        }
    }

    return aLines;
}

// Lines wider than nRectWidth end in "..." (DT_PATH_ELLIPSIS keeps the last part of a path
// whole and shortens what comes before it). A mnemonic that falls in a cut part is dropped.
void ShortenWithEllipses(const STextTool& tool, std::vector<SLine>& aLines, UINT nFormat, int nTab,
                         int nRectWidth, int& nMnemonic)
{
    const std::wstring sDots = L"...";
    for (SLine& line : aLines)
    {
        if (MeasureLine(tool, line, nTab) <= nRectWidth)
            continue;
        line.nWidth = -1;
        const std::wstring_view s = line.sText;
        const std::size_t nSlash = s.find_last_of(L"/\\");
        if ((nFormat & DT_PATH_ELLIPSIS) && nSlash != std::wstring_view::npos && nSlash > 0)
        {
            // Keep the last part of a path whole and shorten what comes before it.
            const std::wstring_view tail = s.substr(nSlash);
            const std::wstring_view head = s.substr(0, nSlash);
            auto fits = [&](std::size_t n) {
                return LineWidth(tool, std::wstring(head.substr(0, n)) + sDots + std::wstring(tail), nTab) <=
                       nRectWidth;
            };
            if (fits(0))
            {
                const std::size_t n = LongestFitting(head, fits);
                line.sText = std::wstring(head.substr(0, n)) + sDots + std::wstring(tail);
                if (nMnemonic >= line.nStart + int(n))
                    nMnemonic = -1;
                continue;
            }
        }
        std::size_t n = 0;
        if (nTab > 0 && s.find(L'\t') != std::wstring_view::npos)
            n = LongestFitting(
                s, [&](std::size_t k)
                { return LineWidth(tool, std::wstring(s.substr(0, k)) + sDots, nTab) <= nRectWidth; });
        else
        {
            // One layout of the line gives every prefix's width (laying out each prefix tried
            // apart cost a grid page of long values most of its paint); the cut is then checked
            // whole, since a prefix next to the dots may kern.
            const std::vector<int> aAdvances = tool.Advances(s);
            const int nDots = tool.Width(sDots);
            n = LongestFitting(s, [&](std::size_t k)
                               { return (k ? aAdvances[k - 1] : 0) + nDots <= nRectWidth; });
            // Laid out through the kept runs: the cut is what is drawn next.
            while (n > 0 && ShapedLine(tool, std::wstring(s.substr(0, n)) + sDots, nTab)->nWidth > nRectWidth)
                --n;
        }
        if (nMnemonic >= line.nStart + int(n) && nMnemonic < line.nStart + int(s.size()))
            nMnemonic = -1;
        line.sText = std::wstring(s.substr(0, n)) + sDots;
    }
}

// Draws one line at its baseline piece by piece between tabs, each piece at its stop.
void DrawExpanded(QPainter* p, const STextTool& tool, std::wstring_view s, int nX, int nBaseline, int nTab)
{
    int x = 0;
    std::size_t nFrom = 0;
    while (true)
    {
        const std::size_t nTabAt = nTab > 0 ? s.find(L'\t', nFrom) : std::wstring_view::npos;
        const std::wstring_view piece =
            s.substr(nFrom, nTabAt == std::wstring_view::npos ? std::wstring_view::npos : nTabAt - nFrom);
        if (!piece.empty())
            p->drawText(QPoint(nX + x, nBaseline), DrawString(piece));
        // The last piece's width moves nothing.
        if (nTabAt == std::wstring_view::npos)
            break;
        x += tool.Width(piece);
        x = (x / nTab + 1) * nTab;
        nFrom = nTabAt + 1;
    }
}

} // namespace

int CDC::DrawText(std::wstring_view sText, RECT* pRect, UINT nFormat)
{
    if (!pRect)
        return 0;
    const STextTool tool = m_p->Text();
    // With DT_TABSTOP the second byte is the tab width in characters, not flags.
    int nTabChars = 8;
    if (nFormat & DT_TABSTOP)
    {
        nTabChars = int((nFormat >> 8) & 0xFF);
        nFormat &= ~0xFF00u;
    }
    const bool bSingle = (nFormat & DT_SINGLELINE) != 0;

    // Mnemonic marks: "&x" underlines x, "&&" is '&'.
    int nMnemonic = -1;
    std::wstring sPlain = (nFormat & DT_NOPREFIX) ? std::wstring(sText) : StripMnemonics(sText, &nMnemonic);

    int nTab = 0;
    if (nFormat & DT_EXPANDTABS)
    {
        TEXTMETRICW tm;
        GetTextMetrics(&tm);
        nTab = std::max(1, (nTabChars > 0 ? nTabChars : 8) * std::max(1, int(tm.tmAveCharWidth)));
    }
    const int nRectWidth = pRect->right - pRect->left;

    std::vector<SLine> aLines = BreakIntoLines(tool, sPlain, nFormat, nTab, nRectWidth);
    if (nFormat & (DT_END_ELLIPSIS | DT_WORD_ELLIPSIS | DT_PATH_ELLIPSIS))
        ShortenWithEllipses(tool, aLines, nFormat, nTab, nRectWidth, nMnemonic);

    TEXTMETRICW tm;
    GetTextMetrics(&tm);
    const int nLineHeight = tool.nHeight + ((nFormat & DT_EXTERNALLEADING) ? int(tm.tmExternalLeading) : 0);
    const int nTotal = nLineHeight * int(aLines.size());
    int nMaxWidth = 0;
    std::vector<int> aWidths;
    for (SLine& line : aLines)
    {
        aWidths.push_back(MeasureLine(tool, line, nTab));
        nMaxWidth = std::max(nMaxWidth, aWidths.back());
    }

    if (nFormat & DT_CALCRECT)
    {
        pRect->right = pRect->left + nMaxWidth;
        pRect->bottom = pRect->top + nTotal;
        return nTotal;
    }

    int nY = pRect->top;
    if (bSingle && (nFormat & DT_VCENTER))
        nY = pRect->top + (pRect->bottom - pRect->top - nLineHeight) / 2;
    else if (bSingle && (nFormat & DT_BOTTOM))
        nY = pRect->bottom - nLineHeight;
    const int nResult = (bSingle && (nFormat & (DT_VCENTER | DT_BOTTOM))) ? nY - pRect->top + nTotal : nTotal;

    const QRect rcClip = NormalRect(pRect->left, pRect->top, pRect->right, pRect->bottom);
    const bool bClip = !(nFormat & DT_NOCLIP);
    const bool bPrefixOnly = (nFormat & DT_PREFIXONLY) != 0;
    const bool bShowMnemonic = !(nFormat & DT_HIDEPREFIX) && nMnemonic >= 0;

    // What the text covers, for a window that repaints instead.
    QRect rcText;
    for (std::size_t i = 0; i < aLines.size(); ++i)
    {
        int nX = pRect->left;
        if (nFormat & DT_CENTER)
            nX = pRect->left + (nRectWidth - aWidths[i]) / 2;
        else if (nFormat & DT_RIGHT)
            nX = pRect->right - aWidths[i];
        rcText |= QRect(nX, nY + int(i) * nLineHeight, aWidths[i], nLineHeight);
    }
    if (bClip)
        rcText &= rcClip;
    m_p->Touch(rcText);
    if (!m_p->pPainter)
        return m_p->bInvalidate ? nResult : 0;

    QPainter* p = m_p->pPainter;
    p->save();
    if (bClip)
        p->setClipRect(rcClip, Qt::IntersectClip);
    p->setCompositionMode(QPainter::CompositionMode_SourceOver);
    p->setFont(tool.font);
    const QColor crText = ToQColor(m_p->st.crText);
    const QColor crBk = ToQColor(m_p->st.crBk);
    for (std::size_t i = 0; i < aLines.size(); ++i, nY += nLineHeight)
    {
        const SLine& line = aLines[i];
        int nX = pRect->left;
        if (nFormat & DT_CENTER)
            nX = pRect->left + (nRectWidth - aWidths[i]) / 2;
        else if (nFormat & DT_RIGHT)
            nX = pRect->right - aWidths[i];
        const int nBaseline = nY + tool.nAscent;
        if (!bPrefixOnly)
        {
            if (m_p->st.nBkMode == OPAQUE && aWidths[i] > 0)
                p->fillRect(QRect(nX, nY, aWidths[i], tool.nHeight), crBk);
            p->setPen(crText);
            if (const CShapedRuns::SRun* pRun = ShapedLine(tool, line.sText, nTab))
                pRun->Draw(p, QPoint(nX, nY));
            else
                DrawExpanded(p, tool, line.sText, nX, nBaseline, nTab);
        }
        if (bShowMnemonic && nMnemonic >= line.nStart && nMnemonic < line.nStart + int(line.sText.size()))
        {
            const std::size_t nAt = std::size_t(nMnemonic - line.nStart);
            const int x0 = LineWidth(tool, std::wstring_view(line.sText).substr(0, nAt), nTab);
            const int x1 = LineWidth(tool, std::wstring_view(line.sText).substr(0, nAt + 1), nTab);
            const int nUnder = nBaseline + std::max(1, tool.fm.underlinePos());
            p->fillRect(QRect(nX + x0, nUnder, std::max(1, x1 - x0), std::max(1, tool.fm.lineWidth())),
                        crText);
        }
    }
    p->restore();
    return nResult;
}

int CDC::DrawText(const wchar_t* pszText, int nCount, RECT* pRect, UINT nFormat)
{
    if (!pszText)
        return 0;
    // -1: a terminated string, as GDI.
    const std::size_t n = nCount < 0 ? std::wstring_view(pszText).size() : std::size_t(nCount);
    return DrawText(std::wstring_view(pszText, n), pRect, nFormat);
}

SIZE CDC::GetTextExtent(std::wstring_view sText) const
{
    const STextTool tool = m_p->Text();
    return SIZE{tool.Width(sText), tool.nHeight};
}

SIZE CDC::GetTextExtent(const wchar_t* pszText, int nCount) const
{
    if (!pszText || nCount <= 0)
        return GetTextExtent(std::wstring_view());
    return GetTextExtent(std::wstring_view(pszText, std::size_t(nCount)));
}

bool CDC::GetTextExtentExPoint(std::wstring_view sText, int nMaxExtent, int* pnFit, int* pDx,
                               SIZE* pSize) const
{
    const STextTool tool = m_p->Text();
    const std::vector<int> aAdvances = tool.Advances(sText);
    if (pDx)
        std::copy(aAdvances.begin(), aAdvances.end(), pDx);
    if (pnFit)
    {
        int nFit = 0;
        while (nFit < int(aAdvances.size()) && aAdvances[std::size_t(nFit)] <= nMaxExtent)
            ++nFit;
        *pnFit = nFit;
    }
    if (pSize)
        *pSize = SIZE{aAdvances.empty() ? 0 : aAdvances.back(), tool.nHeight};
    return true;
}

bool CDC::GetTextMetrics(TEXTMETRICW* pMetrics) const
{
    if (!pMetrics)
        return false;
    const STextTool tool = m_p->Text();
    const QFont& font = tool.font;
    const QFontInfo info(font);
    LOGFONTW lf;
    if (!m_p->st.font.GetLogFont(&lf))
        lf = LOGFONTW{};
    const bool bFixed = info.fixedPitch();
    const int nEm = font.pixelSize() > 0 ? font.pixelSize() : info.pixelSize();
    TEXTMETRICW tm;
    tm.tmHeight = tool.nHeight;
    tm.tmAscent = tool.nAscent;
    tm.tmDescent = tool.nDescent;
    tm.tmInternalLeading = std::max(0, tool.nHeight - nEm);
    tm.tmExternalLeading = std::max(0, tool.fm.leading());
    tm.tmAveCharWidth = bFixed ? tool.fm.horizontalAdvance(QLatin1Char('x')) : tool.fm.averageCharWidth();
    tm.tmMaxCharWidth = tool.fm.maxWidth();
    tm.tmWeight = LONG(font.weight());
    tm.tmItalic = font.italic() ? 1 : 0;
    tm.tmUnderlined = font.underline() ? 1 : 0;
    tm.tmStruckOut = font.strikeOut() ? 1 : 0;
    BYTE nFamily = BYTE(lf.lfPitchAndFamily & 0xF0);
    if (nFamily == FF_DONTCARE)
        nFamily = bFixed ? FF_MODERN : FF_SWISS;
    tm.tmPitchAndFamily = BYTE((bFixed ? 0 : TMPF_FIXED_PITCH) | TMPF_VECTOR | TMPF_TRUETYPE | nFamily);
    tm.tmCharSet = lf.lfCharSet == DEFAULT_CHARSET ? ANSI_CHARSET : lf.lfCharSet;
    tm.tmFirstChar = 0x20;
    tm.tmLastChar = 0xFFFC;
    tm.tmDefaultChar = 0x1F;
    tm.tmBreakChar = 0x20;
    tm.tmDigitizedAspectX = GetDeviceCaps(LOGPIXELSX);
    tm.tmDigitizedAspectY = GetDeviceCaps(LOGPIXELSY);
    *pMetrics = tm;
    return true;
}

bool CDC::GetCharWidth(UINT nFirst, UINT nLast, int* pBuffer) const
{
    if (!pBuffer || nLast < nFirst || nLast > 0x10FFFF)
        return false;
    const STextTool tool = m_p->Text();
    for (UINT c = nFirst; c <= nLast; ++c)
    {
        const wchar_t wc = wchar_t(c);
        pBuffer[c - nFirst] = tool.Width(std::wstring_view(&wc, 1));
    }
    return true;
}

std::wstring CDC::GetTextFace() const
{
    return FromQString(QFontInfo(m_p->st.font.GetQFont()).family());
}

} // namespace Win
