// A Brisk 1.1 site made in the running program: Brisk.so and the MySQL plug-in as the program loads
// them, "Create Project" opening the real New Project dialog, the three-page wizard played in the
// web engine offscreen, and the plug-in's own creator bringing in a stub release (packed with tar
// at test time, listed in the signed download index a loopback TLS server serves), running its
// generator with php-cli and making the database on a MariaDB server the test starts. The project
// opens with its database in the "SQL" bar, and php's own web server answers from the made site
// over the settings the creator wrote.

#include "Interface/SDK/IPreferenceVariable.h"
#include "Interface/SDK/IQMRegistryManager.h"
#include "Lib/dbgchannel/Hmac.h"
#include "Lib/pluginkit/ProgressWindow.h"
#include "Lib/testing/FixtureHttpServer.h"
#include "Lib/testing/PhpSiteServer.h"
#include "Lib/testing/RunTool.h"
#include "Lib/testing/TempFolder.h"
#include "Plugins/Brisk/Components/BriskComponent.h"
#include "Plugins/Brisk/Components/BriskSettings.h"
#include "Plugins/Brisk/Components/Project/BriskProjectType.h"
#include "Plugins/Brisk/tests/BriskFixtureArchives.h"
#include "Quillmere/Components/HtmlWizard/HtmlWizard.h"
#include "Quillmere/Components/HtmlWizard/tests/WizardPlayer.h"
#include "Quillmere/tests/RunningHost.h"
#include "Win/CodePage.h"
#include "Win/File.h"
#include "Win/Folders.h"
#include "tests/integration/mysql/DbTreeKit.h"
#include "tests/integration/projectory/NewProjectAnswer.h"

#include <sodium.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace
{

QM_RUNNING_HOST("qm_brisk_site");

} // namespace

#include "tests/integration/mysql/ProjectDbHost.h"

namespace
{

namespace fs = std::filesystem;
using VW = std::vector<std::wstring>;

CBriskComponent* Plugin()
{
    return dynamic_cast<CBriskComponent*>(Host().Get().GetPlugin(L"Brisk Plugin"));
}

class BriskSite : public ::testing::Test, protected WizardTest::CWizardSession
{
protected:
    void SetUp() override
    {
        ASSERT_NE(Plugin(), nullptr);
        ASSERT_TRUE(Server().IsRunning());
        ASSERT_GE(sodium_init(), 0);
        unsigned char aPublic[crypto_sign_PUBLICKEYBYTES];
        crypto_sign_keypair(aPublic, m_secret);
        // The index's key, listed where the user lists the keys an index may be signed with.
        PluginKitTests::Put(Win::ToUtf8(Win::EnsureUserDataFolder()) + "/Plugins/trusted-keys",
                            QM::DbgChannel::ToHex(std::string(reinterpret_cast<char*>(aPublic), sizeof aPublic)) + "\n");
        m_server = std::make_unique<QM::Testing::CFixtureHttpServer>(QM::Testing::CFixtureHttpServer::ETransport::Tls);
        ASSERT_TRUE(m_server->IsUp());
        setenv("QM_TEST_CA_FILE", m_server->CaFile().c_str(), 1);
        BriskFrameworkTests::CFixtureArchives archives(m_work.Path());
        const std::string sRelease = PluginKitTests::Read(archives.Brisk1("brisk-1.1.99.tar.gz", "index 1.1.99"));
        m_server->ServeFile("/index/brisk-1.1.99.tar.gz", sRelease);
        const std::string sIndex = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<root>\n  <brisk link=\"brisk-1.1.99.tar.gz\" size=\"" +
                                   std::to_string(sRelease.size()) + "\" sha256=\"" + PluginKitTests::HashOf(sRelease) +
                                   "\"/>\n</root>\n";
        unsigned char sig[crypto_sign_BYTES];
        crypto_sign_detached(sig, nullptr, reinterpret_cast<const unsigned char*>(sIndex.data()), sIndex.size(),
                             m_secret);
        m_server->ServeFile("/index/frameworks.xml", sIndex);
        m_server->ServeFile("/index/frameworks.xml.sig", std::string(reinterpret_cast<char*>(sig), sizeof sig));
        // The download page lists no release the plug-in's table knows: the index serves.
        m_server->AddStatus("/download/", 200, "<a href=\"https://" + Win::ToUtf8(m_server->HostAndPort()) +
                                                  "/files/brisk-1.1.99.tar.gz\">Brisk 1.1.99</a>");
        QM::SDK::IQMRegistryManager* pStore = Host().Get().GetRegistryManager();
        pStore->WriteString(L"Brisk", L"SiteUrl", L"https://" + m_server->HostAndPort());
        pStore->WriteString(L"Brisk", L"FileHost", L"https://" + m_server->HostAndPort());
        pStore->WriteString(L"Plugins\\Frameworks", L"IndexUrl", m_server->Url("/index/frameworks.xml"));
        Plugin()->GetSettings().GetPhpExeVariable()->SetString(L"/usr/bin/php");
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

    QM::Testing::CTempFolder m_folder{"qm_brisk_site"};
    QM::Testing::CTempFolder m_work{"qm_brisk_sitework"};
    std::unique_ptr<QM::Testing::CFixtureHttpServer> m_server;
    unsigned char m_secret[crypto_sign_SECRETKEYBYTES]{};
};

// The whole road as a user takes it: the type chosen in the New Project dialog, Brisk 1.1 and a
// database on the pages, Finish; the progress window shows, the wizard closes, the generator made
// the application beside the framework, the project opens with its database logged in in the "SQL"
// bar, and the made index.php, connecting with the written settings, answers with its marker.
TEST_F(BriskSite, TheWizardMakesABrisk1SiteWhoseDatabaseOpensAndWhosePageAnswers)
{
    const std::string sDatabase = "qm_brisk_site_db";
    const std::string sUser = "qm_brisk_site_u";
    VW aItems;
    std::wstring sDescription;
    HostTest::AnswerNewProject(Host().Get(), m_responder, m_folder.W(), L"shop", aItems, sDescription);
    bool bEnded = false;
    OnWizard(
        [&](CHtmlWizard& wizard)
        {
            ClickInput(L"briskver", 2);
            Next();
            Type(L"dbname", Win::FromUtf8(sDatabase));
            Type(L"dbusname", Win::FromUtf8(sUser));
            // A quote and a backslash: the configuration holds them escaped in a PHP literal,
            // which the SQL bar's connection has to read back as PHP does.
            Type(L"dbpass", LR"(it's\pw)");
            Type(L"rootname", L"qm_admin");
            Type(L"rootpass", Win::FromUtf8(Server().AdminPassword()));
            Next();
            Type(L"dbhost", L"127.0.0.1");
            Type(L"dbport", std::to_wstring(Server().Port()));
            Press(L"ButtonFinish");
            bEnded = wizard.IsEnded();
            return Win::IDOK;
        });
    VW aProgress;
    m_responder.PushHandler(
        [&aProgress](const Win::SDialogRequest& request) -> std::optional<Win::SDialogAnswer>
        {
            EXPECT_NE(dynamic_cast<QM::PluginKit::COperationProgressCtrl*>(request.pDialog), nullptr)
                << Win::ToUtf8(request.sCaption);
            aProgress.push_back(request.sCaption);
            return std::nullopt;
        });
    QM::SDK::ICommand* pCmd = HostTest::CommandByName(Host(), L"CCreateBriskProjectCmd");
    ASSERT_NE(pCmd, nullptr);
    pCmd->Execute(0);

    EXPECT_TRUE(bEnded) << "the wizard closes once the site is made: " << Win::ToUtf8(LastMessage());
    EXPECT_EQ(aProgress, VW{L"Creating Brisk project"});
    const std::string sSite = m_folder.Path() + "/shop";
    EXPECT_EQ(PluginKitTests::Read(sSite + "/framework/VERSION"), "index 1.1.99");
    EXPECT_EQ(PluginKitTests::Read(sSite + "/generator-args"),
              sSite + "/framework/briskc.php\nwebapp\n" + sSite);
    EXPECT_EQ(Win::ToUtf8(Plugin()->GetSettings().GetFrameworkPath()), sSite + "/framework");
    ASSERT_TRUE(Project().IsOpened()) << "the project manager opens the new project";
    QM::Testing::Pump();

    EXPECT_TRUE(MySQL()->GetProjectConnections()->IsConnectionAdded());
    const std::wstring sLabel = L"127.0.0.1/" + Win::FromUtf8(sDatabase);
    EXPECT_EQ(DbTreeKit::Labels(Bar(), nullptr), VW{sLabel});
    const Win::HTREEITEM hHost = DbTreeKit::Find(Bar(), nullptr, sLabel);
    ASSERT_NE(hHost, nullptr);
    const Win::HTREEITEM hDatabase = DbTreeKit::Find(Bar(), hHost, Win::FromUtf8(sDatabase));
    ASSERT_NE(hDatabase, nullptr) << "the SQL tree lists the new database";
    EXPECT_EQ(Bar().NodeOf(hDatabase)->Connected, 1) << "logged in with the written account";

    QM::Testing::CPhpSiteServer web(sSite);
    ASSERT_TRUE(web.IsUp());
    EXPECT_EQ(QM::Testing::RunTool({L"curl", L"-s", L"-w", L" %{http_code}", web.Url("/index.php")},
                                   Win::FromUtf8(sSite)),
              "brisk-site-ready " + sDatabase + " 200");
}

} // namespace
