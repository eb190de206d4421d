// Creating projects in the running program: the model's creation from a project type, and the
// "Create Project" dialog answered by the scripted responder.

#include "Interface/Projectory/IProjectType.h"
#include "Kit/ListCtrl.h"
#include "Projectory/Components/NewProjectDlg.h"
#include "Projectory/Components/ProjectCommands.h"
#include "tests/integration/projectory/ProjectTreeTestSupport.h"

#include <functional>
#include <random>
#include <stdexcept>

namespace
{

using namespace ProjectTreeTest;
using QM::Projectory::CNewProjectDlg;

// A type as a plug-in registers one: it answers as told and records its calls.
class CTestType final : public QM::Projectory::IProjectType
{
public:
    CTestType(std::wstring sName, int nAnswer, bool bThrow = false)
        : m_sName(std::move(sName)), m_nAnswer(nAnswer), m_bThrow(bThrow)
    {
    }
    int CreateProject(const std::wstring& sName, const std::wstring& sFolder, const std::wstring& sUrl) override
    {
        m_aCalls.push_back(sName + L"|" + sFolder + L"|" + sUrl);
        // What a framework type does: it fills the folder first.
        std::ofstream(Win::ToUtf8(sFolder + L"/from-type.php")) << "<?php\n";
        if (m_bThrow)
            throw std::runtime_error("the download broke off");
        return m_nAnswer;
    }
    std::wstring GetResultPath() override { return {}; }
    Win::HICON GetIcon() override { return nullptr; }
    Win::CBitmap* GetBitmap() override { return nullptr; }
    std::wstring GetDescription() override { return m_sName + L" site"; }
    std::wstring GetName() override { return m_sName; }
    virtual ~CTestType() = default;

    std::vector<std::wstring> m_aCalls;

private:
    std::wstring m_sName;
    int m_nAnswer;
    bool m_bThrow;
};

class ProjectCreate : public ProjectTree
{
protected:
    void SetUp() override
    {
        ProjectTree::SetUp();
        QM::SDK::IASManager* pPrefs = Host().Get().GetASManager();
        // The debugger's settings, as its component declares them.
        m_pBaseUrl = pPrefs->RegisterVariable(L"stepper_url");
        m_pWebRoot = pPrefs->RegisterVariable(L"stepper_www");
        m_pBaseUrl->SetString(L"http://localhost/");
        m_pWebRoot->SetString(L"");
        Host().Get().WriteProfileString(CNewProjectDlg::kProfileSection, CNewProjectDlg::kProfileEntry, L"");
    }

    std::shared_ptr<CTestType> Register(const std::wstring& sName, int nAnswer, bool bThrow = false)
    {
        auto pType = std::make_shared<CTestType>(sName, nAnswer, bThrow);
        Model().RegisterProjectType(pType);
        m_aRegistered.push_back(pType);
        return pType;
    }
    // The program's component outlives the test: the types a test registers go with it.
    void TearDown() override
    {
        for (const auto& pType : m_aRegistered)
            Model().RemoveProjectType(pType);
        ProjectTree::TearDown();
    }
    std::vector<std::shared_ptr<CTestType>> m_aRegistered;
    std::wstring StoredLocation()
    {
        return Host().Get().GetProfileString(CNewProjectDlg::kProfileSection, CNewProjectDlg::kProfileEntry, L"");
    }

    // Answers the next dialog with the function, which plays the user on the live dialog.
    void OnDialog(std::function<void(CNewProjectDlg&)> fnPlay)
    {
        m_responder.PushHandler(
            [fnPlay](const Win::SDialogRequest& request) -> std::optional<Win::SDialogAnswer>
            {
                auto* pDialog = dynamic_cast<CNewProjectDlg*>(request.pDialog);
                EXPECT_NE(pDialog, nullptr) << Win::ToUtf8(request.sCaption);
                if (pDialog)
                    fnPlay(*pDialog);
                return Win::SDialogAnswer{Win::IDCANCEL, {}};
            });
    }
    // Presses OK and gives the message it raised ("" when none), answered with nAnswer.
    static std::wstring PressOk(CNewProjectDlg& dialog, int nAnswer = Win::IDOK)
    {
        std::wstring sText;
        Win::DialogResponder previous = Win::SetDialogResponder(
            [&](const Win::SDialogRequest& request) -> std::optional<Win::SDialogAnswer>
            {
                EXPECT_EQ(request.eKind, Win::EDialogKind::MessageBox);
                sText = request.sText;
                return Win::SDialogAnswer{nAnswer, {}};
            });
        dialog.ClickButton(Win::IDOK);
        Win::SetDialogResponder(previous);
        return sText;
    }
    std::wstring Setting(const wchar_t* pszKey) { return Model().GetSetting(pszKey)->GetString(); }
    static Kit::CListCtrl* List(CNewProjectDlg& dialog)
    {
        return dialog.GetControl<Kit::CListCtrl>(CNewProjectDlg::kTypeList);
    }

    QM::SDK::IPreferenceVariable* m_pBaseUrl = nullptr;
    QM::SDK::IPreferenceVariable* m_pWebRoot = nullptr;
};

// The model's creation ------------------------------------------------------------------------------

TEST_F(ProjectCreate, TheFirstTypeOfANameIsUsed)
{
    auto pFirst = Register(L"Twin", 1);
    auto pSecond = Register(L"Twin", 1);
    EXPECT_EQ(Model().FindProjectType(L"Twin"), pFirst);
    EXPECT_EQ(Model().FindProjectType(L"twin"), nullptr);
    const std::wstring sFolder = m_folder.W() + L"/twin/";
    Model().CreateNewProject(L"t", sFolder, L"Twin", L"http://localhost/twin/");
    EXPECT_EQ(pFirst->m_aCalls, (VS{L"t|" + sFolder + L"|http://localhost/twin/"}));
    EXPECT_TRUE(pSecond->m_aCalls.empty());
    EXPECT_EQ(Model().GetProjectFilePath(), sFolder + L"t.qmpprj");
}

TEST_F(ProjectCreate, AnUnknownTypeIsNamed)
{
    std::wstring sText;
    ExpectMessage(&sText);
    Model().CreateNewProject(L"t", m_folder.W() + L"/none/", L"Nobody's", L"");
    EXPECT_EQ(sText, L"Unknown project type");
    EXPECT_FALSE(Win::EntryExists(m_folder.W() + L"/none"));
}

TEST_F(ProjectCreate, TheTypesOfferedAreTheDialogsOnlyWhileItRuns)
{
    auto pOther = Register(L"Framework", 1);
    // The plug-ins the program loaded register theirs too.
    const auto aBefore = Model().GetProjectTypes();
    auto pOffered = std::make_shared<CTestType>(L"Offered", 1);
    std::vector<std::shared_ptr<QM::Projectory::IProjectType>> aDuring;
    VS aItems;
    OnDialog(
        [&](CNewProjectDlg& dialog)
        {
            aDuring = Model().GetProjectTypes();
            for (int i = 0; i < List(dialog)->GetItemCount(); ++i)
                aItems.push_back(List(dialog)->GetItemText(i, 0));
            dialog.ClickButton(Win::IDCANCEL);
        });
    Model().ShowNewProjectDialog({pOffered});
    ASSERT_EQ(aDuring.size(), 1u);
    EXPECT_EQ(aDuring[0], pOffered);
    EXPECT_EQ(aItems, VS{L"Create Offered"});
    const auto aAfter = Model().GetProjectTypes();
    EXPECT_EQ(aAfter, aBefore);
    ASSERT_GE(aAfter.size(), 2u);
    EXPECT_EQ(aAfter[0]->GetName(), L"New Project");
    EXPECT_EQ(aAfter.back(), pOther);
}

TEST_F(ProjectCreate, AnExistingFolderKeepsItsFilesAndTheTreeShowsThem)
{
    const std::wstring sFolder = m_sFolder + L"/";
    Model().CreateNewProject(L"site2", sFolder, L"New Project", L"http://localhost/site/");
    Pump();
    ASSERT_TRUE(Model().IsOpened());
    EXPECT_EQ(Model().GetProjectFilePath(), sFolder + L"site2.qmpprj");
    EXPECT_EQ(Win::ReadWholeFile(Path(L"index.php")), "<?php\n");
    EXPECT_NE(Item(Path(L"index.php")), nullptr);
    EXPECT_NE(Item(Path(L"dir/z/x.php")), nullptr);
}

TEST_F(ProjectCreate, TheNewFileHoldsTheAddressesAndNoLibraries)
{
    const std::wstring sFolder = m_folder.W() + L"/fresh/";
    Model().CreateNewProject(L"fresh", sFolder, L"New Project", L"http://localhost/fresh/");
    const std::string sFile = Win::ReadWholeFile(sFolder + L"fresh.qmpprj");
    EXPECT_NE(sFile.find("<PM_URL><![CDATA[http://localhost/fresh/]]></PM_URL>"), std::string::npos) << sFile;
    EXPECT_NE(sFile.find("<PM_HOME_URL><![CDATA[http://localhost/fresh/]]></PM_HOME_URL>"), std::string::npos)
        << sFile;
    EXPECT_NE(sFile.find("<PM_LIBS><![CDATA[]]></PM_LIBS>"), std::string::npos) << sFile;
    EXPECT_EQ(Setting(L"PM_URL"), L"http://localhost/fresh/");
}

TEST_F(ProjectCreate, AFailedCreationRemovesOnlyTheFolderItMade)
{
    struct SCase
    {
        const char* pszWhat;
        bool bThrow;
        bool bExisting;
        const wchar_t* pszMessage;
    };
    const SCase aCases[] = {
        {"zero in a new folder", false, false, L""},
        {"a throw in a new folder", true, false, L"Cannot create project. Undefined error."},
        {"zero in an existing folder", false, true, L""},
        {"a throw in an existing folder", true, true, L"Cannot create project. Undefined error."},
    };
    int n = 0;
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.pszWhat);
        const std::wstring sType = L"Failing" + std::to_wstring(n);
        Register(sType, 0, c.bThrow);
        const std::wstring sFolder = m_folder.W() + L"/fail" + std::to_wstring(n++) + L"/deep/";
        if (c.bExisting)
            Win::CreateFolder(sFolder, true);
        std::wstring sText;
        if (c.bThrow)
            ExpectMessage(&sText);
        Model().CreateNewProject(L"f", sFolder, sType, L"");
        EXPECT_EQ(sText, c.pszMessage);
        EXPECT_FALSE(Model().IsOpened());
        EXPECT_EQ(Win::IsDirectory(sFolder), c.bExisting);
        EXPECT_FALSE(Win::EntryExists(sFolder + L"f.qmpprj"));
        // The folders above the one asked for were made too, and stay: the call removes the
        // folder it was given.
        EXPECT_TRUE(Win::IsDirectory(sFolder.substr(0, sFolder.size() - 5)));
    }
}

TEST_F(ProjectCreate, AFolderThatCannotBeMadeIsReported)
{
    std::wstring sText;
    ExpectMessage(&sText);
    // A file stands where a folder above the project's would go.
    Model().CreateNewProject(L"x", Path(L"index.php") + L"/sub/", L"New Project", L"");
    EXPECT_EQ(sText, L"Cannot create such directory");
    EXPECT_EQ(m_responder.GetRequests().back().nType & Win::MB_ICONERROR, Win::MB_ICONERROR);
    EXPECT_FALSE(Model().IsOpened());
}

// The dialog ------------------------------------------------------------------------------------------

TEST_F(ProjectCreate, OkAtOnceRefusesThePlaceholderName)
{
    std::wstring sText;
    OnDialog(
        [&](CNewProjectDlg& dialog)
        {
            EXPECT_EQ(dialog.GetDlgItemText(CNewProjectDlg::kName), L"<Enter project name>");
            sText = PressOk(dialog);
            EXPECT_FALSE(dialog.IsEnded());
            dialog.ClickButton(Win::IDCANCEL);
        });
    CNewProjectDlg dialog(&Model(), &Host().Get(), nullptr);
    EXPECT_EQ(dialog.DoModal(), Win::IDCANCEL);
    EXPECT_EQ(sText, L"Project Name contains invalid symbol");
}

TEST_F(ProjectCreate, NamesAndAddressesAreCheckedInOrder)
{
    struct SCase
    {
        const wchar_t* pszName;
        const wchar_t* pszUrl;
        const wchar_t* pszLocation;
        const wchar_t* pszMessage; // "" when OK ends the dialog
    };
    const std::wstring sHere = m_folder.W();
    const SCase aCases[] = {
        {L"", L"", sHere.c_str(), L"Empty Project Name"},
        {L"a#b", L"", sHere.c_str(), L"Project Name contains invalid symbol"},
        {L"50%", L"", sHere.c_str(), L"Project Name contains invalid symbol"},
        {L"ok", L"http://a/?x=1&y=2", sHere.c_str(), L"Project Url contains invalid symbol"},
        {L"ok", L"", L"relative/place", L"Invalid Project Path"},
        {L"my site", L"", sHere.c_str(), L""},
        {L"v1.2", L"", sHere.c_str(), L""},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(Win::ToUtf8(c.pszName) + " " + Win::ToUtf8(c.pszLocation));
        std::wstring sText;
        bool bEnded = false;
        OnDialog(
            [&](CNewProjectDlg& dialog)
            {
                dialog.SetDlgItemText(CNewProjectDlg::kLocation, c.pszLocation);
                dialog.SetDlgItemText(CNewProjectDlg::kName, c.pszName);
                dialog.SetDlgItemText(CNewProjectDlg::kUrl, c.pszUrl);
                sText = PressOk(dialog);
                bEnded = dialog.IsEnded();
                if (!bEnded)
                    dialog.ClickButton(Win::IDCANCEL);
            });
        CNewProjectDlg dialog(&Model(), &Host().Get(), nullptr);
        dialog.DoModal();
        EXPECT_EQ(sText, c.pszMessage);
        EXPECT_EQ(bEnded, sText.empty());
        if (bEnded)
        {
            EXPECT_EQ(dialog.GetResultName(), c.pszName);
        }
    }
}

TEST_F(ProjectCreate, ChoosingATypeSetsTheNewFolderBox)
{
    Register(L"Framework", 1);
    OnDialog(
        [&](CNewProjectDlg& dialog)
        {
            Kit::CListCtrl* pList = List(dialog);
            ASSERT_NE(pList, nullptr);
            // The plug-ins the program loaded offer theirs before the test's type.
            const int nFramework = pList->GetItemCount() - 1;
            ASSERT_GE(nFramework, 1);
            EXPECT_EQ(pList->GetItemText(nFramework, 0), L"Create Framework");
            EXPECT_EQ(pList->GetItemText(0, 0), L"Create New Project");
            EXPECT_EQ(pList->GetSelectedItem(), 0);
            EXPECT_EQ(dialog.IsDlgButtonChecked(CNewProjectDlg::kNewFolder), Win::BST_UNCHECKED);
            dialog.SetDlgItemText(CNewProjectDlg::kLocation, L"/srv/www");
            dialog.SetDlgItemText(CNewProjectDlg::kName, L"shop");
            EXPECT_EQ(dialog.GetDlgItemText(CNewProjectDlg::kCreatedAt), L"Project will be created at:  /srv/www/");

            pList->SelectItem(nFramework);
            EXPECT_EQ(dialog.IsDlgButtonChecked(CNewProjectDlg::kNewFolder), Win::BST_CHECKED);
            EXPECT_EQ(dialog.GetDlgItemText(CNewProjectDlg::kDescription), L"Framework site");
            EXPECT_EQ(dialog.GetDlgItemText(CNewProjectDlg::kCreatedAt),
                      L"Project will be created at:  /srv/www/shop/");
            // A click on empty space below the items keeps the choice.
            const Win::RECT rc = pList->GetClientRect();
            pList->PressAt(Win::POINT{10, rc.bottom - 5});
            EXPECT_EQ(pList->GetSelectedItem(), nFramework);
            // A click on the chosen type chooses it again, and sets the box the user cleared.
            dialog.ClickButton(CNewProjectDlg::kNewFolder);
            EXPECT_EQ(dialog.IsDlgButtonChecked(CNewProjectDlg::kNewFolder), Win::BST_UNCHECKED);
            int y = 0;
            while (y < rc.bottom && pList->HitTest(Win::POINT{10, y}) != nFramework)
                ++y;
            ASSERT_LT(y, rc.bottom);
            pList->PressAt(Win::POINT{10, y});
            Pump();
            EXPECT_EQ(dialog.IsDlgButtonChecked(CNewProjectDlg::kNewFolder), Win::BST_CHECKED);

            pList->SelectItem(0);
            EXPECT_EQ(dialog.IsDlgButtonChecked(CNewProjectDlg::kNewFolder), Win::BST_UNCHECKED);
            EXPECT_EQ(dialog.GetDlgItemText(CNewProjectDlg::kCreatedAt), L"Project will be created at:  /srv/www/");
            dialog.ClickButton(Win::IDCANCEL);
        });
    CNewProjectDlg dialog(&Model(), &Host().Get(), nullptr);
    dialog.DoModal();
}

TEST_F(ProjectCreate, ALongFolderIsShortenedButTheAddressUsesItWhole)
{
    m_pWebRoot->SetString(L"/srv/www");
    // 61 characters with its final "/".
    const std::wstring sLocation = L"/srv/www/" + std::wstring(46, L'a') + L"/tail";
    ASSERT_EQ(sLocation.size() + 1, 61u);
    std::wstring sShown, sUrl;
    OnDialog(
        [&](CNewProjectDlg& dialog)
        {
            dialog.SetDlgItemText(CNewProjectDlg::kLocation, sLocation);
            sShown = dialog.GetDlgItemText(CNewProjectDlg::kCreatedAt);
            sUrl = dialog.GetDlgItemText(CNewProjectDlg::kUrl);
            // A location of exactly the web root leaves the address as it is.
            dialog.SetDlgItemText(CNewProjectDlg::kLocation, L"/srv/www/");
            EXPECT_EQ(dialog.GetDlgItemText(CNewProjectDlg::kUrl), sUrl);
            dialog.ClickButton(Win::IDCANCEL);
        });
    CNewProjectDlg dialog(&Model(), &Host().Get(), nullptr);
    dialog.DoModal();
    EXPECT_EQ(sShown, L"Project will be created at:  /sr...a/tail/");
    EXPECT_EQ(sUrl, L"http://localhost/" + std::wstring(46, L'a') + L"/tail/");
}

TEST_F(ProjectCreate, AClearedLocationKeepsTheLastOne)
{
    std::wstring sShown;
    OnDialog(
        [&](CNewProjectDlg& dialog)
        {
            dialog.SetDlgItemText(CNewProjectDlg::kLocation, m_sFolder);
            sShown = dialog.GetDlgItemText(CNewProjectDlg::kCreatedAt);
            dialog.SetDlgItemText(CNewProjectDlg::kLocation, L"");
            dialog.SetDlgItemText(CNewProjectDlg::kName, L"kept");
            EXPECT_EQ(dialog.GetDlgItemText(CNewProjectDlg::kCreatedAt), sShown);
            EXPECT_EQ(PressOk(dialog), L"");
        });
    CNewProjectDlg dialog(&Model(), &Host().Get(), nullptr);
    ASSERT_EQ(dialog.DoModal(), Win::IDOK);
    EXPECT_EQ(dialog.GetResultFolder(), m_sFolder + L"/");
    EXPECT_EQ(StoredLocation(), m_sFolder);
}

TEST_F(ProjectCreate, OutsideTheWebRootTheQuestionDecides)
{
    // The web root's text occurs inside the location, but the location is not below it.
    m_pWebRoot->SetString(L"/var/www/");
    const std::wstring sLocation = m_folder.W() + L"/var/www/site";
    for (const int nAnswer : {Win::IDNO, Win::IDYES})
    {
        SCOPED_TRACE(nAnswer);
        std::wstring sQuestion;
        std::wstring sUrl;
        bool bEnded = false;
        OnDialog(
            [&](CNewProjectDlg& dialog)
            {
                dialog.SetDlgItemText(CNewProjectDlg::kLocation, sLocation);
                dialog.SetDlgItemText(CNewProjectDlg::kName, L"outside");
                sUrl = dialog.GetDlgItemText(CNewProjectDlg::kUrl);
                sQuestion = PressOk(dialog, nAnswer);
                bEnded = dialog.IsEnded();
                if (!bEnded)
                    dialog.ClickButton(Win::IDCANCEL);
            });
        Model().ShowNewProjectDialog({});
        EXPECT_EQ(sQuestion, L"The project directory is not within the virtual folder. Proceed?");
        EXPECT_EQ(sUrl, L"http://localhost/");
        EXPECT_EQ(bEnded, nAnswer == Win::IDYES);
        EXPECT_EQ(Model().IsOpened(), nAnswer == Win::IDYES);
    }
    EXPECT_EQ(Model().GetProjectFilePath(), sLocation + L"/outside.qmpprj");
    EXPECT_TRUE(Win::FileExists(sLocation + L"/outside.qmpprj"));
}

TEST_F(ProjectCreate, BelowTheWebRootTheAddressFollowsAndNothingIsAsked)
{
    m_pWebRoot->SetString(m_folder.W());
    OnDialog(
        [&](CNewProjectDlg& dialog)
        {
            dialog.SetDlgItemText(CNewProjectDlg::kLocation, m_folder.W() + L"/shop");
            dialog.SetDlgItemText(CNewProjectDlg::kName, L"shop");
            EXPECT_EQ(dialog.GetDlgItemText(CNewProjectDlg::kUrl), L"http://localhost/shop/");
            EXPECT_EQ(PressOk(dialog), L"");
        });
    QM::Projectory::CCreateProjectCmd cmd(&Model(), &Host().Get(), L"Create &Project...", nullptr);
    cmd.Execute(0);
    Pump();
    EXPECT_EQ(Model().GetProjectFilePath(), m_folder.W() + L"/shop/shop.qmpprj");
    EXPECT_EQ(Setting(L"PM_URL"), L"http://localhost/shop/");
}

// Random edits of the location, the name, the box and the type, against a plain model of what
// the dialog shows: the folder, its shortened form and the debug address.
TEST_F(ProjectCreate, RandomEditsKeepTheShownFolderAndAddressInStep)
{
    m_pWebRoot->SetString(L"/srv/www");
    Register(L"Framework", 1);
    struct SModel
    {
        std::wstring sLocation = L"/srv/www/";
        std::wstring sName = L"<Enter project name>";
        bool bNewFolder = false;
        int nType = 0;
        std::wstring sShown = L"/srv/www/";
        std::wstring sUrl = L"http://localhost/";
        void Recompute(const std::wstring& sBox)
        {
            if (sBox.empty())
                return;
            sLocation = sBox;
            std::wstring sFolder = sLocation.back() == L'/' ? sLocation : sLocation + L"/";
            if (bNewFolder && !sName.empty())
                sFolder += sName + L"/";
            sShown = sFolder.size() > 60 ? sFolder.substr(0, 3) + L"..." + sFolder.substr(54) : sFolder;
            const std::wstring sRoot = L"/srv/www/";
            if (sFolder.size() > sRoot.size() && sFolder.rfind(sRoot, 0) == 0)
                sUrl = L"http://localhost/" + sFolder.substr(sRoot.size());
        }
    };
    const VS aLocations = {L"", L"/srv/www", L"/srv/www/", L"/srv/www/shop", L"/srv/wwwx/a/", L"/home/u/srv/www/b",
                           L"/srv/www/" + std::wstring(60, L'd')};
    const VS aNames = {L"", L"a", L"my shop", L"v1.2"};
    OnDialog(
        [&](CNewProjectDlg& dialog)
        {
            SModel model;
            std::wstring sBox = L"/srv/www/";
            std::mt19937 random(82);
            for (int nStep = 0; nStep < 300; ++nStep)
            {
                const int nWhat = int(random() % 4);
                std::string sDone;
                if (nWhat == 0)
                {
                    sBox = aLocations[random() % aLocations.size()];
                    sDone = "location " + Win::ToUtf8(sBox);
                    dialog.SetDlgItemText(CNewProjectDlg::kLocation, sBox);
                }
                else if (nWhat == 1)
                {
                    model.sName = aNames[random() % aNames.size()];
                    sDone = "name " + Win::ToUtf8(model.sName);
                    dialog.SetDlgItemText(CNewProjectDlg::kName, model.sName);
                }
                else if (nWhat == 2)
                {
                    sDone = "box";
                    model.bNewFolder = !model.bNewFolder;
                    dialog.ClickButton(CNewProjectDlg::kNewFolder);
                }
                else
                {
                    const int nType = int(random() % 2);
                    sDone = "type " + std::to_string(nType);
                    // Choosing the type that is chosen already changes nothing: the box stays.
                    if (nType != model.nType)
                        model.bNewFolder = nType == 1;
                    model.nType = nType;
                    List(dialog)->SelectItem(nType);
                }
                model.Recompute(sBox);
                SCOPED_TRACE("step " + std::to_string(nStep) + ": " + sDone);
                ASSERT_EQ(dialog.GetDlgItemText(CNewProjectDlg::kCreatedAt),
                          L"Project will be created at:  " + model.sShown);
                ASSERT_EQ(dialog.GetDlgItemText(CNewProjectDlg::kUrl), model.sUrl);
            }
            dialog.ClickButton(Win::IDCANCEL);
        });
    CNewProjectDlg dialog(&Model(), &Host().Get(), nullptr);
    dialog.DoModal();
}

TEST_F(ProjectCreate, TheLocationIsStoredOnOkOnly)
{
    Host().Get().WriteProfileString(CNewProjectDlg::kProfileSection, CNewProjectDlg::kProfileEntry, m_sFolder);
    std::wstring sInitial;
    OnDialog(
        [&](CNewProjectDlg& dialog)
        {
            sInitial = dialog.GetDlgItemText(CNewProjectDlg::kLocation);
            dialog.SetDlgItemText(CNewProjectDlg::kLocation, L"/cancelled/place");
            dialog.ClickButton(Win::IDCANCEL);
        });
    CNewProjectDlg dialog(&Model(), &Host().Get(), nullptr);
    EXPECT_EQ(dialog.DoModal(), Win::IDCANCEL);
    EXPECT_EQ(sInitial, m_sFolder);
    EXPECT_EQ(StoredLocation(), m_sFolder);
}

TEST_F(ProjectCreate, CancelLeavesTheOpenProject)
{
    Open();
    OnDialog([](CNewProjectDlg& dialog) { dialog.ClickButton(Win::IDCANCEL); });
    QM::Projectory::CCreateProjectCmd cmd(&Model(), &Host().Get(), L"&Project...", nullptr);
    cmd.Execute(0);
    EXPECT_EQ(Model().GetProjectFilePath(), m_sProject);
    EXPECT_EQ(cmd.GetCategory(), L"-");
    Win::CCmdUI ui;
    cmd.UpdateUI(&ui);
    EXPECT_TRUE(ui.m_bEnabled);
}

} // namespace
