// The Tortel site creator end to end, driven by an answers record as the wizard drives it: the
// loopback TLS fixture server standing in for the release's host and the signed download index
// (a stub release made at test time, not the framework), a real MariaDB of the test's own, and
// php's own web server over the made site's app/webroot, whose index.php reads the core and the
// database configuration and connects with them. Every run goes through the creator's worker and
// progress window, offscreen.

#include "Plugins/Tortel/Components/Project/TortelProjectCreator.h"
#include "Lib/pluginkit/tests/FrameworkCreatorTest.h"
#include "Lib/testing/PhpSiteServer.h"
#include "Plugins/Tortel/tests/StubRelease.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace TortelProjectCreatorTests
{

namespace fs = std::filesystem;
using PluginKitTests::Failure;
using PluginKitTests::HashOf;
using PluginKitTests::Json;
using PluginKitTests::Put;
using PluginKitTests::Read;
using QM::PluginKit::SFrameworkSiteAnswers;
using VS = std::vector<std::string>;

using TortelTests::kConfigureStub;
using TortelTests::kCore;
using TortelTests::kDatabaseTemplate;
using TortelTests::kReleaseSalt;
using TortelTests::MakeReleaseZip;

QM::Testing::CMariaDbServer& Server()
{
    return PluginKitTests::SiteServer();
}

// What PHP reads from a site's configuration: the three core values, then the default
// connection's five values and the test connection's.
std::string PhpReads(const std::string& sSite)
{
    return QM::Testing::RunTool(
        {L"php", L"-r",
         Win::FromUtf8(kConfigureStub) +
             L"include 'app/config/core.php'; include 'app/config/database.php'; $c = new DATABASE_CONFIG;"
             L"$a = [Configure::$v['Security.salt'], Configure::$v['Security.cipherSeed'], "
             L"Configure::$v['Security.level']];"
             L"foreach ([$c->default, $c->test] as $d) foreach (['host', 'login', 'password', 'database', "
             L"'prefix'] as $k)"
             L" $a[] = $d[$k]; echo json_encode($a, JSON_UNESCAPED_SLASHES);"},
        Win::FromUtf8(sSite));
}

const VS kTestConnection = {"localhost", "user", "password", "test_database_name", ""};

VS Joined(VS a, const VS& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

PluginKitTests::SFrameworkUnderTest Tortel()
{
    PluginKitTests::SFrameworkUnderTest framework;
    framework.sPackage = "tortel";
    framework.sVersion = "2.6.5";
    framework.sSettingKey = L"Tortel";
    framework.sDataFolder = "TortelData";
    framework.sKeptFolder = "Plugins/Tortel/kept";
    framework.sDownloadCaption = "Downloading Tortel";
    framework.sCannotDownload = L"Critical error: Cannot download Tortel";
    // The index's release spells its library folder in lower case, the fixed one as the
    // framework does: both are Tortel's.
    framework.fnMakeRelease =
        [](const std::string& sWork, const std::string& sName, const std::string& sMarker)
    { return MakeReleaseZip(sWork, sName, sMarker, sName == "indexed" ? "tortel" : "Tortel"); };
    framework.fnMarkerOf = [](const std::string& sSite)
    {
        for (const char* pszLib : {"/lib/Tortel", "/lib/tortel"})
            if (fs::exists(sSite + pszLib))
                return Read(sSite + pszLib + "/Core/Object.php");
        return std::string();
    };
    framework.fnAddAnswers = [](SFrameworkSiteAnswers& a)
    {
        a.mExtra[Tortel::kSaltAnswer] = L"abcdefghijABCDEFGHIJ0123456789abcdefghij";
        a.mExtra[Tortel::kCipherSeedAnswer] = L"12345678901234567890123456789";
    };
    return framework;
}

class TortelProjectCreator : public PluginKitTests::CFrameworkCreatorTest<Tortel::CTortelProjectCreator>
{
protected:
    TortelProjectCreator() : CFrameworkCreatorTest(Tortel()) {}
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
        EXPECT_NE(
            QM::Testing::RunTool({L"php", L"-l", Win::FromUtf8(Site() + pszFile)}, Win::FromUtf8(Site()))
                .find("No syntax errors"),
            std::string::npos);
    const std::string sHost = Server().Address();
    const std::string sPort = std::to_string(Server().Port());
    EXPECT_EQ(PhpReads(Site()), Json(Joined({sSalt, "12345678901234567890123456789", "medium",
                                             sHost + ":" + sPort, "o'brien", "p'a\\ss;--", "we`ird", "t'_"},
                                            kTestConnection)));
    const std::string sCore = Read(Site() + "/app/config/core.php");
    EXPECT_NE(sCore.find(" * Change it, e.g. Configure::write('Security.salt', 'your own');\r\n"),
              std::string::npos)
        << "a comment keeps its text\n"
        << sCore;
    EXPECT_NE(sCore.find("');\r\n\tConfigure::write('Security.level', 'medium');\r\n"), std::string::npos)
        << "each line's break kept, the unrelated line unchanged\n"
        << sCore;
    const std::string sDatabase = Read(Site() + "/app/config/database.php");
    EXPECT_NE(
        sDatabase.find("\t\t'persistent' => false,\n'host' => '" + sHost + ":" + sPort + "',\n'login' => "),
        std::string::npos)
        << sDatabase;
    EXPECT_NE(
        sDatabase.find(std::string(kDatabaseTemplate).substr(std::string(kDatabaseTemplate).find("\t);\n"))),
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
    EXPECT_NE(
        sFirst.find("\r\nConfigure::write('Security.salt', 'abcdefghijABCDEFGHIJ0123456789abcdefghij');\r\n"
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
        EXPECT_EQ(
            Failure([&] { Tortel::CTortelProjectCreator::EditDatabaseConfig(Win::FromUtf8(sFolder), a); }),
            L"(no error)");
        const std::string sDatabase = Read(sFolder + "/app/config/database.php");
        EXPECT_NE(sDatabase.find(c.pszHostLine), std::string::npos) << sDatabase;
        EXPECT_EQ(sDatabase.find("someone's"), std::string::npos);
    }

    fs::remove(sFolder + "/app/config/database.php.default");
    const std::wstring sNoTemplate = Failure(
        [&] {
            Tortel::CTortelProjectCreator::EditDatabaseConfig(Win::FromUtf8(sFolder),
                                                              SFrameworkSiteAnswers());
        });
    EXPECT_EQ(sNoTemplate.rfind(L"Critical error: Cannot correct Tortel settings file", 0), 0u)
        << Win::ToUtf8(sNoTemplate);

    fs::permissions(sFolder + "/app/config/core.php", fs::perms::owner_read | fs::perms::group_read);
    SFrameworkSiteAnswers a;
    a.mExtra[Tortel::kSaltAnswer] = L"x";
    const std::wstring sReadOnly =
        Failure([&] { Tortel::CTortelProjectCreator::EditCoreConfig(Win::FromUtf8(sFolder), a); });
    EXPECT_EQ(sReadOnly.rfind(L"Critical error: Cannot correct core.php file", 0), 0u)
        << Win::ToUtf8(sReadOnly);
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

// The steps every framework shares, run with Tortel's traits: a source without a verified
// release is passed over for the next (an error page or a wrong hash on the fixed release: the
// index; a wrong hash there: the kept archive), and with none left the run says so.
TEST_F(TortelProjectCreator, EachFailingSourceFallsThroughToTheNext)
{
    ExpectEachFailingSourceFallsThroughToTheNext();
}

// A refused grant is reported and widens nothing, with Tortel's traits.
TEST_F(TortelProjectCreator, ARefusedGrantIsReported)
{
    ExpectARefusedGrantIsReportedAndWidensNothing();
}

// Cancel while Tortel's release trickles in leaves nothing of the run.
TEST_F(TortelProjectCreator, CancelDuringTheDownloadLeavesNoDownloadBehind)
{
    ExpectCancelDuringTheDownloadLeavesNoDownloadBehind();
}

} // namespace TortelProjectCreatorTests
