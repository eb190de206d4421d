#pragma once
// Printing an edit view: the document, the selection or a range of lines as
// plain monospaced text in the editor font, each character in its own text
// colour, optionally with line numbers, long lines wrapped at the right edge.
// The edit view's Print makes one job, runs it once and drops it.

#include "Lib/buffer/DocText.h"
#include "Win/Types.h"

#include <functional>
#include <string>
#include <vector>

namespace Win
{
class CDC;
}

namespace QM::Editor
{

class IViewEdit;

// What to print and where.
struct SPrintParams
{
    // The printer context, made (and kept) by the caller.
    Win::CDC* hPrinterDC = nullptr;
    // 1-based first and last document line of a line range.
    int nFromLine = -1;
    int nToLine = -1;
    // Print the selection.
    int bSelection = 0;
    // Print the whole document; wins over the other two.
    int bAll = 0;
    // The job's name for the print queue.
    std::wstring sDocName;
};

// One document line as it will be printed.
struct SPrintLine
{
    // The characters with their document attributes; a tab is already three
    // blanks here.
    std::vector<SDocCharData> m_aCells;
    // 1-based document line number.
    int m_nNumber = 0;
};

class CPrintJob
{
public:
    // Told before each page is printed (1-based) and how many the job prints; false cancels
    // the job. It may let the program's windows paint meanwhile.
    using FProgress = std::function<bool(int nPage, int nPages)>;

    CPrintJob(IViewEdit* pView, const SPrintParams& params);
    CPrintJob(const CPrintJob&) = delete;
    CPrintJob& operator=(const CPrintJob&) = delete;

    // Collects and prints. Every failure is shown to the user once ("Printer
    // is not accessible") and abandons the job, whose pages the printer
    // context then discards; returns whether the job was printed. A job
    // cancelled through fnProgress is abandoned the same way, silently.
    bool Run(const FProgress& fnProgress = {});

    // Fills m_aLines from the document range the parameters choose.
    void Collect();
    const std::vector<SPrintLine>& GetLines() const { return m_aLines; }

    // Digits of the line-number column: those of the largest number printed,
    // so that no number reaches into the margin (at least 1).
    static int NumberDigits(const std::vector<SPrintLine>& aLines);

private:
    void AddLastLine(int nLine);
    bool Fail();
    // Printed rows of text; a line takes one row for every nPerRow characters, at least one.
    int CountPages(int nPerRow) const;
    // False when a page could not be printed, or the job was cancelled (*pbCancelled).
    bool PrintPages(int nDigits, bool bNumbers, int nCharWidth, const FProgress& fnProgress, bool* pbCancelled);

    IViewEdit* m_pView;
    SPrintParams m_params;
    std::vector<SPrintLine> m_aLines;
    // The printable area in device units, margins taken off.
    Win::RECT m_rcPage{};
    // Height of the letter "a" in the printer font.
    int m_nLineHeight = 0;
    int m_nLinesPerPage = 0;
};

// What the edit view's Print does: packs the request into SPrintParams and
// runs one print job on it, showing which page it prints in a window whose
// Cancel button abandons the job; the program's windows go on painting
// meanwhile, but take no other input.
void PrintViewEdit(IViewEdit* pView, Win::CDC* pPrinterDC, int nFirstLine, int nLastLine, int nSelectionOnly,
                   int nWholeDocument, const std::wstring& sDocName);

} // namespace QM::Editor
