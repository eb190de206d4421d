// The Drupal site's database in the running program: Drupal.so and the MySQL plug-in as the
// program loads them from Plugins/, the real project manager, and a MariaDB server the test
// starts on loopback with an account of the site's own. Opening a fixture Drupal 6 site puts its
// database into the "SQL" bar; closing it takes it away and leaves nothing of the password in the
// plug-in.

#include "Interface/Projectory/IPMComponent.h"
#include "Interface/Projectory/IProjectory.h"
#include "Lib/testing/MariaDbServer.h"
#include "Lib/testing/PumpUntil.h"
#include "Lib/testing/TempFolder.h"
#include "Plugins/Drupal/Components/DrupalComponent.h"
#include "Plugins/Drupal/Components/DrupalDBConnector.h"
#include "Plugins/MySQL/Components/MySQLConnection.h"
#include "Plugins/MySQL/DbDeskViewCtrl.h"
#include "Plugins/MySQL/MySQLComponent.h"
#include "Plugins/MySQL/SQLProjectConnectionManager.h"
#include "Quillmere/tests/RunningHost.h"
#include "Win/CodePage.h"
#include "Win/Gui/Responder.h"
#include "tests/integration/mysql/DbTreeKit.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

namespace
{

using VS = std::vector<std::wstring>;
using QM::DbDesk::SSQLConnectionInfo;
using QM::Testing::Pump;

QM_RUNNING_HOST("qm_drupal_connector_host");

} // namespace

#include "tests/integration/mysql/ProjectDbHost.h"

namespace
{

Drupal::CDrupalComponent* Plugin()
{
    return dynamic_cast<Drupal::CDrupalComponent*>(Host().Get().GetPlugin(L"Drupal Plugin"));
}
VS Labels(Win::HTREEITEM hParent)
{
    return DbTreeKit::Labels(Bar(), hParent);
}

// The connector the Drupal plug-in registered with the MySQL plug-in's manager.
Drupal::CDrupalDBConnector* Connector()
{
    return RegisteredHandler<Drupal::CDrupalDBConnector>();
}

// A Drupal 6 site as its installer leaves it: system.info, a contributed module, settings.php
// with the commented forms and the sample URL, then the site's own URL; and a project file.
class CDrupalSite
{
public:
    explicit CDrupalSite(const std::string& sDbUrlBody)
    {
        Write("modules/system/system.info", "name = System\nversion = \"6.38\"\ncore = \"6.x\"\n");
        Write("modules/system/system.module", "<?php\n");
        Write("sites/all/modules/views/views.module", "<?php\nfunction views_help($path, $arg) {}\n");
        Write("sites/all/modules/views/Views.info", "name = Views\ndescription = Create customized lists and queries.\n");
        Write("sites/default/settings.php",
              "<?php\n/**\n * Database URL format:\n *   $db_url = 'mysql://username:password@localhost/databasename';\n"
              " *   $db_url = 'mysqli://username:password@localhost/databasename';\n */\n"
              "$db_url = 'mysql://username:password@localhost/databasename';\n$db_prefix = '';\n"
              "$db_url = 'mysqli://" + sDbUrlBody + "';\n");
        Write("site.qmpprj", "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\r\n<project name=\"site\"><settings></settings></project>");
    }
    std::wstring ProjectFile() const { return Win::FromUtf8(m_folder.Path() + "/site/site.qmpprj"); }
    std::wstring Folder() const { return Win::FromUtf8(m_folder.Path() + "/site"); }

private:
    void Write(const std::string& sRelative, const std::string& sText) const { m_folder.Write("site/" + sRelative, sText); }
    QM::Testing::CTempFolder m_folder{"qm_drupal_dbsite"};
};

class DrupalConnectorHost : public CProjectDbHostTest
{
protected:
    static void SetUpTestSuite()
    {
        ASSERT_TRUE(Server().IsRunning());
        Host().Get();
    }
    void SetUp() override
    {
        ASSERT_NE(Plugin(), nullptr) << "Drupal.so from the program's Plugins/";
        ASSERT_NE(MySQL(), nullptr) << "MySQL.so from the program's Plugins/";
    }
};

TEST_F(DrupalConnectorHost, OpeningTheSiteShowsItsDatabaseConnectedAndClosingForgetsThePassword)
{
    EXPECT_TRUE(Plugin()->HasHandedOverDbConnectionHandler());
    ASSERT_NE(Connector(), nullptr) << "registered in the second start-up pass";

    // The site's own account, its password holding the URL's separators, written as Drupal's
    // installer writes it (URL-encoded).
    const std::string sDatabase = Server().NewDatabase("drupal6");
    Server().Sql("CREATE TABLE " + sDatabase + ".node (nid INT PRIMARY KEY)");
    const std::string sUser = "dpl_" + sDatabase.substr(sDatabase.rfind('_') + 1);
    const std::string sPassword = "p@ss:w/rd";
    Server().Sql("CREATE USER '" + sUser + "'@'127.0.0.1' IDENTIFIED BY '" + sPassword + "'; GRANT ALL ON " + sDatabase +
                 ".* TO '" + sUser + "'@'127.0.0.1'");
    CDrupalSite site(sUser + ":p%40ss%3Aw%2Frd@127.0.0.1:" + std::to_string(Server().Port()) + "/" + sDatabase);

    Project().OpenProject(site.ProjectFile());
    ASSERT_TRUE(Project().IsOpened());
    Pump();
    EXPECT_EQ(Connector()->GetValues(),
              (SSQLConnectionInfo{Win::FromUtf8(sUser), Win::FromUtf8(sPassword), L"127.0.0.1",
                                  std::to_wstring(Server().Port()), L"", Win::FromUtf8(sDatabase)}));
    EXPECT_TRUE(MySQL()->GetProjectConnections()->IsConnectionAdded());
    const std::wstring sLabel = L"127.0.0.1/" + Win::FromUtf8(sDatabase);
    EXPECT_EQ(Labels(nullptr), VS{sLabel}) << "no alias: the host and the database label it";
    const Win::HTREEITEM hHost = DbTreeKit::Find(Bar(), nullptr, sLabel);
    ASSERT_NE(hHost, nullptr);
    const Win::HTREEITEM hDatabase = DbTreeKit::Find(Bar(), hHost, Win::FromUtf8(sDatabase));
    ASSERT_NE(hDatabase, nullptr);
    EXPECT_EQ(Bar().NodeOf(hDatabase)->Connected, 1) << "logged in with the decoded password";
    EXPECT_EQ(Labels(hDatabase), VS{L"node"});

    Project().CloseProject(false);
    Pump();
    EXPECT_EQ(Labels(nullptr), VS{});
    EXPECT_EQ(Connector()->GetValues(), SSQLConnectionInfo{}) << "nothing of the site's account after the close";
}

TEST_F(DrupalConnectorHost, ASiteWithOnlyTheSampleOrNoProjectAtAllAddsNothing)
{
    // A fresh site: only the sample URL.
    CDrupalSite fresh("username:password@localhost/databasename");
    Project().OpenProject(fresh.ProjectFile());
    ASSERT_TRUE(Project().IsOpened());
    Pump();
    EXPECT_FALSE(MySQL()->GetProjectConnections()->IsConnectionAdded());
    EXPECT_EQ(Labels(nullptr), VS{});
    EXPECT_EQ(Connector()->GetValues(), SSQLConnectionInfo{});
    Project().CloseProject(false);
    Pump();

    // Without an open project the folder is empty: the settings file of the program's current
    // folder is none of a project's.
    CDrupalSite here("u:p@127.0.0.1/somedb");
    const std::filesystem::path saved = std::filesystem::current_path();
    std::filesystem::current_path(Win::ToUtf8(here.Folder()));
    ASSERT_FALSE(Project().IsOpened());
    const bool bHas = Connector()->HasProjectConnection();
    std::filesystem::current_path(saved);
    EXPECT_FALSE(bHas);
    EXPECT_EQ(Connector()->GetValues(), SSQLConnectionInfo{});
}

} // namespace
