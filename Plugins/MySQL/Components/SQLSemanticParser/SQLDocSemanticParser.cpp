#include "Plugins/MySQL/Components/SQLSemanticParser/SQLDocSemanticParser.h"

#include "Interface/SyntaxParser/IParser.h"
#include "Interface/SyntaxParser/IReader.h"
#include "Interface/SyntaxParser/ISynxDocument.h"
#include "Interface/SyntaxParser/StateRegion.h"
#include "Lib/SynxBase/SynRegion.h"
#include "Plugins/MySQL/Components/SQLSemanticParser/SQLRegions.h"

namespace DbDesk
{

namespace
{

bool Before(const QM::Base::CTextPoint& a, const QM::Base::CTextPoint& b)
{
    return a.y < b.y || (a.y == b.y && a.x < b.x);
}

} // namespace

CSQLDocSemanticParser::CSQLDocSemanticParser(CSQLRegionKeeper* pRegions) : m_pRegions(pRegions) {}

CSQLDocSemanticParser::~CSQLDocSemanticParser()
{
    if (m_pParser)
    {
        try
        {
            m_pParser->RemoveEndConsumer(this);
        }
        catch (...)
        {
        }
    }
    m_pReader.reset();
}

void CSQLDocSemanticParser::InitComponent(QM::SyntaxParser::ISynxDocument* pDocument)
{
    m_pReader = std::dynamic_pointer_cast<QM::SyntaxParser::IReader>(pDocument->GetComponent(L"IReader"));
    m_pParser = std::dynamic_pointer_cast<QM::SyntaxParser::IParser>(pDocument->GetComponent(L"IParser"));
    if (m_pParser)
        m_pParser->AddEndConsumer(this);
}

bool CSQLDocSemanticParser::OnParseBegin(const QM::SyntaxParser::SChangedRange&,
                                         std::shared_ptr<QM::SyntaxParser::IReader> pReader)
{
    if (pReader)
        m_pReader = std::move(pReader);
    m_aStatements.clear();
    m_startPos = m_endPos = QM::Base::CTextPoint(-1, -1);
    return true;
}

void CSQLDocSemanticParser::CloseStatement()
{
    m_aStatements.push_back({m_startPos.x, m_startPos.y, m_endPos.x, m_endPos.y});
    m_startPos = QM::Base::CTextPoint(-1, -1);
}

void CSQLDocSemanticParser::OnParseEnd()
{
    if (m_startPos.x != -1)
        CloseStatement();
}

bool CSQLDocSemanticParser::OnRegion(const QM::SyntaxParser::SStateRegion& region)
{
    const SSQLRegionSet& set = m_pRegions->GetRegionSet();
    const QM::SyntaxParser::ISynRegion* pKind = region.m_pRegion;
    const bool bOpen = m_startPos.x != -1;
    if (pKind == set.m_pSeparator)
    {
        if (bOpen)
        {
            // The region holds the blanks before the ";" too: they are the statement's, where
            // completion after "FROM " reads it. The ";" is the region's last character.
            m_endPos = region.m_ptEnd.x > 0 ? QM::Base::CTextPoint(region.m_ptEnd.x - 1, region.m_ptEnd.y)
                                            : region.m_ptStart;
            CloseStatement();
        }
        return false;
    }
    if (!bOpen && pKind != set.m_pKeyword)
        return false;
    if (!bOpen)
        // A keyword opens a statement; the region starts at the whitespace before the word, the
        // statement at the word.
        m_startPos = region.m_ptStart;
    // A statement that the text ends right after its first keyword still spans that keyword.
    m_endPos = region.m_ptEnd;
    return false;
}

SSQLStatementRange CSQLDocSemanticParser::GetStatementAt(int nColumn, int nLine) const
{
    const QM::Base::CTextPoint pos(nColumn, nLine);
    for (const SSQLStatementRange& r : m_aStatements)
    {
        const QM::Base::CTextPoint start(r.m_nStartX, r.m_nStartY), end(r.m_nEndX, r.m_nEndY);
        if (Before(start, pos) && !Before(end, pos))
            return r;
    }
    return {};
}

} // namespace DbDesk
