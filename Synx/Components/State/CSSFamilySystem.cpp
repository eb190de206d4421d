#include "Synx/Components/State/CSSFamilySystem.h"

#include "Interface/Base/Exception.h"
#include "Interface/SyntaxParser/ISynRegion.h"
#include "Interface/SyntaxParser/StateRegion.h"
#include "Lib/SynxBase/DefRegions.h"
#include "Lib/SynxBase/RegionMaker.h"
#include "Lib/SynxBase/StateRules.h"
#include "Lib/SynxBase/States.h"
#include "Lib/SynxBase/TokenComparer.h"
#include "Lib/SynxBase/Tokenizer.h"
#include "Lib/SynxBase/Tokens.h"

namespace QM::SyntaxParser
{

using namespace std::string_view_literals;

std::uint8_t Crc8(const std::string& sText)
{
    std::uint8_t nCrc = 0xFF;
    for (unsigned char ch : sText)
    {
        nCrc ^= ch;
        for (int nBit = 0; nBit < 8; ++nBit)
            nCrc = (nCrc & 0x80) ? std::uint8_t((nCrc << 1) ^ 0x31) : std::uint8_t(nCrc << 1);
    }
    return nCrc;
}

CCSSFamilyStatesSystem::CCSSFamilyStatesSystem(CDefRegions* pRegions, CRegionMaker* pRegionMaker)
    : CStatesSystem(pRegions, pRegionMaker)
{
    if (!pRegions || pRegions->m_nValid != 10)
        throw QM::Base::CAccessViolation(__LINE__, __FILE__);
    m_pLabels = std::make_unique<SCssLabels>(*pRegions->m_pCss);
}

CCSSFamilyStatesSystem::~CCSSFamilyStatesSystem() = default;

void FoldLoneOperator(CRegionMaker& maker, const CToken& token)
{
    if (!(token.GetType() == TokenPunct && token.GetText() == L"="sv) && maker.HasSecondRegion())
        maker.MergeSecondRegion(0);
}

void CCSSFamilyStatesSystem::OnEmbeddedRegionChange(CState*, const SStateRegion* pRegion)
{
    m_pRegionMaker->Reset(pRegion);
    if (pRegion && pRegion->m_pRegion && pRegion->m_pRegion->GetLanguage() == L"CSS")
        ArmCSSIdent();
    for (CState* pState : m_aStates)
        pState->ResetRules();
}

void CCSSFamilyStatesSystem::OnRegionChange(CState* pState, const SStateRegion* pRegion)
{
    CStatesSystem::OnRegionChange(pState, pRegion);
    if (!pRegion)
        return;
    // A style sheet's region is of the language "CSS": the first token after the
    // restart is read as the full parse read it, with the CSS identifier class
    // (the plain identifier class would cut "font-size" into three tokens).
    ArmCSSIdent();
    if (pState)
        pState->SetContext(pRegion->m_nContext);
}

const CDefRegions& LiveRegions(const CDefRegions* pRegions)
{
    if (!pRegions || pRegions->m_nValid != 10)
        throw QM::Base::CAccessViolation(__LINE__, __FILE__);
    return *pRegions;
}

void CCSSFamilyStatesSystem::ArmCSSIdent()
{
    if (CBaseTokens* pClasses = GetActiveObject()->GetSyntaxSystem())
        pClasses->SetIdentTokenKind(TokenCSSIdent);
}

SCssRegions& CCSSFamilyStatesSystem::Css() const
{
    return *m_pRegions->m_pCss;
}

SCssLabels::SCssLabels(const SCssRegions& css)
{
    ISynRegion* const* a = css.m_pSelector->m_a;
    m_pAtRuleName = a[0], m_pStar = a[1], m_pElementName1 = a[2], m_pElementName2 = a[3], m_pElementID = a[4];
    m_pClassName = a[5], m_pPseudoClassName1 = a[6], m_pPseudoClassName2 = a[7], m_pAttributeName = a[8];
    m_pABase = a[9], m_pAttributeValue = a[10], m_pMediaOperator = a[11], m_pMediaType = a[12];
    m_pMediaFeature = a[13];
    const SCssBodySet& b = *css.m_pBody;
    m_pParamName = b.m_pParamName, m_pParamValue = b.m_pParamValue, m_pBBase1 = b.m_pBase;
    m_pBOpenBracket = b.m_pOpenBracket, m_pBCloseBracket = b.m_pCloseBracket, m_pBBase2 = b.m_pInlineStart;
    m_pBBase3 = b.m_pInlineEnd;
    ISynRegion* const* c = css.m_pBase->m_a;
    m_aCBase[0] = nullptr;
    for (int n = 1; n <= 5; ++n)
        m_aCBase[n] = c[n - 1];
    for (int n = 6; n <= 10; ++n)
        m_aCBase[n] = c[n + 7];
    m_pCOpenBracket = c[5], m_pCCloseBracket = c[6];
    m_pString1 = c[7], m_pString2 = c[8], m_pString3 = c[9];
    m_pComment1 = c[10], m_pComment2 = c[11], m_pComment3 = c[12];
    m_pArea = c[18];
}

CStateRuleBase* MakeCommentCloser(CState* pState, CRegionMaker* pMaker, const CToken& token,
                                  ISynRegion* pText, ISynRegion* pCloser, ISynRegion* pLineEnd)
{
    if (token.GetText() == L"*"sv)
        return (new CComposeRuleOut(pState, pMaker))
            ->AddRegion(pText)
            ->AddComparer(new CTokenComparer(TokenPunct, L"*"))
            ->AddComparer(new CTokenComparerNoSpace(TokenPunct, L"/"))
            ->AddRegion(pCloser);
    return (new COutRule(new CTokenComparer(TokenLineBreak, L""), pState, pMaker))
        ->AddRegion(pText)
        ->AddRegion(pLineEnd);
}

namespace StyleTokens
{
// Shared by every machine that builds its rules from them (SharedComparer).
CTokenComparer* Punct(const wchar_t* szText)
{
    return SharedComparer<CTokenComparer>(TokenPunct, szText);
}
CTokenComparer* PunctNoSpace(const wchar_t* szText)
{
    return SharedComparer<CTokenComparerNoSpace>(TokenPunct, szText);
}
CTokenComparer* Word(const wchar_t* szText)
{
    return SharedComparer<CTokenComparer>(TokenWord, szText);
}
CTokenComparer* WordNoSpace()
{
    return SharedComparer<CTokenComparerNoSpace>(TokenWord, L"");
}
CTokenComparer* CssIdent(const wchar_t* szText)
{
    return SharedComparer<CTokenComparer>(TokenCSSIdent, szText);
}
CTokenComparer* CssIdentNoSpace()
{
    return SharedComparer<CTokenComparerNoSpace>(TokenCSSIdent, L"");
}
CTokenComparer* Digit()
{
    return SharedComparer<CTokenComparer>(TokenDigit, L"");
}
CTokenComparer* LineBreak()
{
    return SharedComparer<CTokenComparer>(TokenLineBreak, L"");
}
CTokenComparer* Any()
{
    return SharedComparer<CAllTokenComparer>(-1, L"");
}
} // namespace StyleTokens

CStateRuleBase* CRuleList::Add(CStateRuleBase* pRule, ISynRegion* r0, ISynRegion* r1)
{
    // A rule names its regions in order: an empty first name keeps the second in
    // its place.
    if (r0 || r1)
        pRule->AddRegion(r0);
    if (r1)
        pRule->AddRegion(r1);
    m_pState->AddRule(pRule);
    m_pLast = pRule;
    return pRule;
}

void CRuleList::Simple(CTokenComparer* pCmp, ISynRegion* r0, ISynRegion* r1)
{
    Add(new CSimpleRule(pCmp, m_pState, m_pMaker), r0, r1);
}

void CRuleList::SimpleTo(CState* pOwner, CTokenComparer* pCmp)
{
    CStateRuleBase* pRule = new CSimpleRule(pCmp, pOwner, m_pMaker);
    m_pState->AddRule(pRule);
    m_pLast = pRule;
}

void CRuleList::KeywordSimple(CTokenComparer* pCmp, ISynRegion* r0, ISynRegion* r1)
{
    Add(new CKeywordSimpleRule(pCmp, m_pState, m_pMaker), r0, r1);
}

void CRuleList::Enter(CState* pTarget, ISynRegion* r0, ISynRegion* r1, std::int64_t nContext)
{
    Add(new CEnterRule(pTarget, m_pState, m_pMaker, nContext), r0, r1);
}

void CRuleList::EnterOneRegion(CState* pTarget, ISynRegion* r0)
{
    Add(new CEnterOneRegionRule(pTarget, m_pState, m_pMaker), r0, nullptr);
}

void CRuleList::EnterAddSecondToken(CState* pTarget)
{
    Add(new CEnterAddSecondTokenRule(pTarget, m_pState, m_pMaker), nullptr, nullptr);
}

void CRuleList::Out(CTokenComparer* pCmp, ISynRegion* r0, ISynRegion* r1)
{
    Add(new COutRule(pCmp, m_pState, m_pMaker), r0, r1);
}

void CRuleList::OneRegionOut(CTokenComparer* pCmp, ISynRegion* r0)
{
    Add(new COneRegionOutRule(pCmp, m_pState, m_pMaker), r0, nullptr);
}

void CRuleList::OutNoRegion(CTokenComparer* pCmp, ISynRegion* r0)
{
    Add(new COutRuleNoRegion(pCmp, m_pState, m_pMaker), r0, nullptr);
}

void CRuleList::OutToState(CTokenComparer* pCmp, CState* pTarget, ISynRegion* r0, ISynRegion* r1)
{
    Add(new COutToStateRule(pCmp, pTarget, m_pState, m_pMaker), r0, r1);
}

void CRuleList::PhpOut(CTokenComparer* pCmp, ISynRegion* r0)
{
    Add(new CPhpOutRule(pCmp, m_pState, m_pMaker), r0, nullptr);
}

void CRuleList::PhpOutToState(CTokenComparer* pCmp, CState* pOther)
{
    Add(new CPhpOutToStateRule(pCmp, pOther, m_pState, m_pMaker), nullptr, nullptr);
}

void CRuleList::NoContextOutFrom(CState* pFrom, ISynRegion* r0)
{
    // The rule belongs to the state it leaves from; it is listed here.
    CStateRuleBase* pRule = new CNoContextOutFromState(pFrom, m_pMaker);
    if (r0)
        pRule->AddRegion(r0);
    m_pState->AddRule(pRule);
    m_pLast = pRule;
}

void CRuleList::NoContextOneRegionOut(CTokenComparer* pCmp, ISynRegion* r0)
{
    Add(new CNoContextOneRegionOutRule(pCmp, m_pState, m_pMaker), r0, nullptr);
}

void CRuleList::NoContextExecuteOut(CTokenComparer* pCmp)
{
    Add(new CNoContextExecuteOutRule(pCmp, m_pState, m_pMaker), nullptr, nullptr);
}

void CRuleList::EnterError(CState* pTarget, ISynRegion* r0, std::int64_t nContext)
{
    Add(new CEnterErrorRule(pTarget, m_pState, m_pMaker, nContext), r0, nullptr);
}

void CRuleList::OutError(CTokenComparer* pCmp, ISynRegion* r0, ISynRegion* r1, bool bToStart)
{
    Add(new COutErrorRule(pCmp, m_pState, m_pMaker, bToStart), r0, r1);
}

void CRuleList::SimpleNoToken(CTokenComparer* pCmp, ISynRegion* r0, ISynRegion* r1)
{
    Add(new CSimpleNoTokenRule(pCmp, m_pState, m_pMaker), r0, r1);
}

void CRuleList::PhpOut1(CTokenComparer* pCmp, ISynRegion* r0, ISynRegion* r1)
{
    Add(new CPhpOutRule1(pCmp, m_pState, m_pMaker), r0, r1);
}

void CRuleList::BlockCommentEnd(ISynRegion* r0, ISynRegion* rCloser)
{
    CStateRuleBase* pRule = (new CComposeRuleOut(m_pState, m_pMaker))
                                ->AddRegion(r0)
                                ->AddComparer(StyleTokens::Punct(L"*"))
                                ->AddComparer(StyleTokens::PunctNoSpace(L"/"))
                                ->AddRegion(rCloser);
    m_pState->AddRule(pRule);
    m_pLast = pRule;
}

void CRuleList::SelectorParts(const SCssLabels& L)
{
    Simple(StyleTokens::Word(), L.m_pElementName1);
    Simple(StyleTokens::CssIdent(), L.m_pElementName1);
    Simple(StyleTokens::Punct(L"*"), L.m_pStar);
    Simple(StyleTokens::Punct(L","), L.m_aCBase[3]);
    Simple(StyleTokens::Punct(L">"), L.m_aCBase[6]);
    Simple(StyleTokens::Punct(L"+"), L.m_aCBase[9]);
    Simple(StyleTokens::Punct(L"~"), L.m_aCBase[10]);
    Simple(StyleTokens::Punct(L"}"), L.m_pCCloseBracket);
    Simple(StyleTokens::Any(), L.m_aCBase[1]);
}

void CRuleList::SelectorContinued(const SCssLabels& L)
{
    Simple(StyleTokens::Word(), L.m_pElementName1);
    Simple(StyleTokens::CssIdent(), L.m_pElementName1);
    Simple(StyleTokens::Punct(L"*"), L.m_pElementName1, L.m_pStar);
    Simple(StyleTokens::Punct(L","), L.m_pElementName1, L.m_aCBase[3]);
    Simple(StyleTokens::Punct(L">"), L.m_pElementName1, L.m_aCBase[6]);
    Simple(StyleTokens::Punct(L"+"), L.m_pElementName1, L.m_aCBase[9]);
    Simple(StyleTokens::Punct(L"~"), L.m_pElementName1, L.m_aCBase[10]);
    PhpOut(StyleTokens::Any(), L.m_pElementName1);
}

void CRuleList::ClassName(const SCssLabels& L)
{
    OneRegionOut(StyleTokens::Word(), L.m_pClassName);
    OneRegionOut(StyleTokens::CssIdent(), L.m_pClassName);
    PhpOut(StyleTokens::Any(), L.m_aCBase[2]);
}

void CRuleList::ElementId(const SCssLabels& L)
{
    OneRegionOut(StyleTokens::Word(), L.m_pElementID);
    OneRegionOut(StyleTokens::CssIdent(), L.m_pElementID);
    OneRegionOut(StyleTokens::Digit(), L.m_pElementID);
    PhpOut(StyleTokens::Any(), L.m_aCBase[1]);
}

void CRuleList::PseudoClass(const SCssLabels& L, CState* pPseudoElement)
{
    Enter(pPseudoElement);
    OneRegionOut(StyleTokens::Word(), L.m_pPseudoClassName1);
    OneRegionOut(StyleTokens::CssIdent(), L.m_pPseudoClassName1);
    PhpOut(StyleTokens::Any(), L.m_aCBase[4]);
}

void CRuleList::PseudoElement(const SCssLabels& L)
{
    OneRegionOut(StyleTokens::Word(), L.m_pPseudoClassName2);
    OneRegionOut(StyleTokens::CssIdent(), L.m_pPseudoClassName2);
    PhpOut(StyleTokens::Any(), L.m_aCBase[1]);
}

void CRuleList::AttributeName(const SCssLabels& L, CState* pOperator, CState* pValue)
{
    EnterAddSecondToken(pOperator);
    Enter(pValue, L.m_pAttributeName, L.m_pABase);
    Out(StyleTokens::Punct(L"]"), L.m_pAttributeName, L.m_pCCloseBracket);
    Simple(StyleTokens::Any());
}

void CRuleList::AttributeOperator(const SCssLabels& L, CState* pValue)
{
    for (const wchar_t* sz : {L"~", L"^", L"$", L"*", L"|"})
        m_pState->AddEnterToken(StyleTokens::Punct(sz));
    OutToState(StyleTokens::Punct(L"="), pValue, L.m_pAttributeName, L.m_pABase);
    PhpOut(StyleTokens::Any());
}

void CRuleList::AttributeValue(const SCssLabels& L)
{
    Out(StyleTokens::Punct(L"]"), L.m_pAttributeValue, L.m_pCCloseBracket);
    Simple(StyleTokens::Any());
}

void CRuleList::EscapeInString(CState* pString)
{
    for (const wchar_t* sz : {L"\\", L"\"", L"'"})
        SimpleTo(pString, StyleTokens::Punct(sz));
}

} // namespace QM::SyntaxParser
