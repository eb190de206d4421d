#pragma once
// Printing: a device context on printer pages, driven as GDI code drives a
// printer DC (StartDoc, StartPage ... EndPage, EndDoc). It prints on a
// printer of the system or into a PDF file.
//
// Coordinates are device pixels of the printer (GetDeviceCaps(LOGPIXELSX) per inch) with the
// origin at the top left of the printable area, as on Windows; fonts are sized in those
// pixels, so GDI code's -MulDiv(points, LOGPIXELSY, 72) gives the right size.
//
// A PDF is written to a temporary file beside the target and renamed over it by EndDoc, so a
// failed or aborted job leaves no half-written file and an older file whole.

#include "Win/Gui/DC.h"

#include <memory>
#include <string>
#include <vector>

class QPrinter;

namespace Win
{

constexpr short DMORIENT_PORTRAIT = 1;
constexpr short DMORIENT_LANDSCAPE = 2;

constexpr short DMPAPER_LETTER = 1;
constexpr short DMPAPER_LEGAL = 5;
constexpr short DMPAPER_A3 = 8;
constexpr short DMPAPER_A4 = 9;
constexpr short DMPAPER_A5 = 11;
constexpr short DMPAPER_B5 = 13;

class CPrinterDC : public CDC
{
public:
    CPrinterDC();
    ~CPrinterDC() override; // an unfinished job is aborted

    // The printers of the system and the default one (empty when there is none).
    static std::vector<std::wstring> GetPrinterNames();
    static std::wstring GetDefaultPrinterName();

    // Chooses the printer (empty: the default one); false when it does not exist.
    bool CreatePrinter(const std::wstring& sPrinterName = {});
    // Prints into a PDF file instead.
    bool CreatePdf(const std::wstring& sPath);
    bool IsCreated() const;

    // Page set-up; only before StartDoc. Each returns false when the value is not accepted.
    bool SetResolution(int nDpi);
    bool SetOrientation(short nOrientation); // DMORIENT_*
    bool SetPaper(short nPaper);             // DMPAPER_*
    bool SetPaperSizeMM(double dWidth, double dHeight);
    bool SetMarginsMM(double dLeft, double dTop, double dRight, double dBottom);
    bool SetCopies(int nCopies);
    // Paper size and printable area in millimetres (in the current orientation).
    void GetPaperSizeMM(double* pWidth, double* pHeight) const;
    RECT GetPrintableAreaPixels() const; // relative to the paper's top left
    int GetResolution() const;

    // GDI's job calls: > 0 on success, <= 0 (SP_ERROR) on failure or when called out of order.
    // lpszOutput of the DOCINFOW, when set, names a PDF file to print this job into (later jobs
    // go where they went before).
    using CDC::StartDoc;
    int StartDoc(const DOCINFOW* pDocInfo) override;
    int StartPage() override;
    int EndPage() override;
    int EndDoc() override;
    int AbortDoc() override;
    int GetPageCount() const; // pages ended so far in this job

    // Why the last call failed (empty when it did not).
    std::wstring GetLastError() const;

    // Layer code: the toolkit's printer (null before CreatePrinter/CreatePdf).
    QPrinter* GetQPrinter() const;

private:
    void RefreshPhysical();
    void RestoreSetUp();

    struct SPrivate;
    std::unique_ptr<SPrivate> m_pp;
};

} // namespace Win
