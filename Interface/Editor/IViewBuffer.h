#pragma once
// The view buffer face of an edit view: the view lines that show its document
// (see ViewCells.h), kept in step with every change of the text.

#include "Interface/Base/IBase.h"
#include "Lib/viewcells/ViewCells.h"

namespace QM::Editor
{

class IViewBuffer
{
public:
    IViewBuffer() = default;
    IViewBuffer(const IViewBuffer&) = delete;
    IViewBuffer& operator=(const IViewBuffer&) = delete;

    // At view line 0, column 0.
    virtual CViewTextIterator Begin() = 0;
    // At the end of the last view line.
    virtual CViewTextIterator End() = 0;

    int m_nValid = QM::Base::kValidAlive;

protected:
    virtual ~IViewBuffer() { m_nValid = QM::Base::kValidDestroyed; }
};

} // namespace QM::Editor
