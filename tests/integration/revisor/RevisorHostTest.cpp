// The version-control component Revisor.so in the running program: its menus, its settings page
// and the choice of back end when a project opens, and a git commit chosen from the project
// tree's menu on a real working copy, with the tool's lines in the "Output" bar.

#include "tests/integration/projectory/ProjectTreeTestSupport.h"

#include "Interface/Revisor/IRevisor.h"
#include "Interface/SDK/IOutputWnd.h"
#include "Interface/SDK/IPropertyPage.h"
#include "Kit/PropertyGrid.h"
#include "Lib/testing/RunTool.h"
#include "Quillmere/DocBars/OutputBar.h"
#include "Revisor/Components/RevisorComponent.h"
#include "Win/Gui/Menu.h"
#include "Win/Process.h"

#include <QApplication>

#include <sstream>

namespace
{

using namespace ProjectTreeTest;

class CStopHost : public ::testing::Environment
{
public:
    void SetUp() override
    {
        // git's user for the commits of the tests, in a home of their own.
        m_pHome = std::make_unique<QM::Testing::CTempFolder>("qm_revisor_home");
        setenv("HOME", m_pHome->Path().c_str(), 1);
        std::ofstream(m_pHome->Path() + "/.gitconfig")
            << "[user]\n\tname = Test User\n\temail = test@example.org\n[init]\n\tdefaultBranch = main\n";
    }
    void TearDown() override
    {
        Host().Stop();
        m_pHome.reset();
    }

private:
    std::unique_ptr<QM::Testing::CTempFolder> m_pHome;
};
const ::testing::Environment* const g_pStopHost = ::testing::AddGlobalTestEnvironment(new CStopHost);

QM::Revisor::CRevisorComponent& Vcs()
{
    auto* pFace = dynamic_cast<QM::Revisor::IRevisor*>(Host().Get().GetComponent(L"IRevisor").get());
    return *static_cast<QM::Revisor::CRevisorComponent*>(pFace);
}

using QM::Testing::RunTool;

class VcsHost : public ProjectTree
{
protected:
    // The menu as the user sees it: the entries of a popup, submenus with their entries.
    struct SEntry
    {
        std::wstring sText;
        bool bSeparator = false;
        Win::HMENU hSub = nullptr;
        int nId = 0;
    };
    static std::vector<SEntry> Entries(Win::HMENU hMenu)
    {
        std::vector<SEntry> a;
        for (int i = 0; i < Win::GetMenuItemCount(hMenu); ++i)
        {
            SEntry entry;
            entry.sText = Win::GetMenuText(hMenu, Win::UINT(i), Win::MF_BYPOSITION);
            entry.hSub = Win::GetSubMenu(hMenu, i);
            entry.nId = int(Win::GetMenuItemID(hMenu, i));
            entry.bSeparator = (Win::GetMenuState(hMenu, Win::UINT(i), Win::MF_BYPOSITION) & Win::MF_SEPARATOR) != 0;
            a.push_back(entry);
        }
        return a;
    }
    void OpenGitProject()
    {
        RunTool({L"git", L"init", L"-q", m_sFolder}, m_folder.W());
        RunTool({L"git", L"add", L"."}, m_sFolder);
        RunTool({L"git", L"commit", L"-q", L"-m", L"start"}, m_sFolder);
        Open();
    }
    void ClickItem(const std::wstring& sPath)
    {
        const Win::RECT rc = Bar().GetItemRect(Item(sPath));
        Bar().SendMessage(Win::WM_LBUTTONDOWN, Win::MK_LBUTTON, Win::MAKELPARAM(rc.left + 20, (rc.top + rc.bottom) / 2));
        Bar().SendMessage(Win::WM_LBUTTONUP, 0, Win::MAKELPARAM(rc.left + 20, (rc.top + rc.bottom) / 2));
        ASSERT_EQ(Bar().GetSelectedItem().path, sPath);
    }
    // The lines of the "Output" bar from the first that begins with sStart.
    static VS OutputFrom(const std::wstring& sStart)
    {
        auto* pBar = dynamic_cast<COutputBar*>(Host().Get().GetMainFrame()->GetOutputBar());
        VS aLines;
        if (!pBar || !pBar->GetOutputWnd())
            return aLines;
        QM::SDK::IOutputWnd* pWnd = pBar->GetOutputWnd();
        for (int i = 0; i < pWnd->GetLineCount(); ++i)
        {
            std::wstring sLine = pWnd->GetLine(i);
            if (!sLine.empty() && sLine.back() == L'\r') // the window's own line break
                sLine.pop_back();
            if (!aLines.empty() || sLine.rfind(sStart, 0) == 0)
                aLines.push_back(sLine);
        }
        return aLines;
    }
    void WaitForRuns()
    {
        QElapsedTimer timer;
        timer.start();
        while (!Vcs().Manager().GetRunner().IsIdle() && timer.elapsed() < 60000)
            Pump(10);
        Pump(50);
    }
};

TEST_F(VcsHost, ContextMenuGainsTheVcsSubmenuWithEighteenItems)
{
    for (QM::SDK::IContextMenu* pMenu : {Bar().FileMenu(), Bar().FolderMenu(), Bar().ProjectMenu()})
    {
        Win::HMENU hMenu = pMenu->BuildWithDefault(-1);
        const std::vector<SEntry> aTop = Entries(hMenu);
        // One "VCS" entry behind a separator (the project menu adds its own entries after it).
        ASSERT_EQ(std::count_if(aTop.begin(), aTop.end(), [](const SEntry& e) { return e.sText == L"VCS"; }), 1);
        const auto itVcs = std::find_if(aTop.begin(), aTop.end(), [](const SEntry& e) { return e.sText == L"VCS"; });
        ASSERT_NE(itVcs, aTop.begin());
        EXPECT_TRUE(std::prev(itVcs)->bSeparator);
        const std::vector<SEntry> aVcs = Entries(itVcs->hSub);
        ASSERT_EQ(aVcs.size(), 4u);
        const VS aNames{L"SVN", L"GIT", L"TortoiseSVN", L"Mercurial"};
        const std::vector<VS> aItems{{L"add", L"commit", L"remove", L"update"},
                                     {L"add", L"commit", L"pull", L"push", L"remove"},
                                     {L"add", L"commit", L"remove", L"update"},
                                     {L"add", L"commit", L"pull", L"push", L"remove"}};
        std::size_t nItems = 0;
        for (std::size_t i = 0; i < aVcs.size(); ++i)
        {
            EXPECT_EQ(aVcs[i].sText, aNames[i]);
            VS aTexts;
            for (const SEntry& item : Entries(aVcs[i].hSub))
            {
                aTexts.push_back(item.sText);
                // Named by back end and operation, so that "commit" of GIT and of SVN differ.
                QM::SDK::ICommand* pCmd = StoredCommand(Host().Get(), aNames[i] + item.sText);
                ASSERT_NE(pCmd, nullptr);
                EXPECT_EQ(pCmd->GetCaption(), item.sText);
                EXPECT_EQ(pCmd->GetCategory(), L"VCS:" + aNames[i]);
            }
            EXPECT_EQ(aTexts, aItems[i]);
            nItems += aTexts.size();
        }
        EXPECT_EQ(nItems, 18u);
        Win::DestroyMenu(hMenu);
    }

    // A second build makes its own commands: a menu of its own gets the whole "VCS" menu.
    QM::SDK::IContextMenu* pMenu = Host().Get().GetMainFrame()->GetContextMenuManager()->CreateContextMenu(1);
    Vcs().OnFillProjectContextMenu(pMenu);
    Win::HMENU hMenu = pMenu->BuildWithDefault(-1);
    const std::vector<SEntry> aTop = Entries(hMenu);
    ASSERT_EQ(aTop.size(), 2u);
    std::size_t nItems = 0;
    for (const SEntry& sub : Entries(aTop[1].hSub))
        nItems += Entries(sub.hSub).size();
    EXPECT_EQ(nItems, 18u);
    Win::DestroyMenu(hMenu);
    Host().Get().GetMainFrame()->GetContextMenuManager()->ReleaseContextMenu(pMenu);
}

TEST_F(VcsHost, SettingsCommandOpensItsPage)
{
    QM::SDK::ICommand* pSettings = StoredCommand(Host().Get(), L"CVCSSettingsCmd");
    ASSERT_NE(pSettings, nullptr);
    EXPECT_EQ(pSettings->GetCaption(), L"Settings");
    EXPECT_NE(Host().Get().GetASManager()->GetPreferenceTab(L"Revisor/Settings"), nullptr);
    std::wstring sPage;
    m_responder.PushHandler(
        [&](const Win::SDialogRequest& request) -> std::optional<Win::SDialogAnswer>
        {
            sPage = request.sCaption;
            return Win::SDialogAnswer{Win::IDCANCEL, {}};
        });
    pSettings->Execute(0);
    EXPECT_EQ(m_responder.GetRequests().size(), 1u);
}

TEST_F(VcsHost, ProjectOpeningChoosesTheBackEnd)
{
    QM::Revisor::CCommandsManager& manager = Vcs().Manager();
    QM::SDK::IPreferenceVariable* pName = manager.GetVcNameVariable();
    ASSERT_NE(pName, nullptr);
    struct SCase
    {
        const char* pszName;
        VS aFolders;
        VS aFiles;
        const wchar_t* pszBefore;
        const wchar_t* pszAfter;
    };
    const std::vector<SCase> aCases{
        {".git and .svn", {L".git", L".svn"}, {}, L"Mercurial", L"GIT"},
        {"only _svn", {L"_svn"}, {}, L"Mercurial", L"SVN"},
        {".hg", {L".hg"}, {}, L"Mercurial", L"Mercurial"},
        {"a file named .git", {}, {L".git"}, L"TortoiseSVN", L"TortoiseSVN"},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.pszName);
        for (const wchar_t* psz : {L".git", L".svn", L"_svn", L".hg"})
            std::filesystem::remove_all(Win::ToUtf8(Path(psz)));
        for (const std::wstring& s : c.aFolders)
            Win::CreateFolder(Path(s), true);
        for (const std::wstring& s : c.aFiles)
            Write(s, "gitdir: nowhere\n");
        pName->SetString(c.pszBefore);
        Open();
        EXPECT_EQ(pName->GetString(), c.pszAfter);
        EXPECT_EQ(manager.GetCurrentVcs(), c.pszAfter);
        Model().CloseProject(false);
        Pump();
    }

    // Choosing in the open dialog shows that back end's rows at once; choosing the one shown
    // does not rebuild them.
    pName->SetString(L"SVN");
    ASSERT_NE(manager.GetCommandsPage(), nullptr);
    EXPECT_EQ(manager.GetCommandsPage()->GetVariables().size(), 5u);
    pName->SetString(L"Mercurial", false, true);
    EXPECT_EQ(manager.GetCurrentVcs(), L"Mercurial");
    const std::vector<QM::SDK::IPreferenceVariable*> aRows = manager.GetCommandsPage()->GetVariables();
    ASSERT_EQ(aRows.size(), 6u);
    EXPECT_EQ(aRows.back()->GetName(), L"vc_hg_path");
    pName->SetString(L"Mercurial");
    EXPECT_EQ(manager.GetCommandsPage()->GetVariables(), aRows);
    pName->SetString(L"NoSuchVcs");
    EXPECT_EQ(manager.GetCurrentVcs(), L"Mercurial");
    pName->SetString(L"SVN");
}

// Every start shows SVN, whatever was chosen and saved before.
TEST_F(VcsHost, BackEndListShowsSvnAfterARestart)
{
    QM::SDK::IPreferenceVariable* pName = Vcs().Manager().GetVcNameVariable();
    ASSERT_NE(pName, nullptr);
    pName->SetString(L"Mercurial");
    Host().Get().GetASManager()->SaveAll();
    // The "Commands" page goes with the component that made it.
    QM::SDK::IQMPropertyPage* pPage = Vcs().Manager().GetCommandsPage();
    ASSERT_TRUE(QM::Base::IsAlive(pPage));
    Host().Stop();
    EXPECT_FALSE(QM::Base::IsAlive(pPage));
    pName = Vcs().Manager().GetVcNameVariable();
    ASSERT_NE(pName, nullptr);
    EXPECT_EQ(pName->GetString(), L"SVN");
    EXPECT_EQ(Vcs().Manager().GetCurrentVcs(), L"SVN");
    ASSERT_NE(Vcs().Manager().GetCommandsPage(), nullptr);
    EXPECT_EQ(Vcs().Manager().GetCommandsPage()->GetVariables().size(), 5u);
}

// In a project over a git working copy: a changed file's "VCS" > "GIT" > "commit" with a message
// that holds quotes: git's lines reach the "Output" bar and the history holds the message.
TEST_F(VcsHost, GitCommitFromTheMenuReachesTheHistory)
{
    if (!Win::FindProgram(L"git"))
        GTEST_SKIP() << "git is not installed (tools/common.sh installs it)";
    OpenGitProject();
    Write(L"index.php", "<?php echo 'changed';\n");
    ClickItem(Path(L"index.php"));
    const std::wstring sMessage = L"Fix \"quotes\" and 'these' --amend $(touch pwned)";
    m_responder.PushHandler(
        [&](const Win::SDialogRequest& request) -> std::optional<Win::SDialogAnswer>
        {
            EXPECT_EQ(request.sCaption, L"Commit message");
            if (!request.pDialog)
                return Win::SDialogAnswer{Win::IDCANCEL, {}};
            request.pDialog->SetDlgItemText(2000, sMessage);
            request.pDialog->ClickButton(Win::IDOK);
            return Win::SDialogAnswer{Win::IDOK, {}};
        });
    QM::SDK::ICommand* pCommit = StoredCommand(Host().Get(), L"GITcommit");
    ASSERT_NE(pCommit, nullptr);
    pCommit->Execute(0);
    WaitForRuns();
    EXPECT_EQ(RunTool({L"git", L"log", L"-1", L"--format=%B"}, m_sFolder), Win::ToUtf8(sMessage) + "\n\n");
    EXPECT_EQ(RunTool({L"git", L"show", L"--name-only", L"--format=", L"HEAD"}, m_sFolder), "index.php\n");
    EXPECT_FALSE(std::filesystem::exists(Win::ToUtf8(Path(L"pwned"))));
    // The command as the user reads it, then git's own lines.
    const VS aOutput = OutputFrom(L"\"" + *Win::FindProgram(L"git") + L"\" commit index.php -m");
    ASSERT_GE(aOutput.size(), 3u);
    EXPECT_EQ(aOutput[0], L"\"" + *Win::FindProgram(L"git") + L"\" commit index.php -m \"" + sMessage + L"\"");
    EXPECT_EQ(aOutput[1].rfind(L"[main ", 0), 0u) << Win::ToUtf8(aOutput[1]);
    EXPECT_EQ(aOutput[2], L"1 file changed, 1 insertion(+), 1 deletion(-)");

    // A cancelled dialog runs nothing; an empty message is refused with a message.
    Write(L"index.php", "<?php echo 'again';\n");
    m_responder.Push(Win::IDCANCEL);
    pCommit->Execute(0);
    m_responder.PushHandler(
        [&](const Win::SDialogRequest& request) -> std::optional<Win::SDialogAnswer>
        {
            if (request.pDialog)
                request.pDialog->ClickButton(Win::IDOK);
            return Win::SDialogAnswer{Win::IDOK, {}};
        });
    std::wstring sRefusal;
    m_responder.PushHandler(
        [&](const Win::SDialogRequest& request) -> std::optional<Win::SDialogAnswer>
        {
            sRefusal = request.sText;
            return Win::SDialogAnswer{Win::IDOK, {}};
        });
    pCommit->Execute(0);
    WaitForRuns();
    EXPECT_EQ(sRefusal, L"Cannot commit with empty commit message");
    EXPECT_EQ(RunTool({L"git", L"log", L"-1", L"--format=%B"}, m_sFolder), Win::ToUtf8(sMessage) + "\n\n");
}

// The page through the preferences dialog as the user opens it: the git path row's "..." picks the
// program in its file dialog, and that program is the one a run starts.
TEST_F(VcsHost, SettingsPagePicksTheToolPathInItsFileDialog)
{
    QM::Revisor::CCommandsManager& manager = Vcs().Manager();
    const std::wstring sTool = m_folder.W() + L"/tools/recording git";
    const std::wstring sRecord = m_folder.W() + L"/args.txt";
    std::filesystem::create_directories(Win::ToUtf8(m_folder.W() + L"/tools"));
    std::ofstream(Win::ToUtf8(sTool)) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \""
                                      << Win::ToUtf8(sRecord) << "\"\n";
    std::filesystem::permissions(Win::ToUtf8(sTool), std::filesystem::perms::owner_all);
    manager.GetVcNameVariable()->SetString(L"GIT");
    QM::SDK::IPreferenceVariable* pPath = Host().Get().GetASManager()->GetVariable(L"vc_git_path");
    ASSERT_NE(pPath, nullptr);
    pPath->SetString(L"");

    std::wstring sShown;
    VS aRows;
    m_responder.PushHandler(
        [&](const Win::SDialogRequest& request) -> std::optional<Win::SDialogAnswer>
        {
            EXPECT_EQ(request.eKind, Win::EDialogKind::Dialog);
            auto* pGrid = manager.GetPropertyList()
                              ? dynamic_cast<Kit::CPropertyGrid*>(manager.GetPropertyList()->GetGrid())
                              : nullptr;
            if (!request.pDialog || !pGrid || pGrid->GetGroupCount() != 1)
                return Win::SDialogAnswer{Win::IDCANCEL, {}};
            Kit::IPropertyRow* pPathRow = nullptr;
            for (Kit::IPropertyRow* pRow : pGrid->GetRows(0))
            {
                aRows.push_back(pRow->GetName());
                if (pRow->GetName() == L"git path")
                    pPathRow = pRow;
            }
            if (!pPathRow || !pGrid->PressBrowse(pPathRow))
                return Win::SDialogAnswer{Win::IDCANCEL, {}};
            sShown = pGrid->GetShownText(pPathRow);
            request.pDialog->ClickButton(Win::IDOK);
            return Win::SDialogAnswer{Win::IDOK, {}};
        });
    m_responder.PushPaths({sTool});
    QM::SDK::ICommand* pSettings = StoredCommand(Host().Get(), L"CVCSSettingsCmd");
    ASSERT_NE(pSettings, nullptr);
    pSettings->Execute(0);
    Pump();
    ASSERT_EQ(m_responder.GetRequests().size(), 2u);
    const Win::SDialogRequest& picker = m_responder.GetRequests()[1];
    EXPECT_EQ(picker.eKind, Win::EDialogKind::FileOpen);
    EXPECT_EQ(picker.sFilter, L"") << "any executable file, no extension";
    EXPECT_EQ(aRows.size(), 6u) << "GIT's rows: its path and five templates";
    EXPECT_EQ(sShown, sTool);
    EXPECT_EQ(pPath->GetString(), sTool);

    // The program picked is the one that runs.
    Open();
    manager.RunOperation(L"GIT", L"add");
    WaitForRuns();
    std::ifstream in(Win::ToUtf8(sRecord));
    std::stringstream recorded;
    recorded << in.rdbuf();
    EXPECT_EQ(recorded.str(), "add\n-v\n");
    pPath->SetString(L"");
}

// Mercurial refuses an empty message as git does: the dialog's OK with nothing typed runs nothing.
TEST_F(VcsHost, RunOperationRefusesAnEmptyMercurialMessage)
{
    if (!Win::FindProgram(L"hg"))
        GTEST_SKIP() << "Mercurial is not installed (tools/common.sh installs it)";
    Open();
    QM::SDK::ICommand* pCommit = StoredCommand(Host().Get(), L"Mercurialcommit");
    ASSERT_NE(pCommit, nullptr);
    std::wstring sCaption, sRefusal;
    m_responder.PushHandler(
        [&](const Win::SDialogRequest& request) -> std::optional<Win::SDialogAnswer>
        {
            sCaption = request.sCaption;
            if (request.pDialog)
                request.pDialog->ClickButton(Win::IDOK);
            return Win::SDialogAnswer{Win::IDOK, {}};
        });
    m_responder.PushHandler(
        [&](const Win::SDialogRequest& request) -> std::optional<Win::SDialogAnswer>
        {
            sRefusal = request.sText;
            return Win::SDialogAnswer{Win::IDOK, {}};
        });
    const std::size_t nLinesBefore = OutputFrom(L"").size();
    pCommit->Execute(0);
    WaitForRuns();
    EXPECT_EQ(sCaption, L"Commit message");
    EXPECT_EQ(sRefusal, L"Cannot commit with empty commit message");
    EXPECT_EQ(OutputFrom(L"").size(), nLinesBefore) << "nothing ran";
    EXPECT_TRUE(Vcs().Manager().GetRunner().IsIdle());
}

TEST_F(VcsHost, RunOperationChecksBeforeItRuns)
{
    QM::Revisor::CCommandsManager& manager = Vcs().Manager();
    auto expectMessage = [&](const std::wstring& sVcs, const std::wstring& sOperation, const std::wstring& sText)
    {
        std::wstring sShown;
        m_responder.PushHandler(
            [&](const Win::SDialogRequest& request) -> std::optional<Win::SDialogAnswer>
            {
                sShown = request.sText;
                return Win::SDialogAnswer{Win::IDOK, {}};
            });
        manager.RunOperation(sVcs, sOperation);
        EXPECT_EQ(sShown, sText);
    };
    expectMessage(L"CVS", L"commit", L"No VCS!!!!");
    // No project open.
    expectMessage(L"GIT", L"add", L"No project");
    // TortoiseSVN has no program here; a missing one, a folder, a file that is not executable.
    Open();
    expectMessage(L"TortoiseSVN", L"add", L"Uncorrect path to VCS");
    QM::SDK::IPreferenceVariable* pPath = Host().Get().GetASManager()->GetVariable(L"vc_tortoisesvn_path");
    ASSERT_NE(pPath, nullptr);
    for (const std::wstring& sPath : {m_folder.W() + L"/missing", m_sFolder, Path(L"index.php")})
    {
        pPath->SetString(sPath);
        expectMessage(L"TortoiseSVN", L"add", L"Uncorrect path to VCS");
    }
    pPath->SetString(L"");
}

} // namespace
