#pragma once
// The highlighted pairs of an edit view (a bracket and its partner, an opening
// and a closing tag name): the parser's highlight manager stores them, the
// view's pair decoration paints them.

#include "Interface/SDK/IPreferenceVariable.h"
#include "Lib/viewcells/ViewCells.h"

#include <vector>

namespace QM::Editor
{

class IPairHighlight
{
public:
    // Each range from its begin up to, not including, its end.
    using TRanges = std::vector<SViewRange>;

    // True when begin <= position < end for some held range.
    virtual bool IsInPair(const CViewTextIterator& pos) = 0;
    virtual void SetPairs(const TRanges& ranges) = 0;
    virtual const TRanges& GetPairs() = 0;
    virtual void ClearPairs() = 0;
    // Bits 1 bold, 2 italic, 4 underline, 8 strike-out.
    virtual void SetFontStyle(int nStyle) = 0;
    virtual int GetFontStyle() = 0;
    // Flags 1 = keep the text colour, 2 = keep the background.
    virtual QM::SDK::SPrefColor GetPairColor() = 0;
    virtual void SetPairColor(const QM::SDK::SPrefColor& color) = 0;

protected:
    virtual ~IPairHighlight() = default;
};

} // namespace QM::Editor
