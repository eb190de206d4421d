#include "Synx/Components/State/CSSStates.h"

#include "Interface/Base/Exception.h"
#include "Lib/SynxBase/DefRegions.h"
#include "Lib/SynxBase/RegionMaker.h"
#include "Lib/SynxBase/StateRules.h"
#include "Lib/SynxBase/TokenComparer.h"
#include "Lib/SynxBase/Tokens.h"

#include <string>

namespace QM::SyntaxParser
{

using namespace StyleTokens;

namespace
{

// Replaces a state's first rule (a closer rebuilt for each construct that opens).
void ReplaceFirstRule(std::vector<CStateRuleBase*>& aRules, CStateRuleBase* pRule)
{
    delete aRules.front();
    aRules.front() = pRule;
}

} // namespace

void CCSSStateBase::SetValueStringQuotes(const wchar_t* szOnly)
{
    m_pSys->m_pStringInValue->SetQuotes(szOnly);
    m_pSys->m_pInlineStringInValue->SetQuotes(szOnly);
}

// ---- selectors ------------------------------------------------------------------------------

void CCSSBaseState::BuildRules()
{
    AddEnterToken(Any());
    CRuleList r = Rules();
    r.Enter(m_pSys->m_pCloseBracket, L.m_aCBase[1], nullptr, m_pSys->m_nBaseId);
    r.NoContextOutFrom(m_pSys->m_pInlineEnd);
    r.Enter(m_pSys->m_pCommentBegin, L.m_aCBase[1]);
    r.Enter(m_pSys->m_pSelectorID, L.m_aCBase[1]);
    r.Enter(m_pSys->m_pSelectorDot, L.m_aCBase[1]);
    r.Enter(m_pSys->m_pSelectorNumber, L.m_aCBase[1]);
    r.Enter(m_pSys->m_pAt, L.m_aCBase[1]);
    r.Enter(m_pSys->m_pSelectorPseudoClass, L.m_aCBase[1]);
    r.Enter(m_pSys->m_pBody, nullptr, L.m_pBOpenBracket);
    r.Enter(m_pSys->m_pSelectorAttribute, L.m_aCBase[1], L.m_pCOpenBracket);
    r.SelectorParts(L);
}

CState* CCSSBaseState::FindNextState(const CToken& token)
{
    return FindNextStateWithBrackets(token);
}

void CCSSSelectorDotState::BuildRules()
{
    SetParentState(m_pSys->m_pBase);
    AddEnterToken(Punct(L"."));
    CRuleList r = Rules();
    r.ClassName(L);
}

void CCSSSelectorNumberState::BuildRules()
{
    SetParentState(m_pSys->m_pBase);
    AddEnterToken(Digit());
    CRuleList r = Rules();
    r.OneRegionOut(Punct(L"%"), L.m_pElementName2);
    r.Simple(Punct(L"."));
    r.PhpOut(Any(), L.m_aCBase[1]);
}

void CCSSSelectorIDState::BuildRules()
{
    SetParentState(m_pSys->m_pBase);
    AddEnterToken(Punct(L"#"));
    CRuleList r = Rules();
    r.ElementId(L);
}

void CCSSSelectorPseudoClassState::BuildRules()
{
    SetParentState(m_pSys->m_pBase);
    AddEnterToken(Punct(L":"));
    CRuleList r = Rules();
    r.PseudoClass(L, m_pSys->m_pSelectorPseudoElement);
}

void CCSSSelectorPseudoElementState::BuildRules()
{
    SetParentState(m_pSys->m_pBase);
    AddEnterToken(Punct(L":"));
    CRuleList r = Rules();
    r.PseudoElement(L);
}

void CSSSelectorAttributeState::BuildRules()
{
    SetParentState(m_pSys->m_pBase);
    AddEnterToken(Punct(L"["));
    CRuleList r = Rules();
    r.AttributeName(L, m_pSys->m_pSelectorAttrEq, m_pSys->m_pSelectorValue);
}

void CSSSelectorAttrEqState::BuildRules()
{
    SetParentState(m_pSys->m_pSelectorAttribute);
    Rules().AttributeOperator(L, m_pSys->m_pSelectorValue);
}

CState* CSSSelectorAttrEqState::FindNextState(const CToken& token)
{
    FoldLoneOperator(*m_pSys->GetRegionMaker(), token);
    return CState::FindNextState(token);
}

void CSSSelectorValueState::BuildRules()
{
    SetParentState(m_pSys->m_pBase);
    AddEnterToken(Punct(L"="));
    CRuleList r = Rules();
    r.AttributeValue(L);
}

// ---- declarations ---------------------------------------------------------------------------

void CCSSBodyState::BuildRules()
{
    SetParentState(m_pSys->m_pBase);
    AddEnterToken(Punct(L"{"));
    CRuleList r = Rules();
    r.Enter(m_pSys->m_pCloseBracket, L.m_aCBase[1], nullptr, m_pSys->m_nBodyId);
    r.NoContextOutFrom(m_pSys->m_pInlineEnd);
    r.Enter(m_pSys->m_pBodyCommentBegin);
    r.Enter(m_pSys->m_pBodyParam, L.m_aCBase[1]);
    r.Enter(m_pSys->m_pBodyParamValue, nullptr, L.m_aCBase[4]);
    r.OneRegionOut(Punct(L"}"), L.m_pBCloseBracket);
    r.Simple(Any(), L.m_aCBase[1]);
}

void CCSSBodyParamState::BuildRules()
{
    SetParentState(m_pSys->m_pBody);
    AddEnterToken(Word());
    AddEnterToken(CssIdent());
    Rules().PhpOut(Any(), L.m_pParamName);
}

void CCSSBodyParamValueState::BuildRules()
{
    SetParentState(m_pSys->m_pBody);
    AddEnterToken(Punct(L":"));
    CRuleList r = Rules();
    r.Enter(m_pSys->m_pOpenTagBr, L.m_pParamValue, nullptr, m_pSys->m_nBodyParamValueId);
    r.Enter(m_pSys->m_pParamValueCommentBegin, L.m_pParamValue);
    r.Enter(m_pSys->m_pStringInValue);
    r.Out(Punct(L";"), L.m_pParamValue, L.m_aCBase[5]);
    r.PhpOut(Punct(L"}"), L.m_pParamValue);
    r.NoContextOutFrom(m_pSys->m_pInlineEnd, L.m_pParamValue);
    r.Simple(Any());
}

CState* CCSSStringInValueState::ValueState() const
{
    return m_pSys->m_pBodyParamValue;
}

void CCSSStringInValueState::BuildRules()
{
    SetParentState(ValueState());
    SetQuotes(nullptr);
    CRuleList r = Rules();
    r.OutNoRegion(Punct(L"\""), L.m_pParamValue);
    r.Enter(m_pSys->m_pStringInValueBackSlash);
    r.PhpOut(Punct(L"}"), L.m_pParamValue);
    r.Simple(Any());
}

void CCSSStringInValueState::SetQuotes(const wchar_t* szOnly)
{
    ClearEnterTokens();
    if (szOnly)
        AddEnterToken(Punct(szOnly));
    else
    {
        AddEnterToken(Punct(L"'"));
        AddEnterToken(Punct(L"\""));
    }
}

bool CCSSStringInValueState::OnEnter(const CToken& token)
{
    if (!CState::OnEnter(token))
        return false;
    RebuildStringCloser(token, L.m_pParamValue);
    return true;
}

void CCSSStringInValueState::ResetRules()
{
    CState::ResetRules();
    SetQuotes(nullptr);
}

void CCSSStringInValueBackSlashState::BindStringState()
{
    SetParentState(m_pSys->m_pStringInValue);
}

void CCSSStringInValueBackSlashState::BuildRules()
{
    BindStringState();
    AddEnterToken(Punct(L"\\"));
    CRuleList r = Rules();
    r.EscapeInString(GetParentState());
    r.PhpOut(Any());
}

// ---- CSS in a style attribute ---------------------------------------------------------------

void CSSInlineStartState::BuildRules()
{
    SetParentState(m_pSys->m_pInlineBody);
    AddEnterToken(Punct(L"\""));
    AddEnterToken(Punct(L"'"));
    Rules().PhpOut(Any(), L.m_pBBase2);
}

bool CSSInlineStartState::OnEnter(const CToken& token)
{
    if (!CState::OnEnter(token))
        return false;
    // The attribute ends at the same quote; inside it only the other quote can
    // open a string in a value.
    m_pSys->m_pInlineEnd->ReleaseComparer(new CTokenComparer(token));
    SetValueStringQuotes(token.GetText().find(L'"') == std::wstring_view::npos ? L"\"" : L"'");
    return true;
}

void CSSInlineEndState::BuildRules()
{
    SetParentState(m_pSys->m_pBase);
    Rules().NoContextOneRegionOut(Any(), L.m_pBBase3);
}

bool CSSInlineEndState::OnEnter(const CToken& token)
{
    if (!CState::OnEnter(token))
        return false;
    // The attribute is over: nothing ends here until the next one opens, and both
    // quotes open strings again.
    ClearEnterTokens();
    SetValueStringQuotes(nullptr);
    return true;
}

void CSSInlineEndState::ReleaseComparer(CTokenComparer* pComparer)
{
    ClearEnterTokens();
    AddEnterToken(pComparer);
}

void CCSSInlineBodyState::BuildRules()
{
    SetParentState(m_pSys->m_pBase);
    AddEnterToken(Punct(L"{"));
    CRuleList r = Rules();
    r.Enter(m_pSys->m_pCloseBracket, L.m_aCBase[1], nullptr, m_pSys->m_nInlineBodyId);
    r.NoContextOutFrom(m_pSys->m_pInlineEnd);
    r.Enter(m_pSys->m_pBodyCommentBegin);
    r.Enter(m_pSys->m_pInlineBodyParam, L.m_aCBase[1]);
    r.Enter(m_pSys->m_pInlineBodyParamValue, nullptr, L.m_aCBase[4]);
    r.Simple(Any(), L.m_aCBase[1]);
}

void CCSSInlineBodyParamState::BuildRules()
{
    SetParentState(m_pSys->m_pInlineBody);
    AddEnterToken(Word());
    AddEnterToken(CssIdent());
    Rules().PhpOut(Any(), L.m_pParamName);
}

void CCSSInlineBodyParamValueState::BuildRules()
{
    SetParentState(m_pSys->m_pInlineBody);
    AddEnterToken(Punct(L":"));
    CRuleList r = Rules();
    r.Enter(m_pSys->m_pInlineStringInValue);
    r.Out(Punct(L";"), L.m_pParamValue, L.m_aCBase[5]);
    r.NoContextOutFrom(m_pSys->m_pInlineEnd, L.m_pParamValue);
    r.Simple(Any());
}

void CCSSInlineStringInValueState::BuildRules()
{
    // As the block's string, without its "}" rule: inline CSS has no braces.
    SetParentState(m_pSys->m_pInlineBodyParamValue);
    SetQuotes(nullptr);
    CRuleList r = Rules();
    r.OutNoRegion(Punct(L"\""), L.m_pParamValue);
    r.Enter(m_pSys->m_pInlineStringInValueBackSlash);
    r.Simple(Any());
}

void CCSSInlineStringInValueBackSlashState::BindStringState()
{
    SetParentState(m_pSys->m_pInlineStringInValue);
}

void CCSSInlineStringInValueBackSlashState::BuildRules()
{
    CCSSStringInValueBackSlashState::BuildRules();
}

// ---- comments -------------------------------------------------------------------------------

CState* CCSSCommentBeginState::Content() const
{
    return m_pSys->m_pCommentContent;
}
CState* CCSSCommentBeginState::Parent() const
{
    return m_pSys->m_pBase;
}
CState* CCSSBodyCommentBeginState::Content() const
{
    return m_pSys->m_pBodyCommentContent;
}
CState* CCSSBodyCommentBeginState::Parent() const
{
    return m_pSys->m_pBody;
}
CState* CCSSParamValueCommentBeginState::Content() const
{
    return m_pSys->m_pParamValueCommentContent;
}
CState* CCSSParamValueCommentBeginState::Parent() const
{
    return m_pSys->m_pBodyParamValue;
}
CState* CCSSAtRuleCommentBeginState::Content() const
{
    return m_pSys->m_pAtRuleCommentContent;
}
CState* CCSSAtRuleCommentBeginState::Parent() const
{
    return m_pSys->m_pAtRule;
}
CState* CCSSCommentContentState::Parent() const
{
    return m_pSys->m_pBase;
}
CState* CCSSBodyCommentContentState::Parent() const
{
    return m_pSys->m_pBody;
}
CState* CCSSParamValueCommentContentState::Parent() const
{
    return m_pSys->m_pBodyParamValue;
}
CState* CCSSAtRuleCommentContentState::Parent() const
{
    return m_pSys->m_pAtRule;
}

void CCSSCommentBeginState::BuildRules()
{
    SetParentState(Parent());
    AddEnterToken(Punct(L"/"));
    CRuleList r = Rules();
    r.Enter(Content(), L.m_pComment1);
    r.PhpOut(Any());
}

void CCSSCommentContentState::BuildRules()
{
    SetParentState(Parent());
    AddEnterToken(PunctNoSpace(L"*"));
    CRuleList r = Rules();
    r.BlockCommentEnd(L.m_pComment2, L.m_pComment3);
    r.Simple(Any());
}

// ---- at-rules -------------------------------------------------------------------------------

void CCSSAtState::BuildRules()
{
    SetParentState(m_pSys->m_pBase);
    AddEnterToken(Punct(L"@"));
    CRuleList r = Rules();
    r.EnterOneRegion(m_pSys->m_pMedia, L.m_pAtRuleName);
    r.EnterOneRegion(m_pSys->m_pKeyframes, L.m_pAtRuleName);
    r.EnterOneRegion(m_pSys->m_pAtRule, L.m_pAtRuleName);
    r.PhpOut(Any(), L.m_aCBase[1]);
}

void CCSSAtRuleState::BuildRules()
{
    SetParentState(m_pSys->m_pBase);
    AddEnterToken(Word());
    AddEnterToken(CssIdent());
    CRuleList r = Rules();
    r.Enter(m_pSys->m_pAtRuleCommentBegin, L.m_aCBase[1]);
    r.Enter(m_pSys->m_pBody, L.m_aCBase[1], L.m_pBOpenBracket);
    r.Enter(m_pSys->m_pString, L.m_aCBase[1], L.m_pString1);
    r.Out(Punct(L";"), L.m_aCBase[1], L.m_aCBase[5]);
    r.Simple(Any());
}

void CCSSMediaState::BuildRules()
{
    SetParentState(m_pSys->m_pBase);
    AddEnterToken(Word(L"media"));
    AddEnterToken(CssIdent(L"media"));
    CRuleList r = Rules();
    r.KeywordSimple(new CKeywordNoCaseComparer(m_pSys->m_pMediaOperators.get()), L.m_aCBase[1], L.m_pMediaOperator);
    r.KeywordSimple(new CKeywordNoCaseComparer(m_pSys->m_pMediaTypes.get()), L.m_aCBase[1], L.m_pMediaType);
    r.KeywordSimple(new CKeywordNoCaseComparer(m_pSys->m_pMediaFeatures.get()), L.m_aCBase[1], L.m_pMediaFeature);
    r.Out(Punct(L";"), L.m_aCBase[1], L.m_aCBase[5]);
    r.Out(Punct(L"{"), L.m_aCBase[1], L.m_pCOpenBracket);
    r.Simple(Any());
}

void CCSSKeyframesState::BuildRules()
{
    SetParentState(m_pSys->m_pBase);
    AddEnterToken(Word(L"keyframes"));
    AddEnterToken(CssIdent(L"keyframes"));
    AddEnterToken(CssIdent(L"-webkit-keyframes"));
    CRuleList r = Rules();
    r.Out(Punct(L";"), L.m_aCBase[1], L.m_aCBase[5]);
    r.Out(Punct(L"{"), L.m_aCBase[1], L.m_pCOpenBracket);
    r.Simple(Any());
}

void CCSSStringState::BuildRules()
{
    SetParentState(m_pSys->m_pAtRule);
    AddEnterToken(Punct(L"'"));
    AddEnterToken(Punct(L"\""));
    CRuleList r = Rules();
    r.Out(Punct(L"\""), L.m_pString2, L.m_pString3);
    r.Enter(m_pSys->m_pStringBackSlash, L.m_pString2);
    r.Simple(Any());
}

bool CCSSStringState::OnEnter(const CToken& token)
{
    if (!CState::OnEnter(token))
        return false;
    if (m_aRules.empty())
        throw QM::Base::CCriticalError(std::string("m_aRules.size()"), __LINE__, __FILE__);
    CStateRuleBase* pClose = new COutRule(new CTokenComparer(token), this, m_pSys->GetRegionMaker());
    pClose->AddRegion(L.m_pString2)->AddRegion(L.m_pString3);
    ReplaceFirstRule(m_aRules, pClose);
    return true;
}

void CCSSStringBackSlashState::BindStringState()
{
    SetParentState(m_pSys->m_pString);
}

void CCSSStringBackSlashState::BuildRules()
{
    BindStringState();
    AddEnterToken(Punct(L"\\"));
    CRuleList r = Rules();
    r.EscapeInString(GetParentState());
    r.OneRegionOut(Any(), L.m_pString2);
}

// ---- leaving CSS ----------------------------------------------------------------------------

void CCSSCloseBracketState::BuildRules()
{
    SetParentState(m_pSys->m_pBase);
    AddEnterToken(Punct(L"<"));
    CRuleList r = Rules();
    r.Enter(m_pSys->m_pCloseTag);
    r.PhpOut(Any(), L.m_aCBase[1]);
}

void CCSSCloseTagState::BuildRules()
{
    SetParentState(m_pSys->m_pBase);
    AddEnterToken(Punct(L"/"));
    CRuleList r = Rules();
    r.Enter(m_pSys->m_pCloseStyle, m_pSys->GetDefRegions()->m_pXml->m_pTag->m_pOpen);
    r.Enter(m_pSys->m_pCommentContent, L.m_pComment1);
    r.PhpOut(Any(), L.m_aCBase[1]);
}

void CCSSCloseStyleState::BuildRules()
{
    SetParentState(m_pSys->m_pBase);
    AddEnterToken(new CTokenComparerNoCase(TokenCSSIdent, L"style"));
    AddEnterToken(new CTokenComparerNoCase(TokenWord, L"style"));
    Rules().NoContextExecuteOut(Any());
}

bool CCSSCloseStyleState::OnEnter(const CToken& token)
{
    if (!CState::OnEnter(token))
        return false;
    m_pSys->EndInlineStyle();
    return true;
}

void CSSOpenTagBr::BuildRules()
{
    SetParentState(m_pSys->m_pBodyParamValue);
    AddEnterToken(Punct(L"<"));
    Rules().PhpOut(Any());
}

void CCSSPhpBeginQuestMarkState::BuildRules()
{
    AddEnterToken(Punct(L"?"));
    ISynRegion* pBegin = m_pSys->GetDefRegions()->m_pPhp->m_pDelimiter->m_pBegin;
    CRuleList r = Rules();
    r.OneRegionOut(new CTokenComparerNoCase(TokenIdent, L"php"), pBegin);
    r.OneRegionOut(new CTokenComparerNoCase(TokenWord, L"php"), pBegin);
    r.OneRegionOut(PunctNoSpace(L"="), pBegin);
    r.PhpOut(Any(), pBegin);
}

CState* CCSSPhpBeginQuestMarkState::FindNextState(const CToken& token)
{
    // "<" was entered from a CSS state; the PHP block goes back there.
    if (CState* pPhp = GetParentState())
        if (CState* pBracketState = GetReturnState())
            pPhp->SetParentState(pBracketState->GetReturnState());
    return CState::FindNextState(token);
}

} // namespace QM::SyntaxParser
