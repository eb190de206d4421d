#include "Synx/Components/Cf/PHPHeredocParser.h"

#include "Interface/SyntaxParser/IParser.h"
#include "Interface/SyntaxParser/IReader.h"
#include "Interface/SyntaxParser/ISynxDocument.h"
#include "Lib/SynxBase/DefRegions.h"
#include "Synx/Components/Cf/FormatAreas.h"

namespace QM::SyntaxParser
{

CPHPHeredocParser::~CPHPHeredocParser()
{
    // The parser may outlive this consumer when others share it.
    if (auto pParser = m_pParser.lock())
        pParser->RemoveLiveConsumer(this);
    m_nValid = 100;
}

void CPHPHeredocParser::InitComponent(ISynxDocument* pDocument)
{
    m_pParser = JoinLiveConsumers(pDocument, this, m_pReader);
}

bool CPHPHeredocParser::OnParseBegin(const SChangedRange&, std::shared_ptr<IReader>)
{
    m_aLines.clear();
    return true;
}

bool CPHPHeredocParser::OnRegion(const SStateRegion& region)
{
    if (m_pRegions && m_pRegions->m_pPhp && region.m_pRegion == m_pRegions->m_pPhp->m_pBase->m_pStream)
        m_aLines.insert(region.m_ptEnd.y);
    return false;
}

} // namespace QM::SyntaxParser
