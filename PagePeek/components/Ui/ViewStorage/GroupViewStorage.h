#pragma once
// One mode of a document frame (code, preview, inspector): a group of the windows the frame
// shows in that mode. The frame storage keeps its groups ordered by their keys and switches
// between them; what a group shows is its own business.

#include <string>

namespace Win
{
class CWnd;
}

namespace QM::PagePeek
{

class IFrameToolBar;

class CGroupViewStorage
{
public:
    virtual ~CGroupViewStorage() = default;

    // The group's place among the frame's modes: 0 code, 1 preview, 2 inspector.
    virtual int GetKey() = 0;
    // The mode's translated caption, which names the group.
    virtual std::wstring GetUniqueName() = 0;
    // False when the frame cannot offer this mode; the group is then dropped.
    virtual bool Init() = 0;
    // Whether the mode can be switched to now.
    virtual bool IsAvailable() = 0;
    // The group becomes the current one; pGroup is the group itself.
    virtual void Activate(CGroupViewStorage* pGroup, bool bShow) = 0;
    // The group stops being the current one; pNewGroup is the one that takes over.
    virtual void Deactivate(CGroupViewStorage* pNewGroup) = 0;
    // Adds the group's items to a newly created frame toolbar.
    virtual void OnFillToolBar(IFrameToolBar* pBar) = 0;
    // Shows the group's view of that name (a view button's request); nothing by default.
    virtual void SwitchTo(const std::wstring& /*sViewName*/) {}
    // The name of the view the group shows now; empty when it has none.
    virtual std::wstring GetCurrentViewName() { return {}; }
    // The window of the view the group shows now; null when it has none.
    virtual Win::CWnd* GetCurrentWindow() { return nullptr; }
};

} // namespace QM::PagePeek
