#pragma once
// The code-folding manager of a host view: which blocks are collapsed and what
// stands in their place.

#include "Interface/SDK/FoldRange.h"
#include "Lib/buffer/DocText.h"

#include <string>
#include <vector>

namespace QM::SDK
{

class ICodeColapsingManager
{
public:
    // The text shown in place of the collapsed block that starts at pos (the
    // document position of the block's placeholder cell).
    virtual std::wstring GetPlaceholderText(const QM::Editor::CTextIterator& pos) = 0;
    // The ranges of the collapsed blocks, in block order (kept with a file's
    // view state when its view closes).
    virtual std::vector<SFoldRange> GetCollapsedRanges() = 0;
    // Ranges to collapse again when the blocks are next known (a view that has
    // just opened has none yet); replaces the ranges kept before.
    virtual void SetRangesToRestore(std::vector<SFoldRange> aRanges) = 0;

protected:
    virtual ~ICodeColapsingManager() = default;
};

} // namespace QM::SDK
