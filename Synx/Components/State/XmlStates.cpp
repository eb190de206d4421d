#include "Synx/Components/State/XmlStates.h"

#include "Interface/Base/Exception.h"
#include "Lib/SynxBase/RegionMaker.h"
#include "Lib/SynxBase/StateRules.h"
#include "Lib/SynxBase/TokenComparer.h"
#include "Lib/SynxBase/Tokens.h"
#include "Synx/Components/State/CSSFamilySystem.h"
#include "Synx/Components/State/XmlTagStates.h"
#include "Synx/Components/State/XmlTokens.h"

namespace QM::SyntaxParser
{

using namespace XmlTokens;

void CXmlState::OnActivate()
{
    if (m_bXmlNames)
        m_pSys->ArmXmlNames();
}

CRuleList CXmlState::Rules()
{
    return CRuleList(this, m_pSys->GetRegionMaker());
}

// ---- text and entities -----------------------------------------------------------------------

void CBaseState::BuildRules()
{
    CRuleList r = Rules();
    r.Enter(m_pSys->m_pOpenTagBr, L.m_pText, nullptr, m_pSys->Context(0));
    r.Enter(m_pSys->m_pAmpersant, L.m_pText, nullptr, m_pSys->Context(0));
    r.Simple(Any());
    AddEnterToken(Any());
}

void CBaseState::FlushRegion()
{
    m_pSys->GetRegionMaker()->CloseRegions(L.m_pText, nullptr, m_pSys->Context(0));
}

void CAmpersantState::BuildRules()
{
    SetParentState(m_pSys->m_pBase);
    CRuleList r = Rules();
    r.Enter(m_pSys->m_pSpecSym);
    r.Enter(m_pSys->m_pSymCodeStart);
    r.PhpOut(Any());
    AddEnterToken(Punct(L"&"));
}

void CSpecSymState::BuildRules()
{
    SetParentState(m_pSys->m_pBase);
    CRuleList r = Rules();
    r.OneRegionOut(PunctNoSpace(L";"), L.m_pSpecial);
    r.PhpOut(Any());
    AddEnterToken(new CTokenComparerNoSpace(TokenWord, L""));
}

void CSymCodeStartState::BuildRules()
{
    SetParentState(m_pSys->m_pBase);
    CRuleList r = Rules();
    r.Enter(m_pSys->m_pSymCode);
    r.PhpOut(Any());
    AddEnterToken(PunctNoSpace(L"#"));
}

void CSymCodeState::BuildRules()
{
    SetParentState(m_pSys->m_pBase);
    CRuleList r = Rules();
    r.OneRegionOut(PunctNoSpace(L";"), L.m_pSpecial);
    r.PhpOut(Any());
    AddEnterToken(new CTokenComparerNoSpace(TokenDigit, L""));
}

// ---- start tags ------------------------------------------------------------------------------

void COpenTagBrState::BuildRules()
{
    SetParentState(m_pSys->m_pBase);
    CRuleList r = Rules();
    r.Enter(m_pSys->m_pScriptOpenTag, L.m_pTag1);
    r.Enter(m_pSys->m_pStyleOpenTag, L.m_pTag1);
    r.Enter(m_pSys->m_pLinkOpenTag, L.m_pTag1);
    r.Enter(m_pSys->m_pFrameOpenTag, L.m_pTag1);
    r.Enter(m_pSys->m_pTagName, L.m_pTag1);
    r.Enter(m_pSys->m_pCloseTagSlash);
    r.Enter(m_pSys->m_pXmlCommentExclMarc);
    r.Enter(m_pSys->m_pQuestMark);
    r.EnterError(m_pSys->m_pOpenTagBr, L.m_pTag1);
    r.OutError(Any(), L.m_pTag1, L.m_pText, true);
    AddEnterToken(Punct(L"<"));
}

void CTagNameState::BuildRules()
{
    SetParentState(m_pSys->m_pBase);
    CRuleList r = Rules();
    r.Enter(m_pSys->m_pOpenTagSlash, L.m_pTagName);
    r.Out(Punct(L">"), L.m_pTagName, L.m_pTag2);
    r.Enter(m_pSys->m_pHtmlAttStyle, L.m_pTagName);
    r.Enter(m_pSys->m_pTagAttrName, L.m_pTagName);
    r.Enter(m_pSys->m_pXmlTagQuestMark, L.m_pTagName);
    r.SimpleNoToken(LineBreak(), L.m_pTagName, L.m_pText);
    r.EnterError(m_pSys->m_pOpenTagBr, L.m_pTagName, m_pSys->Context(1));
    r.OutError(Any(), L.m_pTagName, L.m_pText, true);
    AddNameEntries(this);
}

void CTagAttrNameState::BuildRules()
{
    SetParentState(m_pSys->m_pTagName);
    CRuleList r = Rules();
    r.Enter(m_pSys->m_pTagAttrEq, L.m_pAttrName);
    r.EnterError(m_pSys->m_pOpenTagSlash, L.m_pAttrName);
    r.EnterError(m_pSys->m_pOpenTagBr, L.m_pAttrName);
    r.EnterError(this, L.m_pAttrName);
    r.OutError(Punct(L">"), L.m_pAttrName, L.m_pTag2, true);
    r.Simple(LineBreak());
    r.OutError(Any(), L.m_pAttrName, L.m_pText, false);
    AddNameEntries(this);
}

void CTagAttrEqState::BuildRules()
{
    SetParentState(m_pSys->m_pTagName);
    CRuleList r = Rules();
    r.Enter(m_pSys->m_pTagAttrValue, L.m_pAttrEq, L.m_pVal1);
    r.EnterError(m_pSys->m_pOpenTagBr, L.m_pAttrEq, m_pSys->Context(1));
    r.OutError(Punct(L">"), L.m_pAttrEq, L.m_pTag2, true);
    r.Simple(LineBreak());
    r.OutError(Any(), L.m_pAttrEq, L.m_pText, false);
    AddEnterToken(Punct(L"="));
}

void CHtmlTagAttrEqState::BuildRules()
{
    SetParentState(m_pSys->m_pTagName);
    CRuleList r = Rules();
    r.EnterError(m_pSys->m_pOpenTagBr, L.m_pAttrEq, m_pSys->Context(1));
    r.OutError(Punct(L">"), L.m_pAttrEq, L.m_pTag2, true);
    r.Enter(m_pSys->m_pHtmlTagValueBegin, L.m_pAttrEq);
    r.Simple(LineBreak());
    r.Enter(m_pSys->m_pHtmlTagAttrValue, L.m_pAttrEq);
    AddEnterToken(Punct(L"="));
}

// ---- quoted values ---------------------------------------------------------------------------

CTagAttrValueState::CTagAttrValueState(CXmlStatesSystem* pSystem)
    : CStringState(pSystem, pSystem->GetRegionMaker()), m_pSys(pSystem), L(pSystem->L)
{
}

CRuleList CTagAttrValueState::Rules()
{
    return CRuleList(this, m_pRegionMaker);
}

void CTagAttrValueState::BuildRules()
{
    m_pStringRegion = L.m_pVal3;
    m_pDelimiterRegion = L.m_pVal2;
    SetParentState(m_pSys->m_pTagName);
    Rules().Enter(m_pSys->m_pTagAttrValueOpenTagBr, L.m_pVal3, nullptr, m_pSys->Context(3));
    CStringState::BuildRules();
}

void CTagAttrValueState::BuildTagValueRules(CState* pParent, ISynRegion* pValue, std::uint32_t nLtContext)
{
    m_pStringRegion = pValue;
    m_pDelimiterRegion = L.m_pVal2;
    SetParentState(pParent);
    Rules().EnterError(m_pSys->m_pOpenTagBr, pValue, nLtContext);
    CStringState::BuildRules();
}

void CTagAttrValueState::OnActivate()
{
    m_pSys->ArmXmlNames();
}

bool CTagAttrValueState::OnEnter(const CToken& token)
{
    if (!CStringState::OnEnter(token))
        return false;
    m_pSys->m_pHtmlScriptInValue->ReleaseComparer(new CTokenComparer(token));
    return true;
}

void CTagAttrValueState::ReleaseComparer(CTokenComparer* pComparer)
{
    if (!pComparer)
        return;
    CStateRuleBase* pClose = (new COutRule(pComparer, this, m_pRegionMaker))
                                 ->AddRegion(m_pStringRegion)
                                 ->AddRegion(m_pDelimiterRegion);
    if (m_aRules.empty())
        m_aRules.push_back(pClose);
    else
    {
        delete m_aRules.front();
        m_aRules.front() = pClose;
    }
}

void CTagAttrValueOpenTagBrstate::BuildRules()
{
    SetParentState(m_pSys->m_pTagAttrValue);
    Rules().PhpOut(Any());
    AddEnterToken(Punct(L"<"));
}

void CHtmlTagValueBegin::BuildRules()
{
    SetParentState(m_pSys->m_pTagAttrValue);
    CRuleList r = Rules();
    r.Enter(m_pSys->m_pHtmlScriptInValueBegin);
    r.PhpOut(Any(), L.m_pVal1);
    AddQuoteEntries(this);
}

bool CHtmlTagValueBegin::OnEnter(const CToken& token)
{
    if (!CState::OnEnter(token))
        return false;
    // The value ends at the quote that opened it; JavaScript in it too.
    m_pParentState->ReleaseComparer(new CTokenComparer(token));
    m_pSys->m_pHtmlScriptInValue->ReleaseComparer(new CTokenComparer(token));
    return true;
}

void CHtmlScriptInValueBegin::BuildRules()
{
    SetParentState(m_pSys->m_pTagAttrValue);
    CRuleList r = Rules();
    r.Enter(m_pSys->m_pHtmlScriptInValue);
    r.PhpOut(Any(), L.m_pVal1);
    AddNameEntry(this, L"javascript");
}

void CHtmlScriptInValue::BuildRules()
{
    SetParentState(m_pSys->m_pBase);
    Rules().PhpOut(Any());
    AddEnterToken(new CTokenComparerNoCase(TokenPunct, L":"));
}

CState* CHtmlScriptInValue::FindNextState(const CToken& token)
{
    m_pSys->m_pTagName->SetContext(m_pSys->Context(0));
    return CXmlState::FindNextState(token);
}

void CHtmlScriptInValue::ReleaseComparer(CTokenComparer* pComparer)
{
    if (m_pParentState)
        m_pParentState->ReleaseComparer(pComparer);
    else
        delete pComparer;
}

// ---- unquoted values -------------------------------------------------------------------------

void CHtmlTagAttrValueState::BuildValueRules(CState* pParent, ISynRegion* pValue)
{
    m_pValueRegion = pValue;
    SetParentState(pParent);
    CRuleList r = Rules();
    r.Out(Punct(L">"), m_pValueRegion);
    r.Out(new CSpaceTokenComparer, m_pValueRegion);
    r.EnterError(m_pSys->m_pOpenTagBr, m_pValueRegion, m_pSys->Context(1));
    r.Simple(Any());
    AddEnterToken(Any());
}

void CHtmlTagAttrValueState::BuildRules()
{
    BuildValueRules(m_pSys->m_pTagName, L.m_pVal3);
}

CState* CHtmlTagAttrValueState::FindNextState(const CToken& token)
{
    // The token that ends the value is the tag's as well. The tag is asked before
    // any state is activated: activating one may replace the token class the
    // token belongs to.
    for (CStateRuleBase* pRule : m_aRules)
        if (CState* pNext = pRule->Apply(token))
        {
            if (pNext == m_pParentState)
                return pNext->FindNextState(token);
            pNext->OnActivate();
            return pNext;
        }
    return CState::FindNextState(token);
}

// ---- "/>" ------------------------------------------------------------------------------------

void COpenTagSlashState::BuildRules()
{
    SetParentState(m_pSys->m_pBase);
    CRuleList r = Rules();
    r.OneRegionOut(Punct(L">"), L.m_pTag3);
    r.EnterError(m_pSys->m_pOpenTagBr);
    r.OutError(Any(), L.m_pText, L.m_pText, true);
    AddEnterToken(Punct(L"/"));
}

void CHtmlOpenTagSlashState::BuildRules()
{
    SetParentState(m_pSys->m_pHtmlTagAttrValue);
    CRuleList r = Rules();
    r.OneRegionOut(Punct(L">"), L.m_pTag3);
    r.Simple(Any(), L.m_pVal3);
    AddEnterToken(Punct(L"/"));
}

CState* CHtmlOpenTagSlashState::FindNextState(const CToken& token)
{
    CState* pNext = CState::FindNextState(token);
    m_pSys->GetRegionMaker()->CloseRegions(L.m_pVal3, nullptr, 0);
    return pNext == this ? GetParentState() : m_pSys->GetStartState();
}

// ---- end tags --------------------------------------------------------------------------------

void CCloseTagSlashState::BuildRules()
{
    SetParentState(m_pSys->m_pBase);
    CRuleList r = Rules();
    r.Enter(m_pSys->m_pCloseTagName, L.m_pClose1);
    r.EnterError(m_pSys->m_pOpenTagBr, L.m_pClose1);
    r.OutError(Any(), L.m_pClose1, L.m_pText, true);
    AddEnterToken(Punct(L"/"));
}

void CCloseTagNameState::BuildRules()
{
    SetParentState(m_pSys->m_pBase);
    CRuleList r = Rules();
    r.Out(Punct(L">"), L.m_pCloseName, L.m_pClose2);
    r.EnterError(m_pSys->m_pOpenTagBr, L.m_pCloseName);
    r.OutError(Any(), L.m_pCloseName, L.m_pText, true);
    AddEnterToken(Word());
    AddEnterToken(XmlName());
}

// ---- comments, DOCTYPE, CDATA ----------------------------------------------------------------

namespace
{
// "-->" or "]]>": the content as pContent, the three tokens as pCloser; back to the parent.
void AddSequenceEnd(CState* pState, CRegionMaker* pMaker, const wchar_t* szStep, ISynRegion* pContent,
                    ISynRegion* pCloser)
{
    pState->AddRule((new CComposeRuleOut(pState, pMaker))
                        ->AddRegion(pContent)
                        ->AddComparer(Punct(szStep))
                        ->AddComparer(Punct(szStep))
                        ->AddComparer(Punct(L">"))
                        ->AddRegion(pCloser));
}
} // namespace

void CXmlCommentExclMarcState::BuildRules()
{
    SetParentState(m_pSys->m_pBase);
    CRuleList r = Rules();
    r.Enter(m_pSys->m_pXmlCommentMinus);
    r.Enter(m_pSys->m_pXmlDOCTYPE);
    r.Enter(m_pSys->m_pXmlCData);
    r.EnterError(m_pSys->m_pOpenTagBr);
    r.OutError(Any(), L.m_pText, L.m_pText, true);
    AddEnterToken(Punct(L"!"));
}

void CXmlCommentMinusState::BuildRules()
{
    SetParentState(m_pSys->m_pBase);
    CRuleList r = Rules();
    r.Enter(m_pSys->m_pXmlCommentSecondMinus);
    r.EnterError(m_pSys->m_pOpenTagBr, L.m_pCmt1);
    r.OutError(Any(), L.m_pCmt1, L.m_pText, true);
    AddEnterToken(Punct(L"-"));
}

void CXmlCommentSecondMinusState::BuildRules()
{
    SetParentState(m_pSys->m_pBase);
    AddSequenceEnd(this, m_pSys->GetRegionMaker(), L"-", L.m_pCmt3, L.m_pCmt2);
    Rules().Enter(m_pSys->m_pXmlCommentContent, L.m_pCmt1);
    AddEnterToken(Punct(L"-"));
}

void CXmlCommentContentState::BuildRules()
{
    SetParentState(m_pSys->m_pBase);
    AddSequenceEnd(this, m_pSys->GetRegionMaker(), L"-", L.m_pCmt3, L.m_pCmt2);
    Rules().Simple(Any());
    AddEnterToken(Any());
}

void CXmlDOCTYPEState::BuildRules()
{
    SetParentState(m_pSys->m_pBase);
    CRuleList r = Rules();
    r.EnterError(m_pSys->m_pOpenTagBr, L.m_pDoc1);
    r.OutError(Punct(L">"), L.m_pDoc1, L.m_pDoc2, true);
    r.Enter(m_pSys->m_pXmlDOCTYPEContent, L.m_pDoc1);
    AddEnterToken(new CTokenComparer(TokenWord, L"DOCTYPE"));
}

void CXmlDOCTYPEContentState::BuildRules()
{
    SetParentState(m_pSys->m_pBase);
    CRuleList r = Rules();
    r.Out(Punct(L">"), L.m_pDoc3, L.m_pDoc2);
    r.EnterError(m_pSys->m_pOpenTagBr, L.m_pDoc3);
    r.Simple(Any());
    AddEnterToken(Any());
}

void CXmlCDataState::BuildRules()
{
    SetParentState(m_pSys->m_pBase);
    CRuleList r = Rules();
    r.Enter(m_pSys->m_pXmlCDataKeyword);
    r.EnterError(m_pSys->m_pOpenTagBr, L.m_pCData1);
    r.OutError(Any(), L.m_pCData1, L.m_pText, true);
    AddEnterToken(Punct(L"["));
}

void CXmlCDataKeywordState::BuildRules()
{
    CXmlCDataState::BuildRules();
    delete m_aRules.front();
    m_aRules.front() = new CEnterRule(m_pSys->m_pXmlCDataOpenBr, this, m_pSys->GetRegionMaker());
    delete m_aEnterTokens.front();
    m_aEnterTokens.front() = new CTokenComparer(TokenWord, L"CDATA");
}

void CXmlCDataOpenBrState::BuildRules()
{
    SetParentState(m_pSys->m_pBase);
    AddSequenceEnd(this, m_pSys->GetRegionMaker(), L"]", L.m_pCData3, L.m_pCData2);
    Rules().Enter(m_pSys->m_pXmlCDataContent, L.m_pCData1);
    AddEnterToken(Punct(L"["));
}

void CXmlCDataContentState::BuildRules()
{
    SetParentState(m_pSys->m_pBase);
    AddSequenceEnd(this, m_pSys->GetRegionMaker(), L"]", L.m_pCData3, L.m_pCData2);
    Rules().Simple(Any());
    AddEnterToken(Any());
}

// ---- "<?" ------------------------------------------------------------------------------------

void CQuestMarkState::BuildRules()
{
    SetParentState(m_pSys->m_pBase);
    CRuleList r = Rules();
    r.Enter(m_pSys->m_pTagName, L.m_pTag1);
    r.EnterError(m_pSys->m_pOpenTagBr, L.m_pTag1);
    r.OutError(Any(), L.m_pTag1, L.m_pText, true);
    AddEnterToken(Punct(L"?"));
}

void CXmlTagQuestMarkState::BuildRules()
{
    SetParentState(m_pSys->m_pBase);
    CRuleList r = Rules();
    r.OneRegionOut(Punct(L">"), L.m_pTag3);
    r.EnterError(m_pSys->m_pOpenTagBr, L.m_pTag3);
    r.OutError(Any(), L.m_pTag3, L.m_pText, true);
    AddEnterToken(Punct(L"?"));
}

void CPhpBeginQuestMarkState::BuildRules()
{
    CRuleList r = Rules();
    r.OneRegionOut(new CTokenComparerNoCase(TokenIdent, L"php"), L.m_pPhpBegin);
    r.OneRegionOut(new CTokenComparerNoCase(TokenWord, L"php"), L.m_pPhpBegin);
    r.OneRegionOut(PunctNoSpace(L"="), L.m_pPhpBegin);
    r.PhpOut(Any(), L.m_pPhpBegin);
    AddEnterToken(Punct(L"?"));
}

void CPhpBeginQuestMarkState::OnActivate()
{
    m_pSys->ArmIdent();
}

CState* CPhpBeginQuestMarkState::FindNextState(const CToken& token)
{
    // The PHP block returns to the state that was current before the "<".
    if (CState* pParent = GetParentState())
        if (CState* pReturn = GetReturnState())
        {
            CState* pBack = pReturn->GetReturnState();
            pParent->SetParentState(pBack);
            // The block's context is what a re-parse resuming inside it reads to find
            // where "?>" leads, and only blocks in text resume one: a block that
            // returns elsewhere (after an attribute without a value, say) must not
            // carry the context of text. It carries the context marked instead,
            // which the system that joins PHP in takes off again after "?>".
            if (pBack && pBack != m_pSys->GetStartState() &&
                m_pSys->GetStateForRegion(GetContext()) == m_pSys->GetStartState())
                SetContext(GetContext() | CXmlStatesSystem::kBlockMark);
        }
    return CState::FindNextState(token);
}

} // namespace QM::SyntaxParser
