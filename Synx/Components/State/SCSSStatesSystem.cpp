#include "Synx/Components/State/SCSSStatesSystem.h"

#include "Synx/Components/State/SCSSStates.h"

namespace QM::SyntaxParser
{

CSCSSStatesSystem::CSCSSStatesSystem(CDefRegions* pRegions, CRegionMaker* pRegionMaker)
    : CCSSFamilyStatesSystem(pRegions, pRegionMaker)
{
    m_pActiveObject = nullptr;
    m_pSelector = AddState(new CSCSSSelectorState(this));
    m_pSelectorDot = AddState(new CSCSSSelectorDotState(this));
    m_pSelectorID = AddState(new CSCSSSelectorIDState(this));
    m_pSelectorPseudoClass = AddState(new CSCSSSelectorPseudoClassState(this));
    m_pSelectorPseudoElement = AddState(new CSCSSSelectorPseudoElementState(this));
    m_pBody = AddState(new CSCSSBodyState(this));
    m_pBodyParamOrSelector = AddState(new CSCSSBodyParamOrSelectorState(this));
    m_pBodyParamValueStart = AddState(new CSCSSBodyParamValueStartState(this));
    m_pBodyParamValue = AddState(new CSCSSBodyParamValueState(this));
    m_pBodyInValue = AddState(new CSCSSBodyInValueState(this));
    m_pUrlInValue = AddState(new TUrlInValueState<CSCSSStatesSystem>(this));
    m_pSelectorOrProperty = AddState(new TSelectorOrPropertyState<CSCSSStatesSystem>(this));
    m_pBodyParent = AddState(new CSCSSBodyParentState(this));
    m_pStringInValueBackSlash = AddState(new CSCSSStringInValueBackSlashState(this));
    m_pStringInValue = AddState(new CSCSSStringInValueState(this));
    m_pStringInBody = AddState(new TStringInBodyState<CSCSSStatesSystem>(this));
    m_pAfterPseudo = AddState(new TAfterPseudoState<CSCSSStatesSystem>(this));
    m_pCommentBegin = AddState(new CSCSSCommentBeginState(this));
    m_pCommentContent = AddState(new CSCSSCommentContentState(this));
    m_pParamValueCommentBegin = AddState(new CSCSSParamValueCommentBeginState(this));
    m_pParamValueCommentContent = AddState(new CSCSSParamValueCommentContentState(this));
    m_pAt = AddState(new CSCSSAtState(this));
    m_pBase = AddState(new CSCSSBaseState(this));
    m_pSelectorAttribute = AddState(new SCSSSelectorAttributeState(this));
    m_pSelectorAttrEq = AddState(new SCSSSelectorAttrEqState(this));
    m_pSelectorValue = AddState(new SCSSSelectorValueState(this));
    m_pVarDollar = AddState(new CSCSSVarDollarState(this));
    m_pVarName = AddState(new CSCSSVarNameState(this));
    m_pVarValue = AddState(new CSCSSVarValueState(this));
    m_pInterpolationBody = AddState(new CSCSSInterpolationBodyState(this));
    m_pInterpolationVariable = AddState(new CSCSSInterpolationVariableState(this));
    SetStartState(m_pBase);
    BuildAllRules();

    // A re-parse resumes only at the top level, where nothing is pending and no
    // brace count matters; the other states hold one or the other.
    for (CState* pState : m_aStates)
        pState->m_bRestart = pState == m_pBase;
}

CSCSSStatesSystem::~CSCSSStatesSystem() = default;

CState* CSCSSStatesSystem::GetBodyOrStart() const
{
    return m_pBody->GetDepth() > 0 ? static_cast<CState*>(m_pBody) : m_pBase;
}

} // namespace QM::SyntaxParser
