#pragma once
// The caret of an edit view: shown at the end of the selection while the view
// has the keyboard focus.

namespace QM::Editor
{

class ITextProcessorState
{
public:
    // While nonzero the caret shows even without the keyboard focus.
    virtual void SetCaretWithoutFocus(int nWord) = 0;

protected:
    virtual ~ITextProcessorState() = default;
};

} // namespace QM::Editor
