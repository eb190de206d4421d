#pragma once
// The debugger's watch window as the rest of the IDE reaches it through the application
// (IApplication::GetWatchCtrl): other parts add the expressions the user wants to follow.

#include <string>

namespace QM::SDK
{

class IWatchCtrl
{
public:
    // Adds the expression to the watch window; its value shows at the next stop.
    virtual void AddWatch(const std::wstring& sExpression) = 0;

protected:
    virtual ~IWatchCtrl() = default;
};

} // namespace QM::SDK
