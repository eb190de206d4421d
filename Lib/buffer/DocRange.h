#pragma once
// A range of a document's text. A plain record of the text-buffer's iterators, kept with
// them so that the view cells, which map view ranges to document ranges, need nothing of
// Interface/ (whose edit interfaces are made of view cells).

#include "Lib/buffer/DocText.h"

namespace QM::Editor
{

// A document range: two iterators over the same document buffer.
struct SDocRange
{
    SDocRange(const CTextIterator& itBegin, const CTextIterator& itEnd) : begin(itBegin), end(itEnd) {}
    SDocRange(const SDocRange& range) : begin(range.begin), end(range.end) {}
    SDocRange& operator=(const SDocRange& range)
    {
        begin = range.begin;
        end = range.end;
        return *this;
    }
    ~SDocRange() { m_nValid = QM::Base::kValidDestroyed; }

    int m_nValid = QM::Base::kValidAlive;
    CTextIterator begin;
    CTextIterator end;
};

} // namespace QM::Editor
