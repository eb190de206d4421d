#include "Synx/Components/Cf/FormatAreas.h"

#include "Interface/SyntaxParser/ICodeArea.h"
#include "Interface/SyntaxParser/IParser.h"
#include "Interface/SyntaxParser/ISemanticParserBase.h"
#include "Interface/SyntaxParser/ISynRegion.h"
#include "Interface/SyntaxParser/ISynxDocument.h"
#include "Interface/SyntaxParser/ISynxStructuresKeeper.h"
#include "Interface/SyntaxParser/IStateRegionHandler.h"
#include "Lib/SynxBase/DefRegions.h"
#include "Lib/SynxStructures/CacheTrees.h"
#include "Synx/Components/Cf/LiteralScanner.h"

#include "Interface/SyntaxParser/IReader.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <cwctype>
#include <string>
#include <unordered_map>

namespace QM::SyntaxParser
{

using QM::Base::CTextPoint;

void CProtectedAreas::Add(const CTextPoint& from, const CTextPoint& to)
{
    if (from < to)
        m_aAreas.emplace_back(from, to);
}

void CProtectedAreas::Finish()
{
    std::sort(m_aAreas.begin(), m_aAreas.end());
    std::vector<std::pair<CTextPoint, CTextPoint>> aJoined;
    for (const auto& area : m_aAreas)
    {
        if (!aJoined.empty() && area.first <= aJoined.back().second)
            aJoined.back().second = std::max(aJoined.back().second, area.second);
        else
            aJoined.push_back(area);
    }
    m_aAreas = std::move(aJoined);
}

bool CProtectedAreas::Contains(const CTextPoint& pt) const
{
    // The first area that starts after pt; the one before it is the only candidate.
    auto it = std::upper_bound(m_aAreas.begin(), m_aAreas.end(), pt,
                               [](const CTextPoint& p, const auto& area) { return p < area.first; });
    if (it == m_aAreas.begin())
        return false;
    --it;
    return pt < it->second;
}

bool CProtectedAreas::Walk(const CTextPoint& pt, std::size_t& nCursor, CTextPoint& limit) const
{
    const std::size_t nAreas = m_aAreas.size();
    auto Advance = [&]
    {
        while (nCursor < nAreas && m_aAreas[nCursor].second <= pt)
            ++nCursor;
    };
    Advance();
    // A position before the end of an area the cursor went past: that area, or one before it,
    // may hold it.
    if (nCursor > 0 && nCursor <= nAreas && pt < m_aAreas[nCursor - 1].second)
    {
        nCursor = 0;
        Advance();
    }
    if (nCursor >= nAreas)
    {
        limit = CTextPoint(INT_MAX, INT_MAX);
        return false;
    }
    const auto& area = m_aAreas[nCursor];
    const bool bIn = area.first <= pt;
    limit = bIn ? area.second : area.first;
    return bIn;
}

bool IsVerbatimElement(const std::wstring& sTag)
{
    auto Is = [&](const wchar_t* szName)
    {
        const std::size_t n = std::wcslen(szName);
        if (sTag.size() < n + 1 || sTag[0] != L'<')
            return false;
        for (std::size_t i = 0; i < n; ++i)
            if (static_cast<wchar_t>(std::towlower(static_cast<wint_t>(sTag[i + 1]))) != szName[i])
                return false;
        return sTag.size() == n + 1 || !(std::iswalnum(sTag[n + 1]) || sTag[n + 1] == L'-' || sTag[n + 1] == L':');
    };
    return Is(L"pre") || Is(L"textarea");
}

namespace
{

// Collects the string regions of one full parse. A PHP string runs from its opening region to
// its closing one, over the variables interpolated in it; the other languages' string regions
// (which run over the line breaks of a multi-line string) are joined where one follows the other
// directly.
class CStringRegionCollector : public IStateRegionHandler
{
public:
    explicit CStringRegionCollector(CDefRegions* pRegions) : m_pRegions(pRegions)
    {
        if (m_pRegions && m_pRegions->m_pPhp)
        {
            const SPhpBaseSet& php = *m_pRegions->m_pPhp->m_pBase;
            m_pPhpBegin = php.m_pStringBegin;
            m_pPhpEnd = php.m_pStringEnd;
        }
    }

    bool OnParseBegin(const SChangedRange&, std::shared_ptr<IReader> pReader) override
    {
        m_pReader = std::move(pReader);
        m_areas = CProtectedAreas();
        if (m_pComments)
            m_pComments->clear();
        m_bPhpOpen = false;
        m_bHasLast = false;
        return true;
    }
    void OnParseEnd() override { CloseLast(); }
    void OnParseDone() override {}
    std::wstring GetHandlerName() override { return L"CStringRegionCollector"; }

    bool OnRegion(const SStateRegion& region) override
    {
        ISynRegion* pRegion = region.m_pRegion;
        if (pRegion && pRegion == m_pPhpBegin)
        {
            CloseLast();
            m_bPhpOpen = true;
            m_phpStart = region.m_ptStart;
            return false;
        }
        if (m_bPhpOpen)
        {
            if (pRegion == m_pPhpEnd)
            {
                m_areas.Add(SkipBlanks(m_phpStart, region.m_ptEnd), region.m_ptEnd);
                m_bPhpOpen = false;
            }
            return false;
        }
        if (m_pComments && IsComment(pRegion))
            AddComment(region);

        if (!IsString(pRegion))
            return false;
        if (m_bHasLast && region.m_ptStart <= m_last.second)
        {
            m_last.second = std::max(m_last.second, region.m_ptEnd);
            return false;
        }
        CloseLast();
        m_last = {region.m_ptStart, region.m_ptEnd};
        m_bHasLast = true;
        return false;
    }

    CProtectedAreas Take()
    {
        CloseLast();
        if (m_pComments)
        {
            // Only the block comments that go on past their first line have continuation lines.
            for (auto& comment : *m_pComments)
                comment.first = SkipBlanks(comment.first, comment.second);
            std::erase_if(*m_pComments,
                          [&](const auto& comment)
                          { return comment.first.y == comment.second.y || !StartsBlockComment(comment.first); });
        }
        return std::move(m_areas);
    }

    // Where the comments go, when they are asked for.
    std::vector<std::pair<CTextPoint, CTextPoint>>* m_pComments = nullptr;

private:
    enum EKind : unsigned char
    {
        kOther = 0,
        kString = 1,
        kComment = 2,
    };
    // A lexer has a few dozen regions, and a text of megabytes hundreds of thousands of
    // regions: each region's name is read once.
    unsigned char KindOf(ISynRegion* pRegion)
    {
        const auto [it, bNew] = m_aKinds.try_emplace(pRegion, kOther);
        if (bNew)
        {
            const std::wstring sName = pRegion->GetName();
            auto EndsWith = [&](std::wstring_view sEnd)
            { return sName.size() > sEnd.size() && sName.compare(sName.size() - sEnd.size(), sEnd.size(), sEnd) == 0; };
            if (EndsWith(L" String"))
                it->second = kString;
            // PHP's "Comment", "JS Comment", "CSS Comment" and the regions of a PHP documentation
            // comment's text ("PHPDoc Content", ...).
            else if (sName == L"Comment" || EndsWith(L" Comment") || sName.starts_with(L"PHPDoc "))
                it->second = kComment;
        }
        return it->second;
    }
    bool IsString(ISynRegion* pRegion) { return pRegion && KindOf(pRegion) == kString; }
    bool IsComment(ISynRegion* pRegion) { return pRegion && KindOf(pRegion) == kComment; }
    bool StartsBlockComment(const CTextPoint& pt)
    {
        try
        {
            return m_pReader && m_pReader->GetTextRange(pt.x, pt.y, pt.x + 2, pt.y) == L"/*";
        }
        catch (const std::exception&)
        {
            return false;
        }
    }
    // The lexer makes several regions of one comment: those that follow each other join, unless
    // the next one opens a comment of its own.
    void AddComment(const SStateRegion& region)
    {
        if (!m_pComments->empty() && region.m_ptStart <= m_pComments->back().second &&
            !StartsBlockComment(SkipBlanks(region.m_ptStart, region.m_ptEnd)))
            m_pComments->back().second = std::max(m_pComments->back().second, region.m_ptEnd);
        else
            m_pComments->emplace_back(region.m_ptStart, region.m_ptEnd);
    }
    // The lexer's first region of a string may take in the blanks before its quote: they are
    // no string text.
    CTextPoint SkipBlanks(CTextPoint pt, const CTextPoint& end)
    {
        if (!m_pReader)
            return pt;
        try
        {
            while (pt < end)
            {
                const std::wstring s = m_pReader->GetTextRange(pt.x, pt.y, pt.x + 1, pt.y);
                if (s != L" " && s != L"\t")
                    break;
                ++pt.x;
            }
        }
        catch (const std::exception&)
        {
            // The end of a line: no blank to skip.
        }
        return pt;
    }
    void CloseLast()
    {
        if (m_bHasLast)
            m_areas.Add(SkipBlanks(m_last.first, m_last.second), m_last.second);
        m_bHasLast = false;
        if (m_bPhpOpen)
        {
            // A string that never closes runs to the end of what was lexed.
            m_areas.Add(m_phpStart, CTextPoint(INT_MAX, INT_MAX));
            m_bPhpOpen = false;
        }
    }

    CDefRegions* m_pRegions;
    std::shared_ptr<IReader> m_pReader;
    ISynRegion* m_pPhpBegin = nullptr;
    ISynRegion* m_pPhpEnd = nullptr;
    // What each region seen is.
    std::unordered_map<ISynRegion*, unsigned char> m_aKinds;
    CProtectedAreas m_areas;
    bool m_bPhpOpen = false;
    CTextPoint m_phpStart;
    bool m_bHasLast = false;
    std::pair<CTextPoint, CTextPoint> m_last;
};

} // namespace

std::weak_ptr<IParser> JoinLiveConsumers(ISynxDocument* pDocument, IStateRegionHandler* pHandler,
                                         std::shared_ptr<IReader>& pReader)
{
    pReader = std::dynamic_pointer_cast<IReader>(pDocument->GetComponent(L"IReader"));
    auto pParser = std::dynamic_pointer_cast<IParser>(pDocument->GetComponent(L"IParser"));
    if (pParser)
        pParser->AddLiveConsumer(pHandler);
    return pParser;
}

CProtectedAreas CollectProtectedAreas(const std::shared_ptr<ISynxDocument>& pDocument, CDefRegions* pRegions,
                                      std::vector<std::pair<CTextPoint, CTextPoint>>* pBlockComments)
{
    CStringRegionCollector collector(pRegions);
    if (pBlockComments)
    {
        pBlockComments->clear();
        collector.m_pComments = pBlockComments;
    }
    std::shared_ptr<IParser> pParser;
    try
    {
        pParser = std::dynamic_pointer_cast<IParser>(pDocument->GetComponent(L"IParser"));
    }
    catch (const std::exception&)
    {
    }
    if (pParser)
        pParser->AddLiveConsumer(&collector);
    struct SRemove
    {
        IParser* pParser;
        IStateRegionHandler* pHandler;
        ~SRemove()
        {
            if (pParser)
                pParser->RemoveLiveConsumer(pHandler);
        }
    } remove{pParser.get(), &collector};
    pDocument->Parse(true);
    CProtectedAreas areas = collector.Take();

    ISynxStructuresKeeper* pKeeper = pDocument->GetStructuresKeeper();
    std::shared_ptr<IReader> pReader;
    // The CSS lexer reads a quoted value as part of the value: its strings are found in the
    // text of the CSS areas.
    if (pKeeper)
    {
        try
        {
            pReader = std::dynamic_pointer_cast<IReader>(pDocument->GetComponent(L"IReader"));
            std::unique_ptr<ICodeArea> pCss = pKeeper->GetCodeArea(L"CSS");
            std::vector<SAreaRange> aRanges = pCss ? pCss->GetRanges() : std::vector<SAreaRange>();
            const bool bAllCss = pKeeper->GetLanguages() == std::vector<std::wstring>{L"CSS"};
            if (bAllCss && pReader)
            {
                SAreaRange whole;
                whole.start = CTextPoint();
                whole.end = pReader->GetEndPos();
                aRanges = {whole};
            }
            for (const SAreaRange& range : aRanges)
            {
                if (!pReader || !(range.start < range.end))
                    continue;
                const std::wstring sText = pReader->GetTextRange(range.start.x, range.start.y, range.end.x, range.end.y);
                const SScan scan = ScanText(sText, EScanMode::JavaScript);
                CTextPoint pt = range.start;
                std::size_t nDone = 0;
                auto Walk = [&](std::size_t nTo)
                {
                    for (; nDone < nTo && nDone < sText.size(); ++nDone)
                        pt = sText[nDone] == L'\n' ? CTextPoint(0, pt.y + 1) : CTextPoint(pt.x + 1, pt.y);
                    return pt;
                };
                for (const SSpan& span : scan.m_aProtected)
                    if (sText[span.m_nFrom] == L'"' || sText[span.m_nFrom] == L'\'')
                    {
                        const CTextPoint a = Walk(span.m_nFrom);
                        areas.Add(a, Walk(span.m_nTo));
                    }
            }
        }
        catch (const std::exception&)
        {
            // Without the CSS areas only the lexer's strings are kept.
        }
    }

    // Elements whose white space is content, from the tag pairs of every language.
    if (pKeeper)
    {
        for (const std::wstring& sLanguage : pKeeper->GetLanguages())
        {
            CBracketTree tree;
            pKeeper->GetBracketTree(sLanguage, tree);
            for (auto n = tree.begin(); n; n = CBracketTree::next(n))
            {
                const SBracketKeeper& pair = n->data;
                if (!pair.m_bClosed || !pair.HasOpening() || !pair.HasClosing() || pair.m_ptContentStart.x < 0)
                    continue;
                if (!pReader)
                    pReader = std::dynamic_pointer_cast<IReader>(pDocument->GetComponent(L"IReader"));
                const CTextPoint& a = pair.m_ptOpenStart;
                const CTextPoint& b = pair.m_ptOpenEnd;
                if (!pReader || b <= a)
                    continue;
                if (IsVerbatimElement(pReader->GetTextRange(a.x, a.y, b.x, b.y)))
                    areas.Add(std::max(pair.m_ptOpenEnd, pair.m_ptContentStart), pair.m_ptCloseStart);
            }
        }
    }
    areas.Finish();
    return areas;
}

void AddOutsidePhp(CProtectedAreas& areas, ISynxDocument& document)
{
    ISynxStructuresKeeper* pKeeper = document.GetStructuresKeeper();
    auto pReader = std::dynamic_pointer_cast<IReader>(document.GetComponent(L"IReader"));
    if (!pKeeper || !pReader)
        return;
    std::vector<SAreaRange> aRanges;
    if (std::unique_ptr<ICodeArea> pPhp = pKeeper->GetCodeArea(L"PHP"))
        aRanges = pPhp->GetRanges();
    std::sort(aRanges.begin(), aRanges.end(), [](const SAreaRange& a, const SAreaRange& b) { return a.start < b.start; });
    CTextPoint from;
    for (const SAreaRange& range : aRanges)
    {
        areas.Add(from, range.start);
        from = std::max(from, range.end);
    }
    areas.Add(from, pReader->GetEndPos());
    areas.Finish();
}

} // namespace QM::SyntaxParser
