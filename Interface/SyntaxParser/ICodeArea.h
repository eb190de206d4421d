#pragma once
// A code area: the stretches of a document's text that one language owns (the
// PHP blocks of an HTML page, say) and the colours the region of that language
// gives them.

#include "Lib/buffer/TextPoint.h"
#include "Win/Types.h"

#include <string>
#include <vector>

namespace QM::SyntaxParser
{

// From start to end, both included.
struct SAreaRange
{
    QM::Base::CTextPoint start;
    QM::Base::CTextPoint end;
};

// The colour record of a region: flags (bit 1: transparent background),
// background, text.
struct SAreaStyle
{
    int nFlags = 2;
    Win::COLORREF crBack = 0xFFFFFF;
    Win::COLORREF crText = 0;
};

class ICodeArea
{
public:
    virtual ~ICodeArea() = default;

    // True when some range has start <= (x, y) <= end.
    virtual bool IsInArea(int x, int y) = 0;
    // Copies of the ranges, in text order.
    virtual std::vector<SAreaRange> GetRanges() = 0;
    virtual std::wstring GetWordChars() = 0;
    // The style of the area's region; {2, 0xFFFFFF, 0} without one.
    virtual SAreaStyle GetAreaStyle() = 0;
};

} // namespace QM::SyntaxParser
