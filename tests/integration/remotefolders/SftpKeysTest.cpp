// SFTP logins with the keys people have (RSA signed with SHA-2, ed25519, ECDSA; with and without
// a passphrase) against Debian's sshd, the host keys kept in known_hosts as OpenSSH keeps them,
// and the question about an unknown key answered as slowly as a person may.

#include "Wanderbox/Components/RemoteClient.h"
#include "tests/integration/remotefolders/RemoteHost.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace
{

using namespace RemoteTest;
using QM::Explorer::STransferItem;
namespace fs = std::filesystem;

class SftpKeys : public CRemoteFixture
{
protected:
    SConnection KeyLogin(const CSftpServer& server, const std::wstring& sKey, const std::string& sPassphrase)
    {
        SConnection c = Sftp(server);
        c.sKeyFile = sKey;
        c.sPassword = Win::FromUtf8(sPassphrase);
        return c;
    }
    // Lists the server's root through the component as the Download dialog does: the names
    // listed, and the messages shown.
    std::size_t ListRoot(const CSftpServer& server, const SConnection& c)
    {
        STransferItem tree;
        if (QM::Explorer::IExplorerSession* pSession = Session(c))
            pSession->List(W(server.Root()), tree, false);
        return tree.aChildren.size();
    }
    fs::path KnownHosts() const { return fs::path(m_home.Path()) / ".ssh" / "known_hosts"; }
    static Win::SProcessResult Run(std::vector<std::wstring> aArgs)
    {
        Win::SProcessOptions options;
        options.aArgs = std::move(aArgs);
        options.bPipeStdout = true;
        options.bPipeStderr = true;
        return Win::RunProcess(options);
    }
};

// Each key logs in; the RSA key against servers that take only rsa-sha2-256 or only
// rsa-sha2-512 (as OpenSSH's do since SHA-1 signatures were dropped).
TEST_F(SftpKeys, EveryKeyTypeLogsInWithAndWithoutAPassphrase)
{
    const struct
    {
        const char* pszType;
        const char* pszAccepted; // the server's PubkeyAcceptedAlgorithms, empty: its default
        std::string sPassphrase;
    } aCases[] = {
        {"rsa", "rsa-sha2-256", ""},
        {"rsa", "rsa-sha2-512", "rsa p\xc3\xa4ss phrase"},
        {"rsa", "", "x"},
        {"ed25519", "", ""},
        {"ed25519", "", "ed p\xc3\xa4ss"},
        {"ecdsa", "", ""},
        {"ecdsa", "", "ec pass"},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(std::string(c.pszType) + " " + c.pszAccepted + (c.sPassphrase.empty() ? "" : " with a passphrase"));
        CSftpServer server(*c.pszAccepted ? std::string("PubkeyAcceptedAlgorithms ") + c.pszAccepted + "\n" : "");
        WriteBytes(server.Root() / "a.php", "a");
        const std::wstring sKey = server.MakeClientKey("user_key", c.pszType, c.sPassphrase);
        const std::size_t nBefore = m_responder.GetRequests().size();
        m_responder.Push(Win::IDYES); // the host key, new for each server
        EXPECT_EQ(ListRoot(server, KeyLogin(server, sKey, c.sPassphrase)), 1u);
        EXPECT_EQ(m_responder.GetRequests().size(), nBefore + 1) << "asked about the host key only";
        // Uploads go over the same login on the transfer's thread.
        QM::Testing::CTempFolder local("qm_sftpkeys_local");
        WriteBytes(fs::path(local.Path()) / "b.php", "b");
        Session(KeyLogin(server, sKey, c.sPassphrase))
            ->Upload({{W(fs::path(local.Path()) / "b.php"), W(server.Root() / "up" / "b.php"), 0}});
        const STransferReport report = Wait();
        EXPECT_EQ(report.Failed(), 0u) << Win::ToUtf8(QM::Wanderbox::ReportSummary(report));
        EXPECT_EQ(ReadBytes(server.Root() / "up" / "b.php"), "b");
        fs::remove(KnownHosts());
    }
}

// What is refused says why: a wrong or missing passphrase, a key the server does not take, a
// key file that is not there. No secret reaches the message.
TEST_F(SftpKeys, ARefusedLoginNamesItsCause)
{
    CSftpServer server;
    const std::wstring sLocked = server.MakeClientKey("locked", "ed25519", "the right phrase");
    const std::wstring sStranger = server.MakeClientKey("stranger", "rsa", "", false);
    const struct
    {
        std::wstring sKey;
        std::string sPassphrase;
        const wchar_t* pszCause;
    } aCases[] = {
        {sLocked, "a wrong phrase", L"the passphrase is wrong"},
        {sLocked, "", L"it needs a passphrase"},
        {sStranger, "", L"does not take the ssh-rsa key"},
        {sLocked + L".missing", "", L"is not there"},
    };
    bool bFirst = true;
    for (const auto& c : aCases)
    {
        if (bFirst)
            m_responder.Push(Win::IDYES);
        bFirst = false;
        m_responder.Push(Win::IDOK); // "Cannot list ..."
        EXPECT_EQ(ListRoot(server, KeyLogin(server, c.sKey, c.sPassphrase)), 0u);
        const std::wstring sMessage = m_responder.GetRequests().back().sText;
        EXPECT_NE(sMessage.find(c.pszCause), std::wstring::npos) << Win::ToUtf8(sMessage);
        if (!c.sPassphrase.empty())
        {
            EXPECT_EQ(sMessage.find(Win::FromUtf8(c.sPassphrase)), std::wstring::npos);
        }
    }
}

// Two servers on one host, each on a port of its own with a key of its own: each is asked
// about once and then known, neither taken for the other. The lines written are OpenSSH's own:
// its client logs in with them and asks nothing, and hashed by ssh-keygen they are still read.
TEST_F(SftpKeys, KnownHostsAreWrittenAndReadInOpenSshsForm)
{
    CSftpServer first;
    CSftpServer second;
    second.Restart("host_b");
    const std::wstring sKey = first.MakeClientKey("user_key", "ed25519", "");
    second.MakeClientKey("user_key", "ed25519", ""); // a key of its own folder, for the server's list
    const std::wstring sSecondKey = W(second.Dir() / "user_key");
    m_responder.Push(Win::IDYES);
    EXPECT_EQ(ListRoot(first, KeyLogin(first, sKey, "")), 0u);
    m_responder.Push(Win::IDYES);
    EXPECT_EQ(ListRoot(second, KeyLogin(second, sSecondKey, "")), 0u);
    ASSERT_EQ(m_responder.GetRequests().size(), 2u) << "no key was taken for a changed one";
    const std::string sText = ReadBytes(KnownHosts());
    for (const CSftpServer* pServer : {&first, &second})
        EXPECT_NE(sText.find("[127.0.0.1]:" + std::to_string(pServer->Port()) + " ssh-ed25519 "), std::string::npos)
            << sText;

    // OpenSSH's client trusts what was written, with strict checking and no questions.
    const Win::SProcessResult ssh =
        Run({L"ssh", L"-o", L"BatchMode=yes", L"-o", L"StrictHostKeyChecking=yes", L"-o",
             L"UserKnownHostsFile=" + W(KnownHosts()), L"-o", L"GlobalKnownHostsFile=/dev/null", L"-F", L"/dev/null",
             L"-i", sKey, L"-p", std::to_wstring(first.Port()), Win::FromUtf8(UserName()) + L"@127.0.0.1", L"true"});
    EXPECT_EQ(ssh.nExitCode, 0) << ssh.sErr;

    // Hashed as HashKnownHosts writes them: both still known, nothing asked.
    const Win::SProcessResult hashed = Run({L"ssh-keygen", L"-H", L"-f", W(KnownHosts())});
    ASSERT_EQ(hashed.nExitCode, 0) << hashed.sErr;
    ASSERT_EQ(ReadBytes(KnownHosts()).find("127.0.0.1"), std::string::npos);
    WriteBytes(first.Root() / "a.php", "a");
    EXPECT_EQ(ListRoot(first, KeyLogin(first, sKey, "")), 1u);
    EXPECT_EQ(ListRoot(second, KeyLogin(second, sSecondKey, "")), 0u);
    EXPECT_EQ(m_responder.GetRequests().size(), 2u);

    // A changed key is refused without a question, also where the entry is hashed.
    first.Restart("host_b");
    m_responder.Push(Win::IDOK);
    EXPECT_EQ(ListRoot(first, KeyLogin(first, sKey, "")), 0u);
    ASSERT_EQ(m_responder.GetRequests().size(), 3u);
    EXPECT_NE(m_responder.GetRequests().back().sText.find(L"is not the one known_hosts holds"), std::wstring::npos)
        << Win::ToUtf8(m_responder.GetRequests().back().sText);
}

// The user reads the question for longer than the connect time-out and than the server waits
// for a login: the answer still connects, and the accepted key is the one kept.
TEST_F(SftpKeys, TheQuestionsWaitDoesNotTimeTheConnectionOut)
{
    CSftpServer server("LoginGraceTime 2\n");
    WriteBytes(server.Root() / "a.php", "a");
    int nAsked = 0;
    QM::Wanderbox::CRemoteClient client(Sftp(server), W(KnownHosts()),
                                        [&](const std::wstring&, const std::wstring&)
                                        {
                                            ++nAsked;
                                            std::this_thread::sleep_for(std::chrono::milliseconds(4000));
                                            return true;
                                        },
                                        QM::Wanderbox::SClientTimes{1500, 30});
    std::vector<QM::Wanderbox::SListedEntry> aEntries;
    std::vector<std::pair<std::wstring, std::wstring>> aRefused;
    const QM::Wanderbox::SResult result = client.List(W(server.Root()), aEntries, aRefused);
    EXPECT_TRUE(result.bOk) << Win::ToUtf8(result.sReason);
    EXPECT_EQ(aEntries.size(), 1u);
    EXPECT_EQ(nAsked, 1);
    EXPECT_NE(ReadBytes(KnownHosts()).find("[127.0.0.1]:" + std::to_string(server.Port())), std::string::npos);
}

} // namespace
