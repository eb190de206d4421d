#pragma once
// The text processor of an edit view: its selection, the selection that
// Ctrl+click navigation highlights, and its visible area.

namespace QM::Editor
{

class ISelection;
class IVisible;

class ITextProcessor
{
public:
    // The primary selection; its end is the caret.
    virtual ISelection* GetSelection() = 0;
    // The range under the pointer while Ctrl+click navigation highlights it;
    // its m_nShown word is set while it is shown.
    virtual ISelection* GetLinkSelection() = 0;
    virtual IVisible* GetVisible() = 0;

protected:
    virtual ~ITextProcessor() = default;
};

} // namespace QM::Editor
