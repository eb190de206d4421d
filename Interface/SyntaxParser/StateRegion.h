#pragma once
// The records the lexer hands on: a finished highlight region, and the range a
// parse run covers. Positions are (column, line), both from 0; ends are
// exclusive.

#include "Lib/buffer/TextPoint.h"

#include <cstdint>
#include <string>
#include <vector>

namespace QM::SyntaxParser
{

class ISynRegion;

// One lexed region. Consumers get it by reference and copy what they keep.
// (The four-byte fields come first and the pointer last: 32 bytes, no padding;
// the region store keeps millions.)
struct SStateRegion
{
    int m_nValid = 10;
    QM::Base::CTextPoint m_ptStart;
    QM::Base::CTextPoint m_ptEnd;
    // The context of the state whose rule closed the region; 0 when none. A
    // re-parse that restarts here asks the states system for the state of it.
    std::uint32_t m_nContext = 0;
    // The region the text is tagged with; never null once handed over.
    ISynRegion* m_pRegion = nullptr;
};

// A count of the text changes a keeper has followed. A semantic result made
// from the text as it stood at some version lets the keeper replay the changes
// that came after it.
using TTextVersion = std::uint64_t;
// "The result covers every change so far."
constexpr TTextVersion kLatestTextVersion = UINT64_MAX;

// What a parse run covers: an insertion (mode 0, the new text spans from..to),
// a deletion (mode 1, the old text spanned from..to) or a full run (mode 2,
// empty range and text).
struct SChangedRange
{
    enum EMode : int
    {
        Inserted = 0,
        Deleted = 1,
        Full = 2,
    };

    QM::Base::CTextPoint m_ptFrom;
    QM::Base::CTextPoint m_ptTo;
    std::wstring m_sText;
    int m_nMode = Full;
    // For a pass over a copy of the text (the worker's): the structures keeper's text version
    // when the copy was taken. A pass over the live text reads it as it is.
    TTextVersion m_nTextVersion = kLatestTextVersion;
    // For an edit's re-lex, once it has ended: the kinds of the regions it made and of the
    // stored ones they replaced, each once (empty for a full run, or when not known). A region
    // the re-lex made again as it was is not among them.
    std::vector<const ISynRegion*> m_aRelexedKinds{};
};

} // namespace QM::SyntaxParser
