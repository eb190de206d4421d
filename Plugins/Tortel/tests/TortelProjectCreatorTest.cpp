// The Tortel site creator end to end, driven by an answers record as the wizard drives it: the
// loopback TLS fixture server standing in for the release's host and the signed download index
// (a stub release made at test time, not the framework), a real MariaDB of the test's own, and
// php's own web server over the made site's app/webroot, whose index.php reads the core and the
// database configuration and connects with them. Every run goes through the creator's worker and
// progress window, offscreen.

#include "Plugins/Tortel/Components/Project/TortelProjectCreator.h"
#include "Interface/Base/Exception.h"
#include "Lib/dbgchannel/Hmac.h"
#include "Lib/pluginkit/ProgressWindow.h"
#include "Lib/testing/FixtureHttpServer.h"
#include "Lib/testing/MariaDbServer.h"
#include "Lib/testing/PhpSiteServer.h"
#include "Lib/testing/RunTool.h"
#include "Lib/testing/TempFolder.h"
#include "Lib/testing/TempUserData.h"
#include "Lib/pluginkit/tests/ProgressWindows.h"
#include "Lib/pluginkit/tests/SiteApplication.h"
#include "Win/CodePage.h"

#include <sodium.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace TortelProjectCreatorTests
{

namespace fs = std::filesystem;
using QM::PluginKit::SFrameworkSiteAnswers;
using QM::Testing::CFixtureHttpServer;
using VS = std::vector<std::string>;

QM::Testing::CMariaDbServer& Server()
{
    static QM::Testing::CMariaDbServer s_server(false);
    return s_server;
}

std::string Read(const std::string& sPath)
{
    std::ifstream in(sPath, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void Put(const std::string& sPath, const std::string& sText)
{
    fs::create_directories(fs::path(sPath).parent_path());
    std::ofstream(sPath, std::ios::binary) << sText;
}

std::string HashOf(const std::string& bytes)
{
    return QM::DbgChannel::ToHex(QM::DbgChannel::Sha256(bytes));
}

const char* const kReleaseSalt = "DYhG93b0qyJfIxfs2guVoUubWwvniR2G0FgaC9mi";
const char* const kCore = "<?php\r\n"
                          "/**\r\n"
                          " * Change it, e.g. Configure::write('Security.salt', 'your own');\r\n"
                          " */\r\n"
                          "\tConfigure::write('Security.salt', 'DYhG93b0qyJfIxfs2guVoUubWwvniR2G0FgaC9mi');\r\n"
                          "\tConfigure::write('Security.cipherSeed', '76859309657453542496749683645');\r\n"
                          "\tConfigure::write('Security.level', 'medium');\r\n";
const char* const kDatabaseTemplate = "<?php\n"
                                      "class DATABASE_CONFIG {\n"
                                      "\n"
                                      "\tpublic $default = array(\n"
                                      "\t\t'datasource' => 'Database/Mysql',\n"
                                      "\t\t'persistent' => false,\n"
                                      "\t\t'host' => 'localhost',\n"
                                      "\t\t'login' => 'user',\n"
                                      "\t\t'password' => 'password',\n"
                                      "\t\t'database' => 'database_name',\n"
                                      "\t\t'prefix' => '',\n"
                                      "\t);\n"
                                      "\n"
                                      "\tpublic $test = array(\n"
                                      "\t\t'datasource' => 'Database/Mysql',\n"
                                      "\t\t'host' => 'localhost',\n"
                                      "\t\t'login' => 'user',\n"
                                      "\t\t'password' => 'password',\n"
                                      "\t\t'database' => 'test_database_name',\n"
                                      "\t\t'prefix' => '',\n"
                                      "\t);\n"
                                      "}\n";
// The framework's Configure as far as core.php needs it.
const char* const kConfigureStub =
    "class Configure { public static $v = []; static function write($k, $x) { self::$v[$k] = $x; } }\n";

// The stub release as its archive has it (a top folder); sLib is the library folder's spelling.
std::string MakeReleaseZip(const std::string& sWork, const std::string& sName, const std::string& sMarker,
                           const std::string& sLib)
{
    const std::string sRoot = sWork + "/" + sName;
    const std::string sTop = sRoot + "/tortel-2.6.5";
    Put(sTop + "/lib/" + sLib + "/Core/Object.php", "<?php // " + sMarker + "\n");
    Put(sTop + "/app/config/core.php", kCore);
    Put(sTop + "/app/config/database.php.default", kDatabaseTemplate);
    Put(sTop + "/app/webroot/index.php",
        std::string("<?php\n") + kConfigureStub +
            "include __DIR__ . '/../config/core.php';\ninclude __DIR__ . '/../config/database.php';\n"
            "$c = new DATABASE_CONFIG; $d = $c->default; $h = $d['host']; $port = 3306;\n"
            "if (strpos($h, ':') !== false) { [$h, $port] = explode(':', $h, 2); }\n"
            "$m = mysqli_connect($h, $d['login'], $d['password'], $d['database'], (int) $port);\n"
            "echo \"Tortel site OK\\n\", mysqli_fetch_row(mysqli_query($m, 'SELECT DATABASE()'))[0], \"\\n\","
            " strlen(Configure::$v['Security.salt']), \"\\n\";\n");
    const std::string sZip = sRoot + ".zip";
    QM::Testing::RunTool({L"python3", L"-c",
                          L"import shutil,sys; shutil.make_archive(sys.argv[1][:-4], 'zip', sys.argv[2])",
                          Win::FromUtf8(sZip), Win::FromUtf8(sRoot)},
                         Win::FromUtf8(sWork));
    return Read(sZip);
}

class CAnswers final : public QM::PluginKit::IFrameworkSiteAnswers
{
public:
    SFrameworkSiteAnswers GetSiteAnswers() const override { return m_answers; }
    SFrameworkSiteAnswers m_answers;
};

std::wstring Failure(const std::function<void()>& fn)
{
    try
    {
        fn();
    }
    catch (const QM::Base::CException& e)
    {
        return e.GetMessage();
    }
    return L"(no error)";
}

std::string Json(const std::vector<std::string>& a)
{
    std::string s = "[";
    for (const std::string& v : a)
    {
        s += s.size() > 1 ? ",\"" : "\"";
        for (char c : v)
            s += c == '"' || c == '\\' ? std::string("\\") + c : std::string(1, c);
        s += "\"";
    }
    return s + "]";
}

// What PHP reads from a site's configuration: the three core values, then the default
// connection's five values and the test connection's.
std::string PhpReads(const std::string& sSite)
{
    return QM::Testing::RunTool(
        {L"php", L"-r",
         Win::FromUtf8(kConfigureStub) +
             L"include 'app/config/core.php'; include 'app/config/database.php'; $c = new DATABASE_CONFIG;"
             L"$a = [Configure::$v['Security.salt'], Configure::$v['Security.cipherSeed'], Configure::$v['Security.level']];"
             L"foreach ([$c->default, $c->test] as $d) foreach (['host', 'login', 'password', 'database', 'prefix'] as $k)"
             L" $a[] = $d[$k]; echo json_encode($a, JSON_UNESCAPED_SLASHES);"},
        Win::FromUtf8(sSite));
}

const VS kTestConnection = {"localhost", "user", "password", "test_database_name", ""};

VS Joined(VS a, const VS& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

class TortelProjectCreator : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Server().IsRunning());
        ASSERT_EQ(sodium_init() >= 0, true);
        crypto_sign_keypair(m_public, m_secret);
        unsetenv("QM_PLUGIN_FOLDER");
        QM::Testing::UseUserDataFolder(m_data.Path());
        m_app.m_sProgramFolder = Win::FromUtf8(m_program.Path());
        m_release = MakeReleaseZip(m_work.Path(), "release", "the fixed release", "Tortel");
        m_indexRelease = MakeReleaseZip(m_work.Path(), "indexed", "the index's release", "tortel");
        Put(m_program.Path() + "/Plugins/trusted-keys",
            "# the fixture index's key\n" +
                QM::DbgChannel::ToHex(std::string(reinterpret_cast<char*>(m_public), sizeof m_public)) + "\n");
        KnowRelease("");
        StartServer();
        m_creator.Init(&m_app, &m_answers);
    }
    void StartServer()
    {
        m_pServer.reset();
        m_pServer = std::make_unique<CFixtureHttpServer>(CFixtureHttpServer::ETransport::Tls);
        ASSERT_TRUE(m_pServer->IsUp());
        setenv("QM_TEST_CA_FILE", m_pServer->CaFile().c_str(), 1);
        m_pServer->ServeFile("/archive/2.6.5.zip", m_release);
        m_pServer->ServeFile("/index/tortel-2.6.5.zip", m_indexRelease);
        ServeIndex(HashOf(m_indexRelease));
        m_app.m_store.Put(L"Tortel", L"ReleaseUrl", m_pServer->Url("/archive/2.6.5.zip"));
        m_app.m_store.Put(L"Plugins\\Frameworks", L"IndexUrl", m_pServer->Url("/index/frameworks.xml"));
    }
    void TearDown() override { unsetenv("QM_TEST_CA_FILE"); }

    void KnowRelease(const std::string& sHash)
    {
        Put(m_program.Path() + "/Plugins/TortelData/releases.xml",
            "<releases><release name=\"tortel\" version=\"2.6.5\" sha256=\"" + sHash + "\"/></releases>");
    }
    void ServeIndex(const std::string& sHash)
    {
        const std::string sIndex = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<root>\n"
                                   "  <tortel link=\"tortel-2.6.5.zip\" size=\"" +
                                   std::to_string(m_indexRelease.size()) + "\" sha256=\"" + sHash +
                                   "\"/>\n</root>\n";
        unsigned char sig[crypto_sign_BYTES];
        crypto_sign_detached(sig, nullptr, reinterpret_cast<const unsigned char*>(sIndex.data()), sIndex.size(),
                             m_secret);
        m_pServer->ServeFile("/index/frameworks.xml", sIndex);
        m_pServer->ServeFile("/index/frameworks.xml.sig", std::string(reinterpret_cast<char*>(sig), sizeof sig));
    }
    std::string Site(const std::string& sName = "site") const { return m_work.Path() + "/" + sName; }
    SFrameworkSiteAnswers Answers(const std::string& sTag)
    {
        SFrameworkSiteAnswers a;
        a.sDbHost = Win::FromUtf8(Server().Address());
        a.sDbPort = std::to_wstring(Server().Port());
        a.sDbName = Win::FromUtf8("qm_tt_" + sTag);
        a.sDbUser = Win::FromUtf8("qm_ttu_" + sTag);
        a.sDbPassword = L"secret-" + Win::FromUtf8(sTag);
        a.sRootName = L"qm_admin";
        a.sRootPassword = Win::FromUtf8(Server().AdminPassword());
        a.bUseDb = true;
        a.mExtra[Tortel::kSaltAnswer] = L"abcdefghijABCDEFGHIJ0123456789abcdefghij";
        a.mExtra[Tortel::kCipherSeedAnswer] = L"12345678901234567890123456789";
        return a;
    }
    std::wstring Create(const std::string& sSite)
    {
        fs::create_directories(sSite);
        return Failure([&] { m_creator.Create(Win::FromUtf8(sSite)); });
    }
    VS Requested() const
    {
        VS a;
        for (const auto& request : m_pServer->Requests())
            a.push_back(request.sTarget);
        return a;
    }

    QM::Testing::CTempFolder m_data{"qm_ttcreate_data"};
    QM::Testing::CTempFolder m_program{"qm_ttcreate_program"};
    QM::Testing::CTempFolder m_work{"qm_ttcreate"};
    std::unique_ptr<CFixtureHttpServer> m_pServer;
    PluginKitTests::CSiteApplication m_app;
    CAnswers m_answers;
    Tortel::CTortelProjectCreator m_creator;
    unsigned char m_public[crypto_sign_PUBLICKEYBYTES];
    unsigned char m_secret[crypto_sign_SECRETKEYBYTES];
    std::string m_release, m_indexRelease;
};

// A site made end to end with values that would break out of PHP or SQL literals or be read as
// a replacement format ("$1", "\"): the release unpacked from the index (the shipped table has no
// hash for the fixed release; its library folder spelled in lower case), the salt and the seed
// written so PHP reads back exactly what was given, database.php made from the template with the
// default connection's five lines alone replaced, the user with its grant and the database made;
// php -S over app/webroot logs in as that user.
TEST_F(TortelProjectCreator, MakesAWorkingSiteWithHostileValuesStoredExactly)
{
    PluginKitTests::CProgressWindows windows;
    m_answers.m_answers = Answers("e2e");
    const std::string sSalt = "$1'\\abcdefghijABCDEFGHIJ0123456789abcdef";
    ASSERT_EQ(sSalt.size(), 40u);
    m_answers.m_answers.mExtra[Tortel::kSaltAnswer] = Win::FromUtf8(sSalt);
    m_answers.m_answers.sDbUser = L"o'brien";
    m_answers.m_answers.sDbPassword = L"p'a\\ss;--";
    m_answers.m_answers.sDbName = L"we`ird";
    m_answers.m_answers.sTablePrefix = L"t'_";
    ASSERT_EQ(Create(Site()), L"(no error)");

    EXPECT_EQ(windows.m_aCaptions, (VS{"Downloading Tortel", "Unpacking files", "Configuring",
                                       "Creating database user", "Creating database"}));
    EXPECT_EQ(Read(Site() + "/lib/tortel/Core/Object.php"), "<?php // the index's release\n");
    for (const char* pszFile : {"/app/config/core.php", "/app/config/database.php"})
        EXPECT_NE(QM::Testing::RunTool({L"php", L"-l", Win::FromUtf8(Site() + pszFile)}, Win::FromUtf8(Site()))
                      .find("No syntax errors"),
                  std::string::npos);
    const std::string sHost = Server().Address();
    const std::string sPort = std::to_string(Server().Port());
    EXPECT_EQ(PhpReads(Site()), Json(Joined({sSalt, "12345678901234567890123456789", "medium", sHost + ":" + sPort,
                                             "o'brien", "p'a\\ss;--", "we`ird", "t'_"},
                                            kTestConnection)));
    const std::string sCore = Read(Site() + "/app/config/core.php");
    EXPECT_NE(sCore.find(" * Change it, e.g. Configure::write('Security.salt', 'your own');\r\n"), std::string::npos)
        << "a comment keeps its text\n"
        << sCore;
    EXPECT_NE(sCore.find("');\r\n\tConfigure::write('Security.level', 'medium');\r\n"), std::string::npos)
        << "each line's break kept, the unrelated line unchanged\n"
        << sCore;
    const std::string sDatabase = Read(Site() + "/app/config/database.php");
    EXPECT_NE(sDatabase.find("\t\t'persistent' => false,\n'host' => '" + sHost + ":" + sPort + "',\n'login' => "),
              std::string::npos)
        << sDatabase;
    EXPECT_NE(sDatabase.find(std::string(kDatabaseTemplate).substr(std::string(kDatabaseTemplate).find("\t);\n"))),
              std::string::npos)
        << "the closing line and the test connection unchanged\n"
        << sDatabase;
    EXPECT_EQ(fs::status(Site() + "/app/config/database.php").permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);

    const std::string sGrants = Server().Sql("SHOW GRANTS FOR 'o''brien'@'" + sHost + "';");
    EXPECT_NE(sGrants.find("GRANT ALL PRIVILEGES ON `we``ird`.*"), std::string::npos) << sGrants;
    EXPECT_NE(Server().Sql("SHOW CREATE DATABASE `we``ird`;").find("utf8mb4"), std::string::npos);

    QM::Testing::CPhpSiteServer web(Site() + "/app/webroot");
    ASSERT_TRUE(web.IsUp());
    EXPECT_EQ(QM::Testing::RunTool({L"curl", L"-s", L"-w", L"%{http_code}", web.Url("/index.php")},
                                   Win::FromUtf8(Site())),
              "Tortel site OK\nwe`ird\n40\n200");
}

// Without a database the core lines are still written and no connection is tried (the host is
// unreachable); the release fetched is kept, so a later run whose every source fails is made from
// the kept archive; an emptied salt keeps the release's salt line while the seed is written.
TEST_F(TortelProjectCreator, WithoutDatabaseAndFromTheKeptArchiveTheCoreValuesAreWritten)
{
    KnowRelease(HashOf(m_release));
    PluginKitTests::CProgressWindows windows;
    m_answers.m_answers = Answers("nodb");
    m_answers.m_answers.bUseDb = false;
    m_answers.m_answers.sDbHost = L"192.0.2.1";
    ASSERT_EQ(Create(Site("one")), L"(no error)");
    EXPECT_EQ(windows.m_aCaptions, (VS{"Downloading Tortel", "Unpacking files", "Configuring"}));
    EXPECT_EQ(Requested(), (VS{"/archive/2.6.5.zip"}));
    EXPECT_FALSE(fs::exists(Site("one") + "/app/config/database.php"));
    const std::string sFirst = Read(Site("one") + "/app/config/core.php");
    EXPECT_NE(sFirst.find("\r\nConfigure::write('Security.salt', 'abcdefghijABCDEFGHIJ0123456789abcdefghij');\r\n"
                          "Configure::write('Security.cipherSeed', '12345678901234567890123456789');\r\n"),
              std::string::npos)
        << sFirst;

    m_pServer->AddStatus("/archive/2.6.5.zip", 500, "down");
    ServeIndex(HashOf("not the release"));
    m_answers.m_answers.mExtra[Tortel::kSaltAnswer].clear();
    m_answers.m_answers.mExtra[Tortel::kCipherSeedAnswer] = L"99999999999999999999999999999";
    ASSERT_EQ(Create(Site("two")), L"(no error)");
    EXPECT_EQ(Read(Site("two") + "/lib/Tortel/Core/Object.php"), "<?php // the fixed release\n");
    const std::string sCore = Read(Site("two") + "/app/config/core.php");
    EXPECT_NE(sCore.find(std::string("\tConfigure::write('Security.salt', '") + kReleaseSalt + "');\r\n"),
              std::string::npos)
        << sCore;
    EXPECT_NE(sCore.find("Configure::write('Security.cipherSeed', '99999999999999999999999999999');\r\n"),
              std::string::npos)
        << sCore;
}

// The database step over a folder of its own: an existing database.php (even a read-only one) is
// replaced by the template before the edit, a port joins the host, no port leaves it alone; a
// missing template, and a read-only core.php, are reported and nothing is half written.
TEST_F(TortelProjectCreator, TheConfigurationStepsReplaceFromTheTemplateAndReportFailures)
{
    const std::string sFolder = Site("steps");
    Put(sFolder + "/app/config/database.php.default", kDatabaseTemplate);
    Put(sFolder + "/app/config/core.php", kCore);
    struct SCase
    {
        const wchar_t* pszHost;
        const wchar_t* pszPort;
        const char* pszHostLine;
    };
    for (const SCase& c : {SCase{L"localhost", L"3307", "\n'host' => 'localhost:3307',\n"},
                           SCase{L"db.example", L"", "\n'host' => 'db.example',\n"}})
    {
        Put(sFolder + "/app/config/database.php", "<?php // someone's old settings\n");
        fs::permissions(sFolder + "/app/config/database.php", fs::perms::owner_read);
        SFrameworkSiteAnswers a;
        a.sDbHost = c.pszHost;
        a.sDbPort = c.pszPort;
        EXPECT_EQ(Failure([&] { Tortel::CTortelProjectCreator::EditDatabaseConfig(Win::FromUtf8(sFolder), a); }),
                  L"(no error)");
        const std::string sDatabase = Read(sFolder + "/app/config/database.php");
        EXPECT_NE(sDatabase.find(c.pszHostLine), std::string::npos) << sDatabase;
        EXPECT_EQ(sDatabase.find("someone's"), std::string::npos);
    }

    fs::remove(sFolder + "/app/config/database.php.default");
    const std::wstring sNoTemplate = Failure(
        [&] { Tortel::CTortelProjectCreator::EditDatabaseConfig(Win::FromUtf8(sFolder), SFrameworkSiteAnswers()); });
    EXPECT_EQ(sNoTemplate.rfind(L"Critical error: Cannot correct Tortel settings file", 0), 0u)
        << Win::ToUtf8(sNoTemplate);

    fs::permissions(sFolder + "/app/config/core.php", fs::perms::owner_read | fs::perms::group_read);
    SFrameworkSiteAnswers a;
    a.mExtra[Tortel::kSaltAnswer] = L"x";
    const std::wstring sReadOnly =
        Failure([&] { Tortel::CTortelProjectCreator::EditCoreConfig(Win::FromUtf8(sFolder), a); });
    EXPECT_EQ(sReadOnly.rfind(L"Critical error: Cannot correct core.php file", 0), 0u) << Win::ToUtf8(sReadOnly);
    EXPECT_EQ(Read(sFolder + "/app/config/core.php"), kCore);
}

// A release without the framework's library folder is not Tortel's, whatever its source vouched
// for: it is refused, named in the message, and nothing of it stays in the site.
TEST_F(TortelProjectCreator, AReleaseWithoutTheLibraryFolderIsRefused)
{
    m_indexRelease = MakeReleaseZip(m_work.Path(), "nolib", "not the framework", "Other");
    StartServer();
    PluginKitTests::CProgressWindows windows;
    m_answers.m_answers = Answers("nolib");
    m_answers.m_answers.bUseDb = false;
    const std::wstring sError = Create(Site("nolib"));
    EXPECT_EQ(sError.rfind(L"Critical error: Cannot download Tortel\n", 0), 0u) << Win::ToUtf8(sError);
    EXPECT_NE(sError.find(L"lacks lib/Tortel/"), std::wstring::npos) << Win::ToUtf8(sError);
    EXPECT_FALSE(fs::exists(Site("nolib") + "/lib"));
}

} // namespace TortelProjectCreatorTests
