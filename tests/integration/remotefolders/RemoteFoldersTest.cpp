// The remote-folder component as the program loads it (Wanderbox.so in the running host),
// against real servers on loopback: pyftpdlib for FTP, OpenSSH's sshd for SFTP.

#include "Interface/Explorer/IExplorer.h"
#include "Quillmere/PrefControls/PageControls.h"
#include "Wanderbox/Components/WanderboxComponent.h"
#include "Interface/SDK/IASManager.h"
#include "Interface/SDK/IPreferenceTab.h"
#include "Interface/SDK/IQMRegistryManager.h"
#include "Wanderbox/Components/ExplorerPage.h"
#include "Win/Gui/App.h"
#include "Win/Gui/Dialog.h"
#include "Win/Gui/Responder.h"
#include "tests/integration/remotefolders/RemoteHost.h"
#include "tests/integration/remotefolders/RemoteServers.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <random>

namespace
{

using namespace RemoteTest;
using QM::Explorer::STransferEntry;
using QM::Explorer::STransferItem;
using QM::Wanderbox::CWanderboxComponent;
using QM::Wanderbox::EProtocol;
using QM::Wanderbox::SConnection;
using QM::Wanderbox::STransferReport;
namespace fs = std::filesystem;

// A tree of names with blanks and letters beyond ASCII, and bytes of every value.
const std::vector<std::pair<std::string, std::string>>& TreeFiles()
{
    static const std::vector<std::pair<std::string, std::string>> s_files = []
    {
        std::string all;
        for (int i = 0; i < 256; ++i)
            all += char(i);
        return std::vector<std::pair<std::string, std::string>>{
            {"index.php", "<?php echo 1;\r\n"},
            {"sub dir/caf\xc3\xa9 \xe2\x82\xac.php", all + all},
            {"sub dir/deeper/empty.txt", ""},
            {"\xd0\xbf\xd0\xb0\xd0\xbf\xd0\xba\xd0\xb0/a b.css", "body{}\n"},
        };
    }();
    return s_files;
}

class RemoteFolders : public CRemoteFixture
{
protected:
    // The tree goes up below sRoot (remote) from a local folder and comes back into another.
    void RoundTrip(QM::Explorer::IExplorerSession& session, const std::wstring& sRoot, const fs::path& serverSide)
    {
        QM::Testing::CTempFolder local("qm_remote_local");
        const fs::path project = fs::path(local.Path()) / "project";
        for (const auto& [sName, bytes] : TreeFiles())
            WriteBytes(project / sName, bytes);
        std::vector<STransferEntry> aUp{{sRoot, sRoot, 1}};
        for (const auto& [sName, bytes] : TreeFiles())
            aUp.push_back({W(project / sName), sRoot + Win::FromUtf8(sName), 0});
        session.Upload(aUp);
        STransferReport up = Wait();
        EXPECT_EQ(up.Failed(), 0u) << Win::ToUtf8(QM::Wanderbox::ReportSummary(up));
        for (const auto& [sName, bytes] : TreeFiles())
            EXPECT_EQ(ReadBytes(serverSide / sName), bytes) << sName;

        // The listing of a nested folder.
        STransferItem tree;
        session.List(sRoot + L"sub dir", tree, false);
        ASSERT_EQ(tree.aChildren.size(), 2u);
        std::sort(tree.aChildren.begin(), tree.aChildren.end(),
                  [](const STransferItem& a, const STransferItem& b) { return a.sName < b.sName; });
        EXPECT_EQ(tree.aChildren[0].sName, L"caf\u00e9 \u20ac.php");
        EXPECT_EQ(tree.aChildren[0].nFolder, 0);
        EXPECT_EQ(tree.aChildren[0].sRemote, sRoot + L"sub dir/caf\u00e9 \u20ac.php");
        EXPECT_EQ(tree.aChildren[1].sName, L"deeper");
        EXPECT_EQ(tree.aChildren[1].nFolder, 1);
        STransferItem whole;
        session.List(sRoot, whole, true);
        std::size_t nFiles = 0;
        std::function<void(const STransferItem&)> count = [&](const STransferItem& item)
        {
            for (const STransferItem& child : item.aChildren)
            {
                nFiles += child.nFolder ? 0 : 1;
                count(child);
            }
        };
        count(whole);
        EXPECT_EQ(nFiles, TreeFiles().size());

        const fs::path back = fs::path(local.Path()) / "back";
        std::vector<STransferEntry> aDown{{W(back), L"", 1}};
        for (const auto& [sName, bytes] : TreeFiles())
            aDown.push_back({W(back / sName), sRoot + Win::FromUtf8(sName), 0});
        session.Download(aDown);
        STransferReport down = Wait();
        EXPECT_EQ(down.Failed(), 0u) << Win::ToUtf8(QM::Wanderbox::ReportSummary(down));
        for (const auto& [sName, bytes] : TreeFiles())
            EXPECT_EQ(ReadBytes(back / sName), bytes) << sName;
        // Nothing is left beside the files: no temporary names on either side.
        for (const auto& entry : fs::recursive_directory_iterator(serverSide))
            EXPECT_EQ(entry.path().filename().string().find(".qmpart"), std::string::npos) << entry.path();
        for (const auto& entry : fs::recursive_directory_iterator(back))
            EXPECT_EQ(entry.path().filename().string().find(".qm"), std::string::npos) << entry.path();

        // Files that are there are replaced, both ways.
        WriteBytes(project / "index.php", "<?php echo 2;\n");
        session.Upload({{W(project / "index.php"), sRoot + L"index.php", 0}});
        EXPECT_EQ(Wait().Failed(), 0u);
        EXPECT_EQ(ReadBytes(serverSide / "index.php"), "<?php echo 2;\n");
        session.Download({{W(back), L"", 1}, {W(back / "index.php"), sRoot + L"index.php", 0}});
        EXPECT_EQ(Wait().Failed(), 0u);
        EXPECT_EQ(ReadBytes(back / "index.php"), "<?php echo 2;\n");
        for (const auto& entry : fs::recursive_directory_iterator(serverSide))
            EXPECT_EQ(entry.path().filename().string().find(".qmpart"), std::string::npos) << entry.path();
    }
};

TEST_F(RemoteFolders, ConnectionsAreNamedStoredAndTheirPasswordsKeptSecret)
{
    SConnection a;
    a.sName = L"live";
    a.sHost = L"ftp.example.org";
    a.sUser = L"me";
    a.sPassword = L"top secret";
    a.sBaseFolder = L"/www";
    SConnection b = a;
    b.sName = L"staging";
    b.eProtocol = EProtocol::Sftp;
    b.sPassword = L"other secret";
    int nChanged = 0;
    boost::signals2::scoped_connection changed = m_pExplorer->sigExplorerChanged.connect([&] { ++nChanged; });
    EXPECT_EQ(Component().SetConnections({a, b}), L"");
    EXPECT_EQ(nChanged, 1);
    EXPECT_EQ(Component().SetConnections({a, b}), L"");
    EXPECT_EQ(nChanged, 1) << "no change, no signal";
    std::vector<std::wstring> aNames;
    m_pExplorer->GetConnectionNames(aNames);
    EXPECT_EQ(aNames, (std::vector<std::wstring>{L"live", L"staging"}));
    std::wstring sBase;
    m_pExplorer->GetConnection(L"staging")->GetBaseFolder(sBase);
    EXPECT_EQ(sBase, L"/www");
    EXPECT_EQ(m_pExplorer->GetConnection(L"nothing"), nullptr);

    // What the store holds: the settings, and the passwords only in the secret store.
    QM::SDK::IQMRegistryManager* pStore = Host().Get().GetRegistryManager();
    EXPECT_EQ(QM::Wanderbox::CConnectionStore(pStore).Load(), (std::vector<SConnection>{a, b}));
    EXPECT_EQ(pStore->ReadString(L"Explorer\\Connections\\1", L"Password"), L"");
    EXPECT_EQ(pStore->ReadScrambledString(L"Explorer\\Connections\\1", L"Password"), L"top secret");

    // Names no connection may have are refused, and the list stays.
    b.sName = L"<Create new>";
    EXPECT_NE(Component().SetConnections({a, b}), L"");
    b.sName = L"live";
    EXPECT_NE(Component().SetConnections({a, b}), L"");
    EXPECT_EQ(Component().GetConnections().size(), 2u);

    // A removed connection goes with its password.
    b.sName = L"staging";
    EXPECT_EQ(Component().SetConnections({b}), L"");
    EXPECT_EQ(nChanged, 2);
    EXPECT_EQ(pStore->ReadScrambledString(L"Explorer\\Connections\\1", L"Password"), L"other secret");
    EXPECT_EQ(pStore->ReadScrambledString(L"Explorer\\Connections\\2", L"Password"), L"");

    // A connection without a host gives no session.
    SConnection none;
    none.sName = L"no host";
    EXPECT_EQ(Session(none), nullptr);
}

TEST_F(RemoteFolders, FtpTreeGoesUpAndComesBackByteForByte)
{
    CFtpServer server;
    QM::Explorer::IExplorerSession* pSession = Session(Ftp(server));
    ASSERT_NE(pSession, nullptr);
    // "/www/site/" is not there yet: the head entry makes it.
    RoundTrip(*pSession, L"/www/site/", server.Root() / "www" / "site");
}

TEST_F(RemoteFolders, SftpTreeGoesUpAndComesBackByteForByte)
{
    CSftpServer server;
    QM::Explorer::IExplorerSession* pSession = Session(Sftp(server));
    ASSERT_NE(pSession, nullptr);
    m_responder.Push(Win::IDYES); // the host key, asked once and kept
    RoundTrip(*pSession, W(server.Root()) + L"/site/", server.Root() / "site");
    ASSERT_EQ(m_responder.GetRequests().size(), 1u);
    EXPECT_NE(m_responder.GetRequests()[0].sText.find(L"SHA256:"), std::wstring::npos);
}

TEST_F(RemoteFolders, WrongPasswordsAreRefusedWithAClearErrorAndNeverShown)
{
    CFtpServer ftp;
    CSftpServer sftp;
    for (const SConnection& c : {Ftp(ftp, "wrong secret"), Sftp(sftp, L"wrong secret")})
    {
        if (c.eProtocol == EProtocol::Sftp)
            m_responder.Push(Win::IDYES); // the host key
        QM::Testing::CTempFolder local("qm_remote_local");
        WriteBytes(fs::path(local.Path()) / "a.php", "x");
        QM::Explorer::IExplorerSession* pSession = Session(c);
        ASSERT_NE(pSession, nullptr);
        m_responder.Push(Win::IDOK); // the sum of the failures
        pSession->Upload({{Win::FromUtf8(local.Path()) + L"/a.php", c.sBaseFolder + L"/a.php", 0},
                          {Win::FromUtf8(local.Path()) + L"/a.php", c.sBaseFolder + L"/b.php", 0}});
        const STransferReport report = Wait();
        ASSERT_EQ(report.aEntries.size(), 2u);
        EXPECT_EQ(report.Failed(), 2u) << "nothing counted as done";
        EXPECT_NE(report.aEntries[0].sReason.find(L"refused the login"), std::wstring::npos)
            << Win::ToUtf8(report.aEntries[0].sReason);
        EXPECT_NE(report.aEntries[1].sReason.find(L"not tried"), std::wstring::npos);
        const std::wstring sMessage = m_responder.GetRequests().back().sText;
        EXPECT_NE(sMessage.find(L"0 of 2 entries done, 2 failed"), std::wstring::npos) << Win::ToUtf8(sMessage);
        EXPECT_EQ(sMessage.find(L"wrong secret"), std::wstring::npos);
        EXPECT_NE(sMessage.find(c.Address()), std::wstring::npos);
    }
    // Nor does the log hold it.
    for (const auto& entry : fs::recursive_directory_iterator(Win::ToUtf8(Host().DataFolder())))
    {
        if (entry.is_regular_file() && entry.path().extension() == ".log")
        {
            EXPECT_EQ(ReadBytes(entry.path()).find("wrong secret"), std::string::npos) << entry.path();
        }
    }
}

TEST_F(RemoteFolders, SftpHostKeysUnknownAreAskedAndChangedAreRefused)
{
    CSftpServer server;
    QM::Explorer::IExplorerSession* pSession = Session(Sftp(server));
    ASSERT_NE(pSession, nullptr);
    const std::wstring sRoot = W(server.Root());
    WriteBytes(server.Root() / "a.php", "a");

    // Declined: no listing, and the key is not kept.
    m_responder.Push(Win::IDNO);
    m_responder.Push(Win::IDOK); // "Cannot list ..."
    STransferItem tree;
    pSession->List(sRoot, tree, false);
    EXPECT_TRUE(tree.aChildren.empty());
    ASSERT_EQ(m_responder.GetRequests().size(), 2u);
    EXPECT_NE(m_responder.GetRequests()[0].sText.find(L"127.0.0.1:" + std::to_wstring(server.Port())), std::wstring::npos);
    EXPECT_NE(m_responder.GetRequests()[1].sText.find(L"not accepted"), std::wstring::npos)
        << Win::ToUtf8(m_responder.GetRequests()[1].sText);

    // Accepted: listed, kept in known_hosts, not asked again.
    m_responder.Push(Win::IDYES);
    pSession->List(sRoot, tree, false);
    ASSERT_EQ(tree.aChildren.size(), 1u);
    EXPECT_TRUE(fs::exists(fs::path(m_home.Path()) / ".ssh" / "known_hosts"));
    // A fresh connection (the settings changed) finds the key known.
    SConnection c = Sftp(server);
    c.sBaseFolder = L"/";
    pSession = Session(c);
    pSession->List(sRoot, tree, false);
    EXPECT_EQ(tree.aChildren.size(), 1u);
    EXPECT_EQ(m_responder.GetRequests().size(), 3u);

    // The server shows another key: refused without a question, for listing and transfers.
    server.Restart("host_b");
    c.sBaseFolder = L"/www";
    pSession = Session(c);
    m_responder.Push(Win::IDOK);
    pSession->List(sRoot, tree, false);
    EXPECT_TRUE(tree.aChildren.empty());
    ASSERT_EQ(m_responder.GetRequests().size(), 4u);
    EXPECT_NE(m_responder.GetRequests()[3].sText.find(L"is not the one known_hosts holds"), std::wstring::npos)
        << Win::ToUtf8(m_responder.GetRequests()[3].sText);
    QM::Testing::CTempFolder local("qm_remote_local");
    WriteBytes(fs::path(local.Path()) / "a.php", "new");
    m_responder.Push(Win::IDOK);
    pSession->Upload({{Win::FromUtf8(local.Path()) + L"/a.php", sRoot + L"/a.php", 0}});
    const STransferReport report = Wait();
    EXPECT_EQ(report.Failed(), 1u);
    EXPECT_EQ(ReadBytes(server.Root() / "a.php"), "a");
}

// A listing whose host-key question runs its own loop while the user changes the connections
// meanwhile (the list is made anew, the open connection dropped): the listing finishes with
// what it started from and reports about that connection, with nothing of the old list or the
// dropped client left in use.
TEST_F(RemoteFolders, ConnectionsChangedDuringTheHostKeyQuestionLeaveTheListingWhole)
{
    CSftpServer server;
    SConnection c = Sftp(server);
    c.sName = L"keys";
    QM::Explorer::IExplorerSession* pSession = Session(c);
    ASSERT_NE(pSession, nullptr);
    WriteBytes(server.Root() / "a.php", "a");
    SConnection other = c;
    other.sName = L"other";
    other.sHost = L"other.example.org";
    m_responder.PushHandler(
        [&](const Win::SDialogRequest&) -> std::optional<Win::SDialogAnswer>
        {
            // The list goes and comes back larger, so the old one's memory is freed.
            EXPECT_EQ(Component().SetConnections({other}), L"");
            std::vector<SConnection> aMany(40, other);
            for (std::size_t i = 0; i < aMany.size(); ++i)
                aMany[i].sName = L"other " + std::to_wstring(i);
            aMany[0] = c;
            EXPECT_EQ(Component().SetConnections(aMany), L"");
            return Win::SDialogAnswer{Win::IDNO, {}};
        });
    m_responder.Push(Win::IDOK); // "Cannot list ..."
    STransferItem tree;
    pSession->List(W(server.Root()), tree, false);
    EXPECT_TRUE(tree.aChildren.empty());
    ASSERT_EQ(m_responder.GetRequests().size(), 2u);
    EXPECT_NE(m_responder.GetRequests()[1].sText.find(L"127.0.0.1:" + std::to_wstring(server.Port())),
              std::wstring::npos)
        << Win::ToUtf8(m_responder.GetRequests()[1].sText);

    // The next listing connects afresh and, accepted, lists.
    m_responder.Push(Win::IDYES);
    pSession->List(W(server.Root()), tree, false);
    EXPECT_EQ(tree.aChildren.size(), 1u);
}

TEST_F(RemoteFolders, AServerEndedDuringAnUploadLeavesTheTargetAsItWas)
{
    auto pServer = std::make_unique<CFtpServer>(std::vector<std::wstring>{L"--slow"});
    WriteBytes(pServer->Root() / "www" / "big.bin", "the old content");
    QM::Explorer::IExplorerSession* pSession = Session(Ftp(*pServer));
    ASSERT_NE(pSession, nullptr);
    QM::Testing::CTempFolder local("qm_remote_local");
    WriteBytes(fs::path(local.Path()) / "big.bin", std::string(4 << 20, 'n'));
    m_responder.Push(Win::IDOK);
    pSession->Upload({{Win::FromUtf8(local.Path()) + L"/big.bin", L"/www/big.bin", 0}});
    // Ended once the bytes are on their way under the temporary name.
    QElapsedTimer timer;
    timer.start();
    bool bSending = false;
    while (!bSending && timer.elapsed() < 30000)
    {
        Pump(20);
        for (const auto& entry : fs::directory_iterator(pServer->Root() / "www"))
            bSending |= entry.path().filename().string().find(".qmpart") != std::string::npos && fs::file_size(entry) > 0;
    }
    ASSERT_TRUE(bSending);
    const fs::path root = pServer->Root();
    pServer->Kill();
    const STransferReport report = Wait();
    ASSERT_EQ(report.aEntries.size(), 1u);
    EXPECT_FALSE(report.aEntries[0].bOk);
    EXPECT_FALSE(report.aEntries[0].sReason.empty());
    EXPECT_EQ(ReadBytes(root / "www" / "big.bin"), "the old content");
    EXPECT_NE(m_responder.GetRequests().back().sText.find(L"/www/big.bin"), std::wstring::npos);
}

// A server that stops answering in the middle of a file, in both directions: the stall time
// ends the transfer with a clear failure, the remote target keeps its old bytes, and nothing is
// written locally, not even a temporary file. The client is the one the transfer lists run on,
// with a stall time short enough for a test.
TEST_F(RemoteFolders, AStalledTransferEndsAtItsTimeOutAndWritesNothingHalf)
{
    CFtpServer server({L"--stall"});
    const std::string sBig(16 << 20, 's');
    WriteBytes(server.Root() / "www" / "old.bin", "the old content");
    WriteBytes(server.Root() / "www" / "big.bin", sBig);
    QM::Testing::CTempFolder local("qm_remote_local");
    const fs::path project = fs::path(local.Path()) / "project";
    WriteBytes(project / "old.bin", sBig);
    const struct
    {
        bool bUpload;
        std::vector<STransferEntry> aList;
    } aCases[] = {
        {true, {{L"/www/", L"/www/", 1}, {W(project / "old.bin"), L"/www/old.bin", 0}}},
        {false, {{W(project), L"", 1}, {W(project / "new.bin"), L"/www/big.bin", 0}}},
    };
    for (const auto& c : aCases)
    {
        QM::Wanderbox::CRemoteClient client(Ftp(server), CWanderboxComponent::KnownHostsFile(), nullptr,
                                            QM::Wanderbox::SClientTimes{5000, 2});
        QElapsedTimer timer;
        timer.start();
        const STransferReport report = c.bUpload ? QM::Wanderbox::RunUpload(client, c.aList, nullptr)
                                                 : QM::Wanderbox::RunDownload(client, c.aList, nullptr);
        EXPECT_LT(timer.elapsed(), 60000) << "the time-out ended it";
        ASSERT_EQ(report.aEntries.size(), 2u);
        EXPECT_TRUE(report.aEntries[0].bOk);
        EXPECT_FALSE(report.aEntries[1].bOk);
        EXPECT_NE(report.aEntries[1].sReason.find(L"no answer in time"), std::wstring::npos)
            << Win::ToUtf8(report.aEntries[1].sReason);
        EXPECT_EQ(report.Done(), 1u);
    }
    EXPECT_EQ(ReadBytes(server.Root() / "www" / "old.bin"), "the old content");
    std::vector<std::string> aLocal;
    for (const auto& entry : fs::directory_iterator(project))
        aLocal.push_back(entry.path().filename().string());
    EXPECT_EQ(aLocal, std::vector<std::string>{"old.bin"}) << "no part of big.bin, under any name";
}

TEST_F(RemoteFolders, ListedNamesThatLeaveTheProjectAreRefusedAndNothingIsWrittenOutside)
{
    CFtpServer server({L"--hostile"});
    WriteBytes(server.Root() / "www" / "good.php", "good");
    QM::Explorer::IExplorerSession* pSession = Session(Ftp(server));
    ASSERT_NE(pSession, nullptr);
    STransferItem tree;
    pSession->List(L"/www/", tree, true);
    std::vector<std::wstring> aNames;
    for (const STransferItem& child : tree.aChildren)
        aNames.push_back(child.sName);
    EXPECT_EQ(aNames, std::vector<std::wstring>{L"good.php"}) << "\"../escape.php\" and \"a/b\" are refused";

    // A list that names them anyway (or any path out of the project) fails those entries.
    QM::Testing::CTempFolder local("qm_remote_local");
    const fs::path project = fs::path(local.Path()) / "project";
    m_responder.Push(Win::IDOK);
    pSession->Download({{W(project), L"", 1},
                        {W(project) + L"/../escape.php", L"/www/../escape.php", 0},
                        {W(project) + L"/a/b", L"/www/a/b", 0},
                        {W(fs::path(local.Path()) / "outside.php"), L"/www/good.php", 0},
                        {W(project) + L"/good.php", L"/www/good.php", 0}});
    const STransferReport report = Wait();
    ASSERT_EQ(report.aEntries.size(), 5u);
    EXPECT_TRUE(report.aEntries[0].bOk);
    EXPECT_FALSE(report.aEntries[1].bOk);
    EXPECT_FALSE(report.aEntries[3].bOk);
    EXPECT_TRUE(report.aEntries[4].bOk);
    EXPECT_FALSE(fs::exists(fs::path(local.Path()) / "escape.php"));
    EXPECT_FALSE(fs::exists(fs::path(local.Path()) / "outside.php"));
    EXPECT_EQ(ReadBytes(project / "good.php"), "good");
}

TEST_F(RemoteFolders, FtpsChecksTheServersCertificateAgainstTheSystemsStore)
{
    // A certificate of its own, which no authority of the system's store signed.
    QM::Testing::CTempFolder keys("qm_remote_tls");
    const std::string sPem = keys.Path() + "/server.pem";
    Win::SProcessOptions make;
    make.aArgs = {L"openssl", L"req", L"-x509", L"-newkey", L"rsa:2048", L"-nodes", L"-days", L"2", L"-subj", L"/CN=127.0.0.1",
                  L"-keyout", Win::FromUtf8(sPem), L"-out", Win::FromUtf8(sPem)};
    make.bPipeStderr = true;
    ASSERT_EQ(Win::RunProcess(make).nExitCode, 0);
    CFtpServer server({L"--tls=" + Win::FromUtf8(sPem)});
    SConnection c = Ftp(server);
    c.eProtocol = EProtocol::Ftps;
    QM::Explorer::IExplorerSession* pSession = Session(c);
    ASSERT_NE(pSession, nullptr);
    m_responder.Push(Win::IDOK);
    STransferItem tree;
    pSession->List(L"/", tree, false);
    EXPECT_TRUE(tree.aChildren.empty());
    ASSERT_EQ(m_responder.GetRequests().size(), 1u);
    EXPECT_NE(m_responder.GetRequests()[0].sText.find(L"certificate"), std::wstring::npos)
        << Win::ToUtf8(m_responder.GetRequests()[0].sText);
    EXPECT_NE(m_responder.GetRequests()[0].sText.find(L"ftps://127.0.0.1:"), std::wstring::npos);
}

TEST_F(RemoteFolders, NamesWithLineBreaksAreNotSent)
{
    CFtpServer server;
    QM::Explorer::IExplorerSession* pSession = Session(Ftp(server));
    ASSERT_NE(pSession, nullptr);
    QM::Testing::CTempFolder local("qm_remote_local");
    WriteBytes(fs::path(local.Path()) / "a.php", "a");
    WriteBytes(server.Root() / "www" / "keep.php", "keep");
    m_responder.Push(Win::IDOK);
    pSession->Upload({{Win::FromUtf8(local.Path()) + L"/a.php", L"/www/a.php\r\nDELE /www/keep.php", 0},
                      {Win::FromUtf8(local.Path()) + L"/a.php", L"/www/a.php", 0}});
    const STransferReport report = Wait();
    ASSERT_EQ(report.aEntries.size(), 2u);
    EXPECT_FALSE(report.aEntries[0].bOk);
    EXPECT_NE(report.aEntries[0].sReason.find(L"line break"), std::wstring::npos);
    EXPECT_TRUE(report.aEntries[1].bOk) << "the next entry goes on";
    EXPECT_EQ(ReadBytes(server.Root() / "www" / "keep.php"), "keep");
}

} // namespace

namespace
{

using ExplorerPage = CExplorerPageFixture;

TEST_F(ExplorerPage, AddedConnectionsAreStoredOnApplyAndDroppedOnCancel)
{
    using Page_ = QM::Wanderbox::CExplorerPage;
    ASSERT_NE(Page().List(), nullptr);
    EXPECT_EQ(Page().List()->GetCount(), 0);
    EXPECT_FALSE(Page().Field(Page_::kName)->IsWindowEnabled()) << "nothing to edit without a connection";

    Page().OnAdd();
    EXPECT_EQ(Page().List()->GetCount(), 1);
    EXPECT_EQ(Page().Field(Page_::kName)->GetWindowText(), L"New connection");
    Type(Page_::kName, L"live");
    Type(Page_::kHost, L"ftp.example.org");
    Type(Page_::kPort, L"2121");
    Type(Page_::kUser, L"me");
    Type(Page_::kPassword, L"s3cret");
    Type(Page_::kBaseFolder, L"/www");
    Page().Protocol()->SetCurSel(2);
    Page().FtpMode()->SetCurSel(1);
    Page().OnAdd();
    EXPECT_EQ(Page().List()->GetText(0), L"live") << "the list shows the name typed";
    EXPECT_EQ(Page().Field(Page_::kName)->GetWindowText(), L"New connection");
    EXPECT_TRUE(Component().GetConnections().empty()) << "nothing is stored before Apply";

    int nChanged = 0;
    boost::signals2::scoped_connection changed = m_pExplorer->sigExplorerChanged.connect([&] { ++nChanged; });
    m_pTab->ApplyCustomControls();
    EXPECT_EQ(nChanged, 1);
    ASSERT_EQ(Component().GetConnections().size(), 2u);
    const SConnection& live = Component().GetConnections()[0];
    EXPECT_EQ(live.sName, L"live");
    EXPECT_EQ(live.eProtocol, EProtocol::Sftp);
    EXPECT_EQ(live.nPort, 2121);
    EXPECT_EQ(live.sPassword, L"s3cret");
    EXPECT_TRUE(live.bActiveMode);
    EXPECT_EQ(Host().Get().GetRegistryManager()->ReadScrambledString(L"Explorer\\Connections\\1", L"Password"), L"s3cret");

    // Shown again: the stored list. A removal that is cancelled leaves it.
    m_pTab->DestroyControls();
    Show();
    ASSERT_EQ(Page().List()->GetCount(), 2);
    Page().OnSelect(0);
    EXPECT_EQ(Page().Field(Page_::kHost)->GetWindowText(), L"ftp.example.org");
    Page().OnRemove();
    EXPECT_EQ(Page().List()->GetCount(), 1);
    m_pTab->CancelCustomControls();
    EXPECT_EQ(Component().GetConnections().size(), 2u);
    EXPECT_EQ(nChanged, 1);

    // Removed and applied: gone with its password.
    m_pTab->DestroyControls();
    Show();
    Page().OnSelect(0);
    Page().OnRemove();
    m_pTab->ApplyCustomControls();
    ASSERT_EQ(Component().GetConnections().size(), 1u);
    EXPECT_EQ(Component().GetConnections()[0].sName, L"New connection");
    EXPECT_EQ(Host().Get().GetRegistryManager()->ReadScrambledString(L"Explorer\\Connections\\2", L"Password"), L"");
}

TEST_F(ExplorerPage, ANameNoConnectionMayHaveIsRefusedOnApply)
{
    using Page_ = QM::Wanderbox::CExplorerPage;
    const struct
    {
        const wchar_t* pszName;
        const wchar_t* pszMessage;
    } aCases[] = {
        {L"<Create new>", L"cannot be the name of a connection"},
        {L"  ", L"needs a name"},
        {L"twice", L"already"},
    };
    for (const auto& c : aCases)
    {
        Page().OnAdd();
        Type(Page_::kName, L"twice");
        Page().OnAdd();
        Type(Page_::kName, c.pszName);
        m_responder.Push(Win::IDOK);
        m_pTab->ApplyCustomControls();
        ASSERT_FALSE(m_responder.GetRequests().empty());
        EXPECT_NE(m_responder.GetRequests().back().sText.find(c.pszMessage), std::wstring::npos)
            << Win::ToUtf8(m_responder.GetRequests().back().sText);
        EXPECT_TRUE(Component().GetConnections().empty());
        m_pTab->CancelCustomControls();
        m_pTab->DestroyControls();
        Show();
    }
}

} // namespace

namespace
{

// Add, Remove, Select and typing a name in a seeded random order, against a list of names and
// a selected index; what Apply stores is what the model holds.
TEST_F(ExplorerPage, RandomEditsKeepTheListTheFieldsAndTheStoreInStep)
{
    using Page_ = QM::Wanderbox::CExplorerPage;
    std::mt19937 random(83);
    std::vector<std::wstring> aModel;
    int nSelected = -1;
    int nNames = 0;
    for (int nStep = 0; nStep < 300; ++nStep)
    {
        const int nOp = int(random() % 4);
        if (nOp == 0)
        {
            Page().OnAdd();
            aModel.push_back(Page().Field(Page_::kName)->GetWindowText());
            nSelected = int(aModel.size()) - 1;
        }
        else if (nOp == 1 && nSelected >= 0)
        {
            Page().OnRemove();
            aModel.erase(aModel.begin() + nSelected);
            nSelected = std::min(nSelected, int(aModel.size()) - 1);
        }
        else if (nOp == 2 && !aModel.empty())
        {
            nSelected = int(random() % aModel.size());
            Page().OnSelect(nSelected);
        }
        else if (nOp == 3 && nSelected >= 0)
        {
            aModel[nSelected] = L"site " + std::to_wstring(++nNames);
            Type(Page_::kName, aModel[nSelected]);
        }
        std::vector<std::wstring> aEdited;
        for (const SConnection& c : Page().Edited())
            aEdited.push_back(c.sName);
        ASSERT_EQ(aEdited, aModel) << "step " << nStep;
        ASSERT_EQ(Page().Selected(), nSelected) << "step " << nStep;
        ASSERT_EQ(Page().List()->GetCount(), int(aModel.size()));
        ASSERT_EQ(Page().List()->GetCurSel(), nSelected);
        if (nSelected >= 0)
        {
            ASSERT_EQ(Page().List()->GetText(nSelected), aModel[nSelected]);
        }
        ASSERT_EQ(Page().Field(Page_::kName)->GetWindowText(), nSelected >= 0 ? aModel[nSelected] : L"");
    }
    m_pTab->ApplyCustomControls();
    std::vector<std::wstring> aStored;
    for (const SConnection& c : QM::Wanderbox::CConnectionStore(Host().Get().GetRegistryManager()).Load())
        aStored.push_back(c.sName);
    EXPECT_EQ(aStored, aModel);
}

} // namespace
