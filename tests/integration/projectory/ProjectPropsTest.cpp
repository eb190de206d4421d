// "Project Properties" in the running program, over the open project's settings, answered by
// the scripted responder.

#include "Interface/Explorer/IExplorer.h"
#include "Projectory/Components/ProjectCommands.h"
#include "Projectory/Components/ProjectPropertiesDialog.h"
#include "Win/Gui/ListBoxExtras.h"
#include "Win/Gui/Messages.h"
#include "tests/integration/projectory/ProjectTreeTestSupport.h"

#include <functional>

namespace
{

using namespace ProjectTreeTest;
using QM::Projectory::CProjectPropertiesDialog;

// The remote-folder component comes with a later piece of work: this one only names its
// connections.
class CNamingExplorer : public QM::Explorer::IExplorer
{
public:
    explicit CNamingExplorer(VS aNames) : m_aNames(std::move(aNames)) {}
    void InitComponent(QM::SDK::IApplication*) override {}
    std::wstring GetComponentName() override { return QM::Explorer::kExplorerComponentName; }
    void GetConnectionNames(std::vector<std::wstring>& aNames) override { aNames = m_aNames; }
    QM::Explorer::IExplorerConnection* GetConnection(const std::wstring&) override { return nullptr; }

private:
    VS m_aNames;
};

class ProjectProps : public ProjectTree
{
protected:
    void SetUp() override
    {
        ProjectTree::SetUp();
        Open();
    }
    void TearDown() override
    {
        if (m_bExplorer)
        {
            Host().Get().RemoveComponent(QM::Explorer::kExplorerComponentName);
            for (const auto& pReal : m_aReal)
                Host().Get().AddComponent(pReal);
        }
        ProjectTree::TearDown();
    }
    void AddExplorer(VS aNames)
    {
        // The program's own component (Wanderbox.so, when it is built) steps aside meanwhile.
        m_aReal = Host().Get().GetComponents(QM::Explorer::kExplorerComponentName);
        for (std::size_t i = 0; i < m_aReal.size(); ++i)
            Host().Get().RemoveComponent(QM::Explorer::kExplorerComponentName);
        Host().Get().AddComponent(std::make_shared<CNamingExplorer>(std::move(aNames)));
        m_bExplorer = true;
    }
    QM::SDK::IPreferenceVariable* Setting(const wchar_t* pszKey) { return Model().GetSetting(pszKey); }

    // Runs the dialog; the function plays the user, then OK or Cancel is pressed.
    void Run(std::function<void(CProjectPropertiesDialog&)> fnPlay, Win::UINT nEnd = Win::IDOK)
    {
        m_responder.PushHandler(
            [fnPlay, nEnd](const Win::SDialogRequest& request) -> std::optional<Win::SDialogAnswer>
            {
                auto* pDialog = dynamic_cast<CProjectPropertiesDialog*>(request.pDialog);
                EXPECT_NE(pDialog, nullptr);
                EXPECT_EQ(request.sCaption, L"Project Properties");
                if (pDialog)
                {
                    fnPlay(*pDialog);
                    pDialog->ClickButton(nEnd);
                }
                return Win::SDialogAnswer{int(nEnd), {}};
            });
        CProjectPropertiesDialog dialog(nullptr, &Host().Get());
        dialog.DoModal();
    }
    static Win::CListBox& Libraries(CProjectPropertiesDialog& dialog)
    {
        return *dialog.GetControl<Win::CListBox>(CProjectPropertiesDialog::kLibraries);
    }
    static VS Entries(const Win::CListBox& list)
    {
        VS a;
        for (int i = 0; i < list.GetCount(); ++i)
            a.push_back(list.GetText(i));
        return a;
    }
    static VS Entries(const Win::CComboBox& combo)
    {
        VS a;
        for (int i = 0; i < combo.GetCount(); ++i)
            a.push_back(combo.GetLBText(i));
        return a;
    }

    bool m_bExplorer = false;
    std::vector<QM::SDK::IApplication::ComponentPtr> m_aReal;
};

TEST_F(ProjectProps, TheSettingsAreShownAndWrittenBack)
{
    Setting(L"PM_URL")->SetString(L"http://localhost/site/");
    Setting(L"PM_HOME_URL")->SetString(L"http://site.test/");
    Setting(L"PM_FTP_DIR")->SetString(L"/htdocs");
    Setting(L"PM_FTP_UPLOAD_ON_SAVE")->SetInt(1);
    Run(
        [&](CProjectPropertiesDialog& dialog)
        {
            // The model's "PM_Path", found by the dialog's "PM_PATH".
            EXPECT_EQ(dialog.GetDlgItemText(CProjectPropertiesDialog::kPath), m_sProject);
            EXPECT_EQ(dialog.GetDlgItemText(CProjectPropertiesDialog::kUrl), L"http://localhost/site/");
            EXPECT_EQ(dialog.GetDlgItemText(CProjectPropertiesDialog::kHomeUrl), L"http://site.test/");
            EXPECT_EQ(dialog.GetDlgItemText(CProjectPropertiesDialog::kFtpDir), L"/htdocs");
            EXPECT_EQ(dialog.IsDlgButtonChecked(CProjectPropertiesDialog::kUploadOnSave), Win::BST_CHECKED);
            dialog.SetDlgItemText(CProjectPropertiesDialog::kUrl, L"http://localhost/other/");
            dialog.SetDlgItemText(CProjectPropertiesDialog::kHomeUrl, L"http://other.test/");
            dialog.SetDlgItemText(CProjectPropertiesDialog::kFtpDir, L"/www");
            dialog.CheckDlgButton(CProjectPropertiesDialog::kUploadOnSave, Win::BST_UNCHECKED);
        });
    EXPECT_EQ(Setting(L"PM_URL")->GetString(), L"http://localhost/other/");
    EXPECT_EQ(Setting(L"PM_HOME_URL")->GetString(), L"http://other.test/");
    EXPECT_EQ(Setting(L"PM_FTP_DIR")->GetString(), L"/www");
    EXPECT_EQ(Setting(L"PM_FTP_UPLOAD_ON_SAVE")->GetInt(), 0);
}

TEST_F(ProjectProps, CancelChangesNothing)
{
    Setting(L"PM_URL")->SetString(L"http://localhost/site/");
    Setting(L"PM_LIBS")->SetString(L"/srv/lib;");
    Run(
        [&](CProjectPropertiesDialog& dialog)
        {
            dialog.SetDlgItemText(CProjectPropertiesDialog::kUrl, L"http://changed/");
            Libraries(dialog).SetCurSel(0);
            dialog.ClickButton(CProjectPropertiesDialog::kRemove);
            EXPECT_EQ(Libraries(dialog).GetCount(), 0);
        },
        Win::IDCANCEL);
    EXPECT_EQ(Setting(L"PM_URL")->GetString(), L"http://localhost/site/");
    EXPECT_EQ(Setting(L"PM_LIBS")->GetString(), L"/srv/lib;");
}

TEST_F(ProjectProps, TheLibraryListReadsItsPiecesAndWritesThemBack)
{
    struct SCase
    {
        const wchar_t* pszStored;
        VS aShown;
        const wchar_t* pszWritten;
    };
    const SCase aCases[] = {
        {L"/srv/lib1; /srv/lib2 ;", {L"/srv/lib1", L"/srv/lib2"}, L"/srv/lib1;/srv/lib2;"},
        // The last piece without ";" is taken as it stands, its blank too.
        {L"/b;/a/tail ", {L"/a/tail ", L"/b"}, L"/a/tail ;/b;"},
        {L" ; ;", {}, L""},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(Win::ToUtf8(c.pszStored));
        Setting(L"PM_LIBS")->SetString(c.pszStored);
        int cxExtent = 0;
        Run(
            [&](CProjectPropertiesDialog& dialog)
            {
                EXPECT_EQ(Entries(Libraries(dialog)), c.aShown);
                cxExtent = Win::GetListBoxHorizontalExtent(Libraries(dialog));
            });
        EXPECT_EQ(cxExtent > 0, !c.aShown.empty());
        EXPECT_EQ(Setting(L"PM_LIBS")->GetString(), c.pszWritten);
    }
}

TEST_F(ProjectProps, AddStartsInTheParentOfTheLastLibrary)
{
    Setting(L"PM_LIBS")->SetString(L"/web/libs/;");
    const std::wstring sChosen = m_sFolder + L"/dir";
    Run(
        [&](CProjectPropertiesDialog& dialog)
        {
            m_responder.PushPaths({sChosen});
            dialog.ClickButton(CProjectPropertiesDialog::kAdd);
            EXPECT_EQ(m_responder.GetRequests().back().eKind, Win::EDialogKind::Folder);
            EXPECT_EQ(m_responder.GetRequests().back().sInitialFolder, L"/web");
        });
    // The chooser names a folder with its final "/"; the list is sorted.
    EXPECT_EQ(Setting(L"PM_LIBS")->GetString(), sChosen + L"/;/web/libs/;");
    EXPECT_EQ(CProjectPropertiesDialog::AddStartFolder(L"/web"), L"");
}

TEST_F(ProjectProps, DeleteRemovesTheSelectedLibraryOnly)
{
    Setting(L"PM_LIBS")->SetString(L"/a;/b;");
    Run(
        [&](CProjectPropertiesDialog& dialog)
        {
            Win::CListBox& list = Libraries(dialog);
            list.SetCurSel(-1);
            list.SendMessage(Win::WM_KEYDOWN, Win::VK_DELETE, 0);
            EXPECT_EQ(Entries(list), (VS{L"/a", L"/b"}));
            list.SetCurSel(1);
            list.SendMessage(Win::WM_KEYDOWN, Win::VK_DELETE, 0);
            EXPECT_EQ(Entries(list), VS{L"/a"});
        });
    EXPECT_EQ(Setting(L"PM_LIBS")->GetString(), L"/a;");
}

TEST_F(ProjectProps, TheConnectionIsChosenAmongTheComponentsNames)
{
    AddExplorer({L"Stage", L"<Create new>", L"Live Site"});
    struct SCase
    {
        const wchar_t* pszStored;
        int nSelected;
        const wchar_t* pszWritten;
    };
    const SCase aCases[] = {
        {L"live SITE", 1, L"Live Site"},
        // Unknown to the component: nothing selected, and the stored name stays.
        {L"Gone", -1, L"Gone"},
        {L"", 0, L""},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(Win::ToUtf8(c.pszStored));
        Setting(L"PM_FTP_CONNECTION")->SetString(c.pszStored);
        Run(
            [&](CProjectPropertiesDialog& dialog)
            {
                auto* pCombo = dialog.GetControl<Win::CComboBox>(CProjectPropertiesDialog::kConnection);
                ASSERT_NE(pCombo, nullptr);
                EXPECT_EQ(Entries(*pCombo), (VS{L"", L"Live Site", L"Stage"}));
                EXPECT_EQ(pCombo->GetCurSel(), c.nSelected);
            });
        EXPECT_EQ(Setting(L"PM_FTP_CONNECTION")->GetString(), c.pszWritten);
    }
}

TEST_F(ProjectProps, WithoutTheRemoteFolderComponentOnlyTheEmptyEntry)
{
    Run(
        [&](CProjectPropertiesDialog& dialog)
        {
            auto* pCombo = dialog.GetControl<Win::CComboBox>(CProjectPropertiesDialog::kConnection);
            ASSERT_NE(pCombo, nullptr);
            EXPECT_EQ(Entries(*pCombo), VS{L""});
        });
}

TEST_F(ProjectProps, ModifyIsGreyedWithoutAProjectAndRunsTheDialog)
{
    QM::Projectory::CModifyProjectCmd cmd(&Model(), &Host().Get());
    EXPECT_EQ(cmd.GetCategory(), L"Project");
    Win::CCmdUI open;
    cmd.UpdateUI(&open);
    EXPECT_TRUE(open.m_bEnabled);
    m_responder.Push(Win::IDCANCEL);
    cmd.Execute(0);
    ASSERT_FALSE(m_responder.GetRequests().empty());
    EXPECT_EQ(m_responder.GetRequests().back().sCaption, L"Project Properties");
    Model().CloseProject(false);
    Win::CCmdUI closed;
    cmd.UpdateUI(&closed);
    EXPECT_FALSE(closed.m_bEnabled);
}

} // namespace
