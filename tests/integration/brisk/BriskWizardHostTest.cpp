// The Brisk project type and its site wizard in the running program: Brisk.so loaded from
// Plugins/ beside the program, "Create Project" opening the real New Project dialog, and the
// three-page wizard in the real HTML wizard in the web engine offscreen, played as a user plays
// it (a radio button clicked, inputs typed, Next, Finish and Cancel pressed). The creator is the
// plug-in's own; its framework step, which fetches the framework, is played by the test with a
// fixture template copied into the folder.

#include "Interface/Projectory/IPMComponent.h"
#include "Interface/Projectory/IProjectType.h"
#include "Interface/Projectory/IProjectory.h"
#include "Lib/testing/PumpUntil.h"
#include "Lib/testing/TempFolder.h"
#include "Plugins/Brisk/Components/BriskComponent.h"
#include "Plugins/Brisk/Components/Project/BriskProjectType.h"
#include "Quillmere/Components/HtmlWizard/HtmlWizard.h"
#include "Quillmere/Components/HtmlWizard/tests/WizardPlayer.h"
#include "Quillmere/tests/RunningHost.h"
#include "tests/integration/projectory/NewProjectAnswer.h"
#include "Win/CodePage.h"
#include "Win/File.h"
#include "Win/Gui/Responder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace
{

using QM::Testing::PumpUntil;
using VW = std::vector<std::wstring>;

QM_RUNNING_HOST("qm_brisk_wizard");

QM::Projectory::IProjectory& Project()
{
    return *QM::Projectory::FindProjectory(&Host().Get());
}

CBriskComponent* Plugin()
{
    return dynamic_cast<CBriskComponent*>(Host().Get().GetPlugin(L"Brisk Plugin"));
}

class BriskWizard : public ::testing::Test, protected WizardTest::CWizardSession
{
protected:
    void SetUp() override
    {
        ASSERT_NE(Plugin(), nullptr);
        m_pType = std::dynamic_pointer_cast<Brisk::CBriskProjectType>(Plugin()->GetProjectType());
        ASSERT_NE(m_pType, nullptr) << "the program's Brisk type";
    }
    void TearDown() override
    {
        if (m_pType)
            m_pType->GetCreator().SetFrameworkStep(nullptr);
        EXPECT_EQ(m_responder.GetUnexpectedCount(), 0) << "a message box nobody expected";
        EXPECT_EQ(m_responder.GetPendingCount(), 0u) << "an expected message box did not come";
        if (Project().IsOpened())
            Project().CloseProject(false);
        QM::Testing::Pump();
    }

    // The New Project dialog answered: the types it lists, the project "sName" in sLocation.
    void OnNewProject(const std::wstring& sLocation, const std::wstring& sName, VW& aItems, std::wstring& sDescription)
    {
        HostTest::AnswerNewProject(Host().Get(), m_responder, sLocation, sName, aItems, sDescription);
    }
    void CreateProjectCommand()
    {
        QM::SDK::ICommand* pCmd = HostTest::CommandByName(Host(), L"CCreateBriskProjectCmd");
        ASSERT_NE(pCmd, nullptr);
        pCmd->Execute(0);
    }
    // Whether the key field is greyed out, once the page's script agrees with it.
    bool KeyDisabledBecomes(bool bDisabled)
    {
        const std::wstring sWanted = bDisabled ? L"true" : L"false";
        std::wstring sNow;
        const bool bCame = PumpUntil(
            [&]
            {
                sNow = Body(L"f('bodyframe').getElementById('secret').disabled");
                return sNow == sWanted;
            },
            20000);
        EXPECT_TRUE(bCame) << "the key field's disabled is " << Win::ToUtf8(sNow) << ", awaited "
                           << Win::ToUtf8(sWanted);
        return bCame;
    }
    std::wstring FolderPath() const { return m_folder.W(); }

    std::shared_ptr<Brisk::CBriskProjectType> m_pType;
    QM::Testing::CTempFolder m_folder{"qm_brisk_wizard"};
};

using BriskProjType = BriskWizard;
using BriskWizardHost = BriskWizard;

TEST_F(BriskProjType, CreateProjectOffersOnlyTheBriskSiteAndCancellingTheFirstRunCreatesNothing)
{
    EXPECT_NE(m_pType->GetIcon(), nullptr);
    ASSERT_NE(m_pType->GetBitmap(), nullptr);
    EXPECT_EQ(m_pType->GetResultPath(), L"");
    VW aItems;
    std::wstring sDescription, sCaption;
    VW aHeaders;
    OnNewProject(FolderPath(), L"shop", aItems, sDescription);
    OnWizard(
        [&](CHtmlWizard& wizard)
        {
            sCaption = wizard.GetWindowText();
            aHeaders.push_back(Header());
            Next();
            aHeaders.push_back(Header());
            Next();
            aHeaders.push_back(Header());
            Press(L"ButtonCancel");
            return Win::IDCANCEL;
        });
    CreateProjectCommand();
    EXPECT_EQ(aItems, VW{L"Create Empty Brisk Site"});
    EXPECT_EQ(sDescription, L"Empty project based on Brisk Framework");
    EXPECT_EQ(sCaption, L"Brisk project");
    ASSERT_EQ(aHeaders.size(), 3u);
    const char* const kHeaders[] = {"Brisk version", "Basic options", "Advanced options"};
    for (std::size_t n = 0; n < 3; ++n)
        EXPECT_NE(Win::ToUtf8(aHeaders[n]).find(kHeaders[n]), std::string::npos) << Win::ToUtf8(aHeaders[n]);
    EXPECT_FALSE(Project().IsOpened());
    EXPECT_FALSE(Win::EntryExists(FolderPath() + L"/shop")) << "the folder the dialog made goes with the cancel";
}

// The Version page's own script: the key field starts enabled for the preselected Brisk 2.0 basic,
// greys out for Brisk 1.1 and comes back for either Brisk 2.0 button, also when the page shows again
// with Brisk 1.1 kept.
TEST_F(BriskWizardHost, TheKeyFieldGreysOutForBrisk11AndComesBackForBrisk20)
{
    std::wstring sKey;
    OnWizard(
        [&](CHtmlWizard&)
        {
            sKey = Value(L"secret");
            KeyDisabledBecomes(false);
            ClickInput(L"briskver", 2);
            KeyDisabledBecomes(true);
            ClickInput(L"briskver", 1);
            KeyDisabledBecomes(false);
            ClickInput(L"briskver", 2);
            KeyDisabledBecomes(true);
            Next();
            Prev();
            KeyDisabledBecomes(true);
            ClickInput(L"briskver", 0);
            KeyDisabledBecomes(false);
            Press(L"ButtonCancel");
            return Win::IDCANCEL;
        });
    EXPECT_EQ(m_pType->CreateProject(L"shop", FolderPath() + L"/shop/", L"http://localhost/shop/"), 0);
    EXPECT_EQ(sKey.size(), 16u) << Win::ToUtf8(sKey);
}

// Finish's checks and the creator's failure are shown while the wizard stays open; a sound Finish
// then makes the site through the creator's worker, and the project manager opens the project.
TEST_F(BriskWizardHost, FailuresKeepTheWizardOpenAndASoundFinishMakesTheSite)
{
    std::wstring sDbName, sKey;
    VW aShown;
    bool bOpenAfter = false, bEnded = false;
    VW aItems;
    std::wstring sDescription;
    OnNewProject(FolderPath(), L"shop", aItems, sDescription);
    OnWizard(
        [&](CHtmlWizard& wizard)
        {
            sKey = Value(L"secret");
            Next();
            sDbName = Value(L"dbname");
            Type(L"dbname", L"");
            Press(L"ButtonFinish");
            aShown.push_back(LastMessage());
            ClickInput(L"usedb");
            Press(L"ButtonFinish");
            aShown.push_back(LastMessage());
            bOpenAfter = !wizard.IsEnded();
            // The framework arrives: the configuration step writes the key into it.
            m_pType->GetCreator().SetFrameworkStep(
                [this](const std::wstring& sFolder, const Win::CStopFlag&, const QM::PluginKit::SWorkReports&)
                {
                    std::filesystem::copy(std::filesystem::path(QM_BRISK_TEMPLATES) / "basic", Win::ToUtf8(sFolder),
                                          std::filesystem::copy_options::recursive |
                                              std::filesystem::copy_options::overwrite_existing);
                });
            Press(L"ButtonFinish");
            bEnded = wizard.IsEnded();
            return Win::IDOK;
        },
        {Win::IDOK});
    // Each creation's progress window shows for real and ends with the creation: the one that
    // finds nothing to download, whose failure the message then shows, and the sound one.
    const auto shown = [](const Win::SDialogRequest&) -> std::optional<Win::SDialogAnswer> { return std::nullopt; };
    m_responder.PushHandler(shown);
    m_responder.Push(Win::IDOK);
    m_responder.PushHandler(shown);
    CreateProjectCommand();
    EXPECT_EQ(sDbName, L"shop");
    ASSERT_EQ(aShown.size(), 2u);
    EXPECT_EQ(aShown[0], L"You must define database name\nYou must define user name\n");
    // Nothing to download from (the placeholder hosts, no index): the creator's own step says so
    // with each source's reason.
    EXPECT_EQ(aShown[1].rfind(L"Cannot create Brisk project because error:\nCritical error: Cannot download Brisk\n", 0),
              0u)
        << Win::ToUtf8(aShown[1]);
    EXPECT_NE(aShown[1].find(L"No verified download index to take brisk2b from"), std::wstring::npos)
        << Win::ToUtf8(aShown[1]);
    EXPECT_TRUE(bOpenAfter);
    EXPECT_TRUE(bEnded) << "the wizard closes once the site is made: " << Win::ToUtf8(LastMessage());
    EXPECT_TRUE(Project().IsOpened()) << "the project manager writes and opens the project";
    EXPECT_NE(Win::ReadWholeFile(FolderPath() + L"/shop/config/web.php").find("\t\t\t'cookieValidationKey' => '" +
                                                                             Win::ToUtf8(sKey) + "',"),
              std::string::npos);
    EXPECT_EQ(m_pType->GetWizard().GetSecretKey(), L"") << "nothing typed is kept after the run";
}

} // namespace
