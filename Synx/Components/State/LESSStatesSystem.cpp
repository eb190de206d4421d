#include "Synx/Components/State/LESSStatesSystem.h"

#include "Synx/Components/State/LESSStates.h"

namespace QM::SyntaxParser
{

CLESSStatesSystem::CLESSStatesSystem(CDefRegions* pRegions, CRegionMaker* pRegionMaker)
    : CCSSFamilyStatesSystem(pRegions, pRegionMaker)
{
    m_pActiveObject = nullptr;
    m_pSelector = AddState(new CLESSSelectorState(this));
    m_pSelectorDot = AddState(new CLESSSelectorDotState(this));
    m_pSelectorID = AddState(new CLESSSelectorIDState(this));
    m_pSelectorPseudoClass = AddState(new CLESSSelectorPseudoClassState(this));
    m_pSelectorPseudoElement = AddState(new CLESSSelectorPseudoElementState(this));
    m_pBody = AddState(new CLESSBodyState(this));
    m_pBodyParamOrSelector = AddState(new CLESSBodyParamOrSelectorState(this));
    m_pBodyParamValueStart = AddState(new CLESSBodyParamValueStartState(this));
    m_pBodyParamValue = AddState(new CLESSBodyParamValueState(this));
    m_pBodyInValue = AddState(new CLESSBodyInValueState(this));
    m_pUrlInValue = AddState(new TUrlInValueState<CLESSStatesSystem>(this));
    m_pSelectorOrProperty = AddState(new TSelectorOrPropertyState<CLESSStatesSystem>(this));
    m_pBodyParent = AddState(new CLESSBodyParentState(this));
    m_pStringInValueBackSlash = AddState(new CLESSStringInValueBackSlashState(this));
    m_pStringInValue = AddState(new CLESSStringInValueState(this));
    m_pStringInBody = AddState(new TStringInBodyState<CLESSStatesSystem>(this));
    m_pAfterPseudo = AddState(new TAfterPseudoState<CLESSStatesSystem>(this));
    m_pCommentBegin = AddState(new CLESSCommentBeginState(this));
    m_pCommentContent = AddState(new CLESSCommentContentState(this));
    m_pParamValueCommentBegin = AddState(new CLESSParamValueCommentBeginState(this));
    m_pParamValueCommentContent = AddState(new CLESSParamValueCommentContentState(this));
    m_pAt = AddState(new CLESSAtState(this));
    m_pBase = AddState(new CLESSBaseState(this));
    m_pSelectorAttribute = AddState(new LESSSelectorAttributeState(this));
    m_pSelectorAttrEq = AddState(new LESSSelectorAttrEqState(this));
    m_pSelectorValue = AddState(new LESSSelectorValueState(this));
    m_pVarName = AddState(new CLESSVarNameState(this));
    m_pVarValue = AddState(new CLESSVarValueState(this));
    m_pInterpolationBody = AddState(new CLESSInterpolationBodyState(this));
    m_pInterpolationVariable = AddState(new CLESSInterpolationVariableState(this));
    SetStartState(m_pBase);

    m_pAtRules = SharedKeywords(L"LESS at-rules", {L"import", L"media", L"charset", L"font-face", L"page"},
                                CKeywordTable::FromRegion(m_pLabels->m_pAtRuleName));

    BuildAllRules();

    // A re-parse resumes only at the top level, where nothing is pending and no
    // brace count matters; the other states hold one or the other.
    for (CState* pState : m_aStates)
        pState->m_bRestart = pState == m_pBase;
}

CLESSStatesSystem::~CLESSStatesSystem() = default;

CState* CLESSStatesSystem::GetBodyOrBase() const
{
    return m_pBody->GetDepth() > 0 ? static_cast<CState*>(m_pBody) : m_pBase;
}

} // namespace QM::SyntaxParser
