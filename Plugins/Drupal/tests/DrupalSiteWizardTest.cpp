// The site wizards' settings, checks and pages without the program: the pages documents they
// build read back as the host reads them, the answers a user's Finish gives handed to Validate,
// the data folder a test folder with fixture themes, template and page folders.

#include "Plugins/Drupal/Components/DrupalSiteWizard.h"

#include "Lib/pluginkit/WizardPages.h"
#include "Lib/testing/TempFolder.h"
#include "Lib/xml/XmlEscape.h"
#include "Lib/xml/XmlParser.h"
#include "Plugins/Drupal/Components/DrupalProjectCreator.h"
#include "Plugins/Drupal/Components/DrupalProjectTypes.h"
#include "Lib/pluginkit/tests/SiteApplication.h"
#include "Plugins/Drupal/tests/TestFiles.h"
#include "Win/CodePage.h"
#include "Win/Gui/Image.h"
#include "Win/Gui/Responder.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace
{

using Answers = std::vector<std::pair<std::wstring, std::wstring>>;
using VW = std::vector<std::wstring>;
using Drupal::Testing::Put;
using QM::PluginKit::CWizardPages;

// The pages document's answers: each control of the given pages with the value given.
std::wstring ResultOf(const Answers& aAnswers)
{
    std::wstring s = L"<root>\n<page>\n";
    for (const auto& [sName, sValue] : aAnswers)
        s += L"<control name=\"" + QM::XML::EscapeXmlAttribute(sName) + L"\" value=\"" +
             QM::XML::EscapeXmlAttribute(sValue) + L"\" type=\"text\"/>\n";
    return s + L"</page>\n</root>";
}

// Everything valid: a Finish that reaches the creator.
Answers Valid()
{
    return {{L"dbname", L"site"},          {L"dbhost", L"localhost"},  {L"dbusname", L"u"},
            {L"dbpass", L"p"},             {L"adminlogin", L"admin"},  {L"adminpass", L"secret"},
            {L"confirmpass", L"secret"},   {L"adminmail", L"a@b.org"}, {L"projecturl", L"http://localhost/x/"}};
}

// The UpdatePage calls OnControl makes.
class CRecordingWizard final : public QM::SDK::IHTMLWizard
{
public:
    void UpdatePage(const std::wstring& sPage) override { aPages.push_back(sPage); }
    VW aPages;
};

// One page element's attribute, control values or body.
std::wstring PageField(const std::wstring& sPage, const std::wstring& sPath)
{
    QM::XML::CXmlParser doc;
    doc.Load(sPage, false);
    return doc.GetNodeText(sPath);
}

std::size_t Count(const std::wstring& s, const std::wstring& sWhat)
{
    std::size_t n = 0;
    for (std::size_t at = s.find(sWhat); at != std::wstring::npos; at = s.find(sWhat, at + 1))
        ++n;
    return n;
}

class DrupalWizard : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_app.m_sProgramFolder = Win::FromUtf8(m_program.Path()) + L"/";
        m_empty.Init(&m_app, &m_themes, &m_modules);
        m_typical.Init(&m_app, &m_themes, &m_modules);
    }
    std::string Data(const std::string& sRelative) const { return m_program.Path() + "/Plugins/DrupalData/" + sRelative; }

    QM::Testing::CTempFolder m_program{"qm_drupal_wizard"};
    PluginKitTests::CSiteApplication m_app;
    Drupal::CDrupalThemeFinder m_themes;
    Drupal::CDrupalModuleScanner m_modules;
    Drupal::CDrupalEmptySiteWizard m_empty;
    Drupal::CDrupalNewSiteWizard m_typical;
};

TEST_F(DrupalWizard, FinishWithEveryFieldEmptyListsTheMissingFieldsInOrder)
{
    EXPECT_EQ(m_empty.Validate(ResultOf({{L"dbname", L""}, {L"dbhost", L""}, {L"adminpass", L""},
                                         {L"confirmpass", L""}})),
              L"You must define database name\nYou must define database host\nYou must define user name\n"
              L"You must define administrator login\nYou must define administrator password\n"
              L"Administrator e-mail is not valid\n");
    // Passwords that differ by case are not equal; the other fields are all there.
    Answers a = Valid();
    a[7] = {L"adminmail", L"a@b.org"};
    a[6] = {L"confirmpass", L"Secret"};
    EXPECT_EQ(m_empty.Validate(ResultOf(a)), L"Uncorrect admin password\n");
}

TEST_F(DrupalWizard, AnEmailNeedsExactlyOneInnerAtSign)
{
    const std::pair<const wchar_t*, bool> aCases[] = {
        {L"", false},       {L"@", false},          {L"@a.org", false},     {L"a@", false},
        {L"a@@b", false},   {L"a@b@c", false},      {L"a@b", true},         {L"x y@\u00e9 \"q\"", true},
        {L"a.b@c.d", true}, {L"@@", false}};
    for (const auto& [pszMail, bValid] : aCases)
        EXPECT_EQ(Drupal::CDrupalBaseProjectWizard::IsValidMail(pszMail), bValid) << Win::ToUtf8(pszMail);
}

TEST_F(DrupalWizard, ControlsFillTheSettingsWithTheirConversions)
{
    // The values of one Validate run, read back through the creator's interface.
    Answers a = {{L"adminmail", L"bad"},  {L"dbport", L""},       {L"drupalver", L"1"},  {L"smartyengine", L"1"},
                 {L"profile", L"1"},      {L"profile", L"5"},     {L"tabprefix", L"p_"}, {L"rootname", L"root"},
                 {L"Dbname", L"ignored"}, {L"dbname", L"d"},      {L"unknown", L"x"}};
    m_empty.Validate(ResultOf(a));
    EXPECT_EQ(m_empty.GetDbPortNumber(), 0u);
    EXPECT_EQ(m_empty.GetDbPort(), L"");
    EXPECT_EQ(m_empty.GetDrupalVersion(), 7);
    EXPECT_TRUE(m_empty.GetUseSmarty());
    EXPECT_EQ(m_empty.GetProfile(), L"standard") << "an unknown position leaves the profile";
    EXPECT_EQ(m_empty.GetTablePrefix(), L"p_");
    EXPECT_EQ(m_empty.GetRootName(), L"root");
    EXPECT_EQ(m_empty.GetDbName(), L"d") << "names compared with their case";
    EXPECT_TRUE(m_empty.GetCreateUser());

    m_empty.Validate(ResultOf({{L"dbport", L"3307"}, {L"drupalver", L"0"}, {L"profile", L"0"}}));
    EXPECT_EQ(m_empty.GetDbPortNumber(), 3307u);
    EXPECT_EQ(m_empty.GetDbPort(), L"3307");
    EXPECT_EQ(m_empty.GetDrupalVersion(), 8);
    EXPECT_FALSE(m_empty.GetUseSmarty()) << "each Validate starts from the defaults";
    EXPECT_EQ(m_empty.GetProfile(), L"minimal");
    EXPECT_EQ(m_empty.GetTablePrefix(), L"");
    m_empty.Validate(ResultOf({{L"drupalver", L"2"}}));
    EXPECT_EQ(m_empty.GetDrupalVersion(), 6);
}

TEST_F(DrupalWizard, TheModulesPagesOfferTheFixedListsInCapitalsAndSelectByNumber)
{
    const std::wstring s8 = m_empty.BuildModulesPage(0);
    ASSERT_EQ(m_empty.GetModuleList().size(), 22u);
    EXPECT_EQ(Count(s8, L"<control name=\"module"), 22u);
    const std::wstring sBody = PageField(s8, L"/page/content");
    EXPECT_EQ(Count(sBody, L"type=\"checkbox\""), 22u);
    EXPECT_NE(sBody.find(L"&nbsp;CKEDITOR&nbsp;"), std::wstring::npos);
    EXPECT_EQ(sBody.find(L"CKEditor"), std::wstring::npos) << "every label in capitals";
    EXPECT_NE(sBody.find(L"https://www.drupal.org/project/project_module"), std::wstring::npos);
    EXPECT_EQ(PageField(s8, L"/page/@subheader"), L"Check drupal modules.");

    Answers a = {{L"adminmail", L"bad"}, {L"module5", L"1"}, {L"module0", L"0"}, {L"module21", L"1"}, {L"module22", L"1"}};
    m_empty.Validate(ResultOf(a));
    EXPECT_EQ(m_empty.GetSelectedModules(), (VW{L"ckeditor", L"views"})) << "module22 names no module";

    // Drupal 7's list; back to Drupal 8 gives the same numbering as the first time.
    CRecordingWizard host;
    m_empty.OnControl(L"drupalver", L"1", &host);
    ASSERT_EQ(host.aPages.size(), 2u);
    EXPECT_EQ(PageField(host.aPages[0], L"/page/@name"), L"Modules");
    EXPECT_EQ(PageField(host.aPages[1], L"/page/@name"), L"Themes");
    EXPECT_EQ(m_empty.GetModuleList().size(), 35u);
    EXPECT_EQ(Count(host.aPages[0], L"<control name=\"module"), 35u);
    m_empty.Validate(ResultOf({{L"module5", L"1"}}));
    EXPECT_EQ(m_empty.GetSelectedModules(), VW{L"comment"});
    m_empty.OnControl(L"drupalver", L"7", &host) /* out of range counts as 0 */;
    EXPECT_EQ(host.aPages[2], s8);
    m_empty.OnControl(L"dbname", L"1", &host);
    EXPECT_EQ(host.aPages.size(), 4u) << "only the version rebuilds pages";
}

TEST_F(DrupalWizard, ThemesComeFromThePicturesOfTheReleasesFolder)
{
    // No folder: the link row alone, and no theme chosen whatever the control says.
    std::wstring sPage = m_empty.BuildThemesPage(1);
    EXPECT_TRUE(m_empty.GetThemeList().empty());
    EXPECT_EQ(Count(PageField(sPage, L"/page/content"), L"<input"), 0u);
    EXPECT_EQ(Count(PageField(sPage, L"/page/content"), L"<a href"), 1u);
    EXPECT_NE(sPage.find(L"/project/project_theme"), std::wstring::npos);
    m_empty.Validate(ResultOf({{L"theme", L"0"}}));
    EXPECT_EQ(m_empty.GetTheme(), L"");

    Put(Data("Drupal7/Src/themes/Bartik.png"), "png");
    Put(Data("Drupal7/Src/themes/seven.png"), "png");
    Put(Data("Drupal7/Src/themes/notes.txt"), "text");
    Put(Data("Drupal7/Src/themes/bartik.zip"), "zip");
    sPage = m_empty.BuildThemesPage(1);
    ASSERT_EQ(m_empty.GetThemeList().size(), 2u);
    const std::wstring sBody = PageField(sPage, L"/page/content");
    EXPECT_NE(sBody.find(L"&nbsp;&nbsp;BARTIK&nbsp;<input type=\"radio\" name=\"theme\">"), std::wstring::npos);
    EXPECT_NE(sBody.find(L"SEVEN"), std::wstring::npos);
    EXPECT_EQ(sBody.find(L"NOTES"), std::wstring::npos);
    EXPECT_EQ(Count(sBody, L"name=\"theme\""), 2u);
    m_empty.Validate(ResultOf({{L"theme", L"0"}}));
    EXPECT_EQ(m_empty.GetTheme(), L"bartik");
    m_empty.Validate(ResultOf({{L"theme", L"-4"}}));
    EXPECT_EQ(m_empty.GetTheme(), L"bartik") << "a negative position counts as the first";
    m_empty.Validate(ResultOf({{L"theme", L"1"}}));
    EXPECT_EQ(m_empty.GetTheme(), L"seven");
    // Drupal 8 has its own folder.
    m_empty.BuildThemesPage(0);
    EXPECT_TRUE(m_empty.GetThemeList().empty());
}

TEST_F(DrupalWizard, DrupalSixIsOfferedOnlyWithTheTemplateAndListsItsModulesAndThemes)
{
    EXPECT_EQ(Count(PageField(m_empty.BuildVersionPage(), L"/page/content"), L"name=\"drupalver\""), 2u);
    Put(Data("Drupal6/Src/sites/all/modules/gallery/gallery.module"), "<?php\n");
    Put(Data("Drupal6/Src/sites/all/modules/gallery/gallery.info"), "name = Gallery\n");
    Put(Data("Drupal6/Src/themes/garland/garland.info"), "name = Garland\n");
    Put(Data("Drupal6/Src/themes/garland/page.tpl.php"), "<?php\n");
    Put(Data("Drupal6/Src/themes/engines/phptemplate/phptemplate.engine"), "<?php\n");
    const std::wstring sVersion = PageField(m_empty.BuildVersionPage(), L"/page/content");
    EXPECT_EQ(Count(sVersion, L"name=\"drupalver\""), 3u);
    EXPECT_NE(sVersion.find(L"Drupal 6.35"), std::wstring::npos);

    CRecordingWizard host;
    m_empty.OnControl(L"drupalver", L"2", &host);
    ASSERT_EQ(host.aPages.size(), 2u);
    EXPECT_EQ(PageField(host.aPages[0], L"/page/@subheader"), L"Check drupal modules");
    ASSERT_EQ(m_empty.GetModuleList().size(), 1u);
    EXPECT_NE(host.aPages[0].find(L"GALLERY"), std::wstring::npos);
    ASSERT_EQ(m_empty.GetThemeList().size(), 1u);
    EXPECT_NE(host.aPages[1].find(L"GARLAND"), std::wstring::npos);
    EXPECT_NE(host.aPages[1].find(L"garland/screenshot.png"), std::wstring::npos);
}

TEST_F(DrupalWizard, TheHomePageFolderIsTickedAndDisabledWhateverItsCase)
{
    Put(Data("Drupal6/qmmods/HOME/home.module"), "<?php\n");
    Put(Data("Drupal6/qmmods/blog/blog.module"), "<?php\n");
    Put(Data("Drupal6/qmmods/readme.txt"), "not a page\n");
    const std::wstring sPage = m_typical.BuildContentPage();
    EXPECT_EQ(m_typical.GetPredefinedPages(), (VW{L"HOME", L"blog"}));
    EXPECT_NE(sPage.find(L"<control name=\"predefmod0\" type=\"checkbox\" value=\"1\"/>"), std::wstring::npos);
    EXPECT_NE(sPage.find(L"<control name=\"predefmod1\" type=\"checkbox\" value=\"0\"/>"), std::wstring::npos);
    const std::wstring sBody = PageField(sPage, L"/page/content");
    EXPECT_NE(sBody.find(L"name=\"predefmod0\" id=\"Checkbox0\" checked disabled>"), std::wstring::npos);
    EXPECT_NE(sBody.find(L"name=\"predefmod1\" id=\"Checkbox1\">"), std::wstring::npos);
    m_typical.Validate(ResultOf({{L"predefmod0", L"1"}, {L"predefmod1", L"1"}, {L"module0", L"1"}}));
    EXPECT_EQ(m_typical.GetSelectedPages(), (VW{L"HOME", L"blog"}));
}

TEST_F(DrupalWizard, ACreatorErrorIsShownAndTheWizardStaysOpen)
{
    // The typical site's creator meets a server nobody runs: its first line stands untranslated,
    // the creator's message follows on the second.
    Drupal::CNewSiteCreator typicalCreator(&m_typical);
    typicalCreator.SetApplication(&m_app);
    m_typical.SetCreator(&typicalCreator);
    Answers a = Valid();
    a[1] = {L"dbhost", L"127.0.0.1"};
    a.push_back({L"dbport", L"1"});
    const std::wstring sText = m_typical.Validate(ResultOf(a));
    ASSERT_EQ(sText.rfind(L"Cannot create drupal project because error:\nCritical error: ", 0), 0u) << Win::ToUtf8(sText);
    EXPECT_NE(sText.find(L"MySQL connection failed"), std::wstring::npos) << Win::ToUtf8(sText);
    EXPECT_EQ(sText.back(), L'\n');
    EXPECT_FALSE(m_typical.IsFinished());
    EXPECT_EQ(typicalCreator.GetSettings().GetDbPassword(), L"") << "the creator's copy wiped";
}

TEST_F(DrupalWizard, ADatabaseUserWithoutAPasswordIsMadeOnlyAfterYes)
{
    Drupal::CDrupalEmptyProjectCreator creator(&m_empty);
    creator.SetApplication(&m_app);
    m_empty.SetCreator(&creator);
    std::vector<std::wstring> aQuestions;
    Win::DialogResponder previous = Win::SetDialogResponder(
        [&](const Win::SDialogRequest& request) -> std::optional<Win::SDialogAnswer>
        {
            if (request.eKind != Win::EDialogKind::MessageBox)
                return std::nullopt;
            aQuestions.push_back(request.sText);
            return Win::SDialogAnswer{Win::IDNO, {}};
        });
    Answers a = Valid();
    a[3] = {L"dbpass", L""};
    EXPECT_EQ(m_empty.Validate(ResultOf(a)), L"Enter the password of the database user\n");
    Win::SetDialogResponder(previous);
    EXPECT_EQ(aQuestions, VW{L"The database user has no password. Create it without one?"});
    EXPECT_EQ(creator.GetSettings().GetDbName(), L"") << "the creator did not run";
}

TEST_F(DrupalWizard, TheAdminPageComparesThePasswordsAndNamesItsInputs)
{
    const std::wstring sPage = m_empty.BuildAdminPage(L"http://localhost/a\"b/");
    EXPECT_EQ(PageField(sPage, L"/page/control[@name='projecturl']/@value"), L"http://localhost/a\"b/");
    EXPECT_EQ(PageField(sPage, L"/page/control[@name='adminpass']/@type"), L"password");
    const std::wstring sBody = PageField(sPage, L"/page/content");
    // Rows in the order login, password, confirmation, e-mail, address.
    const std::size_t aAt[] = {sBody.find(L"name=\"adminlogin\""), sBody.find(L"name=\"adminpass\""),
                               sBody.find(L"name=\"confirmpass\""), sBody.find(L"name=\"adminmail\""),
                               sBody.find(L"name=\"projecturl\"")};
    for (std::size_t i = 1; i < std::size(aAt); ++i)
        EXPECT_LT(aAt[i - 1], aAt[i]) << i;
    EXPECT_NE(sBody.find(L"<p id=\"confirmtext\">Confirm password</p>"), std::wstring::npos);
    EXPECT_NE(sBody.find(L"type=\"password\" name=\"adminpass\" id=\"adminpass\""), std::wstring::npos);
    EXPECT_NE(sBody.find(L"</script>\n</body>\n</html>\n"), std::wstring::npos);
    EXPECT_EQ(Count(sBody, L"</body>"), 1u);
}

TEST_F(DrupalWizard, TheProjectTypesNameAndDescribeThemselves)
{
    Drupal::CDrupalEmptySiteProjectType empty;
    empty.Init(&m_app, &m_themes, &m_modules);
    Drupal::CDrupalNewSiteProjectType typical;
    typical.Init(&m_app, &m_themes, &m_modules);
    EXPECT_EQ(empty.GetName(), L"Empty Drupal Site");
    EXPECT_EQ(typical.GetName(), L"Typical Drupal Site");
    EXPECT_EQ(empty.GetDescription(), L"Empty project based on original latest Drupal 6.x/7.x/8.x installation");
    EXPECT_EQ(typical.GetDescription(), L"Typical project with typical pages based on\u00A0latest Drupal 6.x installation");
    EXPECT_EQ(empty.GetResultPath(), L"");
    // Their pictures are the plug-in library's resources: the program's test reads them.
}

} // namespace
