#pragma once
// The colouring face of the document buffer: the highlighter writes colours
// and style tags into the cells of a span, from (x1, y1) up to but not
// including (x2, y2). Line ends have no attributes of their own, so a span
// that crosses one writes nothing for it.

#include "Win/Types.h"

#include <boost/signals2/signal.hpp>

namespace QM::Editor
{

class IFontColorBuffer
{
public:
    virtual ~IFontColorBuffer() = default;

    virtual void SetFontColor(int x1, int y1, int x2, int y2, int nFlags, Win::COLORREF crBack,
                              Win::COLORREF crText) = 0;
    virtual void SetCharTag(int x1, int y1, int x2, int y2, int nStyleTag) = 0;
    // The document lines [*pnFirst, *pnEnd) in which the writes since the last call changed a
    // cell's colours, flags or style, as the lines stand now (lines inserted or removed since a
    // write move or widen the range; never narrow it); false, and the range empty, when none
    // did. The parse after a key colours a whole stretch around it again, almost all of it as it
    // was: only these lines need a view's new layout and paint.
    virtual bool TakeRecolouredLines(int* pnFirst, int* pnEnd) = 0;

    // Raised by the writer once a run of colouring ends, with the document
    // lines [nFirst, nEnd) whose colours it changed: every view of the
    // document lays those lines out again and redraws, not only the active one.
    boost::signals2::signal<void(int nFirst, int nEnd)> sigColorsChanged;
};

} // namespace QM::Editor
