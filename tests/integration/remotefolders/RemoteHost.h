#pragma once
// The running program the remote-folder test programs share (one host per process, whichever
// of their sources uses it first), and what their tests of the component start from: a home
// folder of the test's own (known_hosts lives there), the component as the program loaded it,
// connections to the loopback servers and the reports of the lists handed over.

#include "Interface/Explorer/IExplorer.h"
#include "Interface/SDK/IASManager.h"
#include "Interface/SDK/IPreferenceTab.h"
#include "Lib/testing/PumpUntil.h"
#include "Quillmere/PrefControls/PageControls.h"
#include "Wanderbox/Components/ExplorerPage.h"
#include "Quillmere/tests/RunningHost.h"
#include "Wanderbox/Components/Transfers.h"
#include "Wanderbox/Components/WanderboxComponent.h"
#include "Win/Gui/App.h"
#include "Win/Gui/Responder.h"
#include "tests/integration/remotefolders/RemoteServers.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace RemoteTest
{

QM_RUNNING_HOST("qm_remotefolders_host");

using QM::Testing::Pump;

class CRemoteFixture : public ::testing::Test
{
protected:
    using CWanderboxComponent = QM::Wanderbox::CWanderboxComponent;
    using EProtocol = QM::Wanderbox::EProtocol;
    using SConnection = QM::Wanderbox::SConnection;
    using STransferReport = QM::Wanderbox::STransferReport;

    void SetUp() override
    {
        Host().Get();
        // known_hosts lives in the home folder: the test's own.
        m_sOldHome = std::getenv("HOME") ? std::getenv("HOME") : "";
        setenv("HOME", m_home.Path().c_str(), 1);
        m_pExplorer = QM::Explorer::FindExplorer(&Host().Get());
        ASSERT_NE(m_pExplorer, nullptr) << "Wanderbox.so is not loaded";
        m_done = Component().sigTransferDone.connect([this](const STransferReport& report) { m_aReports.push_back(report); });
    }
    void TearDown() override
    {
        m_done.disconnect();
        Component().SetConnections({});
        setenv("HOME", m_sOldHome.c_str(), 1);
        EXPECT_EQ(m_responder.GetUnexpectedCount(), 0);
    }
    CWanderboxComponent& Component() { return *static_cast<CWanderboxComponent*>(m_pExplorer); }

    SConnection Ftp(const CFtpServer& server, std::string sPassword = CFtpServer::kPassword)
    {
        SConnection c;
        c.sName = L"ftp site";
        c.eProtocol = EProtocol::Ftp;
        c.sHost = L"127.0.0.1";
        c.nPort = server.Port();
        c.sUser = Win::FromUtf8(CFtpServer::kUser);
        c.sPassword = Win::FromUtf8(sPassword);
        c.sBaseFolder = L"/www";
        return c;
    }
    SConnection Sftp(const CSftpServer& server, std::wstring sPassword = {})
    {
        SConnection c;
        c.sName = L"sftp site";
        c.eProtocol = EProtocol::Sftp;
        c.sHost = L"127.0.0.1";
        c.nPort = server.Port();
        c.sUser = Win::FromUtf8(UserName());
        c.sPassword = sPassword;
        c.sKeyFile = sPassword.empty() ? server.ClientKey() : L"";
        c.sBaseFolder = Win::FromUtf8(server.Root().string());
        return c;
    }
    QM::Explorer::IExplorerSession* Session(const SConnection& c)
    {
        EXPECT_EQ(Component().SetConnections({c}), L"");
        QM::Explorer::IExplorerConnection* pConnection = m_pExplorer->GetConnection(c.sName);
        EXPECT_NE(pConnection, nullptr);
        return pConnection ? pConnection->GetClient()->GetSession() : nullptr;
    }
    // Waits for the list handed over last.
    STransferReport Wait()
    {
        const std::size_t nBefore = m_aReports.size();
        QElapsedTimer timer;
        timer.start();
        while (m_aReports.size() == nBefore && timer.elapsed() < 120000)
            Pump(20);
        if (m_aReports.size() == nBefore)
        {
            ADD_FAILURE() << "the transfer did not end";
            return {};
        }
        return m_aReports.back();
    }
    static std::wstring W(const std::filesystem::path& path) { return Win::FromUtf8(path.string()); }

    QM::Testing::CTempFolder m_home{"qm_remote_home"};
    std::string m_sOldHome;
    Win::CScriptedResponder m_responder;
    QM::Explorer::IExplorer* m_pExplorer = nullptr;
    boost::signals2::scoped_connection m_done;
    std::vector<STransferReport> m_aReports;
};

// The page "IDE/Explorer" as the preferences dialog drives it: made on a window, edited by the
// user, applied or cancelled.
class CExplorerPageFixture : public CRemoteFixture
{
protected:
    void SetUp() override
    {
        CRemoteFixture::SetUp();
        ASSERT_TRUE(m_host.Create(nullptr, 0, Win::RECT{0, 0, 560, 380}, Win::WS_POPUP | Win::WS_VISIBLE));
        m_pTab = Host().Get().GetASManager()->GetPreferenceTab(L"IDE/Explorer");
        ASSERT_NE(m_pTab, nullptr);
        Show();
    }
    void TearDown() override
    {
        if (m_pTab)
            m_pTab->DestroyControls();
        m_host.DestroyWindow();
        CRemoteFixture::TearDown();
    }
    void Show()
    {
        std::vector<Win::CWnd*> aOut;
        m_pTab->CreateControls(&m_host, aOut);
    }
    QM::Wanderbox::CExplorerPage& Page() { return *Component().GetPage(); }
    void Type(QM::Wanderbox::CExplorerPage::EField eField, const std::wstring& sText)
    {
        ASSERT_NE(Page().Field(eField), nullptr);
        Page().Field(eField)->SetWindowText(sText);
    }

    QM::SDK::CPFHost m_host;
    QM::SDK::IPreferenceTab* m_pTab = nullptr;
};

} // namespace RemoteTest
