#include "PagePeek/components/Inspector/StateSystem/StateSystem.h"

#include "Interface/PagePeek/IContent.h"
#include "PagePeek/components/Checks.h"

#include <utility>

namespace QM::PagePeek
{

CStateSystem::~CStateSystem()
{
    CStateSystem::Clear();
}

void CStateSystem::Clear()
{
    // Out of the vector first: a state's destructor may look at the system.
    std::vector<CState*> vStates;
    vStates.swap(m_vStates);
    m_pCurrent = nullptr;
    m_pLastEntered = nullptr;
    for (CState* pState : vStates)
        delete pState;
}

void CStateSystem::Run()
{
    Check(m_vStates.size() != 0, "m_vStates.size() != 0", kRunLine, kSource);
    if (m_pCurrent != m_pLastEntered || m_vStates.size() == 1)
    {
        m_pLastEntered = m_pCurrent;
        if (m_pCurrent)
            m_pCurrent->OnEnter();
    }
}

void CStateSystem::AddState(CState* pNewState)
{
    Check(pNewState != nullptr, "pNewState", kAddStateLine, kSource);
    m_vStates.push_back(pNewState);
}

CState* CStateSystem::MoveNext()
{
    if (m_pCurrent)
        m_pCurrent = m_pCurrent->GetNext();
    return m_pCurrent;
}

CContentState::CContentState(CContentFillerManagerStateSystem* pSystem,
                             CHandlerStorage<IContentFillerManagerHandler>* pStorage)
    : m_pSystem(pSystem), m_pStorage(pStorage)
{
    if (m_pStorage)
        m_pStorage->AddHandlerTo(this, m_pStorage->GetBroadcastHandlers());
}

CContentState::~CContentState()
{
    if (m_pStorage)
        m_pStorage->RemoveHandlerFrom(this, m_pStorage->GetBroadcastHandlers());
}

void CContentState::Advance(IContent* pContent)
{
    m_pContent = pContent;
    // Before the next state is entered: the refresh that entering Filled runs may bring the
    // machine round to this state again (a change announced while the panes follow the fill),
    // and then this state, current again, takes its notice.
    m_nEnabled = 0;
    m_pSystem->MoveArgument(pContent);
    m_pSystem->MoveNext();
    m_pSystem->Run();
}

CContentReadyState::CContentReadyState(CContentFillerManagerStateSystem* pSystem,
                                       CHandlerStorage<IContentFillerManagerHandler>* pStorage)
    : CContentState(pSystem, pStorage)
{
    m_sLabel = L"Ready";
}

CContentIsChangingState::CContentIsChangingState(CContentFillerManagerStateSystem* pSystem,
                                                 CHandlerStorage<IContentFillerManagerHandler>* pStorage)
    : CContentState(pSystem, pStorage)
{
    m_sLabel = L"IsChanging";
}

CContentFilledState::CContentFilledState(CContentFillerManagerStateSystem* pSystem,
                                         CHandlerStorage<IContentFillerManagerHandler>* pStorage,
                                         CContentFillerManager* pManager)
    : CContentState(pSystem, pStorage), m_pManager(pManager)
{
    m_sLabel = L"Filled";
}

void CContentFilledState::OnEnter()
{
    m_nEnabled = 1;
    if (!m_pContent || m_pContent->IsEmpty() || !m_pManager)
        return;
    // A restart of the manager during the refresh (its wait for the page runs other work) frees
    // this state: nothing of it is touched then.
    const std::weak_ptr<int> alive = m_pAlive;
    m_held = SHeldChange{};
    m_nRefreshing = 1;
    bool bFilled = false;
    try
    {
        bFilled = m_pManager->Refresh(m_pContent, m_pContent->GetRootNode(), false);
    }
    catch (...)
    {
        if (!alive.expired())
        {
            m_nRefreshing = 0;
            m_held = SHeldChange{};
            // As after a filler that gave up: the machine stands ready for the next change, which
            // refreshes again. Left here, it would take no change of its content any more (a
            // sheet's refresh run while another content's refresh waits for the page fails there,
            // and every later edit of the sheet was then lost to the CSS pane).
            if (m_pSystem->GetCurrentState() == this)
                Advance(m_pContent);
        }
        throw;
    }
    if (alive.expired())
        return;
    m_nRefreshing = 0;
    // The refresh ends with the notice that the content was filled, which moves the machine on
    // before this returns. A filler that gave up sends no such notice: the machine is ready for
    // the next change all the same, which refreshes again, rather than waiting here for good.
    if (!bFilled && m_pSystem->GetCurrentState() == this)
        Advance(m_pContent);
    const SHeldChange held = std::exchange(m_held, SHeldChange{});
    if (!held.pContent)
        return;
    // The machine stands ready now: the held change goes through it as if it came now.
    if (auto* pState = dynamic_cast<CContentState*>(m_pSystem->GetCurrentState()); pState && pState->IsEnabled())
        pState->OnContentChanging(held.pContent, held.pRoot);
    if (!held.bEnded || alive.expired())
        return;
    if (auto* pState = dynamic_cast<CContentState*>(m_pSystem->GetCurrentState()); pState && pState->IsEnabled())
        pState->OnContentChanged(held.pContent, held.pRoot);
}

void CContentFilledState::OnContentChanging(IContent* pContent, std::shared_ptr<IContentNode> pRoot)
{
    if (m_nRefreshing == 0 || m_pSystem->GetCurrentState() != this)
        return;
    m_held.pContent = pContent;
    m_held.pRoot = std::move(pRoot);
    m_held.bEnded = false;
}

void CContentFilledState::OnContentChanged(IContent* pContent, std::shared_ptr<IContentNode> pRoot)
{
    if (m_nRefreshing == 0 || m_pSystem->GetCurrentState() != this || !m_held.pContent)
        return;
    m_held.pContent = pContent;
    m_held.pRoot = std::move(pRoot);
    m_held.bEnded = true;
}

void CContentFillerManagerStateSystem::Build(CContentFillerManager* pManager,
                                             CHandlerStorage<IContentFillerManagerHandler>* pStorage)
{
    Clear();
    auto* pFilled = new CContentFilledState(this, pStorage, pManager);
    auto* pReady = new CContentReadyState(this, pStorage);
    auto* pChanging = new CContentIsChangingState(this, pStorage);
    pFilled->SetNext(pReady);
    pReady->SetNext(pChanging);
    pChanging->SetNext(pFilled);
    pFilled->SetNextContentState(pReady);
    pReady->SetNextContentState(pChanging);
    pChanging->SetNextContentState(pFilled);
    AddState(pFilled);
    AddState(pReady);
    AddState(pChanging);
    SetCurrentState(pReady);
    m_pArgumentCursor = pReady;
}

CContentState* CContentFillerManagerStateSystem::MoveArgument(IContent* pContent)
{
    if (m_pArgumentCursor)
    {
        m_pArgumentCursor = m_pArgumentCursor->GetNextContentState();
        if (m_pArgumentCursor)
            m_pArgumentCursor->SetContent(pContent);
    }
    return m_pArgumentCursor;
}

void CContentFillerManagerStateSystem::Clear()
{
    m_pArgumentCursor = nullptr;
    CStateSystem::Clear();
}

} // namespace QM::PagePeek
