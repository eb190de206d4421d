#include "Editor/Print/PrintJob.h"

#include "Editor/Print/PrintProgressDlg.h"
#include "Interface/Base/Check.h"
#include "Interface/Editor/IDocBuffer.h"
#include "Interface/Editor/ISelection.h"
#include "Interface/Editor/ISettings.h"
#include "Interface/Editor/ITextProcessor.h"
#include "Interface/Editor/IViewEdit.h"
#include "Lib/viewcells/ViewCells.h"
#include "Polyglot/Polyglot.h"
#include "Win/Gui/DC.h"
#include "Win/Gui/MessageBox.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

namespace QM::Editor
{

namespace
{

// The margins, in line heights, on the left and at the top of every page.
constexpr int kMarginLines = 3;

// A blank that takes a tab's place.
SDocCharData Blank()
{
    SDocCharData cell;
    cell.ch = L' ';
    return cell;
}

// Everything the document shows from begin up to end, one entry per document
// line; line ends are not characters and print nothing.
void CollectRange(const CTextIterator& begin, const CTextIterator& end, std::vector<SPrintLine>& aLines)
{
    CTextIterator it(begin);
    int nLine = -1;
    while (it < end)
    {
        const Base::CTextPoint pos = it.GetPos();
        if (pos.y != nLine)
        {
            nLine = pos.y;
            aLines.emplace_back();
            aLines.back().m_nNumber = nLine + 1;
        }
        if (pos.x < it.GetCurLineLength())
        {
            const SDocCharData& cell = *it;
            std::vector<SDocCharData>& aCells = aLines.back().m_aCells;
            if (cell.ch == L'\t')
            {
                // A tab is three advances wide on paper, whatever the tab size on screen.
                aCells.push_back(Blank());
                aCells.push_back(Blank());
                SDocCharData tab = cell;
                tab.ch = L' ';
                aCells.push_back(tab);
            }
            else
                aCells.push_back(cell);
        }
        ++it;
    }
}

// The editor font sized for the printer: the same size in points as on the screen.
Win::LOGFONTW PrinterFont(ISettings& settings, Win::CDC& printer)
{
    Win::LOGFONTW lf;
    settings.GetFont(lf);
    Win::CDC screen;
    const int nScreenDpi = std::max(1, screen.GetDeviceCaps(Win::LOGPIXELSY));
    const double dPoints = std::abs(double(lf.lfHeight)) * 72.0 / nScreenDpi;
    lf.lfHeight =
        -static_cast<Win::LONG>(std::lround(dPoints * printer.GetDeviceCaps(Win::LOGPIXELSY) / 72.0));
    // A glyph as wide as the screen's has no meaning at another resolution.
    lf.lfWidth = 0;
    return lf;
}

} // namespace

CPrintJob::CPrintJob(IViewEdit* pView, const SPrintParams& params) : m_pView(pView), m_params(params) {}

void CPrintJob::Collect()
{
    QM_CHECK_ALIVE(m_pView);
    m_aLines.clear();
    IDocBuffer* pDoc = m_pView->GetDocBuffer();
    QM_CHECK(pDoc != nullptr);
    if (m_params.bAll)
    {
        const CTextIterator end = pDoc->End();
        CollectRange(pDoc->Begin(), end, m_aLines);
        AddLastLine(end.GetPos().y);
        return;
    }
    if (m_params.bSelection)
    {
        SViewRange sel = m_pView->GetTextProcessor()->GetSelection()->GetSel();
        sel.Normalize();
        const SDocRange range = sel.GetDocRange();
        CollectRange(range.begin, range.end, m_aLines);
        return;
    }
    // A range reaching past the document prints the part of it that exists.
    const int nCount = pDoc->GetLinesCount();
    const int nFirst = std::max(m_params.nFromLine, 1) - 1;
    const int nLast = std::min(m_params.nToLine, nCount) - 1;
    if (nFirst > nLast)
        return;
    CTextIterator begin = pDoc->Begin();
    begin.SetPos(0, nFirst);
    CTextIterator end = pDoc->Begin();
    end.SetPos(end.GetLineLength(nLast), nLast);
    CollectRange(begin, end, m_aLines);
    AddLastLine(nLast);
}

void CPrintJob::AddLastLine(int nLine)
{
    // The walk stops where the range ends, so an empty last line has not started its entry.
    if (m_aLines.empty() || m_aLines.back().m_nNumber != nLine + 1)
    {
        m_aLines.emplace_back();
        m_aLines.back().m_nNumber = nLine + 1;
    }
}

int CPrintJob::NumberDigits(const std::vector<SPrintLine>& aLines)
{
    int nLargest = 0;
    for (const SPrintLine& line : aLines)
        nLargest = std::max(nLargest, line.m_nNumber);
    int nDigits = 1;
    for (int nValue = 10; nValue <= nLargest && nDigits < 10; nValue *= 10)
        ++nDigits;
    return nDigits;
}

bool CPrintJob::Fail()
{
    // Whatever was begun is dropped, so a file printed into is never left half-written (with no
    // job running this does nothing).
    if (m_params.hPrinterDC)
        m_params.hPrinterDC->AbortDoc();
    Win::MessageBox(nullptr, QM::Polyglot::CPolyglot::LoadStr(L"Printer is not accessible"), {}, Win::MB_OK);
    return false;
}

bool CPrintJob::Run(const FProgress& fnProgress)
{
    QM_CHECK_ALIVE(m_pView);
    Collect();
    ISettings* pSettings = m_pView->GetSettings();
    QM_CHECK(pSettings != nullptr);
    Win::CDC* pDC = m_params.hPrinterDC;
    if (!pDC)
        return Fail();
    Win::DOCINFOW info;
    info.lpszDocName = m_params.sDocName.c_str();
    if (pDC->StartDoc(&info) <= 0)
        return Fail();

    // The printable area of the device, in its own pixels.
    m_rcPage = Win::RECT{0, 0, pDC->GetDeviceCaps(Win::HORZRES), pDC->GetDeviceCaps(Win::VERTRES)};
    const bool bNumbers = pSettings->GetShowLineNumbers();

    Win::CFont font;
    const Win::LOGFONTW lf = PrinterFont(*pSettings, *pDC);
    font.CreateFontIndirect(&lf);
    Win::CFont* pOldFont = pDC->SelectObject(&font);
    pDC->SetBkMode(Win::TRANSPARENT);

    const Win::SIZE sizeA = pDC->GetTextExtent(L"a");
    m_nLineHeight = std::max<int>(1, sizeA.cy);
    const int nCharWidth = std::max<int>(1, sizeA.cx);
    m_rcPage.left += kMarginLines * m_nLineHeight;
    m_rcPage.top += kMarginLines * m_nLineHeight;
    // Counted below the top margin, so that the last line of a page stays on the paper.
    m_nLinesPerPage = std::max(1, (m_rcPage.bottom - m_rcPage.top) / m_nLineHeight);

    bool bCancelled = false;
    const bool bPrinted = PrintPages(NumberDigits(m_aLines), bNumbers, nCharWidth, fnProgress, &bCancelled);
    pDC->SelectObject(pOldFont);
    if (bCancelled)
    {
        // What was printed so far is dropped: no part of the document reaches the paper or file.
        pDC->AbortDoc();
        return false;
    }
    if (!bPrinted)
        return Fail();
    if (pDC->EndDoc() <= 0)
        return Fail();
    return true;
}

int CPrintJob::CountPages(int nPerRow) const
{
    long long nRows = 0;
    for (const SPrintLine& line : m_aLines)
        nRows += std::max<long long>(1, (static_cast<long long>(line.m_aCells.size()) + nPerRow - 1) / nPerRow);
    return static_cast<int>((nRows + m_nLinesPerPage - 1) / m_nLinesPerPage);
}

bool CPrintJob::PrintPages(int nDigits, bool bNumbers, int nCharWidth, const FProgress& fnProgress,
                           bool* pbCancelled)
{
    Win::CDC& dc = *m_params.hPrinterDC;
    const int nTextLeft = m_rcPage.left + (bNumbers ? (nDigits + 1) * m_nLineHeight : 0);
    const Win::COLORREF crDefault = m_pView->GetSettings()->GetDefaultTextColor();
    // A character that would cross the right edge starts the next row, aligned with the text
    // column; a row always takes at least one character.
    const int nPerRow = std::max(1, (m_rcPage.right - nTextLeft) / nCharWidth);
    const int nPages = CountPages(nPerRow);

    std::size_t nLine = 0;
    // The first cell of the current line not printed yet: a line that reaches the bottom of a
    // page goes on at the top of the next one.
    std::size_t nCell = 0;
    for (int nPage = 1; nLine < m_aLines.size(); ++nPage)
    {
        if (fnProgress && !fnProgress(nPage, nPages))
        {
            *pbCancelled = true;
            return false;
        }
        if (dc.StartPage() <= 0)
            return false;
        int y = m_rcPage.top;
        int nRows = 0;
        while (nLine < m_aLines.size() && nRows < m_nLinesPerPage)
        {
            const SPrintLine& line = m_aLines[nLine];
            if (bNumbers && nCell == 0)
            {
                const std::wstring sNumber = std::to_wstring(line.m_nNumber);
                Win::RECT rc{m_rcPage.left, y, m_rcPage.left + nDigits * m_nLineHeight, y + m_nLineHeight};
                dc.SetTextColor(0x000000);
                dc.DrawText(sNumber, &rc,
                            Win::DT_RIGHT | Win::DT_TOP | Win::DT_SINGLELINE | Win::DT_NOCLIP |
                                Win::DT_NOPREFIX);
            }
            int x = nTextLeft;
            int nInRow = 0;
            while (nCell < line.m_aCells.size())
            {
                if (nInRow == nPerRow)
                {
                    x = nTextLeft;
                    y += m_nLineHeight;
                    nInRow = 0;
                    if (++nRows >= m_nLinesPerPage)
                        break;
                }
                const SDocCharData& cell = line.m_aCells[nCell];
                dc.SetTextColor(cell.crText == kDefaultTextColor ? crDefault : cell.crText);
                Win::RECT rc{x, y, x + nCharWidth, y + m_nLineHeight};
                const wchar_t ch = cell.ch;
                dc.DrawText(std::wstring_view(&ch, 1), &rc,
                            Win::DT_LEFT | Win::DT_TOP | Win::DT_SINGLELINE | Win::DT_NOPREFIX);
                x += nCharWidth;
                ++nCell;
                ++nInRow;
            }
            if (nCell < line.m_aCells.size())
                break; // the page is full in the middle of the line
            y += m_nLineHeight;
            ++nRows;
            ++nLine;
            nCell = 0;
        }
        if (dc.EndPage() <= 0)
            return false;
    }
    return true;
}

void PrintViewEdit(IViewEdit* pView, Win::CDC* pPrinterDC, int nFirstLine, int nLastLine, int nSelectionOnly,
                   int nWholeDocument, const std::wstring& sDocName)
{
    const SPrintParams params{pPrinterDC, nFirstLine, nLastLine, nSelectionOnly, nWholeDocument, sDocName};
    CPrintJob job(pView, params);
    CPrintProgressDlg progress(sDocName);
    const bool bShown = progress.ShowModeless(true);
    job.Run([&](int nPage, int nPages) { return !bShown || progress.Step(nPage, nPages); });
}

} // namespace QM::Editor
