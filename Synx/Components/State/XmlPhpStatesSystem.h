#pragma once
// The lexer of PHP documents: an HTML page (markup with JavaScript and CSS in
// it) with PHP blocks. PHP runs before any of the page exists, so "<?php", "<?="
// and "<?" enter PHP wherever they stand: in text, tags, attribute values, style
// sheets, scripts (code, strings, comments), HTML comments and CDATA; its "?>"
// returns to the state the block interrupted. Template languages of plug-ins
// join through AddStatesSystem.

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
    bool InterceptsTokens() const override { return true; }
    // A "<" that "?" follows, in a state with no way into PHP of its own (any
    // JavaScript state, CSS comments and strings, HTML comments and CDATA): what
    // the state holds pending closes as it would at the end of the text, and the
    // block begins; "?>" comes back to the state. The block's regions carry the
    // state's context marked (CXmlStatesSystem::kBlockMark), which no lookup
    // answers, so a re-parse never resumes inside it; blocks in tags are marked
    // so too. The mark is taken off again when the state after "?>" goes on.
    CState* InterceptToken(CState* pState, const CToken& token) override;
    // A marked context (to take the mark off) or a "<".
    SInterceptFilter GetInterceptFilter() const override { return {false, CXmlStatesSystem::kBlockMark, L'<'}; }

    CPhpStatesSystem m_php;

private:
    // Whether PHP reaches the state only through InterceptToken.
    bool IsForeign(const CState* pState) const;

    CTokenizer* m_pTokenizer = nullptr;
};

} // namespace QM::SyntaxParser
