#include "Synx/Components/State/SCSSStates.h"

#include "Lib/SynxBase/DefRegions.h"
#include "Synx/Components/State/NestedStyleRules.h"

namespace QM::SyntaxParser
{

using namespace StyleTokens;

namespace
{

// The two SCSS regions: the "$" of a variable and its name.
ISynRegion* VarDollar(CSCSSStatesSystem* pSystem)
{
    return pSystem->Css().m_pScss->m_pVarDollar;
}
ISynRegion* Variable(CSCSSStatesSystem* pSystem)
{
    return pSystem->Css().m_pScss->m_pVariable;
}

} // namespace

CState* CSCSSPseudoState::GetParentState()
{
    CState* pOuter = m_pSys->GetBodyOrStart();
    return pOuter == m_pSys->m_pBody ? m_pSys->m_pAfterPseudo : pOuter;
}

void CSCSSSelectorState::BuildRules()
{
    NestedRules::Selector(*this, *m_pSys);
}

void CSCSSSelectorDotState::BuildRules()
{
    NestedRules::SelectorDot(*this, *m_pSys);
}

void CSCSSSelectorIDState::BuildRules()
{
    NestedRules::SelectorID(*this, *m_pSys);
}

void CSCSSSelectorPseudoClassState::BuildRules()
{
    NestedRules::SelectorPseudoClass(*this, *m_pSys);
}

void CSCSSSelectorPseudoElementState::BuildRules()
{
    NestedRules::SelectorPseudoElement(*this, *m_pSys);
}

void CSCSSBodyState::BuildRules()
{
    m_nDepth = 0;
    NestedRules::Body(*this, *m_pSys, m_pSys->m_pVarDollar);
}

void CSCSSBodyParamOrSelectorState::BuildRules()
{
    NestedRules::BodyParamOrSelector(*this, *m_pSys);
}

void CSCSSBodyParamValueStartState::BuildRules()
{
    NestedRules::BodyParamValueStart(*this, *m_pSys);
}

void CSCSSBodyParamValueState::BuildRules()
{
    NestedRules::BodyParamValue(*this, *m_pSys);
}

void CSCSSBodyParentState::BuildRules()
{
    NestedRules::BodyParent(*this, *m_pSys);
}

void CSCSSStringInValueBackSlashState::BindStringState()
{
    SetParentState(m_pSys->m_pStringInValue);
}

void CSCSSStringInValueBackSlashState::BuildRules()
{
    NestedRules::StringInValueBackSlash(*this, *m_pSys);
}

void CSCSSCommentBeginState::BuildRules()
{
    NestedRules::CommentBegin(*this, *m_pSys, m_pSys->m_pCommentContent);
}

void CSCSSParamValueCommentBeginState::BuildRules()
{
    SetParentState(m_pSys->m_pBodyParamValue);
    NestedRules::CommentBegin(*this, *m_pSys, m_pSys->m_pParamValueCommentContent);
}

void CSCSSParamValueCommentContentState::BuildRules()
{
    SetParentState(m_pSys->m_pBodyParamValue);
    TCommentContentState::BuildRules();
}

void CSCSSAtState::BuildRules()
{
    AddEnterToken(Punct(L"@"));
    CRuleList r = Rules();
    r.OneRegionOut(WordNoSpace(), L.m_pAtRuleName);
    r.OneRegionOut(CssIdentNoSpace(), L.m_pAtRuleName);
    r.PhpOut(Any(), L.m_aCBase[1]);
}

void CSCSSBaseState::BuildRules()
{
    NestedRules::Base(*this, *m_pSys, m_pSys->m_pVarDollar);
}

CState* CSCSSBaseState::FindNextState(const CToken& token)
{
    return FindNextStateWithBrackets(token);
}

void SCSSSelectorAttributeState::BuildRules()
{
    NestedRules::SelectorAttribute(*this, *m_pSys);
}

void SCSSSelectorAttrEqState::BuildRules()
{
    NestedRules::SelectorAttrEq(*this, *m_pSys);
}

CState* SCSSSelectorAttrEqState::FindNextState(const CToken& token)
{
    FoldLoneOperator(*m_pSys->GetRegionMaker(), token);
    return CState::FindNextState(token);
}

void SCSSSelectorValueState::BuildRules()
{
    NestedRules::SelectorValue(*this, *m_pSys);
}

void CSCSSVarDollarState::BuildRules()
{
    AddEnterToken(Punct(L"$"));
    CRuleList r = Rules();
    r.Enter(m_pSys->m_pVarName, VarDollar(m_pSys));
    r.Simple(Punct(L"$"));
    r.PhpOut(Any(), L.m_aCBase[1]);
}

void CSCSSVarNameState::BuildRules()
{
    NestedRules::VarName(*this, *m_pSys, Variable(m_pSys));
}

void CSCSSVarValueState::BuildRules()
{
    AddEnterToken(Punct(L":"));
    AddEnterToken(Punct(L"="));
    Rules().PhpOut(Any());
}

void CSCSSInterpolationBodyState::BuildRules()
{
    NestedRules::InterpolationBody(*this, *m_pSys);
}

void CSCSSInterpolationVariableState::BuildRules()
{
    SetParentState(m_pSys->m_pInterpolationBody);
    AddEnterToken(Punct(L"$"));
    CRuleList r = Rules();
    r.Out(WordNoSpace(), VarDollar(m_pSys), Variable(m_pSys));
    r.Out(CssIdentNoSpace(), VarDollar(m_pSys), Variable(m_pSys));
    r.PhpOut(Any(), L.m_aCBase[1]);
}

} // namespace QM::SyntaxParser
