#pragma once
// Told when a frame's inspector is shown and hidden; plug-ins and the panes' navigators register
// in the inspector's handler storage.

namespace QM::PagePeek
{

class IInspectorHandler
{
public:
    virtual bool IsEnabled() = 0;
    virtual void OnInspectorStarted() = 0;
    virtual void OnInspectorStopped() = 0;
    virtual ~IInspectorHandler() = default;
};

} // namespace QM::PagePeek
