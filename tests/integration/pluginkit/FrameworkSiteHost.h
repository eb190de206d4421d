#pragma once
// For the running-program tests of a framework's empty-site project type (CFrameworkSiteWizard
// over CFrameworkSiteCreator): the program over a copy of its folder whose releases.xml vouches
// for a stub release the loopback TLS fixture server serves, the plug-in's "Create Project" with
// the real New Project dialog, the site wizard played in the real HTML wizard offscreen as a user
// plays it (values typed into its inputs, Next, Finish), a MariaDB server the test starts and
// php's own web server over the web root the dialog puts new projects in.
//
// Include this at file scope after the program's QM_RUNNING_HOST; the test defines Framework(),
// the framework's SSiteFramework, after it.

#include "Interface/Projectory/IPMComponent.h"
#include "Interface/Projectory/IProjectory.h"
#include "Interface/SDK/IASManager.h"
#include "Interface/SDK/IDocManager.h"
#include "Interface/SDK/IQMRegistryManager.h"
#include "Kit/ListCtrl.h"
#include "Lib/pluginkit/tests/ProgressWindows.h"
#include "Lib/pluginkit/tests/SiteFiles.h"
#include "Lib/testing/FixtureHttpServer.h"
#include "Lib/testing/PhpSiteServer.h"
#include "Lib/testing/PumpUntil.h"
#include "Lib/testing/TempFolder.h"
#include "Projectory/Components/NewProjectDlg.h"
#include "Quillmere/Components/HtmlWizard/HtmlWizard.h"
#include "Quillmere/Components/HtmlWizard/tests/WizardPlayer.h"
#include "Win/CodePage.h"
#include "Win/File.h"
#include "Win/Folders.h"
#include "Win/Gui/Responder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tests/integration/mysql/ProjectDbHost.h"

namespace
{

// What the tests need to know of the framework.
struct SSiteFramework
{
    std::wstring sPluginName; // "Emberline Plugin"
    std::wstring sCommand;    // the plug-in's "Create Project" command
    std::wstring sTypeItem;   // the New Project dialog's entry of the type
    std::string sDataFolder;  // below Plugins/, holding releases.xml
    std::string sPackage;     // the release's name and version in releases.xml
    std::string sVersion;
    std::wstring sSettingKey; // the key of the setting "ReleaseUrl"
    std::string sKeptFolder;  // below the data folder
    // The stub release's tree (its top folder included) made below sRoot.
    std::function<void(const std::string& sRoot)> fnMakeTree;
};

const SSiteFramework& Framework();

namespace fs = std::filesystem;
using QM::Projectory::CNewProjectDlg;
using QM::Testing::PumpUntil;
using VS = std::vector<std::string>;

// The program's folder: everything of the build's, but a data folder of the test's own for the
// framework whose releases.xml vouches for the stub release (the shipped one carries no hash).
struct SSiteProgram
{
    QM::Testing::CTempFolder folder{"qm_fwsite_program"};
    QM::Testing::CTempFolder work{"qm_fwsite_work"};
    std::string release;

    void Make()
    {
        const std::string& sData = Framework().sDataFolder;
        const fs::path bin = Win::ToUtf8(Win::GetProgramFolder());
        const fs::path links = folder.Path();
        for (const auto& entry : fs::directory_iterator(bin))
            if (entry.path().filename() != "Plugins")
                fs::create_symlink(entry.path(), links / entry.path().filename());
        fs::create_directories(links / "Plugins" / sData);
        for (const auto& entry : fs::directory_iterator(bin / "Plugins"))
            if (entry.path().filename() != sData)
                fs::create_symlink(entry.path(), links / "Plugins" / entry.path().filename());
        for (const auto& entry : fs::directory_iterator(bin / "Plugins" / sData))
            if (entry.path().filename() != "releases.xml")
                fs::create_symlink(entry.path(), links / "Plugins" / sData / entry.path().filename());
        const std::string sRoot = work.Path() + "/release";
        Framework().fnMakeTree(sRoot);
        release = PluginKitTests::ZipOf(work.Path(), sRoot);
        PluginKitTests::Put(folder.Path() + "/Plugins/" + sData + "/releases.xml",
                            "<releases><release name=\"" + Framework().sPackage + "\" version=\"" +
                                Framework().sVersion + "\" sha256=\"" + PluginKitTests::HashOf(release) +
                                "\"/></releases>");
    }
};

SSiteProgram& SiteProgram()
{
    static SSiteProgram s_program;
    return s_program;
}

class CFrameworkSiteHost : public ::testing::Test, protected WizardTest::CWizardPlayer
{
protected:
    static void SetUpTestSuite()
    {
        ASSERT_TRUE(Server().IsRunning());
        SiteProgram().Make();
        Host().SetProgramFolder(Win::FromUtf8(SiteProgram().folder.Path()));
        Host().Get();
    }
    static void TearDownTestSuite()
    {
        Host().Stop();
        Host().SetProgramFolder(L"");
    }
    void SetUp() override
    {
        ASSERT_NE(Host().Get().GetPlugin(Framework().sPluginName), nullptr)
            << "the plug-in from the program's Plugins/";
        ASSERT_NE(MySQL(), nullptr) << "MySQL.so from the program's Plugins/";
        ASSERT_TRUE(m_files.IsUp());
        setenv("QM_TEST_CA_FILE", m_files.CaFile().c_str(), 1);
        m_files.ServeFile(ReleasePath(), SiteProgram().release);
        QM::SDK::IQMRegistryManager* pStore = Host().Get().GetRegistryManager();
        pStore->WriteString(Framework().sSettingKey, L"ReleaseUrl", m_files.Url(ReleasePath()));
        // The download index is the fixture server's too: nothing of a run leaves the machine.
        pStore->WriteString(L"Plugins\\Frameworks", L"IndexUrl", m_files.Url("/index.xml"));
        // Each test downloads afresh: no release verified by an earlier one is kept.
        std::error_code error;
        fs::remove_all(Win::ToUtf8(Host().DataFolder()) + Framework().sKeptFolder, error);
        // The web root the dialog puts a new project's folder in, served by php -S.
        ASSERT_TRUE(m_web.IsUp());
        QM::SDK::IASManager* pPrefs = Host().Get().GetASManager();
        pPrefs->RegisterVariable(L"stepper_url")->SetString(m_web.Url("/"));
        pPrefs->RegisterVariable(L"stepper_www")->SetString(Win::FromUtf8(m_root.Path()) + L"/");
    }
    void TearDown() override
    {
        EXPECT_EQ(m_responder.GetUnexpectedCount(), 0) << "a message box nobody expected";
        EXPECT_EQ(m_responder.GetPendingCount(), 0u) << "an expected message box did not come";
        if (Project().IsOpened())
            Project().CloseProject(false);
        Host().Get().GetDocManager()->CloseAll()->Close();
        for (Win::HTREEITEM h = Bar().GetRootItem(); h; h = Bar().GetRootItem())
            Bar().UnregisterHost(Bar().NodeOf(h), true);
        QM::Testing::Pump();
        Host().Get().GetRegistryManager()->WriteString(L"Plugins\\Frameworks", L"IndexUrl", L"");
        unsetenv("QM_TEST_CA_FILE");
    }

    std::string ReleasePath() const
    {
        return "/files/" + Framework().sPackage + "-" + Framework().sVersion + ".zip";
    }
    std::string Site(const std::wstring& sName) const { return m_root.Path() + "/" + Win::ToUtf8(sName); }

    // The plug-in's "Create Project" with the project's name typed and the framework's type
    // chosen in the New Project dialog; fnPlay plays its wizard and answers how the wizard ended.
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
                    if (pList->GetItemText(i, 0) == Framework().sTypeItem)
                        nItem = i;
                EXPECT_GE(nItem, 0) << "the dialog offers " << Win::ToUtf8(Framework().sTypeItem);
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
                    ADD_FAILURE() << "not the wizard: "
                                  << Win::ToUtf8(request.sCaption + L" " + request.sText);
                    return Win::SDialogAnswer{Win::IDCANCEL, {}};
                }
                EXPECT_TRUE(WaitShown(1)) << "the wizard's first page did not show";
                const int nResult = fnPlay(*pWizard);
                pWizard = nullptr;
                return Win::SDialogAnswer{nResult, {}};
            });
        QM::SDK::ICommand* pCmd = HostTest::CommandByName(Host(), Framework().sCommand);
        ASSERT_NE(pCmd, nullptr);
        pCmd->Execute(0);
    }
    void Next()
    {
        EXPECT_TRUE(Then([&] { Click(L"footerframe", L"ButtonNext"); })) << "Next";
    }
    std::wstring Header() { return Script(L"return f('headframe').body.textContent;"); }
    std::wstring Value(const std::wstring& sName)
    {
        return Script(L"var e = f('bodyframe').getElementsByName('" + sName +
                      L"')[0]; return e ? e.value : '<none>';");
    }

    // The Basic and Advanced pages filled as a user fills them: a database of its own, its user
    // with m_sPassword, the test server's administrator, its address and port. The wizard is on
    // the Advanced page afterwards.
    void FillDatabasePages(const std::wstring& sDb, const std::wstring& sUser)
    {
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
    }
    // Finish; true when it ended the wizard (the site made). The progress windows' captions and
    // the questions shown are kept.
    bool Finish()
    {
        PluginKitTests::CProgressWindows windows;
        Click(L"footerframe", L"ButtonFinish");
        PumpUntil([&] { return pWizard->IsEnded() || !windows.m_aQuestions.empty(); }, 180000);
        m_aCaptions = windows.m_aCaptions;
        m_aQuestions = windows.m_aQuestions;
        return pWizard->IsEnded();
    }
    // Cancel, and the wizard's end.
    int Cancel()
    {
        Click(L"footerframe", L"ButtonCancel");
        EXPECT_TRUE(PumpUntil([&] { return pWizard->IsEnded(); }, 30000)) << "Cancel ends the wizard";
        return Win::IDCANCEL;
    }
    // Plays fnFill, then Finish; cancels when the wizard stayed open. True when it ended.
    bool MakeSite(const std::wstring& sName, const std::function<void()>& fnFill)
    {
        bool bEnded = false;
        CreateProject(sName,
                      [&](CHtmlWizard&)
                      {
                          fnFill();
                          bEnded = Finish();
                          return bEnded ? Win::IDOK : Cancel();
                      });
        return bEnded;
    }
    // The project open, its file written in the site's folder, and the file the release put at
    // sRelative among the project's files.
    void ExpectProjectOpenWith(const std::wstring& sName, const std::string& sRelative)
    {
        ASSERT_TRUE(Project().IsOpened());
        const std::wstring sProject = Project().GetProjectFilePath();
        EXPECT_EQ(sProject, Win::FromUtf8(Site(sName)) + L"/" + sName + L".qmpprj");
        EXPECT_TRUE(Win::IsFile(sProject)) << Win::ToUtf8(sProject);
        const std::wstring sFile = Win::FromUtf8(Site(sName) + "/" + sRelative);
        EXPECT_TRUE(PumpUntil(
            [&]
            {
                std::vector<std::wstring> aFiles;
                Project().GetFiles(aFiles);
                return std::find(aFiles.begin(), aFiles.end(), sFile) != aFiles.end();
            },
            30000))
            << "the project's files hold " << sRelative;
    }

    // Every source unusable: the fixed address answers 404, the download index comes with a
    // signature no trusted key made, and no verified release is kept. The index's entry points
    // at an archive that is there.
    void MakeEverySourceUnusable()
    {
        m_files.AddStatus(ReleasePath(), 404, "<html>Gone</html>");
        m_files.ServeFile("/files/indexed.zip", SiteProgram().release);
        m_files.ServeFile("/index.xml", "<root><" + Framework().sPackage + " link=\"" +
                                            Win::ToUtf8(m_files.Url("/files/indexed.zip")) + "\" sha256=\"" +
                                            PluginKitTests::HashOf(SiteProgram().release) + "\"/></root>");
        m_files.ServeFile("/index.xml.sig", "not a signature of any key\n");
    }

    // The message of a Finish whose every source was unusable: the head, then each source passed
    // over, one a line, in their order (the fixed address, the index, the kept archive); neither
    // password in it.
    void ExpectEverySourceNamed(const std::string& sShown, const std::string& sHead)
    {
        ASSERT_EQ(sShown.rfind(sHead, 0), 0u) << sShown;
        const std::string& sPackage = Framework().sPackage;
        const std::string sReasons = sShown.substr(sHead.size());
        const std::string sIndex = "No verified download index to take " + sPackage + " from\n";
        const std::string sKept = "No kept archive of " + sPackage + " " + Framework().sVersion + "\n";
        EXPECT_EQ(std::count(sReasons.begin(), sReasons.end(), '\n'), 3) << sShown;
        // The fixed address's failure ends with the address.
        const std::string sFixed = Win::ToUtf8(m_files.Url(ReleasePath())) + "\n";
        EXPECT_EQ(sReasons.find(sFixed), sReasons.find('\n') + 1 - sFixed.size()) << sShown;
        EXPECT_EQ(sReasons.find(sIndex), sReasons.find('\n') + 1) << sShown;
        EXPECT_EQ(sReasons.size() - sReasons.rfind(sKept), sKept.size()) << sShown;
        EXPECT_EQ(sShown.find(Win::ToUtf8(m_sPassword)), std::string::npos) << "no password in the message";
        EXPECT_EQ(sShown.find(Server().AdminPassword()), std::string::npos) << "no password in the message";
    }

    // Every source unusable, the pages filled by fnFill up to the page headed sPage: Finish shows
    // sHead with each source passed over and the wizard stays open on that page for another try;
    // after its Cancel no user is made, no project opens and the folder the dialog made is gone.
    void ExpectFinishRefusedWithEverySourceUnusable(const std::function<void()>& fnFill,
                                                    const std::wstring& sPage, const std::string& sHead)
    {
        MakeEverySourceUnusable();
        bool bStayedOpen = false;
        CreateProject(L"gone",
                      [&](CHtmlWizard& wizard)
                      {
                          fnFill();
                          EXPECT_FALSE(Finish());
                          bStayedOpen = !wizard.IsEnded() && Header().find(sPage) != std::wstring::npos;
                          return Cancel();
                      });
        EXPECT_TRUE(bStayedOpen);
        ASSERT_EQ(m_aQuestions.size(), 1u);
        ExpectEverySourceNamed(m_aQuestions[0], sHead);
        EXPECT_EQ(Server().Sql("SELECT COUNT(*) FROM mysql.user WHERE User = 'qm_goneuser';"), "0\n");
        EXPECT_FALSE(Project().IsOpened());
        EXPECT_FALSE(fs::exists(Site(L"gone")));
    }

    const std::wstring m_sPassword = L"p'w\\;@x";
    Win::CScriptedResponder m_responder;
    QM::Testing::CFixtureHttpServer m_files{QM::Testing::CFixtureHttpServer::ETransport::Tls};
    QM::Testing::CTempFolder m_root{"qm_fwsite_root"};
    QM::Testing::CPhpSiteServer m_web{m_root.Path()};
    VS m_aCaptions, m_aQuestions;
};

} // namespace
