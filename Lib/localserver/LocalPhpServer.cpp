#include "Lib/localserver/LocalPhpServer.h"

#include "Interface/SDK/IApplication.h"
#include "Interface/Stepper/IDebuggerComponent.h"
#include "Win/Process.h"
#include "Win/Sync.h"
#include "Win/TcpSocket.h"

namespace QM::Base
{

namespace
{

// How long a starting server may take to accept its first connection.
constexpr int kStartMs = 5000;
constexpr int kPollMs = 25;

} // namespace

struct CLocalPhpServer::SImpl
{
    Win::CProcess process;
    int nPort = 0;
};

CLocalPhpServer::CLocalPhpServer(std::wstring sFolder, std::wstring sPhp)
    : m_sFolder(std::move(sFolder)), m_sPhp(std::move(sPhp))
{
}

CLocalPhpServer::~CLocalPhpServer()
{
    if (m_p && m_p->process.IsStarted())
        m_p->process.Kill();
}

bool CLocalPhpServer::IsRunning()
{
    return m_p && m_p->process.IsStarted() && m_p->process.IsRunning();
}

std::wstring CLocalPhpServer::GetRootUrl()
{
    if (IsRunning())
        return L"http://127.0.0.1:" + std::to_wstring(m_p->nPort) + L"/";
    m_p = std::make_unique<SImpl>();
    // A port the system says is free now; the server takes it right after.
    {
        Win::CTcpListener probe;
        if (probe.Listen(0, 1) != 0)
            return {};
        m_p->nPort = probe.GetPort();
    }
    Win::SProcessOptions options;
    // Loopback only: the preview is for this machine. Quiet: the server writes no line per
    // request into pipes nobody reads once it runs.
    options.aArgs = {m_sPhp, L"-q", L"-S", L"127.0.0.1:" + std::to_wstring(m_p->nPort), L"-t", m_sFolder};
    options.sWorkingFolder = m_sFolder;
    options.bPipeStdout = true;
    options.bPipeStderr = true;
    try
    {
        m_p->process.Start(options);
    }
    catch (const std::exception&)
    {
        m_p.reset();
        return {};
    }
    for (int nWaited = 0; nWaited < kStartMs; nWaited += kPollMs)
    {
        int nError = 0;
        if (Win::CTcpConnection::Connect(m_p->nPort, nError))
            return L"http://127.0.0.1:" + std::to_wstring(m_p->nPort) + L"/";
        if (!m_p->process.IsRunning())
            break;
        // The server's log must not fill its pipes while it runs.
        m_p->process.ReadOutput(nullptr, nullptr, 0);
        Win::Sleep(kPollMs);
    }
    m_p->process.Kill();
    m_p.reset();
    return {};
}

CLocalPhpServers::CLocalPhpServers() = default;

CLocalPhpServers::~CLocalPhpServers() = default;

std::wstring CLocalPhpServers::GetRootUrl(const std::wstring& sFolder, QM::SDK::IApplication* pApp)
{
    auto& pServer = m_mapServers[sFolder];
    if (!pServer)
        pServer = std::make_unique<CLocalPhpServer>(sFolder, FindPhpProgram(pApp));
    return pServer->GetRootUrl();
}

std::wstring ServedAddress(const std::wstring& sPath, QM::SDK::IApplication* pApp, CLocalPhpServers* pServers)
{
    std::wstring sUrl;
    if (pApp)
        for (const auto& pComponent : pApp->GetComponents(L"IDebuggerComponent"))
            if (auto* pDebugger = dynamic_cast<QM::Stepper::IDebuggerComponent*>(pComponent.get()))
            {
                sUrl = pDebugger->GetUrlForFile(sPath);
                break;
            }
    if (sUrl.empty())
    {
        // No server configured: the local one, serving the file's folder.
        const std::size_t nSlash = sPath.find_last_of(L"/\\");
        const std::wstring sFolder = nSlash == std::wstring::npos ? std::wstring(L".") : sPath.substr(0, nSlash);
        const std::wstring sName = nSlash == std::wstring::npos ? sPath : sPath.substr(nSlash + 1);
        std::wstring sRoot = pServers ? pServers->GetRootUrl(sFolder, pApp) : std::wstring();
        if (sRoot.empty())
            sRoot = L"http://127.0.0.1/";
        sUrl = sRoot + sName;
    }
    return sUrl;
}

std::wstring FindPhpProgram(QM::SDK::IApplication* pApp)
{
    if (pApp)
    {
        for (const auto& pComponent : pApp->GetComponents(L"IDebuggerComponent"))
            if (auto* pDebugger = dynamic_cast<QM::Stepper::IDebuggerComponent*>(pComponent.get()))
            {
                std::wstring sPhp = pDebugger->GetPhpExePath();
                if (!sPhp.empty())
                    return sPhp;
            }
    }
    return L"php";
}

} // namespace QM::Base
