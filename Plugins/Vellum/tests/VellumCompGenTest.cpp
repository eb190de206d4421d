// The component generator without the program: the steps of each release road written into a
// temporary folder, their file sets and texts, hostile values checked by php-cli and xmllint,
// the name check and the failures of a target that cannot take every file.

#include "Plugins/Vellum/Components/Generators/ComponentTexts.h"
#include "Plugins/Vellum/Components/Generators/VellumGenerators.h"
#include "Plugins/Vellum/tests/GeneratorChecks.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace
{

using namespace GeneratorChecks;
using Vellum::SVellumComponentInfo;
using SS = std::set<std::string>;

SVellumComponentInfo Info(const std::string& sDir, const std::wstring& sRelease, bool bAdmin, bool bModel,
                          bool bAdminModel, const SValues& v = {})
{
    SVellumComponentInfo info;
    info.name = L"Hello";
    info.dir = Win::FromUtf8(sDir + "/site");
    info.admindir = Win::FromUtf8(sDir + "/admin");
    info.createadmin = bAdmin;
    info.needmodel = bModel;
    info.needadminmodel = bAdminModel;
    info.package = Win::FromUtf8(v.sPackage);
    info.author = Win::FromUtf8(v.sAuthor);
    info.authormail = Win::FromUtf8(v.sAuthorMail);
    info.authorurl = Win::FromUtf8(v.sAuthorUrl);
    info.copyright = Win::FromUtf8(v.sCopyright);
    info.license = Win::FromUtf8(v.sLicense);
    info.description = Win::FromUtf8(v.sDescription);
    info.jver = sRelease;
    return info;
}

// The files one part (site or administrator) of a component holds on a road.
SS PartFiles(const std::string& sRoad, bool bAdmin, bool bModel)
{
    SS a = {"com_hello/controller.php",        "com_hello/index.html",
            "com_hello/views/index.html",      "com_hello/views/hello/index.html",
            "com_hello/views/hello/view.html.php", "com_hello/views/hello/tmpl/index.html",
            "com_hello/views/hello/tmpl/default.php"};
    a.insert(bAdmin && sRoad == "legacy" ? "com_hello/admin.hello.php" : "com_hello/hello.php");
    if (!bAdmin)
        a.insert("com_hello/hello.xml");
    if (bModel)
        a.insert({"com_hello/models/index.html", "com_hello/models/hello.php"});
    if (sRoad == "release3")
    {
        a.insert({"com_hello/language/index.html", "com_hello/language/en-GB/index.html",
                  "com_hello/language/en-GB/en-GB.com_hello.ini"});
        if (bAdmin)
            a.insert("com_hello/language/en-GB/en-GB.com_hello.sys.ini");
    }
    return a;
}

struct SRoad
{
    const wchar_t* pszRelease;
    const char* pszRoad;
};
constexpr SRoad kRoads[] = {{L"3.4", "release3"}, {L"1.5.26", "legacy"}, {L"2.5", "classic"}};

TEST(VellumCompGen, EveryRoadAndChoiceWritesItsFileSetAndShowsThePhpFilesThenTheManifest)
{
    for (const SRoad& road : kRoads)
        for (int nChoice = 0; nChoice < 8; ++nChoice)
        {
            const bool bAdmin = nChoice & 1, bModel = nChoice & 2, bAdminModel = nChoice & 4;
            SCOPED_TRACE(std::string(road.pszRoad) + " admin " + std::to_string(bAdmin) + " model " +
                         std::to_string(bModel) + " admin model " + std::to_string(bAdminModel));
            QM::Testing::CTempFolder folder("qm_vellum_compgen");
            const SVellumComponentInfo info = Info(folder.Path(), road.pszRelease, bAdmin, bModel, bAdminModel);
            const Vellum::CGeneratedFiles::SResult result =
                Vellum::CVellumComponentGenerator().Plan(info, L"May 2027").Write();
            EXPECT_TRUE(result.aFailures.empty());
            EXPECT_EQ(FilesBelow(folder.Path() + "/site"), PartFiles(road.pszRoad, false, bModel));
            EXPECT_EQ(FilesBelow(folder.Path() + "/admin"),
                      bAdmin ? PartFiles(road.pszRoad, true, bAdminModel) : SS{});
            // Shown: the PHP files of the site, those of the administrator, the manifest last.
            std::vector<std::wstring> aShown;
            const auto add = [&](const std::string& sRoot, bool bPartAdmin, bool bPartModel)
            {
                const std::wstring S = Win::FromUtf8(folder.Path() + "/" + sRoot + "/com_hello/");
                aShown.push_back(S + (bPartAdmin && std::string(road.pszRoad) == "legacy" ? L"admin.hello.php"
                                                                                          : L"hello.php"));
                aShown.push_back(S + L"controller.php");
                if (bPartModel)
                    aShown.push_back(S + L"models/hello.php");
                aShown.push_back(S + L"views/hello/view.html.php");
                aShown.push_back(S + L"views/hello/tmpl/default.php");
            };
            add("site", false, bModel);
            if (bAdmin)
                add("admin", true, bAdminModel);
            aShown.push_back(Win::FromUtf8(folder.Path() + "/site/com_hello/hello.xml"));
            EXPECT_EQ(result.aShown, aShown);
            EXPECT_EQ(result.aWritten.size(), FilesBelow(folder.Path()).size());
        }
}

TEST(VellumCompGen, TheTextsOfEveryRoadAreTheFixturesTexts)
{
    for (const SRoad& road : kRoads)
    {
        const std::string R = road.pszRoad;
        SCOPED_TRACE(R);
        QM::Testing::CTempFolder folder("qm_vellum_compgen");
        SValues v;
        v.sRelease = Win::ToUtf8(road.pszRelease);
        v.sDate = "March 2027";
        const SVellumComponentInfo info = Info(folder.Path(), road.pszRelease, true, true, true, v);
        ASSERT_TRUE(Vellum::CVellumComponentGenerator().Plan(info, L"March 2027").Write().aFailures.empty());
        const std::string S = folder.Path() + "/site/com_hello/", A = folder.Path() + "/admin/com_hello/";
        const std::string sOld = R == "release3" ? "release3" : "old";
        const std::string sEntry = Expected("entry." + R, v);
        EXPECT_EQ(ReadAll(S + "hello.php"), sEntry);
        EXPECT_EQ(ReadAll(A + (R == "legacy" ? "admin.hello.php" : "hello.php")), sEntry);
        EXPECT_EQ(ReadAll(S + "controller.php"), Expected("controller." + sOld, v));
        EXPECT_EQ(ReadAll(A + "controller.php"), Expected("controller." + sOld, v));
        EXPECT_EQ(ReadAll(S + "models/hello.php"), Expected(R == "release3" ? "model.release3.site" : "model." + R, v));
        EXPECT_EQ(ReadAll(A + "models/hello.php"), Expected(R == "release3" ? "model.release3.admin" : "model." + R, v));
        EXPECT_EQ(ReadAll(S + "views/hello/view.html.php"), Expected(R == "release3" ? "view.release3.site" : "view.old", v));
        EXPECT_EQ(ReadAll(A + "views/hello/view.html.php"), Expected(R == "release3" ? "view.release3.admin" : "view.old", v));
        for (const std::string& P : {S, A})
        {
            EXPECT_EQ(ReadAll(P + "views/hello/tmpl/default.php"), Expected("layout", v));
            for (const char* pszGuard : {"index.html", "views/index.html", "views/hello/tmpl/index.html"})
                EXPECT_EQ(ReadAll(P + pszGuard), "<html><body bgcolor=\"#FFFFFF\"></body></html>") << pszGuard;
        }
        if (R == "release3")
        {
            EXPECT_EQ(ReadAll(S + "language/en-GB/en-GB.com_hello.ini"), "");
            EXPECT_EQ(ReadAll(A + "language/en-GB/en-GB.com_hello.sys.ini"), "");
        }
        EXPECT_EQ(ReadAll(S + "hello.xml"), Expected("manifest." + R + ".all", v));

        // The manifest's other forms: without models, and the site alone.
        const auto manifest = [&](bool bAdmin, bool bModels)
        {
            return Vellum::Texts::ComponentManifest(
                Vellum::Texts::RoadOf(road.pszRelease),
                {L"Hello", L"Ann Smith", L"ann@example.org", L"https://example.org", L"2027 Ann Smith", L"GPL",
                 L"Says hello", road.pszRelease, L"March 2027"},
                {bModels, bAdmin, bModels});
        };
        EXPECT_EQ(Win::ToUtf8(manifest(true, false)), Expected("manifest." + R + ".nomodels", v));
        EXPECT_EQ(Win::ToUtf8(manifest(false, true)), Expected("manifest." + R + ".siteonly", v));
    }
}

TEST(VellumCompGen, HostileValuesStayInTheirCommentsAndLiteralsAndTheManifestReadsThemBack)
{
    const SHostile h;
    const SValues v = h.Values();
    for (const SRoad& road : kRoads)
    {
        SCOPED_TRACE(road.pszRoad);
        QM::Testing::CTempFolder folder("qm_vellum_compgen");
        const SVellumComponentInfo info = Info(folder.Path(), road.pszRelease, true, true, true, v);
        const auto result = Vellum::CVellumComponentGenerator().Plan(info, L"May 2027").Write();
        ASSERT_TRUE(result.aFailures.empty());
        int nPhp = 0;
        for (const std::wstring& sWritten : result.aWritten)
        {
            const std::string sPath = Win::ToUtf8(sWritten);
            if (sPath.ends_with(".php"))
            {
                ++nPhp;
                EXPECT_EQ(PhpLintFailure(sPath), "");
                const std::string sCode = CodeTokens(sPath);
                EXPECT_EQ(sCode.find("Qz"), std::string::npos) << sPath << ":\n" << sCode;
                EXPECT_EQ(sCode.find("system"), std::string::npos) << sPath << ":\n" << sCode;
                EXPECT_NE(ReadAll(sPath).find("Qz1"), std::string::npos) << "the author is in the header";
            }
        }
        EXPECT_EQ(nPhp, 10);
        const std::string sManifest = folder.Path() + "/site/com_hello/hello.xml";
        ASSERT_EQ(XmlLintFailure(sManifest), "");
        const std::string sRoot = std::string(road.pszRoad) == "legacy" ? "/install" : "/extension";
        EXPECT_EQ(XmlValue(sManifest, sRoot + "/author"), h.sAuthor);
        EXPECT_EQ(XmlValue(sManifest, sRoot + "/description"), h.sDescription);
        EXPECT_EQ(XmlValue(sManifest, sRoot + "/copyright"), h.sCopyright);
        EXPECT_EQ(XmlValue(sManifest, sRoot + "/license"), h.sLicense);
        EXPECT_EQ(XmlValue(sManifest, sRoot + "/authorEmail"), h.sAuthorMail);
        EXPECT_EQ(XmlValue(sManifest, sRoot + "/authorUrl"), h.sAuthorUrl);
        EXPECT_EQ(XmlValue(sManifest, sRoot + "/@version"), Win::ToUtf8(road.pszRelease));
    }
    // A release with markup and a line break, read back from the root's attribute.
    const std::wstring sRelease = L"2.5\"<x>&\n'";
    QM::Testing::CTempFolder folder("qm_vellum_compgen");
    ASSERT_TRUE(
        Vellum::CVellumComponentGenerator().Plan(Info(folder.Path(), sRelease, false, false, false), L"").Write().aFailures.empty());
    const std::string sManifest = folder.Path() + "/site/com_hello/hello.xml";
    ASSERT_EQ(XmlLintFailure(sManifest), "");
    EXPECT_EQ(XmlValue(sManifest, "/extension/@version"), Win::ToUtf8(sRelease));
}

// Letters beyond ASCII are written as UTF-8, without a byte-order mark, with line feeds alone.
TEST(VellumCompGen, FilesAreUtf8WithLineFeeds)
{
    QM::Testing::CTempFolder folder("qm_vellum_compgen");
    SValues v;
    v.sAuthor = "Zo\xc3\xab \xc3\x85ngstr\xc3\xb6m \xe2\x82\xac";
    const auto result = Vellum::CVellumComponentGenerator()
                            .Plan(Info(folder.Path(), L"3.4", false, false, false, v), L"May 2027")
                            .Write();
    ASSERT_TRUE(result.aFailures.empty());
    for (const std::wstring& sWritten : result.aWritten)
    {
        const std::string sText = ReadAll(Win::ToUtf8(sWritten));
        EXPECT_EQ(sText.find('\r'), std::string::npos) << Win::ToUtf8(sWritten);
        EXPECT_FALSE(sText.starts_with("\xef\xbb\xbf")) << Win::ToUtf8(sWritten);
    }
    EXPECT_NE(ReadAll(folder.Path() + "/site/com_hello/controller.php").find("* @author " + v.sAuthor + "\n"),
              std::string::npos);
    EXPECT_EQ(XmlValue(folder.Path() + "/site/com_hello/hello.xml", "/extension/author"), v.sAuthor);
}

// Values drawn at random from fragments that end comments and literals, on every road: each
// PHP file of both parts parses with each value inside a comment, and the manifest is well formed.
TEST(VellumCompGen, SeededRandomValuesStayInTheirCommentsOnEveryRoad)
{
    std::mt19937 random(1880);
    std::vector<std::string> aPhp, aManifests;
    std::vector<std::unique_ptr<QM::Testing::CTempFolder>> aFolders;
    for (int nRun = 0; nRun < 24; ++nRun)
    {
        SValues v;
        int nValue = nRun * 10;
        for (std::string* p : {&v.sPackage, &v.sAuthor, &v.sAuthorUrl, &v.sAuthorMail, &v.sCopyright, &v.sLicense,
                               &v.sDescription})
            *p = RandomValue(random, ++nValue);
        aFolders.push_back(std::make_unique<QM::Testing::CTempFolder>("qm_vellum_compgen"));
        const auto result = Vellum::CVellumComponentGenerator()
                                .Plan(Info(aFolders.back()->Path(), kRoads[nRun % 3].pszRelease, true, true, true, v),
                                      L"May 2027")
                                .Write();
        ASSERT_TRUE(result.aFailures.empty());
        for (const std::wstring& sWritten : result.aWritten)
        {
            const std::string sPath = Win::ToUtf8(sWritten);
            if (sPath.ends_with(".php"))
                aPhp.push_back(sPath);
            else if (sPath.ends_with(".xml"))
                aManifests.push_back(sPath);
        }
    }
    EXPECT_EQ(aPhp.size(), 240u);
    EXPECT_EQ(PhpPlacesFailures(aPhp), "");
    for (const std::string& sManifest : aManifests)
        EXPECT_EQ(XmlLintFailure(sManifest), "");
}

TEST(VellumCompGen, TheRoadsTheHeaderCommentAndTheDate)
{
    using Vellum::Texts::ERoad;
    const std::pair<const wchar_t*, ERoad> kReleases[] = {
        {L"3.4", ERoad::Release3}, {L"3.", ERoad::Release3},  {L"3", ERoad::Classic},  {L" 3.4", ERoad::Classic},
        {L"", ERoad::Classic},     {L"1.5", ERoad::Legacy},   {L"1.5.26", ERoad::Legacy}, {L"1.6", ERoad::Classic},
        {L"2.5", ERoad::Classic},  {L"13.0", ERoad::Classic}};
    for (const auto& [pszRelease, road] : kReleases)
        EXPECT_EQ(Vellum::Texts::RoadOf(pszRelease), road) << Win::ToUtf8(pszRelease);

    // No value ends the comment, however its stars and slashes fall.
    for (const wchar_t* sValue : {L"*/", L"**/", L"*/*/", L"a*/b", L"*", L"/", L"* /"})
    {
        const std::wstring sHeader = Vellum::Texts::HeaderComment({sValue, sValue, sValue, sValue, sValue, sValue});
        EXPECT_EQ(sHeader.find(L"*/"), sHeader.rfind(L"**/") + 1) << Win::ToUtf8(sValue) << ": one end, the block's";
    }
    EXPECT_EQ(Vellum::Texts::PhpComment(L"a*/b*/"), L"a* /b* /");

    EXPECT_EQ(Vellum::Texts::MonthName(1), L"January");
    EXPECT_EQ(Vellum::Texts::MonthName(12), L"December");
    EXPECT_EQ(Vellum::Texts::MonthName(0), L"");
    EXPECT_EQ(Vellum::Texts::MonthName(13), L"");
    // 2027-01-31 23:30 UTC is still January whatever the local zone says.
    EXPECT_EQ(Vellum::Texts::CreationDate(std::time_t(1801438200)), L"January 2027");
    EXPECT_EQ(Vellum::Texts::CreationDate(std::time_t(1801438200 + 3600)), L"February 2027");
}

// ---- the wizard's checks ----

TEST(VellumCompGen, TheChecksListEachMissingOrRefusedValueAndARefusedNameWritesNothing)
{
    const std::wstring kIdentifier = L"The name may hold only letters, digits and _, and may not start with a digit\n";
    QM::Testing::CTempFolder folder("qm_vellum_compgen");
    const std::wstring sDir = Win::FromUtf8(folder.Path() + "/site");
    struct SCase
    {
        std::wstring sName, sDir, sAdminDir, sCreateAdmin, sErrors;
    };
    const SCase kCases[] = {
        {L"hello", sDir, L"", L"0", L""},
        {L"hello", sDir, L"", L"-1", L"You must define admin directory\n"},
        {L"hello", L"", L"", L"0", L"You must define components directory\n"},
        {L"", L"", L"", L"0", L"You must define component name\nYou must define components directory\n"},
        {L"9bad", sDir, L"", L"0", kIdentifier},
        {L"a-b", sDir, L"", L"0", L"Incorrect component name\n" + kIdentifier},
        {L"a b.c", sDir, L"", L"0", L"Incorrect component name\nIncorrect component name\n" + kIdentifier},
        {L"caf\u00e9", sDir, L"", L"0", kIdentifier},
        {L"x'y", sDir, L"", L"0", L"Incorrect component name\n" + kIdentifier},
    };
    for (const SCase& c : kCases)
    {
        SCOPED_TRACE(Win::ToUtf8(c.sName));
        Vellum::CVellumComponentWizard wizard;
        wizard.SetReleaseSource([] { return std::wstring(); });
        EXPECT_EQ(wizard.Validate(ResultOf({{L"name", c.sName},
                                            {L"dir", c.sDir},
                                            {L"admindir", c.sAdminDir},
                                            {L"needmodel", L"-1"},
                                            {L"createadmin", c.sCreateAdmin},
                                            {L"needadminmodel", L"0"},
                                            {L"jver", L"3.4"},
                                            {L"package", L"Author"}})),
                  c.sErrors);
        if (!c.sErrors.empty())
        {
            wizard.Finish({});
            EXPECT_FALSE(std::filesystem::exists(folder.Path() + "/site")) << "nothing written";
        }
    }
    // A name is stored with its first letter upper-cased, the flags as the boxes were ticked.
    Vellum::CVellumComponentWizard wizard;
    EXPECT_EQ(wizard.Validate(ResultOf({{L"name", L"hello"},
                                        {L"dir", sDir},
                                        {L"admindir", L"/a"},
                                        {L"needmodel", L"0"},
                                        {L"createadmin", L"-1"},
                                        {L"needadminmodel", L"1"},
                                        {L"author", L"Ann & <Bob>"},
                                        {L"jver", L"1.5"}})),
              L"");
    EXPECT_EQ(wizard.GetInfo().name, L"Hello");
    EXPECT_EQ(wizard.GetInfo().needmodel, 0);
    EXPECT_EQ(wizard.GetInfo().createadmin, 1);
    EXPECT_EQ(wizard.GetInfo().needadminmodel, 1);
    EXPECT_EQ(wizard.GetInfo().author, L"Ann & <Bob>");
    EXPECT_EQ(wizard.GetInfo().jver, L"1.5");
}

// ---- failures ----

TEST(VellumCompGen, StepsThatCannotBeMadeAreListedWithTheirReasonsAndTheOthersAreWritten)
{
    QM::Testing::CTempFolder folder("qm_vellum_compgen");
    const std::string S = folder.Path() + "/site/com_hello";
    std::filesystem::create_directories(S);
    std::filesystem::create_directories(folder.Path() + "/outside");
    // A file where the views folder goes, a link where the models folder goes.
    std::ofstream(S + "/views") << "not a folder";
    std::filesystem::create_directory_symlink(folder.Path() + "/outside", S + "/models");
    const auto result = Vellum::CVellumComponentGenerator().Plan(Info(folder.Path(), L"2.5", false, true, false), L"").Write();
    std::set<std::string> aFailed;
    for (const auto& [sPath, sReason] : result.aFailures)
    {
        aFailed.insert(Win::ToUtf8(sPath).substr(S.size() + 1));
        EXPECT_FALSE(sReason.empty()) << Win::ToUtf8(sPath);
    }
    EXPECT_EQ(aFailed, (SS{"models", "models/index.html", "models/hello.php", "views", "views/index.html",
                           "views/hello", "views/hello/index.html", "views/hello/view.html.php", "views/hello/tmpl",
                           "views/hello/tmpl/index.html", "views/hello/tmpl/default.php"}));
    EXPECT_TRUE(FilesBelow(folder.Path() + "/outside").empty()) << "the planted link was not followed";
    EXPECT_EQ(FilesBelow(S), (SS{"hello.php", "controller.php", "index.html", "hello.xml", "views"}));
    EXPECT_EQ(ReadAll(S + "/views"), "not a folder");
    EXPECT_EQ(result.aShown.size(), 3u) << "only what was written is shown";
}

TEST(VellumCompGen, AReadOnlyTargetReportsEveryFileItCouldNotTake)
{
    QM::Testing::CTempFolder folder("qm_vellum_compgen");
    const std::string sSite = folder.Path() + "/site";
    std::filesystem::create_directories(sSite + "/com_hello");
    std::ofstream(sSite + "/com_hello/controller.php") << "<?php // mine";
    chmod((sSite + "/com_hello/controller.php").c_str(), 0444);
    chmod((sSite + "/com_hello").c_str(), 0555);
    const auto result = Vellum::CVellumComponentGenerator().Plan(Info(folder.Path(), L"3.4", false, false, false), L"").Write();
    chmod((sSite + "/com_hello").c_str(), 0755);
    ASSERT_FALSE(result.aFailures.empty());
    EXPECT_EQ(Win::ToUtf8(result.aFailures[0].first), sSite + "/com_hello/hello.php");
    EXPECT_EQ(result.aFailures[0].second, L"The folder is read-only");
    EXPECT_TRUE(result.aWritten.empty()) << Win::ToUtf8(result.aWritten[0]);
    EXPECT_EQ(ReadAll(sSite + "/com_hello/controller.php"), "<?php // mine");
}

} // namespace
