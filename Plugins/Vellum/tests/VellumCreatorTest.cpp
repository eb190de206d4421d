// The Vellum site creator end to end, driven by a values record as the site wizard drives it: the
// loopback TLS fixture server standing in for the CMS's download page, its file server and the
// signed download index (stub packages of the release layout made at test time, not the CMS), a
// real MariaDB of the test's own, php-cli reading the made configuration.php back and checking the
// administrator's hash with password_verify, and php's own web server over the made site. Every
// run goes through the creator's worker and progress window, offscreen.

#include "Plugins/Vellum/Components/Project/VellumProjectCreator.h"

#include "Lib/pluginkit/MySqlProvisioner.h"
#include "Lib/pluginkit/tests/FrameworkCreatorTest.h"
#include "Lib/pluginkit/tests/IndexKey.h"
#include "Lib/pluginkit/tests/ProgressWindows.h"
#include "Lib/pluginkit/tests/SiteApplication.h"
#include "Lib/pluginkit/tests/SiteFiles.h"
#include "Lib/testing/FixtureHttpServer.h"
#include "Lib/testing/MariaDbServer.h"
#include "Lib/testing/PhpSiteServer.h"
#include "Lib/testing/RunTool.h"
#include "Lib/testing/TempFolder.h"
#include "Lib/testing/TempUserData.h"
#include "Plugins/Vellum/tests/VellumStubPackage.h"
#include "Win/CodePage.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace VellumCreatorTests
{

namespace fs = std::filesystem;
using PluginKitTests::Failure;
using PluginKitTests::HashOf;
using PluginKitTests::Json;
using PluginKitTests::Put;
using PluginKitTests::Read;
using Vellum::SVellumSiteValues;
using VS = std::vector<std::string>;

QM::Testing::CMariaDbServer& Server()
{
    return PluginKitTests::SiteServer();
}

using VellumTests::kConfigDist;
using VellumTests::MakePackage;
using VellumTests::VellumSql;

class VellumCreator : public ::testing::Test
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
        Put(m_program.Path() + "/Plugins/VellumData/releases.xml",
            Read(QM_VELLUM_DATA_FOLDER "/releases.xml"));
        m_package3 = MakePackage(m_work.Path(), "v3", false, "page 3.x");
        m_package25 = MakePackage(m_work.Path(), "v25", true, "index 2.5");
        StartServer();
        m_creator.Init(&m_app);
    }
    void TearDown() override { unsetenv("QM_TEST_CA_FILE"); }

    // A fresh server: the download page links the 3.x package (relative, on the file server)
    // with its hash; the index lists both lines.
    void StartServer()
    {
        m_pServer.reset();
        m_pServer = std::make_unique<QM::Testing::CFixtureHttpServer>(
            QM::Testing::CFixtureHttpServer::ETransport::Tls);
        ASSERT_TRUE(m_pServer->IsUp());
        setenv("QM_TEST_CA_FILE", m_pServer->CaFile().c_str(), 1);
        m_pServer->ServeFile(kPackage3Path, m_package3);
        m_pServer->ServeFile("/index/vellum25.zip", m_package25);
        m_pServer->ServeFile("/index/vellum30.zip", m_package3);
        ServePage(kPackage3Link, HashOf(m_package3));
        ServeIndex(HashOf(m_package25), HashOf(m_package3));
        m_app.m_store.Put(L"Vellum", L"DownloadPage", m_pServer->Url("/download"));
        m_app.m_store.Put(L"Vellum", L"FileServer", L"https://" + m_pServer->HostAndPort());
        m_app.m_store.Put(L"Plugins\\Frameworks", L"IndexUrl", m_pServer->Url("/index/frameworks.xml"));
    }
    void ServePage(const std::string& sLink, const std::string& sHash)
    {
        m_pServer->ServeFile("/download", "<html><body><h1>Downloads</h1>\n<p><a class=\"pkg\" href=\"" +
                                              sLink + "\">Vellum 3.4.1 Full Package</a> SHA256: <code>" +
                                              sHash + "</code></p>\n</body></html>\n");
    }
    void ServeIndex(const std::string& sHash25, const std::string& sHash30)
    {
        const std::string sIndex = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<root>\n"
                                   "  <vellum25 link=\"vellum25.zip\" size=\"" +
                                   std::to_string(m_package25.size()) + "\" sha256=\"" + sHash25 +
                                   "\"/>\n  <vellum30 link=\"vellum30.zip\" sha256=\"" + sHash30 +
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
    std::string Site(const std::string& sName) const { return m_work.Path() + "/" + sName; }

    // Sound values for a site with a database of its own, named from sTag.
    SVellumSiteValues Values(const std::string& sTag, const char* pszRelease = "3.x") const
    {
        SVellumSiteValues v;
        v.sDbHost = Win::FromUtf8(Server().Address());
        v.sDbPort = std::to_wstring(Server().Port());
        v.nDbPort = Server().Port();
        v.sDbName = Win::FromUtf8("qm_vl_" + sTag);
        v.sDbUser = Win::FromUtf8("qm_vlu_" + sTag);
        v.sDbPassword = L"secret-" + Win::FromUtf8(sTag);
        v.sRootName = L"qm_admin";
        v.sRootPassword = Win::FromUtf8(Server().AdminPassword());
        v.sTablePrefix = L"jos_";
        v.sAdminLogin = L"Admin";
        v.sAdminPassword = v.sConfirmPassword = L"admin-pw";
        v.sAdminMail = L"admin@example.org";
        v.sSiteName = L"Site " + Win::FromUtf8(sTag);
        v.sSecret = L"Qm7rWx2KpLd9TnZb";
        v.sFtpHost = L"127.0.0.1";
        v.sFtpPort = L"21";
        v.sTmpPath = L"/tmp";
        v.sLogPath = L"/var/logs";
        v.sVellumVersion = Win::FromUtf8(pszRelease);
        return v;
    }
    std::wstring Create(const std::string& sSite, const SVellumSiteValues& values)
    {
        fs::create_directories(sSite);
        return Failure([&] { m_creator.Run(Win::FromUtf8(sSite), values); });
    }
    // What PHP reads from the site's configuration.php, and whether the stored hash of the
    // administrator passes password_verify with sPassword, over the configuration's connection.
    static std::string PhpCheck(const std::string& sSite, const std::string& sLogin,
                                const std::string& sPassword)
    {
        return QM::Testing::RunTool(
            {L"php", L"-r",
             L"include 'configuration.php'; $c = new VEzoder; [$h, $p] = array_pad(explode(':', $c->host), "
             L"2, 0);"
             L"$m = new mysqli($h, $c->user, $c->password, $c->db, (int)$p);"
             L"$s = $m->prepare('SELECT `password` FROM `' . str_replace('`', '``', $c->dbprefix) . 'users` "
             L"WHERE "
             L"`username` = ?'); $s->bind_param('s', $argv[1]); $s->execute(); $hash = "
             L"$s->get_result()->fetch_row()[0];"
             L"echo json_encode([$c->sitename, $c->user, $c->password, $c->db, $c->dbprefix, $c->secret, "
             L"$c->ftp_pass,"
             L" $c->ftp_enable, $c->mailfrom, password_verify($argv[2], $hash) ? 'verified' : 'refused',"
             L" substr($hash, 0, 7)], JSON_UNESCAPED_SLASHES|JSON_UNESCAPED_UNICODE);",
             Win::FromUtf8(sLogin), Win::FromUtf8(sPassword)},
            Win::FromUtf8(sSite));
    }

    static constexpr const char* kPackage3Path = "/files/Vellum_3.4.1-Stable-Full_Package.zip";
    static constexpr const char* kPackage3Link = "files/Vellum_3.4.1-Stable-Full_Package.zip";

    QM::Testing::CTempFolder m_data{"qm_vlcdata"};
    QM::Testing::CTempFolder m_program{"qm_vlcprog"};
    QM::Testing::CTempFolder m_work{"qm_vlcwork"};
    PluginKitTests::CSiteApplication m_app;
    std::unique_ptr<QM::Testing::CFixtureHttpServer> m_pServer;
    PluginKitTests::CIndexKey m_key;
    std::string m_package3, m_package25;
    Vellum::CVellumProjectCreator m_creator;
};

// A 3.x site from the download page with values that would break out of PHP or SQL literals: the
// configuration passes php -l and PHP reads back exactly what was typed and connects with it; the
// tables carry the prefix, the statement spread over lines and the "-" data line arrive whole, the
// 4-byte character intact, the sample rows after them; the administrator's bcrypt hash passes
// password_verify; the installer is gone, the configuration is not world-readable, and php -S
// serves the made site with its name and its articles read from the database.
TEST_F(VellumCreator, MakesAWorking3xSiteFromTheDownloadPageWithHostileValuesStoredExactly)
{
    PluginKitTests::CProgressWindows windows;
    SVellumSiteValues v = Values("e2e");
    v.sSiteName = L"It's a \"$site\" \\ \u00e9";
    v.sDbPassword = L"p'a\\ss$\";--";
    v.sFtpPassword = L"f't\\p\"$x";
    v.sDbUser = L"o'brien";
    v.sDbName = L"qm_vl_we`ird";
    v.sTablePrefix = L"t'_";
    v.sAdminLogin = L"Ad'min";
    v.sAdminPassword = L"a$2y'\\\"pw";
    v.bFtpEnable = true;
    ASSERT_EQ(Create(Site("e2e"), v), L"(no error)");

    EXPECT_EQ(windows.m_aCaptions, (VS{"Downloading Vellum", "Unpacking files", "Configuring",
                                       "Creating database user", "Creating database", "Filling database"}));
    EXPECT_EQ(Requested(), (VS{"/download", kPackage3Path}));
    EXPECT_EQ(Read(Site("e2e") + "/marker.txt"), "page 3.x");
    EXPECT_FALSE(fs::exists(Site("e2e") + "/installation")) << "the installer is removed";
    EXPECT_EQ(fs::status(Site("e2e") + "/configuration.php").permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    QM::Testing::RunTool({L"php", L"-l", Win::FromUtf8(Site("e2e") + "/configuration.php")}, m_work.W());
    const std::string sConfig = Read(Site("e2e") + "/configuration.php");
    EXPECT_NE(sConfig.find("\tpublic $host = '" + Server().Address() + ":" + std::to_string(Server().Port()) +
                           "';\r\n"),
              std::string::npos)
        << "a \"var\" member after a tab becomes public, the port after a colon\n"
        << sConfig;
    EXPECT_NE(sConfig.find("\tpublic $password = 'p\\'a\\\\ss$\";--'; // the database user's\r\n"),
              std::string::npos)
        << "what follows the declaration stays";
    EXPECT_NE(sConfig.find("\tpublic $offline = '0';\r\n"), std::string::npos) << "lines no rule names stay";

    EXPECT_EQ(PhpCheck(Site("e2e"), "Ad'min", "a$2y'\\\"pw"),
              Json({"It's a \"$site\" \\ \xC3\xA9", "o'brien", "p'a\\ss$\";--", "qm_vl_we`ird", "t'_",
                    "Qm7rWx2KpLd9TnZb", "f't\\p\"$x", "1", "", "verified", "$2y$10$"}));
    EXPECT_EQ(Server().Sql(
                  "SELECT `id`, `n`, LOWER(HEX(`title`)) FROM `qm_vl_we``ird`.`t'_content` ORDER BY `id`;"),
              "1\t7\t" + QM::DbgChannel::ToHex("ends with a semicolon;\nand goes on") + "\n2\t-5\t" +
                  QM::DbgChannel::ToHex("fish \xF0\x9F\x90\x9F") + "\n10\t1\t" +
                  QM::DbgChannel::ToHex("Welcome") + "\n11\t2\t" + QM::DbgChannel::ToHex("About us") + "\n");
    EXPECT_EQ(Server().Sql("SELECT `name`, `block`, `sendEmail`, `user_id` = `id`, `group_id`, "
                           "TIMESTAMPDIFF(MINUTE, `registerDate`, UTC_TIMESTAMP()) BETWEEN -1 AND 5, "
                           "`password` REGEXP '^[0-9a-f]{32}$' FROM `qm_vl_we``ird`.`t'_users` JOIN "
                           "`qm_vl_we``ird`.`t'_user_usergroup_map`;"),
              "Super User\t0\t1\t1\t8\t1\t0\n")
        << "one row of each, the date in UTC, the hash no MD5";
    EXPECT_NE(Server().Sql("SHOW CREATE DATABASE `qm_vl_we``ird`;").find("utf8mb4"), std::string::npos);
    EXPECT_EQ(Server().Sql("SELECT COUNT(*) FROM mysql.user WHERE User = 'o''brien' AND Host = '%';"), "0\n");

    QM::Testing::CPhpSiteServer web(Site("e2e"));
    ASSERT_TRUE(web.IsUp());
    EXPECT_EQ(
        QM::Testing::RunTool({L"curl", L"-s", L"-w", L"%{http_code}", web.Url("/index.php")}, m_work.W()),
        "It's a \"$site\" \\ \xC3\xA9\n4\n200");
}

// A 2.5 site comes from the index (the page links 3.x only) and has the old users row with its
// "usertype"; a second 2.5 site over the same database keeps the users already there (id 42
// among them), since the administrator's id is drawn from the free ones and written with a plain
// insert; a second 2.5 administrator with a taken user name fails with the server's text. The
// 3.x package kept from the page never serves a 2.5 site.
TEST_F(VellumCreator, A25SiteComesFromTheIndexAndASecondRunKeepsTheUsersThere)
{
    PluginKitTests::CProgressWindows windows;
    ASSERT_EQ(Create(Site("three"), Values("first")), L"(no error)");
    SVellumSiteValues v = Values("old", "2.5");
    ASSERT_EQ(Create(Site("old1"), v), L"(no error)");
    EXPECT_EQ(Read(Site("old1") + "/marker.txt"), "index 2.5");
    EXPECT_EQ(Server().Sql("SELECT `username`, `usertype`, `group_id` FROM `qm_vl_old`.`jos_users` JOIN "
                           "`qm_vl_old`.`jos_user_usergroup_map` ON `user_id` = `id`;"),
              "Admin\tdeprecated\t8\n");
    EXPECT_EQ(PhpCheck(Site("old1"), "Admin", "admin-pw").substr(0, 11), "[\"Site old\"");
    EXPECT_NE(PhpCheck(Site("old1"), "Admin", "admin-pw").find("\"verified\",\"$2y$10$\""),
              std::string::npos);

    Server().Sql("INSERT INTO `qm_vl_old`.`jos_users` VALUES (42, 'Kept', 'kept', 'k@example.org', 'x', "
                 "'deprecated', 0, 0, NOW(), NOW(), '', '');");
    v.sAdminLogin = L"Second";
    ASSERT_EQ(Create(Site("old2"), v), L"(no error)");
    EXPECT_EQ(Server().Sql("SELECT `username` FROM `qm_vl_old`.`jos_users` ORDER BY BINARY `username`;"),
              "Admin\nSecond\nkept\n");
    EXPECT_EQ(Server().Sql("SELECT `name`, `email` FROM `qm_vl_old`.`jos_users` WHERE `id` = 42;"),
              "Kept\tk@example.org\n");
    EXPECT_EQ(Server().Sql("SELECT COUNT(*) FROM `qm_vl_old`.`jos_content`;"), "4\n")
        << "the repeated rows were passed over";

    const std::wstring sTaken = Create(Site("old3"), v);
    EXPECT_EQ(sTaken.rfind(L"Critical error: Fill database error:: Duplicate entry 'Second'", 0), 0u)
        << Win::ToUtf8(sTaken);
}

// Each source that cannot give a verified package is passed over for the next, and a package
// without the release's layout is refused; with nothing left, "Cannot download Vellum" with each
// source's reason and nothing unpacked.
TEST_F(VellumCreator, EachFailingSourceFallsThroughToTheNextAndALayoutWithoutTheSqlIsRefused)
{
    const std::string sNoSql = MakePackage(m_work.Path(), "nosql", false, "no sql",
                                           [](const std::string& sRoot)
                                           { fs::remove(sRoot + "/installation/sql/mysql/vellum.sql"); });
    struct SCase
    {
        const char* pszName;
        std::function<void()> fnArrange;
        const char* pszMarker; // nullptr: the run fails
        VS aRequested;
    };
    const VS aIndex = {"/index/frameworks.xml", "/index/frameworks.xml.sig", "/index/vellum30.zip"};
    const auto pageThen = [](const char* pszArchive, VS aRest)
    {
        VS a{"/download"};
        if (pszArchive)
            a.push_back(pszArchive);
        a.insert(a.end(), aRest.begin(), aRest.end());
        return a;
    };
    const std::vector<SCase> aCases = {
        {"wrong hash on the page", [&] { ServePage(kPackage3Link, HashOf("another package")); }, "page 3.x",
         pageThen(kPackage3Path, aIndex)},
        {"link on another host",
         [&]
         { ServePage("https://files.example.org/Vellum_3.4.1-Stable-Full_Package.zip", HashOf(m_package3)); },
         "page 3.x", pageThen(nullptr, aIndex)},
        {"page down", [&] { m_pServer->AddStatus("/download", 500, "down"); }, "page 3.x",
         pageThen(nullptr, aIndex)},
        {"no layout",
         [&]
         {
             m_pServer->ServeFile(kPackage3Path, sNoSql);
             ServePage(kPackage3Link, HashOf(sNoSql));
             ServeIndex(HashOf(m_package25), HashOf(sNoSql));
             m_pServer->ServeFile("/index/vellum30.zip", sNoSql);
         },
         nullptr, pageThen(kPackage3Path, aIndex)},
    };
    int n = 0;
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.pszName);
        fs::remove_all(m_data.Path() + "/Plugins/Vellum/kept");
        StartServer();
        c.fnArrange();
        PluginKitTests::CProgressWindows windows;
        const std::string sSite = Site("src" + std::to_string(n));
        const std::wstring sError = Create(sSite, Values("src" + std::to_string(n++)));
        if (c.pszMarker)
        {
            EXPECT_EQ(sError, L"(no error)");
            EXPECT_EQ(Read(sSite + "/marker.txt"), c.pszMarker);
        }
        else
        {
            EXPECT_EQ(sError.rfind(L"Critical error: Cannot download Vellum\n", 0), 0u)
                << Win::ToUtf8(sError);
            EXPECT_TRUE(fs::is_empty(sSite)) << "nothing unpacked";
        }
        EXPECT_EQ(Requested(), c.aRequested);
    }
}

// Each failure of a step raises its own text and ends the run there.
TEST_F(VellumCreator, EachFailingStepRaisesItsText)
{
    Server().Sql("CREATE USER 'qm_vl_weak'@'" + Server().Address() +
                 "' IDENTIFIED BY 'weak';"
                 "GRANT CREATE USER ON *.* TO 'qm_vl_weak'@'" +
                 Server().Address() +
                 "';"
                 "CREATE USER 'qm_vl_norights'@'" +
                 Server().Address() + "' IDENTIFIED BY 'nr';");
    struct SCase
    {
        const char* pszName;
        std::function<void(SVellumSiteValues&)> fnValues;
        std::function<void(const std::string& sRoot)> fnPackage;
        const wchar_t* pszText;
    };
    const std::vector<SCase> aCases = {
        {"root password wrong",
         [](SVellumSiteValues& v) { v.sRootPassword = L"wrong"; },
         {},
         L"Critical error: MySQL connection failed:: "},
        {"grant refused",
         [](SVellumSiteValues& v)
         {
             v.sRootName = L"qm_vl_weak";
             v.sRootPassword = L"weak";
         },
         {},
         L"Critical error: Grant error:: "},
        {"no right to create the database",
         [](SVellumSiteValues& v)
         {
             v.sRootName.clear();
             v.sDbUser = L"qm_vl_norights";
             v.sDbPassword = L"nr";
         },
         {},
         L"Critical error: Create database error:: "},
        {"broken table statement",
         {},
         [](const std::string& sRoot) {
             Put(sRoot + "/installation/sql/mysql/vellum.sql",
                 VellumSql(false, "CREATE TABLEX `#__x` (a int);\n"));
         },
         L"Critical error: Fill database error:: "},
        {"broken sample",
         {},
         [](const std::string& sRoot)
         { Put(sRoot + "/installation/sql/mysql/sample_data.sql", "INSERT INTO nowhere;\n"); },
         L"Critical error: Fill sample data error:: "},
        {"empty sample",
         {},
         [](const std::string& sRoot) { Put(sRoot + "/installation/sql/mysql/sample_data.sql", ""); },
         L"Critical error: Cannot read vellum.sql"},
        {"template without a secret",
         {},
         [](const std::string& sRoot)
         {
             std::string s = kConfigDist;
             s.erase(s.find("\tpublic $secret"),
                     std::string("\tpublic $secret = 'FBVtggIk5lAzEU9H';\r\n").size());
             Put(sRoot + "/installation/configuration.php-dist", s);
         },
         L"Critical error: Cannot correct Vellum settings file\n"},
    };
    int n = 0;
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.pszName);
        const std::string sTag = "fail" + std::to_string(n++);
        if (c.fnPackage)
        {
            const std::string sPackage = MakePackage(m_work.Path(), "pkg" + sTag, false, sTag, c.fnPackage);
            m_pServer->ServeFile(kPackage3Path, sPackage);
            ServePage(kPackage3Link, HashOf(sPackage));
        }
        SVellumSiteValues v = Values(sTag);
        if (c.fnValues)
            c.fnValues(v);
        PluginKitTests::CProgressWindows windows;
        const std::wstring sError = Create(Site(sTag), v);
        EXPECT_EQ(sError.rfind(c.pszText, 0), 0u) << Win::ToUtf8(sError);
        EXPECT_EQ(sError.find(L"secret-" + Win::FromUtf8(sTag)), std::wstring::npos) << "no password in it";
        EXPECT_EQ(sError.find(Win::FromUtf8(Server().AdminPassword())), std::wstring::npos);
    }
}

// Cancel while the tables are imported ends the run with "Cancelled": the connection is closed,
// the import stopped before its end and nothing after it ran (no administrator, no sample rows).
TEST_F(VellumCreator, CancelDuringTheImportStopsItAndClosesTheConnection)
{
    std::string sRows;
    for (int nStatement = 0; nStatement < 1000; ++nStatement)
    {
        sRows += "INSERT INTO `#__content` (`id`, `n`, `title`) VALUES ";
        for (int nRow = 0; nRow < 500; ++nRow)
        {
            const int nId = 100 + nStatement * 500 + nRow;
            sRows +=
                (nRow ? ",(" : "(") + std::to_string(nId) + ", 0, 'row " + std::to_string(nId) + " of many')";
        }
        sRows += ";\n";
    }
    const std::string sPackage =
        MakePackage(m_work.Path(), "big", false, "big",
                    [&](const std::string& sRoot)
                    { Put(sRoot + "/installation/sql/mysql/vellum.sql", VellumSql(false, sRows)); });
    m_pServer->ServeFile(kPackage3Path, sPackage);
    ServePage(kPackage3Link, HashOf(sPackage));
    PluginKitTests::CProgressWindows windows;
    bool bCancelled = false;
    windows.m_fnWatch = [&](QM::PluginKit::COperationProgressCtrl& window)
    {
        if (!bCancelled && window.GetWindowText() == L"Filling database" &&
            Server().Sql(
                "SELECT COUNT(*) > 0 FROM information_schema.tables WHERE table_schema = 'qm_vl_cancel' "
                "AND table_name = 'jos_content';") == "1\n")
        {
            bCancelled = true;
            window.ClickButton(Win::IDCANCEL);
        }
    };
    EXPECT_EQ(Create(Site("cancel"), Values("cancel")), L"Critical error: Cancelled");
    ASSERT_TRUE(bCancelled);
    EXPECT_TRUE(Server().ConnectionIdsOf("qm_vlu_cancel").empty()) << "the connection is closed";
    EXPECT_LT(std::stoi(Server().Sql("SELECT COUNT(*) FROM `qm_vl_cancel`.`jos_content`;")), 2 + 1000 * 500);
    EXPECT_EQ(Server().Sql("SELECT COUNT(*) FROM `qm_vl_cancel`.`jos_users`;"), "0\n");
    EXPECT_EQ(
        Server().Sql("SELECT COUNT(*) FROM `qm_vl_cancel`.`jos_content` WHERE `id` >= 10 AND `id` < 12;"),
        "0\n");
}

// The legacy hash is the MD5 of the password's bytes (also of none); the bcrypt hash is salted, so
// the same password twice gives two hashes.
TEST(VellumAdminHash, LegacyIsPlainMd5AndBcryptIsSalted)
{
    EXPECT_EQ(Vellum::HashAdminPassword(L"", true), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(Vellum::HashAdminPassword(L"admin", true), "21232f297a57a5a743894a0e4a801fc3");
    const std::string sOne = Vellum::HashAdminPassword(L"admin", false);
    EXPECT_EQ(sOne.substr(0, 7), "$2y$10$");
    EXPECT_EQ(sOne.size(), 60u);
    EXPECT_NE(Vellum::HashAdminPassword(L"admin", false), sOne);
}

// The administrator's id: taken ids are drawn again, the draw's bytes beyond the last whole block
// of 998 are rejected, and with every id taken the run fails after 20 draws.
TEST_F(VellumCreator, TheAdministratorsIdIsAFreeOne)
{
    const std::string sDb = "qm_vl_ids";
    Server().Sql("CREATE DATABASE `" + sDb + "`; CREATE TABLE `" + sDb +
                 "`.`p_users` (`id` int PRIMARY KEY); INSERT INTO `" + sDb +
                 "`.`p_users` VALUES (42), (43);");
    QM::PluginKit::CMySqlProvisioner connection;
    connection.Connect(Win::FromUtf8(Server().Address()), static_cast<unsigned>(Server().Port()), L"qm_admin",
                       Win::FromUtf8(Server().AdminPassword()));
    connection.SelectDatabase(Win::FromUtf8(sDb));
    SVellumSiteValues v;
    v.sTablePrefix = L"p_";
    std::vector<std::uint16_t> aDraws = {41, 65535, 65534, 42, 998 + 499};
    std::size_t nNext = 0;
    const Vellum::FRandomBytes source = [&](void* p, std::size_t n)
    {
        ASSERT_EQ(n, sizeof(std::uint16_t));
        const std::uint16_t u = nNext < aDraws.size() ? aDraws[nNext++] : 41;
        std::memcpy(p, &u, n);
    };
    EXPECT_EQ(Vellum::DrawFreeAdminId(*connection.GetSession(), v, source), 500);
    EXPECT_EQ(nNext, aDraws.size());
    aDraws.clear();
    nNext = 0;
    const std::wstring sNone = Failure([&] { Vellum::DrawFreeAdminId(*connection.GetSession(), v, source); });
    EXPECT_EQ(sNone, L"Critical error: Fill database error:: no free id for the administrator in 20 draws");
}

} // namespace VellumCreatorTests

namespace VellumCreatorTests
{

// An empty database password is a question before anything is made: No ends the run with nothing
// unpacked and no database; Yes makes the site with a user that has no password.
TEST_F(VellumCreator, AnEmptyDatabasePasswordIsAskedAboutFirst)
{
    SVellumSiteValues v = Values("nopw");
    v.sDbPassword.clear();
    {
        PluginKitTests::CProgressWindows windows;
        windows.m_nAnswer = Win::IDNO;
        EXPECT_EQ(Create(Site("nopw1"), v),
                  L"Critical error: The database password is empty; nothing was made");
        ASSERT_EQ(windows.m_aQuestions.size(), 1u);
        EXPECT_NE(windows.m_aQuestions[0].find("The database password is empty"), std::string::npos);
        EXPECT_TRUE(windows.m_aCaptions.empty()) << "no progress window";
        EXPECT_TRUE(fs::is_empty(Site("nopw1")));
        EXPECT_EQ(Server().Sql("SHOW DATABASES LIKE 'qm_vl_nopw';"), "");
    }
    PluginKitTests::CProgressWindows windows;
    EXPECT_EQ(Create(Site("nopw2"), v), L"(no error)");
    EXPECT_EQ(windows.m_aQuestions.size(), 1u);
    EXPECT_EQ(Server().Sql("SELECT COUNT(*) FROM `qm_vl_nopw`.`jos_users`;"), "1\n");
}

} // namespace VellumCreatorTests
