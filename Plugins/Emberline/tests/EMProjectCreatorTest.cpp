// The Emberline site creator end to end, driven by an answers record as the wizard drives it: the
// loopback TLS fixture server standing in for the release's host and the signed download index
// (a stub release made at test time, not the framework), a real MariaDB of the test's own, and
// php's own web server over the made site, whose index.php reads both configuration files and
// connects with them. Every run goes through the creator's worker and progress window, offscreen.

#include "Plugins/Emberline/Components/Project/EMProjectCreator.h"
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
#include "Win/Gui/Responder.h"

#include <QTimer>
#include <QWidget>

#include <sodium.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace EMProjectCreatorTests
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

const char* const kConfig = "<?php\n"
                            "/*\r\n"
                            " | The URL of your site's root, for instance $config['base_url'] = 'http://example.com/';\r\n"
                            " */\r\n"
                            "$config['base_url'] = '';\r\n"
                            "$config['index_page'] = 'index.php';\r\n";
const char* const kDatabase = "<?php\n$active_group = 'default';\n$db['default'] = array(\n"
                              "\t'dsn'\t=> '',\n"
                              "\t'hostname' => 'localhost',\n"
                              "\t'username' => '',\n"
                              "\t'password' => '',\n"
                              "\t'database' => '',\n"
                              "\t'dbdriver' => 'mysqli',\n"
                              "\t'dbprefix' => '',\n"
                              ");\n";

// The stub release as its archive has it (a top folder).
std::string MakeReleaseZip(const std::string& sWork, const std::string& sName, const std::string& sMarker)
{
    const std::string sRoot = sWork + "/" + sName;
    const std::string sTop = sRoot + "/Emberline-3.0.0";
    Put(sTop + "/system/core/Emberline.php", "<?php // " + sMarker + "\n");
    Put(sTop + "/application/config/config.php", kConfig);
    Put(sTop + "/application/config/database.php", kDatabase);
    Put(sTop + "/index.php",
        "<?php\ninclude 'application/config/config.php';\ninclude 'application/config/database.php';\n"
        "$d = $db['default']; $h = $d['hostname']; $port = 3306;\n"
        "if (strpos($h, ':') !== false) { [$h, $port] = explode(':', $h, 2); }\n"
        "$c = mysqli_connect($h, $d['username'], $d['password'], $d['database'], (int) $port);\n"
        "echo \"Emberline site OK\\n\", mysqli_fetch_row(mysqli_query($c, 'SELECT DATABASE()'))[0], \"\\n\";\n");
    const std::string sZip = sRoot + ".zip";
    QM::Testing::RunTool({L"python3", L"-c",
                          L"import shutil,sys; shutil.make_archive(sys.argv[1][:-4], 'zip', sys.argv[2])",
                          Win::FromUtf8(sZip), Win::FromUtf8(sRoot)},
                         Win::FromUtf8(sWork));
    return Read(sZip);
}

// The answers of a run, as the wizard gives them.
class CAnswers final : public QM::PluginKit::IFrameworkSiteAnswers
{
public:
    SFrameworkSiteAnswers GetSiteAnswers() const override { return m_answers; }
    SFrameworkSiteAnswers m_answers;
};

using CWindows = PluginKitTests::CProgressWindows;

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

class EMProjectCreator : public ::testing::Test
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
        m_release = MakeReleaseZip(m_work.Path(), "release", "the fixed release");
        m_indexRelease = MakeReleaseZip(m_work.Path(), "indexed", "the index's release");
        Put(m_program.Path() + "/Plugins/trusted-keys",
            "# the fixture index's key\n" +
                QM::DbgChannel::ToHex(std::string(reinterpret_cast<char*>(m_public), sizeof m_public)) + "\n");
        KnowRelease("");
        StartServer();
        m_creator.Init(&m_app, &m_answers);
    }
    // A fresh fixture server (its log empty) serving both releases and the index.
    void StartServer()
    {
        m_pServer.reset();
        m_pServer = std::make_unique<CFixtureHttpServer>(CFixtureHttpServer::ETransport::Tls);
        ASSERT_TRUE(m_pServer->IsUp());
        setenv("QM_TEST_CA_FILE", m_pServer->CaFile().c_str(), 1);
        m_pServer->ServeFile("/archive/3.0.0.zip", m_release);
        m_pServer->ServeFile("/index/emberline-3.0.0.zip", m_indexRelease);
        ServeIndex(HashOf(m_indexRelease));
        m_app.m_store.Put(L"Emberline", L"ReleaseUrl", m_pServer->Url("/archive/3.0.0.zip"));
        m_app.m_store.Put(L"Plugins\\Frameworks", L"IndexUrl", m_pServer->Url("/index/frameworks.xml"));
    }
    void TearDown() override { unsetenv("QM_TEST_CA_FILE"); }

    // The plug-in's table of known releases with that hash for 3.0.0 (empty: as shipped).
    void KnowRelease(const std::string& sHash)
    {
        Put(m_program.Path() + "/Plugins/EmberlineData/releases.xml",
            "<releases><release name=\"emberline\" version=\"3.0.0\" sha256=\"" + sHash + "\"/></releases>");
    }
    void ServeIndex(const std::string& sHash)
    {
        const std::string sIndex = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<root>\n"
                                   "  <emberline link=\"emberline-3.0.0.zip\" size=\"" +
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
        a.sDbName = Win::FromUtf8("qm_em_" + sTag);
        a.sDbUser = Win::FromUtf8("qm_emu_" + sTag);
        a.sDbPassword = L"secret-" + Win::FromUtf8(sTag);
        a.sRootName = L"qm_admin";
        a.sRootPassword = Win::FromUtf8(Server().AdminPassword());
        a.sProjectUrl = L"http://127.0.0.1/" + Win::FromUtf8(sTag) + L"/";
        a.bUseDb = true;
        return a;
    }
    std::wstring Create(const std::string& sSite)
    {
        fs::create_directories(sSite);
        return Failure([&] { m_creator.Create(Win::FromUtf8(sSite)); });
    }
    // The paths the fixture server was asked for.
    VS Requested() const
    {
        VS a;
        for (const auto& request : m_pServer->Requests())
            a.push_back(request.sTarget);
        return a;
    }
    std::vector<fs::path> KeptArchives() const
    {
        std::vector<fs::path> a;
        const fs::path kept = fs::path(m_data.Path()) / "Plugins/Emberline/kept";
        if (fs::exists(kept))
            for (const auto& entry : fs::directory_iterator(kept))
                a.push_back(entry.path());
        return a;
    }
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

    QM::Testing::CTempFolder m_data{"qm_emcreate_data"};
    QM::Testing::CTempFolder m_program{"qm_emcreate_program"};
    QM::Testing::CTempFolder m_work{"qm_emcreate"};
    std::unique_ptr<CFixtureHttpServer> m_pServer;
    PluginKitTests::CSiteApplication m_app;
    CAnswers m_answers;
    Emberline::CEMProjectCreator m_creator;
    unsigned char m_public[crypto_sign_PUBLICKEYBYTES];
    unsigned char m_secret[crypto_sign_SECRETKEYBYTES];
    std::string m_release, m_indexRelease;
};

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

    EXPECT_EQ(windows.m_aCaptions, (VS{"Downloading Emberline", "Unpacking files",
                                       "Configuring", "Creating database user", "Creating database"}));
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
    EXPECT_EQ(windows.m_aCaptions, (VS{"Downloading Emberline", "Unpacking files", "Configuring", "Creating database"}))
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
    EXPECT_NE(Read(Site("two") + "/application/config/config.php").find("$config['base_url'] = 'http://127.0.0.1/nodb/';\r\n"),
              std::string::npos);
    EXPECT_EQ(Server().Sql("SHOW DATABASES LIKE 'qm_em_nodb';"), "");
}

// Each source that cannot give a verified release is passed over for the next: an error page, a
// wrong hash and no hash at all fall through to the index; a wrong hash there to the kept archive
// of a hash the run expects; with nothing left, "Cannot download Emberline".
TEST_F(EMProjectCreator, EachFailingSourceFallsThroughToTheNext)
{
    struct SCase
    {
        const char* pszName;
        std::function<void()> fnArrange;
        const char* pszMarker; // nullptr: the run fails
        VS aRequested;
    };
    const std::string sKeptName = "emberline-3.0.0-" + HashOf(m_release) + ".zip";
    const std::vector<SCase> aCases = {
        {"error page", [&] { KnowRelease(HashOf(m_release)); m_pServer->AddStatus("/archive/3.0.0.zip", 404, "<h1>gone</h1>"); },
         "the index's release", {"/archive/3.0.0.zip", "/index/frameworks.xml", "/index/frameworks.xml.sig", "/index/emberline-3.0.0.zip"}},
        {"wrong hash", [&] { KnowRelease(HashOf(m_indexRelease + "x")); },
         "the index's release", {"/archive/3.0.0.zip", "/index/frameworks.xml", "/index/frameworks.xml.sig", "/index/emberline-3.0.0.zip"}},
        {"no hash", [&] { KnowRelease(""); },
         "the index's release", {"/index/frameworks.xml", "/index/frameworks.xml.sig", "/index/emberline-3.0.0.zip"}},
        {"kept archive", [&] {
             KnowRelease(HashOf(m_release));
             m_app.m_store.Put(L"Emberline", L"ReleaseUrl", L"ftp://127.0.0.1/3.0.0.zip");
             ServeIndex(HashOf("not the release"));
             Put(m_data.Path() + "/Plugins/Emberline/kept/" + sKeptName, m_release); },
         "the fixed release", {"/index/frameworks.xml", "/index/frameworks.xml.sig", "/index/emberline-3.0.0.zip"}},
        {"nothing", [&] {
             KnowRelease(HashOf(m_release));
             m_pServer->AddStatus("/archive/3.0.0.zip", 500, "down");
             ServeIndex(HashOf("not the release")); },
         nullptr, {"/archive/3.0.0.zip", "/index/frameworks.xml", "/index/frameworks.xml.sig", "/index/emberline-3.0.0.zip"}},
    };
    int n = 0;
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.pszName);
        // A fresh server each time, and no kept archive of an earlier case.
        fs::remove_all(m_data.Path() + "/Plugins/Emberline/kept");
        StartServer();
        CWindows windows;
        m_answers.m_answers = Answers("src" + std::to_string(n));
        m_answers.m_answers.bUseDb = false;
        c.fnArrange();
        const std::string sSite = Site("src" + std::to_string(n++));
        const std::wstring sError = Create(sSite);
        if (c.pszMarker)
        {
            EXPECT_EQ(sError, L"(no error)");
            EXPECT_EQ(Read(sSite + "/system/core/Emberline.php"), std::string("<?php // ") + c.pszMarker + "\n");
        }
        else
        {
            EXPECT_EQ(sError.rfind(L"Critical error: Cannot download Emberline\n", 0), 0u) << Win::ToUtf8(sError);
            EXPECT_FALSE(fs::exists(sSite + "/system"));
        }
        EXPECT_EQ(Requested(), c.aRequested);
    }
}

// A refused grant ends the run with the server's text after "Grant error:: ", and no account of
// any host is made in its stead; a read-only config.php is reported and left as it is.
TEST_F(EMProjectCreator, ARefusedGrantAndAReadOnlyConfigurationAreReported)
{
    const std::string sHost = Server().Address();
    Server().Sql("CREATE USER 'qm_em_weak'@'" + sHost + "' IDENTIFIED BY 'weak'; GRANT CREATE USER ON *.* TO 'qm_em_weak'@'" +
                 sHost + "';");
    CWindows windows;
    m_answers.m_answers = Answers("grant");
    m_answers.m_answers.sRootName = L"qm_em_weak";
    m_answers.m_answers.sRootPassword = L"weak";
    const std::wstring sError = Create(Site());
    EXPECT_EQ(sError.rfind(L"Critical error: Grant error:: ", 0), 0u) << Win::ToUtf8(sError);
    EXPECT_EQ(sError.find(L"secret-grant"), std::wstring::npos) << "no password in the message";
    EXPECT_EQ(Server().Sql("SELECT COUNT(*) FROM mysql.user WHERE User = 'qm_emu_grant' AND Host = '%';"), "0\n");
    EXPECT_TRUE(fs::is_regular_file(Site() + "/system/core/Emberline.php")) << "what was written stays";

    const std::string sConfig = Site() + "/application/config/config.php";
    const std::string sBefore = Read(sConfig);
    fs::permissions(sConfig, fs::perms::owner_read | fs::perms::group_read);
    const std::wstring sReadOnly = Failure([&] { Emberline::CEMProjectCreator::EditConfig(Win::FromUtf8(Site()), m_answers.m_answers); });
    EXPECT_EQ(sReadOnly.rfind(L"Critical error: Cannot correct Emberline settings file", 0), 0u) << Win::ToUtf8(sReadOnly);
    EXPECT_EQ(Read(sConfig), sBefore);
    fs::remove(Site() + "/application/config/database.php");
    const std::wstring sMissing =
        Failure([&] { Emberline::CEMProjectCreator::EditDatabaseConfig(Win::FromUtf8(Site()), m_answers.m_answers); });
    EXPECT_EQ(sMissing.rfind(L"Critical error: Cannot correct Emberline database settings file", 0), 0u)
        << Win::ToUtf8(sMissing);
}

// Cancel while the release trickles in ends the run with "Cancelled": no download of that run
// is left, neither a temporary file nor a kept archive, and nothing reached the site folder.
TEST_F(EMProjectCreator, CancelDuringTheDownloadLeavesNoDownloadBehind)
{
    KnowRelease(HashOf(std::string(8u << 20, 'z')));
    m_pServer->AddTrickle("/archive/3.0.0.zip", std::string(8u << 20, 'z'), 16384, 20);
    CWindows windows;
    bool bCancelled = false;
    windows.m_fnWatch = [&bCancelled](QM::PluginKit::COperationProgressCtrl& window)
    {
        if (!bCancelled && window.GetWindowText() == L"Downloading Emberline" && window.GetPerMille() >= 10)
        {
            bCancelled = true;
            window.ClickButton(Win::IDCANCEL);
        }
    };
    m_answers.m_answers = Answers("cancel");
    EXPECT_EQ(Create(Site()), L"Critical error: Cancelled");
    EXPECT_TRUE(bCancelled);
    EXPECT_TRUE(KeptArchives().empty());
    EXPECT_TRUE(fs::is_empty(Site()));
    EXPECT_EQ(Requested(), (VS{"/archive/3.0.0.zip"})) << "no further source after Cancel";
    for (const auto& entry : fs::recursive_directory_iterator(m_data.Path() + "/Plugins"))
        EXPECT_TRUE(entry.is_directory()) << entry.path();
}

} // namespace EMProjectCreatorTests
