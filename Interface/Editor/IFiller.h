#pragma once
// Lays out one document line at a time as view lines. The folding manager
// hands one out for each rebuild of the view buffer (word wrap or not); the
// view buffer owns what it returns.

#include "Interface/Base/IBase.h"
#include "Lib/viewcells/ViewCells.h"

#include <vector>

namespace QM::Editor
{

class IFiller
{
public:
    IFiller() = default;
    IFiller(const IFiller&) = delete;
    IFiller& operator=(const IFiller&) = delete;
    virtual ~IFiller() { m_nValid = QM::Base::kValidDestroyed; }

    // The new view lines of the document line at line (none for a hidden
    // line). pPrev is the view line just before them, or null; the visible
    // rest of a collapsed block's last line is appended to it. The caller
    // owns the new lines; the vector is overwritten by the next call.
    virtual std::vector<CViewLine*>& Fill(CLineIterator& line, CViewLine* pPrev, int nUnused) = 0;

    int m_nValid = QM::Base::kValidAlive;
};

} // namespace QM::Editor
