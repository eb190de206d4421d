// The Vellum site's database in the running program: Vellum.so and the MySQL plug-in as the
// program loads them from Plugins/, the real project manager, and a MariaDB server the test
// starts on loopback with an account of the site's own. Opening a fixture site whose
// configuration.php names that server puts its database into the "SQL" bar; closing it takes it
// away and leaves nothing of the password in the plug-in.

#include "Lib/testing/TempFolder.h"
#include "Plugins/MySQL/Components/MySQLConnection.h"
#include "Plugins/Vellum/Components/VellumComponent.h"
#include "Plugins/Vellum/Components/VellumDBConnectionHandler.h"
#include "Quillmere/tests/RunningHost.h"
#include "Win/CodePage.h"
#include "tests/integration/mysql/DbTreeKit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

QM_RUNNING_HOST("qm_vellum_connector_host");

} // namespace

#include "tests/integration/mysql/ProjectDbHost.h"

namespace
{

using VS = std::vector<std::wstring>;
using QM::DbDesk::SSQLConnectionInfo;
using QM::Testing::Pump;

Vellum::CVellumComponent* Plugin()
{
    return dynamic_cast<Vellum::CVellumComponent*>(Host().Get().GetPlugin(L"Vellum Plugin"));
}
VS Labels(Win::HTREEITEM hParent)
{
    return DbTreeKit::Labels(Bar(), hParent);
}
// The handler the Vellum plug-in registered with the MySQL plug-in's manager.
Vellum::CVellumDBConnectionHandler* Handler()
{
    return RegisteredHandler<Vellum::CVellumDBConnectionHandler>();
}

// A Vellum site: its release file, its configuration with the given members, a project file.
class CVellumSite
{
public:
    explicit CVellumSite(const std::string& sMembers)
    {
        Write("libraries/vellum/version.php", "<?php\nclass VVersion {\n    public $RELEASE = '3.4';\n}\n");
        Write("configuration.php", "<?php\nclass VEzoder\n{\n    public $offline = '0';\n" + sMembers + "    public $dbprefix = 'vel_';\n}\n");
        Write("site.qmpprj", "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\r\n<project name=\"site\"><settings></settings></project>");
    }
    std::wstring ProjectFile() const { return Win::FromUtf8(m_folder.Path() + "/site/site.qmpprj"); }

private:
    void Write(const std::string& sRelative, const std::string& sText) const { m_folder.Write("site/" + sRelative, sText); }
    QM::Testing::CTempFolder m_folder{"qm_vellum_dbsite"};
};

class VellumConnectorHost : public CProjectDbHostTest
{
protected:
    static void SetUpTestSuite()
    {
        ASSERT_TRUE(Server().IsRunning());
        Host().Get();
    }
    void SetUp() override
    {
        ASSERT_NE(Plugin(), nullptr) << "Vellum.so from the program's Plugins/";
        ASSERT_NE(MySQL(), nullptr) << "MySQL.so from the program's Plugins/";
    }
};

TEST_F(VellumConnectorHost, OpeningTheSiteShowsItsDatabaseConnectedAndClosingForgetsThePassword)
{
    EXPECT_TRUE(Plugin()->HasHandedOverDbConnectionHandler());
    ASSERT_NE(Handler(), nullptr) << "registered in the second start-up pass";
    EXPECT_EQ(Handler(), Plugin()->GetDbConnectionHandler());

    // The site's own account; its password holds letters beyond ASCII, which reach the server
    // as the file has them (UTF-8).
    const std::string sDatabase = Server().NewDatabase("vellum");
    Server().Sql("CREATE TABLE " + sDatabase + ".vel_content (id INT PRIMARY KEY)");
    const std::string sUser = "vel_" + sDatabase.substr(sDatabase.rfind('_') + 1);
    const std::string sPassword = "pässwörd-€";
    Server().Sql("CREATE USER '" + sUser + "'@'127.0.0.1' IDENTIFIED BY '" + sPassword + "'; GRANT ALL ON " + sDatabase +
                 ".* TO '" + sUser + "'@'127.0.0.1'");
    CVellumSite site("    public $host = '127.0.0.1:" + std::to_string(Server().Port()) + "';\n    public $user = '" + sUser +
                     "';\n    public $password = '" + sPassword + "';\n    public $db = '" + sDatabase + "';\n");

    Project().OpenProject(site.ProjectFile());
    ASSERT_TRUE(Project().IsOpened());
    Pump();
    EXPECT_EQ(Handler()->GetValues(),
              (SSQLConnectionInfo{Win::FromUtf8(sUser), Win::FromUtf8(sPassword), L"127.0.0.1",
                                  std::to_wstring(Server().Port()), L"", Win::FromUtf8(sDatabase)}));
    EXPECT_TRUE(MySQL()->GetProjectConnections()->IsConnectionAdded());
    const std::wstring sLabel = L"127.0.0.1/" + Win::FromUtf8(sDatabase);
    EXPECT_EQ(Labels(nullptr), VS{sLabel}) << "no alias: the host and the database label it";
    const Win::HTREEITEM hHost = DbTreeKit::Find(Bar(), nullptr, sLabel);
    ASSERT_NE(hHost, nullptr);
    const Win::HTREEITEM hDatabase = DbTreeKit::Find(Bar(), hHost, Win::FromUtf8(sDatabase));
    ASSERT_NE(hDatabase, nullptr);
    EXPECT_EQ(Bar().NodeOf(hDatabase)->Connected, 1) << "logged in with the password as the file has it";
    EXPECT_EQ(Labels(hDatabase), VS{L"vel_content"});

    Project().CloseProject(false);
    Pump();
    EXPECT_EQ(Labels(nullptr), VS{});
    EXPECT_EQ(Handler()->GetValues(), SSQLConnectionInfo{}) << "nothing of the site's account after the close";
}

TEST_F(VellumConnectorHost, AConfigurationWithoutADatabaseAddsNothing)
{
    CVellumSite site("    public $host = '127.0.0.1:" + std::to_string(Server().Port()) +
                     "';\n    public $user = 'someone';\n    public $password = '';\n    public $db = '';\n");
    Project().OpenProject(site.ProjectFile());
    ASSERT_TRUE(Project().IsOpened());
    Pump();
    EXPECT_FALSE(MySQL()->GetProjectConnections()->IsConnectionAdded());
    EXPECT_EQ(Labels(nullptr), VS{});
    EXPECT_EQ(Handler()->GetValues(), SSQLConnectionInfo{});
}

} // namespace
