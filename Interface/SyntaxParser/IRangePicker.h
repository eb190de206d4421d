#pragma once
// The picker side of the HTML toolbar's "Color" and "Special character" commands, for callers
// that find the command by its caption in the main frame's command storage (the extended menu,
// the HTML completion item): opens the picker at the point; a choice replaces the text from
// (nFromX, nFromY) to (nToX, nToY), in document positions. User-interface thread only.

namespace QM::SyntaxParser
{

class IRangePicker
{
public:
    virtual void OpenForRange(int x, int y, int nFromX, int nFromY, int nToX, int nToY) = 0;

protected:
    virtual ~IRangePicker() = default;
};

} // namespace QM::SyntaxParser
