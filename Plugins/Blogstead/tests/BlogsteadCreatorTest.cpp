// The Blogstead site creator driven by a values record as the site wizard drives it: the loopback
// TLS fixture server standing in for the CMS's latest package with its published SHA-256 and for
// the signed download index (stub packages of the CMS's layout made at test time, under a top
// folder), a real MariaDB of the test's own, and php's own web server serving the site while the
// stub installer connects with the made wp-config.php and writes the title into the new database.
// Every run goes through the creator's worker and progress window, offscreen.

#include "Plugins/Blogstead/Components/Project/BXProjectCreator.h"

#include "Lib/pluginkit/tests/IndexKey.h"
#include "Lib/pluginkit/tests/ProgressWindows.h"
#include "Lib/pluginkit/tests/SiteApplication.h"
#include "Lib/pluginkit/tests/SiteFiles.h"
#include "Lib/testing/FixtureHttpServer.h"
#include "Lib/testing/MariaDbServer.h"
#include "Lib/testing/PhpSiteServer.h"
#include "Lib/testing/TempFolder.h"
#include "Lib/testing/TempUserData.h"
#include "Win/CodePage.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace
{

namespace fs = std::filesystem;
using Blogstead::SBXSiteValues;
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

constexpr const char* kCannot = "Critical error: Cannot execute installation script\nCheck you project url";

// The CMS's files the creator and its installer script need, in their places. wp_install
// connects with the constants of the made wp-config.php, makes the options table with the
// title, and records what it was given; the login "refused" gets the installer's error, "slow"
// waits (at most 20 s) until the file "go" is in the site.
std::string StubLoad()
{
    return R"PHP(<?php
require __DIR__ . '/wp-config.php';
[$qm_host, $qm_port] = array_pad(explode(':', DB_HOST, 2), 2, 0);
$qm_db = new mysqli($qm_host, DB_USER, DB_PASSWORD, DB_NAME, (int) $qm_port);
$qm_db->set_charset('utf8mb4');
class QmDb { function db_version() { global $qm_db; return $qm_db->server_info; } }
$wpdb = new QmDb();
$required_php_version = '7.0';
$required_mysql_version = '5.5';
define('WP_CONTENT_DIR', __DIR__ . '/wp-content');
class WP_Error { function __construct(public $m) {} function get_error_message() { return $this->m; } }
function is_wp_error($x) { return $x instanceof WP_Error; }
function wp_slash($x) { return addslashes($x); }
function wp_install($title, $user, $mail, $public, $deprecated, $password) {
  global $qm_db, $table_prefix;
  if ($user === 'refused') return new WP_Error('<b>Sorry</b>, that user name is not allowed.');
  if ($user === 'slow') {
    touch(__DIR__ . '/started');
    for ($n = 0; $n < 200 && !file_exists(__DIR__ . '/go'); ++$n) usleep(100000);
  }
  $t = '`' . str_replace('`', '``', $table_prefix . 'options') . '`';
  $qm_db->query("CREATE TABLE $t (option_name varchar(64), option_value longtext)");
  $s = $qm_db->prepare("INSERT INTO $t VALUES ('blogname', ?)");
  $s->bind_param('s', $title);
  $s->execute();
  file_put_contents(__DIR__ . '/installed.json', json_encode([$title, $user, $mail, $public, $password],
                    JSON_UNESCAPED_UNICODE | JSON_UNESCAPED_SLASHES));
  return ['user_id' => 1, 'password' => ''];
}
)PHP";
}

// The CMS's sample with a blank inside the parentheses, as its current release writes it.
std::string StubSample(bool bWithDbName)
{
    std::string s = "<?php\n";
    if (bWithDbName)
        s += "define( 'DB_NAME', 'database_name_here' );\n";
    s += "define( 'DB_USER', 'username_here' );\n"
         "define( 'DB_PASSWORD', 'password_here' );\n"
         "define( 'DB_HOST', 'localhost' );\n"
         "define( 'DB_CHARSET', 'utf8' );\n";
    for (const char* pszKey : {"AUTH_KEY", "SECURE_AUTH_KEY", "LOGGED_IN_KEY", "NONCE_KEY", "AUTH_SALT",
                               "SECURE_AUTH_SALT", "LOGGED_IN_SALT", "NONCE_SALT"})
        s += std::string("define( '") + pszKey + "', 'put your unique phrase here' );\n";
    return s + "$table_prefix = 'wp_';\n";
}

struct SPackageShape
{
    bool bWithDbName = true;
    bool bWithLoad = true;
};

// A stub package below sWork/sName, zipped under its top folder "wordpress", the marker in
// marker.txt.
std::string MakePackage(const std::string& sWork, const std::string& sName, const std::string& sMarker,
                        SPackageShape shape = {})
{
    const std::string sTop = sWork + "/" + sName + "/wordpress";
    if (shape.bWithLoad)
        Put(sTop + "/wp-load.php", StubLoad());
    Put(sTop + "/wp-config-sample.php", StubSample(shape.bWithDbName));
    Put(sTop + "/wp-admin/includes/upgrade.php", "<?php\n");
    Put(sTop + "/wp-includes/wp-db.php", "<?php\n");
    Put(sTop + "/marker.txt", sMarker);
    return PluginKitTests::ZipOf(sWork, sWork + "/" + sName);
}

bool AnyScriptLeft(const std::string& sSite)
{
    for (const auto& entry : fs::recursive_directory_iterator(sSite))
        if (entry.path().filename().string().rfind("qmtempinst", 0) == 0)
            return true;
    return false;
}

class BlogsteadCreator : public ::testing::Test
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
        m_latest = MakePackage(m_work.Path(), "latest", "latest");
        m_indexed = MakePackage(m_work.Path(), "indexed", "index");
        StartServer();
        m_creator.Init(&m_app);
        m_creator.SetErrorPageShower(
            [this](const std::wstring& sPage)
            {
                struct stat st{};
                ASSERT_EQ(stat(Win::ToUtf8(sPage).c_str(), &st), 0);
                EXPECT_EQ(st.st_mode & 0777, 0600u) << "the page may echo what was typed";
                EXPECT_EQ(fs::path(Win::ToUtf8(sPage)).parent_path(), fs::path(m_data.Path()) / "Plugins/Blogstead");
                m_aPages.push_back(Read(Win::ToUtf8(sPage)));
                m_sPagePath = Win::ToUtf8(sPage);
            });
    }
    void TearDown() override { unsetenv("QM_TEST_CA_FILE"); }

    // A fresh server (its log empty): the latest package and its SHA-256 as sha256sum writes it,
    // the index's package, and the signed index.
    void StartServer(bool bLatest = true, bool bHash = true, bool bIndex = true)
    {
        m_pServer.reset();
        m_pServer =
            std::make_unique<QM::Testing::CFixtureHttpServer>(QM::Testing::CFixtureHttpServer::ETransport::Tls);
        ASSERT_TRUE(m_pServer->IsUp());
        setenv("QM_TEST_CA_FILE", m_pServer->CaFile().c_str(), 1);
        if (bLatest)
            m_pServer->ServeFile("/latest.zip", m_latest);
        if (bHash)
            m_pServer->ServeFile("/latest.zip.sha256", HashOf(m_latest) + "  latest.zip\n");
        m_pServer->ServeFile("/index/blogstead.zip", m_indexed);
        if (bIndex)
            ServeIndex();
        m_app.m_store.Put(L"Blogstead", L"LatestPackage", m_pServer->Url("/latest.zip"));
        m_app.m_store.Put(L"Blogstead", L"LatestPackageSha256Url", L"");
        m_app.m_store.Put(L"Plugins\\Frameworks", L"IndexUrl", m_pServer->Url("/index/frameworks.xml"));
    }
    void ServeIndex()
    {
        const std::string sIndex = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<root>\n  <blogstead link=\"blogstead.zip\" size=\"" +
                                   std::to_string(m_indexed.size()) + "\" sha256=\"" + HashOf(m_indexed) +
                                   "\"/>\n</root>\n";
        m_key.Serve(*m_pServer, "/index/frameworks.xml", sIndex);
    }
    VS Requested() const
    {
        VS a;
        for (const auto& request : m_pServer->Requests())
            a.push_back(request.sTarget);
        return a;
    }

    // Sound values for a site with a database of its own, named from sTag.
    static SBXSiteValues Values(const std::string& sTag)
    {
        SBXSiteValues v;
        v.sDbHost = Win::FromUtf8(Server().Address());
        v.sDbPort = std::to_wstring(Server().Port());
        v.nDbPort = Server().Port();
        v.sDbName = Win::FromUtf8("qm_bx_" + sTag);
        v.sDbUser = Win::FromUtf8("qm_bxu_" + sTag);
        v.sDbPassword = L"secret-" + Win::FromUtf8(sTag);
        v.sRootName = L"qm_admin";
        v.sRootPassword = Win::FromUtf8(Server().AdminPassword());
        v.sTablePrefix = L"wp_";
        v.sBlogTitle = L"Blog " + Win::FromUtf8(sTag);
        v.sAdminLogin = L"boss";
        v.sAdminPassword = v.sConfirmPassword = L"admin-pw";
        v.sAdminMail = L"boss@example.org";
        v.bPublic = true;
        return v;
    }
    std::string Site(const std::string& sTag) const { return m_work.Path() + "/site_" + sTag; }
    // A run over the site folder, php -S serving it at the values' address unless one is given.
    std::wstring Create(const std::string& sSite, SBXSiteValues values, bool bServe = true)
    {
        fs::create_directories(sSite);
        std::unique_ptr<QM::Testing::CPhpSiteServer> pWeb;
        if (bServe)
        {
            pWeb = std::make_unique<QM::Testing::CPhpSiteServer>(sSite);
            if (!pWeb->IsUp())
                return L"php -S did not start";
            values.sProjectUrl = pWeb->Url("/");
        }
        return Failure([&] { m_creator.Run(Win::FromUtf8(sSite), values); });
    }
    std::string Title(const std::string& sTag) const
    {
        return Server().Sql("SELECT option_value FROM `qm_bx_" + sTag + "`.`wp_options`;");
    }

    QM::Testing::CTempFolder m_data{"qm_bxcdata"};
    QM::Testing::CTempFolder m_program{"qm_bxcprog"};
    QM::Testing::CTempFolder m_work{"qm_bxcwork"};
    PluginKitTests::CSiteApplication m_app;
    PluginKitTests::CProgressWindows m_windows;
    std::unique_ptr<QM::Testing::CFixtureHttpServer> m_pServer;
    PluginKitTests::CIndexKey m_key;
    std::string m_latest, m_indexed;
    std::vector<std::string> m_aPages;
    std::string m_sPagePath;
    Blogstead::CBXProjectCreator m_creator;
};

// The latest package with its published hash: unpacked without its top folder, configured from
// the sample, the database made in utf8mb4 with the user's rights alone, and the installer run
// over php -S with exactly the typed values (quotes, backslashes, "$", "?>", a 4-byte character),
// which connected with the made configuration and stored the title; no script left. A second
// site takes the kept archive: the hash is asked for again, the package is not.
TEST_F(BlogsteadCreator, MakesASiteFromTheLatestPackageAndTheInstallerGetsExactlyTheTypedValues)
{
    SBXSiteValues values = Values("latest");
    values.sDbPassword = L"it's\\pw $x ?>";
    values.sBlogTitle = L"Tom's \"blog\" \\ $x ?> \U0001F600";
    values.sAdminLogin = L"bo'ss\\";
    values.sAdminPassword = values.sConfirmPassword = L"p'w\\\"$";
    values.bPublic = false;
    const std::string sSite = Site("latest");
    ASSERT_EQ(Create(sSite, values), L"(no error)");

    EXPECT_EQ(Requested(), (VS{"/latest.zip.sha256", "/latest.zip"}));
    EXPECT_EQ(Read(sSite + "/marker.txt"), "latest");
    EXPECT_FALSE(fs::exists(sSite + "/wordpress")) << "the package's top folder is stripped";
    EXPECT_FALSE(fs::exists(sSite + "/wp-config-sample.php"));
    EXPECT_NE(Read(sSite + "/wp-config.php").find(R"(define('DB_PASSWORD', 'it\'s\\pw $x ?>');)"), std::string::npos);
    EXPECT_EQ(Read(sSite + "/installed.json"),
              R"(["Tom's \"blog\" \\ $x ?> )" + Win::ToUtf8(L"\U0001F600") + R"(","bo'ss\\","boss@example.org",0,"p\\'w\\\\\\\"$"])")
        << "the password slashed, as the CMS's login compares it";
    EXPECT_EQ(Title("latest"), Win::ToUtf8(values.sBlogTitle) + "\n");
    EXPECT_EQ(Server().Sql("SELECT DEFAULT_CHARACTER_SET_NAME FROM information_schema.SCHEMATA WHERE "
                           "SCHEMA_NAME = 'qm_bx_latest';"),
              "utf8mb4\n");
    EXPECT_NE(Server().Sql("SHOW GRANTS FOR 'qm_bxu_latest'@'" + Server().Address() + "';").find("`qm\\_bx\\_latest`.*"),
              std::string::npos);
    EXPECT_FALSE(AnyScriptLeft(sSite));
    EXPECT_EQ(m_windows.m_aCaptions.front(), "Downloading Blogstead");
    EXPECT_NE(std::find(m_windows.m_aCaptions.begin(), m_windows.m_aCaptions.end(), "Running the Blogstead installer"),
              m_windows.m_aCaptions.end());
    EXPECT_TRUE(fs::exists(m_data.Path() + "/Plugins/Blogstead/kept/blogstead-latest-" + HashOf(m_latest) + ".zip"));

    StartServer(false);
    const std::string sSecond = Site("again");
    ASSERT_EQ(Create(sSecond, Values("again")), L"(no error)");
    EXPECT_EQ(Requested(), VS{"/latest.zip.sha256"});
    EXPECT_EQ(Read(sSecond + "/marker.txt"), "latest");
    EXPECT_EQ(Title("again"), "Blog again\n");
}

// The latest package is taken only with a hash from its own host that it matches; otherwise the
// signed index's package serves (downloaded once, then its kept archive), and without either
// nothing is made.
TEST_F(BlogsteadCreator, TheLatestPackageNeedsItsOwnHostsHashElseTheIndexServes)
{
    QM::Testing::CFixtureHttpServer other(QM::Testing::CFixtureHttpServer::ETransport::Tls);
    const struct
    {
        const char* pszTag;
        std::function<void()> fnArrange;
        const char* pszMarker; // empty: nothing is made
        VS aRequests;
    } kCases[] = {
        {"wronghash",
         [&] { m_pServer->ServeFile("/latest.zip.sha256", HashOf("other bytes") + "\n"); },
         "index",
         {"/latest.zip.sha256", "/latest.zip", "/index/frameworks.xml", "/index/frameworks.xml.sig",
          "/index/blogstead.zip"}},
        {"nohash",
         [&] { StartServer(true, false); },
         "index",
         {"/latest.zip.sha256", "/index/frameworks.xml", "/index/frameworks.xml.sig"}},
        {"notahash",
         [&] { m_pServer->ServeFile("/latest.zip.sha256", "<html>moved</html>\n"); },
         "index",
         {"/latest.zip.sha256", "/index/frameworks.xml", "/index/frameworks.xml.sig"}},
        {"otherhost",
         [&]
         {
             other.ServeFile("/latest.zip.sha256", HashOf(m_latest) + "\n");
             m_app.m_store.Put(L"Blogstead", L"LatestPackageSha256Url", other.Url("/latest.zip.sha256"));
         },
         "index",
         {"/index/frameworks.xml", "/index/frameworks.xml.sig"}},
        {"nothing", [&] { StartServer(false, true, false); }, "", {"/latest.zip.sha256", "/latest.zip",
                                                                    "/index/frameworks.xml"}},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.pszTag);
        StartServer();
        c.fnArrange();
        const std::string sSite = Site(c.pszTag);
        const std::wstring sError = Create(sSite, Values(c.pszTag));
        if (*c.pszMarker)
        {
            EXPECT_EQ(sError, L"(no error)");
            EXPECT_EQ(Read(sSite + "/marker.txt"), c.pszMarker);
            EXPECT_EQ(Title(c.pszTag), "Blog " + std::string(c.pszTag) + "\n");
        }
        else
        {
            EXPECT_EQ(sError.rfind(L"Critical error: Cannot download blogstead", 0), 0u) << Win::ToUtf8(sError);
            EXPECT_TRUE(fs::is_empty(sSite)) << "nothing unpacked";
        }
        EXPECT_EQ(Requested(), c.aRequests);
        EXPECT_TRUE(other.Requests().empty()) << "another host never vouches for the package";
    }
}

// Each step's failure with its text: the package without the CMS's layout, a sample without
// DB_NAME, a root login that fails, an installer that answers with its error (its page shown
// from the private state folder and removed after), an address nothing serves and one that is no
// web address; the script never stays.
TEST_F(BlogsteadCreator, EachFailingStepEndsTheRunWithItsText)
{
    const struct
    {
        const char* pszTag;
        SPackageShape shape;
        std::function<void(SBXSiteValues&)> fnValues;
        bool bServe;
        std::wstring sError; // the message's beginning
        const char* pszPage; // what the shown page holds; empty: none is shown
    } kCases[] = {
        {"layout", {true, false}, {}, true, L"Critical error: Cannot download blogstead", ""},
        {"sample", {false, true}, {}, true, L"Critical error: Cannot correct blogstead settings file: ", ""},
        {"root", {}, [](SBXSiteValues& v) { v.sRootPassword = L"wrong"; }, true,
         L"Critical error: MySQL connection failed:: ", ""},
        {"refused", {}, [](SBXSiteValues& v) { v.sAdminLogin = L"refused"; }, true, Win::FromUtf8(kCannot),
         "<html><body><b>Sorry</b>, that user name is not allowed.</body></html>"},
        {"noserver", {}, [](SBXSiteValues& v) { v.sProjectUrl = L"http://127.0.0.1:1/"; }, false,
         Win::FromUtf8(std::string(kCannot) + "\n"), ""},
        {"notweb", {}, [](SBXSiteValues& v) { v.sProjectUrl = L"ftp://127.0.0.1/site/"; }, false,
         Win::FromUtf8(std::string(kCannot) + "\n"), ""},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.pszTag);
        m_latest = MakePackage(m_work.Path(), std::string("pkg_") + c.pszTag, "latest", c.shape);
        m_indexed = m_latest;
        StartServer();
        m_aPages.clear();
        SBXSiteValues values = Values(c.pszTag);
        if (c.fnValues)
            c.fnValues(values);
        const std::string sSite = Site(c.pszTag);
        const std::wstring sError = Create(sSite, values, c.bServe);
        EXPECT_EQ(sError.rfind(c.sError, 0), 0u) << Win::ToUtf8(sError);
        EXPECT_EQ(m_aPages, *c.pszPage ? VS{c.pszPage} : VS{});
        if (*c.pszPage)
        {
            EXPECT_FALSE(fs::exists(m_sPagePath)) << "the page is removed once seen";
        }
        EXPECT_FALSE(AnyScriptLeft(sSite));
    }
    EXPECT_EQ(Server().Sql("SELECT COUNT(*) FROM information_schema.SCHEMATA WHERE SCHEMA_NAME = 'qm_bx_sample';"),
              "0\n")
        << "a configuration that could not be written stops the run before the database";
}

// Cancel while the installer runs: the run ends with "Cancelled" and the script is gone.
TEST_F(BlogsteadCreator, CancelWhileTheInstallerRunsLeavesNoScript)
{
    const std::string sSite = Site("cancel");
    bool bCancelled = false;
    m_windows.m_fnWatch = [&](QM::PluginKit::COperationProgressCtrl& window)
    {
        if (!bCancelled && fs::exists(sSite + "/started"))
        {
            bCancelled = true;
            window.ClickButton(Win::IDCANCEL);
        }
    };
    SBXSiteValues values = Values("cancel");
    values.sAdminLogin = L"slow";
    const std::wstring sError = Create(sSite, values);
    Put(sSite + "/go", "");
    EXPECT_TRUE(bCancelled);
    EXPECT_EQ(sError, L"Critical error: Cancelled");
    EXPECT_FALSE(AnyScriptLeft(sSite));
}

} // namespace
