// A Vellum site made in the running program: Vellum.so and the MySQL plug-in as the program loads
// them, "Create Project" opening the real New Project dialog, the six-page wizard played in the web
// engine offscreen, and the creator the plug-in installs making the site from a stub package
// (served with its hash by a loopback TLS download page) on a MariaDB server the test starts. The
// project opens as a Vellum site of its release, its database appears connected in the "SQL" bar,
// and php's own web server serves the made site.

#include "Interface/SDK/IASManager.h"
#include "Interface/SDK/IQMRegistryManager.h"
#include "Kit/ListCtrl.h"
#include "Lib/pluginkit/ProgressWindow.h"
#include "Lib/testing/FixtureHttpServer.h"
#include "Lib/testing/PhpSiteServer.h"
#include "Lib/testing/RunTool.h"
#include "Lib/testing/TempFolder.h"
#include "Plugins/Vellum/Components/Project/VellumProjectWizard.h"
#include "Plugins/Vellum/Components/VellumComponent.h"
#include "Plugins/Vellum/Components/VellumDocManager.h"
#include "Plugins/Vellum/tests/VellumStubPackage.h"
#include "Projectory/Components/NewProjectDlg.h"
#include "Quillmere/Components/HtmlWizard/HtmlWizard.h"
#include "Quillmere/Components/HtmlWizard/tests/WizardPlayer.h"
#include "Quillmere/tests/RunningHost.h"
#include "Win/CodePage.h"
#include "tests/integration/mysql/DbTreeKit.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace
{

QM_RUNNING_HOST("qm_vellum_site");

} // namespace

#include "tests/integration/mysql/ProjectDbHost.h"

namespace
{

namespace fs = std::filesystem;
using QM::Projectory::CNewProjectDlg;
using VW = std::vector<std::wstring>;

Vellum::CVellumComponent* Plugin()
{
    return dynamic_cast<Vellum::CVellumComponent*>(Host().Get().GetPlugin(L"Vellum Plugin"));
}

constexpr const char* kPackagePath = "/files/Vellum_3.4.1-Stable-Full_Package.zip";

class VellumSite : public ::testing::Test, protected WizardTest::CWizardSession
{
protected:
    void SetUp() override
    {
        ASSERT_NE(Plugin(), nullptr);
        ASSERT_TRUE(Server().IsRunning());
        m_server = std::make_unique<QM::Testing::CFixtureHttpServer>(
            QM::Testing::CFixtureHttpServer::ETransport::Tls);
        ASSERT_TRUE(m_server->IsUp());
        setenv("QM_TEST_CA_FILE", m_server->CaFile().c_str(), 1);
        const std::string sPackage = VellumTests::MakePackage(m_work.Path(), "v3", false, "page 3.x");
        m_server->ServeFile(kPackagePath, sPackage);
        m_server->ServeFile("/download",
                            std::string("<p><a href=\"") + (kPackagePath + 1) +
                                "\">Vellum 3.4.1</a> SHA-256: " + PluginKitTests::HashOf(sPackage) + "</p>");
        QM::SDK::IQMRegistryManager* pStore = Host().Get().GetRegistryManager();
        pStore->WriteString(L"Vellum", L"DownloadPage", m_server->Url("/download"));
        pStore->WriteString(L"Vellum", L"FileServer", L"https://" + m_server->HostAndPort());
        QM::SDK::IASManager* pPrefs = Host().Get().GetASManager();
        pPrefs->RegisterVariable(L"stepper_url")->SetString(L"http://localhost/");
        pPrefs->RegisterVariable(L"stepper_www")->SetString(Win::FromUtf8(m_folder.Path()) + L"/");
    }
    void TearDown() override
    {
        if (Project().IsOpened())
            Project().CloseProject(false);
        for (Win::HTREEITEM h = Bar().GetRootItem(); h; h = Bar().GetRootItem())
            Bar().UnregisterHost(Bar().NodeOf(h), true);
        QM::Testing::Pump();
        unsetenv("QM_TEST_CA_FILE");
        EXPECT_EQ(m_responder.GetUnexpectedCount(), 0)
            << "a box nobody expected: " << Win::ToUtf8(LastMessage());
    }

    QM::Testing::CTempFolder m_folder{"qm_vellum_site"};
    QM::Testing::CTempFolder m_work{"qm_vellum_sitework"};
    std::unique_ptr<QM::Testing::CFixtureHttpServer> m_server;
};

// The whole road as a user takes it: the type chosen in the New Project dialog, the pages typed,
// Finish; the creation's progress window shows, the wizard closes, and the project manager opens
// the new project, which the plug-in takes for a Vellum 3.4 site; the MySQL plug-in logs in to the
// new database with the configuration's account, and the front page answers with the site name.
TEST_F(VellumSite, TheWizardMakesASiteThatOpensWithItsDatabaseAndServesItsFrontPage)
{
    const std::string sAddress = Server().Address();
    const std::wstring sDatabase = L"qm_vlsite";
    m_responder.PushHandler(
        [this](const Win::SDialogRequest& request) -> std::optional<Win::SDialogAnswer>
        {
            auto* pDialog = dynamic_cast<CNewProjectDlg*>(request.pDialog);
            EXPECT_NE(pDialog, nullptr) << Win::ToUtf8(request.sCaption);
            if (!pDialog)
                return Win::SDialogAnswer{Win::IDCANCEL, {}};
            pDialog->SetDlgItemText(CNewProjectDlg::kLocation, Win::FromUtf8(m_folder.Path()));
            pDialog->SetDlgItemText(CNewProjectDlg::kName, L"shop");
            pDialog->GetControl<Kit::CListCtrl>(CNewProjectDlg::kTypeList)->SelectItem(0);
            pDialog->ClickButton(Win::IDOK);
            return Win::SDialogAnswer{Win::IDOK, {}};
        });
    bool bEnded = false;
    OnWizard(
        [&](CHtmlWizard& wizard)
        {
            Next();
            Type(L"dbname", sDatabase);
            Type(L"dbusname", L"qm_vlsite_user");
            // A quote and a backslash: the configuration holds them escaped in a PHP literal,
            // which the SQL bar's connection has to read back as PHP does.
            Type(L"dbpass", LR"(it's\pw)");
            Type(L"rootname", L"qm_admin");
            Type(L"rootpass", Win::FromUtf8(Server().AdminPassword()));
            Next();
            Type(L"dbhost", Win::FromUtf8(sAddress));
            Type(L"dbport", std::to_wstring(Server().Port()));
            Next();
            Type(L"adminpass", L"admin-pw");
            Type(L"confirmpass", L"admin-pw");
            Type(L"adminmail", L"boss@example.org");
            Next(2);
            Type(L"sitename", L"Corner \"Shop\"");
            Press(L"ButtonFinish");
            bEnded = wizard.IsEnded();
            return Win::IDOK;
        });
    std::vector<std::wstring> aProgress;
    m_responder.PushHandler(
        [&aProgress](const Win::SDialogRequest& request) -> std::optional<Win::SDialogAnswer>
        {
            EXPECT_NE(dynamic_cast<QM::PluginKit::COperationProgressCtrl*>(request.pDialog), nullptr)
                << Win::ToUtf8(request.sCaption);
            aProgress.push_back(request.sCaption);
            return std::nullopt;
        });
    QM::SDK::ICommand* pCmd = HostTest::CommandByName(Host(), L"CCreateVellumProjectCmd");
    ASSERT_NE(pCmd, nullptr);
    pCmd->Execute(0);

    EXPECT_TRUE(bEnded) << "the wizard closes once the site is made: " << Win::ToUtf8(LastMessage());
    EXPECT_EQ(aProgress, VW{L"Downloading Vellum"});
    const std::string sSite = m_folder.Path() + "/shop";
    EXPECT_EQ(PluginKitTests::Read(sSite + "/marker.txt"), "page 3.x");
    EXPECT_FALSE(fs::exists(sSite + "/installation"));
    EXPECT_NE(PluginKitTests::Read(sSite + "/configuration.php").find(R"(public $password = 'it\'s\\pw';)"), std::string::npos)
        << PluginKitTests::Read(sSite + "/configuration.php");
    ASSERT_TRUE(Project().IsOpened()) << "the project manager opens the new project";
    QM::Testing::Pump();
    EXPECT_TRUE(Plugin()->GetDocManager()->IsSite());
    EXPECT_EQ(Plugin()->GetDetectedRelease(), L"3.4");

    EXPECT_TRUE(MySQL()->GetProjectConnections()->IsConnectionAdded());
    const std::wstring sLabel = Win::FromUtf8(sAddress) + L"/" + sDatabase;
    EXPECT_EQ(DbTreeKit::Labels(Bar(), nullptr), VW{sLabel});
    const Win::HTREEITEM hHost = DbTreeKit::Find(Bar(), nullptr, sLabel);
    ASSERT_NE(hHost, nullptr);
    const Win::HTREEITEM hDatabase = DbTreeKit::Find(Bar(), hHost, sDatabase);
    ASSERT_NE(hDatabase, nullptr);
    EXPECT_EQ(Bar().NodeOf(hDatabase)->Connected, 1) << "logged in with the configuration's account";

    QM::Testing::CPhpSiteServer web(sSite);
    ASSERT_TRUE(web.IsUp());
    EXPECT_EQ(QM::Testing::RunTool({L"curl", L"-s", L"-w", L"%{http_code}", web.Url("/index.php")},
                                   Win::FromUtf8(sSite)),
              "Corner \"Shop\"\n4\n200");
}

} // namespace
