// The Drupal site project types and their wizard in the running program: Drupal.so loaded from
// Plugins/ beside the program, the real New Project dialog of the project manager, and the site
// wizard in the real HTML wizard in the web engine offscreen, played as a user plays it (inputs
// typed, radios and checkboxes clicked, Next, Prev, Finish and Cancel pressed).

#include "Interface/Projectory/IPMComponent.h"
#include "Interface/Projectory/IProjectType.h"
#include "Interface/Projectory/IProjectory.h"
#include "Interface/SDK/IASManager.h"
#include "Interface/SDK/IMainFrame.h"
#include "Lib/testing/PumpUntil.h"
#include "Lib/testing/TempFolder.h"
#include "Plugins/Drupal/Components/DrupalComponent.h"
#include "Plugins/Drupal/Components/DrupalProjectTypes.h"
#include "Plugins/Drupal/Components/DrupalSiteWizard.h"
#include "Projectory/Components/NewProjectDlg.h"
#include "Quillmere/Components/HtmlWizard/HtmlWizard.h"
#include "Quillmere/Components/HtmlWizard/tests/WizardPlayer.h"
#include "Quillmere/tests/RunningHost.h"
#include "Win/CodePage.h"
#include "Win/File.h"
#include "Win/Gui/Image.h"
#include "Kit/ListCtrl.h"
#include "Win/Gui/Responder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace
{

using QM::Projectory::CNewProjectDlg;
using QM::Testing::PumpUntil;
using VW = std::vector<std::wstring>;

QM_RUNNING_HOST("qm_drupal_sitewizard");

QM::Projectory::IProjectory& Project()
{
    return *QM::Projectory::FindProjectory(&Host().Get());
}

Drupal::CDrupalComponent* Plugin()
{
    return dynamic_cast<Drupal::CDrupalComponent*>(Host().Get().GetPlugin(L"Drupal Plugin"));
}

// Every file below the folder that holds the text (UTF-8 or UTF-16), by path.
VW FilesHolding(const std::wstring& sFolder, const std::wstring& sText)
{
    VW aFound;
    std::error_code error;
    const std::string s8 = Win::ToUtf8(sText);
    std::string s16;
    for (const wchar_t c : sText)
        s16 += std::string{char(c & 0xFF), char((c >> 8) & 0xFF)};
    for (std::filesystem::recursive_directory_iterator it(Win::ToUtf8(sFolder), error), end; !error && it != end;
         it.increment(error))
        if (it->is_regular_file(error))
        {
            const std::string sBytes = Win::ReadWholeFile(Win::FromUtf8(it->path().string()));
            if (sBytes.find(s8) != std::string::npos || sBytes.find(s16) != std::string::npos)
                aFound.push_back(Win::FromUtf8(it->path().string()));
        }
    return aFound;
}

class SiteWizard : public ::testing::Test, protected WizardTest::CWizardSession
{
protected:
    void SetUp() override
    {
        ASSERT_NE(Plugin(), nullptr);
        ASSERT_EQ(Plugin()->GetProjectTypes().size(), 2u);
        m_pEmpty = std::dynamic_pointer_cast<Drupal::CDrupalEmptySiteProjectType>(Plugin()->GetProjectTypes()[0]);
        ASSERT_NE(m_pEmpty, nullptr);
    }
    void TearDown() override
    {
        EXPECT_EQ(m_responder.GetUnexpectedCount(), 0) << "a message box nobody expected";
        EXPECT_EQ(m_responder.GetPendingCount(), 0u) << "an expected message box did not come";
        if (Project().IsOpened())
            Project().CloseProject(false);
        QM::Testing::Pump();
    }

    // The body's text of the Modules page: the labels, trimmed, joined by "|".
    std::wstring ModuleLabels()
    {
        return Script(L"var a = []; var c = f('bodyframe').querySelectorAll('input[type=checkbox]');"
                      L"for (var k = 0; k < c.length; ++k) a.push(c[k].parentNode.previousSibling.textContent"
                      L".replace(/\\u00a0/g, '')); return a.join('|');");
    }
    std::wstring Checked(const std::wstring& sName)
    {
        return Body(L"f('bodyframe').getElementsByName('" + sName + L"')[0].checked");
    }

    std::shared_ptr<Drupal::CDrupalEmptySiteProjectType> m_pEmpty;
    QM::Testing::CTempFolder m_folder{"qm_drupal_sitewizard"};
};

using DrupalProjTypes = SiteWizard;
using DrupalWizardHost = SiteWizard;

TEST_F(DrupalProjTypes, OnlyTheEmptySiteIsOfferedAndBothShowTheirPictures)
{
    VW aNames;
    for (const auto& pType : Project().GetProjectTypes())
        aNames.push_back(pType->GetName());
    EXPECT_EQ(std::count(aNames.begin(), aNames.end(), L"Empty Drupal Site"), 1);
    EXPECT_EQ(std::count(aNames.begin(), aNames.end(), L"Typical Drupal Site"), 0);
    for (const auto& pType : Plugin()->GetProjectTypes())
    {
        SCOPED_TRACE(Win::ToUtf8(pType->GetName()));
        EXPECT_NE(pType->GetIcon(), nullptr);
        Win::CBitmap* pFirst = pType->GetBitmap();
        ASSERT_NE(pFirst, nullptr);
        EXPECT_EQ(pFirst->GetSize().cx, 225);
        EXPECT_EQ(pFirst->GetSize().cy, 89);
        Win::CBitmap* pSecond = pType->GetBitmap();
        ASSERT_NE(pSecond, nullptr);
        EXPECT_EQ(pSecond->GetSize().cx, 225);
        EXPECT_EQ(pSecond->GetSize().cy, 89);
    }
    EXPECT_NE(Plugin()->GetProjectTypes()[1]->GetDescription().find(L"on\u00A0latest"), std::wstring::npos);
}

TEST_F(DrupalProjTypes, ACancelledWizardCreatesNothingAndTheFolderMadeForItGoes)
{
    const std::wstring sLocation = Win::FromUtf8(m_folder.Path());
    // The folder below the debugger's web root, as the dialog wants a project's folder.
    QM::SDK::IASManager* pPrefs = Host().Get().GetASManager();
    pPrefs->RegisterVariable(L"stepper_url")->SetString(L"http://localhost/");
    pPrefs->RegisterVariable(L"stepper_www")->SetString(sLocation + L"/");
    std::wstring sCaption;
    VW aItems;
    m_responder.PushHandler(
        [&](const Win::SDialogRequest& request) -> std::optional<Win::SDialogAnswer>
        {
            auto* pDialog = dynamic_cast<CNewProjectDlg*>(request.pDialog);
            EXPECT_NE(pDialog, nullptr) << Win::ToUtf8(request.sCaption);
            if (!pDialog)
                return Win::SDialogAnswer{Win::IDCANCEL, {}};
            auto* pList = pDialog->GetControl<Kit::CListCtrl>(CNewProjectDlg::kTypeList);
            for (int i = 0; i < pList->GetItemCount(); ++i)
                aItems.push_back(pList->GetItemText(i, 0));
            pDialog->SetDlgItemText(CNewProjectDlg::kLocation, sLocation);
            pDialog->SetDlgItemText(CNewProjectDlg::kName, L"shop");
            pList->SelectItem(0);
            EXPECT_EQ(pDialog->GetDlgItemText(CNewProjectDlg::kUrl), L"http://localhost/shop/");
            EXPECT_EQ(pDialog->GetDlgItemText(CNewProjectDlg::kDescription),
                      L"Empty project based on original latest Drupal 6.x/7.x/8.x installation");
            pDialog->ClickButton(Win::IDOK);
            return Win::SDialogAnswer{Win::IDOK, {}};
        });
    OnWizard(
        [&](CHtmlWizard& wizard)
        {
            sCaption = wizard.GetWindowText();
            EXPECT_NE(Header().find(L"Drupal vesrion"), std::wstring::npos);
            Press(L"ButtonCancel");
            return Win::IDCANCEL;
        });
    QM::SDK::ICommand* pCmd = HostTest::CommandByName(Host(), L"CCreateDrupalProjectCmd");
    ASSERT_NE(pCmd, nullptr);
    pCmd->Execute(0);
    EXPECT_EQ(aItems, VW{L"Create Empty Drupal Site"});
    EXPECT_EQ(sCaption, L"Drupal project");
    EXPECT_FALSE(Project().IsOpened());
    EXPECT_FALSE(Win::EntryExists(sLocation + L"/shop")) << "the folder the dialog made";
}

TEST_F(DrupalWizardHost, FinishWithEveryFieldEmptyShowsSixLinesAndTheWizardStaysOpen)
{
    std::wstring sShown;
    bool bOpenAfter = false;
    OnWizard(
        [&](CHtmlWizard& wizard)
        {
            Next();
            EXPECT_NE(Header().find(L"Basic options"), std::wstring::npos);
            EXPECT_EQ(Value(L"dbname"), L"shop") << "the project name";
            Type(L"dbname", L"");
            Next();
            EXPECT_EQ(Value(L"dbhost"), L"localhost");
            Type(L"dbhost", L"");
            Press(L"ButtonFinish");
            sShown = LastMessage();
            bOpenAfter = !wizard.IsEnded();
            Press(L"ButtonCancel");
            return Win::IDCANCEL;
        },
        {Win::IDOK});
    std::wstring sUrl = L"http://localhost/shop/";
    EXPECT_FALSE(m_pEmpty->GetWizard()->RunWizard(L"shop", Win::FromUtf8(m_folder.Path()) + L"/shop/", sUrl));
    EXPECT_EQ(sShown, L"You must define database name\nYou must define database host\nYou must define user name\n"
                      L"You must define administrator login\nYou must define administrator password\n"
                      L"Administrator e-mail is not valid\n");
    EXPECT_TRUE(bOpenAfter);
    EXPECT_EQ(sUrl, L"http://localhost/shop/") << "a cancelled run leaves the address";
}

TEST_F(DrupalWizardHost, SwitchingTheVersionReplacesTheModulesAndThemesPagesAndDropsTheTicks)
{
    OnWizard(
        [&](CHtmlWizard&)
        {
            EXPECT_EQ(Checked(L"drupalver"), L"true") << "Drupal 8.x starts chosen";
            Next(4);
            EXPECT_NE(Header().find(L"Drupal modules"), std::wstring::npos);
            const std::wstring s8 = ModuleLabels();
            EXPECT_EQ(std::count(s8.begin(), s8.end(), L'|'), 21) << Win::ToUtf8(s8);
            EXPECT_EQ(s8.substr(0, 30), L"AGGREGATOR|BAN|BLOCK|BOOK|BREA");
            ClickInput(L"module5");
            EXPECT_EQ(Checked(L"module5"), L"true");

            Prev(4);
            ClickInput(L"drupalver", 1);
            Next(4);
            const std::wstring s7 = ModuleLabels();
            EXPECT_EQ(std::count(s7.begin(), s7.end(), L'|'), 34) << Win::ToUtf8(s7);
            EXPECT_EQ(s7.substr(0, 17), L"AGGREGATOR|BLOCK|");
            EXPECT_EQ(Checked(L"module5"), L"false") << "a tick of the other list is not kept";
            Next();
            EXPECT_NE(Header().find(L"Default theme"), std::wstring::npos);
            EXPECT_EQ(Body(L"f('bodyframe').getElementsByName('theme').length"), L"0")
                << "no theme ships: the link row alone";

            Prev(5);
            ClickInput(L"drupalver", 0);
            Next(4);
            EXPECT_EQ(ModuleLabels(), s8) << "the same list and numbering as the first time";
            EXPECT_EQ(Checked(L"module5"), L"false");
            Press(L"ButtonCancel");
            return Win::IDCANCEL;
        });
    std::wstring sUrl;
    EXPECT_FALSE(m_pEmpty->GetWizard()->RunWizard(L"shop", Win::FromUtf8(m_folder.Path()) + L"/shop/", sUrl));
}

TEST_F(DrupalWizardHost, TypedPasswordsAreComparedInThePageAndNeverWrittenToItsFiles)
{
    const std::wstring sAdmin = L"Adm'in\\;@pw7";
    const std::wstring sDb = L"Db'pass\\;@q9";
    const std::wstring sData = Host().Get().GetDataFolder();
    VW aDuring;
    std::wstring sNotEqual, sNotEqualColour, sEqual, sShown;
    OnWizard(
        [&](CHtmlWizard&)
        {
            Next();
            Type(L"dbusname", L"shopuser");
            Type(L"dbpass", sDb);
            Type(L"rootpass", sDb + L"root");
            Next(2);
            EXPECT_NE(Header().find(L"Admin options"), std::wstring::npos);
            Type(L"adminlogin", L"boss");
            Type(L"adminpass", sAdmin);
            Type(L"confirmpass", sAdmin + L"x");
            sNotEqual = Body(L"f('bodyframe').getElementById('confirmtext').textContent");
            sNotEqualColour = Body(L"f('bodyframe').getElementById('confirmtext').getElementsByTagName('font')[0]"
                                   L".getAttribute('color')");
            Type(L"confirmpass", sAdmin);
            sEqual = Body(L"f('bodyframe').getElementById('confirmtext').textContent");
            Type(L"adminmail", L"boss@@example.org");
            // Away and back: the values come back through the bridge, not through a file.
            Next();
            Prev();
            EXPECT_EQ(Value(L"adminpass"), sAdmin);
            for (const std::wstring& s : {sAdmin, sDb})
                for (const std::wstring& sFile : FilesHolding(sData, s))
                    aDuring.push_back(sFile);
            Press(L"ButtonFinish");
            sShown = LastMessage();
            Press(L"ButtonCancel");
            return Win::IDCANCEL;
        },
        {Win::IDOK});
    std::wstring sUrl;
    EXPECT_FALSE(m_pEmpty->GetWizard()->RunWizard(L"shop", Win::FromUtf8(m_folder.Path()) + L"/shop/", sUrl));
    EXPECT_EQ(sNotEqual, L"Not equal");
    EXPECT_EQ(sNotEqualColour, L"red");
    EXPECT_EQ(sEqual, L"Equal");
    EXPECT_EQ(sShown, L"Administrator e-mail is not valid\n");
    EXPECT_TRUE(aDuring.empty()) << Win::ToUtf8(aDuring.front());
    for (const std::wstring& s : {sAdmin, sDb})
        EXPECT_TRUE(FilesHolding(sData, s).empty()) << "after the run";
    EXPECT_EQ(m_pEmpty->GetWizard()->GetAdminPassword(), L"") << "wiped after the run";
    EXPECT_EQ(m_pEmpty->GetWizard()->GetDbPassword(), L"");
    EXPECT_EQ(m_pEmpty->GetWizard()->GetRootPassword(), L"");
}

} // namespace

namespace
{

// A run whose Finish was taken reports it; the next run, cancelled, reports false again.
TEST_F(DrupalWizardHost, ARunAfterAFinishedOneThatIsCancelledReturnsFalse)
{
    Drupal::CDrupalEmptySiteWizard* pSite = m_pEmpty->GetWizard();
    OnWizard(
        [&](CHtmlWizard&)
        {
            Next(3);
            Type(L"projecturl", L"http://127.0.0.1:8183/shop/");
            // What the host does once Validate accepted: the site is there, the wizard closes.
            pSite->Finish(pWizard->GetResult());
            return Win::IDOK;
        });
    std::wstring sUrl = L"http://localhost/shop/";
    EXPECT_TRUE(pSite->RunWizard(L"shop", Win::FromUtf8(m_folder.Path()) + L"/shop/", sUrl));
    OnWizard(
        [&](CHtmlWizard&)
        {
            Press(L"ButtonCancel");
            return Win::IDCANCEL;
        });
    std::wstring sSecond = L"http://localhost/other/";
    EXPECT_FALSE(pSite->RunWizard(L"other", Win::FromUtf8(m_folder.Path()) + L"/other/", sSecond));
    EXPECT_EQ(sSecond, L"http://localhost/other/");
}

} // namespace
