// An Emberline site made from start to end in the running program: "Plug&ins" > "Emberline" >
// "Create Project" opens the real New Project dialog, "Empty Emberline Site" runs its two-page
// wizard in the real HTML wizard in the web engine offscreen, played as a user plays it, and the
// site creator works against a MariaDB server the test starts, the loopback TLS fixture server
// serving a stub release, and php's own web server over the web root. At the end the project file
// is written and the project is open with the release's files.

#include "Lib/testing/RunTool.h"
#include "Plugins/Emberline/tests/StubRelease.h"
#include "Quillmere/tests/RunningHost.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace
{

QM_RUNNING_HOST("qm_ember_site_host");

} // namespace

#include "tests/integration/pluginkit/FrameworkSiteHost.h"

namespace
{

const SSiteFramework& Framework()
{
    static const SSiteFramework s_framework{L"Emberline Plugin",
                                            L"CCreateEMProjectCmd",
                                            L"Create Empty Emberline Site",
                                            "EmberlineData",
                                            "emberline",
                                            "3.0.0",
                                            L"Emberline",
                                            "Plugins/Emberline/kept",
                                            [](const std::string& sRoot)
                                            { EmberlineTests::MakeReleaseTree(sRoot, "the stub release"); }};
    return s_framework;
}

using EmberlineSite = CFrameworkSiteHost;

// The wizard's values typed, Finish: the progress window's steps in their order, the user with
// its grant on its database alone, the database in utf8mb4, the base URL the dialog derived and
// the database values in the configuration files, so that the site served by php -S logs in;
// the project written and open with the release's files. A later run cancelled in its wizard
// answers unfinished: no project opens and the folder the dialog made for it is gone.
TEST_F(EmberlineSite, NewProjectMakesAWorkingSiteAndACancelledRunAfterItMakesNothing)
{
    const std::wstring sName = L"shop";
    std::wstring sUrlShown;
    ASSERT_TRUE(MakeSite(sName,
                         [&]
                         {
                             FillDatabasePages(L"qm_ember`shop", L"qm_embershop");
                             sUrlShown = Value(L"projecturl");
                         }))
        << "the wizard's Finish did not end it: " << (m_aQuestions.empty() ? "" : m_aQuestions.back());
    EXPECT_EQ(m_aCaptions, (VS{"Downloading Emberline", "Unpacking files", "Configuring",
                               "Creating database user", "Creating database"}));
    EXPECT_EQ(m_aQuestions, VS{}) << "the folder the dialog made is empty: nothing to ask";
    EXPECT_EQ(sUrlShown, m_web.Url("/shop/")) << "the dialog's address below the web root";

    const std::string sHost = Server().Address();
    const std::string sGrants = Server().Sql("SHOW GRANTS FOR 'qm_embershop'@'" + sHost + "';");
    EXPECT_NE(sGrants.find("GRANT ALL PRIVILEGES ON `qm\\_ember``shop`.*"), std::string::npos) << sGrants;
    EXPECT_NE(Server().Sql("SHOW CREATE DATABASE `qm_ember``shop`;").find("utf8mb4"), std::string::npos);
    const std::string sSite = Site(sName);
    EXPECT_EQ(QM::Testing::RunTool({L"php", L"-r",
                                    L"include 'application/config/config.php'; include "
                                    L"'application/config/database.php'; echo $config['base_url'], ' ', "
                                    L"$db['default']['password'];"},
                                   Win::FromUtf8(sSite)),
              Win::ToUtf8(sUrlShown) + " " + Win::ToUtf8(m_sPassword));
    EXPECT_EQ(QM::Testing::RunTool({L"curl", L"-s", L"-w", L"%{http_code}", m_web.Url("/shop/index.php")},
                                   Win::FromUtf8(sSite)),
              "Emberline site OK\nqm_ember`shop\n200");
    ExpectProjectOpenWith(sName, "system/core/Emberline.php");
    Project().CloseProject(false);

    CreateProject(L"later",
                  [&](CHtmlWizard&)
                  {
                      EXPECT_EQ(Value(L"dbname"), L"later") << "a new run starts from the defaults";
                      EXPECT_EQ(Value(L"dbusname"), L"");
                      return Cancel();
                  });
    EXPECT_FALSE(Project().IsOpened());
    EXPECT_FALSE(std::filesystem::exists(Site(L"later"))) << "the folder made for the cancelled run";
}

// Every source unusable: Finish shows "Cannot download Emberline" with each source passed over,
// one a line, and no password; the wizard stays open for another try, and Cancel leaves nothing.
TEST_F(EmberlineSite, WithEverySourceUnusableFinishNamesEachAndTheWizardStaysOpen)
{
    ExpectFinishRefusedWithEverySourceUnusable(
        [&] { FillDatabasePages(L"qm_gone", L"qm_goneuser"); }, L"Advanced options",
        "Cannot create Emberline project because error\nCritical error: Cannot download Emberline\n");
}

} // namespace
