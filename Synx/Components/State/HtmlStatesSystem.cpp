#include "Synx/Components/State/HtmlStatesSystem.h"

#include "Lib/SynxBase/RegionMaker.h"
#include "Lib/SynxBase/StateRules.h"
#include "Synx/Components/State/CSSStates.h"
#include "Synx/Components/State/JSStates.h"
#include "Synx/Components/State/XmlTagStates.h"

namespace QM::SyntaxParser
{

void JoinMarkupParts(CXmlStatesSystem& xml, CJSStatesSystem& js, CCSSStatesSystem& css,
                     CRegionMaker* pRegionMaker)
{
    // JavaScript and CSS leave to markup text; the end tags they meet are the
    // markup's; the ">" of a script or style open tag hands the content over.
    js.m_pBase->SetParentState(xml.m_pBase);
    js.m_pCloseScript->SetParentState(xml.m_pScriptCloseTag);
    xml.m_pScriptOpenTagBr->SetParentState(js.m_pBase);
    css.m_pBase->SetParentState(xml.m_pBase);
    css.m_pCloseStyle->SetParentState(xml.m_pStyleCloseTag);
    css.m_pInlineEnd->SetParentState(xml.m_pTagName);
    xml.m_pStyleOpenTagBr->SetParentState(css.m_pBase);
    // A quote after style= starts CSS; the "=" stays the attribute's.
    xml.m_pHtmlAttrStyleEq->AddRule((new CEnterRule(css.m_pInlineStart, xml.m_pHtmlAttrStyleEq, pRegionMaker))
                                        ->AddRegion(xml.L.m_pAttrEq),
                                    0);
    // "javascript:" at the start of a value starts JavaScript, which ends at the
    // value's quote and returns to the tag.
    xml.m_pHtmlScriptInValue->SetParentState(js.m_pInlineStart);
    js.m_pInlineEnd->SetParentState(xml.m_pTagName);

    // CSS in a style attribute ends at the attribute's quote, and its base and
    // body states serve style elements and attributes alike: no CSS record tells
    // which quote (if any) ends the CSS it is in. A re-parse resumes at the markup
    // before the CSS instead. (JavaScript records name their quote by context.)
    for (CState* pState : css.GetStates())
        pState->m_bRestart = false;
}

CHtmlStatesSystem::CHtmlStatesSystem(CDefRegions* pRegions, CRegionMaker* pRegionMaker,
                                     const std::wstring& sKeywordFile)
    : m_pRegions(pRegions), m_xml(pRegions, pRegionMaker, true, sKeywordFile),
      m_js(pRegions, pRegionMaker, sKeywordFile), m_css(pRegions, pRegionMaker)
{
    JoinMarkupParts(m_xml, m_js, m_css, pRegionMaker);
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
