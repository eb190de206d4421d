#pragma once
// The real program with a project of the test's own and the program's remote-folder component
// (Wanderbox.so) holding one connection to an FTP server each test starts on loopback.

#include "Interface/Explorer/IExplorer.h"
#include "Wanderbox/Components/WanderboxComponent.h"
#include "tests/integration/projectory/ProjectTreeTestSupport.h"
#include "tests/integration/remotefolders/RemoteServers.h"

namespace ProjectTreeTest
{

// Connection settings that name no connection, and what the user is told of each.
struct SNoConnection
{
    const wchar_t* pszConnection;
    std::wstring sMessage;
};
inline const std::vector<SNoConnection>& NoConnections()
{
    static const std::vector<SNoConnection> s_cases = {
        {L"   ", L"FTP connection is undefined!"},
        // The choices' entry for making a connection, read from a project file, is none.
        {L"<Create new>", L"FTP connection is undefined!"},
        {L" gone ", L"Cannot find connection gone. Check it in Explorer tab."},
    };
    return s_cases;
}

class RemoteProject : public ProjectTree
{
protected:
    void TearDown() override
    {
        m_done.disconnect();
        if (m_pComponent)
            m_pComponent->SetConnections({});
        ProjectTree::TearDown();
    }

    // The connection "site" to the server with the base folder given; the project's settings
    // name it (the project reloads when the connections change, so they are set after).
    void Connect(const std::wstring& sBase, const std::wstring& sDir = {})
    {
        QM::Explorer::IExplorer* pExplorer = QM::Explorer::FindExplorer(&Host().Get());
        ASSERT_NE(pExplorer, nullptr) << "Wanderbox.so is not loaded";
        m_pComponent = static_cast<QM::Wanderbox::CWanderboxComponent*>(pExplorer);
        if (!m_done.connected())
            m_done = m_pComponent->sigTransferDone.connect(
                [this](const QM::Wanderbox::STransferReport& r) { m_aReports.push_back(r); });
        QM::Wanderbox::SConnection c;
        c.sName = L"site";
        c.sHost = L"127.0.0.1";
        c.nPort = m_server.Port();
        c.sUser = Win::FromUtf8(RemoteTest::CFtpServer::kUser);
        c.sPassword = Win::FromUtf8(RemoteTest::CFtpServer::kPassword);
        c.sBaseFolder = sBase;
        ASSERT_EQ(m_pComponent->SetConnections({c}), L"");
        Pump();
        Setting(L"PM_FTP_CONNECTION")->SetString(L"site");
        Setting(L"PM_FTP_DIR")->SetString(sDir);
    }
    QM::SDK::IPreferenceVariable* Setting(const wchar_t* pszKey) { return Model().GetSetting(pszKey); }

    // True when a transfer list was handed over since nBefore reports, once it has ended; waits
    // a second for one to start.
    // nQuietMs: how long nothing handed over means that nothing will be; a caller that knows a
    // transfer must follow gives it the whole wait, as a busy machine may start it late.
    bool WaitForTransfer(std::size_t nBefore, qint64 nQuietMs = 1000)
    {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < 30000 && (m_pComponent->IsTransferring() || m_aReports.size() == nBefore))
        {
            Pump(20);
            if (!m_pComponent->IsTransferring() && m_aReports.size() == nBefore && timer.elapsed() > nQuietMs)
                break; // nothing was handed over
        }
        return m_aReports.size() > nBefore;
    }
    std::string Remote(const char* pszPath) { return RemoteTest::ReadBytes(m_server.Root() / pszPath); }

    RemoteTest::CFtpServer m_server;
    QM::Wanderbox::CWanderboxComponent* m_pComponent = nullptr;
    boost::signals2::scoped_connection m_done;
    std::vector<QM::Wanderbox::STransferReport> m_aReports;
};

} // namespace ProjectTreeTest
