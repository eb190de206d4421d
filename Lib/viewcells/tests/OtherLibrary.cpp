// A library of its own that compiles the view cells and is loaded at run time,
// as the component modules are: lines read here are built by this library's
// copy of the code, which keeps its own list of built lines.

#include "Lib/viewcells/ViewCells.h"

#include <memory>
#include <vector>

using QM::Editor::CViewLine;

extern "C" void QmViewCellsReadInOtherLibrary(CViewLine* pLine)
{
    (void)pLine->Cells();
}

// Builds nCount lines like pModel, one after another, and lets them go.
extern "C" void QmViewCellsBuildInOtherLibrary(const CViewLine* pModel, int nCount)
{
    std::vector<std::unique_ptr<CViewLine>> aLines;
    for (int i = 0; i < nCount; ++i)
    {
        aLines.push_back(std::make_unique<CViewLine>(*pModel));
        (void)aLines.back()->Cells();
    }
}

// A copy of pModel made by this library's code, from its own pool of lines.
extern "C" CViewLine* QmViewCellsMakeInOtherLibrary(const CViewLine* pModel)
{
    return new CViewLine(*pModel);
}

extern "C" void QmViewCellsDeleteInOtherLibrary(CViewLine* pLine)
{
    delete pLine;
}
