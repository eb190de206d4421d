#include "Synx/Components/State/XmlPhpStatesSystem.h"

#include "Lib/SynxBase/StateRules.h"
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
