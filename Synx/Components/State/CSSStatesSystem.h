#pragma once
// The CSS lexer: forty states that colour selectors, declaration blocks,
// at-rules (media queries with their keywords, keyframes), strings, comments,
// CSS inside a style attribute, and the text that leaves CSS ("</style", and
// "<?php" when an embedding system links PHP in). Standalone it colours .css
// documents; HTML and XML/PHP systems embed it and link its states to theirs.

#include "Synx/Components/State/CSSFamilySystem.h"

namespace QM::SyntaxParser
{

class CCSSSelectorDotState;
class CCSSSelectorNumberState;
class CCSSSelectorIDState;
class CCSSSelectorPseudoClassState;
class CCSSSelectorPseudoElementState;
class CCSSBodyState;
class CCSSBodyParamState;
class CCSSBodyParamValueState;
class CCSSStringInValueBackSlashState;
class CCSSStringInValueState;
class CCSSCommentBeginState;
class CCSSCommentContentState;
class CCSSBodyCommentBeginState;
class CCSSBodyCommentContentState;
class CCSSParamValueCommentBeginState;
class CCSSParamValueCommentContentState;
class CCSSAtRuleCommentBeginState;
class CCSSAtRuleCommentContentState;
class CCSSCloseBracketState;
class CCSSCloseTagState;
class CCSSCloseStyleState;
class CCSSAtState;
class CCSSAtRuleState;
class CCSSMediaState;
class CCSSKeyframesState;
class CCSSStringBackSlashState;
class CCSSStringState;
class CSSInlineStartState;
class CSSInlineEndState;
class CCSSInlineBodyState;
class CCSSInlineBodyParamState;
class CCSSInlineBodyParamValueState;
class CCSSInlineStringInValueBackSlashState;
class CCSSInlineStringInValueState;
class CSSOpenTagBr;
class CCSSPhpBeginQuestMarkState;
class CCSSBaseState;
class CSSSelectorAttributeState;
class CSSSelectorAttrEqState;
class CSSSelectorValueState;

class CCSSStatesSystem : public CCSSFamilyStatesSystem
{
public:
    // The region maker must be alive (CAccessViolation otherwise).
    CCSSStatesSystem(CDefRegions* pRegions, CRegionMaker* pRegionMaker);
    ~CCSSStatesSystem() override;

    // 0x9400 base, 0x9401 body, 0x9402 body parameter, 0x9403 value, 0x9404
    // inline body; null for any other value.
    CState* GetStateForRegion(std::uint32_t nContext) override;
    void OnRegionChange(CState* pState, const SStateRegion* pRegion) override;

    // No style attribute's CSS is open any more: no quote ends CSS, and both
    // quotes open strings in values again.
    void EndInlineStyle();

    // The context values: Crc8("CSS") << 8, plus 0 to 4.
    std::uint32_t m_nBaseId, m_nBodyId, m_nBodyParamId, m_nBodyParamValueId, m_nInlineBodyId;

    CCSSSelectorDotState* m_pSelectorDot;
    CCSSSelectorNumberState* m_pSelectorNumber;
    CCSSSelectorIDState* m_pSelectorID;
    CCSSSelectorPseudoClassState* m_pSelectorPseudoClass;
    CCSSSelectorPseudoElementState* m_pSelectorPseudoElement;
    CCSSBodyState* m_pBody;
    CCSSBodyParamState* m_pBodyParam;
    CCSSBodyParamValueState* m_pBodyParamValue;
    CCSSStringInValueBackSlashState* m_pStringInValueBackSlash;
    CCSSStringInValueState* m_pStringInValue;
    CCSSCommentBeginState* m_pCommentBegin;
    CCSSCommentContentState* m_pCommentContent;
    CCSSBodyCommentBeginState* m_pBodyCommentBegin;
    CCSSBodyCommentContentState* m_pBodyCommentContent;
    CCSSParamValueCommentBeginState* m_pParamValueCommentBegin;
    CCSSParamValueCommentContentState* m_pParamValueCommentContent;
    CCSSAtRuleCommentBeginState* m_pAtRuleCommentBegin;
    CCSSAtRuleCommentContentState* m_pAtRuleCommentContent;
    CCSSCloseBracketState* m_pCloseBracket;
    CCSSCloseTagState* m_pCloseTag;
    CCSSCloseStyleState* m_pCloseStyle;
    CCSSAtState* m_pAt;
    CCSSAtRuleState* m_pAtRule;
    CCSSMediaState* m_pMedia;
    CCSSKeyframesState* m_pKeyframes;
    CCSSStringBackSlashState* m_pStringBackSlash;
    CCSSStringState* m_pString;
    CSSInlineStartState* m_pInlineStart;
    CSSInlineEndState* m_pInlineEnd;
    CCSSInlineBodyState* m_pInlineBody;
    CCSSInlineBodyParamState* m_pInlineBodyParam;
    CCSSInlineBodyParamValueState* m_pInlineBodyParamValue;
    CCSSInlineStringInValueBackSlashState* m_pInlineStringInValueBackSlash;
    CCSSInlineStringInValueState* m_pInlineStringInValue;
    CSSOpenTagBr* m_pOpenTagBr;
    CCSSPhpBeginQuestMarkState* m_pPhpBeginQuestMark;
    CCSSBaseState* m_pBase;
    CSSSelectorAttributeState* m_pSelectorAttribute;
    CSSSelectorAttrEqState* m_pSelectorAttrEq;
    CSSSelectorValueState* m_pSelectorValue;

    // Media query words; their values are the regions they are coloured with.
    // Shared with every CSS system (SharedKeywords): only read.
    std::shared_ptr<const CKeywordTable> m_pMediaOperators;
    std::shared_ptr<const CKeywordTable> m_pMediaTypes;
    std::shared_ptr<const CKeywordTable> m_pMediaFeatures;
};

} // namespace QM::SyntaxParser
