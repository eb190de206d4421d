#pragma once
// The PHP debugger's component, found in the application's component storage under
// "IDebuggerComponent". Other components ask it how the configured PHP is set up and where a
// file is served.

#include "Interface/SDK/Component.h"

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
};

} // namespace QM::Stepper
