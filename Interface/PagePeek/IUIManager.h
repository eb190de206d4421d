#pragma once
// The keeper of the frame storages: one per activated document frame, the current one that of
// the active frame.

#include <boost/signals2/signal.hpp>

namespace QM::PagePeek
{

class IFrameStorage;

class IUIManager
{
public:
    // A frame storage was built (plug-ins decorate the new frame here).
    boost::signals2::signal<void(IFrameStorage*)> sigFrameStorageCreated;

    // Null before the first activation and after the current frame was destroyed.
    virtual IFrameStorage* GetCurrentFrameStorage() = 0;

protected:
    virtual ~IUIManager() = default;
};

} // namespace QM::PagePeek
