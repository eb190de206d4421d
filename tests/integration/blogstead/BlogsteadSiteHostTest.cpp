// A Blogstead site made in the running program from Debian's wordpress 6.1 tree: Blogstead.so and
// the MySQL plug-in as the program loads them, "Create Project" opening the real New Project
// dialog, the three-page wizard played in the web engine offscreen, and the creator the plug-in
// installs taking the tree (zipped at test time under a top folder, links followed, Debian's own
// wp-config.php left out) as the latest package from a loopback TLS server with its SHA-256, the
// test's MariaDB server and php's own web server serving the folder at the address typed into the
// wizard. The CMS's own installer makes the site: its front page carries the typed title, the
// administrator logs in through wp-login.php, the project opens as a Blogstead site and its
// database appears connected in the "SQL" bar.

#include "Interface/SDK/IQMRegistryManager.h"
#include "Lib/pluginkit/ProgressWindow.h"
#include "Lib/pluginkit/tests/SiteFiles.h"
#include "Lib/testing/FixtureHttpServer.h"
#include "Lib/testing/PhpSiteServer.h"
#include "Lib/testing/RunTool.h"
#include "Lib/testing/TempFolder.h"
#include "Lib/testing/WordPressKit.h"
#include "Plugins/Blogstead/Components/BXDocManager.h"
#include "Plugins/Blogstead/Components/BlogsteadComponent.h"
#include "Plugins/Blogstead/Components/Project/BXProjectWizard.h"
#include "Quillmere/Components/HtmlWizard/HtmlWizard.h"
#include "Quillmere/Components/HtmlWizard/tests/WizardPlayer.h"
#include "Quillmere/tests/RunningHost.h"
#include "Win/CodePage.h"
#include "tests/integration/mysql/DbTreeKit.h"
#include "tests/integration/projectory/NewProjectAnswer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace
{

QM_RUNNING_HOST("qm_blogstead_site");

} // namespace

#include "tests/integration/mysql/ProjectDbHost.h"

namespace
{

namespace fs = std::filesystem;
using VW = std::vector<std::wstring>;

Blogstead::CBlogsteadComponent* Plugin()
{
    return dynamic_cast<Blogstead::CBlogsteadComponent*>(Host().Get().GetPlugin(L"Blogstead Plugin"));
}

// The tree as a package: every file below a top folder "wordpress", links followed (those that
// lead nowhere, Debian's into other packages, left out) and the top wp-config.php left out.
std::string ZipTree(const fs::path& tree, const std::string& sZip)
{
    QM::Testing::RunTool({L"python3", L"-c",
                          L"import os, sys, zipfile\n"
                          L"tree, out = sys.argv[1], sys.argv[2]\n"
                          L"with zipfile.ZipFile(out, 'w', zipfile.ZIP_DEFLATED, compresslevel=1) as z:\n"
                          L"  for d, dirs, files in os.walk(tree, followlinks=True):\n"
                          L"    dirs.sort()\n"
                          L"    for f in sorted(files):\n"
                          L"      p = os.path.join(d, f)\n"
                          L"      rel = os.path.relpath(p, tree)\n"
                          L"      if rel == 'wp-config.php' or not os.path.isfile(p): continue\n"
                          L"      z.write(p, 'wordpress/' + rel)\n",
                          Win::FromUtf8(tree.string()), Win::FromUtf8(sZip)},
                         L"/");
    return PluginKitTests::Read(sZip);
}

class BlogsteadSite : public ::testing::Test, protected WizardTest::CWizardSession
{
protected:
    void SetUp() override
    {
        m_wordpress = QM::SyntaxParser::Testing::WordPressFolder();
        if (m_wordpress.empty())
            GTEST_SKIP() << "Debian's wordpress package is not unpacked (tools/common.sh puts it in QM_WORDPRESS_CACHE)";
        ASSERT_NE(Plugin(), nullptr);
        ASSERT_TRUE(Server().IsRunning());
        m_server =
            std::make_unique<QM::Testing::CFixtureHttpServer>(QM::Testing::CFixtureHttpServer::ETransport::Tls);
        ASSERT_TRUE(m_server->IsUp());
        setenv("QM_TEST_CA_FILE", m_server->CaFile().c_str(), 1);
        const std::string sPackage = ZipTree(m_wordpress, m_work.Path() + "/latest.zip");
        ASSERT_GT(sPackage.size(), 1000000u);
        m_server->ServeFile("/latest.zip", sPackage);
        m_server->ServeFile("/latest.zip.sha256", PluginKitTests::HashOf(sPackage) + "  latest.zip\n");
        QM::SDK::IQMRegistryManager* pStore = Host().Get().GetRegistryManager();
        pStore->WriteString(L"Blogstead", L"LatestPackage", m_server->Url("/latest.zip"));
    }
    void TearDown() override
    {
        if (Project().IsOpened())
            Project().CloseProject(false);
        for (Win::HTREEITEM h = Bar().GetRootItem(); h; h = Bar().GetRootItem())
            Bar().UnregisterHost(Bar().NodeOf(h), true);
        QM::Testing::Pump();
        unsetenv("QM_TEST_CA_FILE");
        EXPECT_EQ(m_responder.GetUnexpectedCount(), 0) << "a box nobody expected: " << Win::ToUtf8(LastMessage());
    }

    fs::path m_wordpress;
    QM::Testing::CTempFolder m_folder{"qm_blogstead_site"};
    QM::Testing::CTempFolder m_work{"qm_blogstead_sitework"};
    std::unique_ptr<QM::Testing::CFixtureHttpServer> m_server;
};

// The whole road as a user takes it: the type chosen, the pages typed, Finish; the progress
// window names the steps, the wizard closes, and the new site works as the CMS's own.
TEST_F(BlogsteadSite, TheWizardInstallsDebiansWordpressThatServesTheTitleAndLetsTheAdministratorIn)
{
    const std::string sSite = m_folder.Path() + "/blog";
    fs::create_directories(sSite);
    QM::Testing::CPhpSiteServer web(sSite);
    ASSERT_TRUE(web.IsUp());
    const std::wstring sDatabase = L"qm_bxsite";
    const std::wstring sTitle = L"Tom's \"Corner\" & more";
    const std::wstring sPassword = L"adm'in\\pw$1";

    VW aItems;
    std::wstring sDescription;
    HostTest::AnswerNewProject(Host().Get(), m_responder, Win::FromUtf8(m_folder.Path()), L"blog", aItems,
                               sDescription);
    bool bEnded = false;
    OnWizard(
        [&](CHtmlWizard& wizard)
        {
            Type(L"dbname", sDatabase);
            Type(L"dbusname", L"qm_bxsite_user");
            Type(L"dbpass", L"it's\\pw");
            Type(L"rootname", L"qm_admin");
            Type(L"rootpass", Win::FromUtf8(Server().AdminPassword()));
            Next();
            Type(L"dbhost", Win::FromUtf8(Server().Address()));
            Type(L"dbport", std::to_wstring(Server().Port()));
            Type(L"projecturl", web.Url("/"));
            Next();
            Type(L"blogtitle", sTitle);
            Type(L"adminlogin", L"boss");
            Type(L"adminpass", sPassword);
            Type(L"confirmpass", sPassword);
            Type(L"adminmail", L"boss@example.org");
            Press(L"ButtonFinish");
            bEnded = wizard.IsEnded();
            return Win::IDOK;
        });
    std::vector<std::wstring> aProgress;
    m_responder.PushHandler(
        [&aProgress](const Win::SDialogRequest& request) -> std::optional<Win::SDialogAnswer>
        {
            if (request.eKind == Win::EDialogKind::MessageBox)
            {
                ADD_FAILURE() << "a question nobody expected: " << Win::ToUtf8(request.sText);
                return Win::SDialogAnswer{Win::IDNO, {}};
            }
            auto* pWindow = dynamic_cast<QM::PluginKit::COperationProgressCtrl*>(request.pDialog);
            EXPECT_NE(pWindow, nullptr) << Win::ToUtf8(request.sCaption);
            if (pWindow)
                QObject::connect(pWindow->GetWidget(), &QWidget::windowTitleChanged,
                                 [&aProgress](const QString& s) { aProgress.push_back(Win::FromUtf8(s.toStdString())); });
            aProgress.push_back(request.sCaption);
            return std::nullopt;
        });
    QM::SDK::ICommand* pCmd = HostTest::CommandByName(Host(), L"CCreateBXProjectCmd");
    ASSERT_NE(pCmd, nullptr);
    const auto start = std::chrono::steady_clock::now();
    pCmd->Execute(0);
    std::cout << "The site was made in "
              << std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() << " s\n";

    ASSERT_TRUE(bEnded) << "the wizard closes once the site is made: " << Win::ToUtf8(LastMessage());
    EXPECT_EQ(aProgress.front(), L"Downloading Blogstead");
    EXPECT_NE(std::find(aProgress.begin(), aProgress.end(), L"Running the Blogstead installer"), aProgress.end());
    EXPECT_TRUE(fs::is_regular_file(sSite + "/wp-settings.php")) << "unpacked without the top folder";
    EXPECT_FALSE(fs::exists(sSite + "/wp-config-sample.php"));
    for (const auto& entry : fs::directory_iterator(sSite + "/wp-admin"))
        EXPECT_NE(entry.path().filename().string().rfind("qmtempinst", 0), 0u) << "the installer script is gone";

    EXPECT_EQ(Server().Sql("SELECT option_value FROM `qm_bxsite`.`wp_options` WHERE option_name = 'blogname';"),
              "Tom&#039;s &quot;Corner&quot; &amp; more\n")
        << "stored as the CMS stores a title, its markup escaped";
    // The front page, from the CMS's own theme.
    const std::string sFront =
        QM::Testing::RunTool({L"curl", L"-s", L"-w", L"\n%{http_code}", web.Url("/")}, Win::FromUtf8(sSite));
    EXPECT_EQ(sFront.substr(sFront.rfind('\n') + 1), "200");
    EXPECT_NE(sFront.find("<title>Tom&#039;s &quot;Corner&quot; &amp; more</title>"), std::string::npos)
        << sFront.substr(0, 2000);
    // The administrator logs in with the typed password (the CMS wants its test cookie first);
    // a wrong one does not get in.
    const std::string sJar = m_work.Path() + "/cookies";
    const auto login = [&](const std::wstring& sPw)
    {
        fs::remove(sJar);
        QM::Testing::RunTool({L"curl", L"-s", L"-o", L"/dev/null", L"-c", Win::FromUtf8(sJar), web.Url("/wp-login.php")},
                             Win::FromUtf8(sSite));
        return QM::Testing::RunTool({L"curl", L"-s", L"-o", L"/dev/null", L"-w", L"%{http_code} %{redirect_url}", L"-b",
                                     Win::FromUtf8(sJar), L"-c", Win::FromUtf8(sJar), L"--data-urlencode", L"log=boss",
                                     L"--data-urlencode", L"pwd=" + sPw, L"-d", L"testcookie=1", L"-d",
                                     L"wp-submit=Log+In", web.Url("/wp-login.php")},
                                    Win::FromUtf8(sSite));
    };
    EXPECT_EQ(login(sPassword), "302 " + Win::ToUtf8(web.Url("/wp-admin/")));
    EXPECT_NE(PluginKitTests::Read(sJar).find("wordpress_logged_in_"), std::string::npos);
    EXPECT_EQ(login(L"wrong").substr(0, 4), "200 ");

    ASSERT_TRUE(Project().IsOpened()) << "the project manager opens the new project";
    QM::Testing::Pump();
    EXPECT_TRUE(Plugin()->GetDocManager()->IsSiteOpen());
    EXPECT_TRUE(MySQL()->GetProjectConnections()->IsConnectionAdded());
    const std::wstring sLabel = Win::FromUtf8(Server().Address()) + L"/" + sDatabase;
    EXPECT_EQ(DbTreeKit::Labels(Bar(), nullptr), VW{sLabel});
    const Win::HTREEITEM hHost = DbTreeKit::Find(Bar(), nullptr, sLabel);
    ASSERT_NE(hHost, nullptr);
    const Win::HTREEITEM hDatabase = DbTreeKit::Find(Bar(), hHost, sDatabase);
    ASSERT_NE(hDatabase, nullptr);
    EXPECT_EQ(Bar().NodeOf(hDatabase)->Connected, 1) << "logged in with the configuration's account";
}

} // namespace
