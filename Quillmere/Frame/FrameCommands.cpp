#include "Quillmere/Frame/FrameCommands.h"

#include "Interface/SDK/ActiveView.h"
#include "Interface/SDK/IApplication.h"
#include "Interface/SDK/IDocManager.h"
#include "Interface/SDK/IDocument.h"
#include "Interface/SDK/IMainFrame.h"
#include "Interface/SDK/IView.h"
#include "Quillmere/Frame/MainFrame.h"

namespace
{

int OpenDocumentCount(CMainFrame* pFrame)
{
    QM::SDK::IDocManager* pManager = pFrame ? pFrame->GetDocManagerOrNull() : nullptr;
    return pManager ? pManager->GetOpenDocumentCount() : 0;
}

} // namespace

void CMoveToOtherViewCmd::Execute(int)
{
    m_pFrame->MoveToOtherGroup(true);
}

void CMoveToOtherViewCmd::UpdateUI(Win::CCmdUI* pCmdUI)
{
    if (pCmdUI)
        pCmdUI->Enable(OpenDocumentCount(m_pFrame) > 1 ? 1 : 0);
}

void CCloneToOtherViewCmd::Execute(int)
{
    m_pFrame->CloneToOtherGroup();
}

void CCloneToOtherViewCmd::UpdateUI(Win::CCmdUI* pCmdUI)
{
    if (pCmdUI)
        pCmdUI->Enable(OpenDocumentCount(m_pFrame) > 0 ? 1 : 0);
}

void CSelectTabCmd::Execute(int)
{
    if (!QM::Base::IsAlive(m_pDocument))
        return; // closed since the list was shown
    if (QM::SDK::IStandartView* pView = m_pDocument->GetActiveView())
        pView->Activate(false);
}

namespace QM::SDK
{

void CFullScreenCmd::Execute(int)
{
    if (m_pApp)
        m_pApp->GetMainFrame()->ToggleFullScreen();
}

void CFullScreenCmd::UpdateUI(Win::CCmdUI* pCmdUI)
{
    if (!pCmdUI)
        return;
    bool bEnable = false;
    try
    {
        bEnable = MayHaveActiveView(m_pApp) && m_pApp->GetActiveViewEdit() != nullptr;
    }
    catch (...)
    {
        // No active edit view (CNoSuchActiveViewEditException carries no data).
    }
    pCmdUI->Enable(bEnable ? 1 : 0);
}

} // namespace QM::SDK
