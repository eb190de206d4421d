// The page "IDE/Explorer" of the running program where no keyring runs (the tests' machine has
// no session bus, so no secret service answers): it says where a password would go and lets the
// user keep it out of every store; such a password is asked for when the connection is first used
// and kept in memory for the session, against the real FTP server on loopback.

#include "Interface/SDK/IQMRegistryManager.h"
#include "Wanderbox/Components/Connections.h"
#include "Win/Folders.h"
#include "Win/Gui/Dialog.h"
#include "tests/integration/remotefolders/RemoteHost.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace
{

using namespace RemoteTest;
using QM::Explorer::STransferItem;
using QM::Wanderbox::CExplorerPage;
namespace fs = std::filesystem;

const char kTyped[] = "typed-Secret-4711";

// Every byte of the user's secret and settings files, where a password would be written.
std::string StoredBytes()
{
    std::string sAll;
    const fs::path data(Win::ToUtf8(Win::GetUserDataFolder()));
    for (const char* pszName : {"secrets.db", "secrets.db-wal", "registry.db", "registry.db-wal"})
        if (fs::exists(data / pszName))
            sAll += ReadBytes(data / pszName);
    if (const char* pszRegistry = std::getenv("QM_REGISTRY_FILE"))
        for (const std::string& sFile : {std::string(pszRegistry), std::string(pszRegistry) + "-wal"})
            if (fs::exists(sFile))
                sAll += ReadBytes(sFile);
    return sAll;
}

class NoKeyring : public CExplorerPageFixture
{
protected:
    // A new FTP connection typed on the page, with the check box as the user leaves it.
    void AddConnection(const CFtpServer& server, bool bStore, const char* pszPassword)
    {
        Page().OnAdd();
        Type(CExplorerPage::kName, L"site");
        Type(CExplorerPage::kHost, L"127.0.0.1");
        Type(CExplorerPage::kPort, std::to_wstring(server.Port()));
        Type(CExplorerPage::kUser, Win::FromUtf8(CFtpServer::kUser));
        Type(CExplorerPage::kPassword, Win::FromUtf8(pszPassword));
        Type(CExplorerPage::kBaseFolder, L"/www");
        ASSERT_NE(Page().StorePassword(), nullptr);
        EXPECT_EQ(Page().StorePassword()->GetCheck(), Win::BST_CHECKED) << "stored unless the user says not";
        if (!bStore)
            Page().StorePassword()->Click();
        m_pTab->ApplyCustomControls();
    }
};

} // namespace

TEST_F(NoKeyring, ThePageSaysThePasswordGoesToAFileAndStoresItWhenTicked)
{
    ASSERT_EQ(std::getenv("DBUS_SESSION_BUS_ADDRESS"), nullptr) << "a session bus might hold a keyring";
    EXPECT_TRUE(Host().Get().GetRegistryManager()->SecretsKeptInFile());
    ASSERT_NE(Page().NoKeyringNotice(), nullptr);
    EXPECT_TRUE(Page().NoKeyringNotice()->IsWindowVisible());
    EXPECT_EQ(Page().NoKeyringNotice()->GetWindowText(),
              L"No keyring is running: the password is kept in a file only you can read");
    ASSERT_NE(Page().StorePassword(), nullptr);
    EXPECT_TRUE(Page().StorePassword()->IsWindowVisible());

    CFtpServer server;
    AddConnection(server, true, kTyped);
    ASSERT_EQ(Component().GetConnections().size(), 1u);
    EXPECT_TRUE(Component().GetConnections()[0].bStorePassword);
    EXPECT_EQ(Component().GetConnections()[0].sPassword, Win::FromUtf8(kTyped));
    EXPECT_EQ(Host().Get().GetRegistryManager()->ReadScrambledString(L"Explorer\\Connections\\1", L"Password"),
              Win::FromUtf8(kTyped));
    const fs::path secrets = fs::path(Win::ToUtf8(Win::GetUserDataFolder())) / "secrets.db";
    ASSERT_TRUE(fs::exists(secrets));
    EXPECT_EQ(fs::status(secrets).permissions() & (fs::perms::group_all | fs::perms::others_all), fs::perms::none);
}

TEST_F(NoKeyring, AnUnstoredPasswordStaysOutOfEveryFileAndIsAskedForAtTheNextStart)
{
    // The server's own password, typed on the page: it logs in. No other test of the program
    // uses it, so that what they stored cannot be taken for it.
    const char* const kServer = "only-in-memory-\xce\xa9-0815";
    CFtpServer server({}, kServer);
    AddConnection(server, false, kServer);
    // In memory for this session: the connection lists at once, asking nothing.
    ASSERT_EQ(Component().GetConnections().size(), 1u);
    EXPECT_EQ(Component().GetConnections()[0].sPassword, Win::FromUtf8(kServer));
    EXPECT_FALSE(Component().GetConnections()[0].bStorePassword);
    WriteBytes(server.Root() / "www" / "a.php", "a");
    QM::Explorer::IExplorerSession* pSession = m_pExplorer->GetConnection(L"site")->GetClient()->GetSession();
    ASSERT_NE(pSession, nullptr);
    STransferItem tree;
    pSession->List(L"/www", tree, false);
    EXPECT_EQ(tree.aChildren.size(), 1u);
    for (const Win::SDialogRequest& request : m_responder.GetRequests())
        ADD_FAILURE() << "asked: " << Win::ToUtf8(request.sCaption) << ": " << Win::ToUtf8(request.sText);

    // Nowhere on disk: not in the secret file, not among the settings.
    EXPECT_EQ(Host().Get().GetRegistryManager()->ReadScrambledString(L"Explorer\\Connections\\1", L"Password"), L"");
    EXPECT_EQ(StoredBytes().find(kServer), std::string::npos);

    // The next start reads the list without it, and the choice with it.
    const std::vector<SConnection> aStored =
        QM::Wanderbox::CConnectionStore(Host().Get().GetRegistryManager()).Load();
    ASSERT_EQ(aStored.size(), 1u);
    EXPECT_EQ(aStored[0].sPassword, L"");
    EXPECT_FALSE(aStored[0].bStorePassword);
    m_pTab->DestroyControls();
    ASSERT_EQ(Component().SetConnections(aStored), L"");
    Show();
    Page().OnSelect(0);
    ASSERT_NE(Page().StorePassword(), nullptr);
    EXPECT_EQ(Page().StorePassword()->GetCheck(), Win::BST_UNCHECKED);

    // First use: the password is asked for; a cancelled question lists nothing and asks again.
    pSession = m_pExplorer->GetConnection(L"site")->GetClient()->GetSession();
    ASSERT_NE(pSession, nullptr);
    m_responder.Push(Win::IDCANCEL);
    pSession->List(L"/www", tree, false);
    EXPECT_TRUE(tree.aChildren.empty());
    m_responder.PushHandler(
        [kServer](const Win::SDialogRequest& request) -> std::optional<Win::SDialogAnswer>
        {
            EXPECT_EQ(request.eKind, Win::EDialogKind::Dialog);
            EXPECT_NE(request.pDialog, nullptr);
            if (request.pDialog)
            {
                request.pDialog->SetDlgItemText(101, Win::FromUtf8(kServer));
                request.pDialog->ClickButton(Win::IDOK);
            }
            return Win::SDialogAnswer{Win::IDOK, {}};
        });
    pSession->List(L"/www", tree, false);
    EXPECT_EQ(tree.aChildren.size(), 1u);
    EXPECT_EQ(m_responder.GetRequests().size(), 2u);
    // Asked once a session: an upload after it uses what was typed, still storing nothing.
    QM::Testing::CTempFolder local("qm_nokeyring_local");
    WriteBytes(fs::path(local.Path()) / "b.php", "b");
    pSession->Upload({{Win::FromUtf8(local.Path()) + L"/b.php", L"/www/b.php", 0}});
    EXPECT_EQ(Wait().Failed(), 0u);
    EXPECT_EQ(ReadBytes(server.Root() / "www" / "b.php"), "b");
    EXPECT_EQ(m_responder.GetRequests().size(), 2u);
    EXPECT_EQ(StoredBytes().find(kServer), std::string::npos);
}
