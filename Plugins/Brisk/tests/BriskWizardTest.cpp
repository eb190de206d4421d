// The Brisk site wizard without the program's window: the pages document it builds, the values
// read back from a result document, the checks Finish makes, the creation it runs (the creator on
// its worker under the progress window, its framework step given by the test) and the key.

#include "Lib/pluginkit/PluginException.h"
#include "Lib/pluginkit/tests/LetterChiSquare.h"
#include "Lib/pluginkit/tests/ProgressWindows.h"
#include "Lib/pluginkit/tests/SiteApplication.h"
#include "Lib/testing/TempFolder.h"
#include "Lib/xml/XmlEscape.h"
#include "Lib/xml/XmlParser.h"
#include "Plugins/Brisk/Components/Project/BriskProjectType.h"
#include "Win/CodePage.h"
#include "Win/File.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <functional>
#include <map>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{

using Brisk::CBriskProjectCreator;
using Brisk::CBriskProjectWizard;
using VS = std::vector<std::wstring>;
using Answers = std::vector<std::pair<std::wstring, std::wstring>>;

constexpr wchar_t kLetters[] = L"0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";

// A result document as the host's wizard gives it: one page, every control's name and value.
std::wstring Result(const Answers& aValues)
{
    std::wstring s = L"<root>\n<page>\n";
    for (const auto& [sName, sValue] : aValues)
        s += L"<control name=\"" + QM::XML::EscapeXmlAttribute(sName) + L"\" value=\"" +
             QM::XML::EscapeXmlAttribute(sValue) + L"\" type=\"text\"/>\n";
    return s + L"</page>\n</root>\n";
}

// The (name, value) of the pages' controls as the host reports them untouched (the first radio
// button checked for the empty radio value), with the changes given.
Answers Changed(const std::wstring& sPages, const std::map<std::wstring, std::wstring>& mChanges)
{
    auto aValues = QM::PluginKit::CWizardPages::ReadAnswers(sPages);
    for (auto& [sName, sValue] : aValues)
    {
        if (sName == L"briskver" && sValue.empty())
            sValue = L"0";
        if (const auto it = mChanges.find(sName); it != mChanges.end())
            sValue = it->second;
    }
    return aValues;
}

std::wstring KeyOf(const std::wstring& sPages)
{
    for (const auto& [sName, sValue] : QM::PluginKit::CWizardPages::ReadAnswers(sPages))
        if (sName == L"secret")
            return sValue;
    ADD_FAILURE() << "no key among the controls";
    return {};
}

struct SPage
{
    std::map<std::wstring, std::wstring> mAttributes;
    std::vector<std::array<std::wstring, 3>> aControls; // name, type, value
    std::wstring sBody;
};

std::vector<SPage> PagesOf(const std::wstring& sPages, std::wstring* pTitle = nullptr)
{
    QM::XML::CXmlParser doc;
    doc.Load(sPages, false);
    if (pTitle)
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

// The project type as the plug-in makes it, over an application with a thread manager, and a
// framework step that records its runs and puts the chosen template's files into the folder.
struct WizardFixture : ::testing::Test
{
    void SetUp() override
    {
        type.Init(&app, nullptr);
        type.GetCreator().SetFrameworkStep(
            [this](const std::wstring& sFolder, const Win::CStopFlag&, const QM::PluginKit::SWorkReports&)
            {
                aFrameworkRuns.push_back(sFolder);
                if (fnFramework)
                    fnFramework();
                const std::wstring sVersion = wizard().GetVersion();
                const std::wstring sTemplate = sVersion == L"2b" ? L"basic" : sVersion == L"2a" ? L"advanced" : L"brisk1";
                std::filesystem::copy(std::filesystem::path(QM_BRISK_TEMPLATES) / Win::ToUtf8(sTemplate),
                                      Win::ToUtf8(sFolder), std::filesystem::copy_options::recursive |
                                                                std::filesystem::copy_options::overwrite_existing);
            });
    }
    CBriskProjectWizard& wizard() { return type.GetWizard(); }
    std::wstring Begin(const std::wstring& sName = L"shop") { return wizard().BeginRun(sName, folder.W(), L""); }

    PluginKitTests::CSiteApplication app;
    Brisk::CBriskProjectType type;
    QM::Testing::CTempFolder folder;
    VS aFrameworkRuns;
    std::function<void()> fnFramework;
    PluginKitTests::CProgressWindows windows;
};

using BriskWizardPages = WizardFixture;
using BriskWizardChecks = WizardFixture;
using BriskWizardKey = WizardFixture;

TEST_F(BriskWizardPages, TheThreePagesComeInOrderWithTheirAttributesControlsAndTexts)
{
    std::wstring sTitle;
    const std::wstring sPages = Begin();
    const std::vector<SPage> aPages = PagesOf(sPages, &sTitle);
    EXPECT_EQ(sTitle, L"Brisk project");
    ASSERT_EQ(aPages.size(), 3u);
    const std::wstring sKey = KeyOf(sPages);
    const struct
    {
        const wchar_t *pszName, *pszHeader, *pszSubHeader;
        std::vector<std::array<std::wstring, 3>> aControls;
        VS aTexts; // in body order
    } kExpected[] = {
        {L"Version",
         L"Brisk version",
         L"Select version of Brisk",
         {{L"briskver", L"radio", L""}, {L"secret", L"text", sKey}},
         {L">Brisk version:<", L"name=\"briskver\" value=\"2\" onclick=\"confKey()\"",
          L" Brisk 2.0 with basic application template", L"name=\"briskver\" value=\"2\" onclick=\"confKey()\"",
          L" Brisk 2.0 with advanced application template", L"name=\"secret\" id=\"secret\"",
          L"<font color=\"red\">*</font>", L" Secret key is required in Brisk 2.0 by cookie validation",
          L"name=\"briskver\" value=\"1\" onclick=\"confKey()\"", L" Brisk 1.1", L"function confKey()",
          L"document.body.onload = confKey;", L"</body>\n</html>\n"}},
        {L"Basic",
         L"Basic options",
         L"To set up your Brisk database, enter the following information.",
         {{L"usedb", L"checkbox", L"1"},
          {L"dbname", L"text", L"shop"},
          {L"dbusname", L"text", L""},
          {L"dbpass", L"password", L""},
          {L"rootname", L"text", L""},
          {L"rootpass", L"password", L""}},
         {L"type=\"checkbox\" name=\"usedb\"", L"Use Database", L"<font color=\"red\">*</font>Database name:",
          L"The name of the MySQL database where your Brisk data will be stored",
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
        EXPECT_EQ(page.mAttributes.at(L"headercolor"), L"#000000");
        EXPECT_EQ(page.mAttributes.at(L"subheadercolor"), L"#000000");
        EXPECT_NE(page.mAttributes.at(L"img").find(L"Plugins/BriskData/brisk_head.jpg"), std::wstring::npos);
        EXPECT_NE(page.mAttributes.at(L"background").find(L"Plugins/BriskData/brisk_b.jpg"), std::wstring::npos);
        EXPECT_EQ(page.aControls, kExpected[n].aControls);
        std::size_t nAt = 0;
        for (const std::wstring& sText : kExpected[n].aTexts)
        {
            const std::size_t nFound = page.sBody.find(sText, nAt);
            EXPECT_NE(nFound, std::wstring::npos) << Win::ToUtf8(sText) << " after position " << nAt;
            if (nFound != std::wstring::npos)
                nAt = nFound + sText.size();
        }
        EXPECT_NE(page.sBody.find(L"Data/Wizard/menu_top2.gif"), std::wstring::npos) << "the frame";
        EXPECT_EQ(page.sBody.find(L"</body>"), page.sBody.rfind(L"</body>")) << "the page is closed once";
    }
}

TEST_F(BriskWizardPages, AProjectNameWithMarkupComesBackAsTyped)
{
    const std::wstring sTricky = L"a&b\"c<d>e]]>f'g";
    const auto aAnswers = QM::PluginKit::CWizardPages::ReadAnswers(Begin(sTricky));
    const auto it = std::find_if(aAnswers.begin(), aAnswers.end(), [](const auto& a) { return a.first == L"dbname"; });
    ASSERT_NE(it, aAnswers.end());
    EXPECT_EQ(it->second, sTricky);
}

// The values read back by name: the template from the radio's index, the port's text and number,
// the database box; unknown names ignored.
TEST_F(BriskWizardChecks, TheValuesReadBackFollowTheControlsTable)
{
    const struct
    {
        const wchar_t* pszVersionBefore;
        const wchar_t* pszRadio;
        const wchar_t* pszVersion;
    } kVersions[] = {
        {L"", L"0", L"2b"}, {L"1", L"1", L"2a"}, {L"2b", L"2", L"1"},
        {L"2a", L"-1", L"2a"}, {L"1", L"3", L"1"}, {L"2b", L"", L"2b"}, {L"1", L"x", L"2b"},
    };
    for (const auto& c : kVersions)
    {
        SCOPED_TRACE(Win::ToUtf8(std::wstring(c.pszVersionBefore) + L" then " + c.pszRadio));
        wizard().ResetValues();
        const std::wstring sBefore = c.pszVersionBefore;
        if (!sBefore.empty())
            wizard().SetValue(L"briskver", sBefore == L"2b" ? L"0" : sBefore == L"2a" ? L"1" : L"2");
        wizard().SetValue(L"briskver", c.pszRadio);
        EXPECT_EQ(wizard().GetVersion(), c.pszVersion);
    }
    const struct
    {
        const wchar_t* pszPort;
        int nPort;
    } kPorts[] = {{L"3307", 3307}, {L"", 0}, {L"x", 0}, {L"  42", 42}, {L"3307x", 3307}, {L"99999999999", 0}};
    for (const auto& c : kPorts)
    {
        wizard().SetValue(L"dbport", c.pszPort);
        EXPECT_EQ(wizard().GetDbPort(), c.pszPort);
        EXPECT_EQ(wizard().GetDbPortNumber(), c.nPort) << Win::ToUtf8(c.pszPort);
    }
    for (const auto& [pszValue, bUse] : std::vector<std::pair<const wchar_t*, bool>>{
             {L"1", true}, {L"-1", true}, {L"0", false}, {L"", false}})
    {
        wizard().SetValue(L"usedb", pszValue);
        EXPECT_EQ(wizard().IsUseDb(), bUse) << Win::ToUtf8(pszValue);
    }
    const std::wstring sTricky = L"x&y\"z<w>]]>'\\;";
    wizard().ResetValues();
    wizard().ParsePages(Result({{L"dbname", L"n" + sTricky},
                                {L"dbhost", L"h" + sTricky},
                                {L"dbusname", L"u" + sTricky},
                                {L"dbpass", L"p" + sTricky},
                                {L"rootname", L"r" + sTricky},
                                {L"rootpass", L"rp" + sTricky},
                                {L"secret", L"k" + sTricky},
                                {L"DBNAME", L"other"},
                                {L"unknown", L"ignored"}}));
    EXPECT_EQ(wizard().GetDbName(), L"n" + sTricky);
    EXPECT_EQ(wizard().GetDbHost(), L"h" + sTricky);
    EXPECT_EQ(wizard().GetDbUserName(), L"u" + sTricky);
    EXPECT_EQ(wizard().GetDbPassword(), L"p" + sTricky);
    EXPECT_EQ(wizard().GetRootName(), L"r" + sTricky);
    EXPECT_EQ(wizard().GetRootPassword(), L"rp" + sTricky);
    EXPECT_EQ(wizard().GetSecretKey(), L"k" + sTricky);
}

// Finish's lines, each for its condition and in order; only sound values run the creation.
TEST_F(BriskWizardChecks, EachMissingValueGivesItsLineInOrderAndOnlySoundValuesCreate)
{
    const std::map<std::wstring, std::wstring> kSound = {{L"dbusname", L"u"}, {L"dbpass", L"pw"}};
    const struct
    {
        const char* pszWhat;
        std::map<std::wstring, std::wstring> mChanges;
        std::wstring sLines;
    } kCases[] = {
        {"sound", {}, L""},
        {"no database, every field empty",
         {{L"usedb", L"0"}, {L"dbname", L""}, {L"dbhost", L""}, {L"dbusname", L""}, {L"dbpass", L""}},
         L""},
        {"no name, host and user",
         {{L"dbname", L""}, {L"dbhost", L""}, {L"dbusname", L""}},
         L"You must define database name\nYou must define database host\nYou must define user name\n"},
        {"no host", {{L"dbhost", L""}}, L"You must define database host\n"},
        {"a ';' in the host", {{L"dbhost", L"db;port=1"}}, L"The database host and name may not contain ';'\n"},
        {"a ';' in the name", {{L"dbname", L"shop;x"}}, L"The database host and name may not contain ';'\n"},
        {"a ';' with no database", {{L"usedb", L"0"}, {L"dbhost", L"a;b"}}, L""},
        {"Brisk 2.0 basic without a key", {{L"secret", L""}}, L"Secret key is empty\n"},
        {"Brisk 2.0 advanced without a key", {{L"briskver", L"1"}, {L"secret", L""}}, L"Secret key is empty\n"},
        {"Brisk 1.1 without a key", {{L"briskver", L"2"}, {L"secret", L""}}, L""},
        {"no key and no name",
         {{L"secret", L""}, {L"dbname", L""}},
         L"Secret key is empty\nYou must define database name\n"},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.pszWhat);
        QM::Testing::CTempFolder site;
        const std::wstring sPages = wizard().BeginRun(L"shop", site.W(), L"");
        std::map<std::wstring, std::wstring> mChanges = c.mChanges;
        for (const auto& [sName, sValue] : kSound)
            mChanges.emplace(sName, sValue);
        // The database steps are not what this checks: no root login, and a server that is not there
        // would fail the creation, so the database is left out of the sound cases' creation.
        const bool bUseDb = mChanges.count(L"usedb") == 0;
        if (bUseDb && c.sLines.empty())
            mChanges[L"usedb"] = L"0";
        aFrameworkRuns.clear();
        EXPECT_EQ(wizard().Validate(Result(Changed(sPages, mChanges))), c.sLines);
        EXPECT_EQ(aFrameworkRuns.size(), c.sLines.empty() ? 1u : 0u) << "the creation runs for sound values only";
    }
}

TEST_F(BriskWizardChecks, ACreatorsFailureIsShownTheWizardStaysOpenAndAFurtherFinishRunsItAgain)
{
    const std::wstring sPages = Begin();
    const std::wstring sResult = Result(Changed(sPages, {{L"usedb", L"0"}}));
    fnFramework = [] { throw Brisk::CBriskProjectExeption(L"Cannot download Brisk", __LINE__, __FILE__); };
    EXPECT_EQ(wizard().Validate(sResult),
              L"Cannot create Brisk project because error:\nCritical error: Cannot download Brisk\n");
    fnFramework = [] { throw std::runtime_error("out of memory"); };
    EXPECT_EQ(wizard().Validate(sResult),
              L"Cannot create Brisk project because error:\nCritical error: out of memory\n")
        << "an error on the worker comes back as the creator's";
    fnFramework = nullptr;
    EXPECT_EQ(wizard().Validate(sResult), L"");
    EXPECT_EQ(aFrameworkRuns.size(), 3u) << "each Finish runs the whole creation";
    EXPECT_FALSE(wizard().IsFinished()) << "only the host's Finish marks the run";
    EXPECT_NE(Win::ReadWholeFile(folder.W() + L"/config/web.php").find("'cookieValidationKey' => '" +
                                                                          Win::ToUtf8(KeyOf(sPages)) + "',"),
              std::string::npos)
        << "the key proposed reaches the basic template's configuration";

    // The creator's own framework step asks before it brings a release into a folder that holds
    // files already, and refused it fetches nothing.
    type.GetCreator().SetFrameworkStep(nullptr);
    windows.m_nAnswer = Win::IDNO;
    windows.m_aQuestions.clear();
    EXPECT_EQ(wizard().Validate(sResult), L"Cannot create Brisk project because error:\nCritical error: The folder " +
                                              folder.W() + L" is not empty; nothing was made\n");
    EXPECT_EQ(windows.m_aQuestions.size(), 1u);
    EXPECT_EQ(wizard().Validate(L"<root><page><control name=\"dbname\""), L"Cannot create Brisk project\n")
        << "a result that cannot be read";
}

TEST_F(BriskWizardChecks, AUserWithoutAPasswordIsMadeOnlyAfterTheQuestion)
{
    const std::wstring sPages = Begin();
    const std::wstring sResult =
        Result(Changed(sPages, {{L"dbusname", L"u"}, {L"rootname", L"root"}, {L"dbport", L"1"}}));
    windows.m_nAnswer = Win::IDNO;
    EXPECT_EQ(wizard().Validate(sResult), L"Enter a password for the database user\n");
    EXPECT_EQ(windows.m_aQuestions, std::vector<std::string>{"The database user has no password. Create it anyway?"});
    EXPECT_TRUE(aFrameworkRuns.empty());
    // Yes: the creation runs (and here fails at the server, which is not there), and the question
    // is not asked again in the run.
    windows.m_nAnswer = Win::IDYES;
    EXPECT_NE(wizard().Validate(sResult).find(L"Critical error: MyCQL connection failed:: "), std::wstring::npos);
    EXPECT_NE(wizard().Validate(sResult).find(L"Critical error: MyCQL connection failed:: "), std::wstring::npos);
    EXPECT_EQ(windows.m_aQuestions.size(), 2u);
    EXPECT_EQ(aFrameworkRuns.size(), 2u);
}

TEST_F(BriskWizardChecks, ACancelledRunReportsFalseAlsoAfterAFinishedOne)
{
    const std::wstring sPages = Begin();
    const std::wstring sResult = Result(Changed(sPages, {{L"usedb", L"0"}, {L"dbpass", L"secret-pw"}}));
    ASSERT_EQ(wizard().Validate(sResult), L"");
    wizard().Finish(sResult);
    EXPECT_TRUE(wizard().EndRun());
    EXPECT_EQ(wizard().GetDbPassword(), L"") << "nothing typed is kept after the run";
    Begin();
    EXPECT_FALSE(wizard().EndRun()) << "a run without Finish after a finished one";
    EXPECT_EQ(type.GetName(), L"Empty Brisk Site");
    EXPECT_EQ(type.GetDescription(), L"Empty project based on Brisk Framework");
    EXPECT_EQ(type.GetResultPath(), L"");
}

// Random value sets, some values emptied or holding ";", the template and the database box drawn
// too: Finish answers as the rules say, the getters hold what was typed, and the creation runs
// exactly for the sound sets (with a database it then stops at the server, which is not there).
TEST_F(BriskWizardChecks, RandomValueSetsAreCheckedAsTheRulesSay)
{
    std::mt19937 random(208);
    const std::wstring kChars = L"aZ09 &\"'<>]]\\%$\u00e9\u20ac";
    const auto text = [&](std::size_t nMax)
    {
        std::wstring s;
        for (std::size_t n = random() % (nMax + 1); n > 0; --n)
            s += kChars[random() % kChars.size()];
        return s;
    };
    for (int nRound = 0; nRound < 300; ++nRound)
    {
        SCOPED_TRACE(nRound);
        Begin();
        std::map<std::wstring, std::wstring> m;
        m[L"briskver"] = std::to_wstring(int(random() % 3));
        m[L"usedb"] = random() % 2 ? L"1" : L"0";
        for (const wchar_t* psz : {L"secret", L"dbname", L"dbusname", L"dbpass", L"rootname", L"rootpass"})
            m[psz] = random() % 4 == 0 ? std::wstring() : text(6);
        if (random() % 8 == 0)
            m[L"dbname"] += L";";
        // A host that answers at once: nothing listens on its port 1.
        const wchar_t* const kHosts[] = {L"", L"127.0.0.1", L"127.0.0.1;x"};
        m[L"dbhost"] = kHosts[random() % 3];
        m[L"dbport"] = L"1";
        const bool bUseDb = m[L"usedb"] == L"1";
        const bool b2 = m[L"briskver"] != L"2";

        std::wstring sLines;
        const auto rule = [&](bool bFailed, const wchar_t* psz)
        {
            if (bFailed)
                sLines += std::wstring(psz) + L"\n";
        };
        rule(b2 && m[L"secret"].empty(), L"Secret key is empty");
        if (bUseDb)
        {
            rule(m[L"dbname"].empty(), L"You must define database name");
            rule(m[L"dbhost"].empty(), L"You must define database host");
            rule(m[L"dbusname"].empty(), L"You must define user name");
            rule(m[L"dbhost"].find(L';') != std::wstring::npos || m[L"dbname"].find(L';') != std::wstring::npos,
                 L"The database host and name may not contain ';'");
        }
        const bool bQuestion = sLines.empty() && bUseDb && !m[L"rootname"].empty() && m[L"dbpass"].empty();

        aFrameworkRuns.clear();
        windows.m_aQuestions.clear();
        const std::wstring sAnswer = wizard().Validate(Result(Answers(m.begin(), m.end())));
        if (!sLines.empty())
            EXPECT_EQ(sAnswer, sLines);
        else if (bUseDb)
            EXPECT_EQ(sAnswer.rfind(L"Cannot create Brisk project because error:\nCritical error: MyCQL connection failed:: ", 0),
                      0u)
                << Win::ToUtf8(sAnswer);
        else
            EXPECT_EQ(sAnswer, L"");
        EXPECT_EQ(aFrameworkRuns.size(), sLines.empty() ? 1u : 0u);
        EXPECT_EQ(windows.m_aQuestions.size(), bQuestion ? 1u : 0u);
        EXPECT_EQ(wizard().GetVersion(), m[L"briskver"] == L"0" ? L"2b" : m[L"briskver"] == L"1" ? L"2a" : L"1");
        EXPECT_EQ(wizard().GetSecretKey(), m[L"secret"]);
        EXPECT_EQ(wizard().GetDbName(), m[L"dbname"]);
        EXPECT_EQ(wizard().GetDbPassword(), m[L"dbpass"]);
        EXPECT_EQ(wizard().GetRootPassword(), m[L"rootpass"]);
        EXPECT_EQ(wizard().IsUseDb(), bUseDb);
        EXPECT_EQ(wizard().GetDbPortNumber(), 1);
        if (sLines.empty() && !bUseDb && b2)
        {
            EXPECT_TRUE(Win::IsFile(CBriskProjectCreator::CookieKeyFile(folder.W(), wizard().GetVersion())));
        }
    }
}

// ---- The key ------------------------------------------------------------------------------

TEST_F(BriskWizardKey, TwoRunsProposeDifferentKeysOfSixteenLettersAndDigits)
{
    const std::wstring sAlphabet = kLetters;
    const VS aKeys = {KeyOf(Begin()), KeyOf(Begin())};
    for (const std::wstring& s : aKeys)
    {
        EXPECT_EQ(s.size(), 16u);
        EXPECT_EQ(s.find_first_not_of(sAlphabet), std::wstring::npos) << Win::ToUtf8(s);
    }
    EXPECT_NE(aKeys[0], aKeys[1]);
}

TEST_F(BriskWizardKey, AFailingRandomSourceProposesNoKeyWhichBrisk2RefusesAndBrisk1Accepts)
{
    wizard().SetRandomSource([](void*, std::size_t) { throw std::runtime_error("getrandom: no entropy"); });
    const std::wstring sPages = Begin();
    EXPECT_EQ(KeyOf(sPages), L"");
    for (const wchar_t* pszRadio : {L"0", L"1"})
        EXPECT_EQ(wizard().Validate(Result(Changed(sPages, {{L"usedb", L"0"}, {L"briskver", pszRadio}}))),
                  L"Secret key is empty\n");
    EXPECT_EQ(wizard().Validate(Result(Changed(sPages, {{L"usedb", L"0"}, {L"briskver", L"2"}}))), L"");
    // A key the user types is taken.
    EXPECT_EQ(wizard().Validate(Result(Changed(sPages, {{L"usedb", L"0"}, {L"secret", L"TypedByTheUser42"}}))), L"");
    EXPECT_EQ(wizard().GetSecretKey(), L"TypedByTheUser42");
    EXPECT_THROW(Brisk::GenerateSecretKey([](void*, std::size_t) { throw std::runtime_error("no"); }),
                 QM::PluginKit::CPluginException);
}

// Every letter equally likely: the counts of the letters of 10^5 keys against the chi-square bound
// of 61 degrees of freedom at the 0.00001 % level, so that sound keys fail it once in ten million
// runs (the folding of bytes onto letters the old mapping
// made gives a value in the hundred thousands).
TEST_F(BriskWizardKey, TheLettersOfAHundredThousandKeysPassAChiSquareTest)
{
    EXPECT_LT(PluginKitTests::LetterChiSquare([] { return Brisk::GenerateSecretKey(); }, kLetters, 16, 100000), 136.7)
        << "the letters are not drawn uniformly";
}

} // namespace
