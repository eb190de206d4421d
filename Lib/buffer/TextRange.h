#pragma once
// A range of editor text by two positions (column x, line y, both from 0; a line break counts as
// one character). Its begin may lie after its end, as a selection made backwards does, until
// Normalize puts the two in order.

#include "Lib/buffer/TextPoint.h"

#include <utility>

namespace QM::Base
{

class CTextRange
{
public:
    CTextRange() = default;
    CTextRange(const CTextPoint& ptBegin, const CTextPoint& ptEnd) : begin(ptBegin), end(ptEnd) {}

    bool IsEmpty() const { return begin == end; }
    // Swaps the ends when the end comes first; true when it did.
    bool Normalize()
    {
        if (!(end < begin))
            return false;
        std::swap(begin, end);
        return true;
    }

    CTextPoint begin;
    CTextPoint end;
};

} // namespace QM::Base
