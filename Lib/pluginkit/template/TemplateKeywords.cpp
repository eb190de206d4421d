#include "Lib/pluginkit/template/TemplateKeywords.h"

#include "Interface/SyntaxParser/SynxErrors.h"
#include "Lib/xml/XmlParser.h"
#include "Logger/Logger.h"

#include <vector>

namespace QM::PluginKit
{

CTemplateKeywords::CTemplateKeywords(std::wstring sPath, QM::SyntaxParser::CKeywordTable::Value nValue,
                                     std::wstring sXPath)
    : m_sPath(std::move(sPath)), m_sXPath(std::move(sXPath)), m_nValue(nValue)
{
}

const QM::SyntaxParser::CKeywordTable& CTemplateKeywords::GetTable() const
{
    std::call_once(m_once, [this] { Read(); });
    return m_table;
}

void CTemplateKeywords::Read() const
{
    ++m_nReads;
    std::vector<std::wstring> aWords;
    try
    {
        QM::XML::CXmlParser parser;
        parser.LoadFile(m_sPath);
        parser.GetNodeStrings(aWords, m_sXPath, true);
    }
    catch (const QM::XML::CXmlError&)
    {
        // Missing or broken: the language is lexed without keywords.
        aWords.clear();
    }
    for (const std::wstring& sWord : aWords)
    {
        try
        {
            m_table.AddKeyword(sWord, m_nValue);
        }
        catch (const QM::SyntaxParser::CHashException& e)
        {
            QM::Log::CMessageWriter(__FILE__, __LINE__,
                                    L"Keyword skipped (listed twice or longer than 30 characters) in " + m_sPath +
                                        L": " + e.GetWord());
        }
    }
}

} // namespace QM::PluginKit
