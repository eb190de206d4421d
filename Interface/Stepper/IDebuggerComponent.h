#pragma once
// The PHP debugger's component, found in the application's component storage under
// "IDebuggerComponent". Other components ask it how the configured PHP is set up and where a
// file is served.

#include "Interface/SDK/Component.h"

#include <functional>
#include <string>

namespace QM::SDK
{
class IApplication;
}

namespace QM::Stepper
{

class IDebuggerComponent : public QM::SDK::IComponent1<QM::SDK::IApplication>
{
public:
    virtual std::wstring GetPhpVersion() = 0;
    // The address under which the web server serves the file; empty when none is configured.
    virtual std::wstring GetUrlForFile(const std::wstring& sPath) = 0;
    virtual std::wstring GetPhpIniPath() = 0;
    // The PHP program the debugger runs; empty when none is configured.
    virtual std::wstring GetPhpExePath() = 0;
    // GetPhpExePath's answer handed to fnFound on the user-interface thread, for a caller that
    // must not wait for it there (finding it may read every running server's module list and run
    // PHP): a debugger that has gone first hands nothing over. By default it is asked at once.
    virtual void FindPhpExePathLater(std::function<void(const std::wstring&)> fnFound)
    {
        if (fnFound)
            fnFound(GetPhpExePath());
    }
};

} // namespace QM::Stepper
