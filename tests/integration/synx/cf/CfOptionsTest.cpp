// The format options: their registration with the host's preference manager, the accessor's
// copies and the tab size it answers, and the parser component's main-frame handler that makes
// the settings page in the running program.

#include "tests/integration/synx/cf/CfTestSupport.h"

#include "Interface/Base/Exception.h"
#include "Interface/SDK/IASManager.h"
#include "Interface/SDK/IPreferenceTab.h"
#include "Interface/SDK/IPreferenceVariable.h"
#include "Interface/SDK/IQMRegistryManager.h"
#include "Synx/Components/Cf/CFOptionTable.h"
#include "Synx/Components/Cf/CFOptions.h"
#include "Synx/Components/Cf/CFSettingsTab.h"
#include "Synx/Components/ParserComponent.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{

using QM::SyntaxParser::CCFOptions;
using QM::SyntaxParser::CCFSettingsTab;
using QM::SyntaxParser::CFValues;
using QM::SyntaxParser::CParserComponent;
using QM::SyntaxParser::SCFOption;
using QM::SyntaxParser::g_aCFOptions;
using QM::SyntaxParser::kCFOptionCount;

class CfOptions : public CfTest::CCfFixture
{
protected:
    CCFOptions m_options;

    QM::SDK::IPreferenceVariable* Variable(const wchar_t* szKey)
    {
        return App().GetASManager()->GetVariable(szKey);
    }
};

} // namespace

TEST_F(CfOptions, AnEmptySettingsStoreGivesEveryOptionItsTableDefault)
{
    m_options.Init(&App(), nullptr);
    ASSERT_NE(m_options.GetPage(), nullptr);
    EXPECT_EQ(App().GetASManager()->GetPreferenceTab(L"Code format/Settings"), m_options.GetPage());
    for (const SCFOption& option : g_aCFOptions)
    {
        QM::SDK::IPreferenceVariable* pVariable = Variable(option.m_szKey);
        ASSERT_NE(pVariable, nullptr) << Win::ToUtf8(option.m_szKey);
        EXPECT_EQ(m_options.GetOption(option.m_szKey), option.m_nDefault) << Win::ToUtf8(option.m_szKey);
        EXPECT_EQ(pVariable->GetInt(false, true), option.m_nDefault) << Win::ToUtf8(option.m_szKey);
        EXPECT_EQ(pVariable->GetPropInfo()->GetName(), option.m_szCaption);
        // A check box in the grid for every on/off option, a number for the tab size.
        EXPECT_EQ(pVariable->GetPropInfo()->IsCheckBox(), !option.m_bNumber) << Win::ToUtf8(option.m_szKey);
        EXPECT_EQ(pVariable->GetType(), QM::SDK::QM_PV_INT);
    }
    EXPECT_EQ(m_options.GetCssAlignParams(), 1);
    EXPECT_EQ(m_options.GetCssParamNewLine(), 1);
    EXPECT_EQ(m_options.GetTabSize(), 4);
    EXPECT_EQ(m_options.GetSpaceInsteadTabs() + m_options.GetNewlineAterOpenFigBr() + m_options.GetAlignArray() +
                  m_options.GetJsNewlineAterOpenFigBr() + m_options.GetNewlineAterHtmlOpenTag(),
              0);
    // The page files every option under its language and group.
    const CCFSettingsTab::OptionGroups& groups = m_options.GetPage()->GetOptionGroups();
    std::vector<std::wstring> aLanguages;
    std::size_t nOptions = 0;
    for (const auto& [sLanguage, options] : groups)
    {
        aLanguages.push_back(sLanguage);
        nOptions += options.size();
    }
    EXPECT_EQ(aLanguages, (std::vector<std::wstring>{L"CSS", L"Common", L"HTML", L"JavaScript", L"PHP"}));
    EXPECT_EQ(nOptions, kCFOptionCount);
    EXPECT_EQ(groups.at(L"PHP").count(L"Wrapping and Bracers"), 8u);
    EXPECT_EQ(groups.at(L"Common").count(L"General"), 3u);
}

TEST_F(CfOptions, AStoredValueOutlivesTheDefaultAndTheAccessorReadsTheCopyItIsToldTo)
{
    QM::SDK::IQMRegistryManager* pSettings = App().GetRegistryManager();
    pSettings->WriteString(L"Variables", L"cf_tab_size", L"INT:8");
    pSettings->WriteString(L"Variables", L"cf_css_align_params", L"INT:0");
    m_options.Init(&App(), nullptr);
    EXPECT_EQ(m_options.GetTabSize(), 8);
    EXPECT_EQ(m_options.GetCssAlignParams(), 0);
    EXPECT_EQ(Variable(L"cf_tab_size")->GetInt(false, true), 4);

    // An edit on the page reaches readers only while the accessor is switched to the edits.
    Variable(L"cf_align_array")->SetInt(1, false, true);
    EXPECT_EQ(m_options.GetAlignArray(), 0);
    m_options.SetUseEdited(true);
    EXPECT_EQ(m_options.GetAlignArray(), 1);
    m_options.SetUseEdited(false);
    EXPECT_EQ(m_options.GetAlignArray(), 0);
}

TEST_F(CfOptions, TheTabSizeIsAlwaysAUsableIndentWhateverIsStored)
{
    m_options.Init(&App(), nullptr);
    QM::SDK::IPreferenceVariable* pTabSize = Variable(L"cf_tab_size");
    const std::pair<int, int> cases[] = {{0, 4}, {-3, 4}, {100000, 32}, {1, 1}, {32, 32}, {33, 32}, {7, 7}};
    for (const auto& [nStored, nRead] : cases)
    {
        pTabSize->SetInt(nStored);
        EXPECT_EQ(m_options.GetTabSize(), nRead) << nStored;
        // The stored value stays as given.
        EXPECT_EQ(pTabSize->GetInt(), nStored);
    }
    // The edited copy the same way, for the preview.
    pTabSize->SetInt(0, false, true);
    m_options.SetUseEdited(true);
    EXPECT_EQ(m_options.GetTabSize(), 4);
}

class CfMainFrame : public CfTest::CHostFixture
{
};

TEST_F(CfMainFrame, ADeadFrameRaisesAnAccessViolationAtLine98)
{
    CParserComponent component;
    try
    {
        component.OnMainFrameCreated(nullptr);
        ADD_FAILURE() << "no exception";
    }
    catch (const QM::Base::CAccessViolation& e)
    {
        EXPECT_EQ(e.GetLine(), 98);
        EXPECT_EQ(e.GetFile(), "ParserComponent");
    }
    EXPECT_EQ(component.GetCFOptions().GetPage(), nullptr);
}

// In the running program the parser component's main-frame handler runs once, and the format
// settings page is among the preferences before the dialog builds its page tree.
TEST_F(CfMainFrame, TheRunningProgramMakesTheSettingsPageOnceWhenItsFrameIsCreated)
{
    CQuillmereApp& app = App();
    ASSERT_NE(app.GetComponent(L"IParserComponent"), nullptr);
    const std::vector<QM::SDK::IPreferenceTab*> aTabs = app.GetASManager()->GetPreferenceTabs();
    const auto nPages = std::count_if(aTabs.begin(), aTabs.end(), [](QM::SDK::IPreferenceTab* pTab)
                                      { return pTab->GetName() == L"Code format/Settings"; });
    EXPECT_EQ(nPages, 1);
    QM::SDK::IPreferenceVariable* pTabSize = app.GetASManager()->GetVariable(L"cf_tab_size");
    ASSERT_NE(pTabSize, nullptr);
    EXPECT_EQ(pTabSize->GetInt(), 4);
    auto* pPage = dynamic_cast<CCFSettingsTab*>(app.GetASManager()->GetPreferenceTab(L"Code format/Settings"));
    ASSERT_NE(pPage, nullptr);
    // The program's own built-in standards.
    const std::vector<std::wstring> aNames = pPage->GetStandards().GetStandardNames();
    EXPECT_EQ(aNames, (std::vector<std::wstring>{L"Default", L"PSR-12", L"WordPress"}));
    const CFValues psr = pPage->GetStandards().FindBuiltInStandard(L"PSR-12");
    EXPECT_EQ(psr.size(), kCFOptionCount);
    EXPECT_EQ(psr.at(L"cf_space_instead_tabs"), L"1");
    EXPECT_EQ(psr.at(L"cf_class_open_fig_br_new_line"), L"1");
    EXPECT_EQ(psr.at(L"cf_php_open_fig_br_new_line"), L"0");
    EXPECT_EQ(psr.at(L"cf_elseif_structures_new_line"), L"0");
    CFValues defaults;
    for (const SCFOption& option : g_aCFOptions)
        defaults[option.m_szKey] = std::to_wstring(option.m_nDefault);
    EXPECT_EQ(pPage->GetStandards().FindBuiltInStandard(L"Default"), defaults);
}
