#pragma once
// What other components may ask of the find and replace window: close it, as its "&Close"
// button does, or switch its "Find &All" button on and off. The application hands the one
// controller out once the main frame exists (IApplication::GetFinderController); before that,
// and in a host without the find component, it answers null.
//
// User-interface thread only.

namespace QM::SDK
{

class IFinderController
{
public:
    // Keeps the window's flags and scope, clears the marker text and hides the window.
    virtual void CloseDialog() = 0;
    virtual void EnableFindAll(bool bEnable) = 0;

protected:
    virtual ~IFinderController() = default;
};

} // namespace QM::SDK
