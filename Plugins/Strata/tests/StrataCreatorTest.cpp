// The Strata project creator end to end: the loopback TLS fixture server standing in for the
// framework's site ("/installer") and the maker's signed download index, the test's own PHP
// installer fetched from them and run by the real php-cli through the plug-in's console runner,
// and a real MariaDB of the test's own for the database user and database. Every run goes through
// the creator's worker and progress window, offscreen.

#include "Lib/dbgchannel/Hmac.h"
#include "Lib/pluginkit/tests/IndexKey.h"
#include "Lib/pluginkit/tests/ProgressWindows.h"
#include "Lib/pluginkit/tests/SiteApplication.h"
#include "Lib/pluginkit/tests/SiteFiles.h"
#include "Lib/testing/FixtureHttpServer.h"
#include "Lib/testing/MariaDbServer.h"
#include "Lib/testing/RecordingDebugger.h"
#include "Lib/testing/RunTool.h"
#include "Lib/testing/TempFolder.h"
#include "Lib/testing/TempUserData.h"
#include "Plugins/Strata/Components/Project/StProjectType.h"
#include "Plugins/Strata/Components/StrataSettings.h"
#include "Plugins/Strata/Components/StrataTaskRunner.h"
#include "Win/CodePage.h"


#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <algorithm>
#include <functional>
#include <map>
#include <sstream>
#include <memory>
#include <string>
#include <vector>

namespace StrataCreatorTests
{

namespace fs = std::filesystem;
using PluginKitTests::Failure;
using PluginKitTests::HashOf;
using PluginKitTests::Put;
using PluginKitTests::Read;
using VS = std::vector<std::string>;

QM::Testing::CMariaDbServer& Server()
{
    static QM::Testing::CMariaDbServer s_server(false);
    return s_server;
}

class StrataCreator : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Server().IsRunning());
        ASSERT_TRUE(m_key.IsReady());
        unsetenv("QM_PLUGIN_FOLDER");
        QM::Testing::UseUserDataFolder(m_data.Path());
        m_app.m_sProgramFolder = Win::FromUtf8(m_program.Path());
        m_key.TrustIn(m_program.Path());
        m_installer = Read(QM_STRATA_FIXTURES "/stratainstall.php");
        m_sLog = m_work.Path() + "/installer.log";
        setenv("QM_STRATA_FIXTURE_LOG", m_sLog.c_str(), 1);
        for (const char* psz : {"QM_STRATA_FIXTURE_EXIT", "QM_STRATA_FIXTURE_SLEEP", "QM_STRATA_FIXTURE_EOL"})
            unsetenv(psz);
        m_pServer = std::make_unique<QM::Testing::CFixtureHttpServer>(QM::Testing::CFixtureHttpServer::ETransport::Tls);
        ASSERT_TRUE(m_pServer->IsUp());
        setenv("QM_TEST_CA_FILE", m_pServer->CaFile().c_str(), 1);
        m_pServer->ServeFile("/installer", m_installer);
        m_pServer->ServeFile("/index/strata/stratainstall.php", m_installer);
        ServeIndex(" link=\"strata/stratainstall.php\" size=\"" + std::to_string(m_installer.size()) +
                   "\" sha256=\"" + HashOf(m_installer) + "\"");
        m_app.m_store.Put(L"Strata", L"InstallerHost", L"https://" + m_pServer->HostAndPort());
        m_app.m_store.Put(L"Plugins\\Frameworks", L"IndexUrl", m_pServer->Url("/index/frameworks.xml"));
        // The settings page asks the debugger for its interpreter; the test names php itself.
        if (!m_bDebugger)
            m_app.AddComponent(std::make_shared<QM::Testing::CRecordingDebugger>());
        m_bDebugger = true;
        m_settings.Init(&m_app);
        m_settings.GetPhpExeVariable()->SetString(L"/usr/bin/php");
        m_runner.Init(&m_app, nullptr, nullptr, &m_settings);
        m_type.Init(&m_app, &m_runner);
        m_sFolder = m_work.Path() + "/my site";
        fs::create_directories(m_sFolder);
    }
    void TearDown() override
    {
        m_runner.Shutdown();
        for (const char* psz : {"QM_TEST_CA_FILE", "QM_STRATA_FIXTURE_LOG", "QM_STRATA_FIXTURE_EXIT",
                                "QM_STRATA_FIXTURE_SLEEP", "QM_STRATA_FIXTURE_EOL"})
            unsetenv(psz);
    }

    // The index with the strata3 entry's attributes as given, signed with the test's key.
    void ServeIndex(const std::string& sAttributes)
    {
        const std::string sIndex = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<root>\n  <strata3" + sAttributes +
                                   "/>\n</root>\n";
        m_key.Serve(*m_pServer, "/index/frameworks.xml", sIndex);
    }

    // The wizard's values as its pages give them back, with the changes.
    void Answer(const std::map<std::wstring, std::wstring>& mChanges)
    {
        Strata::CStProjectWizard& wizard = m_type.GetWizard();
        wizard.BeginRun(L"site", Win::FromUtf8(m_sFolder), L"");
        std::map<std::wstring, std::wstring> m = {{L"stver", L"0"}, {L"usedb", L"0"}};
        for (const auto& [k, v] : mChanges)
            m[k] = v;
        for (const auto& [k, v] : m)
            wizard.SetValue(k, v);
    }
    // Database values for the test's server, named from the tag.
    std::map<std::wstring, std::wstring> Database(const std::string& sTag) const
    {
        return {{L"usedb", L"1"},
                {L"dbhost", Win::FromUtf8(Server().Address())},
                {L"dbport", std::to_wstring(Server().Port())},
                {L"dbname", Win::FromUtf8("qm_st_" + sTag)},
                {L"dbusname", Win::FromUtf8("qm_stu_" + sTag)},
                {L"dbpass", L"pw-" + Win::FromUtf8(sTag)},
                {L"rootname", L"qm_admin"},
                {L"rootpass", Win::FromUtf8(Server().AdminPassword())}};
    }
    std::wstring Create()
    {
        return Failure([this] { m_type.GetCreator().Create(Win::FromUtf8(m_sFolder)); });
    }
    // The installer's runs: the argument lists as JSON, one a run.
    VS Runs() const
    {
        VS a;
        std::istringstream in(Read(m_sLog));
        for (std::string s; std::getline(in, s);)
            if (s.starts_with("["))
                a.push_back(s);
        return a;
    }
    VS Requested() const
    {
        VS a;
        for (const auto& request : m_pServer->Requests())
            a.push_back(request.sTarget);
        return a;
    }
    VS InstallerFiles() const
    {
        VS a;
        const fs::path folder = m_data.Path() + "/Plugins/Strata";
        if (fs::is_directory(folder))
            for (const auto& entry : fs::directory_iterator(folder))
                a.push_back(entry.path().filename().string());
        return a;
    }
    std::string Parameters() const { return Read(m_sFolder + "/app/config/parameters.yml"); }

    PluginKitTests::CIndexKey m_key;
    QM::Testing::CTempFolder m_data{"qm_st_data"}, m_program{"qm_st_program"}, m_work{"qm_st_work"};
    PluginKitTests::CSiteApplication m_app;
    PluginKitTests::CProgressWindows m_windows;
    Strata::CStrataSettings m_settings;
    Strata::CStrataTaskRunner m_runner;
    Strata::CStProjectType m_type;
    std::unique_ptr<QM::Testing::CFixtureHttpServer> m_pServer;
    std::string m_installer, m_sLog, m_sFolder;
    bool m_bDebugger = false;
};

TEST_F(StrataCreator, TheVerifiedInstallerBuildsTheApplicationWithTheVersionsArguments)
{
    const std::string sSha = HashOf(m_installer);
    for (const auto& [pszRadio, sTail] : std::vector<std::pair<const wchar_t*, std::string>>{{L"0", ""}, {L"1", ",\"2.8\""}})
    {
        SCOPED_TRACE(Win::ToUtf8(pszRadio));
        fs::remove(m_sLog);
        Answer({{L"stver", pszRadio}});
        EXPECT_EQ(Create(), L"(no error)");
        EXPECT_EQ(Runs(), VS{"[\"new\",\"" + m_sFolder + "\"" + sTail + "]"});
        EXPECT_TRUE(fs::is_regular_file(m_sFolder + "/web/app.php"));
    }
    // The site's address served both times; the index was read first each time for the hash.
    EXPECT_EQ(Requested(), (VS{"/index/frameworks.xml", "/index/frameworks.xml.sig", "/installer",
                               "/index/frameworks.xml", "/index/frameworks.xml.sig", "/installer"}));
    EXPECT_EQ(InstallerFiles(), VS{"stratainstall-" + sSha + ".php"});
    EXPECT_EQ(fs::status(m_data.Path() + "/Plugins/Strata").permissions() & fs::perms::all, fs::perms::owner_all);
    EXPECT_NE(std::find(m_windows.m_aCaptions.begin(), m_windows.m_aCaptions.end(), "Running installer"),
              m_windows.m_aCaptions.end());
}

// Each case: what the servers get wrong, the sources asked after the index, and whether the
// installer ran.
TEST_F(StrataCreator, ASourceThatDoesNotHashRightIsPassedOverAndNoHashMeansNoInstaller)
{
    const std::string sChanged = [this]
    {
        std::string s = m_installer;
        s[s.size() / 2] ^= 1;
        return s;
    }();
    const VS aIndex = {"/index/frameworks.xml", "/index/frameworks.xml.sig"};
    const struct
    {
        const char* pszCase;
        std::function<void()> fnArrange;
        VS aRequested; // after the index
        bool bRuns;
    } kCases[] = {
        {"the site serves an error page", [&] { m_pServer->AddStatus("/installer", 500, "<h1>down</h1>"); },
         {"/installer", "/index/strata/stratainstall.php"}, true},
        {"the site serves a changed byte", [&] { m_pServer->ServeFile("/installer", sChanged); },
         {"/installer", "/index/strata/stratainstall.php"}, true},
        {"both are wrong",
         [&]
         {
             m_pServer->ServeFile("/installer", sChanged);
             m_pServer->AddStatus("/index/strata/stratainstall.php", 404, "gone");
         },
         {"/installer", "/index/strata/stratainstall.php"}, false},
        {"the index gives no hash",
         [&] { ServeIndex(" link=\"strata/stratainstall.php\" size=\"" + std::to_string(m_installer.size()) + "\""); },
         {}, false},
        {"the index's link leaves its folder",
         [&]
         {
             m_pServer->ServeFile("/installer", sChanged);
             ServeIndex(" link=\"../stratainstall.php\" sha256=\"" + HashOf(m_installer) + "\"");
         },
         {"/installer"}, false},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.pszCase);
        SetUp();
        fs::remove(m_sLog);
        fs::remove_all(m_data.Path() + "/Plugins/Strata");
        c.fnArrange();
        Answer({});
        const std::wstring sError = Create();
        VS aExpected = aIndex;
        aExpected.insert(aExpected.end(), c.aRequested.begin(), c.aRequested.end());
        EXPECT_EQ(Requested(), aExpected);
        if (c.bRuns)
        {
            EXPECT_EQ(sError, L"(no error)");
            EXPECT_EQ(Runs().size(), 1u);
            EXPECT_EQ(InstallerFiles(), VS{"stratainstall-" + HashOf(m_installer) + ".php"});
            continue;
        }
        EXPECT_EQ(sError, L"Critical error: Cannot download strata");
        EXPECT_TRUE(Runs().empty());
        for (const std::string& sFile : InstallerFiles())
            ADD_FAILURE() << "left in the state folder: " << sFile;
    }
}

TEST_F(StrataCreator, AFailingInstallerStopsTheCreationWithItsExitCode)
{
    setenv("QM_STRATA_FIXTURE_EXIT", "3", 1);
    Answer(Database("failing"));
    EXPECT_EQ(Create(), L"Critical error: The installer ended with exit code 3");
    EXPECT_EQ(Runs().size(), 1u);
    EXPECT_EQ(Server().Sql("SHOW DATABASES LIKE 'qm\\_st\\_failing';"), "");
    EXPECT_EQ(Server().Sql("SELECT COUNT(*) FROM mysql.user WHERE User = 'qm_stu_failing';"), "0\n");
}

TEST_F(StrataCreator, WithoutTheDatabaseBoxNoDatabaseStepRuns)
{
    auto m = Database("nodb");
    m[L"usedb"] = L"0";
    Answer(m);
    EXPECT_EQ(Create(), L"(no error)");
    EXPECT_EQ(Server().Sql("SHOW DATABASES LIKE 'qm\\_st\\_nodb';"), "");
    EXPECT_EQ(Server().Sql("SELECT COUNT(*) FROM mysql.user WHERE User = 'qm_stu_nodb';"), "0\n");
    EXPECT_NE(Parameters().find("    database_user: root\n"), std::string::npos) << "the installer's file as it wrote it";
}

// Values that would end a literal or a YAML scalar: the server gets exactly that account and
// database, and a YAML reader reads exactly those values back.
TEST_F(StrataCreator, HostileValuesMakeExactlyThatUserDatabaseAndParameters)
{
    setenv("QM_STRATA_FIXTURE_EOL", "crlf", 1);
    auto m = Database("hostile");
    m[L"dbhost"] = L"127.0.0.1";
    m[L"dbusname"] = L"o'brien";
    m[L"dbpass"] = L"p'a\"s#s: \\x";
    m[L"dbname"] = L"we`ird";
    Answer(m);
    ASSERT_EQ(Create(), L"(no error)");
    EXPECT_EQ(Server().Sql("SHOW DATABASES LIKE 'we`ird';"), "we`ird\n");
    const std::string sGrants = Server().Sql("SHOW GRANTS FOR 'o''brien'@'127.0.0.1';");
    EXPECT_NE(sGrants.find("ON `we``ird`.* TO `o'brien`@`127.0.0.1`"), std::string::npos) << sGrants;
    EXPECT_EQ(Server().Sql("SELECT COUNT(*) FROM mysql.user WHERE User = 'o''brien';"), "1\n");

    const std::string sFile = Parameters();
    EXPECT_NE(sFile.find("\r\n    # database_user: the account the site connects as\r\n"), std::string::npos) << sFile;
    EXPECT_EQ(sFile.find("\n\n"), std::string::npos);
    EXPECT_EQ(std::count(sFile.begin(), sFile.end(), '\n'), std::count(sFile.begin(), sFile.end(), '\r'));
    const std::string sRead = QM::Testing::RunTool(
        {L"python3", L"-c",
         L"import json,sys,yaml; p=yaml.safe_load(open(sys.argv[1], encoding='utf-8'))['parameters'];"
         L"print(json.dumps([p[k] for k in ('database_host','database_port','database_name','database_user',"
         L"'database_password','secret')]))",
         Win::FromUtf8(m_sFolder + "/app/config/parameters.yml")},
        Win::FromUtf8(m_work.Path()));
    EXPECT_EQ(sRead, "[\"127.0.0.1\", \"" + std::to_string(Server().Port()) +
                         "\", \"we`ird\", \"o'brien\", \"p'a\\\"s#s: \\\\x\", \"ThisTokenIsNotSecret\"]\n");
}

// The rewrite alone: a line whose first text is a key takes the value, indented as it was; a
// comment naming a key stays; the port and the password only when given; line ends kept.
TEST_F(StrataCreator, ParametersTakeOnlyTheKeyLinesAndKeepTheFilesLineEnds)
{
    const std::string sOld = "parameters:\r\n"
                             "  database_host: 127.0.0.1\r\n"
                             "  database_port: null\r\n"
                             "  database_name: strata\r\n"
                             "  # database_user: root\r\n"
                             "  database_user: root\r\n"
                             "  database_password: null\n"
                             "  mailer_database_host: keep\r\n"
                             "  secret: s";
    const std::string sPath = m_sFolder + "/app/config/parameters.yml";
    const struct
    {
        const wchar_t *pszPort, *pszPassword;
        const char* pszPortLine;
        const char* pszPasswordLine;
    } kCases[] = {
        {L"", L"", "  database_port: null\r\n", "  database_password: null\n"},
        {L"3307", L"a\"b", "  database_port: \"3307\"\r\n", "  database_password: \"a\\\"b\"\n"},
    };
    for (const auto& c : kCases)
    {
        Put(sPath, sOld);
        Answer({{L"usedb", L"1"}, {L"dbhost", L"db.local"}, {L"dbname", L"n"}, {L"dbusname", L"u"},
                {L"dbport", c.pszPort}, {L"dbpass", c.pszPassword}});
        m_type.GetCreator().WriteParameters(Win::FromUtf8(m_sFolder));
        EXPECT_EQ(Read(sPath), std::string("parameters:\r\n"
                                           "  database_host: \"db.local\"\r\n") +
                                   c.pszPortLine +
                                   "  database_name: \"n\"\r\n"
                                   "  # database_user: root\r\n"
                                   "  database_user: \"u\"\r\n" +
                                   c.pszPasswordLine + "  mailer_database_host: keep\r\n  secret: s");
    }
    fs::remove(sPath);
    EXPECT_EQ(Failure([this] { m_type.GetCreator().WriteParameters(Win::FromUtf8(m_sFolder)); }),
              L"Critical error: Can't correct parameters.yml: can't open file");
}

TEST_F(StrataCreator, ARefusedGrantIsReportedAndNeverWidenedToAnyHost)
{
    const std::string sHost = Server().Address();
    Server().Sql("CREATE USER IF NOT EXISTS 'qm_st_weak'@'" + sHost + "' IDENTIFIED BY 'weak-pw';"
                 "GRANT CREATE USER ON *.* TO 'qm_st_weak'@'" + sHost + "';");
    auto m = Database("grant");
    m[L"rootname"] = L"qm_st_weak";
    m[L"rootpass"] = L"weak-pw";
    Answer(m);
    const std::wstring sError = Create();
    EXPECT_TRUE(sError.starts_with(L"Critical error: Grant error:: ")) << Win::ToUtf8(sError);
    EXPECT_EQ(Server().Sql("SELECT COUNT(*) FROM mysql.user WHERE User = 'qm_stu_grant' AND Host = '%';"), "0\n");
    EXPECT_EQ(Server().Sql("SHOW DATABASES LIKE 'qm\\_st\\_grant';"), "");
}

TEST_F(StrataCreator, WithoutARootLoginNoUserIsMadeAndTheDatabaseStillIs)
{
    const std::string sHost = Server().Address();
    Server().Sql("CREATE USER IF NOT EXISTS 'qm_stu_own'@'" + sHost + "' IDENTIFIED BY 'pw-own';"
                 "GRANT ALL ON `qm\\_st\\_own`.* TO 'qm_stu_own'@'" + sHost + "';");
    auto m = Database("own");
    m[L"rootname"] = L"";
    m[L"rootpass"] = L"";
    Answer(m);
    EXPECT_EQ(Create(), L"(no error)");
    EXPECT_EQ(Server().Sql("SHOW DATABASES LIKE 'qm\\_st\\_own';"), "qm_st_own\n");
    EXPECT_EQ(Server().Sql("SELECT COUNT(*) FROM mysql.user WHERE User = 'qm_stu_own';"), "1\n");
    // A second run over the same server: the database exists, which is no error.
    EXPECT_EQ(Create(), L"(no error)");
}

TEST_F(StrataCreator, CancelDuringTheInstallerEndsItAndMakesNoDatabase)
{
    setenv("QM_STRATA_FIXTURE_SLEEP", "120", 1);
    m_windows.m_fnWatch = [this](QM::PluginKit::COperationProgressCtrl& window)
    {
        if (Read(m_sLog).find("pid ") != std::string::npos)
            window.ClickButton(Win::IDCANCEL);
    };
    Answer(Database("cancel"));
    EXPECT_EQ(Create(), L"Critical error: Cancelled");
    const std::string sLog = Read(m_sLog);
    const std::size_t n = sLog.find("pid ");
    ASSERT_NE(n, std::string::npos);
    const pid_t pid = std::stoi(sLog.substr(n + 4));
    // The installer's process group (it leads it) has no process left.
    errno = 0;
    EXPECT_EQ(kill(-pid, 0), -1);
    EXPECT_EQ(errno, ESRCH);
    EXPECT_EQ(Server().Sql("SHOW DATABASES LIKE 'qm\\_st\\_cancel';"), "");
}

} // namespace StrataCreatorTests
