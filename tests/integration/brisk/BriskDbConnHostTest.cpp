// A Brisk project's database in the running program: Brisk.so and the MySQL plug-in as the
// program loads them from Plugins/, the real project manager, and a MariaDB server the test starts
// on loopback with an account of the project's own. Opening a fixture project whose
// protected/config/main.php names that server puts its database into the "SQL" bar, logged in
// with a password that holds letters beyond ASCII; closing it takes the connection away.

#include "Lib/testing/PumpUntil.h"
#include "Lib/testing/RunTool.h"
#include "Lib/testing/TempFolder.h"
#include "Plugins/Brisk/Components/BriskComponent.h"
#include "Plugins/Brisk/Components/BriskDBConnectionHandler.h"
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

QM_RUNNING_HOST("qm_brisk_dbconn_host");

} // namespace

#include "tests/integration/mysql/ProjectDbHost.h"

namespace
{

CBriskComponent* Plugin()
{
    return dynamic_cast<CBriskComponent*>(Host().Get().GetPlugin(L"Brisk Plugin"));
}
VS Labels(Win::HTREEITEM hParent)
{
    return DbTreeKit::Labels(Bar(), hParent);
}

// A Brisk project as the framework's application generator leaves it: the entry script, a
// controller and protected/config/main.php (CR LF line ends, as written on another desktop),
// and a project file. main.php is checked with php-cli's lint.
class CBriskProject
{
public:
    explicit CBriskProject(const std::string& sMainPhp)
    {
        Write("index.php", "<?php\n$config = dirname(__FILE__) . '/protected/config/main.php';\n");
        Write("protected/controllers/SiteController.php",
              "<?php\nclass SiteController extends CController\n{\n    public function actionIndex()\n    {\n"
              "        $this->render('index');\n    }\n}\n");
        Write("protected/config/main.php", sMainPhp);
        Write("site.qmpprj", "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\r\n<project name=\"site\"><settings></settings></project>");
        const std::string sLint = QM::Testing::RunTool(
            {L"php", L"-l", Win::FromUtf8(m_folder.Path() + "/site/protected/config/main.php")}, L"/");
        EXPECT_NE(sLint.find("No syntax errors"), std::string::npos) << sLint;
    }
    std::wstring ProjectFile() const { return Win::FromUtf8(m_folder.Path() + "/site/site.qmpprj"); }

private:
    void Write(const std::string& sRelative, const std::string& sText) const { m_folder.Write("site/" + sRelative, sText); }
    QM::Testing::CTempFolder m_folder{"qm_brisk_dbsite"};
};

std::string MainPhp(const std::string& sConnection, const std::string& sUser, const std::string& sPassword)
{
    return "<?php\r\n// The web application's configuration.\r\nreturn array(\r\n"
           "    'basePath' => dirname(__FILE__) . DIRECTORY_SEPARATOR . '..',\r\n    'name' => 'Shop',\r\n"
           "    'components' => array(\r\n        /* 'db' => array('connectionString' => 'sqlite:shop.db'), */\r\n"
           "        'db' => array(\r\n            'connectionString' => '" + sConnection + "',\r\n"
           "            'emulatePrepare' => true,\r\n            'username' => '" + sUser + "',\r\n"
           "            'password' => '" + sPassword + "',\r\n            'charset' => 'utf8',\r\n        ),\r\n"
           "    ),\r\n);\r\n";
}

class BriskDbConn : public CProjectDbHostTest
{
protected:
    static void SetUpTestSuite()
    {
        ASSERT_TRUE(Server().IsRunning());
        Host().Get();
    }
    void SetUp() override
    {
        ASSERT_NE(Plugin(), nullptr) << "Brisk.so from the program's Plugins/";
        ASSERT_NE(MySQL(), nullptr) << "MySQL.so from the program's Plugins/";
        ASSERT_NE(Plugin()->GetDbConnectionHandler(), nullptr) << "handed over in the second start-up pass";
        EXPECT_EQ(RegisteredHandler<Brisk::CBriskDBConnectionHandler>(), Plugin()->GetDbConnectionHandler().get());
    }
};

TEST_F(BriskDbConn, OpeningTheProjectShowsItsDatabaseLoggedInWithAUtf8PasswordAndClosingTakesItAway)
{
    const std::string sDatabase = Server().NewDatabase("brisk");
    Server().Sql("CREATE TABLE " + sDatabase + ".tbl_user (id INT PRIMARY KEY)");
    const std::string sUser = "br_" + sDatabase.substr(sDatabase.rfind('_') + 1);
    const std::string sPassword = "s\xC3\xA9same-\xC3\xB6" "ffne-dich"; // "sésame-öffne-dich" in UTF-8
    Server().Sql("SET NAMES utf8mb4; CREATE USER '" + sUser + "'@'127.0.0.1' IDENTIFIED BY '" + sPassword +
                 "'; GRANT ALL ON " + sDatabase + ".* TO '" + sUser + "'@'127.0.0.1'");
    const std::string sPort = std::to_string(Server().Port());
    CBriskProject project(MainPhp("mysql:host=127.0.0.1:" + sPort + ";dbname=" + sDatabase, sUser, sPassword));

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
    EXPECT_EQ(Labels(hDatabase), VS{L"tbl_user"});

    Project().CloseProject(false);
    Pump();
    EXPECT_EQ(Labels(nullptr), VS{});
    EXPECT_EQ(Plugin()->GetDbConnectionHandler()->GetValues(), SSQLConnectionInfo{}) << "nothing of the account after the close";
}

TEST_F(BriskDbConn, AProjectWhoseConfigurationNamesAnotherDriverOrNoDatabaseAddsNothing)
{
    for (const std::string& sMain : {MainPhp("pgsql:host=127.0.0.1;dbname=shop", "root", "secret"),
                                     MainPhp("mysql:host=127.0.0.1", "root", "secret")})
    {
        CBriskProject project(sMain);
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
