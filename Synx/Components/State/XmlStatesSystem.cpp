#include "Synx/Components/State/XmlStatesSystem.h"

#include "Interface/Base/Exception.h"
#include "Interface/SyntaxParser/StateRegion.h"
#include "Lib/SynxBase/DefRegions.h"
#include "Lib/SynxBase/RegionMaker.h"
#include "Lib/SynxBase/StateRules.h"
#include "Lib/SynxBase/Tokenizer.h"
#include "Lib/SynxBase/Tokens.h"
#include "Synx/Components/State/CSSFamilySystem.h"
#include "Synx/Components/State/JSStatesSystem.h"
#include "Synx/Components/State/XmlTagStates.h"

namespace QM::SyntaxParser
{

SXmlLabels::SXmlLabels(const CDefRegions& regions)
{
    const SXmlRegions& x = *regions.m_pXml;
    m_pText = x.m_pText, m_pSpecial = x.m_pSpecialSymbol;
    const SXmlElementSet& e = *x.m_pElement;
    m_pTag1 = e.m_pOpen, m_pTag2 = e.m_pClose, m_pTag3 = e.m_pSelfClose, m_pTagName = e.m_pName;
    m_pAttrName = e.m_pAttrName, m_pAttrEq = e.m_pAttrEq;
    const SXmlAttributeSet& a = *e.m_pAttribute;
    m_pVal1 = a.m_pOpenQuote, m_pVal2 = a.m_pCloseQuote, m_pVal3 = a.m_pValue, m_pVal4 = a.m_pLinkValue;
    m_pClose1 = x.m_pTag->m_pOpen, m_pClose2 = x.m_pTag->m_pClose, m_pCloseName = x.m_pTag->m_pName;
    m_pCmt1 = x.m_pComment->m_pBegin, m_pCmt2 = x.m_pComment->m_pBody, m_pCmt3 = x.m_pComment->m_pEnd;
    m_pDoc1 = x.m_pDoctype->m_pBegin, m_pDoc2 = x.m_pDoctype->m_pBody, m_pDoc3 = x.m_pDoctype->m_pEnd;
    m_pCData1 = x.m_pCData->m_pBegin, m_pCData2 = x.m_pCData->m_pBody, m_pCData3 = x.m_pCData->m_pEnd;
    m_pPhpBegin = regions.m_pPhp->m_pDelimiter->m_pBegin;
    m_pKwText = regions.m_pText->m_pText2;
    m_pScript1 = x.m_pScript->m_pOpen, m_pScript3 = x.m_pScript->m_pStart, m_pScript4 = x.m_pScript->m_pEnd;
    m_pStyle1 = x.m_pStyle->m_pOpen;
}

std::wstring CXmlStatesSystem::DefaultKeywordFile()
{
    return CJSStatesSystem::DefaultKeywordFile();
}

CXmlStatesSystem::CXmlStatesSystem(CDefRegions* pRegions, CRegionMaker* pRegionMaker, bool bHtmlMode,
                                   const std::wstring& sKeywordFile)
    : CStatesSystem(pRegions, pRegionMaker), L(LiveRegions(pRegions)), m_bHtmlMode(bHtmlMode)
{
    const std::uint32_t nBase = std::uint32_t(Crc8("XML")) << 8;
    for (int n = 0; n < 22; ++n)
        m_aContexts[n] = nBase + std::uint32_t(n);

    m_pKeywords = SharedKeywords(sKeywordFile, CKeywordTable::FromRegion(L.m_pKwText));
    CreateStates();
    BuildAllRules();

    CState* const aContextStates[22] = {
        m_pBase,
        m_pTagAttrName,
        m_pHtmlTagAttrValue,
        m_pTagAttrValue,
        m_pFrameAttrName,
        m_pFrameAttrValue,
        m_pFrameComAttrValue,
        m_pFrameAttrSrcValue,
        m_pFrameComAttrSrcValue,
        m_pScriptAttrName,
        m_pScriptAttrValue,
        m_pScriptComAttrValue,
        m_pScriptAttrSrcValue,
        m_pScriptComAttrSrcValue,
        m_pStyleAttrName,
        m_pStyleAttrValue,
        m_pStyleComAttrValue,
        m_pLinkAttrName,
        m_pLinkAttrValue,
        m_pLinkComAttrValue,
        m_pHtmlAttrHrefValue,
        m_pHtmlComAttrHrefValue,
    };
    for (int n = 0; n < 22; ++n)
        m_mapContextStates.emplace(m_aContexts[n], aContextStates[n]);
    // A tag goes on after the script or style sheet of one of its values with the
    // context it was opened with, the context of text for any tag in text; a
    // re-parse resuming inside such a value starts the tag with it too.
    m_pTagName->SetContext(m_aContexts[0]);

    // A re-parse resumes at a record by lexing the record's text again in the
    // record's state, with nothing pending. That holds only for the states whose
    // records begin with the token the state itself read: text, the tag name's
    // ">" and line breaks, attribute names, end tags. The others close regions
    // begun in the state before (a "/>", an "=" with a line break, an unquoted
    // value after a blank), rebuild a closer from the quote that entered them, or
    // keep an opening quote or "javascript:" pending. The name of an end tag is not
    // among them: the token after it is read with the plain identifier class, which
    // a restart (arming XML names for a markup record) would not give it.
    for (CState* pState : m_aStates)
        pState->m_bRestart = pState == m_pBase || pState == m_pTagName || pState == m_pTagAttrName ||
                             pState == m_pCloseTagSlash;
}

void CXmlStatesSystem::CreateStates()
{
    m_pTagAttrValue = AddState(new CTagAttrValueState(this));
    m_pHtmlTagAttrValue = AddState(new CHtmlTagAttrValueState(this));
    m_pTagAttrEq = m_bHtmlMode ? static_cast<CState*>(AddState(new CHtmlTagAttrEqState(this)))
                               : AddState(new CTagAttrEqState(this));
    m_pOpenTagSlash = AddState(new COpenTagSlashState(this));
    m_pTagAttrName = AddState(new CTagAttrNameState(this));
    m_pTagName = AddState(new CTagNameState(this));
    m_pXmlTagQuestMark = AddState(new CXmlTagQuestMarkState(this));
    m_pQuestMark = m_bHtmlMode ? static_cast<CState*>(AddState(new CFakeState(this)))
                               : AddState(new CQuestMarkState(this));
    m_pPhpBeginQuestMark = AddState(new CPhpBeginQuestMarkState(this));
    m_pXmlDOCTYPEContent = AddState(new CXmlDOCTYPEContentState(this));
    m_pXmlDOCTYPE = AddState(new CXmlDOCTYPEState(this));
    m_pXmlCommentContent = AddState(new CXmlCommentContentState(this));
    m_pXmlCommentMinus = AddState(new CXmlCommentMinusState(this));
    m_pXmlCommentSecondMinus = AddState(new CXmlCommentSecondMinusState(this));
    m_pXmlCDataContent = AddState(new CXmlCDataContentState(this));
    m_pXmlCDataOpenBr = AddState(new CXmlCDataOpenBrState(this));
    m_pXmlCDataKeyword = AddState(new CXmlCDataKeywordState(this));
    m_pXmlCData = AddState(new CXmlCDataState(this));
    m_pXmlCommentExclMarc = AddState(new CXmlCommentExclMarcState(this));
    m_pCloseTagName = AddState(new CCloseTagNameState(this));
    m_pCloseTagSlash = AddState(new CCloseTagSlashState(this));
    m_pScriptOpenTagSlash = AddState(new CScriptOpenTagSlashState(this));
    m_pScriptOpenTag = AddState(new CScriptOpenTagState(this));
    m_pScriptAttrName = AddState(new CScriptAttrNameState(this));
    m_pScriptAttrEq = AddState(new CScriptAttrEqState(this));
    m_pScriptAttrValue = AddState(new CScriptAttrValueState(this));
    m_pScriptComAttrValue = AddState(new CScriptComAttrValueState(this));
    m_pScriptOpenTagBr = AddState(new CScriptOpenTagBrState(this));
    m_pScriptCloseTag = AddState(new CScriptCloseTagState(this));
    m_pOpenTagBr = AddState(new COpenTagBrState(this));
    m_pTagAttrValueOpenTagBr = AddState(new CTagAttrValueOpenTagBrstate(this));
    m_pBase = AddState(new CBaseState(this));
    m_pAmpersant = AddState(new CAmpersantState(this));
    m_pSpecSym = AddState(new CSpecSymState(this));
    m_pSymCodeStart = AddState(new CSymCodeStartState(this));
    m_pSymCode = AddState(new CSymCodeState(this));
    m_pScriptComAttrSrcValue = AddState(new CScriptComAttrSrcValueState(this));
    m_pScriptAttrSrcValue = AddState(new CScriptAttrSrcValueState(this));
    m_pScriptAttrSrcEq = AddState(new CScriptAttrSrcEqState(this));
    m_pScriptAttrSrc = AddState(new CScriptAttrSrcState(this));
    m_pStyleOpenTag = AddState(new CStyleOpenTagState(this));
    m_pStyleOpenTagBr = AddState(new CStyleOpenTagBrState(this));
    m_pStyleCloseTag = AddState(new CStyleCloseTagState(this));
    m_pStyleAttrValue = AddState(new CStyleAttrValueState(this));
    m_pStyleComAttrValue = AddState(new CStyleComAttrValueState(this));
    m_pStyleAttrEq = AddState(new CStyleAttrEqState(this));
    m_pStyleAttrName = AddState(new CStyleAttrNameState(this));
    m_pHtmlAttStyle = AddState(new CHtmlAttStyleState(this));
    m_pHtmlAttrStyleEq = AddState(new CHtmlAttrStyleEqState(this));
    m_pLinkOpenTag = AddState(new CLinkOpenTagState(this));
    m_pLinkAttrValue = AddState(new CLinkAttrValueState(this));
    m_pLinkComAttrValue = AddState(new CLinkComAttrValueState(this));
    m_pLinkAttrEq = AddState(new CLinkAttrEqState(this));
    m_pLinkAttrName = AddState(new CLinkAttrNameState(this));
    m_pHtmlAttrHref = AddState(new CHtmlAttrHrefState(this));
    m_pHtmlAttrHrefEq = AddState(new CHtmlAttrHrefEqState(this));
    m_pHtmlComAttrHrefValue = AddState(new CHtmlComAttrHrefValueState(this));
    m_pHtmlAttrHrefValue = AddState(new CHtmlAttrHrefValueState(this));
    m_pHtmlScriptInValue = AddState(new CHtmlScriptInValue(this));
    m_pHtmlTagValueBegin = AddState(new CHtmlTagValueBegin(this));
    m_pHtmlScriptInValueBegin = AddState(new CHtmlScriptInValueBegin(this));
    m_pFrameOpenTag = AddState(new CFrameOpenTagState(this));
    m_pFrameAttrValue = AddState(new CFrameAttrValueState(this));
    m_pFrameComAttrValue = AddState(new CFrameComAttrValueState(this));
    m_pFrameAttrEq = AddState(new CFrameAttrEqState(this));
    m_pFrameAttrName = AddState(new CFrameAttrNameState(this));
    m_pFrameComAttrSrcValue = AddState(new CFrameComAttrSrcValueState(this));
    m_pFrameAttrSrcValue = AddState(new CFrameAttrSrcValueState(this));
    m_pFrameAttrSrcEq = AddState(new CFrameAttrSrcEqState(this));
    m_pFrameAttrSrc = AddState(new CFrameAttrSrcState(this));
    SetStartState(m_pBase);
}

CXmlStatesSystem::~CXmlStatesSystem() = default;

void CXmlStatesSystem::AddStatesSystem(CStatesSystemBase* pSystem)
{
    if (!pSystem || pSystem->m_nValid != 10)
        throw QM::Base::CAccessViolation(__LINE__, __FILE__);
    CState* pEntry = pSystem->GetEntryState(m_pBase);
    if (!pEntry)
        return;
    if (auto* pGuest = dynamic_cast<CStatesSystem*>(pSystem))
        pGuest->SetHostSystem(this);

    // Where a block of the attached language may begin: the state, the state the
    // block returns to (null: the state itself), the context, the region of what
    // is pending, and the rule's position (1: after the closer of a value).
    struct SLink
    {
        CState* pState;
        CState* pReturn;
        int nContext;
        ISynRegion* pRegion;
        int nPos;
    };
    const SLink aLinks[] = {
        {m_pBase, nullptr, 0, L.m_pText, 0},
        {m_pTagName, m_pTagAttrName, 1, L.m_pTagName, 0},
        {m_pTagAttrName, nullptr, 1, L.m_pAttrName, 0},
        {m_pHtmlTagValueBegin, m_pTagAttrValue, 1, L.m_pVal1, 1},
        {m_pTagAttrValue, nullptr, 3, L.m_pVal3, 1},
        {m_pHtmlTagAttrValue, nullptr, 2, L.m_pVal3, 1},
        {m_pLinkOpenTag, m_pLinkAttrName, 17, L.m_pTagName, 0},
        {m_pLinkAttrName, nullptr, 17, L.m_pAttrName, 0},
        {m_pLinkComAttrValue, nullptr, 19, L.m_pVal3, 1},
        {m_pLinkAttrValue, nullptr, 18, L.m_pVal3, 1},
        {m_pHtmlAttrHref, nullptr, 17, L.m_pAttrName, 0},
        {m_pHtmlComAttrHrefValue, nullptr, 21, L.m_pVal4, 1},
        {m_pHtmlAttrHrefValue, nullptr, 20, L.m_pVal4, 1},
        {m_pFrameOpenTag, m_pFrameAttrName, 4, L.m_pTagName, 0},
        {m_pFrameAttrName, nullptr, 4, L.m_pAttrName, 0},
        {m_pFrameComAttrValue, nullptr, 6, L.m_pVal3, 1},
        {m_pFrameAttrValue, nullptr, 5, L.m_pVal3, 1},
        {m_pFrameAttrSrc, nullptr, 4, L.m_pVal3, 1},
        {m_pFrameComAttrSrcValue, nullptr, 8, L.m_pVal4, 1},
        {m_pFrameAttrSrcValue, nullptr, 7, L.m_pVal4, 1},
        {m_pScriptOpenTag, m_pScriptAttrName, 9, L.m_pTagName, 0},
        {m_pScriptAttrName, nullptr, 9, L.m_pAttrName, 0},
        {m_pScriptComAttrValue, nullptr, 11, L.m_pVal3, 1},
        {m_pScriptAttrValue, nullptr, 10, L.m_pVal3, 1},
        {m_pScriptAttrSrc, nullptr, 9, L.m_pVal3, 1},
        {m_pScriptComAttrSrcValue, nullptr, 13, L.m_pVal4, 1},
        {m_pScriptAttrSrcValue, nullptr, 12, L.m_pVal4, 1},
        {m_pStyleOpenTag, m_pStyleAttrName, 14, L.m_pTagName, 0},
        {m_pStyleAttrName, nullptr, 14, L.m_pAttrName, 0},
        {m_pStyleComAttrValue, nullptr, 16, L.m_pVal3, 1},
        {m_pStyleAttrValue, nullptr, 15, L.m_pVal3, 1},
    };
    for (const SLink& link : aLinks)
    {
        CStateRuleBase* pRule =
            link.pReturn ? static_cast<CStateRuleBase*>(new CDefParentEnterRule(
                               pEntry, link.pState, link.pReturn, m_pRegionMaker, m_aContexts[link.nContext]))
                         : new CEnterRule(pEntry, link.pState, m_pRegionMaker, m_aContexts[link.nContext]);
        pRule->AddRegion(link.pRegion);
        link.pState->AddRule(pRule, link.nPos);
    }
}

void CXmlStatesSystem::OnRegionChange(CState* pState, const SStateRegion* pRegion)
{
    CStatesSystem::OnRegionChange(pState, pRegion);
    if (!pRegion)
        return;
    // The tag an attribute name belongs to was entered with the same context, and
    // error rules leave to it without handing theirs on: it gets the record's too.
    for (CState* p = pState; p && p != m_pBase && p->GetStatesSystem() == this; p = p->GetParentState())
        p->SetContext(pRegion->m_nContext);
}

CState* CXmlStatesSystem::GetStateForRegion(std::uint32_t nContext)
{
    const auto it = m_mapContextStates.find(nContext);
    return it == m_mapContextStates.end() ? nullptr : it->second;
}

void CXmlStatesSystem::ArmXmlNames()
{
    // A machine without a tokenizer still lexes, with the default token classes.
    try
    {
        if (CBaseTokens* pClasses = GetActiveObject()->GetSyntaxSystem())
            pClasses->SetIdentTokenKind(TokenXmlName);
    }
    catch (const QM::Base::CException&)
    {
    }
}

void CXmlStatesSystem::ArmIdent()
{
    try
    {
        if (CBaseTokens* pClasses = GetActiveObject()->GetSyntaxSystem())
            pClasses->SetIdentTokenKind(TokenIdent);
    }
    catch (const QM::Base::CException&)
    {
    }
}

} // namespace QM::SyntaxParser
