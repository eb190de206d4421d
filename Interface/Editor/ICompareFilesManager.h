#pragma once
// File comparison as the views show it: the state of every painted line.

#include "Lib/viewcells/ViewCells.h"

namespace QM::SDK
{
class IDocument;
}

namespace QM::Editor
{

class ICompareFilesManager
{
public:
    // 0 for an ordinary line (or no comparison), 1 or 2 for a line shown as
    // different, 3 for a fake line.
    virtual int GetLineState(QM::SDK::IDocument* pDocument, const CViewLineIterator& line) = 0;

protected:
    virtual ~ICompareFilesManager() = default;
};

} // namespace QM::Editor
