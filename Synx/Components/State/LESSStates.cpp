#include "Synx/Components/State/LESSStates.h"

#include "Lib/SynxBase/DefRegions.h"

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

void CLESSBaseState::BuildRules()
{
    AddEnterToken(Any());
    CRuleList r = Rules();
    r.Enter(m_pSys->m_pCommentBegin, L.m_aCBase[1]);
    r.Enter(m_pSys->m_pSelectorID, L.m_aCBase[1]);
    r.Enter(m_pSys->m_pSelectorDot, L.m_aCBase[1]);
    r.Enter(m_pSys->m_pAt, L.m_aCBase[1]);
    r.Enter(m_pSys->m_pSelectorPseudoClass, L.m_aCBase[1]);
    r.Enter(m_pSys->m_pBody, nullptr, L.m_pBOpenBracket);
    r.Enter(m_pSys->m_pSelectorAttribute, L.m_aCBase[1], L.m_pCOpenBracket);
    r.SelectorParts(L);
}

CState* CLESSBaseState::FindNextState(const CToken& token)
{
    OnActivate();
    if (ColourBracket(token))
        return this;
    return CState::FindNextState(token);
}

void CLESSBodyState::BuildRules()
{
    m_nDepth = 0;
    SetParentState(m_pSys->m_pBase);
    AddEnterToken(Punct(L"{"));
    CRuleList r = Rules();
    r.Enter(m_pSys->m_pBodyParent, L.m_aCBase[1]);
    r.Enter(m_pSys->m_pCommentBegin, L.m_aCBase[1]);
    r.Enter(m_pSys->m_pAt, L.m_aCBase[1]);
    r.Enter(m_pSys->m_pSelectorID, L.m_aCBase[1]);
    r.Enter(m_pSys->m_pSelectorDot, L.m_aCBase[1]);
    r.Enter(m_pSys->m_pBodyParamOrSelector, L.m_aCBase[1]);
    r.Enter(m_pSys->m_pBodyParamValueStart, L.m_aCBase[1]);
    r.Enter(m_pSys->m_pBody, L.m_aCBase[1], L.m_pBOpenBracket);
    r.Out(Punct(L"}"), L.m_aCBase[1], L.m_pBCloseBracket);
    r.Simple(Any(), L.m_aCBase[1]);
}

void CLESSBodyParentState::BuildRules()
{
    SetParentState(m_pSys->m_pBody);
    AddEnterToken(Punct(L"&"));
    CRuleList r = Rules();
    r.Enter(m_pSys->m_pSelectorPseudoClass, L.m_aCBase[1]);
    r.PhpOut(Any(), L.m_aCBase[1]);
}

void CLESSBodyParamOrSelectorState::BuildRules()
{
    SetParentState(m_pSys->m_pSelector);
    AddEnterToken(Word());
    AddEnterToken(CssIdent());
    CRuleList r = Rules();
    r.Enter(m_pSys->m_pBodyParamValueStart, L.m_pParamName);
    r.Enter(m_pSys->m_pBody, L.m_pElementName1, L.m_pBOpenBracket);
    r.PhpOutToState(Punct(L"}"), m_pSys->m_pBody);
    r.PhpOutToState(Punct(L";"), m_pSys->m_pBody);
    r.PhpOut(Any());
}

void CLESSSelectorState::BuildRules()
{
    AddEnterToken(Word());
    AddEnterToken(CssIdent());
    CRuleList r = Rules();
    r.Enter(m_pSys->m_pSelectorID, L.m_pElementName1);
    r.Enter(m_pSys->m_pSelectorDot, L.m_pElementName1);
    r.Enter(m_pSys->m_pSelectorPseudoClass, L.m_pElementName1);
    r.Enter(m_pSys->m_pBody, L.m_pElementName1, L.m_pBOpenBracket);
    r.SelectorContinued(L);
}

void CLESSSelectorDotState::BuildRules()
{
    SetParentState(m_pSys->m_pSelector);
    AddEnterToken(Punct(L"."));
    CRuleList r = Rules();
    r.ClassName(L);
}

void CLESSSelectorIDState::BuildRules()
{
    SetParentState(m_pSys->m_pSelector);
    AddEnterToken(Punct(L"#"));
    CRuleList r = Rules();
    r.Enter(m_pSys->m_pInterpolationBody, L.m_aCBase[1], L.m_pCOpenBracket);
    r.ElementId(L);
}

void CLESSSelectorPseudoClassState::BuildRules()
{
    AddEnterToken(Punct(L":"));
    CRuleList r = Rules();
    r.PseudoClass(L, m_pSys->m_pSelectorPseudoElement);
}

void CLESSSelectorPseudoElementState::BuildRules()
{
    AddEnterToken(Punct(L":"));
    CRuleList r = Rules();
    r.PseudoElement(L);
}

void LESSSelectorAttributeState::BuildRules()
{
    SetParentState(m_pSys->m_pSelector);
    AddEnterToken(Punct(L"["));
    CRuleList r = Rules();
    r.AttributeName(L, m_pSys->m_pSelectorAttrEq, m_pSys->m_pSelectorValue);
}

void LESSSelectorAttrEqState::BuildRules()
{
    SetParentState(m_pSys->m_pSelectorAttribute);
    Rules().AttributeOperator(L, m_pSys->m_pSelectorValue);
}

CState* LESSSelectorAttrEqState::FindNextState(const CToken& token)
{
    FoldLoneOperator(*m_pSys->GetRegionMaker(), token);
    return CState::FindNextState(token);
}

void LESSSelectorValueState::BuildRules()
{
    SetParentState(m_pSys->m_pSelector);
    AddEnterToken(Punct(L"="));
    CRuleList r = Rules();
    r.AttributeValue(L);
}

// ---- declarations, variables, interpolation and comments ----------------------------------

void CLESSBodyParamValueStartState::BuildRules()
{
    SetParentState(m_pSys->m_pBodyParamValue);
    AddEnterToken(Punct(L":"));
    CRuleList r = Rules();
    r.Enter(m_pSys->m_pBody, L.m_aCBase[4], L.m_pBOpenBracket);
    r.PhpOut(Any(), L.m_aCBase[4]);
}

void CLESSBodyParamValueState::BuildRules()
{
    SetParentState(m_pSys->m_pBody);
    AddEnterToken(Punct(L":"));
    CRuleList r = Rules();
    r.Enter(m_pSys->m_pParamValueCommentBegin, L.m_pParamValue);
    r.Enter(m_pSys->m_pStringInValue);
    r.Enter(m_pSys->m_pBodyInValue);
    r.Out(Punct(L";"), L.m_pParamValue, L.m_aCBase[5]);
    r.PhpOut(Punct(L"}"), L.m_pParamValue);
    r.Simple(Any());
}

void CLESSStringInValueBackSlashState::BuildRules()
{
    SetParentState(m_pSys->m_pStringInValue);
    AddEnterToken(Punct(L"\\"));
    CRuleList r = Rules();
    r.EscapeInString(m_pSys->m_pStringInValue);
    r.PhpOut(Any());
}

void CLESSCommentBeginState::BuildRules()
{
    AddEnterToken(Punct(L"/"));
    CRuleList r = Rules();
    r.Enter(m_pSys->m_pCommentContent, L.m_pComment1);
    r.PhpOut(Any());
}

void CLESSParamValueCommentBeginState::BuildRules()
{
    SetParentState(m_pSys->m_pBodyParamValue);
    AddEnterToken(Punct(L"/"));
    CRuleList r = Rules();
    r.Enter(m_pSys->m_pParamValueCommentContent, L.m_pComment1);
    r.PhpOut(Any());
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
    r.OneRegionOut(new CKeywordComparer(&m_pSys->m_atRules), L.m_pAtRuleName);
    r.Enter(m_pSys->m_pVarName, VarAmp(m_pSys));
    r.Enter(m_pSys->m_pInterpolationBody, Variable(m_pSys), L.m_pCOpenBracket);
    r.PhpOut(Any(), L.m_aCBase[1]);
}

void CLESSVarNameState::BuildRules()
{
    AddEnterToken(CssIdentNoSpace());
    AddEnterToken(WordNoSpace());
    CRuleList r = Rules();
    r.Enter(m_pSys->m_pVarValue, Variable(m_pSys), L.m_aCBase[1]);
    r.PhpOut(Any(), Variable(m_pSys));
}

void CLESSVarValueState::BuildRules()
{
    AddEnterToken(Punct(L":"));
    Rules().PhpOut(Any());
}

void CLESSInterpolationBodyState::BuildRules()
{
    AddEnterToken(Punct(L"{"));
    CRuleList r = Rules();
    r.Enter(m_pSys->m_pInterpolationVariable, L.m_aCBase[1]);
    r.OneRegionOut(Punct(L"}"), L.m_pCCloseBracket);
    r.Simple(Any(), L.m_aCBase[1]);
}

void CLESSInterpolationVariableState::BuildRules()
{
    SetParentState(m_pSys->m_pInterpolationBody);
    AddEnterToken(WordNoSpace());
    AddEnterToken(CssIdentNoSpace());
    Rules().PhpOut(Any(), Variable(m_pSys));
}

} // namespace QM::SyntaxParser
