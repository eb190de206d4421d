#include "Synx/Components/Cf/PhpFormatSynx.h"

#include "Interface/SyntaxParser/IParser.h"
#include "Interface/SyntaxParser/IReader.h"
#include "Interface/SyntaxParser/ISynxDocument.h"
#include "Interface/SyntaxParser/StateRegion.h"
#include "Lib/SynxBase/DefRegions.h"
#include "Synx/Components/Cf/FormatAreas.h"

#include <algorithm>
#include <iterator>

namespace QM::SyntaxParser
{

using QM::Base::CTextPoint;

CPhpFormatSynx::CPhpFormatSynx(CDefRegions* pRegions)
{
    if (pRegions && pRegions->m_pPhp)
    {
        const SPhpRegions& php = *pRegions->m_pPhp;
        m_pPhpBegin = php.m_pDelimiter->m_pBegin;
        m_pPhpEnd = php.m_pDelimiter->m_pEnd;
        m_pStringBegin = php.m_pBase->m_pStringBegin;
        m_pStringEnd = php.m_pBase->m_pStringEnd;
        m_pStream = php.m_pBase->m_pStream;
        const SPhpCommentSet& comment = *php.m_pComment;
        m_aComment.assign(std::begin(comment.m_aComment), std::end(comment.m_aComment));
        for (const ISynRegion* pRegion :
             {comment.m_pDocContent, comment.m_pDocCommand, comment.m_pDocParamType, comment.m_pDocParamName,
              comment.m_pDocReturn, comment.m_pDocVarType, comment.m_pDocParamType2, comment.m_pDocParamName2})
            m_aComment.push_back(pRegion);
    }
}

CPhpFormatSynx::~CPhpFormatSynx()
{
    Detach();
    m_nValid = 100;
}

void CPhpFormatSynx::InitComponent(ISynxDocument* pDocument)
{
    m_pParser = JoinLiveConsumers(pDocument, this, m_pReader);
}

void CPhpFormatSynx::Detach()
{
    if (auto pParser = m_pParser.lock())
        pParser->RemoveLiveConsumer(this);
    m_pParser.reset();
}

bool CPhpFormatSynx::OnParseBegin(const SChangedRange&, std::shared_ptr<IReader>)
{
    m_aRanges.clear();
    m_bInCode = false;
    m_bInVerbatim = false;
    return true;
}

void CPhpFormatSynx::OnParseEnd()
{
    // A heredoc or comment left open at the text end holds the rest of it.
    m_bInVerbatim = false;
    m_bInCode = false;
}

void CPhpFormatSynx::StartRange(const CTextPoint& pt)
{
    m_aRanges.emplace_back(pt, pt);
    m_bInCode = true;
}

void CPhpFormatSynx::EndRange(const CTextPoint& pt)
{
    if (m_bInCode && !m_aRanges.empty())
        m_aRanges.back().second = std::max(m_aRanges.back().first, pt);
    m_bInCode = false;
}

bool CPhpFormatSynx::OnRegion(const SStateRegion& region)
{
    const ISynRegion* pRegion = region.m_pRegion;
    if (!pRegion)
        return false;
    if (pRegion == m_pStream || std::find(m_aComment.begin(), m_aComment.end(), pRegion) != m_aComment.end())
    {
        // Heredoc and nowdoc text is string text, however much it reads like code, and a
        // comment is a comment.
        if (m_bInCode)
        {
            EndRange(region.m_ptStart);
            m_bInVerbatim = true;
        }
        if (m_bInVerbatim)
            m_verbatimEnd = region.m_ptEnd;
        return false;
    }
    if (m_bInVerbatim)
    {
        m_bInVerbatim = false;
        StartRange(m_verbatimEnd);
    }
    if (pRegion == m_pPhpBegin || pRegion == m_pStringEnd)
    {
        EndRange(region.m_ptStart);
        StartRange(region.m_ptEnd);
        return false;
    }
    if (pRegion == m_pStringBegin || pRegion == m_pPhpEnd)
    {
        // The blanks that begin the region are code: its text starts after them.
        CTextPoint pt = region.m_ptStart;
        if (m_pReader && region.m_ptStart.y == region.m_ptEnd.y)
        {
            const std::wstring sText =
                m_pReader->GetTextRange(region.m_ptStart.x, region.m_ptStart.y, region.m_ptEnd.x, region.m_ptEnd.y);
            std::size_t n = 0;
            while (n < sText.size() && (sText[n] == L' ' || sText[n] == L'\t'))
                ++n;
            pt.x += static_cast<int>(n);
        }
        EndRange(pt);
        return false;
    }
    if (m_bInCode && !m_aRanges.empty() && m_aRanges.back().second < region.m_ptEnd)
        m_aRanges.back().second = region.m_ptEnd;
    return false;
}

} // namespace QM::SyntaxParser
