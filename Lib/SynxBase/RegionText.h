#pragma once
// Reads the text of regions for a consumer that looks at it and lets it go: a reader that keeps
// its text whole (a file's, a background pass's) is read where the text stands, any other is
// copied into a buffer kept from call to call. Every region a consumer reads would otherwise
// be a new string, made and freed. The range checks and errors are the reader's own. The parser
// library's semantic parsers and the plug-ins' region consumers read through it alike.

#include "Interface/SyntaxParser/StateRegion.h"
#include "Lib/buffer/TextPoint.h"
#include "Lib/helpers/Trim.h"

#include <algorithm>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace QM::SyntaxParser
{

class CSimpleReader;
class IReader;

// The part of s without the white space (the space class of the process locale, as iswspace
// answers it) at both ends, in place.
inline std::wstring_view TrimmedView(std::wstring_view s)
{
    return QM::Base::TrimSpacesView(s);
}

class CRegionText
{
public:
    // The text from..to; valid until the next call, or until the reader's text changes. (In
    // line for the reader last seen when it keeps its text whole: a consumer reads the regions
    // of one pass through one reader, hundreds of thousands of them over a project.)
    [[gnu::always_inline]] std::wstring_view Of(const std::shared_ptr<IReader>& pReader, const QM::Base::CTextPoint& from,
                                                const QM::Base::CTextPoint& to)
    {
        std::wstring_view s;
        if (m_pLines && pReader.get() == m_pSeenAt && !m_pSeen.owner_before(pReader) && !pReader.owner_before(m_pSeen) &&
            InLines(*m_pLines, from, to, s))
            return s;
        return OfAny(pReader, from, to);
    }
    // The lines of the reader when it keeps its text whole (null for any other): a consumer that
    // holds the reader for a whole pass reads its regions through InLines and CharInLines
    // without asking again at each one (the text does not change under a pass).
    const std::vector<std::wstring_view>* WholeLines(const std::shared_ptr<IReader>& pReader)
    {
        if (!pReader)
            return nullptr;
        See(pReader);
        return m_pLines;
    }
    // s: the text from..to of a reader whose lines these are, as the reader's own view reads a
    // range inside its text (columns past a line's end read as its end); false for anything
    // else (a range outside, or backwards), which goes to the reader.
    [[gnu::always_inline]] static bool InLines(const std::vector<std::wstring_view>& aLines, const QM::Base::CTextPoint& from,
                                               const QM::Base::CTextPoint& to, std::wstring_view& s)
    {
        if (!(from.y >= 0 && from.x >= 0 && to.x >= 0 && (from.y < to.y || (from.y == to.y && from.x <= to.x)) &&
              to.y < static_cast<int>(aLines.size())))
            return false;
        const std::wstring_view first = aLines[static_cast<std::size_t>(from.y)];
        const std::wstring_view last = aLines[static_cast<std::size_t>(to.y)];
        const wchar_t* const pFrom = first.data() + std::min<std::size_t>(static_cast<std::size_t>(from.x), first.size());
        const wchar_t* const pTo = last.data() + std::min<std::size_t>(static_cast<std::size_t>(to.x), last.size());
        s = pFrom < pTo ? std::wstring_view(pFrom, static_cast<std::size_t>(pTo - pFrom)) : std::wstring_view();
        return true;
    }
    // The character before end as CharBefore reads it from such a reader; false where it would
    // ask the reader.
    [[gnu::always_inline]] static bool CharInLines(const std::vector<std::wstring_view>& aLines,
                                                   const QM::Base::CTextPoint& end, wchar_t& ch)
    {
        if (!(end.y >= 0 && end.y < static_cast<int>(aLines.size()) && end.x >= 0))
            return false;
        ch = LineCharBefore(aLines[static_cast<std::size_t>(end.y)], end.x);
        return true;
    }
    [[gnu::always_inline]] std::wstring_view Of(const std::shared_ptr<IReader>& pReader, const SStateRegion& region)
    {
        return Of(pReader, region.m_ptStart, region.m_ptEnd);
    }
    // The character before end on its line (the last of Of(end.x - 1 .. end)), 0 at a line's
    // start or past its end: read in place from a reader that keeps its text whole (the
    // semantic parser asks it of every bracket; in line for the reader last seen, as Of).
    [[gnu::always_inline]] wchar_t CharBefore(const std::shared_ptr<IReader>& pReader, const QM::Base::CTextPoint& end)
    {
        wchar_t ch = 0;
        if (m_pLines && pReader.get() == m_pSeenAt && !m_pSeen.owner_before(pReader) && !pReader.owner_before(m_pSeen) &&
            CharInLines(*m_pLines, end, ch))
            return ch;
        return CharBeforeAny(pReader, end);
    }

private:
    // The character before column x of the line, 0 at its start or past its end.
    static wchar_t LineCharBefore(std::wstring_view line, int x)
    {
        return x > 0 && x <= static_cast<int>(line.size()) ? line[static_cast<std::size_t>(x - 1)] : 0;
    }
    wchar_t CharBeforeAny(const std::shared_ptr<IReader>& pReader, const QM::Base::CTextPoint& end);
    std::wstring_view OfAny(const std::shared_ptr<IReader>& pReader, const QM::Base::CTextPoint& from,
                            const QM::Base::CTextPoint& to);
    // Notes whether the reader is the one last seen, and whether it keeps its text whole.
    void See(const std::shared_ptr<IReader>& pReader);

    // The reader last seen, and whether it keeps its text whole. Held weakly, so that the
    // buffer keeps no reader alive, and compared by its owner too: a reader made where a
    // freed one lay is looked at anew.
    std::weak_ptr<IReader> m_pSeen;
    IReader* m_pSeenAt = nullptr;
    const CSimpleReader* m_pWhole = nullptr;
    // Its lines (m_pWhole's), for the reads in line.
    const std::vector<std::wstring_view>* m_pLines = nullptr;
    std::wstring m_sCopy;
};

} // namespace QM::SyntaxParser
