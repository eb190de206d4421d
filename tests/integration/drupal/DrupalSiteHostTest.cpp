// A Drupal site made from start to end in the running program: Project > Create Project opens the
// real New Project dialog, "Empty Drupal Site" runs its wizard in the real HTML wizard in the web
// engine offscreen, played as a user plays it (values typed into its inputs, Next, Finish), and
// the site creator works against a MariaDB server the test starts, the loopback TLS fixture server
// standing in for Drupal's project page and file server with stub releases, and php's own web
// server over the web root. At the end the project file is written and the project is open, with
// "MySQL Plugin" loaded from the program's Plugins/.

#include "Interface/Projectory/IPMComponent.h"
#include "Interface/Projectory/IProjectory.h"
#include "Interface/SDK/IASManager.h"
#include "Interface/SDK/IQMRegistryManager.h"
#include "Lib/pluginkit/InstallerRunner.h"
#include "Lib/testing/FixtureHttpServer.h"
#include "Lib/testing/MariaDbServer.h"
#include "Lib/testing/PhpSiteServer.h"
#include "Lib/testing/PumpUntil.h"
#include "Lib/testing/TempFolder.h"
#include "Lib/pluginkit/tests/ProgressWindows.h"
#include "Plugins/Drupal/Components/DrupalComponent.h"
#include "Plugins/Drupal/tests/StubReleases.h"
#include "Projectory/Components/NewProjectDlg.h"
#include "Quillmere/Components/HtmlWizard/HtmlWizard.h"
#include "Quillmere/Components/HtmlWizard/tests/WizardPlayer.h"
#include "Quillmere/tests/RunningHost.h"
#include "Win/CodePage.h"
#include "Win/File.h"
#include "Win/Folders.h"
#include "Kit/ListCtrl.h"
#include "Win/Gui/Responder.h"
#include "tests/integration/mysql/DbTreeKit.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace
{

namespace fs = std::filesystem;
using Drupal::Testing::Read;
using QM::PluginKit::CInstallerRunner;
using QM::Projectory::CNewProjectDlg;
using QM::Testing::PumpUntil;
using VS = std::vector<std::string>;

QM_RUNNING_HOST("qm_drupal_site_host");

} // namespace

#include "tests/integration/mysql/ProjectDbHost.h"

namespace
{

// The program's folder: everything of the build's, but a DrupalData of the test's own whose
// releases.xml vouches for the stub Drupal 7 archive (the shipped one lists no release).
struct SProgram
{
    QM::Testing::CTempFolder folder{"qm_drupal_site_program"};
    QM::Testing::CTempFolder work{"qm_drupal_site_work"};
    std::string sLog;
    std::string d7, d8;

    void Make()
    {
        const fs::path bin = Win::ToUtf8(Win::GetProgramFolder());
        const fs::path links = folder.Path();
        for (const auto& entry : fs::directory_iterator(bin))
            if (entry.path().filename() != "Plugins")
                fs::create_symlink(entry.path(), links / entry.path().filename());
        fs::create_directories(links / "Plugins" / "DrupalData");
        for (const auto& entry : fs::directory_iterator(bin / "Plugins"))
            if (entry.path().filename() != "DrupalData")
                fs::create_symlink(entry.path(), links / "Plugins" / entry.path().filename());
        for (const auto& entry : fs::directory_iterator(bin / "Plugins" / "DrupalData"))
            if (entry.path().filename() != "releases.xml")
                fs::create_symlink(entry.path(), links / "Plugins" / "DrupalData" / entry.path().filename());
        sLog = work.Path() + "/log";
        for (int nVersion : {7, 8})
        {
            const std::string sRoot = work.Path() + "/release" + std::to_string(nVersion);
            Drupal::Testing::MakeRelease(sRoot, nVersion, sLog);
            (nVersion == 7 ? d7 : d8) = Drupal::Testing::ZipOf(sRoot);
        }
        Drupal::Testing::Put(folder.Path() + "/Plugins/DrupalData/releases.xml",
                             "<releases><release name=\"drupal\" version=\"7.41\" sha256=\"" +
                                 Drupal::Testing::HashOf(d7) + "\"/></releases>");
    }
};

SProgram& Program()
{
    static SProgram s_program;
    return s_program;
}

class DrupalSiteHost : public ::testing::Test, protected WizardTest::CWizardPlayer
{
protected:
    static void SetUpTestSuite()
    {
        ASSERT_TRUE(Server().IsRunning());
        Program().Make();
        Host().SetProgramFolder(Win::FromUtf8(Program().folder.Path()));
        Host().Get();
    }
    static void TearDownTestSuite()
    {
        Host().Stop();
        Host().SetProgramFolder(L"");
    }
    void SetUp() override
    {
        ASSERT_NE(Host().Get().GetPlugin(L"Drupal Plugin"), nullptr) << "Drupal.so from the program's Plugins/";
        ASSERT_NE(MySQL(), nullptr) << "MySQL.so from the program's Plugins/";
        ASSERT_TRUE(m_files.IsUp());
        setenv("QM_TEST_CA_FILE", m_files.CaFile().c_str(), 1);
        const std::wstring sBase = m_files.Url("");
        m_files.ServeFile("/files/projects/drupal-7.41.zip", Program().d7);
        m_files.ServeFile("/project/drupal", "<a href=\"" + Win::ToUtf8(sBase) +
                                                 "/project/drupal/releases/8.0.0\">8.0.0</a>"
                                                 "<dl><dt>SHA-256</dt><dd>" +
                                                 Drupal::Testing::HashOf(Program().d8) + "</dd></dl>");
        m_files.ServeFile("/files/projects/drupal-8.0.0.zip", Program().d8);
        QM::SDK::IQMRegistryManager* pStore = Host().Get().GetRegistryManager();
        pStore->WriteString(L"Plugins\\Drupal", L"CmsSite", sBase);
        pStore->WriteString(L"Plugins\\Drupal", L"FileServer", sBase);
        // The web root the dialog puts a new project's folder in, served by php -S.
        ASSERT_TRUE(m_web.IsUp());
        QM::SDK::IASManager* pPrefs = Host().Get().GetASManager();
        pPrefs->RegisterVariable(L"stepper_url")->SetString(m_web.Url("/"));
        pPrefs->RegisterVariable(L"stepper_www")->SetString(Win::FromUtf8(m_root.Path()) + L"/");
        std::error_code error;
        fs::remove(Program().sLog, error);
    }
    void TearDown() override
    {
        EXPECT_EQ(m_responder.GetUnexpectedCount(), 0) << "a message box nobody expected";
        EXPECT_EQ(m_responder.GetPendingCount(), 0u) << "an expected message box did not come";
        if (Project().IsOpened())
            Project().CloseProject(false);
        for (Win::HTREEITEM h = Bar().GetRootItem(); h; h = Bar().GetRootItem())
            Bar().UnregisterHost(Bar().NodeOf(h), true);
        QM::Testing::Pump();
        unsetenv("QM_TEST_CA_FILE");
    }

    // Project > Create Project with the project's name typed and "Empty Drupal Site" chosen;
    // fnPlay plays its wizard and answers how the wizard ended.
    void CreateProject(const std::wstring& sName, const std::function<int(CHtmlWizard&)>& fnPlay)
    {
        m_responder.PushHandler(
            [&](const Win::SDialogRequest& request) -> std::optional<Win::SDialogAnswer>
            {
                auto* pDialog = dynamic_cast<CNewProjectDlg*>(request.pDialog);
                EXPECT_NE(pDialog, nullptr) << Win::ToUtf8(request.sCaption);
                if (!pDialog)
                    return Win::SDialogAnswer{Win::IDCANCEL, {}};
                auto* pList = pDialog->GetControl<Kit::CListCtrl>(CNewProjectDlg::kTypeList);
                int nItem = -1;
                for (int i = 0; i < pList->GetItemCount(); ++i)
                    if (pList->GetItemText(i, 0) == L"Create Empty Drupal Site")
                        nItem = i;
                EXPECT_GE(nItem, 0) << "the dialog offers the empty Drupal site";
                pDialog->SetDlgItemText(CNewProjectDlg::kLocation, Win::FromUtf8(m_root.Path()));
                pDialog->SetDlgItemText(CNewProjectDlg::kName, sName);
                pList->SelectItem(nItem);
                pDialog->ClickButton(Win::IDOK);
                return Win::SDialogAnswer{Win::IDOK, {}};
            });
        m_responder.PushHandler(
            [&](const Win::SDialogRequest& request) -> std::optional<Win::SDialogAnswer>
            {
                pWizard = dynamic_cast<CHtmlWizard*>(request.pDialog);
                if (!pWizard)
                {
                    ADD_FAILURE() << "not the wizard: " << Win::ToUtf8(request.sCaption + L" " + request.sText);
                    return Win::SDialogAnswer{Win::IDCANCEL, {}};
                }
                EXPECT_TRUE(WaitShown(1)) << "the wizard's first page did not show";
                const int nResult = fnPlay(*pWizard);
                pWizard = nullptr;
                return Win::SDialogAnswer{nResult, {}};
            });
        QM::SDK::ICommand* pCmd = HostTest::CommandByName(Host(), L"CCreateDrupalProjectCmd");
        ASSERT_NE(pCmd, nullptr);
        pCmd->Execute(0);
    }
    void Next(int nTimes = 1)
    {
        for (int i = 0; i < nTimes; ++i)
            EXPECT_TRUE(Then([&] { Click(L"footerframe", L"ButtonNext"); })) << "Next " << i;
    }
    void ClickInput(const std::wstring& sName, int nPosition)
    {
        Act(L"f('bodyframe').getElementsByName('" + sName + L"')[" + std::to_wstring(nPosition) + L"].click();");
    }
    std::wstring Header() { return Script(L"return f('headframe').body.textContent;"); }

    // The wizard's pages filled as a user fills them: the version, the database, the server and
    // the administrator.
    void FillPages(int nVersion, const std::wstring& sDb, const std::wstring& sUser)
    {
        if (nVersion == 7)
            ClickInput(L"drupalver", 1);
        Next();
        EXPECT_NE(Header().find(L"Basic options"), std::wstring::npos);
        Type(L"dbname", sDb);
        Type(L"dbusname", sUser);
        Type(L"dbpass", m_sPassword);
        Type(L"rootname", L"qm_admin");
        Type(L"rootpass", Win::FromUtf8(Server().AdminPassword()));
        Next();
        EXPECT_NE(Header().find(L"Advanced options"), std::wstring::npos);
        Type(L"dbhost", Win::FromUtf8(Server().Address()));
        Type(L"dbport", std::to_wstring(Server().Port()));
        Next();
        EXPECT_NE(Header().find(L"Admin options"), std::wstring::npos);
        Type(L"adminlogin", m_sAdmin);
        Type(L"adminpass", m_sPassword);
        Type(L"confirmpass", m_sPassword);
        Type(L"adminmail", L"boss@example.org");
    }
    // The pages filled, then Finish; true when the wizard ended (the site made). The progress
    // window's captions are kept.
    bool PlaySite(int nVersion, const std::wstring& sDb, const std::wstring& sUser)
    {
        FillPages(nVersion, sDb, sUser);
        PluginKitTests::CProgressWindows windows;
        Click(L"footerframe", L"ButtonFinish");
        PumpUntil([&] { return pWizard->IsEnded() || !windows.m_aQuestions.empty(); }, 180000);
        const bool bEnded = pWizard->IsEnded();
        m_aCaptions = windows.m_aCaptions;
        m_aQuestions = windows.m_aQuestions;
        return bEnded;
    }
    // Finish, answered by the message of the creator's failure; the wizard stays open.
    std::string FinishRefused()
    {
        PluginKitTests::CProgressWindows windows;
        Click(L"footerframe", L"ButtonFinish");
        EXPECT_TRUE(PumpUntil([&] { return !windows.m_aQuestions.empty() || pWizard->IsEnded(); }, 180000))
            << "no answer to Finish";
        EXPECT_FALSE(pWizard->IsEnded());
        return windows.m_aQuestions.empty() ? std::string() : windows.m_aQuestions.back();
    }

    bool NoScriptLeft(const std::string& sSite) const
    {
        for (const auto& entry : fs::directory_iterator(sSite))
            if (entry.path().filename().string().rfind("qmtempinst", 0) == 0)
                return false;
        return true;
    }

    const std::wstring m_sPassword = L"p'w\\;@x";
    const std::wstring m_sAdmin = L"ad\"min";
    Win::CScriptedResponder m_responder;
    QM::Testing::CFixtureHttpServer m_files{QM::Testing::CFixtureHttpServer::ETransport::Tls};
    QM::Testing::CTempFolder m_root{"qm_drupal_site_root"};
    QM::Testing::CPhpSiteServer m_web{m_root.Path()};
    VS m_aCaptions, m_aQuestions;
};

// Drupal 7, then Drupal 8, each from its verified release: the database, the user and its grant
// exist (the stub signs in with the password typed), the installer received the values as typed,
// the script is gone, the project file is written and open, and the SQL bar lists the site's
// database from the settings.php the installer wrote.
TEST_F(DrupalSiteHost, NewProjectMakesDrupal7And8SitesFromTheWizardsTypedValues)
{
    for (int nVersion : {7, 8})
    {
        SCOPED_TRACE(nVersion);
        const std::wstring sName = L"shop" + std::to_wstring(nVersion);
        const std::wstring sDb = L"qm_s`hop" + std::to_wstring(nVersion);
        const std::wstring sUser = L"qm_shopu" + std::to_wstring(nVersion);
        std::error_code error;
        fs::remove(Program().sLog, error);
        bool bEnded = false;
        CreateProject(sName,
                      [&](CHtmlWizard&)
                      {
                          bEnded = PlaySite(nVersion, sDb, sUser);
                          if (!bEnded)
                          {
                              Click(L"footerframe", L"ButtonCancel");
                              PumpUntil([&] { return pWizard->IsEnded(); }, 30000);
                          }
                          return bEnded ? Win::IDOK : Win::IDCANCEL;
                      });
        ASSERT_TRUE(bEnded) << "the wizard's Finish did not end it: " << (m_aQuestions.empty() ? "" : m_aQuestions.back());
        EXPECT_EQ(m_aCaptions, (VS{"Creating database", "Downloading Drupal", "Unpacking files", "Running installer"}));
        EXPECT_EQ(m_aQuestions, VS{}) << "the folder the dialog made is empty: nothing to ask";

        const std::string sSite = m_root.Path() + "/" + Win::ToUtf8(sName);
        EXPECT_EQ(Server().Sql("SELECT User FROM mysql.user WHERE User = '" + Win::ToUtf8(sUser) + "';"),
                  Win::ToUtf8(sUser) + "\n");
        EXPECT_NE(Server().Sql("SHOW DATABASES LIKE 'qm\\_s`hop" + std::to_string(nVersion) + "';"), "");
        const std::string sLog = Read(Program().sLog);
        EXPECT_NE(sLog.find("[\"connected\",\"" + Win::ToUtf8(sDb) + "\"]"), std::string::npos)
            << "the user signs in to its database: " << sLog;
        EXPECT_NE(sLog.find("\"name\":" + CInstallerRunner::JsonString(m_sAdmin)), std::string::npos) << sLog;
        EXPECT_NE(sLog.find("\"pass1\":" + CInstallerRunner::JsonString(m_sPassword)), std::string::npos) << sLog;
        EXPECT_NE(sLog.find("\"mail\":\"boss@example.org\""), std::string::npos) << sLog;
        EXPECT_TRUE(fs::is_regular_file(sSite + (nVersion == 7 ? "/includes/bootstrap.inc" : "/core/lib/Drupal.php")))
            << "the release unpacked into the project's folder";
        EXPECT_TRUE(NoScriptLeft(sSite));

        ASSERT_TRUE(Project().IsOpened());
        const std::wstring sProject = Project().GetProjectFilePath();
        EXPECT_TRUE(Win::IsFile(sProject)) << Win::ToUtf8(sProject);
        EXPECT_EQ(Win::ToUtf8(Project().GetProjectFolder()).rfind(sSite, 0), 0u)
            << Win::ToUtf8(Project().GetProjectFolder());
        // The installer's settings.php gives the SQL bar the site's connection, signed in with
        // the typed password, its database holding the installer's table.
        const std::wstring sLabel = L"127.0.0.1/" + sDb;
        EXPECT_TRUE(PumpUntil([&] { return DbTreeKit::Find(Bar(), nullptr, sLabel) != nullptr; }, 30000))
            << "the new site's connection in the SQL tree";
        EXPECT_EQ(DbTreeKit::Labels(Bar(), nullptr), std::vector<std::wstring>{sLabel});
        const Win::HTREEITEM hHost = DbTreeKit::Find(Bar(), nullptr, sLabel);
        const Win::HTREEITEM hDatabase = hHost ? DbTreeKit::Find(Bar(), hHost, sDb) : nullptr;
        ASSERT_NE(hDatabase, nullptr) << "the site's database under its connection";
        EXPECT_TRUE(PumpUntil([&] { return Bar().NodeOf(hDatabase)->Connected == 1; }, 30000))
            << "logged in with the account the installer wrote";
        EXPECT_EQ(DbTreeKit::Labels(Bar(), hDatabase), std::vector<std::wstring>{L"users"});
        Project().CloseProject(false);
        QM::Testing::Pump();
        EXPECT_EQ(DbTreeKit::Labels(Bar(), nullptr), std::vector<std::wstring>{}) << "the close takes it away";
    }
}

} // namespace

namespace
{

// Every source of a release unusable: Drupal 7's fixed address and Drupal 8's release page answer
// 404 and the download index comes with a signature no trusted key made, so the index's entry
// (pointing at an archive that is there) is not taken. Finish reports "Cannot download Drupal",
// nothing is unpacked, what the run made is gone, and the wizard stays open for another try.
TEST_F(DrupalSiteHost, WithEverySourceUnusableFinishSaysItCannotDownloadAndUnpacksNothing)
{
    // A release verified by an earlier run is kept and taken again without a download: this user
    // has none.
    std::error_code error;
    fs::remove_all(Win::ToUtf8(Host().DataFolder()) + "Plugins/Drupal/kept", error);
    m_files.AddStatus("/files/projects/drupal-7.41.zip", 404, "<html>Gone</html>");
    m_files.AddStatus("/project/drupal", 404, "<html>Gone</html>");
    const std::string sBase = Win::ToUtf8(m_files.Url(""));
    m_files.ServeFile("/files/d7.zip", Program().d7);
    m_files.ServeFile("/files/d8.zip", Program().d8);
    m_files.ServeFile("/index.xml", "<root><drupal7 link=\"" + sBase + "/files/d7.zip\" sha256=\"" +
                                        Drupal::Testing::HashOf(Program().d7) + "\"/><drupal81 link=\"" + sBase +
                                        "/files/d8.zip\" sha256=\"" + Drupal::Testing::HashOf(Program().d8) +
                                        "\"/></root>");
    m_files.ServeFile("/index.xml.sig", "not a signature of any key\n");
    QM::SDK::IQMRegistryManager* pStore = Host().Get().GetRegistryManager();
    pStore->WriteString(L"Plugins\\Frameworks", L"IndexUrl", m_files.Url("/index.xml"));
    struct SNoIndex
    {
        ~SNoIndex() { Host().Get().GetRegistryManager()->WriteString(L"Plugins\\Frameworks", L"IndexUrl", L""); }
    } noIndex;

    for (int nVersion : {7, 8})
    {
        SCOPED_TRACE(nVersion);
        const std::wstring sName = L"gone" + std::to_wstring(nVersion);
        std::string sShown;
        CreateProject(sName,
                      [&](CHtmlWizard&)
                      {
                          FillPages(nVersion, L"qm_gone" + std::to_wstring(nVersion),
                                    L"qm_goneu" + std::to_wstring(nVersion));
                          sShown = FinishRefused();
                          Click(L"footerframe", L"ButtonCancel");
                          EXPECT_TRUE(PumpUntil([&] { return pWizard->IsEnded(); }, 30000)) << "Cancel ends it";
                          return Win::IDCANCEL;
                      });
        EXPECT_EQ(sShown.rfind("Cannot create drupal project because error:\nCritical error: Cannot download Drupal", 0), 0u)
            << sShown;
        EXPECT_EQ(sShown.find(Win::ToUtf8(m_sPassword)), std::string::npos) << "no password in the message";
        const std::string sSite = m_root.Path() + "/" + Win::ToUtf8(sName);
        EXPECT_FALSE(fs::exists(sSite + "/index.php")) << "nothing unpacked";
        EXPECT_EQ(Server().Sql("SHOW DATABASES LIKE 'qm\\_gone" + std::to_string(nVersion) + "';"), "")
            << "the database made for the run is gone again";
        EXPECT_FALSE(Project().IsOpened());
    }
}

} // namespace
