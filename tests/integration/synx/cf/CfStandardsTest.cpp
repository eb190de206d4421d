// The format standards through the host program's folders and settings store: the built-in
// list, the user's and the shipped standard files, saving, deleting, a file that cannot be
// written and the portable-mode switch.

#include "tests/integration/synx/cf/CfTestSupport.h"

#include "Interface/SDK/IQMRegistryManager.h"
#include "Synx/Components/Cf/CFOptionTable.h"
#include "Synx/Components/Cf/CFStandardsStore.h"
#include "Win/Gui/Responder.h"

#include <gtest/gtest.h>

namespace
{

using QM::SyntaxParser::CCFStandardsStore;
using QM::SyntaxParser::CFValues;
using QM::SyntaxParser::SCFOption;
using QM::SyntaxParser::g_aCFOptions;
using VS = std::vector<std::wstring>;

class CfStandards : public CfTest::CCfFixture
{
protected:
    // A fresh store, as the settings page reads one when the program starts.
    std::unique_ptr<CCFStandardsStore> Load()
    {
        auto pStore = std::make_unique<CCFStandardsStore>();
        pStore->Init(&App());
        return pStore;
    }
    static CFValues Defaults()
    {
        CFValues values;
        for (const SCFOption& option : g_aCFOptions)
            values[option.m_szKey] = std::to_wstring(option.m_nDefault);
        return values;
    }
    static std::string StandardFile(const std::string& sVars) { return "<root>\n" + sVars + "</root>"; }
};

// Every option with its table default, as a standard file holds it.
const char* const kDefaultsFile = "<root>\n"
    "\t<var name=\"cf_align_array\" value=\"0\"/>\n"
    "\t<var name=\"cf_align_assignment\" value=\"0\"/>\n"
    "\t<var name=\"cf_before_left_br\" value=\"0\"/>\n"
    "\t<var name=\"cf_class_open_fig_br_new_line\" value=\"0\"/>\n"
    "\t<var name=\"cf_close_fig_br_new_line\" value=\"0\"/>\n"
    "\t<var name=\"cf_control_structures_new_line\" value=\"0\"/>\n"
    "\t<var name=\"cf_css_align_params\" value=\"1\"/>\n"
    "\t<var name=\"cf_css_close_fig_br_new_line\" value=\"0\"/>\n"
    "\t<var name=\"cf_css_newline_ater_open_fig_br\" value=\"0\"/>\n"
    "\t<var name=\"cf_css_open_fig_br_new_line\" value=\"0\"/>\n"
    "\t<var name=\"cf_css_param_new_line\" value=\"1\"/>\n"
    "\t<var name=\"cf_elseif_structures_new_line\" value=\"0\"/>\n"
    "\t<var name=\"cf_func_open_fig_br_new_line\" value=\"0\"/>\n"
    "\t<var name=\"cf_html_close_tag_on_newline\" value=\"0\"/>\n"
    "\t<var name=\"cf_html_open_tag_on_newline\" value=\"0\"/>\n"
    "\t<var name=\"cf_js_close_fig_br_new_line\" value=\"0\"/>\n"
    "\t<var name=\"cf_js_newline_ater_open_fig_br\" value=\"0\"/>\n"
    "\t<var name=\"cf_js_open_fig_br_new_line\" value=\"0\"/>\n"
    "\t<var name=\"cf_newline_ater_html_open_tag\" value=\"0\"/>\n"
    "\t<var name=\"cf_newline_ater_open_fig_br\" value=\"0\"/>\n"
    "\t<var name=\"cf_open_fig_br_new_line\" value=\"0\"/>\n"
    "\t<var name=\"cf_php_open_fig_br_new_line\" value=\"0\"/>\n"
    "\t<var name=\"cf_space_after_kw\" value=\"0\"/>\n"
    "\t<var name=\"cf_space_instead_tabs\" value=\"0\"/>\n"
    "\t<var name=\"cf_spaces_around_ops\" value=\"0\"/>\n"
    "\t<var name=\"cf_tab_size\" value=\"4\"/>\n"
    "\t<var name=\"cf_trim_trailing_spaces\" value=\"0\"/>\n"
    "</root>";

} // namespace

TEST_F(CfStandards, TheBuiltInListKeepsTheFirstValueOfARepeatedStandardAndKey)
{
    Write(Shipped() + L"default.xml",
          "<?xml version=\"1.0\"?>\n<root>\n"
          " <standard name=\"Team\"><var name=\"cf_tab_size\" value=\"2\"/><var name=\"cf_tab_size\" value=\"8\"/></standard>\n"
          " <standard name=\"Airy\"><var name=\"cf_space_after_kw\" value=\"1\"/></standard>\n"
          " <standard name=\"Team\"><var name=\"cf_tab_size\" value=\"6\"/><var name=\"cf_align_array\" value=\"1\"/></standard>\n"
          "</root>\n");
    auto pStore = Load();
    EXPECT_EQ(pStore->GetStandardNames(), (VS{L"Airy", L"Team"}));
    const CFValues team{{L"cf_align_array", L"1"}, {L"cf_tab_size", L"2"}};
    EXPECT_EQ(pStore->FindBuiltInStandard(L"Team"), team);
    EXPECT_EQ(pStore->FindStandard(L"Team"), team);
    // Names are exact.
    EXPECT_TRUE(pStore->FindStandard(L"team").empty());
    EXPECT_TRUE(pStore->FindBuiltInStandard(L"Nobody").empty());

    // A list that is not XML, or none at all, gives no built-in standards and no message.
    Win::CScriptedResponder responder;
    for (const char* szList : {"<root><standard name=\"Cut\"><var name=", ""})
    {
        if (*szList)
            Write(Shipped() + L"default.xml", szList);
        else
            Win::RemoveFile(Shipped() + L"default.xml");
        EXPECT_TRUE(Load()->GetStandardNames().empty()) << szList;
    }
    EXPECT_TRUE(responder.GetRequests().empty());
}

TEST_F(CfStandards, AUserFileHidesTheShippedFileAndTheBuiltInStandardOfItsName)
{
    Write(Shipped() + L"default.xml", "<root><standard name=\"PSR\"><var name=\"cf_tab_size\" value=\"4\"/>"
                                      "</standard><standard name=\"Only built in\"/></root>");
    Write(Shipped() + L"PSR.cfs", StandardFile("\t<var name=\"cf_tab_size\" value=\"5\"/>\n"));
    Write(Shipped() + L"Shipped.cfs", StandardFile("\t<var name=\"cf_tab_size\" value=\"3\"/>\n"));
    Write(User() + L"Shipped.cfs", StandardFile("\t<var name=\"cf_tab_size\" value=\"7\"/>\n"));
    // Unknown keys stay with the standard; a repeated key keeps its first value.
    Write(User() + L"Mine.cfs", StandardFile("\t<var name=\"cf_tab_size\" value=\"1\"/>\n"
                                             "\t<var name=\"cf_tab_size\" value=\"9\"/>\n"
                                             "\t<var name=\"cf_future\" value=\"x\"/>\n"));
    auto pStore = Load();
    EXPECT_EQ(pStore->GetStandardNames(), (VS{L"Mine", L"Only built in", L"PSR", L"Shipped"}));
    EXPECT_EQ(pStore->FindStandard(L"PSR"), (CFValues{{L"cf_tab_size", L"5"}}));
    EXPECT_EQ(pStore->FindBuiltInStandard(L"PSR"), (CFValues{{L"cf_tab_size", L"4"}}));
    EXPECT_EQ(pStore->FindStandard(L"Shipped"), (CFValues{{L"cf_tab_size", L"7"}}));
    EXPECT_EQ(pStore->FindStandard(L"Mine"), (CFValues{{L"cf_future", L"x"}, {L"cf_tab_size", L"1"}}));
    EXPECT_TRUE(pStore->FindStandard(L"Only built in").empty());
}

// The page is made at start, but its lists are wanted only when it is shown: they are read when
// first asked for, and once.
TEST_F(CfStandards, TheListsAreReadWhenFirstAskedForAndOnce)
{
    auto pStore = Load();
    Write(Shipped() + L"default.xml", "<root><standard name=\"Late\"><var name=\"cf_tab_size\" value=\"3\"/>"
                                      "</standard></root>");
    Write(User() + L"Mine.cfs", StandardFile("\t<var name=\"cf_tab_size\" value=\"9\"/>\n"));
    EXPECT_EQ(pStore->GetStandardNames(), (VS{L"Late", L"Mine"}));
    Write(User() + L"Later.cfs", StandardFile("\t<var name=\"cf_tab_size\" value=\"1\"/>\n"));
    EXPECT_EQ(pStore->GetStandardNames(), (VS{L"Late", L"Mine"}));
    EXPECT_EQ(Load()->GetStandardNames(), (VS{L"Late", L"Later", L"Mine"}));
}

TEST_F(CfStandards, ADamagedFileIsListedWithWhatWasRead)
{
    Write(User() + L"Broken.cfs", "<root>\n\t<var name=\"cf_tab_size\" value=\"8\"/>\n\t<var name=");
    Write(User() + L"Latin.cfs", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<root><var name=\"cf_tab_size\" "
                                 "value=\"6\"/><!-- caf\xe9 --></root>");
    Write(User() + L"Fine.cfs", StandardFile("\t<var name=\"cf_align_array\" value=\"1\"/>\n"));
    auto pStore = Load();
    EXPECT_EQ(pStore->GetStandardNames(), (VS{L"Broken", L"Fine", L"Latin"}));
    EXPECT_TRUE(pStore->FindStandard(L"Broken").empty());
    EXPECT_EQ(pStore->FindStandard(L"Latin"), (CFValues{{L"cf_tab_size", L"6"}}));
    EXPECT_EQ(pStore->FindStandard(L"Fine"), (CFValues{{L"cf_align_array", L"1"}}));
}

TEST_F(CfStandards, SavingWritesTheStandardFileByteForByteAndItReadsBack)
{
    auto pStore = Load();
    pStore->SaveStandard(L"Mine", Defaults());
    EXPECT_EQ(Read(User() + L"Mine.cfs"), kDefaultsFile);
    EXPECT_EQ(pStore->FindStandard(L"Mine"), Defaults());
    // Saving again replaces the values and the file.
    CFValues values = Defaults();
    values[L"cf_tab_size"] = L"2";
    pStore->SaveStandard(L"Mine", values);
    EXPECT_EQ(Load()->FindStandard(L"Mine"), values);
    EXPECT_NE(Read(User() + L"Mine.cfs").find("\t<var name=\"cf_tab_size\" value=\"2\"/>\n"), std::string::npos);
}

TEST_F(CfStandards, DeletingForgetsTheStandardAndOnlyTheUsersFileGoes)
{
    Write(Shipped() + L"default.xml", "<root><standard name=\"Built\"><var name=\"cf_tab_size\" value=\"2\"/>"
                                      "</standard></root>");
    Write(Shipped() + L"Shipped.cfs", StandardFile(""));
    Write(User() + L"Mine.cfs", StandardFile(""));
    auto pStore = Load();
    for (const wchar_t* szName : {L"Mine", L"Shipped", L"Built"})
        pStore->DeleteStandard(szName);
    // The built-in list is untouched: its name is still offered, with no values behind it.
    EXPECT_EQ(pStore->GetStandardNames(), (VS{L"Built"}));
    EXPECT_EQ(pStore->FindBuiltInStandard(L"Built"), (CFValues{{L"cf_tab_size", L"2"}}));
    EXPECT_TRUE(pStore->FindStandard(L"Built").empty());
    EXPECT_FALSE(Win::EntryExists(User() + L"Mine.cfs"));
    EXPECT_TRUE(Win::IsFile(Shipped() + L"Shipped.cfs"));
    // At the next start the shipped and the built-in standard come back; the user's does not.
    EXPECT_EQ(Load()->GetStandardNames(), (VS{L"Built", L"Shipped"}));
}

TEST_F(CfStandards, AStandardThatCannotBeWrittenIsReportedAndKeptInMemory)
{
    auto pStore = Load();
    // The standards folder cannot be made: a file holds its name.
    Write(m_data.W() + L"/CFStandards", "not a folder");
    const CFValues values{{L"cf_tab_size", L"3"}};
    // A built-in name from a shared list never leads out of the user's folder either.
    for (const wchar_t* szName : {L"Mine", L"../../escape"})
    {
        Win::CScriptedResponder responder;
        responder.Push(Win::IDOK);
        pStore->SaveStandard(szName, values);
        ASSERT_EQ(responder.GetRequests().size(), 1u) << Win::ToUtf8(szName);
        const std::wstring& sText = responder.GetRequests()[0].sText;
        EXPECT_EQ(sText.rfind(L"Cannot save settings!!!\r\n", 0), 0u) << Win::ToUtf8(sText);
        EXPECT_GT(sText.size(), std::wstring(L"Cannot save settings!!!\r\n").size());
        EXPECT_EQ(responder.GetUnexpectedCount(), 0);
        EXPECT_EQ(pStore->FindStandard(szName), values);
    }
    EXPECT_FALSE(Win::EntryExists(m_data.W() + L"/escape.cfs"));
    EXPECT_FALSE(Win::EntryExists(m_program.W() + L"/escape.cfs"));
}

TEST_F(CfStandards, ThePortableSwitchCopiesTheStandardFilesIntoTheNewDataFolder)
{
    auto pStore = Load();
    QM::SDK::IQMRegistryManager* pSettings = App().GetRegistryManager();
    ASSERT_NE(pSettings, nullptr);
    Write(User() + L"Mine.cfs", StandardFile("\t<var name=\"cf_tab_size\" value=\"2\"/>\n"));
    Write(Shipped() + L"Mine.cfs", "old");
    // On: the per-user files go to the program's data folder, replacing files of their names.
    App().m_bPortable = true;
    pSettings->sigPortableModeChanged(1);
    EXPECT_EQ(Read(Shipped() + L"Mine.cfs"), Read(User() + L"Mine.cfs"));
    // Off: the program's files go to the per-user folder.
    Write(Shipped() + L"Carried.cfs", StandardFile(""));
    App().m_bPortable = false;
    Win::RemoveFile(User() + L"Mine.cfs");
    pSettings->sigPortableModeChanged(0);
    EXPECT_EQ(Read(User() + L"Carried.cfs"), StandardFile(""));
    EXPECT_TRUE(Win::IsFile(User() + L"Mine.cfs"));
}
