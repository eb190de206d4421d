// The Vellum site wizard without the program: the pages document it builds (pages, attributes,
// controls, labels and hints), the values read back from a result document, the checks Finish
// makes and the creator it then runs, and the site secret.

#include "Lib/pluginkit/PluginException.h"
#include "Lib/pluginkit/tests/LetterChiSquare.h"
#include "Lib/pluginkit/tests/WizardDocuments.h"
#include "Plugins/Vellum/Components/Project/VellumProjectWizard.h"
#include "Win/CodePage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <map>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{

using Vellum::CVellumProjectWizard;
using Vellum::SVellumSiteValues;
using VS = std::vector<std::wstring>;
using WizardTest::Changed;
using WizardTest::PagesOf;
using WizardTest::Result;
using WizardTest::SPage;

constexpr wchar_t kLetters[] = L"0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";

// Records every run and does what the test asks of it.
class CRecordingCreator : public Vellum::IVellumSiteCreator
{
public:
    void Run(const std::wstring& sFolder, const SVellumSiteValues& values) override
    {
        aFolders.push_back(sFolder);
        aValues.push_back(values);
        if (fnThen)
            fnThen();
    }
    VS aFolders;
    std::vector<SVellumSiteValues> aValues;
    std::function<void()> fnThen;
};

// The secret the Site page proposes.
std::wstring SecretOf(const std::wstring& sPages)
{
    for (const auto& [sName, sValue] : QM::PluginKit::CWizardPages::ReadAnswers(sPages))
        if (sName == L"secret")
            return sValue;
    ADD_FAILURE() << "no secret among the controls";
    return {};
}

struct WizardFixture : ::testing::Test
{
    void SetUp() override
    {
        wizard.Init(nullptr);
        wizard.SetCreator(pCreator);
    }
    std::shared_ptr<CRecordingCreator> pCreator = std::make_shared<CRecordingCreator>();
    CVellumProjectWizard wizard;
};

using VellumWizardPages = WizardFixture;
using VellumWizardChecks = WizardFixture;
using VellumSiteSecret = WizardFixture;

TEST_F(VellumWizardPages, TheSixPagesComeInOrderWithTheirHeadersControlsAndInitialValues)
{
    const std::wstring sPages = wizard.BeginRun(L"shop", L"/srv/www/shop/", L"http://localhost/shop/");
    const std::vector<SPage> aPages = PagesOf(sPages);
    ASSERT_EQ(aPages.size(), 6u);
    const std::wstring sSecret = SecretOf(sPages);
    const struct
    {
        const wchar_t *pszName, *pszHeader, *pszSubHeader;
        std::vector<std::array<std::wstring, 3>> aControls;
    } kExpected[] = {
        {L"Version", L"Vellum! version", L"Select version of Vellum!", {{L"vellumver", L"radio", L""}}},
        {L"Basic",
         L"Basic options",
         L"To set up your Vellum! database, enter the following information",
         {{L"dbname", L"text", L"shop"},
          {L"dbusname", L"text", L""},
          {L"dbpass", L"password", L""},
          {L"rootname", L"text", L""},
          {L"rootpass", L"password", L""}}},
        {L"Advanced",
         L"Advanced options",
         L"These options are necessary only for some sites",
         {{L"dbhost", L"text", L"localhost"}, {L"dbport", L"text", L""}, {L"tabprefix", L"text", L"jos_"}}},
        {L"Admin",
         L"Admin options",
         L"Enter information for administrator account",
         {{L"adminlogin", L"text", L"Admin"},
          {L"adminmail", L"text", L""},
          {L"adminpass", L"password", L""},
          {L"confirmpass", L"password", L""}}},
        {L"FTP",
         L"FTP settings",
         L"Enter FTP settings",
         {{L"ftenable", L"checkbox", L"0"},
          {L"ftphost", L"text", L""},
          {L"ftpport", L"text", L"21"},
          {L"ftpuser", L"text", L""},
          {L"ftppass", L"password", L""},
          {L"ftproot", L"text", L""}}},
        {L"Site",
         L"Site settings",
         L"Vellum! settings",
         {{L"sitename", L"text", L""},
          {L"secret", L"text", sSecret},
          {L"tmppath", L"text", L"/tmp"},
          {L"logpath", L"text", L"/var/logs"},
          {L"mailfrom", L"text", L""},
          {L"fromname", L"text", L""}}},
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
        EXPECT_EQ(page.aControls, kExpected[n].aControls);
        // Every input a control reads back is in the body, under its name.
        for (const auto& control : page.aControls)
            EXPECT_NE(page.sBody.find(L"name=\"" + control[0] + L"\""), std::wstring::npos) << Win::ToUtf8(control[0]);
        EXPECT_NE(page.sBody.find(L"menu_top2.gif"), std::wstring::npos) << "the frame";
    }
    EXPECT_NE(sPages.find(L"Plugins/VellumData/vellum_head.gif"), std::wstring::npos);
    EXPECT_NE(sPages.find(L"Plugins/VellumData/vellum_b.gif"), std::wstring::npos);
}

// The labels and hints of every page, in page order; the required ones with the red star.
TEST_F(VellumWizardPages, EveryLabelAndHintStandsInItsPageInOrder)
{
    const std::vector<SPage> aPages = PagesOf(wizard.BeginRun(L"shop", L"/srv/www/shop/", L""));
    const std::vector<VS> kTexts = {
        {L"Vellum! version:", L"CMS 3.x", L"CMS 2.5"},
        {L"<font color=\"red\">*</font>Database name:",
         L"The name of the MySQL database where your Vellum! data will be stored",
         L"<font color=\"red\">*</font>User name:", L"Used for connection with MySQL server", L">User password:",
         L"Used for connection with MySQL server", L">Root login<", L"Used to create a MySQL user", L">Root password<",
         L"Used to create a MySQL user"},
        {L"<font color=\"red\">*</font>Database host:",
         L"If your database is located on a different server, specify host name here", L">Database port:",
         L"If database server runs on a non-standard port, specify its number", L">Table prefix:",
         L"You can store multiple Vellum! installations in one database if you provide an unique prefix for each "
         L"installation"},
        {L"<font color=\"red\">*</font>Administrator login:", L"Username for Administrator account",
         L"<font color=\"red\">*</font>Administrator's password:", L"Administrator's password",
         L">Confirm password:", L"<p id=\"confirmtext\">Confirm password</p>", L">Administrator's email:",
         L"Administrator's email", L"function confPwd()", L"</body>\n</html>\n"},
        {L"Enable FTP", L">FTP host:", L"FTP host", L">FTP port:", L"FTP port", L">FTP user:", L"FTP user",
         L">FTP password:", L"FTP password", L">FTP root:", L"Path to root folder"},
        {L">Site name:", L"Website name", L">Secret:",
         L"Random sequence of alphanumeric characters in upper and lower case", L">Tmp path:",
         L"Absolute path to the tmp directory within the root directory of Vellum! installation", L">Log path:",
         L"Absolute path to web server log directory", L">Mail from:", L"Website email address", L">From name:",
         L"Website name"}};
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
    // The password inputs carry their ids for the script; the secret is the one shown only once.
    for (const wchar_t* psz : {L"id=\"adminpass\"", L"id=\"confirmpass\"", L"type=\"password\" name=\"adminpass\""})
        EXPECT_NE(aPages[3].sBody.find(psz), std::wstring::npos) << Win::ToUtf8(psz);
    EXPECT_EQ(aPages[3].sBody.find(L"</body>\n</html>\n"), aPages[3].sBody.size() - 16) << "closed once, at the end";
}

TEST_F(VellumWizardPages, ANameOrFolderWithMarkupComesBackAsTyped)
{
    const std::wstring sTricky = L"a&b\"c<d>e]]>f'g";
    const std::wstring sPages = wizard.BeginRun(sTricky, L"/srv/" + sTricky + L"/", L"");
    const auto aAnswers = QM::PluginKit::CWizardPages::ReadAnswers(sPages);
    ASSERT_GT(aAnswers.size(), 1u);
    EXPECT_EQ(aAnswers[1], (std::pair<std::wstring, std::wstring>{L"dbname", sTricky}));
    EXPECT_EQ(wizard.GetProjectFolder(), L"/srv/" + sTricky + L"/");
}

// The values read back: the release from the radio's index, the port's text and number, the
// FTP box; every other text as it stands.
TEST_F(VellumWizardChecks, TheValuesReadBackAreTheTypedOnesWithTheReleasePortAndFtpFlagDecoded)
{
    const struct
    {
        const wchar_t* pszRadio;
        const wchar_t* pszPort;
        const wchar_t* pszFtp;
        const wchar_t* pszRelease;
        int nPort;
        bool bFtp;
    } kCases[] = {
        {L"-1", L"", L"0", L"3.x", 0, false},   // nothing checked, port empty
        {L"0", L"3307", L"-1", L"3.x", 3307, true}, // "CMS 3.x", a ticked box
        {L"1", L"3306", L"1", L"2.5", 3306, true},  // "CMS 2.5"
        {L"", L"0", L"0", L"3.x", 0, false},
    };
    const std::wstring sTricky = L"x&y\"z<w>]]>'\\;";
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(Win::ToUtf8(std::wstring(c.pszRadio) + L" " + c.pszPort));
        pCreator->aValues.clear();
        pCreator->aFolders.clear();
        const std::wstring sPages = wizard.BeginRun(L"shop", L"/srv/www/shop/", L"");
        const std::wstring sResult = Result(Changed(sPages, {{L"vellumver", c.pszRadio},
                                                             {L"dbport", c.pszPort},
                                                             {L"ftenable", c.pszFtp},
                                                             {L"dbusname", L"u" + sTricky},
                                                             {L"dbpass", L"p" + sTricky},
                                                             {L"rootname", L"root"},
                                                             {L"rootpass", L"r" + sTricky},
                                                             {L"adminpass", L"a" + sTricky},
                                                             {L"confirmpass", L"a" + sTricky},
                                                             {L"adminmail", L"boss@example.org"},
                                                             {L"sitename", L"S" + sTricky},
                                                             {L"ftphost", L"ftp.example.org"},
                                                             {L"ftpuser", L"f"},
                                                             {L"ftppass", L"fp" + sTricky},
                                                             {L"ftproot", L"/www"},
                                                             {L"mailfrom", L"site@example.org"},
                                                             {L"fromname", L"Shop"}}));
        const std::wstring sSecret = SecretOf(sPages);
        EXPECT_EQ(wizard.Validate(sResult), L"");
        ASSERT_EQ(pCreator->aValues.size(), 1u) << "one run of the creator";
        SVellumSiteValues expected;
        expected.sDbHost = L"localhost";
        expected.sDbPort = c.pszPort;
        expected.nDbPort = c.nPort;
        expected.sDbName = L"shop";
        expected.sTablePrefix = L"jos_";
        expected.sDbUser = L"u" + sTricky;
        expected.sDbPassword = L"p" + sTricky;
        expected.sRootName = L"root";
        expected.sRootPassword = L"r" + sTricky;
        expected.sAdminLogin = L"Admin";
        expected.sAdminPassword = expected.sConfirmPassword = L"a" + sTricky;
        expected.sAdminMail = L"boss@example.org";
        expected.sSiteName = L"S" + sTricky;
        expected.sSecret = sSecret;
        expected.sFtpHost = L"ftp.example.org";
        expected.sFtpPort = L"21";
        expected.sFtpUser = L"f";
        expected.sFtpPassword = L"fp" + sTricky;
        expected.sFtpRoot = L"/www";
        expected.bFtpEnable = c.bFtp;
        expected.sTmpPath = L"/tmp";
        expected.sLogPath = L"/var/logs";
        expected.sMailFrom = L"site@example.org";
        expected.sFromName = L"Shop";
        expected.sVellumVersion = c.pszRelease;
        EXPECT_TRUE(pCreator->aValues[0] == expected);
        EXPECT_EQ(pCreator->aFolders, VS{L"/srv/www/shop/"});
    }
}

// The lines of Finish's checks, each for its condition and in their order.
TEST_F(VellumWizardChecks, EachMissingOrUnequalValueGivesItsLineInOrderAndNoCreation)
{
    const std::wstring kUser = L"You must define user name\n";
    const std::wstring kPass = L"You must define Admin password\n";
    const std::wstring kUnequal = L"Admin passwords are not equal\n";
    const std::map<std::wstring, std::wstring> kSound = {
        {L"dbusname", L"u"}, {L"adminpass", L"pw"}, {L"confirmpass", L"pw"}};
    const struct
    {
        const char* pszWhat;
        std::map<std::wstring, std::wstring> mChanges;
        std::wstring sLines;
    } kCases[] = {
        {"untouched", {}, kUser + kPass},
        {"no database name", {{L"dbname", L""}}, L"You must define database name\n"},
        {"no host", {{L"dbhost", L""}}, L"You must define database host\n"},
        {"no user", {{L"dbusname", L""}}, kUser},
        {"no login", {{L"adminlogin", L""}}, L"You must define Admin Login\n"},
        {"no password, none confirmed", {{L"adminpass", L""}, {L"confirmpass", L""}}, kPass},
        {"no password, one confirmed", {{L"adminpass", L""}}, kPass + kUnequal},
        {"unconfirmed", {{L"confirmpass", L""}}, kUnequal},
        {"another case", {{L"confirmpass", L"PW"}}, kUnequal},
        {"no secret", {{L"secret", L""}}, L"Cannot generate the site secret\n"},
        {"all at once",
         {{L"dbname", L""},
          {L"dbhost", L""},
          {L"dbusname", L""},
          {L"adminlogin", L""},
          {L"adminpass", L"a"},
          {L"confirmpass", L"b"},
          {L"secret", L""}},
         L"You must define database name\nYou must define database host\n" + kUser +
             L"You must define Admin Login\n" + kUnequal + L"Cannot generate the site secret\n"},
        {"sound", {}, L""},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.pszWhat);
        const std::wstring sPages = wizard.BeginRun(L"shop", L"/srv/www/shop/", L"");
        std::map<std::wstring, std::wstring> mChanges = c.mChanges;
        if (std::string(c.pszWhat) != "untouched")
            for (const auto& [sName, sValue] : kSound)
                mChanges.emplace(sName, sValue);
        pCreator->aValues.clear();
        EXPECT_EQ(wizard.Validate(Result(Changed(sPages, mChanges))), c.sLines);
        EXPECT_EQ(pCreator->aValues.size(), c.sLines.empty() ? 1u : 0u) << "the creator runs for sound values only";
    }
}

TEST_F(VellumWizardChecks, ACreatorsErrorIsShownAndAFurtherFinishRunsItAgain)
{
    const std::wstring sPages = wizard.BeginRun(L"shop", L"/srv/www/shop/", L"");
    const std::wstring sResult = Result(Changed(sPages, {{L"dbusname", L"u"}, {L"adminpass", L"p"}, {L"confirmpass", L"p"}}));
    pCreator->fnThen = [] { throw Vellum::CVellumProjectExeption(L"MySQL connection failed:: no server", __LINE__, __FILE__); };
    EXPECT_EQ(wizard.Validate(sResult),
              L"Cannot create Vellum project because error:\nCritical error: MySQL connection failed:: no server\n");
    pCreator->fnThen = [] { throw std::runtime_error("out of memory"); };
    EXPECT_EQ(wizard.Validate(sResult), L"Cannot create Vellum project\n");
    pCreator->fnThen = nullptr;
    EXPECT_EQ(wizard.Validate(sResult), L"");
    EXPECT_EQ(pCreator->aValues.size(), 3u) << "each Finish runs the whole creation";
    EXPECT_FALSE(wizard.IsFinished()) << "only the host's Finish marks the run";

    wizard.SetCreator(nullptr);
    EXPECT_EQ(wizard.Validate(sResult),
              L"Cannot create Vellum project because error:\nCritical error: No Vellum site creator is installed\n");
    EXPECT_EQ(wizard.Validate(L"<root><page><control name=\"dbname\""), L"Cannot create Vellum project\n")
        << "a result that cannot be read";
}

TEST_F(VellumWizardChecks, AFinishedRunIsReportedOnceAndItsValuesAndPagesAreOverwritten)
{
    const std::wstring sPages = wizard.BeginRun(L"shop", L"/srv/www/shop/", L"");
    const std::wstring sResult =
        Result(Changed(sPages, {{L"dbusname", L"u"}, {L"adminpass", L"secret-pw"}, {L"confirmpass", L"secret-pw"}}));
    ASSERT_EQ(wizard.Validate(sResult), L"");
    wizard.Finish(sResult);
    EXPECT_TRUE(wizard.IsFinished());
    EXPECT_EQ(wizard.GetValues().sAdminPassword, L"secret-pw");
    EXPECT_TRUE(wizard.EndRun());
    EXPECT_FALSE(wizard.IsFinished());
    EXPECT_TRUE(wizard.GetValues() == SVellumSiteValues()) << "nothing typed is kept after the run";
    wizard.BeginRun(L"other", L"/srv/www/other/", L"");
    EXPECT_FALSE(wizard.EndRun()) << "a run without Finish after a finished one";
}

// Random value sets, some values emptied, the passwords equal or not, every text drawn from
// letters and markup: Finish answers as the rules say, and the creator gets exactly the set when
// it is sound and is not run otherwise.
TEST_F(VellumWizardChecks, RandomValueSetsAreCheckedAsTheRulesSayAndReachTheCreatorExactly)
{
    std::mt19937 random(189);
    const std::wstring kChars = L"aZ09 &\"'<>]]\\;%\u00e9\u20ac";
    const auto text = [&](std::size_t nMax)
    {
        std::wstring s;
        for (std::size_t n = random() % (nMax + 1); n > 0; --n)
            s += kChars[random() % kChars.size()];
        return s;
    };
    const VS kNames = {L"dbhost",    L"dbport",    L"dbname",      L"tabprefix", L"dbusname", L"dbpass",
                       L"rootname",  L"rootpass",  L"adminlogin",  L"adminpass", L"confirmpass", L"adminmail",
                       L"sitename",  L"secret",    L"ftphost",     L"ftpport",   L"ftpuser",  L"ftppass",
                       L"ftproot",   L"tmppath",   L"logpath",     L"mailfrom",  L"fromname"};
    for (int nRound = 0; nRound < 400; ++nRound)
    {
        SCOPED_TRACE(nRound);
        wizard.BeginRun(L"shop", L"/srv/www/shop/", L"");
        std::map<std::wstring, std::wstring> mValues;
        for (const std::wstring& sName : kNames)
            mValues[sName] = random() % 4 == 0 ? std::wstring() : text(6);
        if (random() % 2)
            mValues[L"confirmpass"] = mValues[L"adminpass"];
        const int nRelease = int(random() % 3) - 1;
        std::vector<std::pair<std::wstring, std::wstring>> aResult(mValues.begin(), mValues.end());
        aResult.emplace_back(L"vellumver", std::to_wstring(nRelease));
        aResult.emplace_back(L"ftenable", random() % 2 ? L"-1" : L"0");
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
        rule(mValues[L"secret"].empty(), L"Cannot generate the site secret");

        pCreator->aValues.clear();
        ASSERT_EQ(wizard.Validate(Result(aResult)), sLines);
        ASSERT_EQ(pCreator->aValues.size(), sLines.empty() ? 1u : 0u);
        const SVellumSiteValues& got = wizard.GetValues();
        EXPECT_EQ(got.sVellumVersion, nRelease == 1 ? L"2.5" : L"3.x");
        EXPECT_EQ(got.nDbPort, mValues[L"dbport"].empty() ? 0 : int(std::wcstol(mValues[L"dbport"].c_str(), nullptr, 10)));
        EXPECT_EQ(got.sDbPassword, mValues[L"dbpass"]);
        EXPECT_EQ(got.sFtpPassword, mValues[L"ftppass"]);
        EXPECT_EQ(got.sSiteName, mValues[L"sitename"]);
        EXPECT_EQ(got.sFromName, mValues[L"fromname"]);
        if (sLines.empty())
        {
            EXPECT_TRUE(pCreator->aValues[0] == got);
        }
    }
}

// ---- The site secret ---------------------------------------------------------------------

TEST_F(VellumSiteSecret, SixteenLettersAndDigitsDifferentForTwoWizards)
{
    const std::wstring sAlphabet = kLetters;
    VS aSecrets;
    for (int i = 0; i < 2; ++i)
    {
        CVellumProjectWizard other;
        other.Init(nullptr);
        aSecrets.push_back(SecretOf(other.BeginRun(L"shop", L"/tmp/", L"")));
    }
    for (const std::wstring& s : aSecrets)
    {
        EXPECT_EQ(s.size(), 16u);
        EXPECT_EQ(s.find_first_not_of(sAlphabet), std::wstring::npos) << Win::ToUtf8(s);
    }
    EXPECT_NE(aSecrets[0], aSecrets[1]);
}

TEST_F(VellumSiteSecret, AFailingRandomSourceProposesNoSecretAndFinishSaysSo)
{
    wizard.SetRandomSource([](void*, std::size_t) { throw std::runtime_error("getrandom: no entropy"); });
    const std::wstring sPages = wizard.BeginRun(L"shop", L"/srv/www/shop/", L"");
    EXPECT_EQ(SecretOf(sPages), L"");
    EXPECT_NE(sPages.find(L"name=\"secret\" type=\"text\" value=\"\""), std::wstring::npos);
    EXPECT_EQ(wizard.Validate(Result(Changed(sPages, {{L"dbusname", L"u"}, {L"adminpass", L"p"}, {L"confirmpass", L"p"}}))),
              L"Cannot generate the site secret\n");
    EXPECT_TRUE(pCreator->aValues.empty());
    // A secret the user types is taken.
    EXPECT_EQ(wizard.Validate(Result(Changed(sPages, {{L"dbusname", L"u"},
                                                      {L"adminpass", L"p"},
                                                      {L"confirmpass", L"p"},
                                                      {L"secret", L"TypedByTheUser42"}}))),
              L"");
    ASSERT_EQ(pCreator->aValues.size(), 1u);
    EXPECT_EQ(pCreator->aValues[0].sSecret, L"TypedByTheUser42");
    EXPECT_THROW(Vellum::GenerateSiteSecret([](void*, std::size_t) { throw std::runtime_error("no"); }),
                 QM::PluginKit::CPluginException);
}

// Every letter of the alphabet equally likely: the counts of the letters of 10^5 secrets against
// the chi-square bound of 61 degrees of freedom at the 0.00001 % level (a sound source fails it
// once in ten million runs).
TEST_F(VellumSiteSecret, TheLettersOfAHundredThousandSecretsPassAChiSquareTest)
{
    // The 99.99999 % quantile of chi-square with 61 degrees of freedom.
    EXPECT_LT(PluginKitTests::LetterChiSquare([] { return Vellum::GenerateSiteSecret(); }, kLetters, 16, 100000), 136.7)
        << "the letters are not drawn uniformly";
}

} // namespace
