#include "Lib/localserver/LocalPhpServer.h"

#include "Interface/Base/ITimer.h"
#include "Interface/SDK/IApplication.h"
#include "Interface/SDK/IDocBarManager.h"
#include "Interface/SDK/IMainFrame.h"
#include "Interface/SDK/IOutputWnd.h"
#include "Interface/Stepper/IDebuggerComponent.h"
#include "Lib/localserver/ServerLog.h"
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

// Reads the server's output on the user-interface thread's timer: its pipes must not fill while
// it runs, and PHP's messages go on as they come.
struct CLocalPhpServer::SImpl : public ITimerHandler
{
    Win::CProcess process;
    int nPort = 0;
    ITimerController* pTimers = nullptr;
    MessageSink sink;
    CServerLogReader reader;

    ~SImpl() override
    {
        if (pTimers)
            pTimers->RemoveTimer(this);
    }
    void Pump()
    {
        std::string sOut;
        std::string sErr;
        process.ReadOutput(&sOut, &sErr, 0);
        if (sErr.empty() || !sink)
            return;
        for (const CServerLogReader::SLine& line : reader.Add(sErr))
            sink(line.sText, line.bError);
    }
    void OnTimer() override { Pump(); }
    Win::UINT GetPeriod() override { return 100; }
    std::wstring GetName() override { return L"CLocalPhpServer"; }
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

void CLocalPhpServer::SetMessageSink(ITimerController* pTimers, MessageSink sink)
{
    m_pTimers = pTimers;
    m_sink = std::move(sink);
}

int CLocalPhpServer::GetPid()
{
    return IsRunning() ? m_p->process.GetPid() : 0;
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
    // The text just saved is the one the page runs: OPcache, on by default for this server,
    // would otherwise look at a script's time only every few seconds and run the old text.
    options.aArgs = {m_sPhp, L"-d", L"opcache.revalidate_freq=0"};
    const bool bRead = m_pTimers && m_sink;
    if (bRead)
    {
        m_p->pTimers = m_pTimers;
        m_p->sink = m_sink;
        // PHP's messages go to the server's own log (its standard error), whatever php.ini
        // says of a log file, and a line of them is read as it comes.
        options.aArgs.insert(options.aArgs.end(), {L"-d", L"log_errors=1", L"-d", L"error_log="});
    }
    else
        // Quiet: the server writes no line per request into pipes nobody reads once it runs.
        options.aArgs.push_back(L"-q");
    // Loopback only: the preview is for this machine.
    options.aArgs.insert(options.aArgs.end(),
                         {L"-S", L"127.0.0.1:" + std::to_wstring(m_p->nPort), L"-t", m_sFolder});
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
        {
            if (bRead)
                m_pTimers->AddTimer(m_p.get());
            return L"http://127.0.0.1:" + std::to_wstring(m_p->nPort) + L"/";
        }
        if (!m_p->process.IsRunning())
            break;
        if (bRead)
            m_p->Pump();
        Win::Sleep(kPollMs);
    }
    m_p->process.Kill();
    m_p.reset();
    return {};
}

CLocalPhpServers::CLocalPhpServers(QM::SDK::IApplication* pApp) : m_pApp(pApp) {}

CLocalPhpServers::~CLocalPhpServers() = default;

CLocalPhpServer* CLocalPhpServers::Find(const std::wstring& sFolder) const
{
    const auto it = m_mapServers.find(sFolder);
    return it == m_mapServers.end() ? nullptr : it->second.get();
}

std::wstring CLocalPhpServers::GetRootUrl(const std::wstring& sFolder, QM::SDK::IApplication* pApp)
{
    auto& pServer = m_mapServers[sFolder];
    if (!pServer)
    {
        pServer = std::make_unique<CLocalPhpServer>(sFolder, FindPhpProgram(pApp));
        // PHP's messages of the pages go to the frame's "Output" bar, as they come.
        QM::SDK::IMainFrame* pFrame = pApp ? pApp->GetMainFrame() : nullptr;
        if (ITimerController* pTimers = pFrame ? pFrame->GetTimerController() : nullptr)
            pServer->SetMessageSink(pTimers,
                                    [pApp](const std::wstring& sLine, bool bError)
                                    {
                                        QM::SDK::IMainFrame* pMain = pApp->GetMainFrame();
                                        if (QM::SDK::IOutputBar* pBar = pMain ? pMain->GetOutputBar() : nullptr)
                                            pBar->AddLine(sLine, bError ? QM::SDK::IOutputWnd::kindError
                                                                        : QM::SDK::IOutputWnd::kindPlain);
                                    });
    }
    return pServer->GetRootUrl();
}

std::wstring ServedAddress(const std::wstring& sPath, QM::SDK::IApplication* pApp, ILocalPhpServers* pServers)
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
        std::wstring sRoot = pServers ? pServers->GetRootUrl(sFolder) : std::wstring();
        if (sRoot.empty())
            sRoot = L"http://127.0.0.1/";
        sUrl = sRoot + sName;
    }
    return sUrl;
}

ILocalPhpServers* FindSharedLocalServers(QM::SDK::IApplication* pApp)
{
    if (!pApp)
        return nullptr;
    for (const auto& pComponent : pApp->GetComponents(kLocalServersComponent))
        if (auto* pServers = dynamic_cast<ILocalPhpServers*>(pComponent.get()))
            return pServers;
    return nullptr;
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
