#include "Quillmere/Components/StdComponent/Commands/CloseAll.h"

#include "Interface/Base/Check.h"
#include "Interface/SDK/IApplication.h"
#include "Interface/SDK/IChildFrame.h"
#include "Interface/SDK/IDocManager.h"
#include "Interface/SDK/IDocument.h"
#include "Interface/SDK/IMainFrame.h"
#include "Interface/SDK/IView.h"

namespace
{

bool HasOpenDocument(QM::SDK::IApplication* pApp)
{
    QM::SDK::IDocManager* pManager = pApp ? pApp->GetDocManager() : nullptr;
    return pManager && pManager->GetOpenDocumentCount() > 0;
}

void CloseSession(const std::shared_ptr<QM::SDK::ICloseDocumentsSession>& pSession)
{
    if (pSession)
        pSession->Close();
}

} // namespace

CCloseAllCommand::CCloseAllCommand(QM::SDK::IApplication* pApp, const std::wstring& sCaption)
    : CEmptyCmd(sCaption), m_pApp(pApp)
{
    QM_CHECK_ALIVE(pApp);
}

void CCloseAllCommand::Execute(int)
{
    QM::SDK::IDocManager* pManager = m_pApp->GetDocManager();
    if (!pManager)
        return;
    std::shared_ptr<QM::SDK::ICloseDocumentsSession> pSession = pManager->CreateCloseSession();
    if (pSession)
        pSession->AddAll();
    CloseSession(pSession);
}

void CCloseAllButThisCommand::Execute(int)
{
    if (QM::SDK::IDocManager* pManager = m_pApp->GetDocManager())
        CloseSession(pManager->CloseAllButActive());
}

void CCloseWindow::Execute(int)
{
    if (!HasOpenDocument(m_pApp))
        return;
    QM::SDK::IView* pView = nullptr;
    try
    {
        // The active view of the active tab, whichever tab group holds it (the main frame's
        // GetActiveChildFrame is the first group's front tab).
        pView = m_pApp->GetActiveView();
    }
    catch (const QM::Base::CException&)
    {
        return; // no active document: nothing to close
    }
    if (pView)
        pView->Close();
}

void CCloseWindow::UpdateUI(Win::CCmdUI* pCmdUI)
{
    pCmdUI->Enable(HasOpenDocument(m_pApp));
}

void CCloseAllWnd::UpdateUI(Win::CCmdUI* pCmdUI)
{
    pCmdUI->Enable(HasOpenDocument(m_pApp));
}
