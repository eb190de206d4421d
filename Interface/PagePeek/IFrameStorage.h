#pragma once
// The preview's object for one document frame: the frame's modes (code, preview, inspector),
// its mode and navigate toolbars. Made when the frame is first activated, gone with the frame.

#include <boost/signals2/signal.hpp>

namespace QM::PagePeek
{

class CGroupViewStorage;
class IFrameToolBar;

class IFrameStorage
{
public:
    // The mode toolbar was just created (plug-ins add their buttons here).
    boost::signals2::signal<void(IFrameToolBar*)> sigModeToolBarCreated;

    // Null until it exists.
    virtual IFrameToolBar* GetModeToolBar() = 0;
    // The current mode's group; null when the frame has none.
    virtual CGroupViewStorage* GetGroupViewStorage() = 0;
    // Every mode adds its items to a newly created frame toolbar.
    virtual void FillToolBar(IFrameToolBar* pBar) = 0;
    // When the frame shows its preview: shows it anew, its handler asked for the page again.
    virtual void ShowPreviewAgain() {}

protected:
    virtual ~IFrameStorage() = default;
};

} // namespace QM::PagePeek
