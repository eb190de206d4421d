// The Blogstead project type and its site wizard in the running program: Blogstead.so loaded from
// Plugins/ beside the program, "Create Project" opening the real New Project dialog of the project
// manager, and the three-page wizard in the real HTML wizard in the web engine offscreen, played
// as a user plays it (inputs typed, the check box clicked, Next, Finish and Cancel pressed). The
// site creator is a recorder: the wizard hands it the values it would make the site from.

#include "Interface/Projectory/IPMComponent.h"
#include "Interface/Projectory/IProjectType.h"
#include "Interface/Projectory/IProjectory.h"
#include "Interface/SDK/IMainFrame.h"
#include "Lib/testing/PumpUntil.h"
#include "Lib/testing/TempFolder.h"
#include "Plugins/Blogstead/Components/BlogsteadComponent.h"
#include "Plugins/Blogstead/Components/Project/BXProjectWizard.h"
#include "Quillmere/Components/HtmlWizard/HtmlWizard.h"
#include "Quillmere/Components/HtmlWizard/tests/WizardPlayer.h"
#include "Quillmere/tests/RunningHost.h"
#include "tests/integration/projectory/NewProjectAnswer.h"
#include "Win/CodePage.h"
#include "Win/File.h"
#include "Win/Gui/Responder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

using VW = std::vector<std::wstring>;

QM_RUNNING_HOST("qm_blogstead_wizard");

QM::Projectory::IProjectory& Project()
{
    return *QM::Projectory::FindProjectory(&Host().Get());
}

Blogstead::CBlogsteadComponent* Plugin()
{
    return dynamic_cast<Blogstead::CBlogsteadComponent*>(Host().Get().GetPlugin(L"Blogstead Plugin"));
}

class CRecordingCreator : public Blogstead::IBXSiteCreator
{
public:
    void Run(const std::wstring& sFolder, const Blogstead::SBXSiteValues& values) override
    {
        aFolders.push_back(sFolder);
        aValues.push_back(values);
        if (nFailures > 0)
        {
            --nFailures;
            throw Blogstead::CBXProjectExeption(L"Cannot execute installation script\nCheck you project url",
                                                __LINE__, __FILE__);
        }
    }
    VW aFolders;
    std::vector<Blogstead::SBXSiteValues> aValues;
    int nFailures = 0;
};

class BlogsteadWizard : public ::testing::Test, protected WizardTest::CWizardSession
{
protected:
    void SetUp() override
    {
        ASSERT_NE(Plugin(), nullptr);
        m_pType = std::dynamic_pointer_cast<Blogstead::CBXProjectType>(Plugin()->GetProjectType());
        ASSERT_NE(m_pType, nullptr) << "the program's Blogstead type";
        m_pType->SetCreator(m_pCreator);
    }
    void TearDown() override
    {
        if (m_pType)
            m_pType->SetCreator(nullptr);
        EXPECT_EQ(m_responder.GetUnexpectedCount(), 0) << "a message box nobody expected";
        EXPECT_EQ(m_responder.GetPendingCount(), 0u) << "an expected message box did not come";
        if (Project().IsOpened())
            Project().CloseProject(false);
        QM::Testing::Pump();
    }

    std::wstring FolderPath() const { return Win::FromUtf8(m_folder.Path()); }

    std::shared_ptr<Blogstead::CBXProjectType> m_pType;
    std::shared_ptr<CRecordingCreator> m_pCreator = std::make_shared<CRecordingCreator>();
    QM::Testing::CTempFolder m_folder{"qm_blogstead_wizard"};
};

using BlogsteadWizardHost = BlogsteadWizard;

// "Create Project" offers the one type; every page typed into and the box unticked: the creator
// gets exactly what was typed, markup and quotes included, and the project manager opens the
// project.
TEST_F(BlogsteadWizardHost, CreateProjectOffersTheSiteAndAFinishedWizardHandsTheTypedValuesOver)
{
    EXPECT_NE(m_pType->GetIcon(), nullptr);
    ASSERT_NE(m_pType->GetBitmap(), nullptr);
    EXPECT_EQ(m_pType->GetBitmap()->GetSize().cx, 225);
    EXPECT_EQ(m_pType->GetBitmap()->GetSize().cy, 89);
    const std::wstring sOdd = L"&\"<b>]]>'\\;$?>";
    VW aItems, aHeaders;
    std::wstring sDescription, sCaption, sUrl;
    bool bEnded = false, bPublicAtFirst = false;
    HostTest::AnswerNewProject(Host().Get(), m_responder, FolderPath(), L"blog", aItems, sDescription);
    OnWizard(
        [&](CHtmlWizard& wizard)
        {
            sCaption = wizard.GetWindowText();
            aHeaders.push_back(Header());
            EXPECT_EQ(Value(L"dbname"), L"blog") << "the project's name";
            Type(L"dbname", L"db" + sOdd);
            Type(L"dbusname", L"user" + sOdd);
            Type(L"dbpass", L"pass" + sOdd);
            Type(L"rootname", L"root");
            Type(L"rootpass", L"rootpw" + sOdd);
            Next();
            aHeaders.push_back(Header());
            EXPECT_EQ(Value(L"dbhost"), L"localhost");
            EXPECT_EQ(Value(L"tabprefix"), L"wp_");
            sUrl = Value(L"projecturl");
            Type(L"dbport", L"3307");
            Type(L"tabprefix", L"b" + sOdd);
            Next();
            aHeaders.push_back(Header());
            bPublicAtFirst = Body(L"f('bodyframe').getElementsByName('public')[0].checked") == L"true";
            Type(L"blogtitle", L"My " + sOdd);
            Type(L"adminlogin", L"boss");
            Type(L"adminpass", L"admin" + sOdd);
            Type(L"confirmpass", L"admin" + sOdd);
            Type(L"adminmail", L"boss@example.org");
            ClickInput(L"public");
            Press(L"ButtonFinish");
            bEnded = wizard.IsEnded();
            return Win::IDOK;
        });
    QM::SDK::ICommand* pCmd = HostTest::CommandByName(Host(), L"CCreateBXProjectCmd");
    ASSERT_NE(pCmd, nullptr);
    pCmd->Execute(0);
    EXPECT_EQ(aItems, VW{L"Create Empty Blogstead Site"});
    EXPECT_EQ(sDescription, L"Empty project based on Blogstead CMS");
    EXPECT_EQ(sCaption, L"Blogstead project");
    EXPECT_TRUE(bEnded) << "the wizard closes once the site is made: " << Win::ToUtf8(LastMessage());
    ASSERT_EQ(aHeaders.size(), 3u);
    const char* const kHeaders[] = {"Basic options", "Advanced options", "Admin options"};
    for (std::size_t n = 0; n < 3; ++n)
        EXPECT_NE(Win::ToUtf8(aHeaders[n]).find(kHeaders[n]), std::string::npos) << Win::ToUtf8(aHeaders[n]);
    EXPECT_TRUE(bPublicAtFirst) << "the box starts ticked";
    ASSERT_EQ(m_pCreator->aValues.size(), 1u) << "one run of the creator";
    const Blogstead::SBXSiteValues& v = m_pCreator->aValues[0];
    EXPECT_EQ(v.sDbName, L"db" + sOdd);
    EXPECT_EQ(v.sDbUser, L"user" + sOdd);
    EXPECT_EQ(v.sDbPassword, L"pass" + sOdd);
    EXPECT_EQ(v.sRootName, L"root");
    EXPECT_EQ(v.sRootPassword, L"rootpw" + sOdd);
    EXPECT_EQ(v.sDbHost, L"localhost");
    EXPECT_EQ(v.sDbPort, L"3307");
    EXPECT_EQ(v.nDbPort, 3307);
    EXPECT_EQ(v.sTablePrefix, L"b" + sOdd);
    EXPECT_EQ(v.sProjectUrl, sUrl);
    EXPECT_FALSE(sUrl.empty()) << "the dialog's address is proposed";
    EXPECT_EQ(v.sBlogTitle, L"My " + sOdd);
    EXPECT_EQ(v.sAdminLogin, L"boss");
    EXPECT_EQ(v.sAdminPassword, L"admin" + sOdd);
    EXPECT_EQ(v.sConfirmPassword, L"admin" + sOdd);
    EXPECT_EQ(v.sAdminMail, L"boss@example.org");
    EXPECT_FALSE(v.bPublic) << "unticked";
    ASSERT_EQ(m_pCreator->aFolders.size(), 1u);
    EXPECT_NE(m_pCreator->aFolders[0].find(FolderPath() + L"/blog"), std::wstring::npos)
        << Win::ToUtf8(m_pCreator->aFolders[0]);
    EXPECT_TRUE(Project().IsOpened()) << "the project manager writes and opens the project";
    EXPECT_TRUE(m_pType->GetWizard().GetValues() == Blogstead::SBXSiteValues()) << "nothing typed kept";
    EXPECT_EQ(m_pType->GetResultPath(), L"");
}

// Untouched, Finish lists the three missing values; a failed creation is shown and keeps the
// wizard open, Finish again runs it again, and a cancel then creates no project.
TEST_F(BlogsteadWizardHost, MissingValuesAndACreatorsErrorKeepTheWizardOpenAndACancelCreatesNoProject)
{
    m_pCreator->nFailures = 2;
    VW aShown;
    bool bOpenAfter = false;
    std::wstring sNotEqual, sEqual;
    OnWizard(
        [&](CHtmlWizard& wizard)
        {
            Press(L"ButtonFinish");
            aShown.push_back(LastMessage());
            Type(L"dbusname", L"bloguser");
            Next(2);
            Type(L"adminlogin", L"boss");
            Type(L"adminpass", L"pw1");
            Type(L"confirmpass", L"pw2");
            sNotEqual = Body(L"f('bodyframe').getElementById('confirmtext').textContent");
            Type(L"confirmpass", L"pw1");
            sEqual = Body(L"f('bodyframe').getElementById('confirmtext').textContent");
            for (int i = 0; i < 2; ++i)
            {
                Press(L"ButtonFinish");
                aShown.push_back(LastMessage());
            }
            bOpenAfter = !wizard.IsEnded();
            Press(L"ButtonCancel");
            return Win::IDCANCEL;
        },
        {Win::IDOK, Win::IDOK, Win::IDOK});
    EXPECT_EQ(m_pType->CreateProject(L"blog", FolderPath() + L"/blog/", L"http://localhost/blog/"), 0);
    const std::wstring sError = L"Cannot create Blogstead project because error:\nCritical error: Cannot execute "
                                L"installation script\nCheck you project url\n";
    EXPECT_EQ(aShown, (VW{L"You must define user name\nYou must define Admin Login\nYou must define Admin password\n",
                          sError, sError}));
    EXPECT_TRUE(bOpenAfter);
    EXPECT_EQ(m_pCreator->aValues.size(), 2u) << "each Finish ran the creation";
    EXPECT_EQ(sNotEqual, L"Not equal");
    EXPECT_EQ(sEqual, L"Equal");
    EXPECT_FALSE(Project().IsOpened());
    EXPECT_TRUE(m_pType->GetWizard().GetValues() == Blogstead::SBXSiteValues()) << "nothing typed kept";
}

} // namespace
