// The tests' MariaDB server: every server of a test run starts from a copy of one installation,
// so two servers must still hold nothing of each other's and each the accounts an installation
// of its own gives; the TLS servers of a run share one key, yet each gives a certificate of its own.
#include "Lib/testing/MariaDbServer.h"
#include "Lib/testing/RunTool.h"
#include "Win/CodePage.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace MariaDbInstallTest
{

TEST(MariaDbServerInstall, ServersStartedOneAfterTheOtherEachHoldAFreshInstallationOfTheirOwn)
{
    QM::Testing::CMariaDbServer first(false);
    ASSERT_TRUE(first.IsRunning());
    first.Sql("CREATE DATABASE qm_only_first; CREATE TABLE qm_only_first.t (n INT); INSERT INTO qm_only_first.t VALUES (7);");
    // The second copies the installation the first one left in place (or made itself).
    QM::Testing::CMariaDbServer second(false);
    ASSERT_TRUE(second.IsRunning());
    EXPECT_NE(first.Folder(), second.Folder());
    EXPECT_NE(first.Port(), second.Port());

    EXPECT_EQ(first.Sql("SELECT n FROM qm_only_first.t;"), "7\n");
    EXPECT_EQ(second.Sql("SHOW DATABASES LIKE 'qm_only%';"), "");
    for (const QM::Testing::CMariaDbServer* pServer : {&first, &second})
    {
        // As the installer leaves it (no test database), with the accounts each start adds.
        EXPECT_EQ(pServer->Sql("SHOW DATABASES LIKE 'test';"), "");
        EXPECT_EQ(pServer->Sql("SELECT User FROM mysql.user WHERE User LIKE 'qm\\_%' ORDER BY User;"),
                  "qm_admin\nqm_reader\nqm_tls\n");
    }
    // What one server writes stays in its own folder.
    second.Sql("CREATE DATABASE qm_only_second;");
    EXPECT_EQ(first.Sql("SHOW DATABASES LIKE 'qm_only%';"), "qm_only_first\n");
    EXPECT_TRUE(std::filesystem::is_directory(second.Folder() + "/data/qm_only_second"));
    EXPECT_FALSE(std::filesystem::exists(first.Folder() + "/data/qm_only_second"));
}

// The second server finds the run's key in place and signs with it: each certificate names its
// server's address and is the authority a client that checks the server's name trusts.
TEST(MariaDbServerInstall, TlsServersOfOneRunEachGiveACertificateAClientCheckingTheirNameAccepts)
{
    QM::Testing::CMariaDbServer first;
    QM::Testing::CMariaDbServer second;
    std::string aCertificates[2];
    int i = 0;
    for (const QM::Testing::CMariaDbServer* pServer : {&first, &second})
    {
        ASSERT_TRUE(pServer->IsRunning());
        ASSERT_TRUE(pServer->HasTls());
        const std::string sOut = QM::Testing::RunTool(
            {L"mariadb", L"--no-defaults", L"--host=" + Win::FromUtf8(pServer->Address()),
             L"--port=" + std::to_wstring(pServer->Port()), L"--user=qm_tls",
             L"--password=" + Win::FromUtf8(pServer->TlsPassword()), L"--ssl-ca=" + Win::FromUtf8(pServer->CaFile()),
             L"--ssl-verify-server-cert", L"--batch", L"--skip-column-names", L"-e",
             L"SHOW SESSION STATUS LIKE 'Ssl_version'"},
            Win::FromUtf8(pServer->Folder()));
        EXPECT_NE(sOut.find("TLSv1."), std::string::npos) << sOut;
        std::ifstream in(pServer->CaFile());
        std::stringstream text;
        text << in.rdbuf();
        aCertificates[i++] = text.str();
    }
    EXPECT_NE(aCertificates[0].find("BEGIN CERTIFICATE"), std::string::npos);
    EXPECT_NE(aCertificates[0], aCertificates[1]);
}

} // namespace MariaDbInstallTest
