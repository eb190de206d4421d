#include "Lib/SynxBase/StateRules.h"

#include "Interface/Base/Exception.h"
#include "Interface/SyntaxParser/IStatesSystem.h"
#include "Lib/SynxBase/RegionMaker.h"
#include "Lib/SynxBase/States.h"
#include "Lib/SynxBase/TokenComparer.h"
#include "Lib/SynxBase/Tokens.h"

#include <string>

namespace QM::SyntaxParser
{

namespace
{

void DeleteComparer(CTokenComparer*& pComparer)
{
    if (pComparer && pComparer->m_nValid == 10)
        delete pComparer;
    pComparer = nullptr;
}

} // namespace

// ---- base ---------------------------------------------------------------------------------------

CStateRuleBase::CStateRuleBase(CState* pState, CRegionMaker* pRegionMaker)
    : m_pState(pState), m_pRegionMaker(pRegionMaker)
{
}

CStateRuleBase::~CStateRuleBase()
{
    m_nValid = 100;
}

void CStateRuleBase::Flush()
{
    m_pRegionMaker->CloseRegions(R0(), R1(), OwnContext());
}

CStateRuleBase* CStateRuleBase::AddRegion(ISynRegion* pRegion)
{
    if (m_nRegNames < 2)
        m_aRegNames[m_nRegNames] = pRegion;
    ++m_nRegNames;
    return this;
}

std::uint32_t CStateRuleBase::OwnContext() const
{
    return m_pState->GetContext();
}

CState* CStateRuleBase::ParentOf(CState* pState) const
{
    CState* pParent = pState ? pState->GetParentState() : nullptr;
    if (!pParent)
        throw QM::Base::CCriticalError(std::string("pState->GetParentState()"), __LINE__, __FILE__);
    return pParent;
}

// ---- simple rules -------------------------------------------------------------------------------

CSimpleRule::CSimpleRule(CTokenComparer* pComparer, CState* pState, CRegionMaker* pRegionMaker)
    : CStateRuleBase(pState, pRegionMaker), m_pComparer(pComparer)
{
}

CSimpleRule::~CSimpleRule()
{
    DeleteComparer(m_pComparer);
}

bool CSimpleRule::Matches(const CToken& token) const
{
    return m_pComparer && m_pComparer->IsMatch(token);
}

void CSimpleRule::SplitBeforeToken(const CToken& token)
{
    m_pRegionMaker->CloseRegions(R0(), nullptr, OwnContext());
    m_pRegionMaker->ExtendFirstRegion(token);
    m_pRegionMaker->CloseRegions(R1(), nullptr, OwnContext());
}

CState* CSimpleRule::Apply(const CToken& token)
{
    if (!Matches(token))
        return nullptr;
    m_pRegionMaker->ExtendFirstRegion(token);
    m_pRegionMaker->CloseRegions(R0(), R1(), OwnContext());
    return m_pState;
}

CState* CSimpleRule1::Apply(const CToken& token)
{
    if (!Matches(token))
        return nullptr;
    SplitBeforeToken(token);
    return m_pState;
}

CState* CSimpleNoTokenRule::Apply(const CToken& token)
{
    if (!Matches(token))
        return nullptr;
    m_pRegionMaker->ExtendSecondRegion(token);
    m_pRegionMaker->CloseRegions(R0(), R1(), OwnContext());
    return m_pState;
}

// ---- out rules ----------------------------------------------------------------------------------

template <bool bPassContext> void TOutRuleBase<bPassContext>::AddOutToken(const CToken& token)
{
    if (R1())
        m_pRegionMaker->ExtendSecondRegion(token);
}

template <bool bPassContext> void TOutRuleBase<bPassContext>::AddOutTokenToContent(const CToken& token)
{
    if (R0())
        m_pRegionMaker->ExtendFirstRegion(token);
}

template <bool bPassContext> CState* TOutRuleBase<bPassContext>::GetTargetState(const CToken&)
{
    return ParentOf(m_pState);
}

template <bool bPassContext> CState* TOutRuleBase<bPassContext>::Leave(const CToken& token)
{
    CState* pTarget = GetTargetState(token);
    AddOutToken(token);
    m_pRegionMaker->CloseRegions(R0(), R1(), OwnContext());
    if constexpr (bPassContext)
        pTarget->SetContext(OwnContext());
    return pTarget;
}

template class TOutRuleBase<true>;
template class TOutRuleBase<false>;

CState* COutRule::Apply(const CToken& token)
{
    return Matches(token) ? Leave(token) : nullptr;
}

void COneRegionOutRule::AddOutToken(const CToken& token)
{
    AddOutTokenToContent(token);
}

CState* COutRuleNoRegion::Apply(const CToken& token)
{
    if (!Matches(token))
        return nullptr;
    CState* pTarget = GetTargetState(token);
    AddOutToken(token);
    pTarget->SetContext(OwnContext());
    return pTarget;
}

CState* COutToBaseRule::GetTargetState(const CToken&)
{
    CStatesSystemBase* pSystem = m_pState->GetStatesSystem();
    if (!pSystem)
        throw QM::Base::CCriticalError(std::string("m_pState->GetStatesSystem()"), __LINE__, __FILE__);
    return ParentOf(pSystem->GetStartState());
}

COutToStateRule::COutToStateRule(CTokenComparer* pComparer, CState* pTarget, CState* pState,
                                 CRegionMaker* pRegionMaker)
    : COutRule(pComparer, pState, pRegionMaker), m_pTargetState(pTarget)
{
}

CState* COutToStateRule::GetTargetState(const CToken&)
{
    return m_pTargetState;
}

CState* CPhpOutRule::Apply(const CToken& token)
{
    return Matches(token) ? Leave(token)->FindNextState(token) : nullptr;
}

CState* CPhpOutRule1::Apply(const CToken& token)
{
    if (!Matches(token))
        return nullptr;
    CState* pParent = ParentOf(m_pState);
    m_pRegionMaker->CloseRegionWithCopy(R0(), R1(), OwnContext());
    pParent->SetContext(OwnContext());
    return pParent->FindNextState(token);
}

CPhpOutToStateRule::CPhpOutToStateRule(CTokenComparer* pComparer, CState* pOther, CState* pState,
                                       CRegionMaker* pRegionMaker)
    : COutRule(pComparer, pState, pRegionMaker), m_pOtherState(pOther)
{
}

CState* CPhpOutToStateRule::HandOver(const CToken& token, bool bTellEntry)
{
    if (!Matches(token))
        return nullptr;
    m_pRegionMaker->CloseRegionWithCopy(R0(), R1(), OwnContext());
    if (bTellEntry)
        m_pOtherState->OnEnter(token);
    return m_pOtherState->FindNextState(token);
}

CState* CPhpOutToStateRule::Apply(const CToken& token)
{
    return HandOver(token, false);
}

CState* CPhpOutToStateRuleWithEnter::Apply(const CToken& token)
{
    return HandOver(token, true);
}

// ---- out rules that keep the target's context ---------------------------------------------------

void CNoContextOneRegionOutRule::AddOutToken(const CToken& token)
{
    AddOutTokenToContent(token);
}

CState* CNoContextOneRegionOutRule::Apply(const CToken& token)
{
    return Matches(token) ? Leave(token) : nullptr;
}

void CNoContextExecuteOutRule::AddOutToken(const CToken& token)
{
    TOutRuleBase::AddOutToken(token);
}

CState* CNoContextExecuteOutRule::Apply(const CToken& token)
{
    return Matches(token) ? Leave(token)->FindNextState(token) : nullptr;
}

CNoContextOutFromState::CNoContextOutFromState(CState* pFromState, CRegionMaker* pRegionMaker)
    : CStateRuleBase(pFromState, pRegionMaker)
{
}

CState* CNoContextOutFromState::Apply(const CToken& token)
{
    if (!m_pState->OnEnter(token))
        return nullptr;
    CState* pParent = ParentOf(m_pState);
    if (R1())
        m_pRegionMaker->ExtendSecondRegion(token);
    m_pRegionMaker->CloseRegions(R0(), R1(), OwnContext());
    m_pState->FindNextState(token);
    return pParent;
}

// ---- enter rules --------------------------------------------------------------------------------

CEnterRule::CEnterRule(CState* pTarget, CState* pState, CRegionMaker* pRegionMaker, std::int64_t nContext)
    : CStateRuleBase(pState, pRegionMaker), m_pTargetState(pTarget), m_nEnterContext(nContext)
{
}

std::uint32_t CStateRuleBase::ResolveContext(std::int64_t nEnterContext) const
{
    return nEnterContext == kOwnerContext ? OwnContext() : static_cast<std::uint32_t>(nEnterContext);
}

std::uint32_t CEnterRule::EnterContext() const
{
    return ResolveContext(m_nEnterContext);
}

CState* CEnterRule::Enter(const CToken& token, bool bTokenToSecond)
{
    if (!m_pTargetState->OnEnter(token))
        return nullptr;
    const std::uint32_t nContext = EnterContext();
    m_pRegionMaker->CloseRegions(R0(), R1(), nContext);
    if (bTokenToSecond)
        m_pRegionMaker->ExtendSecondRegion(token);
    else
        m_pRegionMaker->ExtendFirstRegion(token);
    if (R1())
        m_pRegionMaker->CloseRegions(R1(), nullptr, nContext);
    m_pTargetState->SetReturnState(ReturnStateFor());
    m_pTargetState->SetContext(nContext);
    return m_pTargetState;
}

CState* CEnterRule::Apply(const CToken& token)
{
    return Enter(token, false);
}

CState* CEnterAddSecondTokenRule::Apply(const CToken& token)
{
    return Enter(token, true);
}

CState* CEnterOneRegionRule::Apply(const CToken& token)
{
    if (!m_pTargetState->OnEnter(token))
        return nullptr;
    if (R0())
        m_pRegionMaker->ExtendFirstRegion(token);
    m_pRegionMaker->CloseRegions(R0(), R1(), EnterContext());
    return m_pTargetState;
}

CDefParentEnterRule::CDefParentEnterRule(CState* pTarget, CState* pState, CState* pDefReturnState,
                                         CRegionMaker* pRegionMaker, std::int64_t nContext)
    : CEnterRule(pTarget, pState, pRegionMaker, nContext), m_pDefReturnState(pDefReturnState)
{
}

CEnterErrorRule::CEnterErrorRule(CState* pTarget, CState* pState, CRegionMaker* pRegionMaker,
                                 std::int64_t nContext)
    : CStateRuleBase(pState, pRegionMaker), m_pTargetState(pTarget), m_nEnterContext(nContext)
{
}

CState* CEnterErrorRule::Apply(const CToken& token)
{
    if (!m_pTargetState->OnEnter(token))
        return nullptr;
    const std::uint32_t nContext = ResolveContext(m_nEnterContext);
    m_pRegionMaker->CloseRegions(R0(), R1(), nContext);
    m_pRegionMaker->ExtendFirstRegion(token);
    m_pTargetState->SetReturnState(m_pState);
    m_pTargetState->SetContext(nContext);
    return m_pTargetState;
}

// ---- error out rule -----------------------------------------------------------------------------

COutErrorRule::COutErrorRule(CTokenComparer* pComparer, CState* pState, CRegionMaker* pRegionMaker,
                             bool bToStartState)
    : CStateRuleBase(pState, pRegionMaker), m_pComparer(pComparer), m_bToStartState(bToStartState)
{
}

COutErrorRule::~COutErrorRule()
{
    DeleteComparer(m_pComparer);
}

CState* COutErrorRule::Apply(const CToken& token)
{
    if (!m_pComparer || !m_pComparer->IsMatch(token))
        return nullptr;
    if (!R1())
        throw QM::Base::CCriticalError(std::string("R1()"), __LINE__, __FILE__);
    CState* pTarget = m_bToStartState ? m_pState->GetStatesSystem()->GetStartState() : ParentOf(m_pState);
    m_pRegionMaker->CloseRegions(R0(), nullptr, OwnContext());
    m_pRegionMaker->ExtendSecondRegion(token);
    m_pRegionMaker->CloseRegions(nullptr, R1(), OwnContext());
    return pTarget;
}

// ---- sequence rules -----------------------------------------------------------------------------

CComposeRuleOut::CComposeRuleOut(CState* pState, CRegionMaker* pRegionMaker)
    : CStateRuleBase(pState, pRegionMaker)
{
}

CComposeRuleOut::~CComposeRuleOut()
{
    for (SStep& step : m_aSteps)
        DeleteComparer(step.m_pComparer);
}

CComposeRuleOut* CComposeRuleOut::AddComparer(CTokenComparer* pComparer)
{
    m_aSteps.push_back(SStep{pComparer, nullptr});
    m_nCurrentStep = 0;
    return this;
}

CComposeRuleOut* CComposeRuleOut::AddRegion(ISynRegion* pRegion)
{
    if (m_aSteps.empty())
        CStateRuleBase::AddRegion(pRegion);
    else
        m_aSteps.back().m_pRegion = pRegion;
    return this;
}

CState* CComposeRuleOut::GetTargetState()
{
    return ParentOf(m_pState);
}

void CComposeRuleOut::Reset()
{
    m_nCurrentStep = 0;
}

void CComposeRuleOut::Feed(const CToken& token)
{
    m_nCurrentStep = 0;
    Apply(token);
}

CState* CComposeRuleOut::Apply(const CToken& token)
{
    if (m_aSteps.empty())
        return nullptr;
    const SStep& step = m_aSteps[m_nCurrentStep];
    if (step.m_pComparer->IsMatch(token))
    {
        m_aLeads.resize(m_aSteps.size());
        m_aLeads[m_nCurrentStep] = token.GetLeadPos();
        m_pRegionMaker->ExtendSecondRegion(token);
        if (step.m_pRegion)
            m_pRegionMaker->CloseRegions(R0(), step.m_pRegion, OwnContext());
        if (++m_nCurrentStep < m_aSteps.size())
            return m_pState;
        // The whole sequence matched.
        CState* pTarget = GetTargetState();
        if (R1())
            m_pRegionMaker->CloseRegions(R0(), R1(), OwnContext());
        m_nCurrentStep = 0;
        return pTarget;
    }
    if (m_nCurrentStep == 0)
        return nullptr;
    // The sequence may begin one token later: "-", "-", "-", ">" for "-", "-", ">".
    if (m_aSteps[m_nCurrentStep - 1].m_pComparer->IsMatch(token))
    {
        // The first matched token goes back to the first record: the second now
        // begins where the next matched token (or this one) began, its whitespace
        // included, so "* */" keeps " */" together.
        m_aLeads.resize(m_aSteps.size());
        const QM::Base::CTextPoint ptNext = m_nCurrentStep >= 2 ? m_aLeads[1] : token.GetLeadPos();
        const QM::Base::CTextPoint ptStart = m_pRegionMaker->GetSecondRegion().m_ptStart;
        const int nShift = ptNext.y == ptStart.y && ptNext.x > ptStart.x ? ptNext.x - ptStart.x : 1;
        m_aLeads.erase(m_aLeads.begin());
        m_aLeads.insert(m_aLeads.begin() + (m_nCurrentStep - 1), token.GetLeadPos());
        m_aLeads.resize(m_aSteps.size());
        m_pRegionMaker->MergeSecondRegion(nShift);
        return m_pState;
    }
    // Broken: what the steps collected goes back to the first pending region.
    m_nCurrentStep = 0;
    m_pRegionMaker->MergeSecondRegion(0);
    return nullptr;
}

CComposeRuleOutToFixedState::CComposeRuleOutToFixedState(CState* pTarget, CState* pState,
                                                         CRegionMaker* pRegionMaker)
    : CComposeRuleOut(pState, pRegionMaker), m_pTargetState(pTarget)
{
}

CState* CComposeRuleOutToFixedState::GetTargetState()
{
    return m_pTargetState;
}

} // namespace QM::SyntaxParser
