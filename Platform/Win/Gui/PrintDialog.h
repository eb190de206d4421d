#pragma once
// The print dialog: which printer (or a PDF file) and which part of the
// document (all, the selection, or a range of pages given by number). It has
// the Windows dialog's control identifiers, so code that finds its controls by
// identifier (to rename the page range, say) finds them here too. As every
// dialog of the layer it asks the dialog responder first (kind Dialog).

#include "Win/Gui/Dialog.h"

#include <memory>
#include <string>

namespace Win
{

class CPrinterDC;

// Flags of PRINTDLGW
constexpr DWORD PD_ALLPAGES = 0x00000000;
constexpr DWORD PD_SELECTION = 0x00000001;
constexpr DWORD PD_PAGENUMS = 0x00000002;
constexpr DWORD PD_NOSELECTION = 0x00000004;
constexpr DWORD PD_NOPAGENUMS = 0x00000008;
constexpr DWORD PD_PRINTTOFILE = 0x00000020;
constexpr DWORD PD_RETURNDC = 0x00000100;

// Control identifiers of the print dialog
constexpr UINT rad1 = 1056; // "&All"
constexpr UINT rad2 = 1057; // "&Selection"
constexpr UINT rad3 = 1058; // "Pa&ges"
constexpr UINT edt1 = 1152; // from
constexpr UINT edt2 = 1153; // to
constexpr UINT edt3 = 1154; // the PDF file, when printing into one
constexpr UINT cmb4 = 1139; // the printer

struct PRINTDLGW
{
    DWORD Flags = PD_ALLPAGES;
    // 0xFFFF: no number given.
    WORD nFromPage = 0xFFFF;
    WORD nToPage = 0xFFFF;
    WORD nMinPage = 1;
    WORD nMaxPage = 0xFFFF;
};

class CPrintDialog : public CDialog
{
public:
    explicit CPrintDialog(DWORD dwFlags = PD_ALLPAGES, CWnd* pParent = nullptr);

    // Set before DoModal; after IDOK, the choice (Flags says which range, the page numbers
    // are checked against nMinPage..nMaxPage).
    PRINTDLGW m_pd;

    bool PrintAll() const { return (m_pd.Flags & (PD_SELECTION | PD_PAGENUMS)) == 0; }
    bool PrintSelection() const { return (m_pd.Flags & PD_SELECTION) != 0; }
    bool PrintRange() const { return (m_pd.Flags & PD_PAGENUMS) != 0; }
    int GetFromPage() const { return m_pd.nFromPage; }
    int GetToPage() const { return m_pd.nToPage; }
    // The printer chosen; empty when printing into a PDF file (PD_PRINTTOFILE).
    std::wstring GetDeviceName() const { return m_sDevice; }
    std::wstring GetFileName() const { return m_sFile; }
    // The name of the list entry that prints into a PDF file instead of a printer.
    static std::wstring PdfEntryName();

    // A printer context on the choice made (null when it cannot be made).
    std::unique_ptr<CPrinterDC> CreatePrinterDC() const;

protected:
    bool OnInitDialog() override;
    // Checks the page range and the file name; a wrong one is said and the dialog stays.
    void OnOK() override;
    bool OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    void UpdateControls();
    bool IsPdfChosen() const;

    std::wstring m_sDevice;
    std::wstring m_sFile;
};

} // namespace Win
