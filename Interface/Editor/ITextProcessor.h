#pragma once
// The text processor of an edit view: its selection and its visible area.

namespace QM::Editor
{

class ISelection;
class IVisible;

class ITextProcessor
{
public:
    // The primary selection; its end is the caret.
    virtual ISelection* GetSelection() = 0;
    virtual IVisible* GetVisible() = 0;

protected:
    virtual ~ITextProcessor() = default;
};

} // namespace QM::Editor
