#include "Editor/Components/Editor/Commands/PrintCmd.h"

#include "Interface/Editor/IDocBuffer.h"
#include "Interface/Editor/IViewEdit.h"
#include "Interface/SDK/IApplication.h"
#include "Interface/SDK/IDocument.h"
#include "Interface/SDK/IView.h"
#include "Logger/Logger.h"
#include "Win/Gui/Printer.h"

#include <algorithm>
#include <exception>

namespace QM::Editor
{

bool CQMPrintDialog::OnInitDialog()
{
    const bool bResult = Win::CPrintDialog::OnInitDialog();
    if (Win::CWnd* pRange = GetDlgItem(Win::rad3))
        static_cast<Win::CButton*>(pRange)->SetWindowText(L"&Lines");
    return bResult;
}

CPrintCmd::CPrintCmd(QM::SDK::IApplication* pApp) : CEmptyCmd(L"&Print"), m_pApp(pApp) {}

std::vector<QM::SDK::SHotKey> CPrintCmd::GetDefaultHotKeys()
{
    return {QM::SDK::SHotKey{'P', QM::SDK::kHotKeyCtrl}};
}

void CPrintCmd::Execute(int)
{
    try
    {
        IViewEdit* pView = m_pApp->GetActiveViewEdit();
        // The dialog's numbers are 16-bit, 0xFFFF meaning none: longer documents
        // offer their lines up to there, and print whole through "All".
        const int nLines = std::clamp(pView->GetDocBuffer()->GetLinesCount(), 1, 0xFFFE);
        CQMPrintDialog dlg(Win::PD_PAGENUMS | Win::PD_RETURNDC);
        dlg.m_pd.nMinPage = 1;
        dlg.m_pd.nMaxPage = Win::WORD(nLines);
        dlg.m_pd.nFromPage = 1;
        dlg.m_pd.nToPage = Win::WORD(nLines);
        if (dlg.DoModal() != Win::IDOK)
            return;
        const std::unique_ptr<Win::CPrinterDC> pPrinter = dlg.CreatePrinterDC();
        if (!pPrinter)
            return;
        const bool bRange = dlg.PrintRange();
        const std::wstring sName = m_pApp->GetActiveView()->GetDocument()->GetTitle();
        pView->Print(pPrinter.get(), bRange ? dlg.GetFromPage() : -1, bRange ? dlg.GetToPage() : -1,
                     dlg.PrintSelection() ? 1 : 0, dlg.PrintAll() ? 1 : 0, sName);
    }
    catch (const std::exception&)
    {
    }
    catch (const QM::SDK::CNoSuchActiveViewEditException&)
    {
    }
}

} // namespace QM::Editor
