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

CCSSStateBase::CCSSStateBase(CCSSStatesSystem* pSystem, bool bIdentHook)
    : CState(pSystem), m_pCss(pSystem), L(*pSystem->m_pLabels), m_bIdentHook(bIdentHook)
{
}

void CCSSStateBase::OnActivate()
{
    if (m_bIdentHook)
        m_pCss->ArmCSSIdent();
}

CRuleList CCSSStateBase::Rules()
{
    return CRuleList(this, m_pCss->GetRegionMaker());
}

void CCSSStateBase::SetValueStringQuotes(const wchar_t* szOnly)
{
    m_pCss->m_pStringInValue->SetQuotes(szOnly);
    m_pCss->m_pInlineStringInValue->SetQuotes(szOnly);
}

// ---- selectors ------------------------------------------------------------------------------

void CCSSBaseState::BuildRules()
{
    AddEnterToken(Any());
    CRuleList r = Rules();
    r.Enter(m_pCss->m_pCloseBracket, L.m_aCBase[1], nullptr, m_pCss->m_nBaseId);
    r.NoContextOutFrom(m_pCss->m_pInlineEnd);
    r.Enter(m_pCss->m_pCommentBegin, L.m_aCBase[1]);
    r.Enter(m_pCss->m_pSelectorID, L.m_aCBase[1]);
    r.Enter(m_pCss->m_pSelectorDot, L.m_aCBase[1]);
    r.Enter(m_pCss->m_pSelectorNumber, L.m_aCBase[1]);
    r.Enter(m_pCss->m_pAt, L.m_aCBase[1]);
    r.Enter(m_pCss->m_pSelectorPseudoClass, L.m_aCBase[1]);
    r.Enter(m_pCss->m_pBody, nullptr, L.m_pBOpenBracket);
    r.Enter(m_pCss->m_pSelectorAttribute, L.m_aCBase[1], L.m_pCOpenBracket);
    r.Simple(Word(), L.m_pElementName1);
    r.Simple(CssIdent(), L.m_pElementName1);
    r.Simple(Punct(L"*"), L.m_pStar);
    r.Simple(Punct(L","), L.m_aCBase[3]);
    r.Simple(Punct(L">"), L.m_aCBase[6]);
    r.Simple(Punct(L"+"), L.m_aCBase[9]);
    r.Simple(Punct(L"~"), L.m_aCBase[10]);
    r.Simple(Punct(L"}"), L.m_pCCloseBracket);
    r.Simple(Any(), L.m_aCBase[1]);
}

CState* CCSSBaseState::FindNextState(const CToken& token)
{
    OnActivate();
    if (token.GetType() == TokenPunct)
    {
        const std::wstring& sText = token.GetText();
        ISynRegion* pBracket = sText == L"("                      ? L.m_pCOpenBracket
                               : (sText == L")" || sText == L"]") ? L.m_pCCloseBracket
                                                                  : nullptr;
        if (pBracket)
        {
            // The records carry the state's context like every other record here: a
            // re-parse that resumes at a bracket must find the context the full parse had.
            CRegionMaker* pMaker = m_pCss->GetRegionMaker();
            pMaker->CloseRegions(L.m_aCBase[1], nullptr, GetContext());
            pMaker->ExtendFirstRegion(token);
            pMaker->CloseRegions(pBracket, nullptr, GetContext());
            return this;
        }
    }
    return CState::FindNextState(token);
}

void CCSSSelectorDotState::BuildRules()
{
    SetParentState(m_pCss->m_pBase);
    AddEnterToken(Punct(L"."));
    CRuleList r = Rules();
    r.OneRegionOut(Word(), L.m_pClassName);
    r.OneRegionOut(CssIdent(), L.m_pClassName);
    r.PhpOut(Any(), L.m_aCBase[2]);
}

void CCSSSelectorNumberState::BuildRules()
{
    SetParentState(m_pCss->m_pBase);
    AddEnterToken(Digit());
    CRuleList r = Rules();
    r.OneRegionOut(Punct(L"%"), L.m_pElementName2);
    r.Simple(Punct(L"."));
    r.PhpOut(Any(), L.m_aCBase[1]);
}

void CCSSSelectorIDState::BuildRules()
{
    SetParentState(m_pCss->m_pBase);
    AddEnterToken(Punct(L"#"));
    CRuleList r = Rules();
    r.OneRegionOut(Word(), L.m_pElementID);
    r.OneRegionOut(CssIdent(), L.m_pElementID);
    r.OneRegionOut(Digit(), L.m_pElementID);
    r.PhpOut(Any(), L.m_aCBase[1]);
}

void CCSSSelectorPseudoClassState::BuildRules()
{
    SetParentState(m_pCss->m_pBase);
    AddEnterToken(Punct(L":"));
    CRuleList r = Rules();
    r.Enter(m_pCss->m_pSelectorPseudoElement);
    r.OneRegionOut(Word(), L.m_pPseudoClassName1);
    r.OneRegionOut(CssIdent(), L.m_pPseudoClassName1);
    r.PhpOut(Any(), L.m_aCBase[4]);
}

void CCSSSelectorPseudoElementState::BuildRules()
{
    SetParentState(m_pCss->m_pBase);
    AddEnterToken(Punct(L":"));
    CRuleList r = Rules();
    r.OneRegionOut(Word(), L.m_pPseudoClassName2);
    r.OneRegionOut(CssIdent(), L.m_pPseudoClassName2);
    r.PhpOut(Any(), L.m_aCBase[1]);
}

void CSSSelectorAttributeState::BuildRules()
{
    SetParentState(m_pCss->m_pBase);
    AddEnterToken(Punct(L"["));
    CRuleList r = Rules();
    r.EnterAddSecondToken(m_pCss->m_pSelectorAttrEq);
    r.Enter(m_pCss->m_pSelectorValue, L.m_pAttributeName, L.m_pABase);
    r.Out(Punct(L"]"), L.m_pAttributeName, L.m_pCCloseBracket);
    r.Simple(Any());
}

void CSSSelectorAttrEqState::BuildRules()
{
    SetParentState(m_pCss->m_pSelectorAttribute);
    for (const wchar_t* sz : {L"~", L"^", L"$", L"*", L"|"})
        AddEnterToken(Punct(sz));
    CRuleList r = Rules();
    r.OutToState(Punct(L"="), m_pCss->m_pSelectorValue, L.m_pAttributeName, L.m_pABase);
    r.PhpOut(Any());
}

void CSSSelectorValueState::BuildRules()
{
    SetParentState(m_pCss->m_pBase);
    AddEnterToken(Punct(L"="));
    CRuleList r = Rules();
    r.Out(Punct(L"]"), L.m_pAttributeValue, L.m_pCCloseBracket);
    r.Simple(Any());
}

// ---- declarations ---------------------------------------------------------------------------

void CCSSBodyState::BuildRules()
{
    SetParentState(m_pCss->m_pBase);
    AddEnterToken(Punct(L"{"));
    CRuleList r = Rules();
    r.Enter(m_pCss->m_pCloseBracket, L.m_aCBase[1], nullptr, m_pCss->m_nBodyId);
    r.NoContextOutFrom(m_pCss->m_pInlineEnd);
    r.Enter(m_pCss->m_pBodyCommentBegin);
    r.Enter(m_pCss->m_pBodyParam, L.m_aCBase[1]);
    r.Enter(m_pCss->m_pBodyParamValue, nullptr, L.m_aCBase[4]);
    r.OneRegionOut(Punct(L"}"), L.m_pBCloseBracket);
    r.Simple(Any(), L.m_aCBase[1]);
}

void CCSSBodyParamState::BuildRules()
{
    SetParentState(m_pCss->m_pBody);
    AddEnterToken(Word());
    AddEnterToken(CssIdent());
    Rules().PhpOut(Any(), L.m_pParamName);
}

void CCSSBodyParamValueState::BuildRules()
{
    SetParentState(m_pCss->m_pBody);
    AddEnterToken(Punct(L":"));
    CRuleList r = Rules();
    r.Enter(m_pCss->m_pOpenTagBr, L.m_pParamValue, nullptr, m_pCss->m_nBodyParamValueId);
    r.Enter(m_pCss->m_pParamValueCommentBegin, L.m_pParamValue);
    r.Enter(m_pCss->m_pStringInValue);
    r.Out(Punct(L";"), L.m_pParamValue, L.m_aCBase[5]);
    r.PhpOut(Punct(L"}"), L.m_pParamValue);
    r.NoContextOutFrom(m_pCss->m_pInlineEnd, L.m_pParamValue);
    r.Simple(Any());
}

CState* CCSSStringInValueState::ValueState() const
{
    return m_pCss->m_pBodyParamValue;
}

void CCSSStringInValueState::BuildRules()
{
    SetParentState(ValueState());
    SetQuotes(nullptr);
    CRuleList r = Rules();
    r.OutNoRegion(Punct(L"\""), L.m_pParamValue);
    r.Enter(m_pCss->m_pStringInValueBackSlash);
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
    if (m_aRules.empty())
        throw QM::Base::CCriticalError(std::string("m_aRules.size()"), __LINE__, __FILE__);
    // The string ends only at the quote that opened it.
    CStateRuleBase* pClose = new COutRuleNoRegion(new CTokenComparer(token), this, m_pCss->GetRegionMaker());
    pClose->AddRegion(L.m_pParamValue);
    ReplaceFirstRule(m_aRules, pClose);
    return true;
}

void CCSSStringInValueState::ResetRules()
{
    CState::ResetRules();
    SetQuotes(nullptr);
}

void CCSSStringInValueBackSlashState::BindStringState()
{
    SetParentState(m_pCss->m_pStringInValue);
}

void CCSSStringInValueBackSlashState::BuildRules()
{
    BindStringState();
    AddEnterToken(Punct(L"\\"));
    CRuleList r = Rules();
    for (const wchar_t* sz : {L"\\", L"\"", L"'"})
        r.SimpleTo(GetParentState(), Punct(sz));
    r.PhpOut(Any());
}

// ---- CSS in a style attribute ---------------------------------------------------------------

void CSSInlineStartState::BuildRules()
{
    SetParentState(m_pCss->m_pInlineBody);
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
    m_pCss->m_pInlineEnd->ReleaseComparer(new CTokenComparer(token));
    SetValueStringQuotes(token.GetText().find(L'"') == std::wstring::npos ? L"\"" : L"'");
    return true;
}

void CSSInlineEndState::BuildRules()
{
    SetParentState(m_pCss->m_pBase);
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
    SetParentState(m_pCss->m_pBase);
    AddEnterToken(Punct(L"{"));
    CRuleList r = Rules();
    r.Enter(m_pCss->m_pCloseBracket, L.m_aCBase[1], nullptr, m_pCss->m_nInlineBodyId);
    r.NoContextOutFrom(m_pCss->m_pInlineEnd);
    r.Enter(m_pCss->m_pBodyCommentBegin);
    r.Enter(m_pCss->m_pInlineBodyParam, L.m_aCBase[1]);
    r.Enter(m_pCss->m_pInlineBodyParamValue, nullptr, L.m_aCBase[4]);
    r.Simple(Any(), L.m_aCBase[1]);
}

void CCSSInlineBodyParamState::BuildRules()
{
    SetParentState(m_pCss->m_pInlineBody);
    AddEnterToken(Word());
    AddEnterToken(CssIdent());
    Rules().PhpOut(Any(), L.m_pParamName);
}

void CCSSInlineBodyParamValueState::BuildRules()
{
    SetParentState(m_pCss->m_pInlineBody);
    AddEnterToken(Punct(L":"));
    CRuleList r = Rules();
    r.Enter(m_pCss->m_pInlineStringInValue);
    r.Out(Punct(L";"), L.m_pParamValue, L.m_aCBase[5]);
    r.NoContextOutFrom(m_pCss->m_pInlineEnd, L.m_pParamValue);
    r.Simple(Any());
}

void CCSSInlineStringInValueState::BuildRules()
{
    // As the block's string, without its "}" rule: inline CSS has no braces.
    SetParentState(m_pCss->m_pInlineBodyParamValue);
    SetQuotes(nullptr);
    CRuleList r = Rules();
    r.OutNoRegion(Punct(L"\""), L.m_pParamValue);
    r.Enter(m_pCss->m_pInlineStringInValueBackSlash);
    r.Simple(Any());
}

void CCSSInlineStringInValueBackSlashState::BindStringState()
{
    SetParentState(m_pCss->m_pInlineStringInValue);
}

void CCSSInlineStringInValueBackSlashState::BuildRules()
{
    CCSSStringInValueBackSlashState::BuildRules();
}

// ---- comments -------------------------------------------------------------------------------

CState* CCSSCommentBeginState::Content() const
{
    return m_pCss->m_pCommentContent;
}
CState* CCSSCommentBeginState::Parent() const
{
    return m_pCss->m_pBase;
}
CState* CCSSBodyCommentBeginState::Content() const
{
    return m_pCss->m_pBodyCommentContent;
}
CState* CCSSBodyCommentBeginState::Parent() const
{
    return m_pCss->m_pBody;
}
CState* CCSSParamValueCommentBeginState::Content() const
{
    return m_pCss->m_pParamValueCommentContent;
}
CState* CCSSParamValueCommentBeginState::Parent() const
{
    return m_pCss->m_pBodyParamValue;
}
CState* CCSSAtRuleCommentBeginState::Content() const
{
    return m_pCss->m_pAtRuleCommentContent;
}
CState* CCSSAtRuleCommentBeginState::Parent() const
{
    return m_pCss->m_pAtRule;
}
CState* CCSSCommentContentState::Parent() const
{
    return m_pCss->m_pBase;
}
CState* CCSSBodyCommentContentState::Parent() const
{
    return m_pCss->m_pBody;
}
CState* CCSSParamValueCommentContentState::Parent() const
{
    return m_pCss->m_pBodyParamValue;
}
CState* CCSSAtRuleCommentContentState::Parent() const
{
    return m_pCss->m_pAtRule;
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
    SetParentState(m_pCss->m_pBase);
    AddEnterToken(Punct(L"@"));
    CRuleList r = Rules();
    r.EnterOneRegion(m_pCss->m_pMedia, L.m_pAtRuleName);
    r.EnterOneRegion(m_pCss->m_pKeyframes, L.m_pAtRuleName);
    r.EnterOneRegion(m_pCss->m_pAtRule, L.m_pAtRuleName);
    r.PhpOut(Any(), L.m_aCBase[1]);
}

void CCSSAtRuleState::BuildRules()
{
    SetParentState(m_pCss->m_pBase);
    AddEnterToken(Word());
    AddEnterToken(CssIdent());
    CRuleList r = Rules();
    r.Enter(m_pCss->m_pAtRuleCommentBegin, L.m_aCBase[1]);
    r.Enter(m_pCss->m_pBody, L.m_aCBase[1], L.m_pBOpenBracket);
    r.Enter(m_pCss->m_pString, L.m_aCBase[1], L.m_pString1);
    r.Out(Punct(L";"), L.m_aCBase[1], L.m_aCBase[5]);
    r.Simple(Any());
}

void CCSSMediaState::BuildRules()
{
    SetParentState(m_pCss->m_pBase);
    AddEnterToken(Word(L"media"));
    AddEnterToken(CssIdent(L"media"));
    CRuleList r = Rules();
    r.KeywordSimple(new CKeywordNoCaseComparer(&m_pCss->m_mediaOperators), L.m_aCBase[1], L.m_pMediaOperator);
    r.KeywordSimple(new CKeywordNoCaseComparer(&m_pCss->m_mediaTypes), L.m_aCBase[1], L.m_pMediaType);
    r.KeywordSimple(new CKeywordNoCaseComparer(&m_pCss->m_mediaFeatures), L.m_aCBase[1], L.m_pMediaFeature);
    r.Out(Punct(L";"), L.m_aCBase[1], L.m_aCBase[5]);
    r.Out(Punct(L"{"), L.m_aCBase[1], L.m_pCOpenBracket);
    r.Simple(Any());
}

void CCSSKeyframesState::BuildRules()
{
    SetParentState(m_pCss->m_pBase);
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
    SetParentState(m_pCss->m_pAtRule);
    AddEnterToken(Punct(L"'"));
    AddEnterToken(Punct(L"\""));
    CRuleList r = Rules();
    r.Out(Punct(L"\""), L.m_pString2, L.m_pString3);
    r.Enter(m_pCss->m_pStringBackSlash, L.m_pString2);
    r.Simple(Any());
}

bool CCSSStringState::OnEnter(const CToken& token)
{
    if (!CState::OnEnter(token))
        return false;
    if (m_aRules.empty())
        throw QM::Base::CCriticalError(std::string("m_aRules.size()"), __LINE__, __FILE__);
    CStateRuleBase* pClose = new COutRule(new CTokenComparer(token), this, m_pCss->GetRegionMaker());
    pClose->AddRegion(L.m_pString2)->AddRegion(L.m_pString3);
    ReplaceFirstRule(m_aRules, pClose);
    return true;
}

void CCSSStringBackSlashState::BindStringState()
{
    SetParentState(m_pCss->m_pString);
}

void CCSSStringBackSlashState::BuildRules()
{
    BindStringState();
    AddEnterToken(Punct(L"\\"));
    CRuleList r = Rules();
    for (const wchar_t* sz : {L"\\", L"\"", L"'"})
        r.SimpleTo(GetParentState(), Punct(sz));
    r.OneRegionOut(Any(), L.m_pString2);
}

// ---- leaving CSS ----------------------------------------------------------------------------

void CCSSCloseBracketState::BuildRules()
{
    SetParentState(m_pCss->m_pBase);
    AddEnterToken(Punct(L"<"));
    CRuleList r = Rules();
    r.Enter(m_pCss->m_pCloseTag);
    r.PhpOut(Any(), L.m_aCBase[1]);
}

void CCSSCloseTagState::BuildRules()
{
    SetParentState(m_pCss->m_pBase);
    AddEnterToken(Punct(L"/"));
    CRuleList r = Rules();
    r.Enter(m_pCss->m_pCloseStyle, m_pCss->GetDefRegions()->m_pXml->m_pTag->m_pOpen);
    r.Enter(m_pCss->m_pCommentContent, L.m_pComment1);
    r.PhpOut(Any(), L.m_aCBase[1]);
}

void CCSSCloseStyleState::BuildRules()
{
    SetParentState(m_pCss->m_pBase);
    AddEnterToken(new CTokenComparerNoCase(TokenCSSIdent, L"style"));
    AddEnterToken(new CTokenComparerNoCase(TokenWord, L"style"));
    Rules().NoContextExecuteOut(Any());
}

void CSSOpenTagBr::BuildRules()
{
    SetParentState(m_pCss->m_pBodyParamValue);
    AddEnterToken(Punct(L"<"));
    Rules().PhpOut(Any());
}

void CCSSPhpBeginQuestMarkState::BuildRules()
{
    AddEnterToken(Punct(L"?"));
    ISynRegion* pBegin = m_pCss->GetDefRegions()->m_pPhp->m_pDelimiter->m_pBegin;
    CRuleList r = Rules();
    r.OneRegionOut(new CTokenComparerNoCase(TokenIdent, L"php"), pBegin);
    r.OneRegionOut(new CTokenComparerNoCase(TokenWord, L"php"), pBegin);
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
