#include "Synx/Components/State/HtmlStatesSystem.h"

#include "Lib/SynxBase/RegionMaker.h"
#include "Lib/SynxBase/StateRules.h"
#include "Synx/Components/State/CSSStates.h"
#include "Synx/Components/State/JSStates.h"
#include "Synx/Components/State/XmlTagStates.h"

namespace QM::SyntaxParser
{

CHtmlStatesSystem::CHtmlStatesSystem(CDefRegions* pRegions, CRegionMaker* pRegionMaker,
                                     const std::wstring& sKeywordFile)
    : m_pRegions(pRegions), m_xml(pRegions, pRegionMaker, true, sKeywordFile),
      m_js(pRegions, pRegionMaker, sKeywordFile), m_css(pRegions, pRegionMaker)
{
    // JavaScript and CSS leave to markup text; the end tags they meet are the
    // markup's; the ">" of a script or style open tag hands the content over.
    m_js.m_pBase->SetParentState(m_xml.m_pBase);
    m_js.m_pCloseScript->SetParentState(m_xml.m_pScriptCloseTag);
    m_xml.m_pScriptOpenTagBr->SetParentState(m_js.m_pBase);
    m_css.m_pBase->SetParentState(m_xml.m_pBase);
    m_css.m_pCloseStyle->SetParentState(m_xml.m_pStyleCloseTag);
    m_css.m_pInlineEnd->SetParentState(m_xml.m_pTagName);
    m_xml.m_pStyleOpenTagBr->SetParentState(m_css.m_pBase);
    // A quote after style= starts CSS; the "=" stays the attribute's.
    m_xml.m_pHtmlAttrStyleEq->AddRule(
        (new CEnterRule(m_css.m_pInlineStart, m_xml.m_pHtmlAttrStyleEq, pRegionMaker))
            ->AddRegion(m_xml.L.m_pAttrEq),
        0);
    // "javascript:" at the start of a value starts JavaScript, which ends at the
    // value's quote and returns to the tag.
    m_xml.m_pHtmlScriptInValue->SetParentState(m_js.m_pInlineStart);
    m_js.m_pInlineEnd->SetParentState(m_xml.m_pTagName);

    // CSS in a style attribute ends at the attribute's quote, and its base and
    // body states serve style elements and attributes alike: no CSS record tells
    // which quote (if any) ends the CSS it is in. A re-parse resumes at the markup
    // before the CSS instead. (JavaScript records name their quote by context.)
    for (CState* pState : m_css.GetStates())
        pState->m_bRestart = false;
}

CHtmlStatesSystem::~CHtmlStatesSystem() = default;

CState* CHtmlStatesSystem::GetStartState()
{
    return m_xml.GetStartState();
}

void CHtmlStatesSystem::SetActiveObject(CTokenizer* pTokenizer)
{
    m_xml.SetActiveObject(pTokenizer);
    m_js.SetActiveObject(pTokenizer);
    m_css.SetActiveObject(pTokenizer);
}

void CHtmlStatesSystem::OnRegionChange(CState* pState, const SStateRegion* pRegion)
{
    m_xml.OnRegionChange(pState, pRegion);
    m_js.OnRegionChange(pState, pRegion);
    m_css.OnEmbeddedRegionChange(pState, pRegion);
    // A parse never (re)starts inside a style attribute's CSS (no CSS state resumes).
    m_css.EndInlineStyle();
    for (CStatesSystemBase* pSystem : m_aAttached)
        pSystem->OnRegionChange(pState, pRegion);
}

void CHtmlStatesSystem::AddStatesSystem(CStatesSystemBase* pSystem)
{
    m_aAttached.push_back(pSystem);
    m_xml.AddStatesSystem(pSystem);
}

} // namespace QM::SyntaxParser
