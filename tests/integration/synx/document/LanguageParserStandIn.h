#pragma once
// Stands in for a language's semantic parser, which the semantic parsers' own library builds:
// it answers for its language and takes part in every pass, producing nothing.

#include "Synx/Components/Semantic/SemanticParserBase.h"

#include <string>

namespace QM::SyntaxParser::Testing
{

class CLanguageParser : public CSemanticParserBase
{
public:
    explicit CLanguageParser(std::wstring sLanguage)
        : CSemanticParserBase(nullptr, nullptr, L""), m_sLanguage(std::move(sLanguage))
    {
    }
    std::wstring GetLanguage() override { return m_sLanguage; }
    std::wstring GetHandlerName() override { return L"CLanguageParser"; }
    void OnParseEnd() override {}
    bool OnRegion(const SStateRegion&) override { return false; }
    bool NeedsReparse(int, int) override { return true; }
    void Reset(bool) override {}
    bool IsSignificantChar(const SChangedRange&) override { return false; }

    std::wstring m_sLanguage;
};

} // namespace QM::SyntaxParser::Testing
