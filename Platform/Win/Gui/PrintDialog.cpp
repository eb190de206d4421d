#include "Win/Gui/PrintDialog.h"

#include "Win/Gui/MessageBox.h"
#include "Win/Gui/Printer.h"

namespace Win
{

namespace
{
constexpr int kWidth = 380;
constexpr int kHeight = 220;
constexpr WORD kNoPage = 0xFFFF;
} // namespace

CPrintDialog::CPrintDialog(DWORD dwFlags, CWnd* pParent) : CDialog(L"Print", kWidth, kHeight, pParent)
{
    m_pd.Flags = dwFlags;
}

std::wstring CPrintDialog::PdfEntryName()
{
    return L"PDF file";
}

bool CPrintDialog::OnInitDialog()
{
    AddStatic(L"&Name:", RECT{10, 14, 70, 34});
    CComboBox* pPrinters = AddComboBox(cmb4, RECT{75, 10, 370, 200});
    const std::wstring sDefault = CPrinterDC::GetDefaultPrinterName();
    for (const std::wstring& sName : CPrinterDC::GetPrinterNames())
        pPrinters->AddString(sName);
    const int nPdf = pPrinters->AddString(PdfEntryName());
    const int nDefault = sDefault.empty() ? CB_ERR : pPrinters->FindStringExact(-1, sDefault);
    pPrinters->SetCurSel((m_pd.Flags & PD_PRINTTOFILE) || nDefault == CB_ERR ? nPdf : nDefault);
    AddStatic(L"&File:", RECT{10, 48, 70, 68});
    AddEdit(edt3, RECT{75, 44, 370, 68}, ES_AUTOHSCROLL, m_sFile);

    AddButton(IDC_STATIC, L"Print range", RECT{10, 80, 370, 170}, BS_GROUPBOX);
    AddButton(rad1, L"&All", RECT{20, 100, 200, 120}, BS_AUTORADIOBUTTON | WS_GROUP);
    AddButton(rad2, L"&Selection", RECT{20, 122, 200, 142}, BS_AUTORADIOBUTTON);
    AddButton(rad3, L"Pa&ges", RECT{20, 144, 110, 164}, BS_AUTORADIOBUTTON);
    AddStatic(L"&from:", RECT{115, 146, 160, 164});
    AddEdit(edt1, RECT{160, 142, 220, 166}, ES_AUTOHSCROLL | WS_GROUP,
            m_pd.nFromPage == kNoPage ? std::wstring() : std::to_wstring(m_pd.nFromPage));
    AddStatic(L"&to:", RECT{230, 146, 260, 164});
    AddEdit(edt2, RECT{260, 142, 320, 166}, ES_AUTOHSCROLL,
            m_pd.nToPage == kNoPage ? std::wstring() : std::to_wstring(m_pd.nToPage));
    AddButton(IDOK, L"OK", RECT{200, 182, 280, 208}, BS_DEFPUSHBUTTON | WS_GROUP);
    AddButton(IDCANCEL, L"Cancel", RECT{290, 182, 370, 208});

    const UINT nRange = (m_pd.Flags & PD_PAGENUMS) ? rad3 : (m_pd.Flags & PD_SELECTION) ? rad2 : rad1;
    CheckRadioButton(rad1, rad3, nRange);
    GetDlgItem(rad2)->EnableWindow((m_pd.Flags & PD_NOSELECTION) == 0);
    GetDlgItem(rad3)->EnableWindow((m_pd.Flags & PD_NOPAGENUMS) == 0);
    UpdateControls();
    return true;
}

void CPrintDialog::UpdateControls()
{
    const bool bRange = IsDlgButtonChecked(rad3) == BST_CHECKED;
    GetDlgItem(edt1)->EnableWindow(bRange);
    GetDlgItem(edt2)->EnableWindow(bRange);
    GetDlgItem(edt3)->EnableWindow(IsPdfChosen());
}

bool CPrintDialog::IsPdfChosen() const
{
    // The PDF entry is the last one, after the printers.
    const CComboBox* pPrinters = GetControl<CComboBox>(cmb4);
    return pPrinters->GetCurSel() == pPrinters->GetCount() - 1;
}

bool CPrintDialog::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT nID = LOWORD(wParam);
    if (nID == rad1 || nID == rad2 || nID == rad3 || (nID == cmb4 && HIWORD(wParam) == CBN_SELCHANGE))
        UpdateControls();
    return CDialog::OnCommand(wParam, lParam);
}

void CPrintDialog::OnOK()
{
    const CComboBox* pPrinters = GetControl<CComboBox>(cmb4);
    const int nSel = pPrinters->GetCurSel();
    const bool bPdf = IsPdfChosen();
    const std::wstring sFile = GetDlgItemText(edt3);
    if (bPdf && sFile.empty())
    {
        MessageBox(this, L"Enter the name of the PDF file to print into.", GetCaption(),
                   MB_OK | MB_ICONWARNING);
        return;
    }
    DWORD dwRange = PD_ALLPAGES;
    int nFrom = kNoPage;
    int nTo = kNoPage;
    if (IsDlgButtonChecked(rad3) == BST_CHECKED)
    {
        bool bFrom = false;
        bool bTo = false;
        nFrom = GetDlgItemInt(edt1, &bFrom, false);
        nTo = GetDlgItemInt(edt2, &bTo, false);
        if (!bFrom || !bTo || nFrom < m_pd.nMinPage || nTo > m_pd.nMaxPage || nFrom > nTo)
        {
            MessageBox(this,
                       L"Enter a range of numbers from " + std::to_wstring(m_pd.nMinPage) + L" to " +
                           std::to_wstring(m_pd.nMaxPage) + L", the first no larger than the last.",
                       GetCaption(), MB_OK | MB_ICONWARNING);
            return;
        }
        dwRange = PD_PAGENUMS;
    }
    else if (IsDlgButtonChecked(rad2) == BST_CHECKED)
        dwRange = PD_SELECTION;

    m_pd.Flags =
        (m_pd.Flags & ~(PD_SELECTION | PD_PAGENUMS | PD_PRINTTOFILE)) | dwRange | (bPdf ? PD_PRINTTOFILE : 0);
    if (dwRange == PD_PAGENUMS)
    {
        m_pd.nFromPage = WORD(nFrom);
        m_pd.nToPage = WORD(nTo);
    }
    m_sDevice = bPdf || nSel == CB_ERR ? std::wstring() : pPrinters->GetLBText(nSel);
    m_sFile = bPdf ? sFile : std::wstring();
    EndDialog(IDOK);
}

std::unique_ptr<CPrinterDC> CPrintDialog::CreatePrinterDC() const
{
    auto pDC = std::make_unique<CPrinterDC>();
    const bool bMade =
        (m_pd.Flags & PD_PRINTTOFILE) ? pDC->CreatePdf(m_sFile) : pDC->CreatePrinter(m_sDevice);
    if (!bMade)
        return nullptr;
    return pDC;
}

} // namespace Win
