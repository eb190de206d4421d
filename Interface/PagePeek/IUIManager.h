#pragma once
// The keeper of the frame storages: one per activated document frame, the current one that of
// the active frame.

#include <boost/signals2/signal.hpp>

namespace QM::PagePeek
{

class IFrameStorage;
}

namespace QM::SDK
{
class IDocument;
}

namespace QM::PagePeek
{

class IUIManager
{
public:
    // A frame storage was built (plug-ins decorate the new frame here).
    boost::signals2::signal<void(IFrameStorage*)> sigFrameStorageCreated;

    // Null before the first activation and after the current frame was destroyed.
    virtual IFrameStorage* GetCurrentFrameStorage() = 0;
    // The frame storage of the document's frame; null while its frame has none.
    virtual IFrameStorage* FindFrameStorageOf(QM::SDK::IDocument* pDocument) = 0;

protected:
    virtual ~IUIManager() = default;
};

} // namespace QM::PagePeek
