#pragma once
// The HTML toolbar's colour command as the completion's colour entry asks it: registered in the
// main frame's command storage under the command name "Color", it shows its colour picker at a
// screen point for a document range and writes the colour the user picks into that range
// (nothing when the user cancels).

namespace QM::SyntaxParser
{

class IColorHTCommand
{
public:
    // The range is given by its start column and line and its end column and line.
    virtual void PickColor(int nScreenX, int nScreenY, int nStartX, int nStartY, int nEndX, int nEndY) = 0;

protected:
    virtual ~IColorHTCommand() = default;
};

} // namespace QM::SyntaxParser
