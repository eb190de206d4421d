#pragma once
// The local web server with PHP that previews and "view in browser" use when no server is
// configured: PHP's built-in server ("php -S") on the loopback address, one per served folder,
// started when first asked for and stopped when its keeper ends.
// User-interface thread only.

#include <map>
#include <memory>
#include <string>

namespace QM::SDK
{
class IApplication;
}

namespace QM::Base
{

class CLocalPhpServer
{
public:
    // sPhp: the PHP program (a path, or a name looked up on PATH).
    CLocalPhpServer(std::wstring sFolder, std::wstring sPhp);
    ~CLocalPhpServer();
    CLocalPhpServer(const CLocalPhpServer&) = delete;
    CLocalPhpServer& operator=(const CLocalPhpServer&) = delete;

    // Starts the server when it does not run; "http://127.0.0.1:<port>/", or empty when it
    // cannot start (no PHP, no free port, no answer within a few seconds).
    std::wstring GetRootUrl();
    bool IsRunning();
    const std::wstring& GetFolder() const { return m_sFolder; }

private:
    struct SImpl;
    std::wstring m_sFolder;
    std::wstring m_sPhp;
    std::unique_ptr<SImpl> m_p;
};

// Keeps one server per folder.
class CLocalPhpServers
{
public:
    CLocalPhpServers();
    ~CLocalPhpServers();

    // The root address of the server of the folder (started on first need); empty when it
    // cannot run. The PHP program is the debugger's when it names one, else "php".
    std::wstring GetRootUrl(const std::wstring& sFolder, QM::SDK::IApplication* pApp);

private:
    std::map<std::wstring, std::unique_ptr<CLocalPhpServer>> m_mapServers;
};

// The address under which a file is served: the debugger component's mapping of the file
// ("IDebuggerComponent"), else the root of the local server of the file's folder (from pServers;
// "http://127.0.0.1/" when it cannot run or there is none) followed by the file name.
std::wstring ServedAddress(const std::wstring& sPath, QM::SDK::IApplication* pApp, CLocalPhpServers* pServers);

// The PHP program the debugger component ("IDebuggerComponent") names; "php" when it names
// none or is missing.
std::wstring FindPhpProgram(QM::SDK::IApplication* pApp);

} // namespace QM::Base
