#include "Synx/Components/Semantic/SemanticParserBase.h"

#include "Interface/SyntaxParser/IParser.h"

namespace QM::SyntaxParser
{

CSemanticParserBase::CSemanticParserBase(CDefRegions* pRegions, ISynRegion* pAreaRegion,
                                         std::wstring sWordChars)
    : m_pRegions(pRegions), m_area(pAreaRegion, std::move(sWordChars))
{
}

CSemanticParserBase::~CSemanticParserBase()
{
    if (m_pParser)
        m_pParser->RemoveBackgroundConsumer(this);
}

bool CSemanticParserBase::OnParseBegin(const SChangedRange& change, std::shared_ptr<IReader> pReader)
{
    m_pReader = std::move(pReader);
    m_bAccepted = false;
    if (change.m_nMode == SChangedRange::Full)
    {
        Reset(true);
        m_bAccepted = true;
    }
    else if ((change.m_sText.size() > 1 || IsSignificantChar(change)) &&
             NeedsReparse(change.m_ptFrom.x, change.m_ptFrom.y))
    {
        Reset(false);
        m_bAccepted = true;
    }
    else
        OnParseSkipped();
    return m_bAccepted;
}

void CSemanticParserBase::OnParseDone()
{
    if (m_bAccepted)
        OnParseFinished();
    m_bAccepted = false;
}

void CSemanticParserBase::SetParser(std::shared_ptr<IParser> pParser)
{
    if (m_pParser)
        m_pParser->RemoveBackgroundConsumer(this);
    m_pParser = std::move(pParser);
    if (!m_pParser)
        return;
    m_pParser->AddBackgroundConsumer(this);
    m_pReader = m_pParser->GetReader();
}

} // namespace QM::SyntaxParser
