#include "Lib/pluginkit/template/GuestCodeAreaParser.h"

#include "Interface/SyntaxParser/IParser.h"
#include "Interface/SyntaxParser/IReader.h"
#include "Interface/SyntaxParser/ISynxDocument.h"
#include "Interface/SyntaxParser/ISynxStructuresKeeper.h"
#include "Lib/pluginkit/template/GuestRegionSet.h"

#include <algorithm>

using namespace QM::SyntaxParser;

namespace QM::PluginKit
{

namespace
{

// A pass hears every stored region whatever the edit, so any pass can find the areas anew; one
// is worth its walk when the edit made or took away an opener or a closer (a tag typed after
// the opening). Other edits move no area's bounds but with the text, which the keeper does.
bool FindsAreas(const SChangedRange& change, const SGuestAreaKinds& kinds)
{
    return change.m_nMode == SChangedRange::Full ||
           std::any_of(change.m_aRelexedKinds.begin(), change.m_aRelexedKinds.end(),
                       [&](const ISynRegion* pKind) { return pKind == kinds.pStart || pKind == kinds.pEnd; });
}

} // namespace

CGuestCodeAreaParser::CGuestCodeAreaParser(std::wstring sLanguage, std::wstring sName, const SGuestAreaKinds& kinds)
    : m_sLanguage(std::move(sLanguage)), m_sName(std::move(sName)), m_kinds(kinds),
      m_area(kinds.pArea, std::wstring())
{
}

CGuestCodeAreaParser::~CGuestCodeAreaParser()
{
    if (auto pParser = m_pParser.lock())
        pParser->RemoveBackgroundConsumer(this);
}

void CGuestCodeAreaParser::InitComponent(ISynxDocument* pDocument)
{
    m_pDocument = pDocument;
    m_pKeeper = pDocument->GetStructuresKeeper();
    m_pReader = std::dynamic_pointer_cast<IReader>(pDocument->GetComponent(L"IReader"));
    auto pParser = std::dynamic_pointer_cast<IParser>(pDocument->GetComponent(L"IParser"));
    if (!pParser)
        return;
    pParser->AddBackgroundConsumer(this);
    m_pParser = pParser;
}

bool CGuestCodeAreaParser::OnParseBegin(const SChangedRange& change, std::shared_ptr<IReader> pReader)
{
    m_bAccepted = FindsAreas(change, m_kinds);
    if (!m_bAccepted)
        return false;
    m_pReader = std::move(pReader);
    m_area.m_aRanges.clear();
    m_aClosed.clear();
    // Room for the areas at once: a page of templates has about one area a line, and growing
    // the list a doubling at a time copies it and touches fresh memory at each step. The room
    // the pass leaves unused is never written, and OnParseDone gives back a wasteful amount.
    if (m_pReader)
    {
        const std::size_t nRoom = static_cast<std::size_t>(std::max(m_pReader->GetEndPos().y, 0)) + 1;
        m_area.m_aRanges.reserve(nRoom);
        m_aClosed.reserve(nRoom);
    }
    m_bAreaOpen = false;
    // The text version the pass reads: edits made since move the published areas along.
    m_nVersion = kLatestTextVersion;
    if (m_pKeeper)
    {
        const SPendingChanges pending = m_pKeeper->GetStructures(m_sLanguage);
        m_nVersion = ReadsOlderText(change, pending) ? change.m_nTextVersion : pending.m_nVersion;
    }
    return true;
}

bool CGuestCodeAreaParser::MayAccept(const SChangedRange& change)
{
    return FindsAreas(change, m_kinds);
}

bool CGuestCodeAreaParser::OnRegion(const SStateRegion& region)
{
    if (m_bAreaOpen)
        m_area.m_aRanges.back().end = region.m_ptEnd;
    if (region.m_pRegion == m_kinds.pStart)
    {
        m_area.m_aRanges.push_back(SAreaRange{region.m_ptEnd, region.m_ptEnd});
        m_aClosed.push_back(0);
        m_bAreaOpen = true;
    }
    else if (region.m_pRegion == m_kinds.pEnd && m_bAreaOpen)
    {
        SAreaRange& area = m_area.m_aRanges.back();
        area.end = QM::Base::CTextPoint(std::max(region.m_ptEnd.x - m_kinds.nCloserWidth, 0), region.m_ptEnd.y);
        m_aClosed.back() = 1;
        m_bAreaOpen = false;
    }
    return false;
}

bool CGuestCodeAreaParser::ReadsRegion(const ISynRegion* pRegion)
{
    // With the language's regions known, the openers and closers alone: an open area's end
    // moves over every region that follows, but an area left open is the last of the pass and
    // its lexer reads on to the end of the text (OnParseEnd). A page's Volt is mostly other
    // regions, which then pass by without a call.
    return !m_kinds.pRegions || pRegion == m_kinds.pStart || pRegion == m_kinds.pEnd;
}

void CGuestCodeAreaParser::OnParseEnd()
{
    if (m_bAccepted && m_bAreaOpen && m_kinds.pRegions && m_pReader)
        m_area.m_aRanges.back().end = m_pReader->GetEndPos();
}

void CGuestCodeAreaParser::OnParseDone()
{
    if (!m_bAccepted)
        return;
    m_bAccepted = false;
    // A long page with few areas keeps no room for an area a line.
    if (m_area.m_aRanges.capacity() > kKeptRoom && m_area.m_aRanges.capacity() / 4 > m_area.m_aRanges.size())
    {
        m_area.m_aRanges.shrink_to_fit();
        m_aClosed.shrink_to_fit();
    }
    if (m_pKeeper)
        // The next pass starts from an empty list: the keeper takes the ranges, uncopied.
        m_pKeeper->TakeCodeArea(m_sLanguage, m_area, m_nVersion);
}

} // namespace QM::PluginKit
