// The Blogstead site's database in the running program: Blogstead.so and the MySQL plug-in as the
// program loads them from Plugins/, the real project manager, and a MariaDB server the test
// starts on loopback with an account of the site's own. The site is Debian's wordpress tree
// copied to a folder of the test's, with a "wp-config.php" the test writes; opening it puts its
// database into the "SQL" bar, and closing it takes it away with the password.

#include "Lib/testing/TempFolder.h"
#include "Lib/testing/WordPressKit.h"
#include "Plugins/Blogstead/Components/BXDBConnectionHandler.h"
#include "Plugins/Blogstead/Components/BlogsteadComponent.h"
#include "Plugins/MySQL/Components/MySQLConnection.h"
#include "Quillmere/tests/RunningHost.h"
#include "Win/CodePage.h"
#include "tests/integration/mysql/DbTreeKit.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace
{

QM_RUNNING_HOST("qm_blogstead_connector_host");

} // namespace

#include "tests/integration/mysql/ProjectDbHost.h"

namespace
{

using VS = std::vector<std::wstring>;
using QM::DbDesk::SSQLConnectionInfo;
using QM::Testing::Pump;

Blogstead::CBlogsteadComponent* Plugin()
{
    return dynamic_cast<Blogstead::CBlogsteadComponent*>(Host().Get().GetPlugin(L"Blogstead Plugin"));
}
VS Labels(Win::HTREEITEM hParent)
{
    return DbTreeKit::Labels(Bar(), hParent);
}
Blogstead::CBXDBConnectionHandler* Handler()
{
    return RegisteredHandler<Blogstead::CBXDBConnectionHandler>();
}

// Debian's wordpress tree copied (links the package points elsewhere left out), its
// "wp-config.php" replaced by the test's, and a project file.
class CCopiedSite
{
public:
    explicit CCopiedSite(const std::string& sConfig)
    {
        namespace fs = std::filesystem;
        const fs::path source = QM::SyntaxParser::Testing::WordPressFolder();
        if (source.empty())
            return;
        m_bCopied = true;
        const fs::path target = Root();
        fs::create_directories(target);
        std::error_code ec;
        for (auto it = fs::recursive_directory_iterator(source, ec); !ec && it != fs::recursive_directory_iterator();
             it.increment(ec))
        {
            const fs::path to = target / fs::relative(it->path(), source);
            if (it->is_symlink())
                continue;
            if (it->is_directory())
                fs::create_directories(to);
            else if (it->is_regular_file())
                fs::copy_file(it->path(), to, fs::copy_options::overwrite_existing);
        }
        std::ofstream(target / "wp-config.php", std::ios::binary | std::ios::trunc) << sConfig;
        std::ofstream(target / "site.qmpprj", std::ios::binary)
            << "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\r\n<project name=\"blog\"><settings></settings></project>";
    }
    bool IsCopied() const { return m_bCopied; }
    std::filesystem::path Root() const { return std::filesystem::path(m_folder.Path()) / "blog"; }
    std::wstring ProjectFile() const { return Win::FromUtf8((Root() / "site.qmpprj").string()); }

private:
    QM::Testing::CTempFolder m_folder{"qm_blogstead_wordpress"};
    bool m_bCopied = false;
};

// The sample configuration's form with the values given.
std::string Config(const std::string& sHost, const std::string& sUser, const std::string& sPassword, const std::string& sDatabase)
{
    return "<?php\n/** The name of the database for WordPress */\ndefine( 'DB_NAME', '" + sDatabase +
           "' );\n\n/** Database username */\ndefine( 'DB_USER', \"" + sUser + "\" );\n\n/** Database password */\n"
           "define( 'DB_PASSWORD', '" + sPassword + "' );\n\n/** Database hostname */\ndefine( 'DB_HOST', '" + sHost +
           "' );\ndefine( 'DB_CHARSET', 'utf8' );\ndefine( 'DB_COLLATE', '' );\n$table_prefix = 'wp_';\n"
           "if ( ! defined( 'ABSPATH' ) ) {\n\tdefine( 'ABSPATH', __DIR__ . '/' );\n}\nrequire_once ABSPATH . 'wp-settings.php';\n";
}

class BlogsteadConnectorHost : public CProjectDbHostTest
{
protected:
    static void SetUpTestSuite()
    {
        ASSERT_TRUE(Server().IsRunning());
        Host().Get();
    }
    void SetUp() override
    {
        ASSERT_NE(Plugin(), nullptr) << "Blogstead.so from the program's Plugins/";
        ASSERT_NE(MySQL(), nullptr) << "MySQL.so from the program's Plugins/";
        if (QM::SyntaxParser::Testing::WordPressFolder().empty())
            GTEST_SKIP() << "Debian's wordpress package is not unpacked (tools/common.sh)";
    }
};

TEST_F(BlogsteadConnectorHost, OpeningTheCopiedSiteConnectsItsDatabaseAndClosingForgetsThePassword)
{
    EXPECT_TRUE(Plugin()->HasHandedOverDbConnectionHandler());
    ASSERT_NE(Handler(), nullptr) << "registered in the second start-up pass";
    EXPECT_EQ(Handler(), Plugin()->GetDbConnectionHandler());

    // The site's own account; its password holds letters beyond ASCII, which reach the server
    // as the file has them (UTF-8).
    const std::string sDatabase = Server().NewDatabase("blog");
    Server().Sql("CREATE TABLE " + sDatabase + ".wp_posts (ID BIGINT PRIMARY KEY)");
    const std::string sUser = "wp_" + sDatabase.substr(sDatabase.rfind('_') + 1);
    const std::string sPassword = "pässwörd-€";
    Server().Sql("CREATE USER '" + sUser + "'@'127.0.0.1' IDENTIFIED BY '" + sPassword + "'; GRANT ALL ON " + sDatabase +
                 ".* TO '" + sUser + "'@'127.0.0.1'");
    CCopiedSite site(Config("127.0.0.1:" + std::to_string(Server().Port()), sUser, sPassword, sDatabase));
    ASSERT_TRUE(site.IsCopied());
    ASSERT_TRUE(std::filesystem::is_directory(site.Root() / "wp-content/themes"));

    Project().OpenProject(site.ProjectFile());
    ASSERT_TRUE(Project().IsOpened());
    Pump();
    EXPECT_TRUE(Plugin()->GetDocManager()->IsSiteOpen());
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
    EXPECT_EQ(Labels(hDatabase), VS{L"wp_posts"});

    Project().CloseProject(false);
    Pump();
    EXPECT_EQ(Labels(nullptr), VS{});
    EXPECT_EQ(Handler()->GetValues(), SSQLConnectionInfo{}) << "nothing of the site's account after the close";
}

TEST_F(BlogsteadConnectorHost, AConfigurationWithAnEmptyDatabaseNameAddsNothing)
{
    CCopiedSite site(Config("127.0.0.1:" + std::to_string(Server().Port()), "someone", "", ""));
    ASSERT_TRUE(site.IsCopied());
    Project().OpenProject(site.ProjectFile());
    ASSERT_TRUE(Project().IsOpened());
    Pump();
    EXPECT_FALSE(MySQL()->GetProjectConnections()->IsConnectionAdded());
    EXPECT_EQ(Labels(nullptr), VS{});
    EXPECT_EQ(Handler()->GetValues(), SSQLConnectionInfo{});
}

} // namespace
