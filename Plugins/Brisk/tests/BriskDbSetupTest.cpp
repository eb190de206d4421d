// The creator's database steps against a MariaDB server the test starts: the user, its rights and
// the database made exactly as typed whatever the names hold, what is there already taken as it
// is, no user without a root login, a refused grant reported and never widened to any host, and
// no connection left open on any way out; and the whole creation through the project type as the
// plug-in makes it, up to PHP connecting with the settings written.

#include "Lib/pluginkit/MySqlProvisioner.h"
#include "Lib/pluginkit/tests/ProgressWindows.h"
#include "Lib/pluginkit/tests/SiteApplication.h"
#include "Lib/testing/RunTool.h"
#include "Lib/testing/TempFolder.h"
#include "Lib/xml/XmlEscape.h"
#include "Plugins/Brisk/Components/Project/BriskProjectType.h"
#include "Lib/testing/MariaDbServer.h"
#include "Lib/testing/PumpUntil.h"
#include "Plugins/Brisk/Components/Project/BriskProjectCreator.h"
#include "Plugins/Brisk/Components/Project/BriskProjectWizard.h"
#include "Plugins/Brisk/tests/CreatorFailure.h"
#include "Win/CodePage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <thread>

namespace
{

using Brisk::CBriskProjectCreator;
using Brisk::CBriskProjectExeption;
using Brisk::CBriskProjectWizard;

QM::Testing::CMariaDbServer& Server()
{
    static auto* pServer = new QM::Testing::CMariaDbServer();
    return *pServer;
}

// A string literal of SQL, for the test's own statements.
std::string Lit(const std::string& s)
{
    std::string r = "'";
    for (const char c : s)
    {
        if (c == '\'' || c == '\\')
            r += '\\';
        r += c;
    }
    return r + "'";
}

std::string Ident(const std::string& s)
{
    std::string r = "`";
    for (const char c : s)
    {
        if (c == '`')
            r += '`';
        r += c;
    }
    return r + "`";
}

int Count(const std::string& sQuery)
{
    return std::stoi(Server().Sql(sQuery));
}

struct DbFixture : ::testing::Test
{
    void SetUp() override
    {
        ASSERT_TRUE(Server().IsRunning());
        creator.Init(nullptr, &wizard, nullptr);
        static int nRun = 0;
        sSuffix = std::to_string(++nRun);
    }
    void Values(const std::map<std::wstring, std::wstring>& mChanges)
    {
        std::map<std::wstring, std::wstring> m = {{L"usedb", L"1"},
                                                  {L"dbhost", L"127.0.0.1"},
                                                  {L"dbport", std::to_wstring(Server().Port())},
                                                  {L"rootname", L"qm_admin"},
                                                  {L"rootpass", Win::FromUtf8(Server().AdminPassword())}};
        for (const auto& [sName, sValue] : mChanges)
            m[sName] = sValue;
        wizard.ResetValues();
        for (const auto& [sName, sValue] : m)
            wizard.SetValue(sName, sValue);
    }
    // No connection of these users is left on the server (its list catches up with a closed
    // connection at once or a moment later).
    static void ExpectNoConnections(const std::vector<std::string>& aUsers)
    {
        for (const std::string& sUser : aUsers)
        {
            const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
            while (!Server().ConnectionIdsOf(sUser).empty() && std::chrono::steady_clock::now() < end)
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            EXPECT_TRUE(Server().ConnectionIdsOf(sUser).empty()) << "a connection of " << sUser << " is left open";
        }
    }

    CBriskProjectWizard wizard;
    CBriskProjectCreator creator;
    std::string sSuffix;
};

using BriskDbSetup = DbFixture;

TEST_F(BriskDbSetup, HostileNamesMakeExactlyThatUserGrantAndDatabaseAndTheUserLogsIn)
{
    const std::string sUser = "o'brien`" + sSuffix;
    const std::string sPassword = "p'a\"s#s: \\x;";
    const std::string sDatabase = "we`ird'db_" + sSuffix;
    Values({{L"dbusname", Win::FromUtf8(sUser)}, {L"dbpass", Win::FromUtf8(sPassword)},
            {L"dbname", Win::FromUtf8(sDatabase)}});
    creator.CreateDbUser();
    creator.CreateDatabase();
    EXPECT_EQ(Count("SELECT COUNT(*) FROM mysql.user WHERE User = " + Lit(sUser) + " AND Host = '127.0.0.1'"), 1);
    const std::string sGrants = Server().Sql("SHOW GRANTS FOR " + Lit(sUser) + "@'127.0.0.1'");
    EXPECT_NE(sGrants.find("GRANT ALL PRIVILEGES ON `we``ird'db\\_" + sSuffix + "`.*"), std::string::npos) << sGrants;
    EXPECT_EQ(Count("SELECT COUNT(*) FROM information_schema.SCHEMATA WHERE SCHEMA_NAME = " + Lit(sDatabase) +
                    " AND DEFAULT_CHARACTER_SET_NAME = 'utf8mb4'"),
              1)
        << Server().Sql("SHOW DATABASES");
    // The user's own login with the password typed.
    QM::PluginKit::CMySqlProvisioner login;
    EXPECT_NO_THROW(login.Connect(L"127.0.0.1", unsigned(Server().Port()), Win::FromUtf8(sUser), Win::FromUtf8(sPassword)));
    login.Close();
    ExpectNoConnections({"qm_admin", sUser});

    // Again over what is there: no error, the password kept.
    creator.CreateDbUser();
    creator.CreateDatabase();
    EXPECT_EQ(Count("SELECT COUNT(*) FROM mysql.user WHERE User = " + Lit(sUser)), 1);
    ExpectNoConnections({"qm_admin", sUser});
}

TEST_F(BriskDbSetup, WithoutARootLoginNoUserIsMadeAndTheDatabaseComesWithTheUsersLogin)
{
    const std::string sUser = "own_" + sSuffix;
    const std::string sDatabase = "own_db_" + sSuffix;
    Values({{L"rootname", L""}, {L"rootpass", L""}, {L"dbusname", Win::FromUtf8(sUser)}, {L"dbpass", L"pw"},
            {L"dbname", Win::FromUtf8(sDatabase)}});
    creator.CreateDbUser();
    EXPECT_EQ(Count("SELECT COUNT(*) FROM mysql.user WHERE User = " + Lit(sUser)), 0);
    // The user of an administrator who made it beforehand.
    Server().Sql("CREATE USER " + Lit(sUser) + "@'127.0.0.1' IDENTIFIED BY 'pw'; GRANT ALL ON " + Ident(sDatabase) +
                 ".* TO " + Lit(sUser) + "@'127.0.0.1'");
    creator.CreateDatabase();
    EXPECT_EQ(Count("SELECT COUNT(*) FROM information_schema.SCHEMATA WHERE SCHEMA_NAME = " + Lit(sDatabase)), 1);
    ExpectNoConnections({sUser});
}

TEST_F(BriskDbSetup, EachFailureGivesItsTextAndLeavesNoConnectionAndNoAccountForAnyHost)
{
    const std::string sUser = "refused_" + sSuffix;
    const std::string sGranter = "granter_" + sSuffix;
    // An administrator who may make users but hand out no rights.
    Server().Sql("CREATE USER " + Lit(sGranter) + "@'127.0.0.1' IDENTIFIED BY 'gpw'; GRANT CREATE USER ON *.* TO " +
                 Lit(sGranter) + "@'127.0.0.1'");
    Values({{L"rootname", Win::FromUtf8(sGranter)}, {L"rootpass", L"gpw"}, {L"dbusname", Win::FromUtf8(sUser)},
            {L"dbpass", L"pw"}, {L"dbname", Win::FromUtf8("refused_db_" + sSuffix)}});
    const std::string sGrant = BriskTests::CreatorFailure([&] { creator.CreateDbUser(); });
    EXPECT_EQ(sGrant.rfind("Critical error: Grant error:: ", 0), 0u) << sGrant;
    EXPECT_EQ(Count("SELECT COUNT(*) FROM mysql.user WHERE User = " + Lit(sUser) + " AND Host = '%'"), 0)
        << "no account for any host";
    ExpectNoConnections({sGranter});

    Values({{L"rootpass", L"wrong"}, {L"dbusname", Win::FromUtf8(sUser)}, {L"dbname", L"x_" + Win::FromUtf8(sSuffix)}});
    const std::string sRoot = BriskTests::CreatorFailure([&] { creator.CreateDbUser(); });
    EXPECT_EQ(sRoot.rfind("Critical error: MyCQL connection failed:: ", 0), 0u) << sRoot;
    EXPECT_EQ(sRoot.find("wrong"), std::string::npos) << "no password in the message";

    Values({{L"dbusname", L"nobody_" + Win::FromUtf8(sSuffix)}, {L"dbpass", L"pw"}, {L"dbname", L"y"}});
    const std::string sUserLogin = BriskTests::CreatorFailure([&] { creator.CreateDatabase(); });
    EXPECT_EQ(sUserLogin.rfind("Critical error: MyCQL connection failed:: ", 0), 0u) << sUserLogin;

    // A user whose rights do not reach the database.
    Values({{L"dbusname", Win::FromUtf8(sUser)}, {L"dbpass", L"pw"}, {L"dbname", L"elsewhere_" + Win::FromUtf8(sSuffix)}});
    const std::string sCreate = BriskTests::CreatorFailure([&] { creator.CreateDatabase(); });
    EXPECT_EQ(sCreate.rfind("Critical error: Create database error:: ", 0), 0u) << sCreate;
    ExpectNoConnections({"qm_admin", sGranter, sUser});
}

// The project type as the plug-in makes it, its wizard's Finish on the values the host reports and
// the creator on its worker under the progress window: the framework step (the test's, copying the
// basic template) and then the key, the user, the database and the settings, which PHP connects
// with, the server being on a port of its own.
TEST_F(BriskDbSetup, AFinishedWizardMakesASiteWhosePhpConnectsWithTheSettingsWritten)
{
    PluginKitTests::CSiteApplication app;
    PluginKitTests::CProgressWindows windows;
    Brisk::CBriskProjectType type;
    type.Init(&app, nullptr);
    QM::Testing::CTempFolder site{"qm_brisk_site"};
    type.GetCreator().SetFrameworkStep(
        [](const std::wstring& sFolder, const Win::CStopFlag&, const QM::PluginKit::SWorkReports&)
        {
            std::filesystem::copy(std::filesystem::path(QM_BRISK_TEMPLATES) / "basic", Win::ToUtf8(sFolder),
                                  std::filesystem::copy_options::recursive);
        });
    const std::string sUser = "site'u`" + sSuffix;
    const std::string sPassword = "p'a\\ss$x\"";
    const std::string sDatabase = "site_db'" + sSuffix;
    const auto result = [&](const std::map<std::wstring, std::wstring>& mValues)
    {
        std::wstring s = L"<root>\n<page>\n";
        for (const auto& [sName, sValue] : mValues)
            s += L"<control name=\"" + sName + L"\" value=\"" + QM::XML::EscapeXmlAttribute(sValue) + L"\"/>\n";
        return s + L"</page>\n</root>\n";
    };
    const std::wstring sPages = type.GetWizard().BeginRun(L"shop", site.W(), L"");
    std::wstring sKey;
    for (const auto& [sName, sValue] : QM::PluginKit::CWizardPages::ReadAnswers(sPages))
        if (sName == L"secret")
            sKey = sValue;
    ASSERT_EQ(type.GetWizard().Validate(result({{L"briskver", L"0"},
                                                {L"secret", sKey},
                                                {L"usedb", L"1"},
                                                {L"dbname", Win::FromUtf8(sDatabase)},
                                                {L"dbusname", Win::FromUtf8(sUser)},
                                                {L"dbpass", Win::FromUtf8(sPassword)},
                                                {L"rootname", L"qm_admin"},
                                                {L"rootpass", Win::FromUtf8(Server().AdminPassword())},
                                                {L"dbhost", L"127.0.0.1"},
                                                {L"dbport", std::to_wstring(Server().Port())}})),
              L"");
    EXPECT_TRUE(windows.m_aQuestions.empty());
    for (const char* psz : {"Creating Brisk project", "Writing configuration", "Creating database user", "Creating database"})
        EXPECT_NE(std::find(windows.m_aCaptions.begin(), windows.m_aCaptions.end(), psz), windows.m_aCaptions.end())
            << psz;
    const std::string sConnect = QM::Testing::RunTool(
        {L"php", L"-r",
         L"$c = require $argv[1]; $w = require $argv[2]; $pdo = new PDO($c['dsn'], $c['username'], $c['password']);"
         L" echo $pdo->query('SELECT DATABASE()')->fetchColumn(), ' ', $w['components']['request']['cookieValidationKey'];",
         site.W() + L"/config/db.php", site.W() + L"/config/web.php"},
        site.W() + L"/config");
    EXPECT_EQ(sConnect, sDatabase + " " + Win::ToUtf8(sKey));
    ExpectNoConnections({"qm_admin", sUser});
    type.GetWizard().EndRun();
}

// Cancel while the framework step runs ends the creation with "Cancelled" before any database
// step: no user is made.
TEST_F(BriskDbSetup, CancelEndsTheCreationBeforeTheDatabaseSteps)
{
    PluginKitTests::CSiteApplication app;
    PluginKitTests::CProgressWindows windows;
    windows.m_fnWatch = [](QM::PluginKit::COperationProgressCtrl& window) { window.ClickButton(Win::IDCANCEL); };
    Brisk::CBriskProjectType type;
    type.Init(&app, nullptr);
    QM::Testing::CTempFolder site{"qm_brisk_site"};
    bool bSawStop = false;
    type.GetCreator().SetFrameworkStep(
        [&](const std::wstring&, const Win::CStopFlag& stop, const QM::PluginKit::SWorkReports&)
        {
            const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
            while (!stop.IsSet() && std::chrono::steady_clock::now() < end)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            bSawStop = stop.IsSet();
        });
    const std::string sUser = "cancelled_" + sSuffix;
    type.GetWizard().BeginRun(L"shop", site.W(), L"");
    const std::wstring sResult =
        L"<root><page><control name=\"briskver\" value=\"2\"/><control name=\"usedb\" value=\"1\"/>"
        L"<control name=\"dbname\" value=\"c\"/><control name=\"dbhost\" value=\"127.0.0.1\"/>"
        L"<control name=\"dbusname\" value=\"" + Win::FromUtf8(sUser) + L"\"/><control name=\"dbpass\" value=\"pw\"/>"
        L"<control name=\"rootname\" value=\"qm_admin\"/></page></root>";
    EXPECT_EQ(type.GetWizard().Validate(sResult),
              L"Cannot create Brisk project because error:\nCritical error: Cancelled\n");
    EXPECT_TRUE(bSawStop) << "the framework step saw the stop";
    EXPECT_EQ(Count("SELECT COUNT(*) FROM mysql.user WHERE User = " + Lit(sUser)), 0);
}

} // namespace
