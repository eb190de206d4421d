#pragma once
// Volt templates lexed as a Volt document lexes them: the parser library's HTML lexer (or its
// PHP page lexer) with the Volt states system attached, in a parser made by the parser
// component's base parser constructor.

#include "Lib/SynxBase/DefRegions.h"
#include "Lib/pluginkit/template/TemplateKeywords.h"
#include "Lib/testing/LexKit.h"
#include "Plugins/Raptorix/Components/Synx/parser/VoltStates.h"
#include "Synx/Components/BaseParserConstructor.h"
#include "Synx/Components/State/HtmlStatesSystem.h"
#include "Synx/Components/State/XmlPhpStatesSystem.h"

#include <fstream>
#include <memory>
#include <string>

namespace VoltTesting
{

using namespace QM::Testing::Lex;

inline QM::SyntaxParser::CDefRegions& HostRegions()
{
    static QM::SyntaxParser::CDefRegions regions;
    return regions;
}

inline const SVoltRegionSet& VoltRegions()
{
    static const SVoltRegionSet regions;
    return regions;
}

inline QM::SyntaxParser::CBaseParserConstructor& Constructor()
{
    static QM::SyntaxParser::CBaseParserConstructor constructor;
    return constructor;
}

enum class EHost
{
    Html,    // HTML documents (and so Volt documents): markup with scripts and styles
    PhpPage, // PHP documents: the same with PHP blocks anywhere
};

inline std::unique_ptr<CLexDocument> MakeVolt(const std::wstring& sText,
                                              const QM::PluginKit::CTemplateKeywords* pKeywords,
                                              EHost host = EHost::Html)
{
    FMakeHost fnHost = [host](QM::SyntaxParser::CRegionMaker* pMaker) -> QM::SyntaxParser::CStatesSystemBase*
    {
        if (host == EHost::PhpPage)
            return new QM::SyntaxParser::CXmlPhpStatesSystem(&HostRegions(), pMaker);
        return new QM::SyntaxParser::CHtmlStatesSystem(&HostRegions(), pMaker);
    };
    return std::make_unique<CLexDocument>(Constructor(), fnHost, new CVoltStatesSystem(VoltRegions(), pKeywords),
                                          sText);
}

// The Volt regions by their role; the host's by their key.
inline const Labels& VoltLabels()
{
    static const Labels labels = []
    {
        const SVoltRegions& r = VoltRegions().m_regions;
        return Labels{{r.m_pBase, "Base"},         {r.m_pKeyWord, "KeyWord"},       {r.m_pVariable, "Variable"},
                      {r.m_pFunction, "Function"}, {r.m_pNumber, "Number"},         {r.m_pFilter, "Filter"},
                      {r.m_pOpenBracket, "Open"},  {r.m_pCloseBracket, "Close"},     {r.m_pStart, "Start"},
                      {r.m_pEnd, "End"},           {r.m_pStringOpen, "StrOpen"},     {r.m_pStringBody, "Str"},
                      {r.m_pStringClose, "StrClose"}, {r.m_pCommentOpen, "CmtOpen"}, {r.m_pCommentBody, "Cmt"},
                      {r.m_pCommentClose, "CmtClose"}};
    }();
    return labels;
}

inline std::string Dump(const std::wstring& sText, const QM::PluginKit::CTemplateKeywords* pKeywords,
                        EHost host = EHost::Html, bool bContexts = false)
{
    auto pDoc = MakeVolt(sText, pKeywords, host);
    pDoc->Parse();
    std::vector<SRegionSeen> aSeen = pDoc->Stored();
    if (!bContexts)
        for (SRegionSeen& seen : aSeen)
            seen.nContext = 0;
    return Format(VoltLabels(), sText, aSeen);
}

inline void WriteFile(const std::string& sPath, const std::string& sBytes)
{
    std::ofstream out(sPath, std::ios::binary | std::ios::trunc);
    out << sBytes;
}

inline std::wstring ReadFixture(const std::string& sName)
{
    std::ifstream in(std::string(QM_VOLT_FIXTURES) + "/" + sName, std::ios::binary);
    std::string s((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return Win::FromUtf8(s);
}

} // namespace VoltTesting
