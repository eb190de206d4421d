#include "Synx/Components/State/XmlPhpStatesSystem.h"

#include "Lib/SynxBase/RegionMaker.h"
#include "Lib/SynxBase/StateRules.h"
#include "Lib/SynxBase/Tokenizer.h"
#include "Lib/SynxBase/Tokens.h"
#include "Synx/Components/State/CSSStates.h"
#include "Synx/Components/State/PhpStates.h"
#include "Synx/Components/State/XmlStates.h"
#include "Synx/Components/State/XmlTagStates.h"

namespace QM::SyntaxParser
{

CXmlPhpStatesSystem::CXmlPhpStatesSystem(CDefRegions* pRegions, CRegionMaker* pRegionMaker,
                                         const std::wstring& sJsKeywordFile,
                                         const std::wstring& sPhpKeywordFile)
    : CHtmlStatesSystem(pRegions, pRegionMaker, sJsKeywordFile),
      m_php(pRegions, pRegionMaker, sPhpKeywordFile)
{
    // PHP blocks return to the markup unless entered elsewhere; a restart inside
    // one finds the state to return to through this system.
    m_php.SetHostSystem(this);
    CState* pPhp = m_php.GetStartState();
    pPhp->SetParentState(m_xml.m_pBase);
    m_xml.m_pPhpBeginQuestMark->SetParentState(pPhp);
    m_css.m_pPhpBeginQuestMark->SetParentState(pPhp);
    // "<?" in a style sheet: at the top level, in rule bodies and between the
    // declarations of a style attribute, and inside property values.
    m_css.m_pOpenTagBr->AddRule(new CEnterRule(m_css.m_pPhpBeginQuestMark, m_css.m_pOpenTagBr, pRegionMaker),
                                0);
    m_css.m_pCloseBracket->AddRule(
        new CEnterRule(m_css.m_pPhpBeginQuestMark, m_css.m_pCloseBracket, pRegionMaker), 0);
    // "<?" in text, in tags and in quoted attribute values.
    m_xml.m_pOpenTagBr->AddRule(new CEnterRule(m_xml.m_pPhpBeginQuestMark, m_xml.m_pOpenTagBr, pRegionMaker),
                                0);
    m_xml.m_pTagAttrValueOpenTagBr->AddRule(
        new CEnterRule(m_xml.m_pPhpBeginQuestMark, m_xml.m_pTagAttrValueOpenTagBr, pRegionMaker), 0);
}

CXmlPhpStatesSystem::~CXmlPhpStatesSystem() = default;

void CXmlPhpStatesSystem::SetActiveObject(CTokenizer* pTokenizer)
{
    CHtmlStatesSystem::SetActiveObject(pTokenizer);
    m_php.SetActiveObject(pTokenizer);
    m_pTokenizer = pTokenizer;
}

bool CXmlPhpStatesSystem::IsForeign(const CState* pState) const
{
    const CStatesSystemBase* pSystem = pState->GetStatesSystem();
    if (pSystem == &m_js)
        return true;
    if (pSystem == &m_css)
        return pState == m_css.m_pCommentContent || pState == m_css.m_pBodyCommentContent ||
               pState == m_css.m_pParamValueCommentContent || pState == m_css.m_pAtRuleCommentContent ||
               pState == m_css.m_pString || pState == m_css.m_pStringInValue ||
               pState == m_css.m_pInlineStringInValue || pState == m_css.m_pInlineBodyParam ||
               pState == m_css.m_pInlineBodyParamValue;
    return pState == m_xml.m_pXmlCommentContent || pState == m_xml.m_pXmlCDataContent ||
           pState == m_xml.m_pXmlCommentSecondMinus || pState == m_xml.m_pXmlCDataOpenBr ||
           pState == m_xml.m_pScriptOpenTagBr;
}

CState* CXmlPhpStatesSystem::InterceptToken(CState* pState, const CToken& token)
{
    const std::uint32_t nContext = pState->GetContext();
    if ((nContext & CXmlStatesSystem::kBlockMark) && pState->GetStatesSystem() != &m_php && pState != m_xml.m_pOpenTagBr &&
        pState != m_xml.m_pPhpBeginQuestMark)
    {
        // Back from a block: the state goes on with its own context.
        pState->SetContext(nContext & ~CXmlStatesSystem::kBlockMark);
    }
    // Every token passes here: its text is compared as a character, not as a string (whose
    // length the comparison would measure each time).
    const std::wstring_view sText = token.GetText();
    if (token.GetType() != TokenPunct || sText.size() != 1 || sText[0] != L'<' || !m_pTokenizer ||
        m_pTokenizer->GetNextChar() != L'?' || !IsForeign(pState))
        return nullptr;
    CRegionMaker* pMaker = m_xml.GetRegionMaker();
    // What the state holds pending closes as it would at the end of the text; a
    // closer half matched ("-" of "-->") goes back to the text first, and starts
    // again after the block.
    if (pMaker->HasSecondRegion())
    {
        pMaker->MergeSecondRegion(0);
        pState->ResetRules();
    }
    CState* pHost = pState;
    ISynRegion* pRest = nullptr;
    if (pState == m_xml.m_pXmlCommentSecondMinus || pState == m_xml.m_pXmlCDataOpenBr)
    {
        // Right after "<!--" or "<![CDATA[": they close as the opener, and the block
        // returns into the comment's or the section's text.
        const bool bComment = pState == m_xml.m_pXmlCommentSecondMinus;
        pMaker->CloseRegions(bComment ? m_xml.L.m_pCmt1 : m_xml.L.m_pCData1, nullptr, pState->GetContext());
        pHost = bComment ? static_cast<CState*>(m_xml.m_pXmlCommentContent) : m_xml.m_pXmlCDataContent;
        pHost->SetContext(pState->GetContext());
    }
    else if (pState == m_xml.m_pScriptOpenTagBr)
    {
        // Right after "<script ...>": the ">" closes as its rule closes it, and the
        // block returns into the script.
        pMaker->CloseRegionWithCopy(m_xml.L.m_pTag2, m_xml.L.m_pScript1, pState->GetContext());
        pHost = pState->GetParentState();
        pHost->SetContext(pState->GetContext());
    }
    else if (pState->GetStatesSystem() == &m_js)
        pRest = m_js.L.m_pBase;
    else if (pState == m_css.m_pInlineBodyParamValue)
        pRest = m_css.m_pLabels->m_pParamValue;
    else if (pState == m_css.m_pInlineBodyParam)
        pRest = m_css.m_pLabels->m_pParamName;
    else if (pState->GetStatesSystem() == &m_css)
        pRest = m_css.m_pLabels->m_aCBase[1];
    else
        pRest = pState == m_xml.m_pXmlCDataContent ? m_xml.L.m_pCData3 : m_xml.L.m_pCmt3;
    if (pRest)
    {
        pState->FlushRegion();
        pMaker->CloseRegions(pRest, nullptr, pState->GetContext());
    }
    // The "<" waits in the markup's "<" state, whose "?" enters PHP; the block
    // returns to the state the "<" came in.
    pMaker->ExtendFirstRegion(token);
    CState* pLt = m_xml.m_pOpenTagBr;
    pLt->SetReturnState(pHost);
    pLt->SetContext(pHost->GetContext() | CXmlStatesSystem::kBlockMark);
    pLt->OnActivate();
    return pLt;
}

void CXmlPhpStatesSystem::OnRegionChange(CState* pState, const SStateRegion* pRegion)
{
    // Before the other parts: the JavaScript and CSS parts arm the token class the
    // first token is read with (CSS names in CSS, XML names in markup, else
    // identifiers).
    m_php.OnRegionChange(pState, pRegion);
    CHtmlStatesSystem::OnRegionChange(pState, pRegion);
}

CState* CXmlPhpStatesSystem::GetStateForRegion(std::uint32_t nContext)
{
    if (CState* pState = m_xml.GetStateForRegion(nContext))
        return pState;
    return m_css.GetStateForRegion(nContext);
}

} // namespace QM::SyntaxParser
