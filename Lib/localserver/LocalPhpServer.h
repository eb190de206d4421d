#pragma once
// The local web server with PHP that previews and "view in browser" use when no server is
// configured: PHP's built-in server ("php -S") on the loopback address, one per served folder,
// started when first asked for and stopped when its keeper ends.
// User-interface thread only.

#include "Interface/SDK/Component.h"

#include <functional>
#include <map>
#include <memory>
#include <string>

namespace QM::SDK
{
class IApplication;
}

namespace QM::Base
{

class ITimerController;

// The servers as every component shares them: the preview, "View In Browser" and the debugger
// of one folder meet one server, so a page shown in the preview and in the desktop's browser has
// one origin (one login, one session) and one process.
class ILocalPhpServers
{
public:
    // "http://127.0.0.1:<port>/" of the server of the folder, started on first need; empty when
    // it cannot run.
    virtual std::wstring GetRootUrl(const std::wstring& sFolder) = 0;

protected:
    virtual ~ILocalPhpServers() = default;
};

class CLocalPhpServer
{
public:
    // A line of PHP's messages (CServerLogReader); bError for a fatal or parse error.
    using MessageSink = std::function<void(const std::wstring& sLine, bool bError)>;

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
    // The server's process id while it runs; 0 otherwise.
    int GetPid();
    // From the next start on, PHP's messages (errors, warnings, notices with file and line)
    // reach the sink as the server writes them, read on the timers of pTimers (which must
    // outlive the server). Without it the server runs quiet and writes none.
    void SetMessageSink(QM::Base::ITimerController* pTimers, MessageSink sink);

private:
    struct SImpl;
    std::wstring m_sFolder;
    std::wstring m_sPhp;
    QM::Base::ITimerController* m_pTimers = nullptr;
    MessageSink m_sink;
    std::unique_ptr<SImpl> m_p;
};

// Keeps one server per folder; they end with it.
class CLocalPhpServers : public ILocalPhpServers
{
public:
    // pApp: where the PHP program is asked for when GetRootUrl is given no application.
    explicit CLocalPhpServers(QM::SDK::IApplication* pApp = nullptr);
    ~CLocalPhpServers() override;
    CLocalPhpServers(const CLocalPhpServers&) = delete;
    CLocalPhpServers& operator=(const CLocalPhpServers&) = delete;

    // The root address of the server of the folder (started on first need); empty when it
    // cannot run. The PHP program is the debugger's when it names one, else "php".
    std::wstring GetRootUrl(const std::wstring& sFolder, QM::SDK::IApplication* pApp);
    std::wstring GetRootUrl(const std::wstring& sFolder) override { return GetRootUrl(sFolder, m_pApp); }
    // The server of the folder; null when none was asked for.
    CLocalPhpServer* Find(const std::wstring& sFolder) const;
    void SetApplication(QM::SDK::IApplication* pApp) { m_pApp = pApp; }

private:
    QM::SDK::IApplication* m_pApp;
    std::map<std::wstring, std::unique_ptr<CLocalPhpServer>> m_mapServers;
};

// The address under which a file is served: the debugger component's mapping of the file
// ("IDebuggerComponent"), else the root of the local server of the file's folder (from pServers;
// "http://127.0.0.1/" when it cannot run or there is none) followed by the file name.
std::wstring ServedAddress(const std::wstring& sPath, QM::SDK::IApplication* pApp, ILocalPhpServers* pServers);

// The application's servers: a component of its storage under this name, which the host adds
// at its start, so that they end with the program.
inline constexpr const wchar_t* kLocalServersComponent = L"ILocalPhpServers";
class CLocalPhpServersComponent : public QM::SDK::IComponent1<QM::SDK::IApplication>, public CLocalPhpServers
{
public:
    void InitComponent(QM::SDK::IApplication* pApp) override { SetApplication(pApp); }
    std::wstring GetComponentName() override { return kLocalServersComponent; }
};
// The application's shared servers; null where it keeps none.
ILocalPhpServers* FindSharedLocalServers(QM::SDK::IApplication* pApp);

// The PHP program the debugger component ("IDebuggerComponent") names; "php" when it names
// none or is missing.
std::wstring FindPhpProgram(QM::SDK::IApplication* pApp);

} // namespace QM::Base
