// The module generator without the program: its file set with and without helper and layout,
// both manifest forms, the texts against the fixtures, hostile values checked by php-cli and
// xmllint, and the name check.

#include "Plugins/Vellum/Components/Generators/VellumGenerators.h"
#include "Plugins/Vellum/tests/GeneratorChecks.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <set>
#include <string>

namespace
{

using namespace GeneratorChecks;
using SS = std::set<std::string>;

void Fill(Vellum::CVellumModuleCreator& creator, const std::string& sDir, const std::wstring& sName,
          const std::wstring& sRelease, bool bHelper, bool bLayout, const SValues& v = {})
{
    creator.modulename = sName;
    creator.moduledir = Win::FromUtf8(sDir);
    creator.needhelper = bHelper;
    creator.needtmpl = bLayout;
    creator.package = Win::FromUtf8(v.sPackage);
    creator.author = Win::FromUtf8(v.sAuthor);
    creator.authormail = Win::FromUtf8(v.sAuthorMail);
    creator.authorurl = Win::FromUtf8(v.sAuthorUrl);
    creator.copyright = Win::FromUtf8(v.sCopyright);
    creator.license = Win::FromUtf8(v.sLicense);
    creator.description = Win::FromUtf8(v.sDescription);
    creator.jver = sRelease;
}

TEST(VellumModGen, TheFileSetAndTextsForEachChoiceAndManifestForm)
{
    for (const wchar_t* pszRelease : {L"3.4", L"1.5.26", L"2.5"})
        for (int nChoice = 0; nChoice < 4; ++nChoice)
        {
            const bool bHelper = nChoice & 1, bLayout = nChoice & 2;
            const bool bLegacy = std::wstring(pszRelease) == L"1.5.26";
            SCOPED_TRACE(Win::ToUtf8(pszRelease) + " helper " + std::to_string(bHelper) + " layout " +
                         std::to_string(bLayout));
            QM::Testing::CTempFolder folder("qm_vellum_modgen");
            SValues v;
            v.sRelease = Win::ToUtf8(pszRelease);
            v.sDate = "July 2027";
            Vellum::CVellumModuleCreator creator;
            Fill(creator, folder.Path(), L"Latest", pszRelease, bHelper, bLayout, v);
            const auto result = creator.Plan(L"July 2027").Write();
            EXPECT_TRUE(result.aFailures.empty());
            SS aFiles = {"mod_latest/mod_latest.php", "mod_latest/index.html", "mod_latest/mod_latest.xml"};
            if (bHelper)
                aFiles.insert("mod_latest/helper.php");
            if (bLayout)
                aFiles.insert({"mod_latest/tmpl/index.html", "mod_latest/tmpl/default.php"});
            EXPECT_EQ(FilesBelow(folder.Path()), aFiles);

            const std::string M = folder.Path() + "/mod_latest/";
            std::vector<std::wstring> aShown = {Win::FromUtf8(M + "mod_latest.php")};
            if (bHelper)
                aShown.push_back(Win::FromUtf8(M + "helper.php"));
            if (bLayout)
                aShown.push_back(Win::FromUtf8(M + "tmpl/default.php"));
            aShown.push_back(Win::FromUtf8(M + "mod_latest.xml"));
            EXPECT_EQ(result.aShown, aShown);

            EXPECT_EQ(ReadAll(M + "mod_latest.php"), Expected("module.script.helper" + std::to_string(bHelper), v));
            if (bHelper)
            {
                EXPECT_EQ(ReadAll(M + "helper.php"), Expected("module.helper", v));
            }
            if (bLayout)
            {
                EXPECT_EQ(ReadAll(M + "tmpl/default.php"), Expected("module.layout", v));
            }
            EXPECT_EQ(ReadAll(M + "index.html"), "<html><body bgcolor=\"#FFFFFF\"></body></html>");
            EXPECT_EQ(ReadAll(M + "mod_latest.xml"),
                      Expected(std::string("module.manifest.") + (bLegacy ? "legacy" : "newer") + ".h" +
                                   std::to_string(bHelper) + "t" + std::to_string(bLayout),
                               v));
        }
}

TEST(VellumModGen, TheNameKeepsItsLetterCase)
{
    QM::Testing::CTempFolder folder("qm_vellum_modgen");
    Vellum::CVellumModuleCreator creator;
    Fill(creator, folder.Path(), L"latest", L"3.4", true, false);
    ASSERT_TRUE(creator.Plan(L"").Write().aFailures.empty());
    EXPECT_NE(ReadAll(folder.Path() + "/mod_latest/helper.php").find("class modlatestHelper\n"), std::string::npos);
    EXPECT_EQ(XmlValue(folder.Path() + "/mod_latest/mod_latest.xml", "/extension/name"), "latest");
}

TEST(VellumModGen, HostileValuesStayInTheirCommentsAndTheManifestReadsThemBack)
{
    const SHostile h;
    const SValues v = h.Values();
    for (const wchar_t* pszRelease : {L"3.4", L"1.5"})
    {
        SCOPED_TRACE(Win::ToUtf8(pszRelease));
        QM::Testing::CTempFolder folder("qm_vellum_modgen");
        Vellum::CVellumModuleCreator creator;
        Fill(creator, folder.Path(), L"Latest_2", pszRelease, true, true, v);
        const auto result = creator.Plan(L"July 2027").Write();
        ASSERT_TRUE(result.aFailures.empty());
        for (const char* pszFile : {"mod_latest_2.php", "helper.php", "tmpl/default.php"})
        {
            const std::string sPath = folder.Path() + "/mod_latest_2/" + pszFile;
            EXPECT_EQ(PhpLintFailure(sPath), "");
            const std::string sCode = CodeTokens(sPath);
            EXPECT_EQ(sCode.find("Qz"), std::string::npos) << sPath << ":\n" << sCode;
            EXPECT_EQ(sCode.find("system"), std::string::npos) << sPath << ":\n" << sCode;
        }
        const std::string sManifest = folder.Path() + "/mod_latest_2/mod_latest_2.xml";
        ASSERT_EQ(XmlLintFailure(sManifest), "");
        const std::string sRoot = std::wstring(pszRelease) == L"1.5" ? "/install" : "/extension";
        EXPECT_EQ(XmlValue(sManifest, sRoot + "/name"), "Latest_2");
        EXPECT_EQ(XmlValue(sManifest, sRoot + "/author"), h.sAuthor);
        EXPECT_EQ(XmlValue(sManifest, sRoot + "/description"), h.sDescription);
        EXPECT_EQ(XmlValue(sManifest, sRoot + "/copyright"), h.sCopyright);
        EXPECT_EQ(XmlValue(sManifest, sRoot + "/license"), h.sLicense);
        EXPECT_EQ(XmlValue(sManifest, sRoot + "/authorEmail"), h.sAuthorMail);
        EXPECT_EQ(XmlValue(sManifest, sRoot + "/authorUrl"), h.sAuthorUrl);
        EXPECT_EQ(XmlValue(sManifest, sRoot + "/files/filename/@module"), "mod_latest_2");
    }
}

// Values drawn at random from fragments that end comments and literals: in every module the PHP
// files parse with each value inside a comment, and the manifest gives each value back.
TEST(VellumModGen, SeededRandomValuesStayInTheirPlacesAndComeBackFromTheManifest)
{
    std::mt19937 random(188);
    QM::Testing::CTempFolder folder("qm_vellum_modgen");
    std::vector<std::string> aPhp;
    struct SModule
    {
        std::string sManifest, sRoot;
        SValues v;
    };
    std::vector<SModule> aModules;
    for (int nRun = 0; nRun < 40; ++nRun)
    {
        SValues v;
        int nValue = nRun * 10;
        for (std::string* p : {&v.sPackage, &v.sAuthor, &v.sAuthorUrl, &v.sAuthorMail, &v.sCopyright, &v.sLicense,
                               &v.sDescription})
            *p = RandomValue(random, ++nValue);
        const std::wstring sRelease = random() % 2 ? L"1.5.26" : L"3.4";
        Vellum::CVellumModuleCreator creator;
        const std::wstring sName = L"m" + std::to_wstring(nRun);
        Fill(creator, folder.Path(), sName, sRelease, true, true, v);
        const auto result = creator.Plan(L"July 2027").Write();
        ASSERT_TRUE(result.aFailures.empty());
        const std::string M = folder.Path() + "/mod_m" + std::to_string(nRun) + "/";
        for (const char* pszFile : {"mod_m", "helper.php", "tmpl/default.php"})
            aPhp.push_back(M + (std::string(pszFile) == "mod_m" ? "mod_m" + std::to_string(nRun) + ".php" : pszFile));
        aModules.push_back({M + "mod_m" + std::to_string(nRun) + ".xml", sRelease == L"3.4" ? "/extension" : "/install", v});
    }
    EXPECT_EQ(PhpPlacesFailures(aPhp), "");
    for (const SModule& m : aModules)
    {
        ASSERT_EQ(XmlLintFailure(m.sManifest), "");
        EXPECT_EQ(XmlValue(m.sManifest, m.sRoot + "/author"), m.v.sAuthor);
        EXPECT_EQ(XmlValue(m.sManifest, m.sRoot + "/authorUrl"), m.v.sAuthorUrl);
        EXPECT_EQ(XmlValue(m.sManifest, m.sRoot + "/authorEmail"), m.v.sAuthorMail);
        EXPECT_EQ(XmlValue(m.sManifest, m.sRoot + "/copyright"), m.v.sCopyright);
        EXPECT_EQ(XmlValue(m.sManifest, m.sRoot + "/license"), m.v.sLicense);
        EXPECT_EQ(XmlValue(m.sManifest, m.sRoot + "/description"), m.v.sDescription);
    }
}

TEST(VellumModGen, TheChecksListEachMissingOrRefusedValueAndARefusedNameWritesNothing)
{
    const std::wstring kIdentifier = L"The name may hold only letters, digits and _, and may not start with a digit\n";
    QM::Testing::CTempFolder folder("qm_vellum_modgen");
    const std::wstring sDir = Win::FromUtf8(folder.Path() + "/modules");
    const std::pair<std::wstring, std::wstring> kCases[] = {
        {L"latest", L""},
        {L"", L"You must define module name\n"},
        {L"9bad", kIdentifier},
        {L"a-b", L"Incorrect module name\n" + kIdentifier},
        {L"latest news", L"Incorrect module name\n" + kIdentifier},
        {L"x*/y", L"Incorrect module name\nIncorrect module name\n" + kIdentifier},
    };
    for (const auto& [sName, sErrors] : kCases)
    {
        SCOPED_TRACE(Win::ToUtf8(sName));
        Vellum::CVellumModuleCreator creator;
        EXPECT_EQ(creator.Validate(ResultOf({{L"modulename", sName},
                                             {L"moduledir", sDir},
                                             {L"needhelper", L"-1"},
                                             {L"needtmpl", L"0"},
                                             {L"jver", L"3.4"}})),
                  sErrors);
        if (!sErrors.empty())
        {
            creator.Finish({});
            EXPECT_FALSE(std::filesystem::exists(folder.Path() + "/modules")) << "nothing written";
        }
        else
        {
            EXPECT_EQ(creator.needhelper, 1);
            EXPECT_EQ(creator.needtmpl, 0);
        }
    }
    Vellum::CVellumModuleCreator creator;
    EXPECT_EQ(creator.Validate(ResultOf({{L"modulename", L"latest"}, {L"moduledir", L""}})),
              L"You must define modules directory\n");
}

} // namespace
