#pragma once
// The code-folding manager of a host view: which blocks are collapsed and what
// stands in their place.

#include "Lib/buffer/DocText.h"

#include <string>

namespace QM::SDK
{

class ICodeColapsingManager
{
public:
    // The text shown in place of the collapsed block that starts at pos (the
    // document position of the block's placeholder cell).
    virtual std::wstring GetPlaceholderText(const QM::Editor::CTextIterator& pos) = 0;

protected:
    virtual ~ICodeColapsingManager() = default;
};

} // namespace QM::SDK
