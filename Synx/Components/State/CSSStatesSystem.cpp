#include "Synx/Components/State/CSSStatesSystem.h"

#include "Interface/Base/Exception.h"
#include "Lib/SynxBase/RegionMaker.h"
#include "Synx/Components/State/CSSStates.h"

namespace QM::SyntaxParser
{

CCSSStatesSystem::CCSSStatesSystem(CDefRegions* pRegions, CRegionMaker* pRegionMaker)
    : CCSSFamilyStatesSystem(pRegions, pRegionMaker)
{
    m_pActiveObject = nullptr;
    m_nBaseId = std::uint32_t(Crc8("CSS")) << 8;
    m_nBodyId = m_nBaseId + 1;
    m_nBodyParamId = m_nBaseId + 2;
    m_nBodyParamValueId = m_nBaseId + 3;
    m_nInlineBodyId = m_nBaseId + 4;

    m_pSelectorDot = AddState(new CCSSSelectorDotState(this));
    m_pSelectorNumber = AddState(new CCSSSelectorNumberState(this));
    m_pSelectorID = AddState(new CCSSSelectorIDState(this));
    m_pSelectorPseudoClass = AddState(new CCSSSelectorPseudoClassState(this));
    m_pSelectorPseudoElement = AddState(new CCSSSelectorPseudoElementState(this));
    m_pBody = AddState(new CCSSBodyState(this));
    m_pBodyParam = AddState(new CCSSBodyParamState(this));
    m_pBodyParamValue = AddState(new CCSSBodyParamValueState(this));
    m_pStringInValueBackSlash = AddState(new CCSSStringInValueBackSlashState(this));
    m_pStringInValue = AddState(new CCSSStringInValueState(this));
    m_pCommentBegin = AddState(new CCSSCommentBeginState(this));
    m_pCommentContent = AddState(new CCSSCommentContentState(this));
    m_pBodyCommentBegin = AddState(new CCSSBodyCommentBeginState(this));
    m_pBodyCommentContent = AddState(new CCSSBodyCommentContentState(this));
    m_pParamValueCommentBegin = AddState(new CCSSParamValueCommentBeginState(this));
    m_pParamValueCommentContent = AddState(new CCSSParamValueCommentContentState(this));
    m_pAtRuleCommentBegin = AddState(new CCSSAtRuleCommentBeginState(this));
    m_pAtRuleCommentContent = AddState(new CCSSAtRuleCommentContentState(this));
    m_pCloseBracket = AddState(new CCSSCloseBracketState(this));
    m_pCloseTag = AddState(new CCSSCloseTagState(this));
    m_pCloseStyle = AddState(new CCSSCloseStyleState(this));
    m_pAt = AddState(new CCSSAtState(this));
    m_pAtRule = AddState(new CCSSAtRuleState(this));
    m_pMedia = AddState(new CCSSMediaState(this));
    m_pKeyframes = AddState(new CCSSKeyframesState(this));
    m_pStringBackSlash = AddState(new CCSSStringBackSlashState(this));
    m_pString = AddState(new CCSSStringState(this));
    m_pInlineStart = AddState(new CSSInlineStartState(this));
    m_pInlineEnd = AddState(new CSSInlineEndState(this));
    m_pInlineBody = AddState(new CCSSInlineBodyState(this));
    m_pInlineBodyParam = AddState(new CCSSInlineBodyParamState(this));
    m_pInlineBodyParamValue = AddState(new CCSSInlineBodyParamValueState(this));
    m_pInlineStringInValueBackSlash = AddState(new CCSSInlineStringInValueBackSlashState(this));
    m_pInlineStringInValue = AddState(new CCSSInlineStringInValueState(this));
    m_pOpenTagBr = AddState(new CSSOpenTagBr(this));
    m_pPhpBeginQuestMark = AddState(new CCSSPhpBeginQuestMarkState(this));
    m_pBase = AddState(new CCSSBaseState(this));
    m_pSelectorAttribute = AddState(new CSSSelectorAttributeState(this));
    m_pSelectorAttrEq = AddState(new CSSSelectorAttrEqState(this));
    m_pSelectorValue = AddState(new CSSSelectorValueState(this));
    SetStartState(m_pBase);

    const SCssLabels& L = *m_pLabels;
    m_pMediaOperators =
        SharedKeywords(L"CSS media operators", {L"and", L"not", L"only"}, CKeywordTable::FromRegion(L.m_pMediaOperator));
    m_pMediaTypes = SharedKeywords(L"CSS media types", {L"all", L"aural", L"braille", L"embossed", L"handheld", L"print", L"projection",
                              L"screen", L"speech", L"tty", L"tv"}, CKeywordTable::FromRegion(L.m_pMediaType));
    m_pMediaFeatures = SharedKeywords(L"CSS media features", {L"width",
                              L"min-width",
                              L"max-width",
                              L"height",
                              L"min-height",
                              L"max-height",
                              L"device-width",
                              L"min-device-width",
                              L"max-device-width",
                              L"device-height",
                              L"min-device-height",
                              L"max-device-height",
                              L"aspect-ratio",
                              L"min-aspect-ratio",
                              L"max-aspect-ratio",
                              L"device-aspect-ratio",
                              L"min-device-aspect-ratio",
                              L"max-device-aspect-ratio",
                              L"color",
                              L"min-color",
                              L"max-color",
                              L"color-index",
                              L"min-color-index",
                              L"max-color-index",
                              L"monochrome",
                              L"min-monochrome",
                              L"max-monochrome",
                              L"resolution",
                              L"min-resolution",
                              L"max-resolution",
                              L"scan",
                              L"grid",
                              L"orientation",
                              L"overflow-block",
                              L"overflow-inline",
                              L"update-frequency"}, CKeywordTable::FromRegion(L.m_pMediaFeature));

    BuildAllRules();

    // A re-parse may resume only in the states a context value names: the others
    // hold text pending from the token that entered them, or a closer rebuilt from it.
    for (CState* pState : m_aStates)
        pState->m_bRestart = pState == m_pBase || pState == m_pBody || pState == m_pBodyParam ||
                             pState == m_pBodyParamValue || pState == m_pInlineBody;
}

CCSSStatesSystem::~CCSSStatesSystem() = default;

void CCSSStatesSystem::EndInlineStyle()
{
    m_pInlineEnd->ClearEnterTokens();
    m_pStringInValue->SetQuotes(nullptr);
    m_pInlineStringInValue->SetQuotes(nullptr);
}

void CCSSStatesSystem::OnRegionChange(CState* pState, const SStateRegion* pRegion)
{
    CCSSFamilyStatesSystem::OnRegionChange(pState, pRegion);
    // A sheet on its own (an embedding system tells its CSS part of changes
    // through OnEmbeddedRegionChange): a context flows into the states entered
    // and back out of some, so inside a block the base's context is nowhere
    // stored, and a re-parse resuming there could not give it back. Only the
    // base resumes one, with the context its record carries.
    if (!pRegion)
        for (CState* pEach : m_aStates)
            pEach->m_bRestart = pEach == m_pBase;
}

CState* CCSSStatesSystem::GetStateForRegion(std::uint32_t nContext)
{
    if (nContext == m_nBaseId)
        return m_pBase;
    if (nContext == m_nBodyId)
        return m_pBody;
    if (nContext == m_nBodyParamId)
        return m_pBodyParam;
    if (nContext == m_nBodyParamValueId)
        return m_pBodyParamValue;
    if (nContext == m_nInlineBodyId)
        return m_pInlineBody;
    return nullptr;
}

} // namespace QM::SyntaxParser
