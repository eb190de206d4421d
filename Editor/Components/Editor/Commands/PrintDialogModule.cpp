// The print dialog of "&Print" (see PrintChoice.h): the system print dialog, whose page range
// is a range of lines here.

#include "Editor/Components/Editor/Commands/PrintChoice.h"
#include "Win/Gui/PrintDialog.h"
#include "Win/Gui/Printer.h"

#include <algorithm>

namespace
{

// The system print dialog with its page range offered as "&Lines".
class CQMPrintDialog : public Win::CPrintDialog
{
public:
    using Win::CPrintDialog::CPrintDialog;

protected:
    bool OnInitDialog() override
    {
        const bool bResult = Win::CPrintDialog::OnInitDialog();
        if (Win::CWnd* pRange = GetDlgItem(Win::rad3))
            static_cast<Win::CButton*>(pRange)->SetWindowText(L"&Lines");
        return bResult;
    }
};

} // namespace

extern "C" bool QmEditorAskPrinter(QM::Editor::SPrintChoice* pChoice)
{
    // The dialog's numbers are 16-bit, 0xFFFF meaning none.
    const Win::WORD nLines = Win::WORD(std::clamp(pChoice->nLines, 1, 0xFFFE));
    CQMPrintDialog dlg(Win::PD_PAGENUMS | Win::PD_RETURNDC);
    dlg.m_pd.nMinPage = 1;
    dlg.m_pd.nMaxPage = nLines;
    dlg.m_pd.nFromPage = 1;
    dlg.m_pd.nToPage = nLines;
    if (dlg.DoModal() != Win::IDOK)
        return false;
    pChoice->pPrinter = dlg.CreatePrinterDC();
    if (!pChoice->pPrinter)
        return false;
    pChoice->bAll = dlg.PrintAll();
    pChoice->bSelection = dlg.PrintSelection();
    pChoice->bRange = dlg.PrintRange();
    pChoice->nFrom = dlg.GetFromPage();
    pChoice->nTo = dlg.GetToPage();
    return true;
}
