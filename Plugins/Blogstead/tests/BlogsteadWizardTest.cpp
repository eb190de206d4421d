// The Blogstead site wizard without the program: the pages document it builds (pages, attributes,
// controls, labels and hints), the values read back from a result document, the checks Finish
// makes and the creator it then runs, and the project type's face.

#include "Lib/pluginkit/tests/WizardDocuments.h"
#include "Plugins/Blogstead/Components/Project/BXProjectWizard.h"
#include "Win/CodePage.h"

#include <gtest/gtest.h>

#include <array>
#include <cwchar>
#include <functional>
#include <map>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{

using Blogstead::CBXProjectWizard;
using Blogstead::SBXSiteValues;
using VS = std::vector<std::wstring>;
using WizardTest::Changed;
using WizardTest::PagesOf;
using WizardTest::Result;
using WizardTest::SPage;
using WizardTest::TAnswers;

// Records every run and does what the test asks of it.
class CRecordingCreator : public Blogstead::IBXSiteCreator
{
public:
    void Run(const std::wstring& sFolder, const SBXSiteValues& values) override
    {
        aFolders.push_back(sFolder);
        aValues.push_back(values);
        if (fnThen)
            fnThen();
    }
    VS aFolders;
    std::vector<SBXSiteValues> aValues;
    std::function<void()> fnThen;
};

struct WizardFixture : ::testing::Test
{
    void SetUp() override
    {
        wizard.Init(nullptr);
        wizard.SetCreator(pCreator);
    }
    std::shared_ptr<CRecordingCreator> pCreator = std::make_shared<CRecordingCreator>();
    CBXProjectWizard wizard;
};

using BlogsteadWizardPages = WizardFixture;
using BlogsteadWizardChecks = WizardFixture;

TEST_F(BlogsteadWizardPages, TheThreePagesComeInOrderWithTheirHeadersControlsAndInitialValues)
{
    const std::wstring sPages = wizard.BeginRun(L"blog", L"/srv/www/blog/", L"http://localhost/blog/");
    EXPECT_TRUE(sPages.starts_with(L"<root name=\"Blogstead project\">\n")) << Win::ToUtf8(sPages.substr(0, 60));
    const std::vector<SPage> aPages = PagesOf(sPages);
    ASSERT_EQ(aPages.size(), 3u);
    const struct
    {
        const wchar_t *pszName, *pszHeader, *pszSubHeader;
        std::vector<std::array<std::wstring, 3>> aControls;
    } kExpected[] = {
        {L"Basic",
         L"Basic options",
         L"To set up your Blogstead database, enter the following information",
         {{L"dbname", L"text", L"blog"},
          {L"dbusname", L"text", L""},
          {L"dbpass", L"password", L""},
          {L"rootname", L"text", L""},
          {L"rootpass", L"password", L""}}},
        {L"Advanced",
         L"Advanced options",
         L"These options are necessary only for some sites",
         {{L"dbhost", L"text", L"localhost"},
          {L"dbport", L"text", L""},
          {L"tabprefix", L"text", L"wp_"},
          {L"projecturl", L"text", L"http://localhost/blog/"}}},
        {L"Admin",
         L"Admin options",
         L"Enter information for administrator account",
         {{L"blogtitle", L"text", L""},
          {L"adminlogin", L"text", L""},
          {L"adminmail", L"text", L""},
          {L"adminpass", L"password", L""},
          {L"confirmpass", L"password", L""},
          {L"public", L"checkbox", L"1"}}},
    };
    for (std::size_t n = 0; n < aPages.size(); ++n)
    {
        SCOPED_TRACE(Win::ToUtf8(kExpected[n].pszName));
        const SPage& page = aPages[n];
        EXPECT_EQ(page.mAttributes.at(L"name"), kExpected[n].pszName);
        EXPECT_EQ(page.mAttributes.at(L"header"), kExpected[n].pszHeader);
        EXPECT_EQ(page.mAttributes.at(L"subheader"), kExpected[n].pszSubHeader);
        EXPECT_EQ(page.mAttributes.at(L"headercolor"), L"#FFFFFF");
        EXPECT_EQ(page.mAttributes.at(L"subheadercolor"), L"#CCF7FF");
        EXPECT_EQ(page.aControls, kExpected[n].aControls);
        // Every input a control reads back is in the body, under its name and of its type.
        for (const auto& control : page.aControls)
            EXPECT_NE(page.sBody.find(L"<input type=\"" + control[1] + L"\" name=\"" + control[0] + L"\""),
                      std::wstring::npos)
                << Win::ToUtf8(control[0]);
        EXPECT_NE(page.sBody.find(L"menu_top2.gif"), std::wstring::npos) << "the frame";
    }
    EXPECT_NE(sPages.find(L"Plugins/BlogsteadData/blogstead_head.gif"), std::wstring::npos);
    EXPECT_NE(sPages.find(L"Plugins/BlogsteadData/blogstead_b.gif"), std::wstring::npos);
}

// The labels and hints of every page, in page order; the required ones with the red star.
TEST_F(BlogsteadWizardPages, EveryLabelAndHintStandsInItsPageInOrder)
{
    const std::vector<SPage> aPages = PagesOf(wizard.BeginRun(L"blog", L"/srv/www/blog/", L""));
    const std::wstring kStar = L"<font color=\"red\">*</font>";
    const std::vector<VS> kTexts = {
        {kStar + L"Database name:", L"The name of the MySQL database where your Blogstead data will be stored",
         kStar + L"User name:", L"Used for connection with MySQL server", L">User password:",
         L"Used for connection with MySQL server", L">Root login<", L"Used to create a MySQL user", L">Root password<",
         L"Used to create a MySQL user"},
        {kStar + L"Database host:", L"If your database is located on a different server, specify host name here",
         L">Database port:", L"If database server runs on a non-standard port, specify its number", L">Table prefix:",
         L"You can store multiple Blogstead installations in one database if you provide an unique prefix for each "
         L"installation",
         L">URL for project:", L"Using to run install scipt"},
        // Title, login, password, confirmation, e-mail, public: the rows in this order.
        {L">Site Title:", L"Title for you site", kStar + L"Administrator login:", L"Username for Administrator account",
         kStar + L"Administrator's password:", L"Administrator's password", kStar + L"Confirm password:",
         L"<p id=\"confirmtext\">Confirm password</p>", L">Administrator's email<", L"Administrator's email",
         L">Public<", L"type=\"checkbox\" name=\"public\"",
         L"Allow my site to appear in search engines like Google and Technorati", L"function confPwd()",
         L"</body>\n</html>\n"}};
    ASSERT_EQ(aPages.size(), kTexts.size());
    for (std::size_t n = 0; n < aPages.size(); ++n)
    {
        std::size_t nAt = 0;
        for (const std::wstring& sText : kTexts[n])
        {
            const std::size_t nFound = aPages[n].sBody.find(sText, nAt);
            EXPECT_NE(nFound, std::wstring::npos) << Win::ToUtf8(sText) << " after position " << nAt << " of page " << n;
            if (nFound != std::wstring::npos)
                nAt = nFound + sText.size();
        }
    }
    // The password inputs carry their ids for the script, which closes the page once, at its end.
    for (const wchar_t* psz : {L"id=\"adminpass\"", L"id=\"confirmpass\"", L"addEventListener(\"keyup\", confPwd"})
        EXPECT_NE(aPages[2].sBody.find(psz), std::wstring::npos) << Win::ToUtf8(psz);
    EXPECT_EQ(aPages[2].sBody.find(L"</body>\n</html>\n"), aPages[2].sBody.size() - 16) << "closed once, at the end";
}

// A name, folder or address with markup shows in the page as escaped text and comes back as typed.
TEST_F(BlogsteadWizardPages, ANameFolderOrAddressWithMarkupComesBackAsTyped)
{
    const std::wstring sTricky = L"a&b\"c<d>e]]>f'g";
    const std::wstring sUrl = L"http://localhost/index.php?site=a&b=" + sTricky;
    const std::wstring sPages = wizard.BeginRun(sTricky, L"/srv/" + sTricky + L"/", sUrl);
    EXPECT_NE(sPages.find(L"value=\"http://localhost/index.php?site=a&amp;b="), std::wstring::npos);
    const TAnswers aAnswers = QM::PluginKit::CWizardPages::ReadAnswers(sPages);
    ASSERT_GE(aAnswers.size(), 9u);
    EXPECT_EQ(aAnswers[0], (std::pair<std::wstring, std::wstring>{L"dbname", sTricky}));
    EXPECT_EQ(aAnswers[8], (std::pair<std::wstring, std::wstring>{L"projecturl", sUrl}));
    EXPECT_EQ(wizard.GetProjectFolder(), L"/srv/" + sTricky + L"/");
    EXPECT_EQ(wizard.GetValues().sProjectUrl, sUrl) << "the address given is the run's value from the start";
}

// The values read back: the port's text and number, the public box; every other text as it stands.
TEST_F(BlogsteadWizardChecks, TheValuesReadBackAreTheTypedOnesWithThePortAndPublicBoxDecoded)
{
    const struct
    {
        const wchar_t* pszPort;
        const wchar_t* pszPublic;
        int nPort;
        bool bPublic;
    } kCases[] = {
        {L"", L"1", 0, true},       // untouched: the box starts ticked
        {L"3307", L"-1", 3307, true}, // a ticked box as the host gives it
        {L"3306", L"0", 3306, false}, // unticked
        {L"0", L"", 0, false},
        {L" 3308x", L"2", 3308, true},
    };
    const std::wstring sTricky = L"x&y\"z<w>]]>'\\;$?>";
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(Win::ToUtf8(std::wstring(c.pszPort) + L" " + c.pszPublic));
        pCreator->aValues.clear();
        pCreator->aFolders.clear();
        const std::wstring sPages = wizard.BeginRun(L"blog", L"/srv/www/blog/", L"http://localhost:8080/blog/");
        const std::wstring sResult = Result(Changed(sPages, {{L"dbport", c.pszPort},
                                                             {L"public", c.pszPublic},
                                                             {L"dbusname", L"u" + sTricky},
                                                             {L"dbpass", L"p" + sTricky},
                                                             {L"rootname", L"root"},
                                                             {L"rootpass", L"r" + sTricky},
                                                             {L"blogtitle", L"T" + sTricky},
                                                             {L"adminlogin", L"boss"},
                                                             {L"adminpass", L"a" + sTricky},
                                                             {L"confirmpass", L"a" + sTricky},
                                                             {L"adminmail", L"boss@example.org"}}));
        EXPECT_EQ(wizard.Validate(sResult), L"");
        ASSERT_EQ(pCreator->aValues.size(), 1u) << "one run of the creator";
        SBXSiteValues expected;
        expected.sDbHost = L"localhost";
        expected.sDbPort = c.pszPort;
        expected.nDbPort = c.nPort;
        expected.sDbName = L"blog";
        expected.sTablePrefix = L"wp_";
        expected.sDbUser = L"u" + sTricky;
        expected.sDbPassword = L"p" + sTricky;
        expected.sRootName = L"root";
        expected.sRootPassword = L"r" + sTricky;
        expected.sProjectUrl = L"http://localhost:8080/blog/";
        expected.sBlogTitle = L"T" + sTricky;
        expected.sAdminLogin = L"boss";
        expected.sAdminPassword = expected.sConfirmPassword = L"a" + sTricky;
        expected.sAdminMail = L"boss@example.org";
        expected.bPublic = c.bPublic;
        EXPECT_TRUE(pCreator->aValues[0] == expected);
        EXPECT_EQ(pCreator->aFolders, VS{L"/srv/www/blog/"});
    }
}

// The lines of Finish's checks, each for its condition and in their order.
TEST_F(BlogsteadWizardChecks, EachMissingOrUnequalValueGivesItsLineInOrderAndNoCreation)
{
    const std::wstring kUser = L"You must define user name\n";
    const std::wstring kLogin = L"You must define Admin Login\n";
    const std::wstring kPass = L"You must define Admin password\n";
    const std::wstring kUnequal = L"Admin passwords are not equal\n";
    const std::map<std::wstring, std::wstring> kSound = {
        {L"dbusname", L"u"}, {L"adminlogin", L"boss"}, {L"adminpass", L"pw"}, {L"confirmpass", L"pw"}};
    const struct
    {
        const char* pszWhat;
        std::map<std::wstring, std::wstring> mChanges;
        std::wstring sLines;
    } kCases[] = {
        {"untouched", {}, kUser + kLogin + kPass},
        {"no database name", {{L"dbname", L""}}, L"You must define database name\n"},
        {"no host", {{L"dbhost", L""}}, L"You must define database host\n"},
        {"no user", {{L"dbusname", L""}}, kUser},
        {"no login", {{L"adminlogin", L""}}, kLogin},
        {"no password, none confirmed", {{L"adminpass", L""}, {L"confirmpass", L""}}, kPass},
        {"no password, one confirmed", {{L"adminpass", L""}}, kPass + kUnequal},
        {"unconfirmed", {{L"confirmpass", L""}}, kUnequal},
        {"another case", {{L"confirmpass", L"PW"}}, kUnequal},
        {"all at once",
         {{L"dbname", L""},
          {L"dbhost", L""},
          {L"dbusname", L""},
          {L"adminlogin", L""},
          {L"adminpass", L"a"},
          {L"confirmpass", L"b"}},
         L"You must define database name\nYou must define database host\n" + kUser + kLogin + kUnequal},
        {"no title, mail, port or prefix", {{L"blogtitle", L""}, {L"adminmail", L""}, {L"tabprefix", L""}}, L""},
        {"sound", {}, L""},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.pszWhat);
        const std::wstring sPages = wizard.BeginRun(L"blog", L"/srv/www/blog/", L"");
        std::map<std::wstring, std::wstring> mChanges = c.mChanges;
        if (std::string(c.pszWhat) != "untouched")
            for (const auto& [sName, sValue] : kSound)
                mChanges.emplace(sName, sValue);
        pCreator->aValues.clear();
        EXPECT_EQ(wizard.Validate(Result(Changed(sPages, mChanges))), c.sLines);
        EXPECT_EQ(pCreator->aValues.size(), c.sLines.empty() ? 1u : 0u) << "the creator runs for sound values only";
    }
}

TEST_F(BlogsteadWizardChecks, ACreatorsErrorIsShownAndAFurtherFinishRunsItAgain)
{
    const std::wstring sPages = wizard.BeginRun(L"blog", L"/srv/www/blog/", L"");
    const std::wstring sResult = Result(Changed(
        sPages, {{L"dbusname", L"u"}, {L"adminlogin", L"boss"}, {L"adminpass", L"p"}, {L"confirmpass", L"p"}}));
    pCreator->fnThen = [] { throw Blogstead::CBXProjectExeption(L"Cannot connect to MySQL server", __LINE__, __FILE__); };
    EXPECT_EQ(wizard.Validate(sResult),
              L"Cannot create Blogstead project because error:\nCritical error: Cannot connect to MySQL server\n");
    pCreator->fnThen = [] { throw std::runtime_error("out of memory"); };
    EXPECT_EQ(wizard.Validate(sResult), L"Cannot create Blogstead project\n");
    pCreator->fnThen = nullptr;
    EXPECT_EQ(wizard.Validate(sResult), L"");
    EXPECT_EQ(pCreator->aValues.size(), 3u) << "each Finish runs the whole creation";
    EXPECT_FALSE(wizard.IsFinished()) << "only the host's Finish marks the run";
    // Cancelled after the failures: the run was not finished.
    EXPECT_FALSE(wizard.EndRun());

    wizard.SetCreator(nullptr);
    EXPECT_EQ(wizard.Validate(sResult),
              L"Cannot create Blogstead project because error:\nCritical error: No Blogstead site creator is installed\n");
    EXPECT_EQ(wizard.Validate(L"<root><page><control name=\"dbname\""), L"Cannot create Blogstead project\n")
        << "a result that cannot be read";
}

TEST_F(BlogsteadWizardChecks, AFinishedRunIsReportedOnceAndItsValuesAndPagesAreOverwritten)
{
    const std::wstring sPages = wizard.BeginRun(L"blog", L"/srv/www/blog/", L"http://localhost/blog/");
    const std::wstring sResult = Result(Changed(
        sPages, {{L"dbusname", L"u"}, {L"adminlogin", L"boss"}, {L"adminpass", L"secret-pw"}, {L"confirmpass", L"secret-pw"}}));
    ASSERT_EQ(wizard.Validate(sResult), L"");
    wizard.Finish(sResult);
    EXPECT_TRUE(wizard.IsFinished());
    EXPECT_EQ(wizard.GetValues().sAdminPassword, L"secret-pw");
    EXPECT_TRUE(wizard.EndRun());
    EXPECT_FALSE(wizard.IsFinished());
    EXPECT_TRUE(wizard.GetValues() == SBXSiteValues()) << "nothing typed is kept after the run";
    wizard.BeginRun(L"other", L"/srv/www/other/", L"");
    EXPECT_FALSE(wizard.EndRun()) << "a run without Finish after a finished one";
}

// Random value sets, some values emptied, the passwords equal or not, every text drawn from
// letters and markup: Finish answers as the rules say, and the creator gets exactly the set when
// it is sound and is not run otherwise.
TEST_F(BlogsteadWizardChecks, RandomValueSetsAreCheckedAsTheRulesSayAndReachTheCreatorExactly)
{
    std::mt19937 random(197);
    const std::wstring kChars = L"aZ09 &\"'<>]]\\;%$?\u00e9\u20ac";
    const auto text = [&](std::size_t nMax)
    {
        std::wstring s;
        for (std::size_t n = random() % (nMax + 1); n > 0; --n)
            s += kChars[random() % kChars.size()];
        return s;
    };
    const VS kNames = {L"dbhost",     L"dbport",    L"dbname",    L"tabprefix",  L"dbusname",    L"dbpass",
                       L"rootname",   L"rootpass",  L"projecturl", L"blogtitle", L"adminlogin", L"adminpass",
                       L"confirmpass", L"adminmail"};
    for (int nRound = 0; nRound < 400; ++nRound)
    {
        SCOPED_TRACE(nRound);
        wizard.BeginRun(L"blog", L"/srv/www/blog/", L"");
        std::map<std::wstring, std::wstring> mValues;
        for (const std::wstring& sName : kNames)
            mValues[sName] = random() % 4 == 0 ? std::wstring() : text(6);
        if (random() % 2)
            mValues[L"confirmpass"] = mValues[L"adminpass"];
        const bool bPublic = random() % 2;
        TAnswers aResult(mValues.begin(), mValues.end());
        aResult.emplace_back(L"public", bPublic ? L"-1" : L"0");
        aResult.emplace_back(L"unknown", L"ignored");

        std::wstring sLines;
        const auto rule = [&](bool bFailed, const wchar_t* psz)
        {
            if (bFailed)
                sLines += std::wstring(psz) + L"\n";
        };
        rule(mValues[L"dbname"].empty(), L"You must define database name");
        rule(mValues[L"dbhost"].empty(), L"You must define database host");
        rule(mValues[L"dbusname"].empty(), L"You must define user name");
        rule(mValues[L"adminlogin"].empty(), L"You must define Admin Login");
        rule(mValues[L"adminpass"].empty(), L"You must define Admin password");
        rule(mValues[L"adminpass"] != mValues[L"confirmpass"], L"Admin passwords are not equal");

        pCreator->aValues.clear();
        ASSERT_EQ(wizard.Validate(Result(aResult)), sLines);
        ASSERT_EQ(pCreator->aValues.size(), sLines.empty() ? 1u : 0u);
        const SBXSiteValues& got = wizard.GetValues();
        EXPECT_EQ(got.bPublic, bPublic);
        EXPECT_EQ(got.nDbPort, mValues[L"dbport"].empty() ? 0 : int(std::wcstol(mValues[L"dbport"].c_str(), nullptr, 10)));
        EXPECT_EQ(got.sDbPassword, mValues[L"dbpass"]);
        EXPECT_EQ(got.sRootPassword, mValues[L"rootpass"]);
        EXPECT_EQ(got.sProjectUrl, mValues[L"projecturl"]);
        EXPECT_EQ(got.sBlogTitle, mValues[L"blogtitle"]);
        EXPECT_EQ(got.sAdminMail, mValues[L"adminmail"]);
        if (sLines.empty())
        {
            EXPECT_TRUE(pCreator->aValues[0] == got);
        }
    }
}

TEST(BlogsteadProjectType, ItsNameDescriptionAndAnEmptyResultPath)
{
    Blogstead::CBXProjectType type;
    type.Init(nullptr);
    EXPECT_EQ(type.GetName(), L"Empty Blogstead Site");
    EXPECT_EQ(type.GetDescription(), L"Empty project based on Blogstead CMS");
    EXPECT_EQ(type.GetResultPath(), L"");
    // Without a frame the wizard cannot show: the run is not finished.
    EXPECT_EQ(type.CreateProject(L"blog", L"/tmp/blog/", L""), 0);
    EXPECT_EQ(type.GetResultPath(), L"");
}

} // namespace
