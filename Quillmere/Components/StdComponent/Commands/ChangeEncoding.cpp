#include "Quillmere/Components/StdComponent/Commands/ChangeEncoding.h"

#include "Interface/Base/Check.h"
#include "Interface/Editor/IDocBuffer.h"
#include "Interface/Editor/ISelection.h"
#include "Interface/Editor/ITextProcessor.h"
#include "Interface/Editor/IViewBuffer.h"
#include "Interface/Editor/IViewEdit.h"
#include "Interface/Editor/IVisible.h"
#include "Interface/Encoding/IEncoding.h"
#include "Interface/SDK/IApplication.h"
#include "Interface/SDK/IDocManager.h"
#include "Interface/SDK/IDocument.h"
#include "Interface/SDK/IView.h"
#include "Quillmere/FileDialogs/ChangeEncDlg.h"
#include "Win/Gui/CmdUI.h"

namespace
{
constexpr int kKeyO = 79;
} // namespace

CChangeEncoding::CChangeEncoding(QM::SDK::IApplication* pApp) : CEmptyCmd(L"Change encoding"), m_pApp(pApp)
{
    QM_CHECK_ALIVE(pApp);
}

std::vector<QM::SDK::SHotKey> CChangeEncoding::GetDefaultHotKeys()
{
    return {QM::SDK::SHotKey{kKeyO, QM::SDK::kHotKeyCtrl | QM::SDK::kHotKeyShift}};
}

void CChangeEncoding::UpdateUI(Win::CCmdUI* pCmdUI)
{
    QM::SDK::IDocManager* pManager = m_pApp->GetDocManager();
    bool bEnable = pManager && pManager->GetOpenDocumentCount() > 0;
    try
    {
        if (bEnable)
            bEnable = pManager->GetActiveDocument() != nullptr;
    }
    catch (const std::exception&)
    {
        bEnable = false;
    }
    pCmdUI->Enable(bEnable);
}

void CChangeEncoding::Execute(int)
{
    QM::SDK::IDocManager* pManager = m_pApp->GetDocManager();
    QM::SDK::IStandartDocument* pDocument = pManager ? pManager->GetActiveStandartDocument() : nullptr;
    if (!pDocument)
        return;
    const std::wstring sPath = pDocument->GetPathName();
    // Lines that end differently show no line break: only a choice makes them all one.
    const std::wstring sShown = pDocument->HasMixedLineBreaks() ? std::wstring() : pDocument->GetLineBreak();
    CChangeEncDlg dialog(sPath, sShown, pDocument->GetEncoding(), m_pApp);
    if (dialog.DoModal() != Win::IDOK)
        return;
    try
    {
        QM::SDK::IDocument* pFound = pManager->FindDocument(sPath);
        QM::SDK::IStandartView* pView = pFound ? pFound->GetActiveView() : nullptr;
        if (!pView)
            throw QM::Base::CCriticalError(std::string("pStdView"), __LINE__, __FILE__);
        const QM::Base::CTextPoint caret =
            pView->GetViewEdit()->GetTextProcessor()->GetSelection()->GetSel().end.GetDocPos().GetPos();
        const std::wstring sRemote = pDocument->GetExtraInfo();

        // A new line break is written first, in the old encoding, with any edits.
        if (!dialog.GetLineBreak().empty() && dialog.GetLineBreak() != sShown)
        {
            pDocument->SetLineBreak(dialog.GetLineBreak());
            pDocument->Save();
        }
        std::shared_ptr<QM::SDK::ICloseDocumentsSession> pSession = pManager->CreateCloseSession();
        pSession->AddDocument(pDocument);
        if (!pSession->Close())
            return; // the user kept the document
        pManager->OpenDocument(sPath, m_pApp->GetEncoding()->GetEncoding(dialog.GetCodePage()), true);
        if (!sRemote.empty())
            if (QM::SDK::IStandartDocument* pReopened = pManager->GetActiveStandartDocument())
                pReopened->SetExtraInfo(sRemote);
        if (QM::Editor::IViewEdit* pEdit = m_pApp->GetActiveViewEdit())
        {
            QM::Editor::CTextIterator pos = pEdit->GetDocBuffer()->Begin();
            // A line the reopened text no longer has raises, and the caret stays put.
            pos.SetPos(caret.x, caret.y);
            QM::Editor::ITextProcessor* pProcessor = pEdit->GetTextProcessor();
            pProcessor->GetSelection()->SetSel(
                QM::Editor::SViewRange(*pEdit->GetViewBuffer(), QM::Editor::SDocRange(pos, pos)), true);
            pProcessor->GetVisible()->EnsureSelectionVisible(0);
        }
    }
    catch (const std::exception&)
    {
        // The document stays as the steps so far left it.
    }
}
