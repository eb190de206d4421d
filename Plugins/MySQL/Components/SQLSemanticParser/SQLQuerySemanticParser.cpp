#include "Plugins/MySQL/Components/SQLSemanticParser/SQLQuerySemanticParser.h"

#include "Interface/SyntaxParser/IParser.h"
#include "Interface/SyntaxParser/IReader.h"
#include "Plugins/MySQL/Components/SQLSemanticParser/SQLQueryStringInterface.h"

namespace DbDesk
{

CSQLQuerySemanticParser::CSQLQuerySemanticParser(QM::SyntaxParser::CDefRegions* pDefRegions,
                                                 QM::SDK::IApplication* pApplication)
    : m_pApplication(pApplication), m_pDefRegions(pDefRegions)
{
}

CSQLQuerySemanticParser::~CSQLQuerySemanticParser()
{
    if (auto pParser = m_pParser.lock())
    {
        try
        {
            pParser->RemoveLiveConsumer(this);
        }
        catch (...)
        {
        }
    }
}

void CSQLQuerySemanticParser::AttachToParser(std::shared_ptr<QM::SyntaxParser::IParser> pParser)
{
    if (auto pBefore = m_pParser.lock())
        pBefore->RemoveLiveConsumer(this);
    m_pParser = pParser;
    if (pParser)
        pParser->AddLiveConsumer(this);
}

void CSQLQuerySemanticParser::Init(std::shared_ptr<QM::SyntaxParser::IReader> pReader,
                                   std::vector<std::shared_ptr<CSQLQueryStringInterface>> aKeywords,
                                   CDbDeskViewCtrl* pTree)
{
    m_pReader = std::move(pReader);
    m_aKeywords = std::move(aKeywords);
    m_pConnectionMng = pTree;
}

TSQLItems CSQLQuerySemanticParser::GetQueryCandidates(int x1, int y1, int x2, int y2)
{
    TSQLItems aCandidates;
    if (!(y2 > y1 || (y2 == y1 && x2 > x1)) || !m_pReader)
        return aCandidates;
    const std::wstring sText = m_pReader->GetTextRange(x1, y1, x2, y2);
    for (const auto& pKeyword : m_aKeywords)
        pKeyword->CollectCandidates(sText, &aCandidates);
    return aCandidates;
}

} // namespace DbDesk
