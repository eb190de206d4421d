#include "PagePeek/components/Inspector/StateSystem/InspectorStates.h"

#include "PagePeek/components/Inspector/ContentManagment/ContentFillers/ContentFillerManager.h"
#include "PagePeek/components/Inspector/ContentManagment/HighLighting/HighLighterManager.h"
#include "PagePeek/components/Inspector/ContentManagment/Navigation/ContentNavigator.h"
#include "PagePeek/components/Inspector/ContentManagment/Ui/ViewContentManagerStorage.h"

namespace QM::PagePeek
{

void CInspectorEmptyState::OnEnter()
{
    if (m_pManager)
        m_pManager->Init();
}

void CInspectorFirstStartedState::OnEnter()
{
    if (m_pStorage)
        m_pStorage->Activate();
    if (m_pManager)
        m_pManager->NotifySourceChanged();
    m_pSystem->MoveNext();
    m_pSystem->Run();
}

CInspectorSwitchState::CInspectorSwitchState(CHighLighterManager* pHighLighters, CNavigatorCollection* pNavigators,
                                             const wchar_t* szName, bool bStart)
    : m_pHighLighters(pHighLighters), m_pNavigators(pNavigators), m_bStart(bStart)
{
    m_sName = szName;
}

void CInspectorSwitchState::OnEnter()
{
    if (m_pHighLighters)
    {
        if (m_bStart)
            m_pHighLighters->NotifyInspectorStarted();
        else
            m_pHighLighters->NotifyInspectorStopped();
    }
    if (m_pNavigators)
    {
        if (m_bStart)
            m_pNavigators->StartAll();
        else
            m_pNavigators->StopAll();
    }
}

void CInspectorStateSystem::Build(CHighLighterManager* pHighLighters, CNavigatorCollection* pNavigators,
                                  CViewContentManagerStorage* pStorage, CContentFillerManager* pManager)
{
    Clear();
    auto* pEmpty = new CInspectorEmptyState(pManager);
    auto* pFirst = new CInspectorFirstStartedState(this, pStorage, pManager);
    auto* pStarted = new CInspectorStartedState(pHighLighters, pNavigators);
    auto* pStoped = new CInspectorStopedState(pHighLighters, pNavigators);
    pEmpty->SetNext(pFirst);
    pFirst->SetNext(pStarted);
    pStarted->SetNext(pStoped);
    pStoped->SetNext(pStarted);
    for (CState* pState : {static_cast<CState*>(pEmpty), static_cast<CState*>(pFirst),
                           static_cast<CState*>(pStarted), static_cast<CState*>(pStoped)})
        AddState(pState);
    m_pEmpty = pEmpty;
    m_pFirstStarted = pFirst;
    m_pStarted = pStarted;
    m_pStoped = pStoped;
    SetCurrentState(pEmpty);
}

} // namespace QM::PagePeek
