#include "Revisor/Components/RevisorComponent.h"

#include "Interface/Projectory/IPMComponent.h"
#include "Interface/Projectory/IProjectBrowserCtrl.h"
#include "Interface/SDK/IMainFrame.h"

namespace QM::Revisor
{

CRevisorComponent::~CRevisorComponent()
{
    m_connections.clear();
    m_manager.Shutdown();
    m_nValid = 100;
}

void CRevisorComponent::InitComponent(QM::SDK::IApplication* pApp)
{
    m_pApplication = pApp;
    QM::SDK::IMainFrame* pFrame = pApp ? pApp->GetMainFrame() : nullptr;
    if (!pFrame)
        return;
    m_connections.emplace_back(
        pFrame->sigMainFrameCreated.connect([this](QM::SDK::IMainFrame* p) { OnMainFrameCreated(p); }));
    m_connections.emplace_back(
        pFrame->sigFillMainFrameAmplaMenu.connect([this](QM::SDK::IMenu* pMenu) { OnFillMainFrameAmplaMenu(pMenu, 0); }));
    // The frame goes before the components do: a tool still running gets its bound then.
    m_connections.emplace_back(
        pFrame->sigMainFrameDestroyed.connect([this](QM::SDK::IMainFrame*) { m_manager.Shutdown(); }));
}

void CRevisorComponent::OnMainFrameCreated(QM::SDK::IMainFrame*)
{
    for (const auto& pComponent : m_pApplication->GetComponents(QM::Projectory::kPMComponentName))
        if (auto* pPM = dynamic_cast<QM::Projectory::IPMComponent*>(pComponent.get()))
            if (QM::Projectory::IProjectBrowserCtrl* pBrowser = pPM->GetProjectBrowserCtrl())
                m_connections.emplace_back(pBrowser->sigFillProjectContextMenu.connect(
                    [this](QM::SDK::IContextMenu* pMenu) { OnFillProjectContextMenu(pMenu); }));
    m_manager.Init(m_pApplication);
}

void CRevisorComponent::OnFillMainFrameAmplaMenu(QM::SDK::IMenu* pMenu, int)
{
    m_manager.FillMainMenu(pMenu);
}

void CRevisorComponent::OnFillProjectContextMenu(QM::SDK::IContextMenu* pMenu)
{
    m_manager.FillProjectContextMenu(pMenu);
}

} // namespace QM::Revisor
