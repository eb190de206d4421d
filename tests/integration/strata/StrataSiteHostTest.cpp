// A Strata site made in the running program: Strata.so as the program loads it, "Create Project"
// opening the real New Project dialog, the three-page wizard played in the web engine offscreen,
// and the plug-in's own creator fetching the test's installer (listed with its hash in the signed
// download index a loopback TLS server serves, and served as the framework site's "/installer"),
// running it with php-cli through the console runner and making the database on a MariaDB server
// the test starts. The Output bar shows the run and ends with "Done."; the project opens.

#include "Interface/Projectory/IPMComponent.h"
#include "Interface/Projectory/IProjectory.h"
#include "Interface/SDK/IMainFrame.h"
#include "Interface/SDK/IOutputWnd.h"
#include "Interface/SDK/IPreferenceVariable.h"
#include "Interface/SDK/IQMRegistryManager.h"
#include "Lib/dbgchannel/Hmac.h"
#include "Lib/pluginkit/ProgressWindow.h"
#include "Lib/pluginkit/tests/SiteFiles.h"
#include "Lib/testing/FixtureHttpServer.h"
#include "Lib/testing/MariaDbServer.h"
#include "Lib/testing/PumpUntil.h"
#include "Lib/testing/RunTool.h"
#include "Lib/testing/TempFolder.h"
#include "Plugins/Strata/Components/Project/StProjectType.h"
#include "Plugins/Strata/Components/StrataComponent.h"
#include "Quillmere/Components/HtmlWizard/HtmlWizard.h"
#include "Quillmere/Components/HtmlWizard/tests/WizardPlayer.h"
#include "Quillmere/DocBars/OutputBar.h"
#include "Quillmere/Output/OutputWindow.h"
#include "Quillmere/tests/RunningHost.h"
#include "Win/CodePage.h"
#include "Win/File.h"
#include "Win/Folders.h"
#include "tests/integration/projectory/NewProjectAnswer.h"

#include <sodium.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace
{

namespace fs = std::filesystem;
using VW = std::vector<std::wstring>;

QM_RUNNING_HOST("qm_strata_site");

QM::Testing::CMariaDbServer& Server()
{
    static QM::Testing::CMariaDbServer s_server(false);
    return s_server;
}

CStrataComponent* Plugin()
{
    return dynamic_cast<CStrataComponent*>(Host().Get().GetPlugin(L"Strata Plugin"));
}

QM::Projectory::IProjectory& Project()
{
    return *QM::Projectory::FindProjectory(&Host().Get());
}

// The Output bar's lines, without the window's own line breaks and the empty line it keeps last.
VW OutputLines()
{
    auto* pBar = dynamic_cast<COutputBar*>(Host().Get().GetMainFrame()->GetOutputBar());
    QM::SDK::IOutputWnd& output = *pBar->GetOutputWnd();
    VW a;
    for (int i = 0; i < output.GetLineCount(); ++i)
    {
        std::wstring s = output.GetLine(i);
        if (!s.empty() && s.back() == L'\r')
            s.pop_back();
        a.push_back(s);
    }
    if (!a.empty() && a.back().empty())
        a.pop_back();
    return a;
}

class StrataSite : public ::testing::Test, protected WizardTest::CWizardSession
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
        m_sLog = m_work.Path() + "/installer.log";
        setenv("QM_STRATA_FIXTURE_LOG", m_sLog.c_str(), 1);
        const std::string sInstaller = PluginKitTests::Read(QM_STRATA_FIXTURES "/stratainstall.php");
        // The framework's site answers with an error page: the index's link serves.
        m_server->AddStatus("/installer", 503, "<h1>maintenance</h1>");
        m_server->ServeFile("/index/stratainstall.php", sInstaller);
        const std::string sIndex = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<root>\n  <strata3 link=\"stratainstall.php\" "
                                   "size=\"" + std::to_string(sInstaller.size()) + "\" sha256=\"" +
                                   PluginKitTests::HashOf(sInstaller) + "\"/>\n</root>\n";
        unsigned char sig[crypto_sign_BYTES];
        crypto_sign_detached(sig, nullptr, reinterpret_cast<const unsigned char*>(sIndex.data()), sIndex.size(),
                             m_secret);
        m_server->ServeFile("/index/frameworks.xml", sIndex);
        m_server->ServeFile("/index/frameworks.xml.sig", std::string(reinterpret_cast<char*>(sig), sizeof sig));
        QM::SDK::IQMRegistryManager* pStore = Host().Get().GetRegistryManager();
        pStore->WriteString(L"Strata", L"InstallerHost", L"https://" + m_server->HostAndPort());
        pStore->WriteString(L"Plugins\\Frameworks", L"IndexUrl", m_server->Url("/index/frameworks.xml"));
        Plugin()->GetSettings().GetPhpExeVariable()->SetString(L"/usr/bin/php");
    }
    void TearDown() override
    {
        if (Project().IsOpened())
            Project().CloseProject(false);
        QM::Testing::Pump();
        unsetenv("QM_TEST_CA_FILE");
        unsetenv("QM_STRATA_FIXTURE_LOG");
        EXPECT_EQ(m_responder.GetUnexpectedCount(), 0) << "a box nobody expected: " << Win::ToUtf8(LastMessage());
    }

    QM::Testing::CTempFolder m_folder{"qm_strata site"};
    QM::Testing::CTempFolder m_work{"qm_strata_sitework"};
    std::unique_ptr<QM::Testing::CFixtureHttpServer> m_server;
    unsigned char m_secret[crypto_sign_SECRETKEYBYTES]{};
    std::string m_sLog;
};

// The whole road as a user takes it: the type chosen in the New Project dialog (the only one the
// command offers), Strata 2.8 and a database on the pages, a Finish with the user name missing,
// then a sound one; the progress window shows its steps, the wizard closes, the installer made
// the application, the database and its user exist, parameters.yml holds the values, the Output
// bar shows the run and ends with "Done.", and the project opens.
TEST_F(StrataSite, TheWizardMakesAStrataSiteWithItsDatabase)
{
    const std::string sDatabase = "qm_strata_site_db";
    const std::string sUser = "qm_strata_site_u";
    VW aItems, aHeaders, aShown;
    std::wstring sDescription, sDefaultName;
    HostTest::AnswerNewProject(Host().Get(), m_responder, m_folder.W(), L"blog", aItems, sDescription);
    bool bEnded = false;
    OnWizard(
        [&](CHtmlWizard& wizard)
        {
            aHeaders.push_back(Header());
            ClickInput(L"stver", 1);
            Next();
            aHeaders.push_back(Header());
            sDefaultName = Value(L"dbname");
            Press(L"ButtonFinish");
            aShown.push_back(LastMessage());
            Type(L"dbname", Win::FromUtf8(sDatabase));
            Type(L"dbusname", Win::FromUtf8(sUser));
            Type(L"dbpass", L"pa#ss: \"w\"");
            Type(L"rootname", L"qm_admin");
            Type(L"rootpass", Win::FromUtf8(Server().AdminPassword()));
            Next();
            aHeaders.push_back(Header());
            Type(L"dbhost", L"127.0.0.1");
            Type(L"dbport", std::to_wstring(Server().Port()));
            Press(L"ButtonFinish");
            bEnded = wizard.IsEnded();
            return Win::IDOK;
        },
        {Win::IDOK});
    VW aProgress;
    m_responder.PushHandler(
        [&aProgress](const Win::SDialogRequest& request) -> std::optional<Win::SDialogAnswer>
        {
            EXPECT_NE(dynamic_cast<QM::PluginKit::COperationProgressCtrl*>(request.pDialog), nullptr)
                << Win::ToUtf8(request.sCaption);
            aProgress.push_back(request.sCaption);
            return std::nullopt;
        });
    QM::SDK::ICommand* pCmd = HostTest::CommandByName(Host(), L"CCreateStrataProjectCmd");
    ASSERT_NE(pCmd, nullptr);
    pCmd->Execute(0);

    EXPECT_EQ(aItems, VW{L"Create Empty Strata Site"});
    EXPECT_EQ(sDescription, L"Empty project based on Strata Framework");
    ASSERT_EQ(aHeaders.size(), 3u);
    const char* const kHeaders[] = {"Strata version", "Database options", "Advanced options"};
    for (std::size_t n = 0; n < 3; ++n)
        EXPECT_NE(Win::ToUtf8(aHeaders[n]).find(kHeaders[n]), std::string::npos) << Win::ToUtf8(aHeaders[n]);
    EXPECT_EQ(sDefaultName, L"blog");
    ASSERT_FALSE(aShown.empty());
    EXPECT_EQ(aShown[0], L"You must define user name\n");
    EXPECT_TRUE(bEnded) << "the wizard closes once the site is made: " << Win::ToUtf8(LastMessage());
    EXPECT_EQ(aProgress, VW{L"Downloading Strata"});

    // The project manager hands the folder over with its closing slash.
    const std::string sSite = m_folder.Path() + "/blog/";
    const std::string sLog = PluginKitTests::Read(m_sLog);
    EXPECT_TRUE(sLog.starts_with("[\"new\",\"" + sSite + "\",\"2.8\"]\n")) << sLog;
    EXPECT_TRUE(fs::is_regular_file(sSite + "web/app.php"));
    EXPECT_EQ(Server().Sql("SHOW DATABASES LIKE 'qm\\_strata\\_site\\_db';"), sDatabase + "\n");
    EXPECT_EQ(Server().Sql("SELECT COUNT(*) FROM mysql.user WHERE User = '" + sUser + "' AND Host = '127.0.0.1';"),
              "1\n");
    const std::string sParameters = PluginKitTests::Read(sSite + "app/config/parameters.yml");
    EXPECT_NE(sParameters.find("    database_password: \"pa#ss: \\\"w\\\"\"\n"), std::string::npos) << sParameters;
    EXPECT_NE(sParameters.find("    database_port: \"" + std::to_string(Server().Port()) + "\"\n"), std::string::npos);

    // The lines reach the window through its queue.
    VW aOutput;
    EXPECT_TRUE(QM::Testing::PumpUntil(
        [&]
        {
            aOutput = OutputLines();
            return !aOutput.empty() && aOutput.back() == L"Done.";
        },
        20000))
        << "awaited \"Done.\" as the Output bar's last line";
    EXPECT_EQ(aOutput.back(), L"Done.");
    const auto has = [&aOutput](const std::wstring& s)
    { return std::find(aOutput.begin(), aOutput.end(), s) != aOutput.end(); };
    EXPECT_TRUE(has(L"Creating project"));
    EXPECT_TRUE(has(L"Strata installer: " + m_server->Url("/index/stratainstall.php")));
    EXPECT_TRUE(has(L"Process finished with exit code 0"));
    EXPECT_TRUE(has(L"Creating a Strata 2.8 application in " + Win::FromUtf8(sSite)));
    for (const std::wstring& sLine : aOutput)
        EXPECT_EQ(sLine.find(L"pa#ss"), std::wstring::npos) << "a password in the Output bar";
    EXPECT_TRUE(Project().IsOpened()) << "the project manager opens the new project";
}

} // namespace
