#include "Synx/Components/State/LESSStates.h"

#include "Lib/SynxBase/DefRegions.h"
#include "Synx/Components/State/NestedStyleRules.h"

namespace QM::SyntaxParser
{

using namespace StyleTokens;

namespace
{

// The two LESS regions: the "@" of a variable and its name.
ISynRegion* VarAmp(CLESSStatesSystem* pSystem)
{
    return pSystem->Css().m_pLess->m_pVarAmp;
}
ISynRegion* Variable(CLESSStatesSystem* pSystem)
{
    return pSystem->Css().m_pLess->m_pVariable;
}

} // namespace

// ---- top level, selectors and rule sets ---------------------------------------------------

CState* CLESSPseudoState::GetParentState()
{
    CState* pOuter = m_pSys->GetBodyOrBase();
    return pOuter == m_pSys->m_pBody ? m_pSys->m_pAfterPseudo : pOuter;
}

void CLESSBaseState::BuildRules()
{
    NestedRules::Base(*this, *m_pSys, nullptr);
}

CState* CLESSBaseState::FindNextState(const CToken& token)
{
    return FindNextStateWithBrackets(token);
}

void CLESSBodyState::BuildRules()
{
    m_nDepth = 0;
    NestedRules::Body(*this, *m_pSys, nullptr);
}

void CLESSBodyParentState::BuildRules()
{
    NestedRules::BodyParent(*this, *m_pSys);
}

void CLESSBodyParamOrSelectorState::BuildRules()
{
    NestedRules::BodyParamOrSelector(*this, *m_pSys);
}

void CLESSSelectorState::BuildRules()
{
    NestedRules::Selector(*this, *m_pSys);
}

void CLESSSelectorDotState::BuildRules()
{
    NestedRules::SelectorDot(*this, *m_pSys);
}

void CLESSSelectorIDState::BuildRules()
{
    NestedRules::SelectorID(*this, *m_pSys);
}

void CLESSSelectorPseudoClassState::BuildRules()
{
    NestedRules::SelectorPseudoClass(*this, *m_pSys);
}

void CLESSSelectorPseudoElementState::BuildRules()
{
    NestedRules::SelectorPseudoElement(*this, *m_pSys);
}

void LESSSelectorAttributeState::BuildRules()
{
    NestedRules::SelectorAttribute(*this, *m_pSys);
}

void LESSSelectorAttrEqState::BuildRules()
{
    NestedRules::SelectorAttrEq(*this, *m_pSys);
}

CState* LESSSelectorAttrEqState::FindNextState(const CToken& token)
{
    FoldLoneOperator(*m_pSys->GetRegionMaker(), token);
    return CState::FindNextState(token);
}

void LESSSelectorValueState::BuildRules()
{
    NestedRules::SelectorValue(*this, *m_pSys);
}

// ---- declarations, variables, interpolation and comments ----------------------------------

void CLESSBodyParamValueStartState::BuildRules()
{
    NestedRules::BodyParamValueStart(*this, *m_pSys);
}

void CLESSBodyParamValueState::BuildRules()
{
    NestedRules::BodyParamValue(*this, *m_pSys);
}

void CLESSStringInValueBackSlashState::BuildRules()
{
    NestedRules::StringInValueBackSlash(*this, *m_pSys);
}

void CLESSCommentBeginState::BuildRules()
{
    NestedRules::CommentBegin(*this, *m_pSys, m_pSys->m_pCommentContent);
}

void CLESSParamValueCommentBeginState::BuildRules()
{
    SetParentState(m_pSys->m_pBodyParamValue);
    NestedRules::CommentBegin(*this, *m_pSys, m_pSys->m_pParamValueCommentContent);
}

void CLESSParamValueCommentContentState::BuildRules()
{
    SetParentState(m_pSys->m_pBodyParamValue);
    TCommentContentState::BuildRules();
}

void CLESSAtState::BuildRules()
{
    AddEnterToken(Punct(L"@"));
    CRuleList r = Rules();
    r.OneRegionOut(new CKeywordComparer(m_pSys->m_pAtRules.get()), L.m_pAtRuleName);
    r.Enter(m_pSys->m_pVarName, VarAmp(m_pSys));
    r.Enter(m_pSys->m_pInterpolationBody, Variable(m_pSys), L.m_pCOpenBracket);
    r.PhpOut(Any(), L.m_aCBase[1]);
}

void CLESSVarNameState::BuildRules()
{
    NestedRules::VarName(*this, *m_pSys, Variable(m_pSys));
}

void CLESSVarValueState::BuildRules()
{
    AddEnterToken(Punct(L":"));
    Rules().PhpOut(Any());
}

void CLESSInterpolationBodyState::BuildRules()
{
    NestedRules::InterpolationBody(*this, *m_pSys);
}

void CLESSInterpolationVariableState::BuildRules()
{
    SetParentState(m_pSys->m_pInterpolationBody);
    AddEnterToken(WordNoSpace());
    AddEnterToken(CssIdentNoSpace());
    Rules().PhpOut(Any(), Variable(m_pSys));
}

} // namespace QM::SyntaxParser
