// The Strata site wizard without the program's window: the pages document it builds, the values
// read back from a result document, the checks Finish makes, and the creation it runs (the real
// creator on its worker under the progress window; with no download index set up it fails at
// its first step, which is the failure the wizard has to show).

#include "Lib/pluginkit/tests/ProgressWindows.h"
#include "Lib/pluginkit/tests/SiteApplication.h"
#include "Lib/testing/TempFolder.h"
#include "Lib/xml/XmlEscape.h"
#include "Lib/xml/XmlParser.h"
#include "Plugins/Strata/Components/Project/StProjectType.h"
#include "Win/CodePage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <random>
#include <regex>
#include <string>
#include <vector>

namespace StrataWizardTests
{

using Strata::CStProjectWizard;
using VS = std::vector<std::wstring>;
using Answers = std::vector<std::pair<std::wstring, std::wstring>>;

constexpr wchar_t kCreatorFailure[] =
    L"Cannot create Strata project because error:\nCritical error: Cannot download strata\n";

// The (name, value) of the pages' controls as the host reports them untouched (the first radio
// button checked for the empty radio value), with the changes given.
Answers Changed(const std::wstring& sPages, const std::map<std::wstring, std::wstring>& mChanges)
{
    auto aValues = QM::PluginKit::CWizardPages::ReadAnswers(sPages);
    for (auto& [sName, sValue] : aValues)
    {
        if (sName == L"stver" && sValue.empty())
            sValue = L"0";
        if (const auto it = mChanges.find(sName); it != mChanges.end())
            sValue = it->second;
    }
    return aValues;
}

// A result document as the host's wizard gives it back.
std::wstring Result(const Answers& aValues)
{
    std::wstring s = L"<root>\n<page>\n";
    for (const auto& [sName, sValue] : aValues)
        s += L"<control name=\"" + QM::XML::EscapeXmlAttribute(sName) + L"\" value=\"" +
             QM::XML::EscapeXmlAttribute(sValue) + L"\" type=\"text\"/>\n";
    return s + L"</page>\n</root>\n";
}

struct SPage
{
    std::map<std::wstring, std::wstring> mAttributes;
    std::vector<std::array<std::wstring, 3>> aControls; // name, type, value
    std::wstring sBody;
};

std::vector<SPage> PagesOf(const std::wstring& sPages, std::wstring* pTitle)
{
    QM::XML::CXmlParser doc;
    doc.Load(sPages, false);
    *pTitle = doc.GetNodeText(L"/root/@name");
    std::vector<std::wstring> aXml;
    doc.GetNodeStrings(aXml, L"/root/page", false);
    std::vector<SPage> aPages;
    for (const std::wstring& sXml : aXml)
    {
        QM::XML::CXmlParser page;
        page.Load(sXml, false);
        SPage one;
        for (const wchar_t* psz : {L"name", L"header", L"headercolor", L"subheadercolor", L"subheader", L"img", L"background"})
            one.mAttributes[psz] = page.GetNodeText(L"/page/@" + std::wstring(psz));
        std::vector<std::vector<std::wstring>> aRows;
        page.GetNodeFields(aRows, L"/page/control", {L"@name", L"@type", L"@value"});
        for (const auto& aRow : aRows)
            one.aControls.push_back({aRow[0], aRow[1], aRow[2]});
        one.sBody = page.GetNodeText(L"/page/content");
        aPages.push_back(std::move(one));
    }
    return aPages;
}

// The project type as the plug-in makes it, over an application with a thread manager; no
// console runner (the creator never gets as far as the installer here).
struct WizardFixture : ::testing::Test
{
    void SetUp() override { type.Init(&app, nullptr); }
    CStProjectWizard& wizard() { return type.GetWizard(); }
    std::wstring Begin(const std::wstring& sName = L"shop") { return wizard().BeginRun(sName, folder.W(), L""); }
    // How many creations ran: each shows its progress window once.
    std::size_t Creations() const
    {
        return std::count(windows.m_aCaptions.begin(), windows.m_aCaptions.end(), std::string("Downloading Strata"));
    }

    PluginKitTests::CSiteApplication app;
    Strata::CStProjectType type;
    QM::Testing::CTempFolder folder;
    PluginKitTests::CProgressWindows windows;
};

using StrataWizardPages = WizardFixture;
using StrataWizardChecks = WizardFixture;

TEST_F(StrataWizardPages, TheThreePagesComeInOrderWithTheirAttributesControlsAndTexts)
{
    const std::wstring sName = L"a&b\"c<d>e]]>f'g";
    const std::wstring sPages = Begin(sName);
    std::wstring sTitle;
    const std::vector<SPage> aPages = PagesOf(sPages, &sTitle);
    EXPECT_EQ(sTitle, L"Strata project");
    EXPECT_TRUE(sPages.starts_with(L"<root name=\"Strata project\">\n"));
    ASSERT_EQ(aPages.size(), 3u);

    // Each page's opening tag holds its attributes in the host's order.
    const std::wregex order(L"<page name=\"[^\"]*\" header=\"[^\"]*\" headercolor=\"#FFFFFF\" +"
                            L"subheadercolor=\"#CCF7FF\" subheader=\"[^\"]*\" img=\"[^\"]*\" background=\"[^\"]*\">\n");
    EXPECT_EQ(std::distance(std::wsregex_iterator(sPages.begin(), sPages.end(), order), std::wsregex_iterator()), 3);

    const struct
    {
        const wchar_t *pszName, *pszHeader, *pszSubHeader;
        std::vector<std::array<std::wstring, 3>> aControls;
        VS aTexts; // in body order
    } kExpected[] = {
        {L"Version",
         L"Strata version",
         L"Select version of Strata",
         {{L"stver", L"radio", L""}},
         {L">Strata version:<", L"Strata 3.x", L"type=\"radio\" name=\"stver\"", L"Strata 2.8",
          L"type=\"radio\" name=\"stver\""}},
        {L"Database",
         L"Database options",
         L"To set up your project database, enter the following information",
         {{L"usedb", L"checkbox", L"1"},
          {L"dbname", L"text", sName},
          {L"dbusname", L"text", L""},
          {L"dbpass", L"text", L""},
          {L"rootname", L"text", L""},
          {L"rootpass", L"text", L""}},
         {L"type=\"checkbox\" name=\"usedb\"", L"Use Database", L"<font color=\"red\">*</font>Database name:",
          L"The name of the MySQL database where your proect data will be stored",
          L"<font color=\"red\">*</font>User name:", L"Used for connection with MySQL server", L">User password:",
          L"type=\"password\" name=\"dbpass\"", L"Used for connection with MySQL server", L">Root login:",
          L"Used to create a MySQL user", L">Root password:", L"type=\"password\" name=\"rootpass\"",
          L"Used to create a MySQL user"}},
        {L"Advanced",
         L"Advanced options",
         L"These options are necessary only for some sites",
         {{L"dbhost", L"text", L"localhost"}, {L"dbport", L"text", L""}},
         {L"<font color=\"red\">*</font>Database host:",
          L"If your database is located on a different server, specify host name here", L">Database port:",
          L"If database server runs on a non-standard port, specify its number"}},
    };
    for (std::size_t n = 0; n < aPages.size(); ++n)
    {
        SCOPED_TRACE(Win::ToUtf8(kExpected[n].pszName));
        const SPage& page = aPages[n];
        EXPECT_EQ(page.mAttributes.at(L"name"), kExpected[n].pszName);
        EXPECT_EQ(page.mAttributes.at(L"header"), kExpected[n].pszHeader);
        EXPECT_EQ(page.mAttributes.at(L"subheader"), kExpected[n].pszSubHeader);
        EXPECT_NE(page.mAttributes.at(L"img").find(L"Plugins/StrataData/strata_head.jpg"), std::wstring::npos);
        EXPECT_NE(page.mAttributes.at(L"background").find(L"Plugins/StrataData/strata_b.jpg"), std::wstring::npos);
        EXPECT_EQ(page.aControls, kExpected[n].aControls);
        std::size_t nAt = 0;
        for (const std::wstring& sText : kExpected[n].aTexts)
        {
            const std::size_t nFound = page.sBody.find(sText, nAt);
            EXPECT_NE(nFound, std::wstring::npos) << Win::ToUtf8(sText) << " after position " << nAt;
            if (nFound != std::wstring::npos)
                nAt = nFound + sText.size();
        }
        for (const wchar_t* pszFrame : {L"Data/Wizard/menu_top2.gif", L"Data/Wizard/menu_bg_.gif", L"Data/Wizard/menu_bottom2.gif"})
            EXPECT_NE(page.sBody.find(pszFrame), std::wstring::npos) << Win::ToUtf8(pszFrame);
    }
    // The project name comes back as typed, however much markup it holds.
    wizard().ParsePages(Result(Changed(sPages, {})));
    EXPECT_EQ(wizard().GetDbName(), sName);
    EXPECT_EQ(wizard().GetDbHost(), L"localhost");
    EXPECT_EQ(wizard().GetVersion(), 3);
    EXPECT_TRUE(wizard().IsUseDb());
}

// The values read back by name: the version from the radio's index, the port's text and number,
// the database box; unknown names ignored.
TEST_F(StrataWizardChecks, TheValuesReadBackFollowTheControlsTable)
{
    for (const auto& [pszRadio, nVersion] : std::vector<std::pair<const wchar_t*, int>>{
             {L"0", 3}, {L"1", 2}, {L"-1", 2}, {L"", 3}, {L" 1", 2}, {L"x", 3}})
    {
        wizard().SetValue(L"stver", pszRadio);
        EXPECT_EQ(wizard().GetVersion(), nVersion) << Win::ToUtf8(pszRadio);
    }
    for (const auto& [pszPort, nPort] : std::vector<std::pair<const wchar_t*, int>>{
             {L"3307", 3307}, {L"", 0}, {L"x", 0}, {L"  42", 42}, {L"3307x", 3307}})
    {
        wizard().SetValue(L"dbport", pszPort);
        EXPECT_EQ(wizard().GetDbPort(), pszPort);
        EXPECT_EQ(wizard().GetDbPortNumber(), nPort) << Win::ToUtf8(pszPort);
    }
    for (const auto& [pszValue, bUse] : std::vector<std::pair<const wchar_t*, bool>>{
             {L"1", true}, {L"-1", true}, {L"0", false}, {L"", false}})
    {
        wizard().SetValue(L"usedb", pszValue);
        EXPECT_EQ(wizard().IsUseDb(), bUse) << Win::ToUtf8(pszValue);
    }
    const std::map<std::wstring, std::wstring> mText = {{L"dbname", L"n"},   {L"dbhost", L"h"},     {L"dbusname", L"u"},
                                                        {L"dbpass", L"p"},   {L"rootname", L"r"},   {L"rootpass", L"rp"},
                                                        {L"unknown", L"?"}};
    for (const auto& [sName, sValue] : mText)
        wizard().SetValue(sName, sValue);
    EXPECT_EQ((VS{wizard().GetDbName(), wizard().GetDbHost(), wizard().GetDbUserName(), wizard().GetDbPassword(),
                  wizard().GetRootName(), wizard().GetRootPassword()}),
              (VS{L"n", L"h", L"u", L"p", L"r", L"rp"}));
    // A reset empties every value but the version, which the Version page always reports again.
    wizard().SetValue(L"stver", L"1");
    wizard().ResetValues();
    EXPECT_EQ((VS{wizard().GetDbName(), wizard().GetDbHost(), wizard().GetDbUserName(), wizard().GetDbPassword(),
                  wizard().GetRootName(), wizard().GetRootPassword(), wizard().GetDbPort()}),
              VS(7));
    EXPECT_EQ(wizard().GetDbPortNumber(), 0);
    EXPECT_FALSE(wizard().IsUseDb());
    EXPECT_EQ(wizard().GetVersion(), 2);
}

// Each case: the changes to the untouched pages, the text Finish shows, and whether the creator ran.
TEST_F(StrataWizardChecks, FinishChecksTheDatabaseValuesOnlyWhenTheDatabaseIsWanted)
{
    const struct
    {
        const char* pszCase;
        std::map<std::wstring, std::wstring> mChanges;
        std::wstring sShown;
        bool bCreates;
    } kCases[] = {
        {"no database, every field empty",
         {{L"usedb", L"0"}, {L"dbname", L""}, {L"dbhost", L""}, {L"dbusname", L""}},
         kCreatorFailure,
         true},
        {"database, the three fields empty",
         {{L"dbname", L""}, {L"dbhost", L""}, {L"dbusname", L""}},
         L"You must define database name\nYou must define database host\nYou must define user name\n",
         false},
        {"database, the host cleared", {{L"dbhost", L""}, {L"dbusname", L"u"}}, L"You must define database host\n", false},
        {"database, no root login and no passwords", {{L"dbusname", L"u"}}, kCreatorFailure, true},
        {"database, every value", {{L"dbusname", L"u"}, {L"dbpass", L"p"}, {L"rootname", L"root"}}, kCreatorFailure, true},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.pszCase);
        const std::size_t nBefore = Creations();
        const std::wstring sPages = Begin();
        EXPECT_EQ(wizard().Validate(Result(Changed(sPages, c.mChanges))), c.sShown);
        EXPECT_EQ(Creations() - nBefore, c.bCreates ? 1u : 0u);
        EXPECT_FALSE(wizard().EndRun()) << "a failed Finish does not finish the run";
    }
    EXPECT_TRUE(windows.m_aQuestions.empty());
}

// A failed creation keeps the wizard open; Finish again runs the whole creation again.
TEST_F(StrataWizardChecks, EveryFinishRunsTheCreationAgainAndOnlyAFinishedRunReportsTrue)
{
    const std::wstring sResult = Result(Changed(Begin(), {{L"usedb", L"0"}}));
    EXPECT_EQ(wizard().Validate(sResult), kCreatorFailure);
    EXPECT_EQ(wizard().Validate(sResult), kCreatorFailure);
    EXPECT_EQ(Creations(), 2u);
    // The host calls Finish once Validate accepted; that run is finished.
    wizard().Finish(sResult);
    EXPECT_TRUE(wizard().EndRun());
    // A later run the user cancels reports itself, not the earlier one.
    Begin();
    EXPECT_FALSE(wizard().EndRun());
}

// A database user without a password is made only when the user says so, once a run.
TEST_F(StrataWizardChecks, AUserWithoutAPasswordIsMadeOnlyAfterTheQuestion)
{
    const std::wstring sResult = Result(Changed(Begin(), {{L"dbusname", L"u"}, {L"rootname", L"root"}}));
    windows.m_nAnswer = Win::IDNO;
    EXPECT_EQ(wizard().Validate(sResult), L"Enter a password for the database user\n");
    EXPECT_EQ(Creations(), 0u);
    windows.m_nAnswer = Win::IDYES;
    EXPECT_EQ(wizard().Validate(sResult), kCreatorFailure);
    EXPECT_EQ(wizard().Validate(sResult), kCreatorFailure);
    EXPECT_EQ(windows.m_aQuestions,
              (std::vector<std::string>(2, "The database user has no password. Create it anyway?")));
    EXPECT_EQ(Creations(), 2u);
    // Nothing of the run's values outlives it.
    wizard().EndRun();
    EXPECT_TRUE(wizard().GetDbUserName().empty());
}

// Seeded random answers against a model of the checks: the messages in their order, the
// question for a user without a password, and whether the creator ran.
TEST_F(StrataWizardChecks, RandomAnswersGetTheMessagesTheModelExpects)
{
    std::mt19937 random(20270101);
    const std::vector<std::wstring> aTexts = {L"", L"", L"x", L"a b", L"o'brien", L" "};
    const auto pick = [&] { return aTexts[std::uniform_int_distribution<std::size_t>(0, aTexts.size() - 1)(random)]; };
    const std::wstring sPages = Begin();
    std::size_t nCreations = 0, nQuestions = 0;
    for (int nRound = 0; nRound < 300; ++nRound)
    {
        const bool bUseDb = random() % 2 != 0;
        const std::map<std::wstring, std::wstring> mChanges = {
            {L"usedb", bUseDb ? L"1" : L"0"}, {L"dbname", pick()},   {L"dbhost", pick()},
            {L"dbusname", pick()},             {L"dbpass", pick()},   {L"rootname", pick()},
            {L"stver", random() % 2 ? L"0" : L"1"}};
        const bool bYes = random() % 2 != 0;
        windows.m_nAnswer = bYes ? Win::IDYES : Win::IDNO;
        // The model.
        std::wstring sExpected;
        bool bAsks = false;
        if (bUseDb)
        {
            if (mChanges.at(L"dbname").empty())
                sExpected += L"You must define database name\n";
            if (mChanges.at(L"dbhost").empty())
                sExpected += L"You must define database host\n";
            if (mChanges.at(L"dbusname").empty())
                sExpected += L"You must define user name\n";
        }
        if (sExpected.empty())
        {
            bAsks = bUseDb && !mChanges.at(L"rootname").empty() && mChanges.at(L"dbpass").empty();
            sExpected = bAsks && !bYes ? L"Enter a password for the database user\n" : kCreatorFailure;
        }
        // Each round is a run of its own, so the question comes again.
        Begin();
        SCOPED_TRACE("round " + std::to_string(nRound));
        EXPECT_EQ(wizard().Validate(Result(Changed(sPages, mChanges))), sExpected);
        nQuestions += bAsks ? 1 : 0;
        nCreations += sExpected == kCreatorFailure ? 1 : 0;
        EXPECT_EQ(windows.m_aQuestions.size(), nQuestions);
        EXPECT_EQ(Creations(), nCreations);
        EXPECT_EQ(wizard().GetVersion(), mChanges.at(L"stver") == L"0" ? 3 : 2);
        wizard().EndRun();
    }
    EXPECT_GT(nCreations, 30u);
    EXPECT_GT(nQuestions, 5u);
}

TEST_F(StrataWizardChecks, AResultThatIsNoXmlCreatesNothing)
{
    Begin();
    EXPECT_EQ(wizard().Validate(L"<root><page>"), L"Cannot create Strata project\n");
    EXPECT_EQ(Creations(), 0u);
}

} // namespace StrataWizardTests
