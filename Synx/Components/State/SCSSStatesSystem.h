#pragma once
// The SCSS lexer: twenty-seven states for selectors, nested rule sets and
// property blocks with the parent reference "&", declarations, at-keywords,
// "$" variables and their declarations, "#{...}" interpolation, and block and
// line comments. It colours with the CSS region group and the two SCSS
// variable regions.

#include "Synx/Components/State/CSSFamilySystem.h"

namespace QM::SyntaxParser
{

class CSCSSSelectorState;
class CSCSSSelectorDotState;
class CSCSSSelectorIDState;
class CSCSSSelectorPseudoClassState;
class CSCSSSelectorPseudoElementState;
class CSCSSBodyState;
class CSCSSBodyParamOrSelectorState;
class CSCSSBodyParamValueStartState;
class CSCSSBodyParamValueState;
class CSCSSBodyInValueState;
class CSCSSBodyParentState;
class CSCSSStringInValueBackSlashState;
class CSCSSStringInValueState;
class CSCSSCommentBeginState;
class CSCSSCommentContentState;
class CSCSSParamValueCommentBeginState;
class CSCSSParamValueCommentContentState;
class CSCSSAtState;
class CSCSSBaseState;
class SCSSSelectorAttributeState;
class SCSSSelectorAttrEqState;
class SCSSSelectorValueState;
class CSCSSVarDollarState;
class CSCSSVarNameState;
class CSCSSVarValueState;
class CSCSSInterpolationBodyState;
class CSCSSInterpolationVariableState;

class CSCSSStatesSystem : public CCSSFamilyStatesSystem
{
public:
    // The region maker must be alive (CAccessViolation otherwise).
    CSCSSStatesSystem(CDefRegions* pRegions, CRegionMaker* pRegionMaker);
    ~CSCSSStatesSystem() override;

    // The body when a rule set is open, else the start state.
    CState* GetBodyOrStart() const;

    CSCSSSelectorState* m_pSelector;
    CSCSSSelectorDotState* m_pSelectorDot;
    CSCSSSelectorIDState* m_pSelectorID;
    CSCSSSelectorPseudoClassState* m_pSelectorPseudoClass;
    CSCSSSelectorPseudoElementState* m_pSelectorPseudoElement;
    CSCSSBodyState* m_pBody;
    CSCSSBodyParamOrSelectorState* m_pBodyParamOrSelector;
    CSCSSBodyParamValueStartState* m_pBodyParamValueStart;
    CSCSSBodyParamValueState* m_pBodyParamValue;
    CSCSSBodyInValueState* m_pBodyInValue;
    // "url(...)" in a value, and a name with a glued ":" in a body (selector or property).
    CState* m_pUrlInValue;
    CState* m_pSelectorOrProperty;
    CSCSSBodyParentState* m_pBodyParent;
    CSCSSStringInValueBackSlashState* m_pStringInValueBackSlash;
    CSCSSStringInValueState* m_pStringInValue;
    // A quoted string in a body outside a value (an at-rule's or a mixin's arguments).
    CState* m_pStringInBody;
    // After a pseudo-class in a body: its arguments, then the selector.
    CState* m_pAfterPseudo;
    CSCSSCommentBeginState* m_pCommentBegin;
    CSCSSCommentContentState* m_pCommentContent;
    CSCSSParamValueCommentBeginState* m_pParamValueCommentBegin;
    CSCSSParamValueCommentContentState* m_pParamValueCommentContent;
    CSCSSAtState* m_pAt;
    CSCSSBaseState* m_pBase;
    SCSSSelectorAttributeState* m_pSelectorAttribute;
    SCSSSelectorAttrEqState* m_pSelectorAttrEq;
    SCSSSelectorValueState* m_pSelectorValue;
    CSCSSVarDollarState* m_pVarDollar;
    CSCSSVarNameState* m_pVarName;
    CSCSSVarValueState* m_pVarValue;
    CSCSSInterpolationBodyState* m_pInterpolationBody;
    CSCSSInterpolationVariableState* m_pInterpolationVariable;

    // Empty: no SCSS rule looks words up; kept for keyword files.
    CKeywordTable m_keywords;
};

} // namespace QM::SyntaxParser
