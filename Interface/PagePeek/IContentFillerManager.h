#pragma once
// What an inspector's content filler manager offers outside the preview: the storage of its
// handlers and whether a character of the CSS pane shows a declaration that loses the cascade
// (the editor strikes such characters through when it draws the pane).

namespace QM::PagePeek
{

class IContentFillerManagerHandler;
class IStrikeCharHandler;
template <class I> class CHandlerStorage;

class IContentFillerManager
{
public:
    virtual CHandlerStorage<IContentFillerManagerHandler>* GetHandlerStorage() = 0;
    // Null until the CSS panes set theirs.
    virtual IStrikeCharHandler* GetStrikeCharHandler() = 0;
    virtual ~IContentFillerManager() = default;
};

} // namespace QM::PagePeek
