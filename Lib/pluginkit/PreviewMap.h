#pragma once
// The map between a CMS template's preview page and the template's source: each stretch of the
// page the preview builder produced, with the source stretch it was copied from or stands for.
// The page positions count lines by "\n" in the page text as the builder produced it. The
// page-side lookup finds the element a click in the page lands in; the source-side one finds
// what the caret in the editor shows in the page.

#include "Lib/buffer/TextPoint.h"

#include <cstddef>
#include <string>
#include <vector>

namespace QM::PluginKit
{

using TPreviewPoint = QM::Base::CTextPoint;

// One stretch of a preview page. A copied stretch has the copied source range and its start as
// the anchor; a generated one the range of the construct it replaced and, as the anchor, the
// source position that stands for the whole stretch (a member chain's "$", a tag's name end).
struct SPreviewMapEntry
{
    enum EKind : int
    {
        Generated = 0,
        Copied = 1,
    };

    TPreviewPoint m_sourceStart;
    TPreviewPoint m_sourceEnd;
    TPreviewPoint m_anchor;
    int m_nKind = Generated;
    TPreviewPoint m_pageStart;
    TPreviewPoint m_pageEnd;

    bool operator==(const SPreviewMapEntry&) const = default;
};

// The number of line breaks of the text ("\n" only) and the number of characters after the last
// one (the whole length when there is none): the shape of a stretch.
TPreviewPoint MeasureText(const wchar_t* pText, std::size_t nLength);

// The end of a stretch of that shape put at pt.
TPreviewPoint AdvancedBy(const TPreviewPoint& pt, const TPreviewPoint& shape);

// Appends a non-empty text to the page; with a position (a build that records its map) also its
// entry, from the position to the text's end, and moves the position there.
void AppendMapped(std::wstring& sPage, TPreviewPoint* pPosition, std::vector<SPreviewMapEntry>& aMap,
                  const std::wstring& sText, int nKind, const TPreviewPoint& sourceStart,
                  const TPreviewPoint& sourceEnd, const TPreviewPoint& anchor);

// A build's entries in page order (each starting where the one before ended or later, none
// overlapping), with an index of them in source order for the other lookup.
class CPreviewMap
{
public:
    CPreviewMap() = default;
    explicit CPreviewMap(std::vector<SPreviewMapEntry> aEntries) { Assign(std::move(aEntries)); }

    void Assign(std::vector<SPreviewMapEntry> aEntries);
    const std::vector<SPreviewMapEntry>& Entries() const { return m_aEntries; }

    // The index of the entry whose page range holds pt (start included, end not); -1 when none.
    int FindByPage(const TPreviewPoint& pt) const;
    // The index of the entry whose source range holds pt (start included, end not); of several
    // (the outputs of one construct share its range) the first in page order. -1 when none.
    int FindBySource(const TPreviewPoint& pt) const;

private:
    std::vector<SPreviewMapEntry> m_aEntries;
    // Indexes into m_aEntries by source start, page order among equal starts.
    std::vector<int> m_aBySource;
};

} // namespace QM::PluginKit
