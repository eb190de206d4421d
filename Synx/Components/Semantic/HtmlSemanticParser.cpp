#include "Synx/Components/Semantic/HtmlSemanticParser.h"

#include "Interface/SyntaxParser/ISynRegion.h"
#include "Lib/SynxBase/DefRegions.h"
#include "Synx/Components/Semantic/CssSemanticParser.h"
#include "Synx/Components/Semantic/JSSemanticParser.h"

namespace QM::SyntaxParser
{

using QM::Base::CTextPoint;

CHtmlSemanticParser::CHtmlSemanticParser(CDefRegions* pRegions, std::shared_ptr<CJSSemanticParser> pJs,
                                         std::shared_ptr<CCSSSemanticParser> pCss)
    : CXmlSemanticParser(pRegions, true), m_pJs(std::move(pJs)), m_pCss(std::move(pCss))
{
    if (pRegions)
        for (ISynRegion* pRegion : pRegions->GetRegions())
            if (pRegion && pRegion->GetLanguage() == L"XML")
                m_setXmlRegions.insert(pRegion);
    ResetArea();
}

CHtmlSemanticParser::~CHtmlSemanticParser()
{
    m_pJs.reset();
    m_pCss.reset();
}

void CHtmlSemanticParser::InitComponent(ISynxDocument* pDocument)
{
    CXmlSemanticParser::InitComponent(pDocument);
    JoinDocumentParser(pDocument);
}

void CHtmlSemanticParser::ResetArea()
{
    m_area.m_aRanges.clear();
    m_area.AddRange(0, 0, 0, 0);
}

bool CHtmlSemanticParser::IsSignificantChar(const SChangedRange& change)
{
    if ((m_pJs && m_pJs->IsSignificantChar(change)) || (m_pCss && m_pCss->IsSignificantStyleKey(change)))
        return true;
    if (ChangesLink(change))
        return true;
    return m_area.IsInArea(change.m_ptFrom.x, change.m_ptFrom.y) && CXmlSemanticParser::IsSignificantChar(change);
}

bool CHtmlSemanticParser::NeedsReparse(int x, int y)
{
    return IsInStoredArea(x, y) || (m_pKeeper && m_pKeeper->GetLanguageAt(x, y).empty());
}

void CHtmlSemanticParser::Reset(bool bFull)
{
    m_bScript = m_bStyle = 0;
    CXmlSemanticParser::Reset(bFull);
    // A pass that reads the page from its start knows no island yet: a PHP block the last pass
    // ended in (a file whose last block has no "?>") must not make the markup before the first
    // block count as PHP.
    if (bFull || m_bFullPass)
        m_bPhp = m_bForeign = 0;
    ResetArea();
}

void CHtmlSemanticParser::CloseArea(const CTextPoint& pt)
{
    m_area.m_aRanges.back().end = pt;
}

void CHtmlSemanticParser::OpenArea(const CTextPoint& from, const CTextPoint& to)
{
    m_area.AddRange(from.x, from.y, to.x, to.y);
}

bool CHtmlSemanticParser::OnRegion(const SStateRegion& r)
{
    if (!ClaimedByScript(r) && !ClaimedByPhp(r) && !ClaimedByStyle(r) && !ClaimedByForeign(r))
        m_area.m_aRanges.back().end = r.m_ptEnd;
    return CXmlSemanticParser::OnRegion(r);
}

bool CHtmlSemanticParser::ClaimedByScript(const SStateRegion& r)
{
    const SXmlBlockSet& script = *m_pRegions->m_pXml->m_pScript;
    const ISynRegion* R = r.m_pRegion;
    if (R == script.m_pOpen || R == script.m_pStart)
    {
        CloseArea(r.m_ptStart);
        m_bScript = 1;
        return true;
    }
    if (!m_bScript)
        return false;
    if (R == script.m_pClose || R == script.m_pEnd || R == m_pRegions->m_pXml->m_pTag->m_pOpen)
    {
        OpenArea(r.m_ptEnd, r.m_ptEnd);
        m_bScript = 0;
    }
    return true;
}

bool CHtmlSemanticParser::ClaimedByPhp(const SStateRegion& r)
{
    const SPhpDelimiterSet& php = *m_pRegions->m_pPhp->m_pDelimiter;
    if (r.m_pRegion == php.m_pBegin)
    {
        CloseArea(r.m_ptStart);
        m_bPhp = 1;
        return true;
    }
    if (r.m_pRegion == php.m_pEnd)
    {
        OpenArea(r.m_ptEnd, r.m_ptEnd);
        m_bPhp = 0;
        return true;
    }
    return m_bPhp != 0;
}

bool CHtmlSemanticParser::ClaimedByStyle(const SStateRegion& r)
{
    const SXmlBlockSet& style = *m_pRegions->m_pXml->m_pStyle;
    const SCssBodySet& css = *m_pRegions->m_pCss->m_pBody;
    const ISynRegion* R = r.m_pRegion;
    if (R == style.m_pOpen || R == style.m_pStart || (R == css.m_pInlineStart && !m_bStyle))
    {
        CloseArea(r.m_ptStart);
        m_bStyle = 1;
        return true;
    }
    if (m_bStyle && (R == style.m_pClose || R == style.m_pEnd || R == css.m_pInlineEnd ||
                     R == m_pRegions->m_pXml->m_pTag->m_pOpen))
    {
        OpenArea(r.m_ptEnd, r.m_ptEnd);
        m_bStyle = 0;
        return true;
    }
    return m_bStyle != 0;
}

bool CHtmlSemanticParser::ClaimedByForeign(const SStateRegion& r)
{
    if (!m_setXmlRegions.count(r.m_pRegion))
    {
        if (!m_bForeign)
        {
            m_bForeign = 1;
            CloseArea(r.m_ptStart);
        }
        return true;
    }
    if (m_bForeign)
    {
        m_bForeign = 0;
        OpenArea(r.m_ptStart, r.m_ptEnd);
    }
    return false;
}

} // namespace QM::SyntaxParser
