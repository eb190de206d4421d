// The "Code format/Settings" page in the running program's preferences dialog, worked as a
// user works it: the standard named in the settings applied when the page opens, the language
// list and the grid, edits, Apply, Default, and the save dialog's checks.

#include "tests/integration/synx/cf/CfPageSupport.h"

#include "Interface/SDK/IASManager.h"
#include "Interface/SDK/IPreferenceVariable.h"
#include "Interface/SDK/IPropertyPage.h"
#include "Interface/SDK/IQMRegistryManager.h"
#include "Kit/PropertyGrid.h"
#include "Quillmere/Preferences/PreferencesDlg.h"
#include "Synx/Components/Cf/CFSettingsTab.h"
#include "Win/Gui/Image.h"
#include "Win/Gui/Responder.h"

#include <QComboBox>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

namespace
{

using QM::SyntaxParser::CCFSettingsTab;
using QM::SyntaxParser::CSaveCFStandardDlg;
using QM::SyntaxParser::CTypesCombo;
using VS = std::vector<std::wstring>;

class CfPage : public CfTest::CPageFixture
{
protected:
    std::wstring UserStandard(const std::wstring& sName) const
    {
        return m_host.DataFolder() + L"CFStandards/" + sName + L".cfs";
    }
};

} // namespace

TEST_F(CfPage, OpeningAppliesTheNamedStandardAndTheLanguageListRefillsTheGrid)
{
    App().GetRegistryManager()->WriteString(L"cfstandard", L"", L"psr-12");
    // Changed elsewhere since the standard was last applied.
    Variable(L"cf_space_after_kw")->SetInt(0);
    Variable(L"cf_tab_size")->SetInt(8);
    OnPage(
        [&](QM::SDK::CQMPreferencesDlg& dialog, CCFSettingsTab& page)
        {
            // The list's search ignores letter case.
            EXPECT_EQ(page.GetStandardList().GetSelectedText(), L"PSR-12");
            EXPECT_EQ(Variable(L"cf_space_after_kw")->GetInt(), 1);
            EXPECT_EQ(Variable(L"cf_tab_size")->GetInt(), 4);
            EXPECT_EQ(Entries(page.GetLanguageList()), (VS{L"Common", L"CSS", L"HTML", L"JavaScript", L"PHP"}));
            EXPECT_EQ(page.GetLanguageList().GetSelectedText(), L"Common");
            EXPECT_EQ(Rows(page), (std::vector<std::pair<std::wstring, VS>>{
                                      {L"General", {L"Spaces instead tab", L"Tab size", L"Trim trailing spaces"}}}));

            Choose(page.GetLanguageList(), L"PHP");
            const auto php = Rows(page);
            ASSERT_EQ(php.size(), 3u);
            EXPECT_EQ(php[0], (std::pair<std::wstring, VS>{L"Other", {L"Align array values", L"Align assignments"}}));
            EXPECT_EQ(php[1].first, L"Spaces");
            EXPECT_EQ(php[2].first, L"Wrapping and Bracers");
            EXPECT_EQ(php[2].second.size(), 8u);
            const std::wstring sPicture =
                Win::FromUtf8(std::filesystem::current_path().string()) + L"/cf_settings_page.png";
            EXPECT_TRUE(Win::SaveWindowPicture(&dialog, sPicture));

            // Choosing a standard applies it at once.
            Choose(page.GetStandardList(), L"Default");
            EXPECT_EQ(Variable(L"cf_space_after_kw")->GetInt(), 0);
            EXPECT_EQ(Rows(page).size(), 3u);
        });
    // Cancel does not bring the values from before the choice back.
    EXPECT_EQ(Variable(L"cf_space_after_kw")->GetInt(), 0);
    EXPECT_EQ(m_responder.GetUnexpectedCount(), 0);
}

TEST_F(CfPage, AGridEditGoesIntoTheEditedCopyAndApplySavesTheStandard)
{
    OnPage(
        [&](QM::SDK::CQMPreferencesDlg& dialog, CCFSettingsTab& page)
        {
            // Nothing recorded yet: the first standard of the list.
            EXPECT_EQ(page.GetStandardList().GetSelectedText(), L"Default");
            Kit::IPropertyRow* pTabSize = Row(page, L"Tab size");
            ASSERT_NE(pTabSize, nullptr);
            EXPECT_TRUE(Grid(page)->EditRow(pTabSize, L"6"));
            Kit::IPropertyRow* pTrim = Row(page, L"Trim trailing spaces");
            ASSERT_NE(pTrim, nullptr);
            Grid(page)->PressKey(pTrim, Win::VK_SPACE);
            EXPECT_EQ(Variable(L"cf_tab_size")->GetInt(true), 6);
            EXPECT_EQ(Variable(L"cf_tab_size")->GetInt(), 4);
            EXPECT_EQ(Variable(L"cf_trim_trailing_spaces")->GetInt(true), 1);
            EXPECT_EQ(Variable(L"cf_trim_trailing_spaces")->GetInt(), 0);

            dialog.ClickButton(QM::SDK::CQMPreferencesDlg::IDC_APPLY);
            EXPECT_EQ(Variable(L"cf_tab_size")->GetInt(), 6);
            const std::string sFile = Win::ReadWholeFile(UserStandard(L"Default"));
            EXPECT_NE(sFile.find("\t<var name=\"cf_tab_size\" value=\"6\"/>\n"), std::string::npos) << sFile;
            EXPECT_NE(sFile.find("\t<var name=\"cf_trim_trailing_spaces\" value=\"1\"/>\n</root>"),
                      std::string::npos);
            EXPECT_EQ(App().GetRegistryManager()->ReadString(L"cfstandard", L""), L"Default");

            // Default: the built-in values of the chosen standard come back.
            dialog.ClickButton(QM::SDK::CQMPreferencesDlg::IDC_DEFAULT);
            EXPECT_EQ(Variable(L"cf_tab_size")->GetInt(), 4);
            EXPECT_EQ(Variable(L"cf_trim_trailing_spaces")->GetInt(), 0);
        });
}

TEST_F(CfPage, DefaultOnAStandardThatIsNotBuiltInDoesNothing)
{
    Win::CreateFolder(m_host.DataFolder() + L"CFStandards", true);
    Win::WriteFileAtomic(UserStandard(L"Mine"), "<root>\n\t<var name=\"cf_tab_size\" value=\"3\"/>\n</root>");
    App().GetRegistryManager()->WriteString(L"cfstandard", L"", L"Mine");
    OnPage(
        [&](QM::SDK::CQMPreferencesDlg& dialog, CCFSettingsTab& page)
        {
            EXPECT_EQ(Entries(page.GetStandardList()), (VS{L"Default", L"Mine", L"PSR-12", L"WordPress"}));
            EXPECT_EQ(Variable(L"cf_tab_size")->GetInt(), 3);
            Variable(L"cf_align_array")->SetInt(1);
            dialog.ClickButton(QM::SDK::CQMPreferencesDlg::IDC_DEFAULT);
            EXPECT_EQ(Variable(L"cf_tab_size")->GetInt(), 3);
            EXPECT_EQ(Variable(L"cf_align_array")->GetInt(), 1);

            // Delete asks first; No keeps the standard, Yes removes it and its file.
            m_responder.Push(Win::IDNO);
            EXPECT_TRUE(page.GetDeleteButton().Click());
            EXPECT_TRUE(Win::IsFile(UserStandard(L"Mine")));
            m_responder.Push(Win::IDYES);
            EXPECT_TRUE(page.GetDeleteButton().Click());
            EXPECT_FALSE(Win::EntryExists(UserStandard(L"Mine")));
            EXPECT_EQ(Entries(page.GetStandardList()), (VS{L"Default", L"PSR-12", L"WordPress"}));
            EXPECT_EQ(page.GetStandardList().GetCurSel(), 0);
            EXPECT_EQ(m_responder.GetRequests().back().sText, L"Are you sure you want to delete the selected standards?");
        });
    EXPECT_EQ(m_responder.GetUnexpectedCount(), 0);
}

TEST_F(CfPage, TheSaveDialogRefusesIllegalAndTakenNamesAndAcceptsTheEmptyName)
{
    std::vector<std::wstring> aMessages;
    OnPage(
        [&](QM::SDK::CQMPreferencesDlg&, CCFSettingsTab& page)
        {
            m_responder.PushHandler(
                [&](const Win::SDialogRequest& request) -> std::optional<Win::SDialogAnswer>
                {
                    auto* pSave = dynamic_cast<CSaveCFStandardDlg*>(request.pDialog);
                    EXPECT_NE(pSave, nullptr);
                    if (!pSave)
                        return Win::SDialogAnswer{Win::IDCANCEL, {}};
                    EXPECT_EQ(pSave->GetCaption(), L"Save");
                    for (const wchar_t* szName : {L"a b", L"x/y", L"dEFAULT"})
                    {
                        m_responder.PushHandler(
                            [&](const Win::SDialogRequest& message) -> std::optional<Win::SDialogAnswer>
                            {
                                aMessages.push_back(message.sText);
                                return Win::SDialogAnswer{Win::IDOK, {}};
                            });
                        pSave->SetDlgItemText(CSaveCFStandardDlg::IDC_NAME, szName);
                        pSave->ClickButton(Win::IDOK);
                        EXPECT_FALSE(pSave->IsEnded()) << Win::ToUtf8(szName);
                    }
                    pSave->SetDlgItemText(CSaveCFStandardDlg::IDC_NAME, L"");
                    pSave->ClickButton(Win::IDOK);
                    EXPECT_TRUE(pSave->IsEnded());
                    return std::nullopt;
                });
            EXPECT_TRUE(page.GetSaveAsButton().Click());
            EXPECT_EQ(page.GetStandardList().GetCurSel(), 0);
            EXPECT_EQ(page.GetStandardList().GetSelectedText(), L"");
        });
    EXPECT_EQ(aMessages, (VS{L"Illegal standard name!", L"Illegal standard name!",
                             L"This standard already exists!\r\nPlease, enter new standard name"}));
    EXPECT_TRUE(Win::IsFile(UserStandard(L"")));
    EXPECT_EQ(m_responder.GetUnexpectedCount(), 0);
}

// The page's windows go with the dialog's page host; showing the page again, after another page
// or in a new dialog, builds them afresh over the same standards, and OK saves as Apply does.
TEST_F(CfPage, ThePageShownAgainHasItsListsAndGridWholeAndOkSavesTheStandard)
{
    const auto check = [&](CCFSettingsTab& page, const char* szWhen)
    {
        SCOPED_TRACE(szWhen);
        EXPECT_EQ(Entries(page.GetStandardList()), (VS{L"Default", L"PSR-12", L"WordPress"}));
        EXPECT_EQ(Entries(page.GetLanguageList()), (VS{L"Common", L"CSS", L"HTML", L"JavaScript", L"PHP"}));
        EXPECT_EQ(page.GetLanguageList().GetSelectedText(), L"Common");
        const auto rows = Rows(page);
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0].second.size(), 3u);
    };
    OnPage(
        [&](QM::SDK::CQMPreferencesDlg& dialog, CCFSettingsTab& page)
        {
            check(page, "first shown");
            Choose(page.GetStandardList(), L"PSR-12");
            QM::SDK::IPreferenceTab* pOther = App().GetASManager()->GetPreferenceTab(L"Editor/Settings");
            ASSERT_NE(pOther, nullptr);
            dialog.SelectPage(pOther, false);
            EXPECT_EQ(page.GetPropertyList(), nullptr);
            dialog.SelectPage(&page, false);
            check(page, "shown after another page");
            // Nothing recorded yet: the first entry again.
            EXPECT_EQ(page.GetStandardList().GetSelectedText(), L"Default");
        });
    OnPage(
        [&](QM::SDK::CQMPreferencesDlg&, CCFSettingsTab& page)
        {
            check(page, "in a new dialog");
            Choose(page.GetStandardList(), L"PSR-12");
            EXPECT_EQ(Variable(L"cf_space_instead_tabs")->GetInt(), 1);
            Variable(L"cf_tab_size")->SetInt(2, false, true);
        },
        Win::IDOK);
    EXPECT_EQ(App().GetRegistryManager()->ReadString(L"cfstandard", L""), L"PSR-12");
    EXPECT_EQ(Variable(L"cf_tab_size")->GetInt(), 2);
    // Kept among the preferences, where the next start reads it.
    EXPECT_EQ(App().GetRegistryManager()->ReadString(L"Variables", L"cf_tab_size"), L"INT:2");
    const std::string sFile = Win::ReadWholeFile(UserStandard(L"PSR-12"));
    EXPECT_NE(sFile.find("\t<var name=\"cf_tab_size\" value=\"2\"/>\n"), std::string::npos) << sFile;
    EXPECT_NE(sFile.find("\t<var name=\"cf_space_instead_tabs\" value=\"1\"/>\n"), std::string::npos) << sFile;
    // The next opening starts on the standard recorded.
    OnPage([&](QM::SDK::CQMPreferencesDlg&, CCFSettingsTab& page)
           { EXPECT_EQ(page.GetStandardList().GetSelectedText(), L"PSR-12"); });
    EXPECT_EQ(m_responder.GetUnexpectedCount(), 0);
}
