#include "Quillmere/Components/StdComponent/Commands/SaveCommands.h"

#include "Interface/Base/Check.h"
#include "Interface/SDK/IApplication.h"
#include "Interface/SDK/IDocManager.h"
#include "Interface/SDK/IDocument.h"
#include "Interface/SDK/IResourceManager.h"
#include "Interface/SDK/IView.h"

namespace
{

constexpr int kKeyS = 83;

Win::HICON MainIcon(QM::SDK::IApplication* pApp, int nIcon)
{
    QM::SDK::IResourceManager* pResources = pApp->GetResourceManager();
    return pResources ? pResources->GetMainIcon(nIcon) : nullptr;
}

// True when the active view shows a host text document that is modified.
bool IsActiveDocumentModified(QM::SDK::IApplication* pApp)
{
    QM::SDK::IDocManager* pManager = pApp->GetDocManager();
    if (!pManager || pManager->GetOpenDocumentCount() == 0)
        return false;
    QM::SDK::IView* pView = pApp->GetActiveView();
    if (!pView)
        return false;
    auto* pDocument = dynamic_cast<QM::SDK::IStandartDocument*>(pView->GetDocument());
    return pDocument && pDocument->IsModified();
}

} // namespace

CSaveCommand::CSaveCommand(QM::SDK::IApplication* pApp)
    : CSendMessageCommand(L"&Save", kCmdFileSave, kKeyS, QM::SDK::kHotKeyCtrl), m_pApp(pApp)
{
    QM_CHECK_ALIVE(pApp);
}

Win::HICON CSaveCommand::GetImageResourceId()
{
    return MainIcon(m_pApp, 2);
}

void CSaveCommand::UpdateUI(Win::CCmdUI* pCmdUI)
{
    bool bEnable = false;
    try
    {
        bEnable = IsActiveDocumentModified(m_pApp);
    }
    catch (const std::exception&)
    {
        bEnable = false;
    }
    pCmdUI->Enable(bEnable);
}

CSaveASCommand::CSaveASCommand(QM::SDK::IApplication* pApp)
    : CSendMessageCommand(L"Save &As...", kCmdFileSaveAs, kKeyS, QM::SDK::kHotKeyCtrl | QM::SDK::kHotKeyAlt),
      m_pApp(pApp)
{
    QM_CHECK_ALIVE(pApp);
}

void CSaveASCommand::UpdateUI(Win::CCmdUI* pCmdUI)
{
    QM::SDK::IDocManager* pManager = m_pApp->GetDocManager();
    pCmdUI->Enable(pManager && pManager->GetOpenDocumentCount() > 0);
}

CSaveAllCommand::CSaveAllCommand(QM::SDK::IApplication* pApp) : CEmptyCmd(L"Sav&e All"), m_pApp(pApp)
{
    QM_CHECK_ALIVE(pApp);
}

std::vector<QM::SDK::SHotKey> CSaveAllCommand::GetDefaultHotKeys()
{
    return {QM::SDK::SHotKey{kKeyS, QM::SDK::kHotKeyCtrl | QM::SDK::kHotKeyShift}};
}

Win::HICON CSaveAllCommand::GetImageResourceId()
{
    return MainIcon(m_pApp, 3);
}

void CSaveAllCommand::Execute(int)
{
    if (QM::SDK::IDocManager* pManager = m_pApp->GetDocManager())
        pManager->SaveAllModified();
}

void CSaveAllCommand::UpdateUI(Win::CCmdUI* pCmdUI)
{
    QM::SDK::IDocManager* pManager = m_pApp->GetDocManager();
    bool bEnable = false;
    // Asked at every turn of the message loop: each document once, however many are open.
    if (pManager)
        for (QM::SDK::IDocument* pDocument : pManager->GetDocuments())
            if (pDocument->IsModified())
            {
                bEnable = true;
                break;
            }
    pCmdUI->Enable(bEnable);
}
