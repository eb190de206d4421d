#pragma once
// The LESS lexer: twenty-six states for selectors, nested rule sets with the
// parent selector "&", declarations, "@" at-rules, variables and their
// definitions, "@{...}" interpolation, and block and line comments. It colours
// with the CSS region group; only variables have regions of their own.

#include "Synx/Components/State/CSSFamilySystem.h"

namespace QM::SyntaxParser
{

class CLESSSelectorState;
class CLESSSelectorDotState;
class CLESSSelectorIDState;
class CLESSSelectorPseudoClassState;
class CLESSSelectorPseudoElementState;
class CLESSBodyState;
class CLESSBodyParamOrSelectorState;
class CLESSBodyParamValueStartState;
class CLESSBodyParamValueState;
class CLESSBodyInValueState;
class CLESSBodyParentState;
class CLESSStringInValueBackSlashState;
class CLESSStringInValueState;
class CLESSCommentBeginState;
class CLESSCommentContentState;
class CLESSParamValueCommentBeginState;
class CLESSParamValueCommentContentState;
class CLESSAtState;
class CLESSBaseState;
class LESSSelectorAttributeState;
class LESSSelectorAttrEqState;
class LESSSelectorValueState;
class CLESSVarNameState;
class CLESSVarValueState;
class CLESSInterpolationBodyState;
class CLESSInterpolationVariableState;

class CLESSStatesSystem : public CCSSFamilyStatesSystem
{
public:
    // The region maker must be alive (CAccessViolation otherwise).
    CLESSStatesSystem(CDefRegions* pRegions, CRegionMaker* pRegionMaker);
    ~CLESSStatesSystem() override;

    // The body when a rule set is open, else the base state: where a selector,
    // comment, at-rule or variable returns.
    CState* GetBodyOrBase() const;

    CLESSSelectorState* m_pSelector;
    CLESSSelectorDotState* m_pSelectorDot;
    CLESSSelectorIDState* m_pSelectorID;
    CLESSSelectorPseudoClassState* m_pSelectorPseudoClass;
    CLESSSelectorPseudoElementState* m_pSelectorPseudoElement;
    CLESSBodyState* m_pBody;
    CLESSBodyParamOrSelectorState* m_pBodyParamOrSelector;
    CLESSBodyParamValueStartState* m_pBodyParamValueStart;
    CLESSBodyParamValueState* m_pBodyParamValue;
    CLESSBodyInValueState* m_pBodyInValue;
    // "url(...)" in a value, and a name with a glued ":" in a body (selector or property).
    CState* m_pUrlInValue;
    CState* m_pSelectorOrProperty;
    CLESSBodyParentState* m_pBodyParent;
    CLESSStringInValueBackSlashState* m_pStringInValueBackSlash;
    CLESSStringInValueState* m_pStringInValue;
    // A quoted string in a body outside a value (an at-rule's or a mixin's arguments).
    CState* m_pStringInBody;
    // After a pseudo-class in a body: its arguments, then the selector.
    CState* m_pAfterPseudo;
    CLESSCommentBeginState* m_pCommentBegin;
    CLESSCommentContentState* m_pCommentContent;
    CLESSParamValueCommentBeginState* m_pParamValueCommentBegin;
    CLESSParamValueCommentContentState* m_pParamValueCommentContent;
    CLESSAtState* m_pAt;
    CLESSBaseState* m_pBase;
    LESSSelectorAttributeState* m_pSelectorAttribute;
    LESSSelectorAttrEqState* m_pSelectorAttrEq;
    LESSSelectorValueState* m_pSelectorValue;
    CLESSVarNameState* m_pVarName;
    CLESSVarValueState* m_pVarValue;
    CLESSInterpolationBodyState* m_pInterpolationBody;
    CLESSInterpolationVariableState* m_pInterpolationVariable;

    // "import", "media", "charset", "font-face", "page" (exact case).
    // Shared with every LESS system (SharedKeywords): only read.
    std::shared_ptr<const CKeywordTable> m_pAtRules;
};

} // namespace QM::SyntaxParser
