#pragma once
// The rule tables that the LESS and SCSS machines share state for state: both
// are CSS with nested rule sets, and their sister states hold the same rules.
// Each function sets up one state of either system (TSystem names the sisters
// with the same members).

#include "Lib/SynxBase/States.h"
#include "Synx/Components/State/CSSFamilySystem.h"

namespace QM::SyntaxParser::NestedRules
{

template <class TSystem> CRuleList RulesOf(CState& state, TSystem& sys)
{
    return CRuleList(&state, sys.GetRegionMaker());
}

// The rules of a state that the punctuation szEnter enters and that returns to
// pParent (when given).
template <class TSystem>
CRuleList EnteredBy(CState& state, TSystem& sys, const wchar_t* szEnter, CState* pParent = nullptr)
{
    if (pParent)
        state.SetParentState(pParent);
    state.AddEnterToken(StyleTokens::Punct(szEnter));
    return RulesOf(state, sys);
}

// The top level; pVariable (SCSS's "$") is entered before the selector parts.
template <class TSystem> void Base(CState& s, TSystem& sys, CState* pVariable)
{
    const SCssLabels& L = *sys.m_pLabels;
    s.AddEnterToken(StyleTokens::Any());
    CRuleList r = RulesOf(s, sys);
    r.Enter(sys.m_pCommentBegin, L.m_aCBase[1]);
    r.Enter(sys.m_pSelectorID, L.m_aCBase[1]);
    r.Enter(sys.m_pSelectorDot, L.m_aCBase[1]);
    r.Enter(sys.m_pAt, L.m_aCBase[1]);
    r.Enter(sys.m_pSelectorPseudoClass, L.m_aCBase[1]);
    r.Enter(sys.m_pBody, nullptr, L.m_pBOpenBracket);
    r.Enter(sys.m_pSelectorAttribute, L.m_aCBase[1], L.m_pCOpenBracket);
    if (pVariable)
        r.Enter(pVariable, L.m_aCBase[1]);
    r.SelectorParts(L);
}

// A rule set's body; pVariable (SCSS's "$") is entered before a nested "{".
template <class TSystem> void Body(CState& s, TSystem& sys, CState* pVariable)
{
    const SCssLabels& L = *sys.m_pLabels;
    CRuleList r = EnteredBy(s, sys, L"{", sys.m_pBase);
    r.Enter(sys.m_pBodyParent, L.m_aCBase[1]);
    r.Enter(sys.m_pCommentBegin, L.m_aCBase[1]);
    r.Enter(sys.m_pAt, L.m_aCBase[1]);
    r.Enter(sys.m_pSelectorID, L.m_aCBase[1]);
    r.Enter(sys.m_pSelectorDot, L.m_aCBase[1]);
    r.Enter(sys.m_pBodyParamOrSelector, L.m_aCBase[1]);
    r.Enter(sys.m_pBodyParamValueStart, L.m_aCBase[1]);
    if (pVariable)
        r.Enter(pVariable, L.m_aCBase[1]);
    r.Enter(sys.m_pBody, L.m_aCBase[1], L.m_pBOpenBracket);
    r.Out(StyleTokens::Punct(L"}"), L.m_aCBase[1], L.m_pBCloseBracket);
    r.Enter(sys.m_pStringInBody, L.m_aCBase[1], L.m_pString1);
    r.Simple(StyleTokens::Any(), L.m_aCBase[1]);
}

// The rest of a selector after a class or id.
template <class TSystem> void Selector(CState& s, TSystem& sys)
{
    const SCssLabels& L = *sys.m_pLabels;
    s.AddEnterToken(StyleTokens::Word());
    s.AddEnterToken(StyleTokens::CssIdent());
    CRuleList r = RulesOf(s, sys);
    r.Enter(sys.m_pSelectorID, L.m_pElementName1);
    r.Enter(sys.m_pSelectorDot, L.m_pElementName1);
    r.Enter(sys.m_pSelectorPseudoClass, L.m_pElementName1);
    r.Enter(sys.m_pBody, L.m_pElementName1, L.m_pBOpenBracket);
    r.SelectorContinued(L);
}

template <class TSystem> void SelectorDot(CState& s, TSystem& sys)
{
    EnteredBy(s, sys, L".", sys.m_pSelector).ClassName(*sys.m_pLabels);
}

// "#": an id, or "#{" an interpolation.
template <class TSystem> void SelectorID(CState& s, TSystem& sys)
{
    const SCssLabels& L = *sys.m_pLabels;
    CRuleList r = EnteredBy(s, sys, L"#", sys.m_pSelector);
    r.Enter(sys.m_pInterpolationBody, L.m_aCBase[1], L.m_pCOpenBracket);
    r.ElementId(L);
}

template <class TSystem> void SelectorPseudoClass(CState& s, TSystem& sys)
{
    EnteredBy(s, sys, L":").PseudoClass(*sys.m_pLabels, sys.m_pSelectorPseudoElement);
}

template <class TSystem> void SelectorPseudoElement(CState& s, TSystem& sys)
{
    EnteredBy(s, sys, L":").PseudoElement(*sys.m_pLabels);
}

template <class TSystem> void SelectorAttribute(CState& s, TSystem& sys)
{
    EnteredBy(s, sys, L"[", sys.m_pSelector)
        .AttributeName(*sys.m_pLabels, sys.m_pSelectorAttrEq, sys.m_pSelectorValue);
}

template <class TSystem> void SelectorAttrEq(CState& s, TSystem& sys)
{
    s.SetParentState(sys.m_pSelectorAttribute);
    RulesOf(s, sys).AttributeOperator(*sys.m_pLabels, sys.m_pSelectorValue);
}

template <class TSystem> void SelectorValue(CState& s, TSystem& sys)
{
    EnteredBy(s, sys, L"=", sys.m_pSelector).AttributeValue(*sys.m_pLabels);
}

// A name inside a body: ":" makes it a property, "{" a nested selector.
template <class TSystem> void BodyParamOrSelector(CState& s, TSystem& sys)
{
    const SCssLabels& L = *sys.m_pLabels;
    s.SetParentState(sys.m_pSelector);
    s.AddEnterToken(StyleTokens::Word());
    s.AddEnterToken(StyleTokens::CssIdent());
    CRuleList r = RulesOf(s, sys);
    r.EnterAddSecondToken(sys.m_pSelectorOrProperty);
    r.Enter(sys.m_pBodyParamValueStart, L.m_pParamName);
    r.Enter(sys.m_pBody, L.m_pElementName1, L.m_pBOpenBracket);
    r.PhpOutToState(StyleTokens::Punct(L"}"), sys.m_pBody);
    r.PhpOutToState(StyleTokens::Punct(L";"), sys.m_pBody);
    r.PhpOut(StyleTokens::Any());
}

template <class TSystem> void BodyParamValueStart(CState& s, TSystem& sys)
{
    const SCssLabels& L = *sys.m_pLabels;
    CRuleList r = EnteredBy(s, sys, L":", sys.m_pBodyParamValue);
    r.Enter(sys.m_pBody, L.m_aCBase[4], L.m_pBOpenBracket);
    r.PhpOut(StyleTokens::Any(), L.m_aCBase[4]);
}

template <class TSystem> void BodyParamValue(CState& s, TSystem& sys)
{
    const SCssLabels& L = *sys.m_pLabels;
    CRuleList r = EnteredBy(s, sys, L":", sys.m_pBody);
    r.Enter(sys.m_pUrlInValue);
    r.Enter(sys.m_pParamValueCommentBegin, L.m_pParamValue);
    r.Enter(sys.m_pStringInValue);
    r.Enter(sys.m_pBodyInValue);
    r.Out(StyleTokens::Punct(L";"), L.m_pParamValue, L.m_aCBase[5]);
    r.PhpOut(StyleTokens::Punct(L"}"), L.m_pParamValue);
    r.Simple(StyleTokens::Any());
}

// "&", the parent selector.
template <class TSystem> void BodyParent(CState& s, TSystem& sys)
{
    const SCssLabels& L = *sys.m_pLabels;
    CRuleList r = EnteredBy(s, sys, L"&", sys.m_pBody);
    r.Enter(sys.m_pSelectorPseudoClass, L.m_aCBase[1]);
    r.PhpOut(StyleTokens::Any(), L.m_aCBase[1]);
}

template <class TSystem> void StringInValueBackSlash(CState& s, TSystem& sys)
{
    CRuleList r = EnteredBy(s, sys, L"\\", sys.m_pStringInValue);
    r.EscapeInString(sys.m_pStringInValue);
    r.PhpOut(StyleTokens::Any());
}

// After "/": a glued "/" or "*" opens the comment (pContent), anything else goes back.
template <class TSystem> void CommentBegin(CState& s, TSystem& sys, CState* pContent)
{
    CRuleList r = EnteredBy(s, sys, L"/");
    r.Enter(pContent, sys.m_pLabels->m_pComment1);
    r.PhpOut(StyleTokens::Any());
}

// A variable's name: ":" (and in SCSS "=") begins its definition.
template <class TSystem> void VarName(CState& s, TSystem& sys, ISynRegion* pVariable)
{
    s.AddEnterToken(StyleTokens::CssIdentNoSpace());
    s.AddEnterToken(StyleTokens::WordNoSpace());
    CRuleList r = RulesOf(s, sys);
    r.Enter(sys.m_pVarValue, pVariable, sys.m_pLabels->m_aCBase[1]);
    r.PhpOut(StyleTokens::Any(), pVariable);
}

// Between the braces of an interpolation; a variable's entry decides its first rule.
template <class TSystem> void InterpolationBody(CState& s, TSystem& sys)
{
    const SCssLabels& L = *sys.m_pLabels;
    CRuleList r = EnteredBy(s, sys, L"{");
    r.Enter(sys.m_pInterpolationVariable, L.m_aCBase[1]);
    r.OneRegionOut(StyleTokens::Punct(L"}"), L.m_pCCloseBracket);
    r.Simple(StyleTokens::Any(), L.m_aCBase[1]);
}

} // namespace QM::SyntaxParser::NestedRules
