#pragma once
// The debugger's configuration as the rest of the debugger reads it: the debug session (the
// port, the key of the handshake), the debug starter (the served folder and its address), the
// engine's installation (the PHP build, php.ini, the web-server service, the php.ini flag).

#include <string>

namespace QM::Stepper
{

class IStepperSettings
{
public:
    // Empty here: Linux builds of PHP carry no compiler tag. Detected at each call.
    virtual std::wstring GetPhpToolset() = 0;
    // The build chosen in the "Php version:" list, as stored.
    virtual std::wstring GetPhpVersion() = 0;
    // Trimmed; ends with "/" or "\" unless empty.
    virtual std::wstring GetVirtualHostUrl() = 0;
    // Trimmed and normalised ("/" only, no trailing "/").
    virtual std::wstring GetVirtualFolder() = 0;
    virtual std::wstring GetPhpIniFolder() = 0;
    // As stored.
    virtual std::wstring GetWebServer() = 0;
    // As stored (text). The debug session reads it on its own thread.
    virtual std::wstring GetPort() = 0;
    // The PHP command-line interpreter, or empty.
    virtual std::wstring GetPhpExePath() = 0;
    // 1 once the IDE has rewritten the engine's port since the last clear.
    virtual int IsPhpIniChanged() = 0;
    virtual void ClearPhpIniChanged() = 0;
    // "x64", "x86" or empty. Detected at each call.
    virtual std::wstring GetPhpPlatform() = 0;
    // The engine's key for the handshake: 64 hex digits, made once per user and kept in the
    // secret store.
    virtual std::wstring GetEngineKey() = 0;

protected:
    virtual ~IStepperSettings() = default;
};

} // namespace QM::Stepper
