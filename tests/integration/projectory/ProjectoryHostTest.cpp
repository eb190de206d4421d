// The project manager library Projectory.so as the real program loads it, offscreen: the
// component, its menus and commands, project files claimed from File > Open, the frame's title,
// the recent projects and the session across a restart, its preferences page and the project's
// page of the properties bar.

#include "Interface/Projectory/IPMComponent.h"
#include "Interface/Projectory/IProjectory.h"
#include "Interface/SDK/IASManager.h"
#include "Interface/SDK/ICommand.h"
#include "Interface/SDK/ICommandsStorage.h"
#include "Interface/SDK/IDocManager.h"
#include "Interface/SDK/IMainFrame.h"
#include "Interface/SDK/IMenu.h"
#include "Interface/SDK/IPreferenceVariable.h"
#include "Interface/SDK/IPropertyPage.h"
#include "Interface/SDK/IQMRegistryManager.h"
#include "Interface/SDK/IRecentProjectsManager.h"
#include "Lib/testing/PumpUntil.h"
#include "Lib/testing/TempFolder.h"
#include "Lib/testing/TempUserData.h"
#include "Quillmere/App/QuillmereApp.h"
#include "Quillmere/tests/RunningHost.h"
#include "tests/integration/projectory/ProjectTreeTestSupport.h"
#include "Quillmere/Frame/MainFrame.h"
#include "Quillmere/Menus/QMMenu.h"
#include "Quillmere/Menus/tests/MenusTestSupport.h"
#include "Quillmere/Preferences/PropertyPages.h"
#include "Kit/PropertyGrid.h"
#include "Win/CodePage.h"
#include "Win/File.h"
#include "Win/Gui/App.h"
#include "Win/Gui/CmdUI.h"
#include "Win/Gui/Menu.h"
#include "Win/Gui/Responder.h"
#include "Win/Shell.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace
{

using VS = std::vector<std::wstring>;

// The real program, started and stopped on demand; its data folder (settings, session, recent
// lists) stays across a restart.
using CHost = HostTest::CRunningHost;

CHost& Host()
{
    static CHost s_host("qm_projectory_host");
    return s_host;
}

// The program ends before the toolkit's application object does.
class CStopHost : public ::testing::Environment
{
public:
    void TearDown() override { Host().Stop(); }
};
const ::testing::Environment* const g_pStopHost = ::testing::AddGlobalTestEnvironment(new CStopHost);

using QM::Testing::Pump;

QM::Projectory::IPMComponent* Component()
{
    return dynamic_cast<QM::Projectory::IPMComponent*>(Host().Get().GetComponent(L"IPMComponent").get());
}

QM::Projectory::IProjectory& Project()
{
    return *Component()->GetProjectory();
}

QM::SDK::IDocManager& Documents()
{
    return *Host().Get().GetDocManager();
}

QM::SDK::ICommand* Command(const std::wstring& sName)
{
    return ProjectTreeTest::StoredCommand(Host().Get(), sName);
}

bool Enabled(const std::wstring& sName)
{
    QM::SDK::ICommand* pCmd = Command(sName);
    Win::CCmdUI ui;
    if (pCmd)
        pCmd->UpdateUI(&ui);
    return ui.m_bEnabled;
}

// The entries of a popup: "-" for a separator, ">" and the text for a submenu.
VS Entries(QM::SDK::IMenu* pMenu, const std::list<std::wstring>& path)
{
    auto pItem = pMenu->GetItem(path);
    auto* pMenuItem = dynamic_cast<CMenuItem*>(pItem.get());
    if (!pMenuItem)
        return {};
    return MenusTest::Entries(pMenuItem->GetHandle(), true);
}

class ProjectoryHost : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Host().Get();
        m_sFolder = m_folder.W() + L"/site";
        Write(L"index.php", "<?php echo 1;\n");
        Write(L"css/style.css", "a{}\n");
        m_sProject = Write(L"site.qmpprj",
                           "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\r\n<project name=\"x\"><settings></settings></project>");
    }
    void TearDown() override
    {
        if (Project().IsOpened())
            Project().CloseProject(false);
        Documents().CloseAll()->Close();
        Pump();
    }

    std::wstring Write(const std::wstring& sName, const std::string& bytes)
    {
        const std::wstring sPath = m_sFolder + L"/" + sName;
        Win::CreateFolder(sPath.substr(0, sPath.rfind(L'/')), true);
        std::ofstream(Win::ToUtf8(sPath), std::ios::binary) << bytes;
        return sPath;
    }
    // File > Open with the dialog answered by the path.
    void OpenFromFileMenu(const std::wstring& sPath)
    {
        m_responder.PushPaths({sPath});
        Command(L"COpenDocCommand")->Execute(0);
        Pump();
    }

    QM::Testing::CTempFolder m_folder{"qm_projectory"};
    std::wstring m_sFolder;
    std::wstring m_sProject;
    Win::CScriptedResponder m_responder;
};

TEST_F(ProjectoryHost, ComponentMenusAndPreferences)
{
    ASSERT_NE(Component(), nullptr);
    EXPECT_EQ(QM::Projectory::FindProjectory(&Host().Get()), &Project());

    QM::SDK::IMainFrame* pFrame = Host().Get().GetMainFrame();
    const VS project = Entries(pFrame->GetDocumentMenu(), {L"&Project"});
    EXPECT_EQ(project, (VS{L"Create &Project...", L"&Open Project...", L"&Close Project", L"&Reload Project",
                           L"&Properties", L"Collapse All", L"-", L"Upload", L"Download", L"-",
                           L"Open File In Workspace", L"Find Symbols...", L">Recent Projects"}));
    const VS fileNew = Entries(pFrame->GetDocumentMenu(), {L"&File", L"&New"});
    ASSERT_FALSE(fileNew.empty());
    EXPECT_EQ(fileNew[0], L"&Project...");
    const VS file = Entries(pFrame->GetDocumentMenu(), {L"&File"});
    ASSERT_GT(file.size(), 2u);
    EXPECT_EQ(file[2], L"&Open Project...");
    // While documents are open, "Show in File &Manager" stands between two separators.
    const VS withDocuments = Entries(pFrame->GetDefaultMenu(), {L"&File"});
    const auto it = std::find(withDocuments.begin(), withDocuments.end(), L"Show in File &Manager");
    ASSERT_NE(it, withDocuments.end());
    EXPECT_EQ(it - withDocuments.begin(), 11);
    EXPECT_EQ(*(it - 1), L"-");
    EXPECT_EQ(*(it + 1), L"-");

    // Close, reload and properties need a project.
    EXPECT_TRUE(Enabled(L"COpenProjectCmd"));
    EXPECT_FALSE(Enabled(L"CCloseProjectCmd"));
    EXPECT_FALSE(Enabled(L"CReloadProjectCmd"));
    EXPECT_FALSE(Enabled(L"CPropertiesCmd"));
    EXPECT_EQ(Command(L"CCloseProjectCmd")->GetCategory(), L"Project");

    // The page "IDE/Project" with its three variables and their defaults.
    QM::SDK::IASManager* pPrefs = Host().Get().GetASManager();
    QM::SDK::IPreferenceVariable* pExtensions = pPrefs->GetVariable(L"project_extensions");
    QM::SDK::IPreferenceVariable* pIgnore = pPrefs->GetVariable(L"project_ignore_folders");
    QM::SDK::IPreferenceVariable* pScroll = pPrefs->GetVariable(L"project_scrolltoactive");
    ASSERT_TRUE(pExtensions && pIgnore && pScroll);
    const std::wstring sExtensions = pExtensions->GetString(false, true);
    EXPECT_NE(sExtensions.find(L"*.php;"), std::wstring::npos) << Win::ToUtf8(sExtensions);
    EXPECT_NE(sExtensions.find(L"*.css;"), std::wstring::npos) << Win::ToUtf8(sExtensions);
    const std::wstring sEnd = L"*.htaccess;*.engine;*.profile;";
    EXPECT_EQ(sExtensions.substr(sExtensions.size() - sEnd.size()), sEnd);
    EXPECT_EQ(pIgnore->GetString(false, true), L".hg;.git;.cvs;.svn;_svn;");
    EXPECT_EQ(pScroll->GetInt(false, true), 1);
    QM::SDK::IPreferenceTab* pTab = pPrefs->GetPreferenceTab(L"IDE/Project");
    ASSERT_NE(pTab, nullptr);
    EXPECT_EQ(pExtensions->GetViewInfo()->GetCaption(), L"Include files:");
    EXPECT_EQ(pIgnore->GetViewInfo()->GetCaption(), L"Ignore folders:");
    EXPECT_EQ(pScroll->GetViewInfo()->GetCaption(), L"Scroll project view to active file");
}

TEST_F(ProjectoryHost, ProjectFilesOpenAsTheProject)
{
    const int nDocuments = Documents().GetOpenDocumentCount();
    int nOpened = 0;
    boost::signals2::scoped_connection opened = Project().sigProjectOpened.connect([&](QM::Projectory::IProjectory*) { ++nOpened; });
    OpenFromFileMenu(m_sProject);
    EXPECT_EQ(Project().GetProjectFilePath(), m_sProject);
    EXPECT_EQ(Documents().GetOpenDocumentCount(), nDocuments) << "no tab for a project file";
    EXPECT_EQ(nOpened, 1);
    EXPECT_TRUE(Enabled(L"CCloseProjectCmd"));
    EXPECT_TRUE(Enabled(L"CReloadProjectCmd"));
    const VS children = [&]
    {
        VS a;
        auto root = Project().GetProjectTree()->begin();
        for (auto it = root.begin(); it != root.end(); ++it)
            a.push_back(it->path.substr(m_sFolder.size() + 1));
        return a;
    }();
    EXPECT_EQ(children, (VS{L"css", L"index.php"}));
    EXPECT_NE(Host().Get().GetMainFrame()->GetFrameWnd()->GetWindowText().find(L"site"), std::wstring::npos);

    // Again: the question; No changes nothing, Yes opens it anew.
    m_responder.Push(Win::IDNO);
    EXPECT_EQ(Documents().OpenDocument(m_sProject, nullptr, true), nullptr);
    ASSERT_EQ(m_responder.GetRequests().size(), 2u);
    EXPECT_EQ(m_responder.GetRequests()[1].sText, L"This project is open. Do you want to reload it?");
    EXPECT_EQ(nOpened, 1);
    m_responder.Push(Win::IDYES);
    Documents().OpenDocument(m_sProject, nullptr, true);
    EXPECT_EQ(nOpened, 2);
    EXPECT_EQ(Documents().GetOpenDocumentCount(), nDocuments);

    // A folder name holding "qmpprj" makes no project file.
    const std::wstring sPage = Write(L"x.qmpprj.d/page.php", "<?php\n");
    OpenFromFileMenu(sPage);
    EXPECT_EQ(Documents().GetOpenDocumentCount(), nDocuments + 1);
    EXPECT_EQ(Project().GetProjectFilePath(), m_sProject);

    // The Close command closes it; the title loses the project.
    Command(L"CCloseProjectCmd")->Execute(0);
    EXPECT_FALSE(Project().IsOpened());
    EXPECT_FALSE(Enabled(L"CCloseProjectCmd"));
}

TEST_F(ProjectoryHost, PropertiesBarShowsTheProjectsSevenSettings)
{
    Project().OpenProject(m_sProject);
    ASSERT_TRUE(Project().IsOpened());
    Command(L"CPropertiesCmd")->Execute(0);
    QM::SDK::IQMPropertyPage* pPage = Host().Get().GetPropertyBar()->GetPage();
    ASSERT_NE(pPage, nullptr);
    VS names;
    for (QM::SDK::IPreferenceVariable* pVariable : pPage->GetVariables(L"General"))
        names.push_back(pVariable->GetName());
    EXPECT_EQ(names, (VS{L"PM_Path", L"PM_URL", L"PM_HOME_URL", L"PM_LIBS", L"PM_FTP_CONNECTION", L"PM_FTP_DIR",
                         L"PM_FTP_UPLOAD_ON_SAVE"}));
    QM::SDK::IPreferenceVariable* pPath = Host().Get().GetASManager()->GetVariable(L"PM_Path");
    EXPECT_EQ(pPath->GetString(), m_sProject);
    EXPECT_TRUE(pPath->GetPropInfo()->IsReadOnly());
    EXPECT_EQ(Host().Get().GetASManager()->GetVariable(L"PM_FTP_CONNECTION")->GetPropInfo()->GetItems(), VS{L""});
    // The bar shows them as seven rows of the group "General".
    auto* pBar = dynamic_cast<QM::SDK::CPropertyBar*>(Host().Get().GetPropertyBar());
    ASSERT_NE(pBar, nullptr);
    ASSERT_EQ(pBar->GetGrid()->GetGroupCount(), 1);
    EXPECT_EQ(pBar->GetGrid()->GetGroupCaption(0), L"General");
    EXPECT_EQ(pBar->GetGrid()->GetRows(0).size(), 7u);
    // Closing the project clears the bar.
    Project().CloseProject(false);
    EXPECT_EQ(pBar->GetGrid()->GetGroupCount(), 0);
}

TEST_F(ProjectoryHost, FileManagerShowsTheActiveDocument)
{
    std::vector<std::pair<std::wstring, std::wstring>> aRequests;
    const Win::ShellLauncher previous = Win::SetShellLauncher(
        [&](const std::wstring& sVerb, const std::wstring& sTarget)
        {
            aRequests.emplace_back(sVerb, sTarget);
            return true;
        });
    Documents().CloseAll()->Close();
    Pump();
    Command(L"COpenInExplorerFreeCmd")->Execute(0);
    EXPECT_TRUE(aRequests.empty());
    EXPECT_TRUE(m_responder.GetRequests().empty()) << "nothing is said";
    const std::wstring sPage = m_sFolder + L"/index.php";
    ASSERT_NE(Documents().OpenDocument(sPage, nullptr, true), nullptr);
    Pump();
    Command(L"COpenInExplorerFreeCmd")->Execute(0);
    Win::SetShellLauncher(previous);
    ASSERT_EQ(aRequests.size(), 1u);
    EXPECT_EQ(aRequests[0].first, Win::kShowSelectedVerb);
    EXPECT_EQ(aRequests[0].second, sPage);
}

// A project in a folder whose name holds markup characters keeps the documents open in it across
// a close and an open: the reopen list is written escaped and read back as the paths on disk.
TEST_F(ProjectoryHost, ProjectInAmpersandFolderReopensItsDocuments)
{
    m_sFolder = m_folder.W() + L"/R&D";
    const std::wstring sPage = Write(L"a&b's <1>.php", "<?php echo 2;\n");
    const std::wstring sProject = Write(L"r&d.qmpprj", "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\r\n"
                                                       "<project name=\"x\"><settings></settings></project>");
    Project().OpenProject(sProject);
    ASSERT_TRUE(Project().IsOpened());
    ASSERT_NE(Documents().OpenDocument(sPage, nullptr, true), nullptr);
    Pump();
    Project().CloseProject(false);
    ASSERT_FALSE(Project().IsOpened());
    EXPECT_NE(Win::ReadWholeFile(sProject).find("R&amp;D/a&amp;b's &lt;1&gt;.php"), std::string::npos)
        << Win::ReadWholeFile(sProject);
    Documents().CloseAll()->Close();
    Pump();
    ASSERT_EQ(Documents().GetOpenDocumentCount(), 0);

    Project().OpenProject(sProject);
    Pump();
    EXPECT_EQ(Documents().GetDocumentPaths(), VS{sPage});
}

// Last: it restarts the program.
TEST_F(ProjectoryHost, RecentProjectsAndRestartBringTheProjectBack)
{
    Project().OpenProject(m_sProject);
    ASSERT_TRUE(Project().IsOpened());
    const VS recent = Host().Get().GetRegistryManager()->GetRecentProjectsManager()->GetRecentProjects();
    ASSERT_FALSE(recent.empty());
    EXPECT_EQ(recent.front(), m_sProject);
    const VS listed = Entries(Host().Get().GetMainFrame()->GetDocumentMenu(), {L"&Project", L"Recent Projects"});
    EXPECT_NE(std::find_if(listed.begin(), listed.end(),
                           [&](const std::wstring& s) { return s.find(L"site.qmpprj") != std::wstring::npos; }),
              listed.end())
        << listed.size();
    const std::wstring sPage = m_sFolder + L"/index.php";
    ASSERT_NE(Documents().OpenDocument(sPage, nullptr, true), nullptr);
    Pump();

    Host().Stop();
    Host().Get();
    Pump();
    EXPECT_EQ(Project().GetProjectFilePath(), m_sProject);
    const VS paths = Documents().GetDocumentPaths();
    EXPECT_NE(std::find(paths.begin(), paths.end(), sPage), paths.end());
    // The close at exit wrote the reopen list of the project file.
    EXPECT_NE(Project().ReadProjectNode(L"lastopfiles").find(L"index.php"), std::wstring::npos);
}

} // namespace
