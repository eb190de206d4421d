#pragma once
// The view buffer face of an edit view: the view lines that show its document
// (see ViewCells.h), kept in step with every change of the text.

#include "Interface/Base/IBase.h"
#include "Lib/viewcells/ViewCells.h"
#include "Win/Types.h"

#include <boost/signals2/signal.hpp>

namespace QM::Editor
{

class IViewBuffer
{
public:
    IViewBuffer() = default;
    IViewBuffer(const IViewBuffer&) = delete;
    IViewBuffer& operator=(const IViewBuffer&) = delete;

    // Around every rebuild that a fold or a change of the text settings makes
    // (not around edits of the text): whoever keeps view positions saves them
    // as document positions before and maps them back after.
    boost::signals2::signal<void()> sigBeforeChange;
    boost::signals2::signal<void()> sigAfterChange;
    // Fired by the file comparison after it has inserted its fake lines.
    boost::signals2::signal<void()> sigFakeLinesChanged;

    // At view line 0, column 0.
    virtual CViewTextIterator Begin() = 0;
    // At the end of the last view line.
    virtual CViewTextIterator End() = 0;
    virtual CViewLineIterator LineBegin() = 0;
    // At the line count.
    virtual CViewLineIterator LineEnd() = 0;
    // Width of the widest view line and height of all lines, in pixels;
    // (0, 0) when nothing is laid out.
    virtual Win::SIZE GetTextSize() = 0;
    virtual int GetLinesCount() = 0;
    virtual void RebuildAll() = 0;
    // Lays out again the view lines that show document lines [nFirst, nLast):
    // nLast is one past the last; nothing unless nFirst < nLast.
    virtual void RebuildLines(int nFirst, int nLast) = 0;

    int m_nValid = QM::Base::kValidAlive;

protected:
    virtual ~IViewBuffer() { m_nValid = QM::Base::kValidDestroyed; }
};

} // namespace QM::Editor
