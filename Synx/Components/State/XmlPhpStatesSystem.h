#pragma once
// The lexer of PHP documents: an HTML page (markup with JavaScript and CSS in
// it) with PHP blocks. "<?php", "<?=" and "<?" in text, tags, attribute values
// and style sheets enter PHP; its "?>" returns to the state the block
// interrupted. Script elements stay JavaScript ("<?" there is script text).
// Template languages of plug-ins join through AddStatesSystem.

#include "Synx/Components/State/HtmlStatesSystem.h"
#include "Synx/Components/State/PhpStatesSystem.h"

#include <string>

namespace QM::SyntaxParser
{

class CXmlPhpStatesSystem : public CHtmlStatesSystem
{
public:
    // The region maker must be alive (CAccessViolation otherwise). The markup and
    // JavaScript keywords come from sJsKeywordFile, the PHP ones from sPhpKeywordFile.
    CXmlPhpStatesSystem(CDefRegions* pRegions, CRegionMaker* pRegionMaker,
                        const std::wstring& sJsKeywordFile = CJSStatesSystem::DefaultKeywordFile(),
                        const std::wstring& sPhpKeywordFile = CPhpStatesSystem::DefaultKeywordFile());
    ~CXmlPhpStatesSystem() override;

    void SetActiveObject(CTokenizer* pTokenizer) override;
    // The PHP part resets to the record too: a block it resumes in returns to the
    // state the record's context names.
    void OnRegionChange(CState* pState, const SStateRegion* pRegion) override;
    // The markup or CSS state a context value stands for; null when neither knows it.
    CState* GetStateForRegion(std::uint32_t nContext) override;

    CPhpStatesSystem m_php;
};

} // namespace QM::SyntaxParser
