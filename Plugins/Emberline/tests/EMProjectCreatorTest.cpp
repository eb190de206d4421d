// The Emberline site creator end to end, driven by an answers record as the wizard drives it: the
// loopback TLS fixture server standing in for the release's host and the signed download index
// (a stub release made at test time, not the framework), a real MariaDB of the test's own, and
// php's own web server over the made site, whose index.php reads both configuration files and
// connects with them. Every run goes through the creator's worker and progress window, offscreen.

#include "Plugins/Emberline/Components/Project/EMProjectCreator.h"
#include "Lib/pluginkit/tests/FrameworkCreatorTest.h"
#include "Lib/testing/PhpSiteServer.h"
#include "Plugins/Emberline/tests/StubRelease.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace EMProjectCreatorTests
{

namespace fs = std::filesystem;
using PluginKitTests::Failure;
using PluginKitTests::HashOf;
using PluginKitTests::Json;
using PluginKitTests::Put;
using PluginKitTests::Read;
using QM::PluginKit::SFrameworkSiteAnswers;
using VS = std::vector<std::string>;

using EmberlineTests::kDatabase;

QM::Testing::CMariaDbServer& Server()
{
    return PluginKitTests::SiteServer();
}

PluginKitTests::SFrameworkUnderTest Emberline()
{
    PluginKitTests::SFrameworkUnderTest framework;
    framework.sPackage = "emberline";
    framework.sVersion = "3.0.0";
    framework.sSettingKey = L"Emberline";
    framework.sDataFolder = "EmberlineData";
    framework.sKeptFolder = "Plugins/Emberline/kept";
    framework.sDownloadCaption = "Downloading Emberline";
    framework.sCannotDownload = L"Critical error: Cannot download Emberline";
    framework.fnMakeRelease = EmberlineTests::MakeReleaseZip;
    framework.fnMarkerOf = [](const std::string& sSite)
    { return Read(sSite + "/system/core/Emberline.php"); };
    framework.fnAddAnswers = [](SFrameworkSiteAnswers& a)
    { a.sProjectUrl = L"http://127.0.0.1/" + a.sDbName.substr(6) + L"/"; };
    return framework;
}

using CWindows = PluginKitTests::CProgressWindows;

class EMProjectCreator : public PluginKitTests::CFrameworkCreatorTest<Emberline::CEMProjectCreator>
{
protected:
    EMProjectCreator() : CFrameworkCreatorTest(Emberline()) {}

    // What PHP reads from the made site's configuration: the base URL, then the five values.
    std::string PhpReads(const std::string& sSite) const
    {
        return QM::Testing::RunTool(
            {L"php", L"-r",
             L"include 'application/config/config.php'; include 'application/config/database.php';"
             L"$d = $db['default']; echo json_encode([$config['base_url'], $d['hostname'], $d['username'],"
             L" $d['password'], $d['database'], $d['dbprefix']], JSON_UNESCAPED_SLASHES);"},
            Win::FromUtf8(sSite));
    }
};

// A site made end to end with values that would break out of PHP or SQL literals: the release
// unpacked from the index (the shipped table has no hash for the fixed release), the base URL
// and the five values written so PHP reads back exactly what was typed, the user with its grant
// on that database alone and the database in utf8mb4, made over the user's own connection; the
// made site, served by php -S, logs in as that user.
TEST_F(EMProjectCreator, MakesAWorkingSiteWithHostileValuesStoredExactly)
{
    CWindows windows;
    m_answers.m_answers = Answers("e2e");
    m_answers.m_answers.sDbUser = L"o'brien";
    m_answers.m_answers.sDbPassword = L"p'a\\ss;--";
    m_answers.m_answers.sDbName = L"we`ird";
    m_answers.m_answers.sTablePrefix = L"t'_";
    m_answers.m_answers.sProjectUrl = L"http://127.0.0.1/$x'\"/";
    ASSERT_EQ(Create(Site()), L"(no error)");

    EXPECT_EQ(windows.m_aCaptions, (VS{"Downloading Emberline", "Unpacking files", "Configuring",
                                       "Creating database user", "Creating database"}));
    EXPECT_EQ(Read(Site() + "/system/core/Emberline.php"), "<?php // the index's release\n");
    const std::string sHost = Server().Address();
    const std::string sPort = std::to_string(Server().Port());
    for (const char* pszFile : {"/application/config/config.php", "/application/config/database.php"})
        QM::Testing::RunTool({L"php", L"-l", Win::FromUtf8(Site() + pszFile)}, Win::FromUtf8(Site()));
    EXPECT_EQ(PhpReads(Site()), Json({"http://127.0.0.1/$x'\"/", sHost + ":" + sPort, "o'brien", "p'a\\ss;--",
                                      "we`ird", "t'_"}));
    const std::string sConfig = Read(Site() + "/application/config/config.php");
    EXPECT_NE(sConfig.find(" | The URL of your site's root, for instance $config['base_url'] = "
                           "'http://example.com/';\r\n"),
              std::string::npos)
        << "a comment keeps its text, so no value lands inside it\n"
        << sConfig;
    EXPECT_NE(sConfig.find("\r\n$config['index_page']"), std::string::npos) << "each line's break kept";

    const std::string sGrants = Server().Sql("SHOW GRANTS FOR 'o''brien'@'" + sHost + "';");
    EXPECT_NE(sGrants.find("GRANT ALL PRIVILEGES ON `we``ird`.*"), std::string::npos) << sGrants;
    EXPECT_NE(Server().Sql("SHOW CREATE DATABASE `we``ird`;").find("utf8mb4"), std::string::npos);
    EXPECT_EQ(Server().Sql("SELECT COUNT(*) FROM mysql.user WHERE User = 'o''brien' AND Host = '%';"), "0\n");

    QM::Testing::CPhpSiteServer web(Site());
    ASSERT_TRUE(web.IsUp());
    EXPECT_EQ(QM::Testing::RunTool({L"curl", L"-s", L"-w", L"%{http_code}", web.Url("/index.php")},
                                   Win::FromUtf8(Site())),
              "Emberline site OK\nwe`ird\n200");
    EXPECT_TRUE(m_answers.m_answers.sDbPassword == L"p'a\\ss;--") << "the creator wiped its own copy only";
}

// The first site downloads the fixed release (its hash now known) and keeps it; a second one in
// the same run is made from the kept archive without a request; with "use database" off only
// config.php changes and no connection is tried (the database host is unreachable).
TEST_F(EMProjectCreator, ASecondSiteUsesTheKeptArchiveAndWithoutDatabaseOnlyConfigChanges)
{
    KnowRelease(HashOf(m_release));
    m_answers.m_answers = Answers("kept1");
    m_answers.m_answers.sRootName.clear();
    Server().Sql("CREATE USER 'qm_emu_kept1'@'" + Server().Address() +
                 "' IDENTIFIED BY 'secret-kept1'; GRANT ALL ON `qm\\_em\\_kept1`.* TO 'qm_emu_kept1'@'" +
                 Server().Address() + "';");
    CWindows windows;
    ASSERT_EQ(Create(Site("one")), L"(no error)");
    EXPECT_EQ(windows.m_aCaptions,
              (VS{"Downloading Emberline", "Unpacking files", "Configuring", "Creating database"}))
        << "an empty root login makes no user";
    EXPECT_EQ(Requested(), (VS{"/archive/3.0.0.zip"}));
    EXPECT_EQ(Server().Sql("SHOW DATABASES LIKE 'qm_em_kept1';"), "qm_em_kept1\n")
        << "made over the user's own connection";
    EXPECT_EQ(Create(Site("again")), L"(no error)") << "an existing database is accepted";
    ASSERT_EQ(KeptArchives().size(), 1u);
    EXPECT_EQ(KeptArchives()[0].filename().string(), "emberline-3.0.0-" + HashOf(m_release) + ".zip");

    m_answers.m_answers = Answers("nodb");
    m_answers.m_answers.bUseDb = false;
    m_answers.m_answers.sDbHost = L"192.0.2.1";
    const std::size_t nRequests = m_pServer->Requests().size();
    ASSERT_EQ(Create(Site("two")), L"(no error)");
    EXPECT_EQ(m_pServer->Requests().size(), nRequests) << "the kept archive serves without a request";
    EXPECT_EQ(Read(Site("two") + "/application/config/database.php"), kDatabase);
    EXPECT_NE(Read(Site("two") + "/application/config/config.php")
                  .find("$config['base_url'] = 'http://127.0.0.1/nodb/';\r\n"),
              std::string::npos);
    EXPECT_EQ(Server().Sql("SHOW DATABASES LIKE 'qm_em_nodb';"), "");
}

// Each source that cannot give a verified release is passed over for the next: an error page, a
// wrong hash and no hash at all fall through to the index; a wrong hash there to the kept archive
// of a hash the run expects; with nothing left, "Cannot download Emberline".
TEST_F(EMProjectCreator, EachFailingSourceFallsThroughToTheNext)
{
    ExpectEachFailingSourceFallsThroughToTheNext();
}

// A refused grant ends the run with the server's text after "Grant error:: ", and no account of
// any host is made in its stead; a read-only config.php is reported and left as it is.
TEST_F(EMProjectCreator, ARefusedGrantAndAReadOnlyConfigurationAreReported)
{
    ExpectARefusedGrantIsReportedAndWidensNothing();

    const std::string sConfig = Site() + "/application/config/config.php";
    const std::string sBefore = Read(sConfig);
    fs::permissions(sConfig, fs::perms::owner_read | fs::perms::group_read);
    const std::wstring sReadOnly = Failure(
        [&] { Emberline::CEMProjectCreator::EditConfig(Win::FromUtf8(Site()), m_answers.m_answers); });
    EXPECT_EQ(sReadOnly.rfind(L"Critical error: Cannot correct Emberline settings file", 0), 0u)
        << Win::ToUtf8(sReadOnly);
    EXPECT_EQ(Read(sConfig), sBefore);
    fs::remove(Site() + "/application/config/database.php");
    const std::wstring sMissing = Failure(
        [&]
        { Emberline::CEMProjectCreator::EditDatabaseConfig(Win::FromUtf8(Site()), m_answers.m_answers); });
    EXPECT_EQ(sMissing.rfind(L"Critical error: Cannot correct Emberline database settings file", 0), 0u)
        << Win::ToUtf8(sMissing);
}

// Cancel while the release trickles in ends the run with "Cancelled": no download of that run
// is left, neither a temporary file nor a kept archive, and nothing reached the site folder.
// A port joins "localhost" in database.php as the framework reads it ("localhost:3307"), and the
// creator connects to that port: "localhost" with a port goes over TCP to the loopback address,
// not to the socket of whatever server is the machine's own. The test's server listens on a port
// of the kernel's choice, which stands for 3307 in the run; its user is made beforehand for
// 127.0.0.1, the address such a connection comes from.
TEST_F(EMProjectCreator, APortIsWrittenAfterLocalhostAndIsTheOneConnectedTo)
{
    const std::string sFolder = Site("port");
    Put(sFolder + "/application/config/database.php", kDatabase);
    SFrameworkSiteAnswers a = Answers("port");
    a.sDbHost = L"localhost";
    a.sDbPort = L"3307";
    EXPECT_EQ(Failure([&] { Emberline::CEMProjectCreator::EditDatabaseConfig(Win::FromUtf8(sFolder), a); }),
              L"(no error)");
    const std::string sDatabase = Read(sFolder + "/application/config/database.php");
    EXPECT_NE(sDatabase.find("'hostname' => 'localhost:3307',\n"), std::string::npos) << sDatabase;

    KnowRelease(HashOf(m_release));
    m_answers.m_answers = Answers("local");
    m_answers.m_answers.sDbHost = L"localhost";
    m_answers.m_answers.sRootName.clear();
    Server().Sql("CREATE USER 'qm_emu_local'@'127.0.0.1' IDENTIFIED BY 'secret-local'; GRANT ALL ON "
                 "`qm\\_em\\_local`.* TO 'qm_emu_local'@'127.0.0.1';");
    CWindows windows;
    ASSERT_EQ(Create(Site("local")), L"(no error)");
    EXPECT_EQ(Server().Sql("SHOW DATABASES LIKE 'qm\\_em\\_local';"), "qm_em_local\n");
    EXPECT_NE(Read(Site("local") + "/application/config/database.php")
                  .find("'hostname' => 'localhost:" + std::to_string(Server().Port()) + "',\n"),
              std::string::npos);
}

TEST_F(EMProjectCreator, CancelDuringTheDownloadLeavesNoDownloadBehind)
{
    ExpectCancelDuringTheDownloadLeavesNoDownloadBehind();
}

} // namespace EMProjectCreatorTests
