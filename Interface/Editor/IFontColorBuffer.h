#pragma once
// The colouring face of the document buffer: the highlighter writes colours
// and style tags into the cells of a span, from (x1, y1) up to but not
// including (x2, y2). Line ends have no attributes of their own, so a span
// that crosses one writes nothing for it.

#include "Win/Types.h"

namespace QM::Editor
{

class IFontColorBuffer
{
public:
    virtual ~IFontColorBuffer() = default;

    virtual void SetFontColor(int x1, int y1, int x2, int y2, int nFlags, Win::COLORREF crBack,
                              Win::COLORREF crText) = 0;
    virtual void SetCharTag(int x1, int y1, int x2, int y2, int nStyleTag) = 0;
};

} // namespace QM::Editor
