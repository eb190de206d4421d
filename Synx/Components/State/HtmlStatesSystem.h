#pragma once
// The HTML lexer: the markup machine in HTML mode with the JavaScript and CSS
// machines joined to it. Script elements and values that begin with
// "javascript:" are lexed as JavaScript, style elements and style attributes
// as CSS; the machines hand over to each other through the parents of a few
// states and one added rule, never by switching systems. Template languages of
// plug-ins join through AddStatesSystem.

#include "Interface/SyntaxParser/IStatesSystem.h"
#include "Synx/Components/State/CSSStatesSystem.h"
#include "Synx/Components/State/JSStatesSystem.h"
#include "Synx/Components/State/XmlStatesSystem.h"

#include <vector>

namespace QM::SyntaxParser
{

class CDefRegions;

// Joins the markup part (HTML mode) to the JavaScript and CSS parts as every
// HTML page needs: script and style content, style attributes and
// "javascript:" values hand over and come back; no CSS state resumes a re-parse.
void JoinMarkupParts(CXmlStatesSystem& xml, CJSStatesSystem& js, CCSSStatesSystem& css,
                     CRegionMaker* pRegionMaker);

class CHtmlStatesSystem : public CStatesSystemBase
{
public:
    // The region maker must be alive (CAccessViolation otherwise); the keywords
    // of the markup and JavaScript parts come from sKeywordFile.
    CHtmlStatesSystem(CDefRegions* pRegions, CRegionMaker* pRegionMaker,
                      const std::wstring& sKeywordFile = CJSStatesSystem::DefaultKeywordFile());
    ~CHtmlStatesSystem() override;

    // The markup part's start state.
    CState* GetStartState() override;
    // Every part reads through the same tokenizer.
    void SetActiveObject(CTokenizer* pTokenizer) override;
    void SetRegionMaker(CRegionMaker*) override {}
    // Every part (and every attached system) resets to the record: the markup part
    // and the JavaScript part as on their own, the CSS part as an embedded one.
    void OnRegionChange(CState* pState, const SStateRegion* pRegion) override;
    // Keeps the system and lets its blocks begin in the markup.
    void AddStatesSystem(CStatesSystemBase* pSystem) override;
    CState* GetEntryState(CState*) override { return nullptr; }
    // None: a re-parse resumes in the state the cache recorded.
    CState* GetStateForRegion(std::uint32_t) override { return nullptr; }

    CDefRegions* m_pRegions;
    // Attached systems, in the order attached; not owned.
    std::vector<CStatesSystemBase*> m_aAttached;
    CXmlStatesSystem m_xml;
    CJSStatesSystem m_js;
    CCSSStatesSystem m_css;
};

} // namespace QM::SyntaxParser
