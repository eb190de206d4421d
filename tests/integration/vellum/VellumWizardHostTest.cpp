// The Vellum project type and its site wizard in the running program: Vellum.so loaded from
// Plugins/ beside the program, "Create Project" opening the real New Project dialog of the project
// manager, and the six-page wizard in the real HTML wizard in the web engine offscreen, played as
// a user plays it (inputs typed, a radio button and a check box clicked, Next, Finish and Cancel
// pressed). The site creator is a recorder: the wizard hands it the values it would make the
// site from.

#include "Interface/Projectory/IPMComponent.h"
#include "Interface/Projectory/IProjectType.h"
#include "Interface/Projectory/IProjectory.h"
#include "Interface/SDK/IMainFrame.h"
#include "Lib/testing/PumpUntil.h"
#include "Lib/testing/TempFolder.h"
#include "Plugins/Vellum/Components/Project/VellumProjectWizard.h"
#include "Plugins/Vellum/Components/VellumComponent.h"
#include "Quillmere/Components/HtmlWizard/HtmlWizard.h"
#include "Quillmere/Components/HtmlWizard/tests/WizardPlayer.h"
#include "Quillmere/tests/RunningHost.h"
#include "tests/integration/projectory/NewProjectAnswer.h"
#include "Win/CodePage.h"
#include "Win/File.h"
#include "Win/Gui/Responder.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace
{

using QM::Testing::PumpUntil;
using VW = std::vector<std::wstring>;

QM_RUNNING_HOST("qm_vellum_wizard");

QM::Projectory::IProjectory& Project()
{
    return *QM::Projectory::FindProjectory(&Host().Get());
}

Vellum::CVellumComponent* Plugin()
{
    return dynamic_cast<Vellum::CVellumComponent*>(Host().Get().GetPlugin(L"Vellum Plugin"));
}

class CRecordingCreator : public Vellum::IVellumSiteCreator
{
public:
    void Run(const std::wstring& sFolder, const Vellum::SVellumSiteValues& values) override
    {
        aFolders.push_back(sFolder);
        aValues.push_back(values);
        if (nFailures > 0)
        {
            --nFailures;
            throw Vellum::CVellumProjectExeption(L"Grant error:: access denied for 'root'@'localhost'", __LINE__,
                                                 __FILE__);
        }
    }
    VW aFolders;
    std::vector<Vellum::SVellumSiteValues> aValues;
    int nFailures = 0;
};

class VellumWizard : public ::testing::Test, protected WizardTest::CWizardSession
{
protected:
    void SetUp() override
    {
        ASSERT_NE(Plugin(), nullptr);
        m_pType = std::dynamic_pointer_cast<Vellum::CVellumProjectType>(Plugin()->GetProjectType());
        ASSERT_NE(m_pType, nullptr) << "the program's Vellum type";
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

    // The New Project dialog answered: the types it lists, the project "sName" in sLocation.
    void OnNewProject(const std::wstring& sLocation, const std::wstring& sName, VW& aItems, std::wstring& sDescription)
    {
        HostTest::AnswerNewProject(Host().Get(), m_responder, sLocation, sName, aItems, sDescription);
    }
    void CreateProjectCommand()
    {
        QM::SDK::ICommand* pCmd = HostTest::CommandByName(Host(), L"CCreateVellumProjectCmd");
        ASSERT_NE(pCmd, nullptr);
        pCmd->Execute(0);
    }
    std::wstring FolderPath() const { return Win::FromUtf8(m_folder.Path()); }

    std::shared_ptr<Vellum::CVellumProjectType> m_pType;
    std::shared_ptr<CRecordingCreator> m_pCreator = std::make_shared<CRecordingCreator>();
    QM::Testing::CTempFolder m_folder{"qm_vellum_wizard"};
};

using VellumProjType = VellumWizard;
using VellumWizardHost = VellumWizard;

TEST_F(VellumProjType, CreateProjectOffersOnlyTheVellumSiteWithItsPictureAndRunsItsWizard)
{
    EXPECT_NE(m_pType->GetIcon(), nullptr);
    ASSERT_NE(m_pType->GetBitmap(), nullptr);
    EXPECT_EQ(m_pType->GetBitmap()->GetSize().cx, 225);
    EXPECT_EQ(m_pType->GetBitmap()->GetSize().cy, 89);
    EXPECT_EQ(m_pType->GetResultPath(), L"");
    VW aItems;
    std::wstring sDescription, sCaption, sHeader;
    OnNewProject(FolderPath(), L"shop", aItems, sDescription);
    OnWizard(
        [&](CHtmlWizard& wizard)
        {
            sCaption = wizard.GetWindowText();
            sHeader = Header();
            Press(L"ButtonCancel");
            return Win::IDCANCEL;
        });
    CreateProjectCommand();
    EXPECT_EQ(aItems, VW{L"Create Empty Vellum Site"});
    EXPECT_EQ(sDescription, L"Empty project based on Vellum CMS");
    EXPECT_EQ(sCaption, L"Vellum project");
    EXPECT_NE(sHeader.find(L"Vellum! version"), std::wstring::npos) << Win::ToUtf8(sHeader);
    EXPECT_FALSE(Project().IsOpened());
    EXPECT_FALSE(Win::EntryExists(FolderPath() + L"/shop")) << "the folder the dialog made goes with the cancel";
    EXPECT_TRUE(m_pCreator->aValues.empty());
}

// Every page typed into, the release and the FTP box switched: the creator gets exactly what was
// typed, markup and quotes included, the wizard closes and the project manager opens the project.
TEST_F(VellumProjType, AFinishedWizardHandsTheTypedValuesToTheCreatorAndTheProjectOpens)
{
    const std::wstring sOdd = L"&\"<b>]]>'\\;";
    VW aItems;
    std::wstring sDescription, sSecret;
    std::vector<std::wstring> aHeaders;
    bool bEnded = false;
    OnNewProject(FolderPath(), L"shop", aItems, sDescription);
    OnWizard(
        [&](CHtmlWizard& wizard)
        {
            aHeaders.push_back(Header());
            ClickInput(L"vellumver", 1);
            Next();
            aHeaders.push_back(Header());
            EXPECT_EQ(Value(L"dbname"), L"shop") << "the project's name";
            Type(L"dbname", L"db" + sOdd);
            Type(L"dbusname", L"user" + sOdd);
            Type(L"dbpass", L"pass" + sOdd);
            Type(L"rootname", L"root");
            Type(L"rootpass", L"rootpw" + sOdd);
            Next();
            aHeaders.push_back(Header());
            EXPECT_EQ(Value(L"dbhost"), L"localhost");
            EXPECT_EQ(Value(L"tabprefix"), L"jos_");
            Type(L"dbport", L"3307");
            Type(L"tabprefix", L"v" + sOdd);
            Next();
            aHeaders.push_back(Header());
            EXPECT_EQ(Value(L"adminlogin"), L"Admin");
            Type(L"adminpass", L"admin" + sOdd);
            Type(L"confirmpass", L"admin" + sOdd);
            Type(L"adminmail", L"boss@example.org");
            Next();
            aHeaders.push_back(Header());
            ClickInput(L"ftenable");
            EXPECT_EQ(Value(L"ftpport"), L"21");
            Type(L"ftphost", L"ftp.example.org");
            Type(L"ftpuser", L"ftp" + sOdd);
            Type(L"ftppass", L"ftppw" + sOdd);
            Type(L"ftproot", L"/public_html");
            Next();
            aHeaders.push_back(Header());
            sSecret = Value(L"secret");
            Type(L"sitename", L"My " + sOdd);
            Type(L"mailfrom", L"site@example.org");
            Type(L"fromname", L"Shop");
            Press(L"ButtonFinish");
            bEnded = wizard.IsEnded();
            return Win::IDOK;
        });
    CreateProjectCommand();
    EXPECT_TRUE(bEnded) << "the wizard closes once the site is made: " << Win::ToUtf8(LastMessage());
    ASSERT_EQ(aHeaders.size(), 6u);
    const char* const kHeaders[] = {"Vellum! version", "Basic options", "Advanced options",
                                    "Admin options",   "FTP settings",  "Site settings"};
    for (std::size_t n = 0; n < 6; ++n)
        EXPECT_NE(Win::ToUtf8(aHeaders[n]).find(kHeaders[n]), std::string::npos) << Win::ToUtf8(aHeaders[n]);
    ASSERT_EQ(m_pCreator->aValues.size(), 1u) << "one run of the creator";
    const Vellum::SVellumSiteValues& v = m_pCreator->aValues[0];
    EXPECT_EQ(v.sVellumVersion, L"2.5");
    EXPECT_EQ(v.sDbName, L"db" + sOdd);
    EXPECT_EQ(v.sDbUser, L"user" + sOdd);
    EXPECT_EQ(v.sDbPassword, L"pass" + sOdd);
    EXPECT_EQ(v.sRootName, L"root");
    EXPECT_EQ(v.sRootPassword, L"rootpw" + sOdd);
    EXPECT_EQ(v.sDbHost, L"localhost");
    EXPECT_EQ(v.sDbPort, L"3307");
    EXPECT_EQ(v.nDbPort, 3307);
    EXPECT_EQ(v.sTablePrefix, L"v" + sOdd);
    EXPECT_EQ(v.sAdminLogin, L"Admin");
    EXPECT_EQ(v.sAdminPassword, L"admin" + sOdd);
    EXPECT_EQ(v.sConfirmPassword, L"admin" + sOdd);
    EXPECT_EQ(v.sAdminMail, L"boss@example.org");
    EXPECT_TRUE(v.bFtpEnable);
    EXPECT_EQ(v.sFtpHost, L"ftp.example.org");
    EXPECT_EQ(v.sFtpPort, L"21");
    EXPECT_EQ(v.sFtpUser, L"ftp" + sOdd);
    EXPECT_EQ(v.sFtpPassword, L"ftppw" + sOdd);
    EXPECT_EQ(v.sFtpRoot, L"/public_html");
    EXPECT_EQ(v.sSiteName, L"My " + sOdd);
    EXPECT_EQ(v.sSecret, sSecret);
    EXPECT_EQ(sSecret.size(), 16u);
    EXPECT_EQ(v.sTmpPath, L"/tmp");
    EXPECT_EQ(v.sLogPath, L"/var/logs");
    EXPECT_EQ(v.sMailFrom, L"site@example.org");
    EXPECT_EQ(v.sFromName, L"Shop");
    ASSERT_EQ(m_pCreator->aFolders.size(), 1u);
    EXPECT_NE(m_pCreator->aFolders[0].find(FolderPath() + L"/shop"), std::wstring::npos)
        << Win::ToUtf8(m_pCreator->aFolders[0]);
    EXPECT_TRUE(Project().IsOpened()) << "the project manager writes and opens the project";
    EXPECT_TRUE(m_pType->GetWizard().GetValues() == Vellum::SVellumSiteValues()) << "nothing typed kept";
    EXPECT_EQ(m_pType->GetResultPath(), L"");
}

TEST_F(VellumWizardHost, FinishWithThePagesUntouchedAsksForTheUserAndTheAdminPassword)
{
    // A project name with markup is the database name the page shows, as typed.
    const std::wstring sName = L"a&b\"<c>]]>d'e";
    std::wstring sShown, sDbName;
    bool bOpenAfter = false;
    OnWizard(
        [&](CHtmlWizard& wizard)
        {
            Next();
            sDbName = Value(L"dbname");
            Press(L"ButtonFinish");
            sShown = LastMessage();
            bOpenAfter = !wizard.IsEnded();
            Press(L"ButtonCancel");
            return Win::IDCANCEL;
        },
        {Win::IDOK});
    EXPECT_EQ(m_pType->CreateProject(sName, FolderPath() + L"/shop/", L"http://localhost/shop/"), 0);
    EXPECT_EQ(sDbName, sName);
    EXPECT_EQ(sShown, L"You must define user name\nYou must define Admin password\n");
    EXPECT_TRUE(bOpenAfter);
    EXPECT_TRUE(m_pCreator->aValues.empty());
}

// A failed creation is shown and keeps the wizard open; Finish again runs it again; a cancel
// then ends the run unfinished.
TEST_F(VellumWizardHost, ACreatorsErrorKeepsTheWizardOpenAndACancelAfterItCreatesNoProject)
{
    m_pCreator->nFailures = 2;
    VW aShown;
    bool bOpenAfter = false;
    std::wstring sNotEqual, sNotEqualColour, sEqual, sEqualColour;
    OnWizard(
        [&](CHtmlWizard& wizard)
        {
            Next();
            Type(L"dbusname", L"shopuser");
            Next(2);
            Type(L"adminpass", L"pw1");
            Type(L"confirmpass", L"pw2");
            sNotEqual = Body(L"f('bodyframe').getElementById('confirmtext').textContent");
            sNotEqualColour = Body(L"f('bodyframe').getElementById('confirmtext').getElementsByTagName('font')[0]"
                                   L".getAttribute('color')");
            Type(L"confirmpass", L"pw1");
            sEqual = Body(L"f('bodyframe').getElementById('confirmtext').textContent");
            sEqualColour = Body(L"f('bodyframe').getElementById('confirmtext').getElementsByTagName('font')[0]"
                                L".getAttribute('color')");
            for (int i = 0; i < 2; ++i)
            {
                Press(L"ButtonFinish");
                aShown.push_back(LastMessage());
            }
            bOpenAfter = !wizard.IsEnded();
            Press(L"ButtonCancel");
            return Win::IDCANCEL;
        },
        {Win::IDOK, Win::IDOK});
    EXPECT_EQ(m_pType->CreateProject(L"shop", FolderPath() + L"/shop/", L"http://localhost/shop/"), 0);
    const std::wstring sError =
        L"Cannot create Vellum project because error:\nCritical error: Grant error:: access denied for "
        L"'root'@'localhost'\n";
    EXPECT_EQ(aShown, (VW{sError, sError}));
    EXPECT_TRUE(bOpenAfter);
    EXPECT_EQ(m_pCreator->aValues.size(), 2u) << "each Finish ran the creation";
    EXPECT_EQ(sNotEqual, L"Not equal");
    EXPECT_EQ(sNotEqualColour, L"red");
    EXPECT_EQ(sEqual, L"Equal");
    EXPECT_EQ(sEqualColour, L"green");
    EXPECT_TRUE(m_pType->GetWizard().GetValues() == Vellum::SVellumSiteValues()) << "nothing typed kept";
}

} // namespace
