#include "Lib/SynxBase/States.h"

#include "Interface/Base/Exception.h"
#include "Lib/SynxBase/StateRules.h"
#include "Lib/SynxBase/TokenComparer.h"
#include "Lib/SynxBase/Tokens.h"

#include <string>
#include <typeinfo>

namespace QM::SyntaxParser
{

CState::CState(CStatesSystemBase* pStatesSystem) : m_pStatesSystem(pStatesSystem) {}

CState::~CState()
{
    for (CStateRuleBase* pRule : m_aRules)
        if (pRule && pRule->m_nValid == 10)
            delete pRule;
    m_aRules.clear();
    ClearEnterTokens();
    m_aListeners.clear();
    m_pReturnState = nullptr;
    m_nValid = 100;
}

void CState::AddRule(CStateRuleBase* pRule, int nPos)
{
    if (nPos == -1)
    {
        m_aRules.push_back(pRule);
        return;
    }
    if (!(0 <= nPos && nPos < int(m_aRules.size())))
        throw QM::Base::CCriticalError(std::string("0 <= nPos && nPos < int(m_aRules.size())"), __LINE__,
                                       __FILE__);
    m_aRules.insert(m_aRules.begin() + nPos, pRule);
}

bool CState::OnEnter(const CToken& token)
{
    for (const CTokenComparer* pComparer : m_aEnterTokens)
        if (pComparer->Matches(token))
        {
            for (CStateRuleBase* pListener : m_aListeners)
                pListener->Feed(token);
            return true;
        }
    return false;
}

CState* CState::FindNextState(const CToken& token)
{
    for (CStateRuleBase* pRule : m_aRules)
        if (CState* pNext = pRule->Apply(token))
        {
            pNext->OnActivate();
            return pNext;
        }
    throw QM::Base::CWorkError(std::wstring(L"Parser States Error!!!"), __LINE__, __FILE__);
}

void CState::FlushRegion()
{
    if (!m_aRules.empty())
        m_aRules.front()->Flush();
}

void CState::ReleaseComparer(CTokenComparer* pComparer)
{
    delete pComparer;
}

void CState::ResetRules()
{
    for (CStateRuleBase* pRule : m_aRules)
        pRule->Reset();
}

void CState::ClearEnterTokens()
{
    for (CTokenComparer* pComparer : m_aEnterTokens)
        if (pComparer && pComparer->m_nValid == 10)
            delete pComparer;
    m_aEnterTokens.clear();
}

bool ClosesAtQuote(const CStateRuleBase* pRule, const CToken& token, const ISynRegion* pBody,
                   const ISynRegion* pClose)
{
    const auto* pOld = dynamic_cast<const COutRule*>(pRule);
    return pOld && typeid(*pOld) == typeid(COutRule) && pOld->GetComparer() &&
           typeid(*pOld->GetComparer()) == typeid(CTokenComparer) &&
           pOld->GetComparer()->GetKind() == token.GetType() && pOld->GetComparer()->GetText() == token.GetText() &&
           pOld->GetRegion(0) == pBody && pOld->GetRegion(1) == pClose;
}

CStringState::CStringState(CStatesSystemBase* pStatesSystem, CRegionMaker* pRegionMaker)
    : CState(pStatesSystem), m_pRegionMaker(pRegionMaker)
{
    AddEnterToken(new CTokenComparer(TokenPunct, L"'"));
    AddEnterToken(new CTokenComparer(TokenPunct, L"\""));
    AddRule((new COutRule(new CTokenComparer(TokenPunct, L"\""), this, m_pRegionMaker))
                ->AddRegion(m_pStringRegion)
                ->AddRegion(m_pDelimiterRegion));
}

void CStringState::BuildRules()
{
    AddRule(new CSimpleRule(new CAllTokenComparer, this, m_pRegionMaker));
}

bool CStringState::OnEnter(const CToken& token)
{
    if (!CState::OnEnter(token))
        return false;
    if (m_aRules.empty())
        throw QM::Base::CCriticalError(std::string("m_aRules.size()"), __LINE__, __FILE__);
    // The string ends at the same delimiter it began with, and the closing rule
    // carries the regions the state has now. A rule that already does both is kept:
    // most strings open with the delimiter the last one had.
    if (ClosesAtQuote(m_aRules.front(), token, m_pStringRegion, m_pDelimiterRegion))
        return true;
    CStateRuleBase* pClose = (new COutRule(new CTokenComparer(token), this, m_pRegionMaker))
                                 ->AddRegion(m_pStringRegion)
                                 ->AddRegion(m_pDelimiterRegion);
    delete m_aRules.front();
    m_aRules.front() = pClose;
    return true;
}

} // namespace QM::SyntaxParser
