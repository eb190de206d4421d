// A Strata project's database in the running program: Strata.so and the MySQL plug-in as the
// program loads them from Plugins/, the real project manager, and a MariaDB server the test starts
// on loopback with an account of the project's own. Opening a fixture project whose
// config/databases.yml names that server puts its database into the "SQL" bar, logged in with a
// password that holds letters beyond ASCII; closing it takes the connection away.

#include "Lib/testing/PumpUntil.h"
#include "Lib/testing/TempFolder.h"
#include "Plugins/Strata/Components/StDBConnectionHandler.h"
#include "Plugins/Strata/Components/StrataComponent.h"
#include "Quillmere/tests/RunningHost.h"
#include "Win/CodePage.h"
#include "tests/integration/mysql/DbTreeKit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

using VS = std::vector<std::wstring>;
using QM::DbDesk::SSQLConnectionInfo;
using QM::Testing::Pump;

QM_RUNNING_HOST("qm_strata_dbconn_host");

} // namespace

#include "tests/integration/mysql/ProjectDbHost.h"

namespace
{

CStrataComponent* Plugin()
{
    return dynamic_cast<CStrataComponent*>(Host().Get().GetPlugin(L"Strata Plugin"));
}
VS Labels(Win::HTREEITEM hParent)
{
    return DbTreeKit::Labels(Bar(), hParent);
}

// A Strata project as the framework's generator leaves it: the front controller, an application
// folder and config/databases.yml (CR LF line ends, as written on another desktop), and a
// project file.
class CStrataProject
{
public:
    explicit CStrataProject(const std::string& sDatabasesYml)
    {
        Write("web/index.php", "<?php\nrequire_once __DIR__ . '/../config/ProjectConfiguration.class.php';\n"
                               "$configuration = ProjectConfiguration::getApplicationConfiguration('frontend', 'prod', false);\n");
        Write("apps/frontend/config/settings.yml", "prod:\n  .settings:\n    no_script_name: true\n");
        Write("config/databases.yml", sDatabasesYml);
        Write("site.qmpprj", "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\r\n<project name=\"site\"><settings></settings></project>");
    }
    std::wstring ProjectFile() const { return Win::FromUtf8(m_folder.Path() + "/site/site.qmpprj"); }

private:
    void Write(const std::string& sRelative, const std::string& sText) const { m_folder.Write("site/" + sRelative, sText); }
    QM::Testing::CTempFolder m_folder{"qm_strata_dbsite"};
};

std::string DatabasesYml(const std::string& sDsn, const std::string& sUser, const std::string& sPassword)
{
    return "# The project's database connections.\r\nall:\r\n  doctrine:\r\n    class: stDoctrineDatabase\r\n    param:\r\n"
           "      dsn: '" + sDsn + "'\r\n      username: " + sUser + "\r\n      password: " + sPassword + "\r\n";
}

class StrataDbConn : public CProjectDbHostTest
{
protected:
    static void SetUpTestSuite()
    {
        ASSERT_TRUE(Server().IsRunning());
        Host().Get();
    }
    void SetUp() override
    {
        ASSERT_NE(Plugin(), nullptr) << "Strata.so from the program's Plugins/";
        ASSERT_NE(MySQL(), nullptr) << "MySQL.so from the program's Plugins/";
        ASSERT_NE(Plugin()->GetDbConnectionHandler(), nullptr) << "handed over in the second start-up pass";
        EXPECT_EQ(RegisteredHandler<Strata::CStDBConnectionHandler>(), Plugin()->GetDbConnectionHandler().get());
    }
};

TEST_F(StrataDbConn, OpeningTheProjectShowsItsDatabaseLoggedInWithAUtf8PasswordAndClosingTakesItAway)
{
    const std::string sDatabase = Server().NewDatabase("strata");
    Server().Sql("CREATE TABLE " + sDatabase + ".jobeet_job (id INT PRIMARY KEY)");
    const std::string sUser = "st_" + sDatabase.substr(sDatabase.rfind('_') + 1);
    const std::string sPassword = "s\xC3\xA9same-\xC3\xB6" "ffne-dich"; // "sésame-öffne-dich" in UTF-8
    Server().Sql("SET NAMES utf8mb4; CREATE USER '" + sUser + "'@'127.0.0.1' IDENTIFIED BY '" + sPassword +
                 "'; GRANT ALL ON " + sDatabase + ".* TO '" + sUser + "'@'127.0.0.1'");
    const std::string sPort = std::to_string(Server().Port());
    CStrataProject project(DatabasesYml("mysql:host=127.0.0.1:" + sPort + ";dbname=" + sDatabase, sUser, sPassword));

    Project().OpenProject(project.ProjectFile());
    ASSERT_TRUE(Project().IsOpened());
    Pump();
    EXPECT_EQ(Plugin()->GetDbConnectionHandler()->GetValues(),
              (SSQLConnectionInfo{Win::FromUtf8(sUser), Win::FromUtf8(sPassword), L"127.0.0.1", Win::FromUtf8(sPort), L"",
                                  Win::FromUtf8(sDatabase)}));
    EXPECT_TRUE(MySQL()->GetProjectConnections()->IsConnectionAdded());
    const std::wstring sLabel = L"127.0.0.1/" + Win::FromUtf8(sDatabase);
    EXPECT_EQ(Labels(nullptr), VS{sLabel});
    const Win::HTREEITEM hHost = DbTreeKit::Find(Bar(), nullptr, sLabel);
    ASSERT_NE(hHost, nullptr);
    const Win::HTREEITEM hDatabase = DbTreeKit::Find(Bar(), hHost, Win::FromUtf8(sDatabase));
    ASSERT_NE(hDatabase, nullptr) << "the SQL tree lists the project's database";
    EXPECT_EQ(Bar().NodeOf(hDatabase)->Connected, 1) << "logged in with the password as written";
    EXPECT_EQ(Labels(hDatabase), VS{L"jobeet_job"});

    Project().CloseProject(false);
    Pump();
    EXPECT_EQ(Labels(nullptr), VS{});
    EXPECT_EQ(Plugin()->GetDbConnectionHandler()->GetValues(), SSQLConnectionInfo{}) << "nothing of the account after the close";
}

TEST_F(StrataDbConn, AProjectWhoseFileNamesAnotherDriverOrNoneAddsNothing)
{
    for (const std::string& sYml : {DatabasesYml("pgsql:host=127.0.0.1;dbname=jobs", "root", "secret"),
                                    std::string("prod:\n  param:\n    dsn: 'mysql:host=127.0.0.1;dbname=jobs'\n    username: root\n")})
    {
        CStrataProject project(sYml);
        Project().OpenProject(project.ProjectFile());
        ASSERT_TRUE(Project().IsOpened());
        Pump();
        EXPECT_FALSE(MySQL()->GetProjectConnections()->IsConnectionAdded());
        EXPECT_EQ(Labels(nullptr), VS{});
        EXPECT_EQ(Plugin()->GetDbConnectionHandler()->GetValues(), SSQLConnectionInfo{});
        Project().CloseProject(false);
        Pump();
    }
}

} // namespace
